// The formula parser. It works on spans of the formula text: each span is
// trimmed, scanned at parenthesis depth 0, and split at its last operator of
// the weakest kind, which makes every operator left-associative.
#ifndef OVXMK_EXPRESSIONS_PARSER_H
#define OVXMK_EXPRESSIONS_PARSER_H

#include "expressions/ParseTree.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mk {
namespace Expressions {

// Start and end positions (end excluded) in the formula text.
struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool empty() const { return begin >= end; }
};

// The formula text with, for each "(", the position of its matching ")".
class FormulaText {
public:
    explicit FormulaText(std::u16string_view text);

    // Checks the parentheses of the whole text and pairs them: kSuccess, or
    // kUnmatchedClose, kUnclosedParenthesis, kNestedTooDeeply, kTextTooLong.
    int pairParentheses();

    std::u16string_view chars() const { return text_; }
    char16_t operator[](std::size_t i) const { return text_[i]; }
    // The ")" matching the "(" at position i (after pairParentheses).
    std::size_t closing(std::size_t i) const { return closing_[i]; }

private:
    std::u16string_view text_;
    std::vector<std::uint32_t> closing_;
};

// What a span is.
enum class SpanKind : unsigned char { Operator, Sign, Call, Leaf };

constexpr std::size_t kNoPosition = static_cast<std::size_t>(-1);

// What the scan of a trimmed span found at parenthesis depth 0. The lists
// are in text order. A prefix of the span that ends at one of its depth-0
// operators has the same operators before that point, so the scan also
// serves every prefix along the split chain without being repeated.
struct SpanScan {
    int code = kSuccess;
    Span span;                          // the trimmed span
    std::vector<std::size_t> infix;     // infix "+" and "-"
    std::vector<std::size_t> products;  // "*" and "/"
    std::vector<std::size_t> powers;    // "^"
    bool leadingSign = false;           // "+" or "-" at the first position
    std::size_t firstParenthesis = kNoPosition;
};

struct SpanShape {
    int code = kSuccess;
    SpanKind kind = SpanKind::Leaf;
    std::size_t position = 0;  // the operator, the sign or the first "("
    int function = 0;          // Call: the function named before the "("
    Span span;                 // the trimmed span
};

// Drops blanks (codes up to 32) at both ends, then, while the span is wrapped
// in one pair of parentheses, that pair and the blanks inside it.
Span trimSpan(const FormulaText& text, Span span);

// Trims the span and scans it from left to right at depth 0, jumping over
// parenthesised parts; reports the first misplaced operator.
SpanScan scanSpan(const FormulaText& text, Span span);

// Which node the part of a scanned span up to end is: an operator at its
// last infix "+" or "-", else at its last "*" or "/", else at its last "^",
// else a leading sign, else a function call, else a leaf.
SpanShape shapeOf(const FormulaText& text, const SpanScan& scan, std::size_t end);

// Trims the span and decides which node it is.
SpanShape parseSpan(const FormulaText& text, Span span);

// A word that is a number ("," read as the decimal point) or one of the named
// constants pi, Pi, PI. Never reads inf, nan or hexadecimal forms.
bool readNumber(std::u16string_view word, double& value);

// A number or named constant followed by one of the units cm3, cm2, cm, deg,
// °, rd, rad.
bool readNumberWithUnit(std::u16string_view word, Value& value);

// True when a number can be read at the start of the word (optional sign,
// then a digit, or a decimal point, "." or ",", followed by a digit).
bool beginsLikeNumber(std::u16string_view word);

// Builds the tree of a span, adding variables to the table; folds constant
// subtrees. kSuccess or a negative code.
class TreeBuilder {
public:
    TreeBuilder(const FormulaText& text, VariableTable& variables);
    int buildTree(Span span, std::unique_ptr<Node>& node, int depth);

private:
    int buildPrefix(const SpanScan& scan, std::size_t end, std::unique_ptr<Node>& node, int depth);
    int buildLeftOperand(const SpanScan& scan, std::size_t op, std::unique_ptr<Node>& node,
                         int depth);
    int buildSignArgument(const SpanScan& scan, std::size_t end, std::unique_ptr<Node>& node,
                          int depth);
    int buildLeaf(Span span, std::unique_ptr<Node>& node);
    int variableIndex(std::u16string_view name);
    bool isWrapped(Span span) const;

    const FormulaText& text_;
    VariableTable& variables_;
    std::unordered_map<std::u16string, int> indexByName_;
};

// Parses a whole formula text into a tree and a variable table. On failure
// the tree is null and the table empty. kSuccess or a negative code.
int parseFormula(std::u16string_view text, std::unique_ptr<Node>& root, VariableTable& variables);

}  // namespace Expressions
}  // namespace mk

#endif
