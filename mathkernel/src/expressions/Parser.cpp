// The formula parser.
#include "expressions/Parser.h"

#include "expressions/Evaluator.h"
#include "reals/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <climits>
#include <new>
#include <string>
#include <system_error>

namespace mk {
namespace Expressions {

namespace {

bool isBlank(char16_t c) {
    // Covers the space and every code below it, such as tab and line feed. A no-break space (code
    // 160) is not blank and stays part of a word.
    return c <= 32;
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool isDecimalPoint(char16_t c) {
    // Since the comma is a decimal point, "1,5" is one number, and the comma cannot separate
    // anything in a formula.
    return c == u'.' || c == u',';
}

bool isOperatorChar(char16_t c) {
    return c == u'+' || c == u'-' || c == u'*' || c == u'/' || c == u'^';
}

std::u16string_view trimBlanks(std::u16string_view word) {
    while (!word.empty() && isBlank(word.front())) word.remove_prefix(1);
    while (!word.empty() && isBlank(word.back())) word.remove_suffix(1);
    return word;
}

Span trimBlanks(const FormulaText& text, Span span) {
    while (span.begin < span.end && isBlank(text[span.begin])) ++span.begin;
    while (span.end > span.begin && isBlank(text[span.end - 1])) --span.end;
    return span;
}

bool isOneWord(std::u16string_view word) {
    // An empty word passes, having no blank in it. In shapeOf the span "(a)(b)" has an empty name
    // before its first parenthesis and is therefore left to the function lookup.
    for (char16_t c : word)
        if (isBlank(c)) return false;
    return true;
}

// Converts a validated decimal text, locale-free and correctly rounded. Out
// of range values become infinite or zero, as the C library's scan reads them.
double convertDecimal(const std::string& number) {
    const char* first = number.data();
    const char* last = first + number.size();
    const bool negative = *first == '-';
    // std::from_chars accepts a minus but no plus, so either sign is skipped here and a minus is
    // applied at the end. The text must not be empty, which readNumber ensures.
    if (*first == '+' || *first == '-') ++first;
    double value = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
    // Overflow and underflow give the same error and leave value unchanged, so the magnitude has
    // to tell them apart: "1e999" becomes infinite, "1e-999" becomes 0.
    if (r.ec == std::errc::result_out_of_range)
        value = decimalMagnitude(number) > 0 ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

struct Unit {
    std::u16string_view suffix;
    MKExpressionUnits units;
};

// Tried in this order; the first one the word ends with decides.
constexpr Unit kUnits[] = {
    {u"cm3", {0, 3, 0}}, {u"cm2", {0, 2, 0}}, {u"cm", {0, 1, 0}}, {u"deg", {1, 0, 0}},
    {u"\u00b0", {1, 0, 0}}, {u"rd", {2, 0, 0}}, {u"rad", {2, 0, 0}},
};

bool isNamedConstant(std::u16string_view word) {
    return word == u"pi" || word == u"Pi" || word == u"PI";
}

}  // namespace

// Only a view is kept, so the characters must outlive this object.
FormulaText::FormulaText(std::u16string_view text) : text_(text) {}

int FormulaText::pairParentheses() {
    // Tested before the table is allocated; the limit also keeps each position well within the 32
    // bits it is stored in.
    if (text_.size() > kMaxFormulaLength) return kTextTooLong;
    // Entries that belong to no "(" stay 0, so closing() has a meaning only at the position of a
    // "(".
    closing_.assign(text_.size(), 0);
    std::vector<std::uint32_t> open;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == u'(') {
            // Up to 256 parentheses may be open at once; the 257th is refused.
            if (open.size() >= static_cast<std::size_t>(kMaxNesting)) return kNestedTooDeeply;
            open.push_back(static_cast<std::uint32_t>(i));
        } else if (text_[i] == u')') {
            if (open.empty()) return kUnmatchedClose;
            // The innermost open "(" gets this position: in "a(b)c", closing_[1] becomes 3.
            closing_[open.back()] = static_cast<std::uint32_t>(i);
            open.pop_back();
        }
    }
    return open.empty() ? kSuccess : kUnclosedParenthesis;
}

Span trimSpan(const FormulaText& text, Span span) {
    span = trimBlanks(text, span);
    // The text's parentheses are paired, so the pair around the span is one
    // whose inside never closes more than it opens.
    while (span.end - span.begin >= 2 && text[span.begin] == u'(' && text[span.end - 1] == u')' &&
           text.closing(span.begin) >= span.end - 1) {
        // Only a pair around the whole span is dropped. "((x))" shrinks to "x", while in "(a)(b)"
        // the first "(" closes at 2 and the span ends at 5, so it stays as it is.
        ++span.begin;
        --span.end;
        span = trimBlanks(text, span);
    }
    return span;
}

SpanScan scanSpan(const FormulaText& text, Span span) {
    SpanScan scan;
    span = trimSpan(text, span);
    // Stored before the checks, so a failed scan still tells which trimmed span it was about.
    scan.span = span;
    if (span.empty()) {
        scan.code = kEmptySpan;
        return scan;
    }
    const std::size_t first = span.begin;
    const std::size_t last = span.end - 1;
    char16_t previous = 0;  // the nearest preceding character above code 32
    for (std::size_t i = first; i <= last; ++i) {
        const char16_t c = text[i];
        if (c == u'(') {
            if (scan.firstParenthesis == kNoPosition) scan.firstParenthesis = i;
            // Nothing inside the parentheses counts at this depth.
            i = text.closing(i);
            // A match beyond the span means that the span cuts a pair in two.
            if (i > last) {
                scan.code = kUnclosedParenthesis;
                return scan;
            }
            // The group counts as an operand, so the minus in "(a)-b" is infix and not a unary
            // sign.
            previous = u')';
            continue;
        }
        if (c == u')') {
            scan.code = kUnmatchedClose;
        } else if (c == u'^') {
            // The span is trimmed, so an operator at its first or last position has no operand on
            // that side.
            if (i == first) scan.code = kPowerAtStart;
            else if (i == last) scan.code = kPowerAtEnd;
            else scan.powers.push_back(i);
        } else if (c == u'*' || c == u'/') {
            if (i == first) scan.code = kProductAtStart;
            else if (i == last) scan.code = kProductAtEnd;
            else scan.products.push_back(i);
        } else if (c == u'+' || c == u'-') {
            if (i == first) {
                // A lone "-" also comes here, since the first position is tested before the last.
                // It fails later, in buildSignArgument, with kEmptySpan.
                scan.leadingSign = true;
            } else if (i == last) {
                scan.code = kSignAtEnd;
            } else if (i - first >= 2 && (text[i - 1] == u'e' || text[i - 1] == u'E') &&
                       (isDigit(text[i - 2]) || isDecimalPoint(text[i - 2]))) {
                // the sign of a number's exponent
            } else if (isOperatorChar(previous)) {
                // a unary sign
            } else {
                // Only a sign between two operands is listed. "2e-3" stays one number, and in "a -
                // -b" the first minus is recorded but the second is not, because the nearest
                // character before it is an operator.
                scan.infix.push_back(i);
            }
        }
        if (scan.code != kSuccess) return scan;
        // Blanks do not count as the preceding character, so the minus in "a * -b" is still seen
        // as following "*".
        if (!isBlank(c)) previous = c;
    }
    return scan;
}

namespace {

// The last position in the list that lies before end.
std::size_t lastBefore(const std::vector<std::size_t>& positions, std::size_t end) {
    // The binary search relies on the ascending order in which scanSpan fills the lists. With {1,
    // 3}, an end of 3 gives 1, and an end of 1 gives kNoPosition.
    const auto it = std::lower_bound(positions.begin(), positions.end(), end);
    return it == positions.begin() ? kNoPosition : *(it - 1);
}

}  // namespace

SpanShape shapeOf(const FormulaText& text, const SpanScan& scan, std::size_t end) {
    SpanShape shape;
    shape.span = {scan.span.begin, end};
    std::size_t at = kNoPosition;
    if ((at = lastBefore(scan.infix, end)) != kNoPosition ||
        (at = lastBefore(scan.products, end)) != kNoPosition ||
        (at = lastBefore(scan.powers, end)) != kNoPosition) {
        shape.kind = SpanKind::Operator;
        // In "a-b-c" the split is at 3, and then its left part, with end 3, splits at 1. Powers
        // group the same way: "2^3^2" is the square of 2^3.
        shape.position = at;
    } else if (scan.leadingSign) {
        // The sign is considered after all the operators and so binds tighter than they do: "-2^2"
        // splits at "^" with "-2" as its left operand.
        shape.kind = SpanKind::Sign;
        shape.position = scan.span.begin;
    } else if (scan.firstParenthesis < end) {
        // kNoPosition is the largest value of its type, so a span without parentheses fails the
        // comparison above and becomes a leaf.
        shape.kind = SpanKind::Call;
        shape.position = scan.firstParenthesis;
        // Blanks between name and parenthesis are allowed: "sin (x)" gives "sin". Two words, as in
        // "a b(x)", are refused below.
        const std::u16string_view name =
            trimBlanks(text.chars().substr(scan.span.begin, shape.position - scan.span.begin));
        if (!isOneWord(name)) {
            shape.code = kNotOneWordBeforeParenthesis;
        } else {
            shape.function = functionNumber(name);
            if (shape.function == 0) shape.code = kUnknownFunction;
        }
    } else {
        shape.kind = SpanKind::Leaf;
    }
    return shape;
}

SpanShape parseSpan(const FormulaText& text, Span span) {
    const SpanScan scan = scanSpan(text, span);
    if (scan.code != kSuccess) {
        // The kind stays at its default, Leaf, so a caller must look at the code before the kind.
        SpanShape shape;
        shape.code = scan.code;
        shape.span = scan.span;
        return shape;
    }
    return shapeOf(text, scan, scan.span.end);
}

// The value is written only when the answer is true.
bool readNumber(std::u16string_view word, double& value) {
    if (word.empty()) return false;
    if (!beginsLikeNumber(word)) {
        if (!isNamedConstant(word)) return false;
        value = kPi;
        return true;
    }
    // Every character must fit a plain decimal number.
    bool point = false;
    bool exponent = false;
    std::size_t exponentAt = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char16_t c = word[i];
        if (isDigit(c)) continue;
        if (isDecimalPoint(c)) {
            // A second point, or one inside the exponent, is refused: "1.2.3" and "1e2.5" are not
            // numbers.
            if (point || exponent) return false;
            point = true;
        } else if (c == u'+' || c == u'-') {
            // A sign may stand first or directly after the exponent letter, as in "-1e-5", and
            // nowhere else.
            if (i != 0 && !(exponent && i == exponentAt + 1)) return false;
        } else if (c == u'e' || c == u'E') {
            if (exponent || i == 0) return false;
            const bool afterDigit = isDigit(word[i - 1]);
            // Lets the letter follow a bare point if a digit precedes it, so "1.e5" is a number.
            const bool afterPoint = isDecimalPoint(word[i - 1]) && i >= 2 && isDigit(word[i - 2]);
            if (!afterDigit && !afterPoint) return false;
            exponent = true;
            exponentAt = i;
        } else {
            return false;
        }
    }
    const char16_t end = word.back();
    // Catches an exponent without digits, such as "1e" or "1e-", while "5." passes.
    if (!isDigit(end) && !isDecimalPoint(end)) return false;
    std::string ascii;
    ascii.reserve(word.size());
    // The loop above let through only digits, signs, points, commas and the letter e, so the
    // narrowing loses nothing.
    for (char16_t c : word) ascii.push_back(c == u',' ? '.' : static_cast<char>(c));
    value = convertDecimal(ascii);
    return true;
}

bool readNumberWithUnit(std::u16string_view word, Value& value) {
    // No suffix in the table is the ending of another, so at most one entry fits a word.
    for (const Unit& unit : kUnits) {
        if (word.size() < unit.suffix.size() ||
            word.substr(word.size() - unit.suffix.size()) != unit.suffix)
            continue;
        double number = 0.0;
        // Blanks before the unit are allowed, as in "12 cm". A word that merely ends like a unit
        // stops here: "standard" ends with "rd", but "standa" is no number. Value is left
        // untouched.
        if (!readNumber(trimBlanks(word.substr(0, word.size() - unit.suffix.size())), number))
            return false;
        value.number = number;
        value.units = unit.units;
        return true;
    }
    return false;
}

bool beginsLikeNumber(std::u16string_view word) {
    // Looks at the start alone, so "2x" answers true although readNumber refuses it; buildLeaf
    // uses this to reject such words as variable names.
    std::size_t i = 0;
    if (i < word.size() && (word[i] == u'+' || word[i] == u'-')) ++i;
    if (i < word.size() && isDigit(word[i])) return true;
    // Nothing before this point can be a comma, so a comma here is the first
    // one and reads as the decimal point.
    return i + 1 < word.size() && isDecimalPoint(word[i]) && isDigit(word[i + 1]);
}

TreeBuilder::TreeBuilder(const FormulaText& text, VariableTable& variables)
    : text_(text), variables_(variables) {
    // Entries already in the table keep their index, so the lookup agrees with the table from the
    // start.
    for (std::size_t i = 0; i < variables_.size(); ++i)
        indexByName_.emplace(variables_[i].name, static_cast<int>(i));
}

namespace {

// Replaces an operator over two constants, or a function other than rand of a
// constant, by its value when it can be computed now.
void foldConstants(std::unique_ptr<Node>& node) {
    Value value;
    if (node->kind == NodeKind::Operator) {
        if (node->left->kind != NodeKind::Constant || node->right->kind != NodeKind::Constant) return;
        // An operator that fails on these constants is no parse error: the node stays as it is,
        // and the operation is left to evaluation.
        if (applyOperator(node->op, node->left->constant, node->right->constant, value) != kSuccess)
            return;
    } else if (node->kind == NodeKind::Function) {
        // Folding rand would fix one result in the tree for all later evaluations.
        if (node->function == kRand || node->left->kind != NodeKind::Constant) return;
        if (applyFunction(node->function, node->left->constant, value) != kSuccess) return;
    } else {
        return;
    }
    auto constant = std::make_unique<Node>();
    constant->kind = NodeKind::Constant;
    constant->constant = value;
    // Frees the old node with its operands, which is why the value is computed first. buildPrefix
    // folds children before parents, so "1+2*3" becomes 1+6 and then 7.
    node = std::move(constant);
}

}  // namespace

bool TreeBuilder::isWrapped(Span span) const {
    // The same test as in trimSpan, without trimming, so the caller must have removed blanks at
    // both ends. A wrapped span needs a scan of its own, because the parent's scan jumped over its
    // inside.
    return span.end - span.begin >= 2 && text_[span.begin] == u'(' &&
           text_[span.end - 1] == u')' && text_.closing(span.begin) >= span.end - 1;
}

int TreeBuilder::buildTree(Span span, std::unique_ptr<Node>& node, int depth) {
    if (depth > kMaxNesting) return kNestedTooDeeply;
    const SpanScan scan = scanSpan(text_, span);
    if (scan.code != kSuccess) return scan.code;
    return buildPrefix(scan, scan.span.end, node, depth);
}

// The node of the part of a scanned span up to end.
int TreeBuilder::buildPrefix(const SpanScan& scan, std::size_t end, std::unique_ptr<Node>& node,
                             int depth) {
    // Chains count as depth too, since each operator puts its left part one level deeper: a sum of
    // 257 terms is accepted, one of 258 is not.
    if (depth > kMaxNesting) return kNestedTooDeeply;
    const SpanShape shape = shapeOf(text_, scan, end);
    if (shape.code != kSuccess) return shape.code;
    const Span s = shape.span;
    if (shape.kind == SpanKind::Leaf) return buildLeaf(s, node);

    // Built apart from the caller's node, which is replaced only on success; on failure the
    // partial subtree is freed on return.
    auto built = std::make_unique<Node>();
    int code = kSuccess;
    switch (shape.kind) {
    case SpanKind::Operator:
        built->kind = NodeKind::Operator;
        built->op = text_[shape.position];
        // The left side goes first so that variables are numbered in the order they appear: "a-b"
        // gives a the index 0 and b the index 1.
        code = buildLeftOperand(scan, shape.position, built->left, depth + 1);
        if (code == kSuccess) code = buildTree({shape.position + 1, s.end}, built->right, depth + 1);
        break;
    case SpanKind::Sign:
        built->kind = NodeKind::Function;
        built->function = text_[shape.position] == u'+' ? kUnaryPlus : kUnaryMinus;
        code = buildSignArgument(scan, s.end, built->left, depth + 1);
        break;
    case SpanKind::Call:
        built->kind = NodeKind::Function;
        built->function = shape.function;
        if (shape.function == kRand) {
            // rand takes nothing between its parentheses
            if (!trimSpan(text_, {shape.position, s.end}).empty()) return kRandWithArgument;
            // A default constant takes the argument's place, so that this function node too has a
            // left child.
            built->left = std::make_unique<Node>();
        } else {
            // The span still starts with the "(" itself; the trimming in buildTree removes the
            // pair.
            code = buildTree({shape.position, s.end}, built->left, depth + 1);
        }
        break;
    case SpanKind::Leaf:
        break;
    }
    if (code != kSuccess) return code;
    foldConstants(built);
    node = std::move(built);
    return kSuccess;
}

// The span before an operator, a prefix of the scanned span: it has the same
// depth-0 operators before that point, so its scan is the parent's, except
// for a misplaced operator at its new last position.
int TreeBuilder::buildLeftOperand(const SpanScan& scan, std::size_t op,
                                  std::unique_ptr<Node>& node, int depth) {
    const std::size_t first = scan.span.begin;
    std::size_t end = op;
    while (end > first && isBlank(text_[end - 1])) --end;
    if (end == first) return kEmptySpan;
    // In "(a+b)*c" the parent's scan holds nothing about the "+", so the inside is scanned afresh.
    if (isWrapped({first, end})) return buildTree({first, end}, node, depth);
    const std::size_t last = end - 1;
    // These tests stand in for the end checks of a new scan: in "a^*b" the part before "*" is
    // "a^", giving kPowerAtEnd. A single character is exempt; the "-" of "-*b" goes on as a sign
    // and ends in kEmptySpan.
    if (last != first) {
        const char16_t c = text_[last];
        if (c == u'^') return kPowerAtEnd;
        if (c == u'*' || c == u'/') return kProductAtEnd;
        if (c == u'+' || c == u'-') return kSignAtEnd;
    }
    return buildPrefix(scan, end, node, depth);
}

// The span after a leading sign. Its depth-0 part holds no operator (else
// the sign would not have been chosen), so its scan follows from the
// parent's without reading it again.
int TreeBuilder::buildSignArgument(const SpanScan& scan, std::size_t end,
                                   std::unique_ptr<Node>& node, int depth) {
    std::size_t first = scan.span.begin + 1;
    while (first < end && isBlank(text_[first])) ++first;
    if (first >= end) return kEmptySpan;
    if (isWrapped({first, end})) return buildTree({first, end}, node, depth);
    SpanScan argument;
    argument.span = {first, end};
    // Repeated signs nest: the argument of "--x" is "-x", which becomes a sign node in its turn.
    argument.leadingSign = text_[first] == u'+' || text_[first] == u'-';
    // Positions refer to the whole text, so the parent's value can be taken over without shifting
    // it.
    if (scan.firstParenthesis < end) argument.firstParenthesis = scan.firstParenthesis;
    return buildPrefix(argument, end, node, depth);
}

int TreeBuilder::buildLeaf(Span span, std::unique_ptr<Node>& node) {
    const std::u16string_view word = text_.chars().substr(span.begin, span.end - span.begin);
    auto leaf = std::make_unique<Node>();
    // Has to come before the one-word test, because "2 cm" contains a blank. "cm" alone has no
    // number in front and goes on to become a variable.
    if (readNumberWithUnit(word, leaf->constant)) {
        node = std::move(leaf);
        return kSuccess;
    }
    if (!isOneWord(word)) return kLeafNotOneWord;
    if (functionNumber(word) != 0) return kFunctionWithoutArgument;
    double number = 0.0;
    if (readNumber(word, number)) {
        leaf->constant.number = number;
        node = std::move(leaf);
        return kSuccess;
    }
    // Words such as "2x" or "1e" start like a number without being one and are refused, so no
    // variable gets such a name.
    if (beginsLikeNumber(word)) return kNotALeaf;
    leaf->kind = NodeKind::Variable;
    leaf->name.assign(word);
    leaf->variable = variableIndex(word);
    node = std::move(leaf);
    return kSuccess;
}

int TreeBuilder::variableIndex(std::u16string_view name) {
    std::u16string key(name);
    const auto found = indexByName_.find(key);
    if (found != indexByName_.end()) return found->second;
    // Taken before the entry is added, so it equals the entry's position. In "x+y*x" the indexes
    // are 0, 1 and 0 again.
    const int index = static_cast<int>(variables_.size());
    VariableEntry entry;
    entry.name = key;
    variables_.push_back(std::move(entry));
    indexByName_.emplace(std::move(key), index);
    return index;
}

int parseFormula(std::u16string_view text, std::unique_ptr<Node>& root, VariableTable& variables) {
    root.reset();
    variables.clear();
    int code = kSuccess;
    try {
        FormulaText formula(text);
        // Must succeed before the builder runs, since trimming and scanning rely on closing().
        code = formula.pairParentheses();
        if (code == kSuccess) {
            TreeBuilder builder(formula, variables);
            code = builder.buildTree({0, text.size()}, root, 0);
        }
    } catch (const std::bad_alloc&) {
        code = kOutOfMemory;
    }
    // A failure can come after variables were entered: in "x+(*y)" the x is already in the table
    // when "*y" is refused. Clearing both keeps tree and table in step.
    if (code != kSuccess) {
        root.reset();
        variables.clear();
    }
    return code;
}

}  // namespace Expressions
}  // namespace mk
