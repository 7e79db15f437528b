// Objects written as object elements and read back.
#include "ObjectTreeTesting.h"

#include "ObjectElements.h"
#include "Writers.h"

#include <climits>

namespace objectelements_test {

namespace {

using de::TreeRepPtr;
using ovxtest::u16;
using ovxtest::u8;
using namespace ovxtest;

// Adds nothing to the shared fixture. It exists so that the tests below run under their own suite
// name, with the inherited helpers such as add, root and warnings.
class ObjectElements : public ObjectTreeTest {};

// Element ids and texts of the children of a node, as "name=text" lines.
std::vector<std::string> childSummary(const sDETreeRep* node) {
    // Null text and empty text give different lines: a child without text shows only its name,
    // while an attribute without elements shows as "empty_attr=". Object children also get " #"
    // and their id, so a member without an id reads "doc #0".
    std::vector<std::string> lines;
    for (const sDETreeRep* c = node->child; c; c = c->next) {
        std::string line = u8(DEGetString(c->elementId));
        if (c->text) line += "=" + u8(c->text);
        if (c->kind == DE_TREEREP_OBJECT) line += " #" + std::to_string(c->objectId);
        lines.push_back(line);
    }
    return lines;
}

TEST_F(ObjectElements, ChildOrderAndReferences) {
    // Ids come in two forms. A positive one is a string index and is written as its name, here
    // apex for 4300; a negative one is local and is written as a percent sign and its magnitude,
    // so -3 becomes %3.
    ASSERT_EQ(DESetStringIndex(u"apex", 4300), 4300);
    sDEObject* o = add(kPoint, root, -3);
    setLabel(o, u"A");
    // Members are added as 4300, -1, -2 and then two without id, which is already the order
    // expected in the output: descending ids, with id 0 moved behind the negative ones.
    sDEObject* named = add(kDoc, o, 4300);
    sDEObject* m1 = add(kPoint, o, -1);
    add(kDoc, o, -2);
    sDEObject* free1 = add(kDoc, o);
    sDEObject* free2 = add(kDoc, o);
    setLabel(free1, u"f1");
    setLabel(free2, u"f2");
    // Attribute 3201 resolved to objects; 3210 stored by ids; an empty one.
    sDEObject* refs[] = {m1, named};
    ASSERT_GE(DESetAttribute(o, kInputs, 2, refs), 0);
    // The null object pointers mean that only the ids are stored. -4 and -7 belong to no member
    // here, yet they must still be written, as "%4 %7 apex".
    de::storeAttribute(de::fromHandle(o), kOutputs, {{-4, nullptr}, {-7, nullptr}, {4300, nullptr}});
    de::storeAttribute(de::fromHandle(o), 3150, {});
    ASSERT_EQ(DESetStringIndex(u"empty_attr", 3150), 3150);

    TreeRepPtr tree(DESerializeObject(o));
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->elementId, kPoint);
    EXPECT_EQ(tree->kind, DE_TREEREP_OBJECT);
    EXPECT_EQ(tree->objectId, -3);
    EXPECT_EQ(tree->undo, 0);
    // Value elements come first, then attributes by descending id (3210, 3201, 3150), then
    // members. The attributes were stored as 3201, 3210, 3150, so the order of storing must not
    // show.
    std::vector<std::string> expected = {
        "id=%3", "label=A", "coords=0", "outputs=%4 %7 apex", "inputs=%1 apex", "empty_attr=",
        "doc #4300", "point3 #-1", "doc #-2", "doc #0", "doc #0",
    };
    EXPECT_EQ(childSummary(tree.get()), expected);
    // The members without id come last, in descending address order.
    const sDETreeRep* last = tree->child;
    // The list has six value and attribute elements and five members. Nine steps from the first
    // child reach index 9, the first of the two "doc #0" entries.
    for (int k = 0; k < 9; ++k) last = last->next;
    ASSERT_NE(last, nullptr);
    ASSERT_NE(last->next, nullptr);
    // A member without id gets no id element, so its label is its first child. The two members are
    // told apart by that label, because both have id 0.
    const std::string later = u8(last->child->text);
    EXPECT_EQ(later, free1 > free2 ? "f1" : "f2");
    // Kinds of the attribute elements.
    for (const sDETreeRep* c = tree->child; c; c = c->next) {
        if (c->elementId == kInputs || c->elementId == kOutputs || c->elementId == 3150) {
            EXPECT_EQ(c->kind, DE_TREEREP_ATTRIBUTE);
        }
        if (c->elementId == kCoords || c->elementId == de::kIdElement) {
            EXPECT_EQ(c->kind, DE_TREEREP_VALUE);
        }
    }
    // The same object as XML, byte for byte up to the members.
    std::u16string text = xml(tree.get());
    // The compared part stops after the %1 member. The empty attribute keeps separate opening and
    // closing tags, and the members repeat the element layout one level deeper.
    const std::u16string prefix =
        u"<point3>\n    <id>%3</id>\n    <label>A</label>\n    <coords>0</coords>\n"
        u"    <outputs>%4 %7 apex</outputs>\n    <inputs>%1 apex</inputs>\n"
        u"    <empty_attr></empty_attr>\n    <doc>\n        <id>apex</id>\n    </doc>\n"
        u"    <point3>\n        <id>%1</id>\n        <coords>0</coords>\n    </point3>\n";
    EXPECT_EQ(u8(text.substr(0, prefix.size())), u8(prefix));
}

TEST_F(ObjectElements, UndoSnapshotsSkipNoUndoMembers) {
    sDEObject* o = add(kDoc, root, -1);
    sDEObject* hidden = add(kDoc, o, -2);
    sDEObject* scratch = add(kDoc, o, -3);
    // The two state bits differ in reach: hidden must be missing from both trees, scratch only
    // from the undo tree. The plain tree therefore still lists "doc #-3", while the undo tree
    // holds nothing but the id.
    DESetObjectStateBits(hidden, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
    DESetObjectStateBits(scratch, DE_STATE_NO_UNDO, DE_STATE_NO_UNDO);
    TreeRepPtr plain(DESerializeObject(o));
    TreeRepPtr undo(DESerializeObjectForUndo(o));
    ASSERT_TRUE(plain && undo);
    EXPECT_EQ(childSummary(plain.get()), (std::vector<std::string>{"id=%1", "doc #-3"}));
    EXPECT_EQ(childSummary(undo.get()), (std::vector<std::string>{"id=%1"}));
    EXPECT_EQ(undo->undo, 1);
    EXPECT_EQ(DESerializeObject(nullptr), nullptr);
    EXPECT_EQ(DESerializeObjectForUndo(nullptr), nullptr);
}

TEST_F(ObjectElements, ReadingCreatesUpdatesAndWarns) {
    // The same element twice: updated when it has an id, a second object without.
    TreeRepPtr withId = fromXml(u"<point3><id>%4</id><label>first</label><coords>1</coords></point3>");
    sDEObject* a = DEParseObject(withId.get(), root, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(DEGetID(a), -4);
    EXPECT_EQ(static_cast<PointData*>(DEGetRep(a, kPoint))->x, 1.0);
    // Getting the same pointer back shows that the second read found member -4 and updated it
    // instead of adding another object with that id.
    EXPECT_EQ(DEParseObject(withId.get(), root, nullptr), a);
    TreeRepPtr noId = fromXml(u"<doc><label>x</label></doc>");
    sDEObject* b1 = DEParseObject(noId.get(), root, nullptr);
    sDEObject* b2 = DEParseObject(noId.get(), root, nullptr);
    EXPECT_NE(b1, nullptr);
    EXPECT_NE(b1, b2);
    // The warnings pile up within the test, so the list has to be empty here for the later check
    // of exactly one warning to mean anything.
    EXPECT_TRUE(warnings().empty());

    // Type mismatch with an existing member.
    TreeRepPtr mismatch = fromXml(u"<doc><id>%4</id></doc>");
    // Member -4 was read above as a point3. A doc element with the same id must neither replace
    // nor convert it, so the read gives null and one warning.
    EXPECT_EQ(DEParseObject(mismatch.get(), root, nullptr), nullptr);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_EQ(u8(warnings()[0]), "Type mismatch between parsed object 'doc' and existing object with the same ID %4 "
                                 "of class 'point3'.");
    // Unknown class, refused creation.
    TreeRepPtr unknown = fromXml(u"<Nothing/>");
    EXPECT_EQ(DEParseObject(unknown.get(), root, nullptr), nullptr);
    // The element was written as "Nothing", but the message shows the name in lower case.
    EXPECT_EQ(u8(warnings().back()), "Class 'nothing' does not exist, could not create an instance of this class.");
    sDEObject* jail = add(kJail, root);
    TreeRepPtr prisoner = fromXml(u"<doc/>");
    EXPECT_EQ(DEParseObject(prisoner.get(), jail, nullptr), nullptr);
    EXPECT_EQ(u8(warnings().back()), "Could not create instance of class 'doc'.");
    EXPECT_EQ(DEParseObject(nullptr, root, nullptr), nullptr);
}

TEST_F(ObjectElements, IdTextsAndDestroyElements) {
    // An id of -1 in this table is a marker for "expect the string index of the text", not a local
    // id. It can't clash with a real case, as no row uses %1.
    struct Case { const char16_t* text; int id; };
    // Only a percent sign followed by a positive number gives a local id: %12 becomes -12. Zero, a
    // negative number, a lone percent sign and a star all still create the object, but without an
    // id.
    const Case cases[] = {{u"%0", 0}, {u"%-2", 0}, {u"*", 0}, {u"%", 0}, {u"%12", -12}, {u"corner", -1}};
    for (const Case& c : cases) {
        TreeRepPtr e(DECreateTreeRep(kDoc, nullptr));
        de::insertTreeRepChild(e.get(), DECreateTreeRep(de::kIdElement, c.text));
        sDEObject* o = DEParseObject(e.get(), root, nullptr);
        ASSERT_NE(o, nullptr) << u8(c.text);
        if (c.id == -1) {
            EXPECT_EQ(DEGetID(o), DEGetStringIndex(u"corner", 0));
        }
        else EXPECT_EQ(DEGetID(o), c.id) << u8(c.text);
    }
    // destroy_object: nothing when the id names no member, the member otherwise.
    const int before = memberCount(root);
    TreeRepPtr none = fromXml(u"<destroy_object><id>%99</id></destroy_object>");
    EXPECT_EQ(DEParseObject(none.get(), root, nullptr), nullptr);
    EXPECT_EQ(memberCount(root), before);
    TreeRepPtr kill = fromXml(u"<destroy_object><id>%12</id></destroy_object>");
    EXPECT_EQ(DEParseObject(kill.get(), root, nullptr), nullptr);
    EXPECT_EQ(memberCount(root), before - 1);
    EXPECT_EQ(DEGetMemberByID(root, -12), nullptr);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(ObjectElements, ProblemsAreCountedWithTheirMessages) {
    TreeRepPtr e = fromXml(
        u"<point3><id>%1</id>"
        u"<broken>1</broken>"                    // value element rejected
        u"<inputs>  </inputs>"                   // no elements
        u"<outputs>%x</outputs>"                 // does not read
        u"<nested><a/></nested>"                 // no text: cleared, counted
        u"<unknownclass2><id>%1</id></unknownclass2>"
        u"<doc><id>%2</id><broken/></doc>"       // member read; doc has no broken element
        u"</point3>");
    ASSERT_TRUE(e);
    // Starts at a value no count can have, so that a call which leaves it untouched is noticed.
    // The later calls expect 1 rather than a running total, so each call has to set the count
    // afresh.
    int problems = -5;
    sDEObject* o = DEParseObjectChecked(e.get(), root, nullptr, &problems);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(DEGetAttributeSize(o, kInputs), 0);
    // Blank text is valid input for an attribute: the entry exists in the map with size 0, and it
    // isn't among the four problems counted below.
    EXPECT_EQ(de::fromHandle(o)->attributes.count(kInputs), 1u);
    // Elements with children have no text: "nested" and "unknownclass2" are
    // attributes without text. The member's empty "broken" element is an
    // attribute with no elements, which doc accepts.
    std::vector<std::string> texts;
    for (const auto& w : warnings()) texts.push_back(u8(w));
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(texts[0].find(" incorrect value element 'broken'."), std::string::npos) << texts[0];
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The address after "0x" differs between runs, which is why the message is checked in
    // parts.
    EXPECT_EQ(texts[0].rfind("[object %1 (0x", 0), 0u) << texts[0];
    EXPECT_NE(texts[0].find(" of class 'point3' 0x"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find(" parsing attribute 'outputs' failed (value: %x), attribute ignored."), std::string::npos)
        << texts[1];
    EXPECT_EQ(problems, 4);   // broken, outputs, nested, unknownclass2

    // Refused attributes.
    acceptAttributes() = 0;
    warnings().clear();
    TreeRepPtr refused = fromXml(u"<doc><inputs>%1</inputs></doc>");
    // A refused attribute costs only itself: the object is still created and returned, with one
    // problem counted.
    EXPECT_NE(DEParseObjectChecked(refused.get(), root, nullptr, &problems), nullptr);
    EXPECT_EQ(problems, 1);
    ASSERT_EQ(warnings().size(), 1u);
    EXPECT_NE(u8(warnings()[0]).find(" element 'inputs' was not recognized by the object, element ignored."),
              std::string::npos);
    // A failing member element is counted once.
    TreeRepPtr withBadMember = fromXml(u"<doc><jail><doc/></jail><point3><id>%1</id></point3></doc>");
    acceptAttributes() = 1;
    EXPECT_NE(DEParseObjectChecked(withBadMember.get(), root, nullptr, &problems), nullptr);
    EXPECT_EQ(problems, 1);
}

TEST_F(ObjectElements, PasteRenumbersIds) {
    ASSERT_EQ(DESetStringIndex(u"apex", 4300), 4300);
    sDEObject* deep = add(kDoc, root, -2);
    // This member lies one level below root and has the lowest id of the tree. New ids start
    // beneath it, at -6; looking only at the direct members of root would give -3 instead.
    add(kDoc, deep, -5);
    TreeRepPtr clip = fromXml(
        u"<clip>"
        u"<point3><id>%1</id></point3>"
        u"<doc><id>%2</id><inputs>%1 apex %9</inputs></doc>"
        u"<point3><id>apex</id></point3>"
        u"</clip>");
    // The three elements are renumbered in order: %1 becomes -6, %2 becomes -7 and apex becomes
    // -8. Even a named id is replaced by a local one.
    EXPECT_EQ(DEParseAndCloneObjectElements(clip.get(), root), 3);
    sDEObject* p1 = DEGetMemberByID(root, -6);
    sDEObject* p2 = DEGetMemberByID(root, -7);
    sDEObject* p3 = DEGetMemberByID(root, -8);
    ASSERT_TRUE(p1 && p2 && p3);
    EXPECT_EQ(DEGetClass(p1), kPoint);
    EXPECT_EQ(DEGetClass(p2), kDoc);
    EXPECT_EQ(DEGetClass(p3), kPoint);
    // References among the pasted objects follow; others keep their ids.
    const de::Attribute& inputs = de::fromHandle(p2)->attributes.at(kInputs);
    ASSERT_EQ(inputs.size(), 3u);
    EXPECT_EQ(inputs[0].id, -6);
    EXPECT_EQ(inputs[1].id, -8);
    EXPECT_EQ(inputs[2].id, -9);
    EXPECT_EQ(DEParseAndCloneObjectElements(nullptr, root), -1);
    EXPECT_EQ(DEParseAndCloneObjectElements(clip.get(), nullptr), -1);
}

// A document may hold local ids down to the smallest int: pasting next to
// them and taking undo snapshots give no further ids instead of wrapping
// round to positive ids.
TEST_F(ObjectElements, PasteAndUndoNextToTheSmallestLocalId) {
    TreeRepPtr low = fromXml(u"<doc><id>%2147483647</id></doc>");
    sDEObject* bottom = DEParseObject(low.get(), root, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(DEGetID(bottom), -2147483647);

    TreeRepPtr clip = fromXml(u"<clip><doc><id>%1</id></doc><doc><id>%2</id></doc><doc><id>%3</id></doc></clip>");
    EXPECT_EQ(DEParseAndCloneObjectElements(clip.get(), root), 3);
    // The existing member has -2147483647, which leaves exactly one lower int. The first pasted
    // object takes it; the other two are still created, as the result of 3 shows.
    sDEObject* first = DEGetMemberByID(root, INT_MIN);
    ASSERT_NE(first, nullptr);
    for (de::Object* member : de::fromHandle(root)->members) {
        // Counting down past INT_MIN would wrap round to a large positive number, which would read
        // as a string index. Zero is allowed and means no id.
        EXPECT_LE(member->id, 0);
    }

    sDEObject* fresh = add(kDoc, root);
    TreeRepPtr snapshot(DESerializeObjectForUndo(root));
    ASSERT_TRUE(snapshot);
    // With INT_MIN taken there is no lower id left to give, so the snapshot has to leave this
    // member without one.
    EXPECT_EQ(DEGetID(fresh), 0);
}

TEST_F(ObjectElements, ElementsAreEnumerated) {
    TreeRepPtr list = fromXml(u"<list><doc/><nothing/><point3/></list>");
    std::vector<sDEObject*> seen;
    // The lambda captures nothing; the vector reaches it through the user pointer, the second
    // field of the enumerator.
    DEObjectEnumerator e{[](void* user, void* item) {
                             static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
                         },
                         &seen};
    // The unknown class in the middle is skipped and doesn't end the reading: the point3 after it
    // is still created, counted and reported in list order.
    EXPECT_EQ(DEParseObjectElements(list.get(), root, &e), 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(DEGetClass(seen[0]), kDoc);
    EXPECT_EQ(DEGetClass(seen[1]), kPoint);
    EXPECT_EQ(DEParseObjectElements(list.get(), nullptr, &e), -1);
    EXPECT_EQ(DEParseObjectElements(nullptr, root, &e), -1);
}

// A later element of the list may destroy an object read earlier: the
// enumerator is never handed an object that is gone.
TEST_F(ObjectElements, ObjectsDestroyedLaterInTheListAreNotReported) {
    TreeRepPtr list = fromXml(
        u"<list><doc><id>%1</id></doc><point3><id>%2</id></point3>"
        u"<destroy_object><id>%1</id></destroy_object></list>");
    std::vector<sDEObject*> seen;
    DEObjectEnumerator e{[](void* user, void* item) {
                             static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
                         },
                         &seen};
    // Two objects are read and the third element destroys the first, so the count is 1. Reporting
    // has to wait until the whole list is read; calling the enumerator after each element would
    // hand out the doc too early.
    EXPECT_EQ(DEParseObjectElements(list.get(), root, &e), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], DEGetMemberByID(root, -2));
    EXPECT_EQ(DEGetMemberByID(root, -1), nullptr);
    // No member has id -1 before this call. A result of 1 therefore needs the destroy element to
    // follow the pasted doc to its new id.
    EXPECT_EQ(DEParseAndCloneObjectElements(list.get(), root), 1);
}

TEST_F(ObjectElements, DocumentsRoundTripThroughXml) {
    sDEObject* doc = add(kDoc, root, -1);
    // The label mixes an accented letter, a character that takes two UTF-16 units, and markup
    // characters that have to be escaped to survive the file.
    setLabel(doc, u"Caf\u00e9 \U0001F600 <<<<<<< ]]>");
    // The member has the same id as its parent. That is no conflict, since ids are looked up among
    // the members of one object.
    sDEObject* p = add(kPoint, doc, -1);
    DEProcessMessage(p, de::kSetObjectLabel, const_cast<char16_t*>(u"P"));
    static_cast<PointData*>(DEGetRep(p, kPoint))->x = 2;
    sDEObject* q = add(kPoint, doc, -2);
    sDEObject* refs[] = {q};
    ASSERT_GE(DESetAttribute(p, kInputs, 1, refs), 0);
    TreeRepPtr tree(DESerializeObject(doc));
    std::string path = "/tmp/ovx-objects-" + std::to_string(::getpid()) + ".ovx";
    ASSERT_EQ(DESerializeTreeRepToLocalFile(tree.get(), u16(path).c_str()), 1);
    TreeRepPtr back(DEParseTreeRepFromLocalFile(u16(path).c_str()));
    // Removed before the result is checked, so that a failed read doesn't leave the file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(back);
    // Without a parent the object becomes a root of its own, outside the fixture's root, and is
    // therefore added to extraRoots.
    sDEObject* copy = DEParseObject(back.get(), nullptr, nullptr);
    ASSERT_NE(copy, nullptr);
    extraRoots.push_back(copy);
    TreeRepPtr again(DESerializeObject(copy));
    EXPECT_EQ(DEAreTreeRepEqual(again.get(), tree.get()), 1) << u8(xml(again.get())) << u8(xml(tree.get()));
    // The reference between the members resolves among the new objects.
    sDEObject* copiedP = DEGetMemberByID(copy, -1);
    ASSERT_NE(copiedP, nullptr);
    // The ids are the same in both trees, so the pointer is compared: the reference must lead to
    // the member of the copy, not to the one in the original.
    EXPECT_EQ(DEGetAttributeElement(copiedP, kInputs, 0), DEGetMemberByID(copy, -2));
}

}  // namespace

namespace {

using namespace ovxtest;

class ObjectDescription : public ObjectTreeTest {};

std::vector<std::u16string>& pieces() {
    // The console below passes a null user pointer and its callbacks capture nothing, so they
    // collect into this shared list. It keeps its contents between calls and has to be cleared
    // before each description.
    static std::vector<std::u16string> list;
    return list;
}

TEST_F(ObjectDescription, PiecesOfTheDescription) {
    DEConsole console{[](void*, int) {},
                      [](void*, const DEWChar* t, int n) { pieces().emplace_back(t, static_cast<size_t>(n)); },
                      nullptr};
    sDEObject* member = add(kPoint, root, -3);
    pieces().clear();
    de::writeObjectDescription(console, member);
    // The exact split into write calls is checked, not only the joined text: even the percent sign
    // and the digits of the id arrive separately.
    ASSERT_EQ(pieces().size(), 12u);
    EXPECT_EQ(pieces()[0], u"[object ");
    EXPECT_EQ(pieces()[1], u"%");
    EXPECT_EQ(pieces()[2], u"3");
    EXPECT_EQ(pieces()[3], u" ");
    EXPECT_EQ(pieces()[4], u"(");
    EXPECT_EQ(pieces()[5], de::pointerText(member));
    EXPECT_EQ(pieces()[6], u")");
    EXPECT_EQ(pieces()[7], u" of class '");
    EXPECT_EQ(pieces()[8], u"point3");
    EXPECT_EQ(pieces()[9], u"' ");
    // The second address is that of the owner, here root, while piece 5 is the address of the
    // member itself.
    EXPECT_EQ(pieces()[10], de::pointerText(root));
    EXPECT_EQ(pieces()[11], u"]");

    pieces().clear();
    de::writeObjectDescription(console, root);
    ASSERT_GE(pieces().size(), 2u);
    // The root has no owner, so these words stand where a member shows its owner's address.
    // Counting from the end keeps the check independent of how the id is written.
    EXPECT_EQ(pieces()[pieces().size() - 2], u"not owned");
    EXPECT_EQ(pieces().back(), u"]");
    pieces().clear();
    de::writeObjectDescription(console, nullptr);
    // For null only the joined text matters, so the pieces are put together first and their number
    // is left open.
    std::u16string all;
    for (const auto& p : pieces()) all += p;
    EXPECT_EQ(all, u"[object <null>]");
}

}  // namespace

}  // namespace objectelements_test
