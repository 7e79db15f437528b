// The expression tool's two spellings of a formula: the text the user types,
// where the letters a, b, c, ... stand for the formula's inputs (b_x for
// the facet x of the second input), and the kernel's formula, where the
// same inputs are the variables $0, $1.x, ...
#ifndef OVXINTERFACE_SRC_EXPRESSIONTEXT_H
#define OVXINTERFACE_SRC_EXPRESSIONTEXT_H

#include <string>
#include <vector>

namespace de {

// At most this many inputs, lettered a to z.
constexpr int kMaxExpressionInputs = 26;

// The kernel's formula of a typed text with inputCount inputs: a lower-case
// letter standing alone (no letter right before or after it) and below
// 'a' + inputCount becomes "$" and its input number, "_" and a letter right
// after it become "." and that letter; an "e" right after a letter or digit
// (as in 2e3) and every other character are copied.
std::u16string kernelFormulaOfText(const std::u16string& text, int inputCount);

// The typed text of a kernel formula: each "$" and number becomes the letter
// of that input, a "." right after the number becomes "_". A variable
// numbered beyond the letters is kept as it is.
std::u16string textOfKernelFormula(const std::u16string& formula);

// The input numbers a kernel formula uses, each once, in increasing order.
std::vector<int> inputsUsedByKernelFormula(const std::u16string& formula);

// The formula with every variable $i renumbered $renumber[i] (variables
// beyond the table are kept).
std::u16string renumberKernelFormula(const std::u16string& formula, const std::vector<int>& renumber);

}  // namespace de

#endif
