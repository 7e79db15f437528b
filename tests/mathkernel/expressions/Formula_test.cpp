// The formula language: values and units of formulas, texts that do not
// parse, evaluations that fail, and hostile texts.
#include "FormulaFixture.h"

#include "expressions/Evaluator.h"
#include "expressions/ParseTree.h"
#include "expressions/Parser.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace formula_test {

using ovxtest::Formula;
using ovxtest::u16;

namespace {

// Radians per degree, pi/180. Its counterpart below is degrees per radian, 180/pi.
constexpr double kDeg = 0.017453292519943295;
constexpr double kRad = 57.29577951308232;
constexpr double kPi = 3.141592653589793;

constexpr MKExpressionUnits kNone{0, 0, 0};
// The first member tells the angle unit and is no power like the other two: 1 stands for degrees
// and 2 for radians.
constexpr MKExpressionUnits kDegrees{1, 0, 0};
constexpr MKExpressionUnits kRadians{2, 0, 0};
constexpr MKExpressionUnits kLength1{0, 1, 0};
constexpr MKExpressionUnits kLength2{0, 2, 0};
constexpr MKExpressionUnits kLength3{0, 3, 0};

struct Case {
    const char* text;
    double value;
    MKExpressionUnits units;
};

// Parses without setting variables and compares values exactly, so expected values must round as
// the kernel's do. A failed ASSERT leaves this helper only, and the calling test goes on with its
// next case.
void expectValue(const Case& c) {
    Formula f;
    ASSERT_EQ(f.initialize(c.text), 1) << c.text;
    const auto r = f.evaluate();
    ASSERT_EQ(r.code, 1) << c.text;
    // NaN is unequal to itself, so an expected NaN needs its own check.
    if (std::isnan(c.value)) EXPECT_TRUE(std::isnan(r.value)) << c.text;
    else EXPECT_EQ(r.value, c.value) << c.text;
    EXPECT_EQ(r.units, c.units) << c.text;
}

// Calls the parser directly, because the exported function reduces all parse errors to 0 and the
// tests want the particular code.
int parseCode(const std::string& utf8) {
    std::unique_ptr<mk::Expressions::Node> root;
    mk::Expressions::VariableTable variables;
    return mk::Expressions::parseFormula(u16(utf8), root, variables);
}

}  // namespace

TEST(FormulaLanguage, ValuesAndUnits) {
    // Splitting at the last operator gives (2^3)^2 = 64 and (-2)^2 = 4. In "2*-3^2" the product
    // splits first, leaving 2 * (-3)^2 = 18. Sums keep matching units and drop differing ones: 2cm
    // + 3cm has a length, 2cm + 3cm2 has none. Angles of two kinds take the unit of the left
    // operand, so 90deg + 1rad is in degrees. In a product with a length the angle turns into
    // radians: 2 * pi/2 = pi. An odd power under sqrt loses its units, as in sqrt(8cm3).
    const Case cases[] = {
        // grammar: each operator splits at its last occurrence
        {"2-3-4", -5, kNone},
        {"8/2/2", 2, kNone},
        {"2^3^2", 64, kNone},
        {"-2^2", 4, kNone},
        {"2*-3", -6, kNone},
        {"2^-1", 0.5, kNone},
        {"--5", 5, kNone},
        {"2 - -3", 5, kNone},
        {"+7", 7, kNone},
        {"2+3*4", 14, kNone},
        {"2*3^2", 18, kNone},
        {"(2+3)*4", 20, kNone},
        {"-(2+3)", -5, kNone},
        {"  (( 7 ))  ", 7, kNone},
        {"(1+2)*(3+4)", 21, kNone},
        {"10-2*3-1", 3, kNone},
        {"2*-3^2", 18, kNone},
        {"2^-3*4", 0.5, kNone},
        // numbers
        {"1,5*2", 3, kNone},
        {"1e-3+1", 1e-3 + 1, kNone},
        {"2.5E+2", 250, kNone},
        {"1.e2", 100, kNone},
        {".5", 0.5, kNone},
        {"5.", 5, kNone},
        {"3,", 3, kNone},
        // a leading comma is the decimal point too
        {",5*2", 1, kNone},
        {"-,25", -0.25, kNone},
        {",5cm", 0.5, kLength1},
        {"1e999", std::numeric_limits<double>::infinity(), kNone},
        {"1e-999", 0, kNone},
        {"pi", kPi, kNone},
        {"Pi", kPi, kNone},
        {"PI*2", kPi * 2, kNone},
        // angles
        {"sin(30deg)", 0.49999999999999994, kNone},
        {"sin(30\u00b0)", 0.49999999999999994, kNone},
        {"sin(30 deg)", std::sin(30 * kDeg), kNone},
        {"cos(pi)", -1, kNone},
        {"acos(0)", 90, kDegrees},
        {"90deg + 1rad", 90 + kRad, kDegrees},
        {"1rad + 90deg", kRad + 90, kDegrees},
        {"1rd - 0.5rad", 0.5, kRadians},
        {"pi rad", kPi, kRadians},
        {"30deg*2", 60, kDegrees},
        {"90deg/2", 45, kDegrees},
        {"90deg/45deg", 2, kNone},
        {"90deg*90deg", (90 * kDeg) * (90 * kDeg), kNone},
        {"90deg - 30", 60, kNone},
        // lengths
        {"2cm * 3cm", 6, kLength2},
        {"2cm + 3cm2", 5, kNone},
        {"2cm + 3cm", 5, kLength1},
        {"6cm3/2cm", 3, kLength2},
        {"6cm/2", 3, kLength1},
        {"6/2cm", 3, {0, -1, 0}},
        {"2cm3", 2, kLength3},
        {"1e-3cm", 1e-3, kLength1},
        {"-2cm", -2, kLength1},
        {"4cm2/2cm2", 2, kNone},
        {"sqrt(4cm2)", 2, kLength1},
        {"sqrt(8cm3)", std::sqrt(8.0), kNone},
        {"2 cm * 90deg", 3.141592653589793, kLength1},
        {"90deg * 2 cm", 3.141592653589793, kLength1},
        {"4cm / 90deg", 4 / (90 * kDeg), kLength1},
        {"(2cm)^3", 8, kLength3},
        {"(2cm)^-1", 0.5, {0, -1, 0}},
        {"(4cm2)^0.5", 2, kNone},
        {"sqr(3cm)", 9, kLength2},
        {"abs(-2cm)", 2, kLength1},
        {"-(3deg)", -3, kDegrees},
        {"floor(2.5cm2)", 2, kLength2},
    };
    for (const Case& c : cases) expectValue(c);
}

TEST(FormulaLanguage, FunctionsAndTheirAliases) {
    // The names in one entry are aliases that share an argument and a result, so adding an alias
    // means adding a string.
    struct Function {
        std::vector<const char*> names;
        const char* argument;
        double value;
        MKExpressionUnits units;
    };
    // Inverse trigonometric functions answer in degrees, hence the factor kRad. Halves round
    // upward, so round(2.5) is 3 and round(-2.5) is -2. The sign of a length is a plain number
    // without units.
    const Function functions[] = {
        {{"abs", "Abs"}, "(-2.5)", 2.5, kNone},
        {{"cos", "Cos"}, "(60deg)", std::cos(60 * kDeg), kNone},
        {{"sin", "Sin"}, "(1)", std::sin(1.0), kNone},
        {{"tan", "Tan"}, "(45deg)", std::tan(45 * kDeg), kNone},
        {{"tan"}, "(0.5rad)", std::tan(0.5), kNone},
        {{"acos", "ArcCos", "arccos"}, "(0.5)", std::acos(0.5) * kRad, kDegrees},
        {{"asin", "ArcSin", "arcsin"}, "(0.5)", std::asin(0.5) * kRad, kDegrees},
        {{"atan", "ArcTan", "arctan"}, "(1)", std::atan(1.0) * kRad, kDegrees},
        {{"cosh", "CosH", "ch", "Ch"}, "(1)", std::cosh(1.0), kNone},
        {{"sinh", "SinH", "sh", "Sh"}, "(1)", std::sinh(1.0), kNone},
        {{"tanh", "TanH", "th", "Th"}, "(1)", std::tanh(1.0), kNone},
        {{"acosh", "argch", "ArgCh"}, "(2)", std::log(2 + std::sqrt(3.0)), kNone},
        {{"asinh", "argsh", "ArgSh"}, "(1)", std::asinh(1.0), kNone},
        {{"atanh", "argth", "ArgTh"}, "(0.5)", 0.5 * std::log(1.5 / 0.5), kNone},
        {{"sqrt", "Sqrt"}, "(2)", std::sqrt(2.0), kNone},
        {{"sqr", "Sqr"}, "(3)", 9, kNone},
        {{"exp", "Exp"}, "(1)", std::exp(1.0), kNone},
        {{"ln", "Ln"}, "(2)", std::log(2.0), kNone},
        {{"log", "Log", "lg", "Lg"}, "(1000)", std::log10(1000.0), kNone},
        {{"round", "Round"}, "(2.5)", 3, kNone},
        {{"round"}, "(-2.5)", -2, kNone},
        {{"floor", "Floor"}, "(-1.5)", -2, kNone},
        {{"ceil", "Ceil"}, "(-1.5)", -1, kNone},
        {{"trunc", "Trunc"}, "(-1.7)", -1, kNone},
        {{"trunc"}, "(1.7)", 1, kNone},
        {{"sign", "Sign"}, "(-3cm)", -1, kNone},
        {{"sign"}, "(0)", 0, kNone},
        {{"sign"}, "(2)", 1, kNone},
    };
    // The text passed to expectValue is a temporary string. It lives until the end of the full
    // expression, so the pointer stored in the Case is valid throughout the call.
    for (const Function& f : functions)
        for (const char* name : f.names)
            expectValue({(std::string(name) + f.argument).c_str(), f.value, f.units});
}

TEST(FormulaLanguage, InverseHyperbolicFunctionsStayAccurateFarOut) {
    const Case cases[] = {
        {"asinh(-1)", -std::asinh(1.0), kNone},
    };
    for (const Case& c : cases) expectValue(c);
    // ln(x + sqrt(x^2 + 1)) cancels to ln(0) for large negative x and
    // overflows for huge x; the values must stay those of the function.
    for (double x : {-1e9, -1e200, 1e200}) {
        Formula f;
        ASSERT_EQ(f.initialize("asinh(x)"), 1);
        f.set("x", x);
        const auto r = f.evaluate();
        ASSERT_EQ(r.code, 1);
        // The tolerance is relative. For x = 1e200 the value is about 461.2, which allows an error
        // of about 4.6e-11.
        EXPECT_NEAR(r.value, std::asinh(x), 1e-13 * std::fabs(std::asinh(x))) << x;
    }
    Formula f;
    ASSERT_EQ(f.initialize("acosh(x)"), 1);
    f.set("x", 1e200);
    // Squaring 1e200 would overflow a double, so a formula built on x^2 would give infinity here.
    // The tolerance is absolute this time.
    EXPECT_NEAR(f.evaluate().value, std::acosh(1e200), 1e-12);
}

// Near 0 the textbook forms ln(x + sqrt(x^2 + 1)) and (1/2) ln((1 + x)/(1 - x))
// cancel (to 0 at 1e-20); round's floor(x + 0.5) would round the sum first.
TEST(FormulaLanguage, FunctionsStayExactWhereTheirFormulasCancel) {
    struct Case {
        const char* formula;
        double x;
        double value;
    };
    // The round cases sit where adding 0.5 is inexact. 0.49999999999999994 + 0.5 rounds to 1,
    // whose floor is 1 and not 0. 4503599627370497 is 2^52 + 1, where doubles are 1 apart, so
    // adding 0.5 would move it to the next even integer.
    const Case cases[] = {
        {"asinh(x)", 1e-20, 1e-20},
        {"asinh(x)", -1e-20, -1e-20},
        {"asinh(x)", 1e-8, std::asinh(1e-8)},
        {"asinh(x)", 1e-300, 1e-300},
        {"atanh(x)", 1e-20, 1e-20},
        {"atanh(x)", -1e-8, std::atanh(-1e-8)},
        {"atanh(x)", 0.999999, std::atanh(0.999999)},
        {"round(x)", 0.49999999999999994, 0},
        {"round(x)", 4503599627370497.0, 4503599627370497.0},
        {"round(x)", -2.5, -2},
    };
    for (const Case& c : cases) {
        Formula f;
        ASSERT_EQ(f.initialize(c.formula), 1) << c.formula;
        f.set("x", c.x);
        const auto r = f.evaluate();
        ASSERT_EQ(r.code, 1) << c.formula << " " << c.x;
        // An expected 0 makes the tolerance 0 too, so that case must be met exactly. For 1e-20 the
        // allowed error is 1e-35, which a result of 0 would miss.
        EXPECT_NEAR(r.value, c.value, 1e-15 * std::fabs(c.value)) << c.formula << " at " << c.x;
    }
}

TEST(FormulaLanguage, RandIsEvaluatedEachTime) {
    // Blanks and nested empty parentheses still count as no argument.
    for (const char* text : {"rand()", "Rand()", "rand( )", "rand(())"}) {
        Formula f;
        EXPECT_EQ(f.initialize(text), 1) << text;
    }
    Formula f;
    ASSERT_EQ(f.initialize("rand()"), 1);
    // The formula is parsed once and evaluated twenty times. More than one distinct value shows
    // that the call was not folded into a constant while parsing, although it has no variables.
    std::set<double> seen;
    for (int i = 0; i < 20; ++i) {
        const auto r = f.evaluate();
        ASSERT_EQ(r.code, 1);
        EXPECT_GE(r.value, 0.0);
        EXPECT_LE(r.value, 1.0);
        EXPECT_EQ(r.units, kNone);
        seen.insert(r.value);
    }
    EXPECT_GT(seen.size(), 1u);
}

TEST(FormulaLanguage, TextsThatDoNotParse) {
    using namespace mk::Expressions;
    // The code depends on which rule meets the text first. "2(3)" reads 2 as a function name, and
    // "(1)(2)" has an empty name before its first parenthesis. A trailing sign is kSignAtEnd even
    // after another operator, as in "2*-", but a lone "-" counts as a leading sign with an empty
    // operand. "2 sin(1)" fails on the two words before the parenthesis, before any function is
    // looked up.
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"2x", kNotALeaf},
        {"2(3)", kUnknownFunction},
        {"sin 30", kLeafNotOneWord},
        {"x y", kLeafNotOneWord},
        {"rand(1)", kRandWithArgument},
        {"rand", kFunctionWithoutArgument},
        {"sin", kFunctionWithoutArgument},
        {"(", kUnclosedParenthesis},
        {"2+(3", kUnclosedParenthesis},
        {")", kUnmatchedClose},
        {"(1))", kUnmatchedClose},
        {"*2", kProductAtStart},
        {"2*", kProductAtEnd},
        {"2/", kProductAtEnd},
        {"^2", kPowerAtStart},
        {"2^", kPowerAtEnd},
        {"2-", kSignAtEnd},
        {"2*-", kSignAtEnd},
        {"", kEmptySpan},
        {"   ", kEmptySpan},
        {"()", kEmptySpan},
        {"sin()", kEmptySpan},
        {"2+()", kEmptySpan},
        {"-", kEmptySpan},
        {"foo(2)", kUnknownFunction},
        {"SIN(1)", kUnknownFunction},
        {"(1)(2)", kUnknownFunction},
        {"pi(2)", kUnknownFunction},
        {"2 sin(1)", kNotOneWordBeforeParenthesis},
        {"2pi", kNotALeaf},
        {"1e", kNotALeaf},
        {"1.2.3", kNotALeaf},
        {"1,5,3", kNotALeaf},
        {"1e5e5", kNotALeaf},
        {"0x10", kNotALeaf},
        {",5x", kNotALeaf},
        {",5e", kNotALeaf},
        {"2cm cm", kLeafNotOneWord},
    };
    for (const auto& c : cases) {
        // The exact code comes from the parser. The exported functions then have to answer 0 for
        // the text and -1 for evaluating it.
        EXPECT_EQ(parseCode(c.text), c.code) << c.text;
        Formula f;
        EXPECT_EQ(f.initialize(c.text), 0) << c.text;
        EXPECT_EQ(f.evaluate().code, -1) << c.text;
    }
}

TEST(FormulaLanguage, EvaluationsThatFail) {
    // These all parse; the failure lies in the values. "2 + ln(0)" and "sin(1/0)" check that an
    // error inside an operand or argument reaches the top instead of turning into an infinity.
    const char* texts[] = {
        "tan(90deg)", "tan(pi/2)", "tan(-90deg)", "ln(0)", "ln(-1)", "log(0)", "sqrt(-1)",
        "1/0", "1/(2-2)", "2cm/0", "90deg/0", "(-8)^(1/3)", "0^-1", "acos(2)", "asin(-1.5)",
        "acosh(0.5)", "atanh(1)", "atanh(-1)", "2 + ln(0)", "sin(1/0)",
    };
    for (const char* text : texts) {
        Formula f;
        // the constant part cannot be folded, so the failure waits for evaluation
        ASSERT_EQ(f.initialize(text), 1) << text;
        const auto r = f.evaluate();
        EXPECT_EQ(r.code, -1) << text;
        EXPECT_EQ(r.value, -12345.0) << text << ": the result must stay unchanged";
        // The fixture starts the units at -7, so reading zeros shows that a failed evaluation
        // still clears the units, although it leaves the value alone.
        EXPECT_EQ(r.units, kNone) << text;
    }
}

TEST(FormulaLanguage, UnitPowersThatLeaveTheIntRangeFail) {
    Formula f;
    ASSERT_EQ(f.initialize("a*b"), 1);
    // Each power fits into a 32-bit int, but their sum of 4000000000 exceeds 2147483647.
    f.set("a", 1, {0, 2000000000, 0});
    f.set("b", 1, {0, 2000000000, 0});
    EXPECT_EQ(f.evaluate().code, -1);
    ASSERT_EQ(f.initialize("a^3"), 1);
    // Here the power is multiplied: 3 * 1000000000 is also beyond the range.
    f.set("a", 1, {0, 1000000000, 0});
    EXPECT_EQ(f.evaluate().code, -1);
    // The length power would become 1 * 1e300, which no int can hold, so it must be checked before
    // it is converted.
    ASSERT_EQ(f.initialize("(2cm)^1e300"), 1);
    EXPECT_EQ(f.evaluate().code, -1);
}

TEST(FormulaLanguage, HostileTextsAnswerTheParseError) {
    using namespace mk::Expressions;
    // Builds the long texts below by plain repetition.
    auto repeat = [](const std::string& piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    };
    const int n = 10000;
    // The nesting cases cover the different ways to get deep: a chain of sums, signs, parentheses,
    // function calls and powers. Ten thousand "(" answer the nesting error and not the unclosed
    // one, while the first ")" is already unmatched. The last text has 80001 characters and would
    // also nest deeply as a sum, yet its expected answer is the length error. The 60001 characters
    // of minus signs are still answered by the nesting rule.
    const struct {
        std::string text;
        int code;
    } cases[] = {
        {"1" + repeat("+1", n), kNestedTooDeeply},
        {repeat("-(", n) + "1" + repeat(")", n), kNestedTooDeeply},
        {repeat("(", n) + "1" + repeat(")", n), kNestedTooDeeply},
        {repeat("sin(", n) + "1" + repeat(")", n), kNestedTooDeeply},
        {repeat("-", 60000) + "1", kNestedTooDeeply},
        {"2^" + repeat("2^", n) + "2", kNestedTooDeeply},
        {repeat("(", n), kNestedTooDeeply},
        {repeat(")", n), kUnmatchedClose},
        {repeat("1+", 40000) + "1", kTextTooLong},
    };
    for (const auto& c : cases) {
        // The message shows the first 20 characters only, to keep a failure readable.
        EXPECT_EQ(parseCode(c.text), c.code) << c.text.substr(0, 20);
        Formula f;
        EXPECT_EQ(f.initialize(c.text), 0);
        EXPECT_EQ(f.evaluate().code, -1);
    }
}

TEST(FormulaLanguage, ModeratelyNestedFormulasStillParse) {
    std::string sum = "1";
    std::string nested = "1";
    std::string negations = "1";
    // The loop runs 199 times. The sum becomes 1 + 199*2 = 399 for x = 2, the nested text counts
    // up to 200, and the odd number of sign changes turns 1 into -1.
    for (int i = 1; i < 200; ++i) {
        sum += "+x";
        nested = "(" + nested + "+1)";
        negations = "-(" + negations + ")";
    }
    Formula f;
    ASSERT_EQ(f.initialize(sum), 1);
    f.set("x", 2);
    EXPECT_EQ(f.evaluate().value, 1 + 199 * 2);
    expectValue({nested.c_str(), 200, kNone});
    expectValue({negations.c_str(), -1, kNone});
    // a long but shallow formula
    std::string wide = "x";
    // Each pass doubles the text and adds five characters. After twelve there are 4096 uses of x
    // in 24571 characters, but the nesting grows by just one product per pass.
    for (int i = 0; i < 12; ++i) wide = "(" + wide + ")*(" + wide + ")";
    ASSERT_EQ(f.initialize(wide), 1);
    f.set("x", 1.0);
    EXPECT_EQ(f.evaluate().value, 1.0);
}

TEST(FormulaLanguage, NumbersDoNotDependOnTheLocale) {
    // With a null name setlocale only queries. The string it returns may be overwritten by later
    // calls, so it is copied before the locale changes.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    bool comma = false;
    // A locale that is not installed returns null and changes nothing, so the loop moves on to the
    // next name and stops at the first that works.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name) != nullptr) {
            comma = true;
            break;
        }
    }
    // Point and comma must both be read as the decimal mark whichever locale is active.
    expectValue({"1.5*2", 3, kNone});
    expectValue({"1,5*2", 3, kNone});
    expectValue({"2.5e-1", 0.25, kNone});
    // The locale belongs to the whole process, so it is restored before the possible skip below;
    // otherwise later tests would run under it.
    std::setlocale(LC_ALL, saved.c_str());
    if (!comma) GTEST_SKIP() << "no comma-decimal locale installed; checked under the C locale";
}

TEST(FormulaLanguage, WordsThatLookLikeCSpecialNumbersAreVariables) {
    // A conversion in the manner of strtod would accept inf, nan and infinity as numbers. The
    // words with e have no digits before the exponent, and the lone point has no digit at all, so
    // they are names too.
    for (const char* word : {"inf", "nan", "nano", "information", "INF", "NaN", "infinity", "e",
                             "E5", "e5", "$1.x", "x_2", "."}) {
        Formula f;
        ASSERT_EQ(f.initialize(word), 1) << word;
        EXPECT_EQ(MKGetNumberOfVariables(f.handle()), 1) << word;
        EXPECT_EQ(MKGetVariableIndex(f.handle(), u16(word).c_str()), 0) << word;
        // Setting the value under the same spelling shows that the name was stored unchanged; the
        // evaluation then has to return it.
        f.set(word, 4.5);
        EXPECT_EQ(f.evaluate().value, 4.5) << word;
    }
}

// Variables with lengths, times and angles through every operator, each
// operand read from a variable in place or from the stack (a double sign
// change keeps the value and its units): the four readings agree with the
// operator rule applied to the two values, and a few results are spelled
// out, times included.
TEST(FormulaLanguage, OperandsInPlaceOrOnTheStackGiveTheSameUnits) {
    using mk::Expressions::Value;
    // Together with the second list this gives 8 * 8 * 3 = 192 operand pairs for each of the five
    // operators, and each pair is tried in four spellings.
    const MKExpressionUnits units[] = {
        kNone, kDegrees, kRadians, kLength1, kLength2, {0, 0, 1}, {0, 1, -1}, {0, -2, 3},
    };
    // Values for b. Zero brings in the failing divisions, and -2.25 a negative, fractional
    // exponent.
    const double numbers[] = {1.5, -2.25, 0.0};
    for (const char op : std::string("+-*/^")) {
        // The spellings work for all five operators. A minus after an operator is a prefix, so
        // "a--(-b)" is a - b. In "-(-a)^b" the caret splits before the leading sign, so the whole
        // of -(-a) is the base.
        const std::string forms[] = {
            std::string("a") + op + "b",
            std::string("-(-a)") + op + "b",
            std::string("a") + op + "-(-b)",
            std::string("-(-a)") + op + "-(-b)",
        };
        for (const MKExpressionUnits& ua : units) {
            for (const MKExpressionUnits& ub : units) {
                for (double x : numbers) {
                    Value l, r, want;
                    l.number = 3.0;
                    l.units = ua;
                    r.number = x;
                    r.units = ub;
                    // The expected result comes from the operator rule alone, without parser or
                    // evaluator. What the loop checks is that reading the operands differently
                    // does not change it.
                    const int code = mk::Expressions::applyOperator(op, l, r, want);
                    for (const std::string& form : forms) {
                        Formula f;
                        ASSERT_EQ(f.initialize(form), 1) << form;
                        f.set("a", l.number, ua);
                        f.set("b", r.number, ub);
                        const auto got = f.evaluate();
                        // The rule reports its own error codes, while the exported function
                        // reduces them to -1. After a failure there is no value to compare.
                        ASSERT_EQ(got.code, code == 1 ? 1 : -1) << form << " with b = " << x;
                        if (code != 1) continue;
                        EXPECT_EQ(got.units, want.units) << form << " with b = " << x;
                        if (std::isnan(want.number)) EXPECT_TRUE(std::isnan(got.value)) << form;
                        else EXPECT_EQ(got.value, want.number) << form << " with b = " << x;
                    }
                }
            }
        }
    }

    // Spelled out by hand, because the loop above takes its expectations from the operator rule
    // and would not notice a mistake in the rule itself. Every case uses a = 3 and b = 2. Powers
    // add in products and subtract in quotients: {0, 1, -1} times {0, 0, 1} leaves a plain length.
    // Three degrees times a time become 3 * pi/180 * 2 with the time kept, and sqrt halves {0, 2,
    // -2} to {0, 1, -1}.
    const struct {
        const char* text;
        MKExpressionUnits a, b;
        double value;
        MKExpressionUnits units;
    } spelled[] = {
        {"a*b", {0, 0, 1}, {0, 0, 1}, 6, {0, 0, 2}},
        {"a*b", {0, 1, -1}, {0, 0, 1}, 6, kLength1},
        {"a/b", {0, 1, 1}, {0, 0, 1}, 1.5, kLength1},
        {"a+b", kLength1, {0, 0, 1}, 5, kNone},
        {"a-b", {0, 1, -1}, {0, 1, -1}, 1, {0, 1, -1}},
        {"a*b", kDegrees, {0, 0, 1}, 3 * kDeg * 2, {0, 0, 1}},
        {"a/b", kNone, {0, 0, 1}, 1.5, {0, 0, -1}},
        {"sqrt(a)*b", {0, 2, -2}, kNone, std::sqrt(3.0) * 2, {0, 1, -1}},
    };
    for (const auto& c : spelled) {
        Formula f;
        ASSERT_EQ(f.initialize(c.text), 1) << c.text;
        f.set("a", 3, c.a);
        f.set("b", 2, c.b);
        const auto got = f.evaluate();
        ASSERT_EQ(got.code, 1) << c.text;
        EXPECT_EQ(got.value, c.value) << c.text;
        EXPECT_EQ(got.units, c.units) << c.text;
    }
}

}  // namespace formula_test
