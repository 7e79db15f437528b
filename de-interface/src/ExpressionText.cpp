// Letters and kernel variables of the expression tool's formulas.
#include "ExpressionText.h"

#include <algorithm>
#include <functional>

namespace de {

namespace {

// Numbers of variables are read up to this bound; longer digit runs are no
// input and stay as they are.
constexpr long kNumberBound = 1000000;

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Letters of names: the Latin letters and every character beyond ASCII
// (Greek letters and the like belong to names too).
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0x80; }

std::u16string numberText(int number) {
    std::u16string text;
    do {
        text.insert(text.begin(), static_cast<char16_t>(u'0' + number % 10));
        number /= 10;
    } while (number > 0);
    return text;
}

// The kernel's name of variable `number`: "$" and its digits.
std::u16string variableText(int number) {
    std::u16string text(1, u'$');
    text += numberText(number);
    return text;
}

// Walks the variables "$" + number of a formula: replace answers the text
// written for variable `number` (whose number ran from `start` to `end`),
// every other character is copied.
std::u16string rewriteVariables(const std::u16string& formula,
                                 const std::function<std::u16string(int number, std::size_t end)>& replace,
                                 std::size_t* skip = nullptr) {
    std::u16string out;
    for (std::size_t i = 0; i < formula.size(); ++i) {
        const char16_t c = formula[i];
        if (c != u'$' || i + 1 >= formula.size() || !isDigit(formula[i + 1])) {
            out.push_back(c);
            continue;
        }
        std::size_t end = i + 1;
        long number = 0;
        while (end < formula.size() && isDigit(formula[end])) {
            if (number < kNumberBound) number = number * 10 + (formula[end] - u'0');
            ++end;
        }
        if (number >= kNumberBound) {
            out.append(formula, i, end - i);
        } else {
            std::size_t extra = 0;
            out += replace(static_cast<int>(number), end);
            if (skip != nullptr) {
                extra = *skip;
                *skip = 0;
            }
            end += extra;
        }
        i = end - 1;
    }
    return out;
}

}  // namespace

std::u16string kernelFormulaOfText(const std::u16string& text, int inputCount) {
    std::u16string formula;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        const bool after = i > 0 && isLetter(text[i - 1]);
        const bool before = i + 1 < n && isLetter(text[i + 1]);
        const bool exponent = c == u'e' && i > 0 && (isLetter(text[i - 1]) || isDigit(text[i - 1]));
        if (c >= u'a' && c <= u'z' && !after && !before && !exponent && c - u'a' < inputCount) {
            formula += variableText(c - u'a');
            if (i + 2 < n && text[i + 1] == u'_' && isLetter(text[i + 2])) {
                formula += u'.';
                formula += text[i + 2];
                i += 2;
            }
            continue;
        }
        formula.push_back(c);
    }
    return formula;
}

std::u16string textOfKernelFormula(const std::u16string& formula) {
    std::size_t skip = 0;
    return rewriteVariables(
        formula,
        [&](int number, std::size_t end) -> std::u16string {
            if (number >= kMaxExpressionInputs) return variableText(number);
            std::u16string letter(1, static_cast<char16_t>(u'a' + number));
            if (end < formula.size() && formula[end] == u'.') {
                letter += u'_';
                skip = 1;
            }
            return letter;
        },
        &skip);
}

std::vector<int> inputsUsedByKernelFormula(const std::u16string& formula) {
    std::vector<int> used;
    rewriteVariables(formula, [&](int number, std::size_t) {
        used.push_back(number);
        return std::u16string();
    });
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

std::u16string renumberKernelFormula(const std::u16string& formula, const std::vector<int>& renumber) {
    return rewriteVariables(formula, [&](int number, std::size_t) {
        const bool mapped = number < static_cast<int>(renumber.size()) && renumber[number] >= 0;
        return variableText(mapped ? renumber[number] : number);
    });
}

}  // namespace de
