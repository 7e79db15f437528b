// The exported helpers.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEValueText.h>

#include "BaseTesting.h"

namespace base_helpers_test {

using ovxtest::u8;

namespace {

using Helpers = ovxtest::BaseObjectsTest;

// Makes a reference object. With a null target the attribute isn't set at all, so a test can make
// the reference first and close a cycle later.
sDEObject* refTo(Helpers* test, sDEObject* target, sDEObject* owner) {
    sDEObject* ref = DECreateObject(DE_ID_REF, owner, nullptr);
    if (target != nullptr) DESetAttribute(ref, DE_ID_TARGET, 1, &target);
    return ref;
}

TEST_F(Helpers, TopOwner) {
    sDEObject* inner = make(ovxtest::kContainerClass);
    sDEObject* leaf = make(DE_ID_INT, inner);
    // The search climbs from leaf through inner to root. An object without an owner is its own top
    // owner, and null gives null.
    EXPECT_EQ(DEGetTopOwner(leaf), root);
    EXPECT_EQ(DEGetTopOwner(root), root);
    EXPECT_EQ(DEGetTopOwner(nullptr), nullptr);
}

TEST_F(Helpers, DereferenceFollowsRefsAndStopsAtCycles) {
    sDEObject* value = make(DE_ID_INT);
    sDEObject* first = refTo(this, value, root);
    sDEObject* second = refTo(this, first, root);
    // Two references are followed in a row, from second over first to value. An object that is no
    // reference is returned as it is.
    EXPECT_EQ(DEDereference(second), value);
    EXPECT_EQ(DEDereference(value), value);
    EXPECT_EQ(DEDereference(nullptr), nullptr);
    // A reference without a target gives null, not the reference itself.
    EXPECT_EQ(DEDereference(refTo(this, nullptr, root)), nullptr);

    // a -> b -> a
    sDEObject* a = refTo(this, nullptr, root);
    sDEObject* b = refTo(this, a, root);
    // The cycle can only be closed now, because b needs a to exist first. Following it has to end
    // with null instead of running forever.
    DESetAttribute(a, DE_ID_TARGET, 1, &b);
    EXPECT_EQ(DEDereference(a), nullptr);
    sDEObject* self = refTo(this, nullptr, root);
    DESetAttribute(self, DE_ID_TARGET, 1, &self);
    EXPECT_EQ(DEDereference(self), nullptr);
}

TEST_F(Helpers, DereferenceOfSequenceElements) {
    // Three elements make 0, 1 and 2 the valid indices. The test tries 2 as the last one, then 3
    // and -1 just outside.
    sDEObject* values[3] = {make(DE_ID_INT), make(DE_ID_INT), make(DE_ID_INT)};
    sDEObject* sequence = make(DE_ID_SEQ);
    EXPECT_TRUE(isDefined(sequence));
    ASSERT_EQ(DESetAttribute(sequence, DE_ID_ELEMENTS, 3, values), 1);
    sDEObject* index = make(DE_ID_INT);
    sDEObject* element = make(DE_ID_SEQ_ELEMENT);
    // The element targets a reference to the sequence, so the lookup has to resolve that reference
    // before it can use the index.
    sDEObject* viaRef = refTo(this, sequence, root);
    ASSERT_EQ(DESetAttribute(element, DE_ID_TARGET, 1, &viaRef), 1);
    ASSERT_EQ(DESetAttribute(element, DE_ID_INDEX, 1, &index), 1);
    EXPECT_EQ(DEDereference(element), nullptr) << "the index is not defined yet";
    ASSERT_EQ(parse(index, DE_ID_VALUE, u"2"), 1);
    EXPECT_EQ(DEDereference(element), values[2]);
    ASSERT_EQ(parse(index, DE_ID_VALUE, u"3"), 1);
    EXPECT_EQ(DEDereference(element), nullptr);
    ASSERT_EQ(parse(index, DE_ID_VALUE, u"-1"), 1);
    EXPECT_EQ(DEDereference(element), nullptr);

    // A sequence element whose sequence is reached through itself.
    ASSERT_EQ(parse(index, DE_ID_VALUE, u"0"), 1);
    // The index is set to a valid 0 first. The null therefore comes from the element targeting
    // itself and not from a bad index.
    sDEObject* loop = make(DE_ID_SEQ_ELEMENT);
    DESetAttribute(loop, DE_ID_TARGET, 1, &loop);
    DESetAttribute(loop, DE_ID_INDEX, 1, &index);
    EXPECT_EQ(DEDereference(loop), nullptr);

    EXPECT_EQ(DELookupAttributeElement(element, DE_ID_INDEX, 0, 1, DE_ID_INT), index);
    // The class acts as a filter: the attribute holds an int, so asking for a bool gives null.
    EXPECT_EQ(DELookupAttributeElement(element, DE_ID_INDEX, 0, 1, DE_ID_BOOL), nullptr);
    // The attribute holds the reference, but the answer is the sequence behind it.
    EXPECT_EQ(DELookupAttributeElement(element, DE_ID_TARGET, 0, 1, DE_ID_SEQ), sequence);
}

TEST_F(Helpers, StringsAreFoundByNameUpTheOwners) {
    // The search starts at inner, while the string is made without naming an owner. It is found
    // only because the lookup goes on to the owners above.
    sDEObject* inner = make(ovxtest::kContainerClass);
    sDEObject* string = make(DE_ID_STRING);
    ASSERT_EQ(DEAssignSpecificID(string, DEGetStringIndex(u"greeting_string", 1)), 1);
    DEProcessMessage(string, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(u"hello"));
    // Starting with a character in the text shows that the value is appended and the existing
    // content kept. Failed lookups must leave the text alone, as the last check confirms.
    std::u16string out = u">";
    EXPECT_TRUE(de::appendStringValue(inner, u"greeting_string", out));
    EXPECT_EQ(out, u">hello");
    EXPECT_FALSE(de::appendStringValue(inner, u"missing_string", out));
    EXPECT_FALSE(de::appendStringValue(nullptr, out));
    EXPECT_FALSE(de::appendStringValue(inner, nullptr, out));
    EXPECT_EQ(out, u">hello");
}

TEST_F(Helpers, SetStringArgReplacesEachOriginalOccurrenceOnce) {
    // The replacement itself contains ${1}, which must not be replaced again. Asking for 1 must
    // not touch ${12} either, so the closing brace has to be part of the match.
    std::u16string text = u"${1} and ${1}, not ${12}";
    EXPECT_TRUE(de::setStringArg(text, 1, u"<${1}>"));
    EXPECT_EQ(text, u"<${1}> and <${1}>, not ${12}");
    EXPECT_FALSE(de::setStringArg(text, 3, u"x"));
    // A null value removes the placeholder and still counts as a replacement, hence the answer
    // true.
    EXPECT_TRUE(de::setStringArg(text, 12, nullptr));
    EXPECT_EQ(text, u"<${1}> and <${1}>, not ");
}

TEST_F(Helpers, SetDescriptionStringArg) {
    sDEObject* object = make(DE_ID_INT);
    // A fixed ID makes the result predictable: the object appears in the texts as ${-3}.
    ASSERT_EQ(DEAssignSpecificID(object, -3), 1);
    // The answer says whether a placeholder was replaced. Without one, an empty text gets a new
    // list in brackets, an existing list such as (${-2}) gets the object added, and other text
    // stays as it is; all three answer false.
    const struct {
        const char16_t* before;
        const char16_t* after;
        bool answer;
    } cases[] = {
        {u"a ${1} b ${12}", u"a ${-3} b ${12}", true},
        {u"a ${12} b ${1}", u"a ${12} b ${-3}", true},
        {u"", u"(${-3})", false},
        {u"(${-2})", u"(${-2},${-3})", false},
        {u"abc", u"abc", false},
    };
    for (const auto& c : cases) {
        std::u16string text = c.before;
        EXPECT_EQ(de::setDescriptionStringArg(text, 1, object), c.answer) << u8(c.before);
        // Both sides are converted to UTF-8 so that a failure prints readable text.
        EXPECT_EQ(u8(text), u8(c.after));
    }
    std::u16string text = u"${1}";
    EXPECT_FALSE(de::setDescriptionStringArg(text, 1, nullptr));
    EXPECT_EQ(text, u"${1}");
}

TEST_F(Helpers, EvaluateConstantFormulas) {
    sDEObject* real = make(DE_ID_REAL);
    // The handle gives access to the number inside the real object. The result of a formula is
    // written through it and can be read back from the object.
    sMKReal* handle = nullptr;
    ASSERT_EQ(DEProcessMessage(real, DE_ID_GET_MK_HANDLE, &handle), 1);
    EXPECT_EQ(de::evaluateExpressionToReal(u"2*3", handle), 1);
    double value = 0;
    DEProcessMessage(real, DE_ID_GET_REAL_DOUBLE_VALUE, &value);
    EXPECT_EQ(value, 6);
    // A formula with a unit, one with a variable and a broken one all answer 0. Null arguments are
    // told apart from them by -1.
    EXPECT_EQ(de::evaluateExpressionToReal(u"2cm", handle), 0);
    EXPECT_EQ(de::evaluateExpressionToReal(u"$0+1", handle), 0);
    EXPECT_EQ(de::evaluateExpressionToReal(u"2*(", handle), 0);
    EXPECT_EQ(de::evaluateExpressionToReal(nullptr, handle), -1);
    EXPECT_EQ(de::evaluateExpressionToReal(u"1", nullptr), -1);
}

TEST_F(Helpers, FontsWriteAndReadTheirElements) {
    // The family is a writable array because a string literal can't initialize a pointer to
    // non-const characters.
    DEWChar family[] = u"Arial";
    DEFontInfo font{family, 12, DE_FONT_BOLD | DE_FONT_ITALIC};
    sDETreeRep* element = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    ASSERT_EQ(de::serializeFont(&font, element), 1);
    std::vector<std::pair<int, std::string>> written;
    // Collects the children in order, since the test also fixes the sequence of family, size and
    // style.
    for (sDETreeRep* child = element->child; child != nullptr; child = child->next)
        written.emplace_back(child->elementId, u8(child->text));
    EXPECT_EQ(written, (std::vector<std::pair<int, std::string>>{{DE_ID_FONT_FAMILY, "Arial"},
                                                                 {DE_ID_FONT_POINT, "12"},
                                                                 {DE_ID_FONT_STYLE, "bold italic"}}));

    DEFontInfo back{nullptr, 0, 0};
    // parseFont takes one element at a time and fills in only its part, so the font is complete
    // after all three children have been read.
    for (sDETreeRep* child = element->child; child != nullptr; child = child->next)
        EXPECT_EQ(de::parseFont(&back, child), 1);
    EXPECT_EQ(std::u16string(back.family), u"Arial");
    EXPECT_EQ(back.pointSize, 12);
    // Bold and italic together, the two flags the font was written with.
    EXPECT_EQ(back.style, 3u);
    DEDestroyTreeRep(element);

    sDETreeRep* bad = DECreateTreeRep(DE_ID_FONT_STYLE, u"heavy");
    // A font element with an unknown word answers -1, while an element that has nothing to do with
    // fonts answers 0 in the next case. A caller can so tell a bad value from one meant for
    // someone else.
    EXPECT_EQ(de::parseFont(&back, bad), -1);
    DEDestroyTreeRep(bad);
    sDETreeRep* other = DECreateTreeRep(DE_ID_VALUE, u"x");
    EXPECT_EQ(de::parseFont(&back, other), 0);
    DEDestroyTreeRep(other);
    sDETreeRep* noFamily = DECreateTreeRep(DE_ID_FONT_FAMILY, nullptr);
    EXPECT_EQ(de::parseFont(&back, noFamily), 1);
    // A family element without text clears the Arial read earlier. The serialization below relies
    // on back having no family from here on.
    EXPECT_EQ(back.family, nullptr);
    DEDestroyTreeRep(noFamily);

    // Without family nothing is written; style 0 writes no style element.
    element = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    EXPECT_EQ(de::serializeFont(&back, element), 1);
    EXPECT_EQ(element->child, nullptr);
    // Style 0 leaves exactly two children, family and size.
    DEFontInfo plain{family, 9, 0};
    EXPECT_EQ(de::serializeFont(&plain, element), 1);
    ASSERT_NE(element->child, nullptr);
    ASSERT_NE(element->child->next, nullptr);
    EXPECT_EQ(element->child->next->next, nullptr);
    DEDestroyTreeRep(element);
    EXPECT_EQ(de::serializeFont(nullptr, nullptr), -1);
}

TEST_F(Helpers, ImplicitObjectsAreKeptOnlyWhenDefined) {
    DEPickInfo pick{};
    // A stale entry beyond the two slots that get used shows that the whole array is cleared, not
    // only its start.
    pick.implicit[4] = root;
    // An int_sum without inputs does not compute yet: its output stays
    // undefined, and both objects go.
    sDEObject* figure = make(ovxtest::kContainerClass);
    sDEObject* relation = make(DE_ID_REF, figure);
    sDEObject* output = make(DE_ID_INT, figure);
    // The output has no value yet, so the answer is 0, both objects are destroyed and the figure
    // is empty again. Neither pointer may be used after this call.
    EXPECT_EQ(de::operateAndCheckImplicit(output, relation, &pick), 0);
    EXPECT_EQ(DEGetMembersMatchingClass(figure, 0, nullptr), 0);
    EXPECT_EQ(pick.implicit[4], nullptr);

    // New objects are needed because the call above destroyed the first pair.
    relation = make(DE_ID_REF, figure);
    output = make(DE_ID_INT, figure);
    ASSERT_EQ(parse(output, DE_ID_VALUE, u"1"), 1);
    EXPECT_EQ(de::operateAndCheckImplicit(output, relation, &pick), 1);
    // On success the output comes first and its relation second, and both stay in the figure.
    EXPECT_EQ(pick.implicit[0], output);
    EXPECT_EQ(pick.implicit[1], relation);

    sDEObject* lone = make(DE_ID_INT, figure);
    // Without a relation the answer is -1. The lone output is destroyed and the entry is cleared,
    // but the pair kept before remains, which makes the count 2.
    EXPECT_EQ(de::operateAndCheckImplicit(lone, nullptr, &pick), -1);
    EXPECT_EQ(pick.implicit[0], nullptr);
    EXPECT_EQ(DEGetMembersMatchingClass(figure, 0, nullptr), 2);
}

TEST_F(Helpers, ImplicitPointPairsNeedAUsableEntry) {
    sDEObject* figure = make(ovxtest::kContainerClass);
    sDEObject* points[2] = {make(DE_ID_INT, figure), make(DE_ID_INT, figure)};
    sDEObject* relation = make(DE_ID_REF, figure);
    DEPickInfo items[1] = {};
    DEPickList picks{};
    picks.items = items;
    picks.capacity = 1;
    // The list has room for one entry, so index 1 lies just past its end. The call answers -1 and
    // still destroys both points and the relation.
    DECreateImplicitObjects cio{&picks, 1, figure};
    EXPECT_EQ(de::operateAndCheckImplicitPointSequence(2, points, relation, &cio), -1);
    EXPECT_EQ(DEGetMembersMatchingClass(figure, 0, nullptr), 0);

    points[0] = make(DE_ID_INT, figure);
    points[1] = make(DE_ID_INT, figure);
    relation = make(DE_ID_REF, figure);
    // Index 0 is usable, so now the points themselves decide. Neither has a value, the answer is 0
    // instead of -1, and again nothing is left in the figure.
    cio.index = 0;
    EXPECT_EQ(de::operateAndCheckImplicitPointSequence(2, points, relation, &cio), 0) << "none defined";
    EXPECT_EQ(DEGetMembersMatchingClass(figure, 0, nullptr), 0);
}

TEST_F(Helpers, OutputsAreEqualWhenTheSame) {
    sDEObject* a = make(DE_ID_INT);
    sDEObject* b = make(DE_ID_INT);
    EXPECT_EQ(de::areOutputsEqual(a, a), 1);
    // Two separate ints without values aren't equal; an undefined object equals only itself. A
    // null on one side also gives 0.
    EXPECT_EQ(de::areOutputsEqual(a, b), 0);
    EXPECT_EQ(de::areOutputsEqual(a, nullptr), 0);
}

TEST_F(Helpers, TextFacetsAndExpressionsOfOtherObjects) {
    sDEObject* real = make(DE_ID_REAL);
    std::u16string out;
    // The type facet gives the name of the class, here real. An unknown facet or a null object
    // answers false.
    EXPECT_TRUE(de::appendTextFacet(real, u"type", out));
    EXPECT_EQ(out, u"real");
    EXPECT_FALSE(de::appendTextFacet(real, u"no_such_facet", out));
    EXPECT_FALSE(de::appendTextFacet(nullptr, u"type", out));
    EXPECT_EQ(de::getMKExpression(root), nullptr);
    // A new expression object has something to return even before a formula is set, whereas the
    // root, which is no expression, gives null.
    EXPECT_NE(de::getMKExpression(make(DE_ID_EXPRESSION)), nullptr);
    // The real has no label, so the label queries have to answer null or false for an ordinary
    // object.
    EXPECT_EQ(de::getNameLabel(real), nullptr);
    EXPECT_EQ(de::getFirstContainingLabel(real), nullptr);
    EXPECT_EQ(de::getLabelTarget(real), nullptr);
    EXPECT_FALSE(de::isNameLabel(real));
}

}  // namespace

}  // namespace base_helpers_test
