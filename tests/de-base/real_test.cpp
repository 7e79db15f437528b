// The real class: kernel value, units, value state and the facet "x".
#include <ovxbase/DEValues.h>

#include <cmath>

#include "BaseTesting.h"

namespace real_test {

namespace {

using Real = ovxtest::BaseObjectsTest;

double valueOf(sDEObject* real) {
    double value = -1;
    EXPECT_EQ(DEProcessMessage(real, DE_ID_GET_REAL_DOUBLE_VALUE, &value), 1);
    return value;
}

// Setting the value and making the real defined are separate steps here. An ASSERT that fails in a
// helper ends just the helper, and the calling test goes on.
void setValue(sDEObject* real, double value) {
    ASSERT_GE(DEProcessMessage(real, DE_ID_SET_REAL_DOUBLE_VALUE, &value), 0);
    DESetObjectStateBits(real, DE_STATE_DEFINED, DE_STATE_DEFINED);
}

// The angle argument is a choice of unit, 1 for degrees and 2 for radians, while length and time
// are exponents, as in cm^2 or s^-1.
void setUnits(sDEObject* real, int angle, int length, int time) {
    DERealUnitsValueInfo units{angle, length, time};
    ASSERT_EQ(DEProcessMessage(real, DE_ID_SET_REAL_UNITS_VALUE, &units), 1);
}

// Returns the facet as UTF-8 for comparison with plain literals. The message's own answer goes out
// through the optional pointer, so that most callers can leave it out.
std::string facetX(sDEObject* real, int precision, bool approximate = false, int* answer = nullptr) {
    ovxtest::StreamText text;
    DEGetTextFacetInfo info{};
    info.facet = u"x";
    info.precision = precision;
    info.allowApproximation = approximate;
    info.out = &text.stream;
    int result = DEProcessMessage(real, DE_ID_GET_TEXT_FACET, &info);
    if (answer != nullptr) *answer = result;
    return ovxtest::u8(text.text);
}

TEST_F(Real, ARadianAngleIsSavedInDegrees) {
    sDEObject* real = make(DE_ID_REAL);
    setValue(real, 3.14159265358979);
    setUnits(real, 2, 0, 0);
    std::string xml = valueElements(real);
    // Position 0 means that the unit is written ahead of the value, so a reader knows the unit by
    // the time it meets the number.
    EXPECT_EQ(xml.find("<angle_dimension>1</angle_dimension>"), 0u) << xml;
    // The value set above is pi cut after 14 decimals, slightly too small, so it converts to just
    // under 180. Comparing only the leading digits leaves the last ones open.
    EXPECT_NE(xml.find("<value>179.99999999"), std::string::npos) << xml;

    sDEObject* back = make(DE_ID_REAL);
    EXPECT_EQ(parse(back, DE_ID_ANGLE_DIMENSION, u"1"), 1);
    EXPECT_EQ(parse(back, DE_ID_VALUE, u"180"), 1);
    DERealUnitsValueInfo units{};
    EXPECT_EQ(DEProcessMessage(back, DE_ID_GET_REAL_UNITS_VALUE, &units), 1);
    // Reading does not turn the angle back into radians: the unit stays 1 and the value stays 180.
    EXPECT_EQ(units.angleDimension, 1);
    EXPECT_DOUBLE_EQ(valueOf(back), 180);
}

TEST_F(Real, UnitElementsClearEachOther) {
    sDEObject* real = make(DE_ID_REAL);
    watch(real);
    EXPECT_EQ(parse(real, DE_ID_LENGTH_DIMENSION, u"2"), 1);
    EXPECT_EQ(parse(real, DE_ID_TIME_DIMENSION, u"-1"), 1);
    // An angle is a unit and not an exponent, so 5 is stored as 1. It also clears the length and
    // time read before it.
    EXPECT_EQ(parse(real, DE_ID_ANGLE_DIMENSION, u"5"), 1);
    DERealUnitsValueInfo units{};
    DEProcessMessage(real, DE_ID_GET_REAL_UNITS_VALUE, &units);
    EXPECT_EQ(units.angleDimension, 1);
    EXPECT_EQ(units.lengthDimension, 0);
    EXPECT_EQ(units.timeDimension, 0);
    EXPECT_EQ(parse(real, DE_ID_LENGTH_DIMENSION, u"3"), 1);
    // An unreadable number still answers 1 and leaves the 3 from the line before in place.
    EXPECT_EQ(parse(real, DE_ID_LENGTH_DIMENSION, u"three"), 1);
    DEProcessMessage(real, DE_ID_GET_REAL_UNITS_VALUE, &units);
    EXPECT_EQ(units.angleDimension, 0);
    EXPECT_EQ(units.lengthDimension, 3);
    // Five parses, five notifications: the one that could not be read counts as well.
    EXPECT_EQ(notifications(), 5);
}

TEST_F(Real, ValueTextsDecideDefined) {
    sDEObject* real = make(DE_ID_REAL);
    EXPECT_EQ(parse(real, DE_ID_VALUE, u" 2.5e1"), 1);
    EXPECT_TRUE(isDefined(real));
    EXPECT_DOUBLE_EQ(valueOf(real), 25);
    // Text that is no number answers 0 and makes the real undefined, and an undefined real then
    // writes no value element.
    EXPECT_EQ(parse(real, DE_ID_VALUE, u"abc"), 0);
    EXPECT_FALSE(isDefined(real));
    EXPECT_EQ(valueElements(real), "");
}

// The real's value states and the root's state bits share the element
// "state": both survive a save and a reload.
TEST_F(Real, ValueStateAndObjectStateBitsBothReadBack) {
    sDEObject* real = make(DE_ID_REAL);
    setValue(real, 1);
    int infinite = MK_STATE_INFINITE;
    EXPECT_EQ(DEProcessMessage(real, DE_ID_SET_REAL_STATE_VALUE, &infinite), 1);
    DESetObjectStateBits(real, DE_STATE_NO_DISPLAY | DE_STATE_MACRO_IN,
                         DE_STATE_NO_DISPLAY | DE_STATE_MACRO_IN);
    std::string xml = valueElements(real);
    // The two kinds of state are written as two elements of the same name, one for the value and
    // one for the object's bits.
    EXPECT_NE(xml.find("<state>infinite</state>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<state>no_display macro_in</state>"), std::string::npos) << xml;

    sDEObject* back = make(DE_ID_REAL);
    EXPECT_EQ(parse(back, DE_ID_STATE, u"no_display macro_in"), 1);
    // The second state element must not wipe out the bits set by the first. Blanks around the word
    // and its case do not matter.
    EXPECT_EQ(parse(back, DE_ID_STATE, u" Infinite "), 1);
    int state = -1;
    EXPECT_EQ(DEProcessMessage(back, DE_ID_GET_REAL_STATE_VALUE, &state), 1);
    EXPECT_EQ(state, MK_STATE_INFINITE);
    EXPECT_EQ(DEGetObjectStateBits(back, DE_STATE_NO_DISPLAY | DE_STATE_MACRO_IN),
              static_cast<int>(DE_STATE_NO_DISPLAY | DE_STATE_MACRO_IN));
    // The word replaces the value state, infinite before, while the object's no_display bit stays.
    EXPECT_EQ(parse(back, DE_ID_STATE, u"undefined"), 1);
    DEProcessMessage(back, DE_ID_GET_REAL_STATE_VALUE, &state);
    EXPECT_EQ(state, MK_STATE_UNDEFINED);
    EXPECT_EQ(DEGetObjectStateBits(back, DE_STATE_NO_DISPLAY), static_cast<int>(DE_STATE_NO_DISPLAY));

    // A number outside the accepted value states is refused with -1.
    int bad = 3;
    EXPECT_EQ(DEProcessMessage(back, DE_ID_SET_REAL_STATE_VALUE, &bad), -1);
}

TEST_F(Real, FacetXWritesTheNumberWithItsUnits) {
    sDEObject* real = make(DE_ID_REAL);
    setValue(real, 2.5);
    setUnits(real, 0, 2, 0);
    int answer = 0;
    EXPECT_EQ(facetX(real, 1, false, &answer), "<rxmex>2.5 cm^2</rxmex>");
    EXPECT_EQ(answer, 1);
    setUnits(real, 0, 1, -1);
    EXPECT_EQ(facetX(real, 1), "<rxmex>2.5 cm/s</rxmex>");
    setUnits(real, 0, 0, 2);
    // With no decimals 2.5 is an exact tie and is rounded to the even neighbour 2, not up to 3.
    // The same happens with cm.s below.
    EXPECT_EQ(facetX(real, 0), "<rxmex>2 s^2</rxmex>");
    setUnits(real, 0, 1, 1);
    EXPECT_EQ(facetX(real, 0), "<rxmex>2 cm.s</rxmex>");
    setUnits(real, 1, 0, 0);
    EXPECT_EQ(facetX(real, 2), "<rxmex>2.50\u00B0</rxmex>");
    setUnits(real, 2, 0, 0);
    EXPECT_EQ(facetX(real, 2), "<rxmex>2.50 rad</rxmex>");
    setUnits(real, 0, 0, 0);
    setValue(real, 0.5);
    // With approximation allowed, 0.5 is written as a fraction; without it, as decimals. The
    // precision of 99 asked for next is limited to 15 digits.
    EXPECT_EQ(facetX(real, 2, true), "<rxmex>1/2</rxmex>");
    EXPECT_EQ(facetX(real, 99), "<rxmex>0.500000000000000</rxmex>");
}

// An owner that names its members as inputs of a formula.
constexpr int kFormulaOwner = 9402;

// Accepts members so that a real can be created inside it, and names each of them "a<b&c", with
// both characters that need escaping in markup. Other messages go to object_proc, which gives the
// owner its ordinary behaviour.
int formulaOwnerProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    if (message == DE_ID_GET_EXPRESSION_INPUT_VAR_NAME) {
        auto* info = static_cast<DEGetExpressionInputVarNameInfo*>(argument);
        info->out->write(info->out->user, u"a<b&c", 5);
        return 1;
    }
    return object_proc(object, message, argument);
}

TEST_F(Real, FacetXNamesTheFormulaInputWithItsMarkupEscaped) {
    ASSERT_EQ(DERegisterClass(kFormulaOwner, DE_ID_OBJECT, 0, &formulaOwnerProc), 1);
    sDEObject* owner = make(kFormulaOwner);
    sDEObject* real = make(DE_ID_REAL, owner);
    setValue(real, 3);
    // The name follows the number in brackets. Its own < and & are escaped, while the &nbsp; in
    // front is markup and stays as it is.
    EXPECT_EQ(facetX(real, 0), "<rxmex>3</rxmex><rxmnor>&nbsp;[a&lt;b&amp;c]</rxmnor>");
}

TEST_F(Real, FacetXOfAnUndefinedOrInfiniteValue) {
    sDEObject* real = make(DE_ID_REAL);
    int state = MK_STATE_UNDEFINED;
    DEProcessMessage(real, DE_ID_SET_REAL_STATE_VALUE, &state);
    EXPECT_EQ(facetX(real, 1), "<rxmnor>undefined_real</rxmnor>");
    state = MK_STATE_INFINITE;
    DEProcessMessage(real, DE_ID_SET_REAL_STATE_VALUE, &state);
    // An infinite value has no built-in word, so the element stays empty until a string object
    // with the expected name exists.
    EXPECT_EQ(facetX(real, 1), "<rxmnor></rxmnor>");
    // Language strings are found by name from the real upwards.
    sDEObject* word = make(DE_ID_STRING);
    // The string is found by this name when the facet is next asked for, with no link between the
    // two objects. Its text is escaped like a formula name.
    ASSERT_EQ(DEAssignSpecificID(word, DEGetStringIndex(u"real_state_infinite_string", 1)), 1);
    DEProcessMessage(word, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(u"<infinite>"));
    EXPECT_EQ(facetX(real, 1), "<rxmnor>&lt;infinite&gt;</rxmnor>");
}

TEST_F(Real, FacetsTypeAndRealFacetX) {
    sDEObject* real = make(DE_ID_REAL);
    setValue(real, 4);
    setUnits(real, 0, 1, 0);
    ovxtest::StreamText type;
    DEGetTextFacetInfo info{};
    info.facet = u"type";
    info.out = &type.stream;
    EXPECT_EQ(DEProcessMessage(real, DE_ID_GET_TEXT_FACET, &info), 1);
    EXPECT_EQ(type.text, u"real");

    sDEObject* copy = make(DE_ID_REAL);
    void* handle = nullptr;
    ASSERT_EQ(DEProcessMessage(copy, DE_ID_GET_MK_HANDLE, &handle), 1);
    // The value is written straight into the other real's kernel handle, while units and state
    // come back in the struct. The state starts at -1 so that an answer that leaves it out is
    // noticed.
    DEGetRealFacetInfo facet{u"x", static_cast<sMKReal*>(handle), 0, 0, 0, -1};
    EXPECT_EQ(DEProcessMessage(real, DE_ID_GET_REAL_FACET, &facet), 1);
    EXPECT_EQ(facet.lengthDimension, 1);
    EXPECT_EQ(facet.state, MK_STATE_EXIST);
    EXPECT_DOUBLE_EQ(valueOf(copy), 4);
    facet.facet = u"y";
    EXPECT_EQ(DEProcessMessage(real, DE_ID_GET_REAL_FACET, &facet), 0);
}

}  // namespace

}  // namespace real_test
