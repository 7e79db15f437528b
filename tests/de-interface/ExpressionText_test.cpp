// The two spellings of the expression tool's formulas: typed letters and the
// kernel's variables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExpressionText.h"

namespace expressiontext_test {

namespace {

TEST(ExpressionTextTranslation, LettersBecomeVariablesOnlyWhereTheyStandForInputs) {
    struct Case {
        const char16_t* text;
        int inputs;
        const char16_t* formula;
    } cases[] = {
        {u"a", 0, u"a"},                    // no input: a is a name of the formula language
        {u"a", 1, u"$0"},
        {u"a+b_x", 2, u"$0+$1.x"},          // a facet follows its input
        {u"2*b", 1, u"2*b"},                // b is beyond the inputs
        {u"sin(a)", 1, u"sin($0)"},         // letters inside a name stay
        {u"ab+a", 2, u"ab+$0"},
        {u"2e3+e", 5, u"2e3+$4"},           // an exponent stays, a lone e is an input
        {u"ae", 5, u"ae"},
        {u"a_", 1, u"$0_"},                 // "_" without a letter is copied
        {u"a_1", 1, u"$0_1"},
        {u"z", 26, u"$25"},
        {u"A", 26, u"A"},                   // upper case never stands for an input
        {u"\u03c0a", 1, u"\u03c0a"},        // a Greek letter is part of a name
        {u"", 3, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(de::kernelFormulaOfText(c.text, c.inputs), std::u16string(c.formula))
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
}

TEST(ExpressionTextTranslation, VariablesBecomeLettersAndFacetsUnderscores) {
    struct Case {
        const char16_t* formula;
        const char16_t* text;
    } cases[] = {
        {u"$0+$1.x", u"a+b_x"},
        {u"$25", u"z"},
        {u"$26", u"$26"},                       // beyond the letters: kept
        {u"$99999999999999", u"$99999999999999"},  // no overflow
        {u"$", u"$"},
        {u"$x", u"$x"},
        {u"2.5*$1", u"2.5*b"},
    };
    for (const Case& c : cases) EXPECT_EQ(de::textOfKernelFormula(c.formula), std::u16string(c.text));
    // Both ways round.
    EXPECT_EQ(de::kernelFormulaOfText(de::textOfKernelFormula(u"$0*$2.y-$1"), 3), u"$0*$2.y-$1");
}

TEST(ExpressionTextTranslation, UsedInputsAreRenumberedConsecutively) {
    EXPECT_EQ(de::inputsUsedByKernelFormula(u"$2+$0.x*$2"), (std::vector<int>{0, 2}));
    EXPECT_TRUE(de::inputsUsedByKernelFormula(u"2+3").empty());
    EXPECT_EQ(de::renumberKernelFormula(u"$2+$0.x*$2", {0, -1, 1}), u"$1+$0.x*$1");
    EXPECT_EQ(de::renumberKernelFormula(u"$5", {0}), u"$5");
}

}  // namespace

}  // namespace expressiontext_test
