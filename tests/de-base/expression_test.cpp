// The expression class.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DEValues.h>

#include "BaseTesting.h"

namespace expression_test {

namespace {

using Expression = ovxtest::BaseObjectsTest;

std::string facet(sDEObject* expression, const char16_t* name, int* answer = nullptr) {
    ovxtest::StreamText text;
    DEGetTextFacetInfo info{};
    info.facet = name;
    info.out = &text.stream;
    int result = DEProcessMessage(expression, DE_ID_GET_TEXT_FACET, &info);
    if (answer != nullptr) *answer = result;
    return ovxtest::u8(text.text);
}

int members(sDEObject* owner) {
    return DEGetMembersMatchingClass(owner, 0, nullptr);
}

TEST_F(Expression, ReadsWritesAndSetsItsFormula) {
    sDEObject* formula = make(DE_ID_EXPRESSION);
    watch(formula);
    EXPECT_EQ(parse(formula, DE_ID_VALUE, u"2*$0+1"), 1);
    EXPECT_TRUE(isDefined(formula));
    EXPECT_EQ(valueElements(formula), "<value>2*$0+1</value>");
    EXPECT_NE(de::getMKExpression(formula), nullptr);

    EXPECT_EQ(DEProcessMessage(formula, DE_ID_SET_EXPRESSION, const_cast<char16_t*>(u"(((")), 0);
    EXPECT_FALSE(isDefined(formula));
    EXPECT_EQ(valueElements(formula), "");
    EXPECT_EQ(DEProcessMessage(formula, DE_ID_SET_EXPRESSION, const_cast<char16_t*>(u"3*4")), 1);
    EXPECT_TRUE(isDefined(formula));
    EXPECT_EQ(notifications(), 3);
}

// A formula nothing computes can be typed: its anchor carries the edit mark
// and is there, empty, before the formula is; one computed by a relation
// shows only the formula it has.
TEST_F(Expression, FacetExprIsAnAnchorOfTheEscapedFormula) {
    sDEObject* formula = make(DE_ID_EXPRESSION);
    int answer = -5;
    EXPECT_EQ(facet(formula, u"expr", &answer), "<zkanchor index=0 facet=expr edit=1></zkanchor>") << "no formula yet";
    EXPECT_EQ(answer, 1);
    // A text that does not parse is kept, and shown, all the same.
    ASSERT_EQ(DEProcessMessage(formula, DE_ID_SET_EXPRESSION, const_cast<char16_t*>(u"1<2&2>1")), 0);
    EXPECT_EQ(facet(formula, u"expr", &answer), "<zkanchor index=0 facet=expr edit=1>1&lt;2&amp;2&gt;1</zkanchor>");
    EXPECT_EQ(answer, 1);

    sDEObject* copied = make(DE_ID_EXPRESSION);
    sDEObject* copy = make(DE_ID_OBJECT_COPY_OF_OBJECT);
    sDEObject* pair[2] = {copied, formula};
    ASSERT_EQ(DEProcessMessage(copy, DE_ID_SET_IO_ATTRIBUTES, pair), 1);
    DEProcessMessage(copy, DE_ID_CREATE_LINKS, nullptr);
    ASSERT_EQ(DEGetControllingRelation(copied), copy);
    facet(copied, u"expr", &answer);
    EXPECT_EQ(answer, 0) << "no formula yet";
    ASSERT_EQ(DEProcessMessage(copied, DE_ID_SET_EXPRESSION, const_cast<char16_t*>(u"2*3")), 1);
    EXPECT_EQ(facet(copied, u"expr", &answer), "<zkanchor index=0 facet=expr>2*3</zkanchor>");
    EXPECT_EQ(answer, 1);
}

TEST_F(Expression, SetTextFacetExprTakesOnlyFormulasThatParse) {
    sDEObject* formula = make(DE_ID_EXPRESSION);
    ASSERT_EQ(DEProcessMessage(formula, DE_ID_SET_EXPRESSION, const_cast<char16_t*>(u"1+1")), 1);
    DESetTextFacetInfo info{0, u"expr", 0, 0, 0, u"2*("};
    EXPECT_EQ(DEProcessMessage(formula, DE_ID_SET_TEXT_FACET, &info), 0);
    EXPECT_EQ(facet(formula, u"expr"), "<zkanchor index=0 facet=expr edit=1>1+1</zkanchor>");
    info.text = u"2*3";
    EXPECT_EQ(DEProcessMessage(formula, DE_ID_SET_TEXT_FACET, &info), 1);
    EXPECT_EQ(facet(formula, u"expr"), "<zkanchor index=0 facet=expr edit=1>2*3</zkanchor>");
}

// Until the formula relation computes, the real it makes stays undefined:
// both new objects are destroyed and the entry keeps no implicit object.
TEST_F(Expression, ATextNumberPickMakesAndChecksAnImplicitReal) {
    sDEObject* formula = make(DE_ID_EXPRESSION);
    sDEObject* figure = make(ovxtest::kContainerClass);
    DEPickInfo items[2] = {};
    items[1].kind = 4;
    DEPickList picks{};
    picks.items = items;
    picks.capacity = 2;
    picks.count = 2;
    DECreateImplicitObjects cio{&picks, 1, figure};
    // The instance defines its real even for a formula without value (its
    // value state says undefined), so the implicit objects are kept.
    EXPECT_EQ(DEProcessMessage(formula, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 1);
    EXPECT_EQ(members(figure), 2);
    ASSERT_NE(items[1].implicit[0], nullptr);
    EXPECT_EQ(DEGetClass(items[1].implicit[0]), DE_ID_REAL);
    EXPECT_EQ(DEGetClass(items[1].implicit[1]), DE_ID_EXPRESSION_INSTANCE);
    cio.index = 2;
    EXPECT_EQ(DEProcessMessage(formula, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), -1);
    cio.index = 0;
    EXPECT_EQ(DEProcessMessage(formula, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 0)
        << "another kind: the root's answer";
}

}  // namespace

}  // namespace expression_test
