// The parser reuses one scan along each chain of splits and jumps over
// parenthesised parts. This compares it, on many generated texts, with a
// direct reading of the grammar that rescans every span from scratch.
#include "DirectParser.h"
#include "expressions/Evaluator.h"
#include "expressions/ParseTree.h"
#include "expressions/Parser.h"

#include "WideText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace parserequivalence_test {

using namespace mk::Expressions;
using ovxtest::balanced;
using ovxtest::DirectParser;
using ovxtest::sameNumber;

namespace {

// Pieces chosen to meet every rule of the grammar: signs after operators and
// exponent letters, units, functions, constants, blanks and parentheses.
const char* const kPieces[] = {
    "1",   "2",  "0",    "7.5", ",",    ".",   "e",  "E",   "+",    "-",   "*",    "/",
    "^",   "(",  ")",    " ",   "x",    "y",   "$1.x", "sin", "sqrt", "cm", "cm2", "deg",
    "\u00b0", "rad", "pi", "1e-2", "2cm", "ln", "abs", "--", "(-", "2e", "rand()",
};

// Joins one to fourteen pieces with no separator, so neighbours can merge into a new token: "1",
// "e", "-" and "2" become "1e-2". The result is converted only once the whole string is built.
std::u16string randomText(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(1, 14);
    // Both ends of this distribution are included, hence the size minus one.
    std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
    std::string text;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) text += kPieces[piece(rng)];
    return ovxtest::u16(text);
}

// Mostly well-formed formulas, so that deep trees are compared too.
std::string randomFormula(std::mt19937& rng, int depth) {
    std::uniform_int_distribution<int> pick(0, 9);
    const char* blanks[] = {"", "", " ", "  "};
    // Of the ten picks, six give no blank, two give one and two give two.
    const std::string sp = blanks[pick(rng) % 4];
    // Each call below passes depth - 1, so the recursion ends here at the latest; two picks in ten
    // stop it earlier.
    if (depth == 0 || pick(rng) < 2) {
        const char* leaves[] = {"x", "y", "2", "0.5", "3cm", "30deg", "1rad", "pi", "1e-1", "1,5"};
        return leaves[pick(rng)];
    }
    const char* ops[] = {"+", "-", "*", "/", "^"};
    switch (pick(rng) % 5) {
    case 0:
        return "-" + sp + randomFormula(rng, depth - 1);
    case 1: {
        const char* functions[] = {"sin", "cos", "sqrt", "abs", "sqr", "atan", "exp", "round",
                                   "ch", "Lg"};
        return std::string(functions[pick(rng)]) + "(" + randomFormula(rng, depth - 1) + ")";
    }
    case 2:
        return "(" + sp + randomFormula(rng, depth - 1) + sp + ")";
    default:
        // Picks 3 and 4 of the five both land here. The operands get no parentheses of their own,
        // so precedence and associativity decide the tree: "x" - "2*y" and "x-2" * "y" give the
        // same text.
        return randomFormula(rng, depth - 1) + sp + ops[pick(rng) % 5] + sp +
               randomFormula(rng, depth - 1);
    }
}

// Parses and evaluates one text both ways. A fatal assertion only leaves this function, so the
// calling loops have to look at HasFatalFailure themselves.
void compare(const std::u16string& text) {
    const std::string shown = ovxtest::u8(text);
    std::unique_ptr<Node> root;
    VariableTable variables;
    const int code = parseFormula(text, root, variables);

    DirectParser direct(text);
    std::unique_ptr<DirectParser::RNode> expected;
    const int expectedCode = direct.parse(expected);
    // Unbalanced text only has to fail; the two error codes may differ there.
    if (balanced(text)) ASSERT_EQ(code, expectedCode) << shown;
    else ASSERT_NE(code, kSuccess) << shown;
    if (code != kSuccess) {
        EXPECT_TRUE(variables.empty()) << shown;
        return;
    }
    ASSERT_EQ(variables.size(), direct.variables().size()) << shown;
    // The compiled program reads the variables from the table, the direct reading by name from
    // this map, so both get the same value.
    std::map<std::u16string, Value> values;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        ASSERT_EQ(variables[i].name, direct.variables()[i]) << shown;
        Value v;
        // The numbers differ from variable to variable: 0.75, 1.75, 2.75 and so on. The units
        // alternate, so a formula with two variables can also mix dimensions.
        v.number = 0.75 + static_cast<double>(i);
        v.units = MKExpressionUnits{i % 2 == 0 ? 0 : 1, i % 2 == 0 ? 1 : 0, 0};
        variables[i].value = v;
        values[variables[i].name] = v;
    }
    Program program;
    program.compile(*root);
    Value got, want;
    const int evaluated = evaluate(program, variables, got);
    const int wanted = direct.evaluate(*expected, values, want);
    ASSERT_EQ(evaluated, wanted) << shown;
    // rand() draws a new number on each evaluation
    const bool random = text.find(u"and(") != std::u16string::npos;
    // The evaluation codes were compared above even for random texts; only the number and the
    // units are left out here.
    if (evaluated == kSuccess && !random) {
        EXPECT_TRUE(sameNumber(got.number, want.number))
            << shown << ": " << got.number << " vs " << want.number;
        EXPECT_EQ(got.units.angleDimension, want.units.angleDimension) << shown;
        EXPECT_EQ(got.units.lengthDimension, want.units.lengthDimension) << shown;
        EXPECT_EQ(got.units.timeDimension, want.units.timeDimension) << shown;
    }
}

}  // namespace

TEST(FormulaParser, AgreesWithTheDirectReadingOfTheGrammarOnRandomTexts) {
    std::mt19937 rng(20261214);
    // Stops at the first fatal failure; an EXPECT that fails is recorded and the loop goes on.
    for (int i = 0; i < 60000 && !HasFatalFailure(); ++i) compare(randomText(rng));
}

TEST(FormulaParser, AgreesWithTheDirectReadingOfTheGrammarOnRandomFormulas) {
    std::mt19937 rng(7);
    // The depth runs through 1 to 9, so shallow and deep trees alternate.
    for (int i = 0; i < 20000 && !HasFatalFailure(); ++i)
        compare(ovxtest::u16(randomFormula(rng, 1 + i % 9)));
}

}  // namespace parserequivalence_test
