// The exported functions of formulas: variables by name and index, the text
// getters and serializers, copying, and the handle conventions.
#include "FormulaFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace expressionexports_test {

using ovxtest::Formula;
using ovxtest::RecordingSink;
using ovxtest::u16;

namespace {

constexpr MKExpressionUnits kNone{0, 0, 0};

// For valid indexes only: it expects success and exactly one write. The checks do not stop the
// test, so a failure still returns whatever text arrived.
std::u16string variableName(sMKExpression* formula, int index) {
    RecordingSink sink;
    EXPECT_EQ(MKGetVariableName(formula, index, &sink.sink), 1);
    EXPECT_EQ(sink.writes, 1);
    return sink.text;
}

// A handle of another kind, for the type checks.
sMKExpression* notAFormula(sMKReal* real) {
    // The cast changes the static type and nothing else. The object is still a real, so it must be
    // released with MKDestroyReal.
    return reinterpret_cast<sMKExpression*>(real);
}

}  // namespace

TEST(FormulaVariables, NamesAndIndexesInOrderOfFirstAppearance) {
    Formula f;
    ASSERT_EQ(f.initialize("a + b*a"), 1);
    // The second a adds no entry, so the count is 2 for three mentions.
    EXPECT_EQ(MKGetNumberOfVariables(f.handle()), 2);
    EXPECT_EQ(variableName(f.handle(), 0), u"a");
    EXPECT_EQ(variableName(f.handle(), 1), u"b");
    EXPECT_EQ(MKGetVariableIndex(f.handle(), u"a"), 0);
    EXPECT_EQ(MKGetVariableIndex(f.handle(), u"b"), 1);
    // Lookup is by exact spelling. An unknown name and a null name get the same answer, -1.
    EXPECT_EQ(MKGetVariableIndex(f.handle(), u"A"), -1);
    EXPECT_EQ(MKGetVariableIndex(f.handle(), u"c"), -1);
    EXPECT_EQ(MKGetVariableIndex(f.handle(), nullptr), -1);

    // One sink serves the calls below: an index past the end, a negative index and a null sink.
    // Its zero count shows that the refused calls wrote nothing.
    RecordingSink sink;
    EXPECT_EQ(MKGetVariableName(f.handle(), 2, &sink.sink), -1);
    EXPECT_EQ(MKGetVariableName(f.handle(), -1, &sink.sink), -1);
    EXPECT_EQ(MKGetVariableName(f.handle(), 0, nullptr), -1);
    EXPECT_EQ(sink.writes, 0);

    // names are case-sensitive, and object references are names
    ASSERT_EQ(f.initialize("x + X*$1.x - sin(y)"), 1);
    // The four are x, X, $1.x and y; the function name sin is not among them.
    EXPECT_EQ(MKGetNumberOfVariables(f.handle()), 4);
    EXPECT_EQ(variableName(f.handle(), 2), u"$1.x");
    EXPECT_EQ(variableName(f.handle(), 3), u"y");
}

TEST(FormulaVariables, ValuesByNameAndIndexWithUnits) {
    Formula f;
    ASSERT_EQ(f.initialize("a + b*a"), 1);
    // unset variables count as 0 without units
    auto r = f.evaluate();
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.value, 0);
    EXPECT_EQ(r.units, kNone);

    EXPECT_EQ(f.set("a", 2), 1);
    sMKReal* three = MKCreateReal();
    MKSetRealDoubleValue(3, three);
    const MKExpressionUnits none = kNone;
    EXPECT_EQ(MKSetVariableValueI(f.handle(), 1, three, &none), 1);
    // a was set by name and b by index: 2 + 3*2 = 8.
    EXPECT_EQ(f.evaluate().value, 8);

    // failures leave the stored values alone
    EXPECT_EQ(f.set("c", 5), -1);
    EXPECT_EQ(MKSetVariableValueI(f.handle(), 2, three, &none), -1);
    EXPECT_EQ(MKSetVariableValueI(f.handle(), -1, three, &none), -1);
    EXPECT_EQ(MKSetVariableValueI(f.handle(), 0, three, nullptr), -1);
    EXPECT_EQ(MKSetVariableValueI(f.handle(), 0, nullptr, &none), -1);
    EXPECT_EQ(MKSetVariableValueN(f.handle(), nullptr, three, &none), -1);
    EXPECT_EQ(MKSetVariableValueN(f.handle(), u"a", nullptr, &none), -1);
    // A live formula stands in for the real, so the refusal has to come from the kind of the
    // object and not from a null pointer.
    sMKExpression* other = MKCreateExpression();
    EXPECT_EQ(MKSetVariableValueN(f.handle(), u"a",
                                  reinterpret_cast<sMKReal*>(other), &none), -1);
    MKDestroyExpression(other);
    // Still 2 + 3*2, so none of the refused calls above changed a or b.
    EXPECT_EQ(f.evaluate().value, 8);

    // units of variable values take part in the unit algebra
    ASSERT_EQ(f.initialize("a*b + c"), 1);
    f.set("a", 2, {0, 1, 0});
    f.set("b", 3, {0, 1, 0});
    f.set("c", 1, {0, 2, 0});
    // The product is 6 with length power 1 + 1 = 2. That matches the units of c, so the sum is 7
    // and keeps them.
    r = f.evaluate();
    EXPECT_EQ(r.value, 7);
    EXPECT_EQ(r.units, (MKExpressionUnits{0, 2, 0}));

    ASSERT_EQ(f.initialize("sqrt(t) / s"), 1);
    f.set("t", 9, {0, 0, 2});
    f.set("s", 1.5, {0, 1, 0});
    // The root of 9 with time power 2 is 3 with time power 1. Dividing by 1.5 with length power 1
    // gives 2 and a length power of -1.
    r = f.evaluate();
    EXPECT_EQ(r.value, 2);
    EXPECT_EQ(r.units, (MKExpressionUnits{0, -1, 1}));

    ASSERT_EQ(f.initialize("cos(w)"), 1);
    f.set("w", 60, {1, 0, 0});
    // The 60 carries the degree unit and is converted before the cosine, so the comparison allows
    // for rounding.
    EXPECT_DOUBLE_EQ(f.evaluate().value, 0.5);

    // a new text starts with fresh variables
    ASSERT_EQ(f.initialize("w"), 1);
    // w held 60 under the previous text. Reading 0 here shows that values are not carried over by
    // name when a text is replaced.
    EXPECT_EQ(f.evaluate().value, 0);
    MKDestroyReal(three);
}

TEST(FormulaExports, TextIsKeptWhetherOrNotItParses) {
    Formula f;
    RecordingSink sink;
    // a new formula has no text
    EXPECT_EQ(MKGetExpression(f.handle(), &sink.sink), -1);
    // Unlike the getter, the serializer treats a missing text as success and writes an empty one.
    // The count of 1 also shows that the failed getter call before it wrote nothing.
    EXPECT_EQ(MKSerializeExpression(f.handle(), &sink.sink), 0);
    EXPECT_EQ(sink.writes, 1);
    EXPECT_EQ(sink.text, u"");
    EXPECT_EQ(MKGetNumberOfVariables(f.handle()), 0);
    EXPECT_EQ(f.evaluate().code, -1);

    for (const char* text : {" 2 * x ", "a + 2x", "(1+"}) {
        // The first text alone parses. The flag picks the expected return code and the expected
        // number of variables.
        const bool parses = std::string(text) == " 2 * x ";
        EXPECT_EQ(f.initialize(text), parses ? 1 : 0) << text;
        RecordingSink got;
        EXPECT_EQ(MKGetExpression(f.handle(), &got.sink), 1);
        // The text comes back character for character, outer blanks included.
        EXPECT_EQ(got.text, u16(text));
        RecordingSink serialized;
        EXPECT_EQ(MKSerializeExpression(f.handle(), &serialized.sink), 0);
        EXPECT_EQ(serialized.writes, 1);
        EXPECT_EQ(serialized.text, u16(text));
        // a failed parse leaves no variables, even those read before the error
        EXPECT_EQ(MKGetNumberOfVariables(f.handle()), parses ? 1 : 0) << text;
    }

    // An empty text replaces "(1+" and leaves the formula with no text at all, so the getter fails
    // again.
    EXPECT_EQ(f.initialize(""), 0);
    EXPECT_EQ(MKGetExpression(f.handle(), &sink.sink), -1);
    EXPECT_EQ(MKSerializeExpression(f.handle(), nullptr), -1);
    // A sink without a write function is refused just like a null sink.
    MKTextSink noWrite{nullptr, nullptr};
    EXPECT_EQ(MKSerializeExpression(f.handle(), &noWrite), -1);
    EXPECT_EQ(MKGetExpression(f.handle(), nullptr), -1);
    // A null text answers 0, as a failed parse does, and not the -1 used for bad handles.
    EXPECT_EQ(MKInitializeExpression(f.handle(), nullptr), 0);
    EXPECT_EQ(MKGetExpression(f.handle(), &sink.sink), -1);
}

TEST(FormulaExports, ParseTakesTheWholeText) {
    Formula f;
    const std::u16string good = u"2*x + 1";
    const std::u16string bad = u"2*x +";
    const DEWChar* end = nullptr;
    // The result is 0 here and also for the bad text below, so it does not tell whether the text
    // parsed. Evaluating afterwards does.
    EXPECT_EQ(MKParseExpression(f.handle(), good.c_str(), &end), 0);
    // The end pointer is one past the last character, at the terminator.
    EXPECT_EQ(end, good.c_str() + good.size());
    f.set("x", 3);
    EXPECT_EQ(f.evaluate().value, 7);

    EXPECT_EQ(MKParseExpression(f.handle(), bad.c_str(), &end), 0);
    EXPECT_EQ(end, bad.c_str() + bad.size());
    EXPECT_EQ(f.evaluate().code, -1);
    RecordingSink sink;
    EXPECT_EQ(MKGetExpression(f.handle(), &sink.sink), 1);
    EXPECT_EQ(sink.text, bad);

    EXPECT_EQ(MKParseExpression(f.handle(), good.c_str(), nullptr), 0);
    // A null text has no position to report, so end is set to null along with the -1.
    EXPECT_EQ(MKParseExpression(f.handle(), nullptr, &end), -1);
    EXPECT_EQ(end, nullptr);

    sMKReal* real = MKCreateReal();
    // Cleared first, so that the check below can see the call itself writing end. With a wrong
    // handle it points at the start of the text: nothing was consumed.
    end = nullptr;
    EXPECT_EQ(MKParseExpression(notAFormula(real), good.c_str(), &end), -1);
    EXPECT_EQ(end, good.c_str());
    MKDestroyReal(real);
}

TEST(FormulaExports, CopyParsesAgainAndCarriesValuesByName) {
    Formula source;
    Formula destination;
    ASSERT_EQ(source.initialize("a*b + 1cm2"), 1);
    source.set("a", 2, {0, 1, 0});
    source.set("b", 3, {0, 1, 0});
    ASSERT_EQ(destination.initialize("z"), 1);
    // z exists to be displaced: after the copy neither the name nor its value may remain.
    destination.set("z", 99);

    EXPECT_EQ(MKCopyExpression(source.handle(), destination.handle()), 0);
    EXPECT_EQ(MKGetNumberOfVariables(destination.handle()), 2);
    EXPECT_EQ(MKGetVariableIndex(destination.handle(), u"z"), -1);
    // 2*3 + 1 = 7, with length power 2. Getting the units right needs the copied variables to
    // bring theirs along.
    auto r = destination.evaluate();
    EXPECT_EQ(r.value, 7);
    EXPECT_EQ(r.units, (MKExpressionUnits{0, 2, 0}));
    // the copy is independent of its source
    source.set("a", 10);
    EXPECT_EQ(destination.evaluate().value, 7);

    // copying a formula onto itself keeps its text and values
    EXPECT_EQ(MKCopyExpression(destination.handle(), destination.handle()), 0);
    EXPECT_EQ(destination.evaluate().value, 7);

    // a text that does not parse, and no text at all, copy as they are
    Formula broken;
    // The return value is ignored because this text is meant to fail.
    broken.initialize("1+");
    EXPECT_EQ(MKCopyExpression(broken.handle(), destination.handle()), 0);
    RecordingSink sink;
    EXPECT_EQ(MKGetExpression(destination.handle(), &sink.sink), 1);
    EXPECT_EQ(sink.text, u"1+");
    Formula empty;
    EXPECT_EQ(MKCopyExpression(empty.handle(), destination.handle()), 0);
    EXPECT_EQ(MKGetExpression(destination.handle(), &sink.sink), -1);
}

TEST(FormulaExports, HandleConventions) {
    Formula f;
    ASSERT_EQ(f.initialize("x+1"), 1);
    sMKReal* real = MKCreateReal();
    MKSetRealDoubleValue(5, real);
    sMKExpression* wrong = notAFormula(real);
    RecordingSink sink;
    // The sevens match no result expected here, so units that were not written would be noticed.
    MKExpressionUnits units{7, 7, 7};
    const MKExpressionUnits none = kNone;

    // Destroying null succeeds, while a handle of another kind is refused and must stay alive: the
    // real is read again further down.
    EXPECT_EQ(MKDestroyExpression(nullptr), 0);
    EXPECT_EQ(MKDestroyExpression(wrong), -1);
    EXPECT_EQ(MKCopyExpression(wrong, f.handle()), -1);
    EXPECT_EQ(MKCopyExpression(f.handle(), wrong), -1);
    EXPECT_EQ(MKCopyExpression(nullptr, f.handle()), -1);
    EXPECT_EQ(MKAreExpressionsEqual(f.handle(), wrong), -1);
    EXPECT_EQ(MKSerializeExpression(wrong, &sink.sink), -1);
    EXPECT_EQ(MKInitializeExpression(wrong, u"1"), -1);
    EXPECT_EQ(MKGetExpression(wrong, &sink.sink), -1);
    EXPECT_EQ(MKGetNumberOfVariables(wrong), -1);
    EXPECT_EQ(MKGetNumberOfVariables(nullptr), -1);
    EXPECT_EQ(MKGetVariableName(wrong, 0, &sink.sink), -1);
    EXPECT_EQ(MKGetVariableIndex(wrong, u"x"), -1);
    EXPECT_EQ(MKSetVariableValueN(wrong, u"x", real, &none), -1);
    EXPECT_EQ(MKSetVariableValueI(wrong, 0, real, &none), -1);
    EXPECT_EQ(MKEvaluateExpression(wrong, real, &units), -1);
    EXPECT_EQ(sink.writes, 0);

    // the real handed in as a wrong formula is untouched and usable
    double value = 0;
    EXPECT_EQ(MKGetRealDoubleValue(real, &value), 0);
    EXPECT_EQ(value, 5);

    // the result must be a real, and the units record must be there
    EXPECT_EQ(MKEvaluateExpression(f.handle(), nullptr, &units), -1);
    EXPECT_EQ(MKEvaluateExpression(f.handle(), real, nullptr), -1);
    EXPECT_EQ(MKEvaluateExpression(f.handle(), reinterpret_cast<sMKReal*>(f.handle()), &units),
              -1);
    // x was not set and counts as 0, so the result is 0 + 1. It replaces the 5 that the real held
    // until now.
    EXPECT_EQ(MKEvaluateExpression(f.handle(), real, &units), 1);
    MKGetRealDoubleValue(real, &value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(units, kNone);

    // equality is identity
    Formula same;
    // Same text, different object: the comparison must answer 0 even so.
    same.initialize("x+1");
    EXPECT_EQ(MKAreExpressionsEqual(f.handle(), f.handle()), 1);
    EXPECT_EQ(MKAreExpressionsEqual(f.handle(), same.handle()), 0);
    MKDestroyReal(real);
}

}  // namespace expressionexports_test
