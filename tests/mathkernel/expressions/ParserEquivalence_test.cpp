// The parser reuses one scan along each chain of splits and jumps over
// parenthesised parts. This compares it, on many generated texts, with a
// direct reading of the grammar that rescans every span from scratch.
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

using namespace mk::Expressions;

namespace {

// The grammar read literally: trim, scan with a depth counter, split.
class DirectParser {
public:
    struct RNode {
        NodeKind kind = NodeKind::Constant;
        char16_t op = 0;
        int function = 0;
        std::u16string name;
        Value constant;
        std::unique_ptr<RNode> left, right;
    };

    explicit DirectParser(std::u16string_view text) : t_(text) {}

    int parse(std::unique_ptr<RNode>& root) { return build(0, t_.size(), root); }
    const std::vector<std::u16string>& variables() const { return variables_; }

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
    static bool blank(char16_t c) { return c <= 32; }

    void trim(std::size_t& b, std::size_t& e) const {
        for (;;) {
            while (b < e && blank(t_[b])) ++b;
            while (e > b && blank(t_[e - 1])) --e;
            if (e - b < 2 || t_[b] != u'(' || t_[e - 1] != u')') return;
            long depth = 0;
            for (std::size_t i = b + 1; i < e - 1; ++i) {
                if (t_[i] == u'(') ++depth;
                if (t_[i] == u')' && --depth < 0) return;
            }
            ++b;
            --e;
        }
    }

    int build(std::size_t b, std::size_t e, std::unique_ptr<RNode>& out) {
        trim(b, e);
        if (b >= e) return kEmptySpan;
        const std::size_t none = static_cast<std::size_t>(-1);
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
                    if (first) {
                        if (sign == none) sign = i;
                        continue;
                    }
                    if (last) return kSignAtEnd;
                    if (i - b >= 2 && (t_[i - 1] == u'e' || t_[i - 1] == u'E') &&
                        ((t_[i - 2] >= u'0' && t_[i - 2] <= u'9') || t_[i - 2] == u'.' ||
                         t_[i - 2] == u','))
                        continue;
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
        const std::size_t at = infix != none ? infix : product != none ? product : power;
        if (at != none) {
            n->kind = NodeKind::Operator;
            n->op = t_[at];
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
            if (n->function == kRand) {
                std::size_t ab = paren, ae = e;
                trim(ab, ae);
                if (ab < ae) return kRandWithArgument;
                n->left = std::make_unique<RNode>();
            } else {
                const int code = build(paren, e, n->left);
                if (code != kSuccess) return code;
            }
        } else {
            const std::u16string_view word = t_.substr(b, e - b);
            double number = 0;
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
                    bool known = false;
                    for (const auto& v : variables_) known = known || v == n->name;
                    if (!known) variables_.push_back(n->name);
                }
            }
        }
        out = std::move(n);
        return kSuccess;
    }

    std::u16string_view t_;
    std::vector<std::u16string> variables_;
};

bool balanced(std::u16string_view text) {
    long depth = 0;
    for (char16_t c : text) {
        if (c == u'(') ++depth;
        if (c == u')' && --depth < 0) return false;
    }
    return depth == 0;
}

bool sameNumber(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Pieces chosen to meet every rule of the grammar: signs after operators and
// exponent letters, units, functions, constants, blanks and parentheses.
const char* const kPieces[] = {
    "1",   "2",  "0",    "7.5", ",",    ".",   "e",  "E",   "+",    "-",   "*",    "/",
    "^",   "(",  ")",    " ",   "x",    "y",   "$1.x", "sin", "sqrt", "cm", "cm2", "deg",
    "\u00b0", "rad", "pi", "1e-2", "2cm", "ln", "abs", "--", "(-", "2e", "rand()",
};

std::u16string randomText(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(1, 14);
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
    const std::string sp = blanks[pick(rng) % 4];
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
        return randomFormula(rng, depth - 1) + sp + ops[pick(rng) % 5] + sp +
               randomFormula(rng, depth - 1);
    }
}

void compare(const std::u16string& text) {
    const std::string shown = ovxtest::u8(text);
    std::unique_ptr<Node> root;
    VariableTable variables;
    const int code = parseFormula(text, root, variables);

    DirectParser direct(text);
    std::unique_ptr<DirectParser::RNode> expected;
    const int expectedCode = direct.parse(expected);
    if (balanced(text)) ASSERT_EQ(code, expectedCode) << shown;
    else ASSERT_NE(code, kSuccess) << shown;
    if (code != kSuccess) {
        EXPECT_TRUE(variables.empty()) << shown;
        return;
    }
    ASSERT_EQ(variables.size(), direct.variables().size()) << shown;
    std::map<std::u16string, Value> values;
    for (std::size_t i = 0; i < variables.size(); ++i) {
        ASSERT_EQ(variables[i].name, direct.variables()[i]) << shown;
        Value v;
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
    for (int i = 0; i < 60000 && !HasFatalFailure(); ++i) compare(randomText(rng));
}

TEST(FormulaParser, AgreesWithTheDirectReadingOfTheGrammarOnRandomFormulas) {
    std::mt19937 rng(7);
    for (int i = 0; i < 20000 && !HasFatalFailure(); ++i)
        compare(ovxtest::u16(randomFormula(rng, 1 + i % 9)));
}
