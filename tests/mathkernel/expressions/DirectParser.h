// The formula grammar read literally, for comparison with the parser: each
// span is trimmed, scanned with a depth counter and split, rescanning every
// span from scratch. Recursive: meant for texts of modest length.
#ifndef OVX_TESTS_EXPRESSIONS_DIRECTPARSER_H
#define OVX_TESTS_EXPRESSIONS_DIRECTPARSER_H

#include "expressions/Evaluator.h"
#include "expressions/ParseTree.h"
#include "expressions/Parser.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ovxtest {

using namespace mk::Expressions;

// The grammar read literally: trim, scan with a depth counter, split.
class DirectParser {
public:
    // One struct serves all four kinds, and kind decides which fields count: a constant uses
    // constant, a variable uses name, a function uses function and left, an operator uses op with
    // both children. The children are owned by their parent.
    struct RNode {
        NodeKind kind = NodeKind::Constant;
        char16_t op = 0;
        int function = 0;
        std::u16string name;
        Value constant;
        std::unique_ptr<RNode> left, right;
    };

    explicit DirectParser(std::u16string_view text) : t_(text) {}

    // Returns kSuccess or the first error met. Root is assigned on success alone, and names pile
    // up in variables_ across calls, so use a fresh object for another text.
    int parse(std::unique_ptr<RNode>& root) { return build(0, t_.size(), root); }
    const std::vector<std::u16string>& variables() const { return variables_; }

    // Walks the tree depth first. A failing left operand ends the walk before the right one is
    // tried, and a name absent from values counts as a default Value.
    int evaluate(const RNode& n, const std::map<std::u16string, Value>& values, Value& out) const {
        switch (n.kind) {
        case NodeKind::Constant:
            out = n.constant;
            return kSuccess;
        case NodeKind::Variable:
            out = values.count(n.name) ? values.at(n.name) : Value{};
            return kSuccess;
        case NodeKind::Function: {
            Value a;
            const int code = evaluate(*n.left, values, a);
            return code != kSuccess ? code : applyFunction(n.function, a, out);
        }
        case NodeKind::Operator: {
            Value l, r;
            int code = evaluate(*n.left, values, l);
            if (code == kSuccess) code = evaluate(*n.right, values, r);
            return code != kSuccess ? code : applyOperator(n.op, l, r, out);
        }
        }
        return kNoTree;
    }

private:
    // Every code unit up to U+0020 counts, so tabs, line ends and other control characters are
    // blanks too, while a no-break space is not.
    static bool blank(char16_t c) { return c <= 32; }

    // Narrows [b, e) in place. It loops because removing one pair may uncover more blanks or
    // another pair: "( (7) )" becomes "(7)" and then "7".
    void trim(std::size_t& b, std::size_t& e) const {
        for (;;) {
            while (b < e && blank(t_[b])) ++b;
            while (e > b && blank(t_[e - 1])) --e;
            // The length test comes first, so an empty span is not indexed and a lone parenthesis
            // is not taken for both ends of a pair.
            if (e - b < 2 || t_[b] != u'(' || t_[e - 1] != u')') return;
            // The outer pair goes only if its ends belong together. In "(1+2)*(3+4)" the inner
            // scan drops below zero at the first ")", so the span stays whole.
            long depth = 0;
            for (std::size_t i = b + 1; i < e - 1; ++i) {
                if (t_[i] == u'(') ++depth;
                if (t_[i] == u')' && --depth < 0) return;
            }
            ++b;
            --e;
        }
    }

    // Splits at the last operator of the weakest kind present and recurses on both sides, which
    // makes equal operators group to the left: "2-3-4" becomes (2-3)-4. Out is written only when
    // the whole span succeeded.
    int build(std::size_t b, std::size_t e, std::unique_ptr<RNode>& out) {
        trim(b, e);
        if (b >= e) return kEmptySpan;
        const std::size_t none = static_cast<std::size_t>(-1);
        // The three operator positions keep the last match, since later ones overwrite them; sign
        // and paren keep the first.
        std::size_t infix = none, product = none, power = none, sign = none, paren = none;
        long depth = 0;
        for (std::size_t i = b; i < e; ++i) {
            const char16_t c = t_[i];
            if (c == u'(') {
                if (depth == 0 && paren == none) paren = i;
                ++depth;
            } else if (c == u')') {
                if (--depth < 0) return kUnmatchedClose;
            } else if (depth == 0) {
                const bool first = i == b, last = i == e - 1;
                if (c == u'^') {
                    if (first) return kPowerAtStart;
                    if (last) return kPowerAtEnd;
                    power = i;
                } else if (c == u'*' || c == u'/') {
                    if (first) return kProductAtStart;
                    if (last) return kProductAtEnd;
                    product = i;
                } else if (c == u'+' || c == u'-') {
                    // A sign at the very start is a prefix, so it is remembered apart from the
                    // infix candidates. A lone "-" passes here and fails later as an empty
                    // operand.
                    if (first) {
                        if (sign == none) sign = i;
                        continue;
                    }
                    if (last) return kSignAtEnd;
                    // The sign in "1e-3" belongs to the number when a digit, point or comma stands
                    // before the e. The distance test keeps the look-back inside the span.
                    if (i - b >= 2 && (t_[i - 1] == u'e' || t_[i - 1] == u'E') &&
                        ((t_[i - 2] >= u'0' && t_[i - 2] <= u'9') || t_[i - 2] == u'.' ||
                         t_[i - 2] == u','))
                        continue;
                    // A sign that follows another operator is a prefix: in "2 - -3" the first
                    // minus stays the split point. The trimmed span starts with a non-blank, so j
                    // stays above b and t_[j - 1] is valid.
                    std::size_t j = i;
                    while (j > b && blank(t_[j - 1])) --j;
                    const char16_t p = t_[j - 1];
                    if (p == u'+' || p == u'-' || p == u'*' || p == u'/' || p == u'^') continue;
                    infix = i;
                }
            }
        }
        if (depth > 0) return kUnclosedParenthesis;
        auto n = std::make_unique<RNode>();
        // Operators win over a leading sign, so "-2^2" splits at the caret and gives (-2)^2 = 4.
        const std::size_t at = infix != none ? infix : product != none ? product : power;
        if (at != none) {
            n->kind = NodeKind::Operator;
            n->op = t_[at];
            // Left is built before right, so variables are numbered in reading order and the
            // leftmost operand's error is the one returned.
            int code = build(b, at, n->left);
            if (code == kSuccess) code = build(at + 1, e, n->right);
            if (code != kSuccess) return code;
        } else if (sign != none) {
            n->kind = NodeKind::Function;
            n->function = t_[sign] == u'+' ? kUnaryPlus : kUnaryMinus;
            const int code = build(sign + 1, e, n->left);
            if (code != kSuccess) return code;
        } else if (paren != none) {
            std::size_t nb = b, ne = paren;
            while (nb < ne && blank(t_[nb])) ++nb;
            while (ne > nb && blank(t_[ne - 1])) --ne;
            for (std::size_t i = nb; i < ne; ++i)
                if (blank(t_[i])) return kNotOneWordBeforeParenthesis;
            n->kind = NodeKind::Function;
            n->function = functionNumber(t_.substr(nb, ne - nb));
            if (n->function == 0) return kUnknownFunction;
            // Only blanks and empty parentheses may follow, as in "rand(())". The default node
            // gives evaluate() a left child to visit, since it dereferences left for every
            // function.
            if (n->function == kRand) {
                std::size_t ab = paren, ae = e;
                trim(ab, ae);
                if (ab < ae) return kRandWithArgument;
                n->left = std::make_unique<RNode>();
            } else {
                // The span starts at the parenthesis itself, and the recursion trims the pair.
                // Anything after the closing one therefore stays in the argument and is judged
                // there.
                const int code = build(paren, e, n->left);
                if (code != kSuccess) return code;
            }
        } else {
            const std::u16string_view word = t_.substr(b, e - b);
            double number = 0;
            // This must precede the blank check, because a number and its unit may be separated,
            // as in "30 deg".
            if (readNumberWithUnit(word, n->constant)) {
            } else {
                for (char16_t c : word)
                    if (blank(c)) return kLeafNotOneWord;
                if (functionNumber(word) != 0) return kFunctionWithoutArgument;
                if (readNumber(word, number)) {
                    n->constant.number = number;
                } else if (beginsLikeNumber(word)) {
                    return kNotALeaf;
                } else {
                    n->kind = NodeKind::Variable;
                    n->name.assign(word);
                    // The linear search keeps the names unique and in order of first appearance,
                    // which is what their indexes mean.
                    bool known = false;
                    for (const auto& v : variables_) known = known || v == n->name;
                    if (!known) variables_.push_back(n->name);
                }
            }
        }
        out = std::move(n);
        return kSuccess;
    }

    // A view, not a copy: the caller's text must outlive the parser.
    std::u16string_view t_;
    std::vector<std::u16string> variables_;
};

// The early return matters for ")(", whose count ends at zero although nothing matches.
inline bool balanced(std::u16string_view text) {
    long depth = 0;
    for (char16_t c : text) {
        if (c == u'(') ++depth;
        if (c == u')' && --depth < 0) return false;
    }
    return depth == 0;
}

inline bool sameNumber(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace ovxtest

#endif
