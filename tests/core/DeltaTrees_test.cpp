// Difference trees between two serializations, and undo and redo with them.
#include "ObjectTreeTesting.h"

namespace deltatrees_test {

namespace {

using de::TreeRepPtr;
using ovxtest::u8;
using namespace ovxtest;

class DeltaTrees : public ObjectTreeTest {
protected:
    // Owns both trees, so they are freed however a test ends. The result is 1 when the states
    // differ and 0 when they are equal, in which case both pointers are null.
    struct Deltas {
        int result;
        TreeRepPtr forward;
        TreeRepPtr backward;
    };
    static Deltas build(const sDETreeRep* a, const sDETreeRep* b) {
        // Both outputs must start as null, because DEBuildDeltaTrees refuses with -1 when one
        // already holds a tree.
        sDETreeRep* f = nullptr;
        sDETreeRep* w = nullptr;
        int result = DEBuildDeltaTrees(a, b, &f, &w);
        return {result, TreeRepPtr(f), TreeRepPtr(w)};
    }
    static std::string compact(const sDETreeRep* tree) {
        std::u16string text = xml(tree);
        std::string out;
        // Spaces and newlines are dropped everywhere, inside texts too, which frees the comparison
        // from indentation. That is why the inputs text "%1 %3" stands as "%1%3" in the expected
        // strings of DifferenceTable.
        for (char c : u8(text))
            if (c != '\n' && c != ' ') out += c;
        return out;
    }
    static TreeRepPtr snapshot(sDEObject* o) { return TreeRepPtr(DESerializeObjectForUndo(o)); }
    static void apply(const sDETreeRep* delta, sDEObject* o) {
        // The elements are parsed into the existing object, so pointers to it and to its surviving
        // members stay usable. The queued tasks are then run, so that the next snapshot sees a
        // settled object.
        EXPECT_GE(DEParseObjectElements(delta, o, nullptr), 0);
        DEProcessTasks(0);
    }
};

TEST_F(DeltaTrees, EqualStatesGiveNothing) {
    sDEObject* o = add(kDoc, root, -1);
    add(kPoint, o, -2);
    TreeRepPtr a = snapshot(o);
    // Nothing happens between the two snapshots, so this also shows that taking one does not alter
    // what the next one holds.
    TreeRepPtr b = snapshot(o);
    Deltas d = build(a.get(), b.get());
    EXPECT_EQ(d.result, 0);
    EXPECT_FALSE(d.forward);
    EXPECT_FALSE(d.backward);
}

TEST_F(DeltaTrees, ArgumentsAreChecked) {
    TreeRepPtr a(DECreateTreeRep(kDoc, nullptr));
    sDETreeRep* f = nullptr;
    sDETreeRep* w = nullptr;
    EXPECT_EQ(DEBuildDeltaTrees(nullptr, a.get(), &f, &w), -1);
    EXPECT_EQ(DEBuildDeltaTrees(a.get(), nullptr, &f, &w), -1);
    EXPECT_EQ(DEBuildDeltaTrees(a.get(), a.get(), nullptr, &w), -1);
    EXPECT_EQ(DEBuildDeltaTrees(a.get(), a.get(), &f, nullptr), -1);
    // Outputs that are not null on entry are left untouched.
    sDETreeRep* taken = DECreateTreeRep(kDoc, u"keep");
    // With one output taken, the whole call is refused: the tree in f is neither freed nor
    // replaced, and w stays null although it was free to use.
    f = taken;
    EXPECT_EQ(DEBuildDeltaTrees(a.get(), a.get(), &f, &w), -1);
    EXPECT_EQ(f, taken);
    EXPECT_EQ(w, nullptr);
    DEDestroyTreeRep(taken);
}

// Each case: two versions as XML, the expected forward and backward trees.
TEST_F(DeltaTrees, DifferenceTable) {
    struct Case {
        const char* name;
        const char16_t* first;
        const char16_t* second;
        const char* forward;
        const char* backward;
    };
    const Case cases[] = {
        {"label changed", u"<doc><label>A</label></doc>", u"<doc><label>B</label></doc>",
         "<delta><label>B</label></delta>", "<delta><label>A</label></delta>"},
        {"value element removed", u"<doc><label>A</label><coords>1</coords></doc>", u"<doc><label>A</label></doc>",
         "<delta><coords></coords></delta>", "<delta><coords>1</coords></delta>"},
        {"member added", u"<doc></doc>", u"<doc><point3><id>%5</id><coords>1</coords></point3></doc>",
         "<delta><point3><id>%5</id><coords>1</coords></point3></delta>",
         "<delta><destroy_object><id>%5</id></destroy_object></delta>"},
        {"nested attribute changed",
         u"<doc><point3><id>%2</id><inputs>%1</inputs></point3><point3><id>%1</id></point3></doc>",
         u"<doc><point3><id>%2</id><inputs>%1 %3</inputs></point3><point3><id>%1</id></point3></doc>",
         "<delta><point3><id>%2</id><inputs>%1%3</inputs></point3></delta>",
         "<delta><point3><id>%2</id><inputs>%1</inputs></point3></delta>"},
        {"class changed under one id", u"<doc><point3><id>%4</id></point3></doc>", u"<doc><doc><id>%4</id></doc></doc>",
         "<delta><doc><id>%4</id></doc><destroy_object><id>%4</id></destroy_object></delta>",
         "<delta><destroy_object><id>%4</id></destroy_object><point3><id>%4</id></point3></delta>"},
    };
    for (const Case& c : cases) {
        TreeRepPtr first = fromXml(c.first);
        TreeRepPtr second = fromXml(c.second);
        ASSERT_TRUE(first && second) << c.name;
        // Object elements as the serializer marks them.
        for (sDETreeRep* t : {first.get(), second.get()}) {
            // The marks are set by hand on the root's children and, for attributes, on their
            // children. Two levels are enough for the cases above; a case that nests deeper would
            // need a deeper walk.
            for (sDETreeRep* child = t->child; child; child = child->next) {
                if (child->elementId == kPoint || child->elementId == kDoc) {
                    child->kind = DE_TREEREP_OBJECT;
                    const DEWChar* idText = child->child ? child->child->text : nullptr;
                    // The id is read from the first child's text and from one digit only: "%5"
                    // gives -5, and a text without the percent sign gives 0. So a case must put
                    // the id element first and keep its ids between %1 and %9.
                    child->objectId = idText && idText[0] == u'%' ? -(idText[1] - u'0') : 0;
                } else if (child->elementId == kInputs) {
                    child->kind = DE_TREEREP_ATTRIBUTE;
                }
                for (sDETreeRep* g = child->child; g; g = g->next)
                    if (g->elementId == kInputs) g->kind = DE_TREEREP_ATTRIBUTE;
            }
        }
        Deltas d = build(first.get(), second.get());
        EXPECT_EQ(d.result, 1) << c.name;
        EXPECT_EQ(compact(d.forward.get()), c.forward) << c.name;
        EXPECT_EQ(compact(d.backward.get()), c.backward) << c.name;
        if (std::string(c.name) == "nested attribute changed") {
            // The point with id %1 is the same in both versions and is left out of the delta, so
            // the first child is the member with id %2.
            const sDETreeRep* member = d.forward->child;
            EXPECT_EQ(member->kind, DE_TREEREP_OBJECT);
            EXPECT_EQ(member->objectId, -2);
        }
        if (std::string(c.name) == "member added") {
            EXPECT_EQ(d.forward->child->objectId, -5);   // a copy keeps the object id
        }
    }
}

// Undo and redo of real changes restore the serialized states exactly.
TEST_F(DeltaTrees, UndoAndRedoRestoreStates) {
    // The object holds p as -1, group as -2 and gone as -3, and group holds a point that is also
    // -1. Ids need to differ only among the members of one owner.
    sDEObject* o = add(kDoc, root, -1);
    setLabel(o, u"before");
    sDEObject* p = add(kPoint, o, -1);
    sDEObject* group = add(kDoc, o, -2);
    add(kPoint, group, -1);
    sDEObject* single[] = {group};
    ASSERT_GE(DESetAttribute(p, kInputs, 1, single), 0);
    sDEObject* gone = add(kDoc, o, -3);
    ASSERT_GE(DESetAttribute(gone, kOutputs, 1, single), 0);
    TreeRepPtr before = snapshot(o);

    // One step: the label of the object itself, a value of a member, a new
    // member nested two levels down, a removed member, a changed attribute.
    setLabel(o, u"after");
    // The value is written straight into the representation. The difference is still found,
    // because it comes from comparing two snapshots and not from recorded changes.
    static_cast<PointData*>(DEGetRep(p, kPoint))->x = 2;
    sDEObject* nested = add(kPoint, group, -7);
    // Undo has to create this point anew from its serialized form, so afterwards it can be reached
    // only by looking up its id, not through an old pointer.
    DEDestroyObject(DEGetMemberByID(group, -1));
    (void)nested;
    // The same object appears twice, so the delta must keep repeated elements and not treat the
    // attribute as a set.
    sDEObject* twice[] = {group, group};
    ASSERT_GE(DESetAttribute(p, kInputs, 2, twice), 0);
    DEClearAttribute(gone, kOutputs);
    TreeRepPtr after = snapshot(o);

    Deltas d = build(before.get(), after.get());
    ASSERT_EQ(d.result, 1);
    // Undo.
    apply(d.backward.get(), o);
    TreeRepPtr undone = snapshot(o);
    // Whole snapshots are compared, so a leftover of any of the five changes fails here. The
    // compact texts serve only to show the difference.
    EXPECT_EQ(DEAreTreeRepEqual(undone.get(), before.get()), 1) << compact(undone.get()) << "\n"
                                                                << compact(before.get());
    EXPECT_EQ(label(o), u"before");
    EXPECT_EQ(DEGetMemberByID(group, -7), nullptr);   // the nested creation is undone
    // Redo.
    apply(d.forward.get(), o);
    TreeRepPtr redone = snapshot(o);
    EXPECT_EQ(DEAreTreeRepEqual(redone.get(), after.get()), 1) << compact(redone.get()) << "\n"
                                                               << compact(after.get());
    EXPECT_EQ(label(o), u"after");
    EXPECT_NE(DEGetMemberByID(group, -7), nullptr);
    EXPECT_EQ(DEGetMemberByID(group, -1), nullptr);
    EXPECT_TRUE(warnings().empty());
}

// A member created without id is given one by the undo snapshot, so that
// undoing a change to it updates it instead of adding a copy.
TEST_F(DeltaTrees, MembersWithoutIdNeverDuplicate) {
    sDEObject* o = add(kDoc, root, -1);
    sDEObject* anonymous = add(kPoint, o);
    setLabel(anonymous, u"one");
    TreeRepPtr before = snapshot(o);
    // Taking the snapshot changed the object: it now bears an id. The later snapshot carries the
    // same id, which lets the two be matched.
    EXPECT_NE(DEGetID(anonymous), 0);
    setLabel(anonymous, u"two");
    TreeRepPtr after = snapshot(o);
    Deltas d = build(before.get(), after.get());
    ASSERT_EQ(d.result, 1);
    apply(d.backward.get(), o);
    // A count of 2 would mean that the delta had been read as a new member. The label is read
    // through the old pointer, so the object itself was updated.
    EXPECT_EQ(memberCount(o), 1);
    EXPECT_EQ(label(anonymous), u"one");
    apply(d.forward.get(), o);
    EXPECT_EQ(memberCount(o), 1);
    EXPECT_EQ(label(anonymous), u"two");
}

}  // namespace

namespace {

using namespace ovxtest;

class DeepDocuments : public ObjectTreeTest {};

// The deepest document the reader accepts goes through every stage.
TEST_F(DeepDocuments, DeepestReadableDocumentGoesThroughEveryStage) {
    const int depth = de::kMaxXmlDepth - 2;   // and the leaf elements one level deeper
    std::u16string text;
    // Every level can use the id %1, since each doc has a different owner. The loop further down
    // can therefore descend by asking for -1 again and again.
    for (int i = 0; i < depth; ++i) text += u"<doc><id>%1</id>";
    text += u"<label>bottom</label>";
    for (int i = 0; i < depth; ++i) text += u"</doc>";
    de::TreeRepPtr tree = fromXml(text);
    ASSERT_TRUE(tree);
    sDEObject* top = DEParseObject(tree.get(), root, nullptr);
    ASSERT_NE(top, nullptr);
    // This snapshot has to be taken before the label changes, or the two trees would be equal and
    // no delta would be built.
    de::TreeRepPtr first(DESerializeObjectForUndo(top));
    sDEObject* bottom = top;
    while (DEGetMemberByID(bottom, -1) != nullptr) bottom = DEGetMemberByID(bottom, -1);
    setLabel(bottom, u"changed");
    de::TreeRepPtr second(DESerializeObjectForUndo(top));
    sDETreeRep* forward = nullptr;
    sDETreeRep* backward = nullptr;
    ASSERT_EQ(DEBuildDeltaTrees(first.get(), second.get(), &forward, &backward), 1);
    de::TreeRepPtr f(forward), w(backward);
    // The delta is applied at the top, so its one changed label must be carried down through every
    // nested level to reach the bottom object.
    EXPECT_GE(DEParseObjectElements(w.get(), top, nullptr), 0);
    EXPECT_EQ(label(bottom), u"bottom");
    // Writing the tree back as XML takes the same depth through the writer. The size is only a
    // rough check that the text was not cut short.
    std::u16string written = xml(second.get());
    EXPECT_GT(written.size(), 1000u);
}

}  // namespace

}  // namespace deltatrees_test
