// The parse tree of a formula, its variable table and the result codes of
// the parser and the evaluator.
#ifndef OVXMK_EXPRESSIONS_PARSETREE_H
#define OVXMK_EXPRESSIONS_PARSETREE_H

#include <ovxmk/MKExpressions.h>

#include <memory>
#include <string>
#include <vector>

namespace mk {
namespace Expressions {

// A number with its units.
struct Value {
    double number = 0.0;
    MKExpressionUnits units{0, 0, 0};
};

enum class NodeKind : unsigned char { Operator, Function, Variable, Constant };

// One node; a node owns its children. A function node keeps its argument in
// `left`.
struct Node {
    NodeKind kind = NodeKind::Constant;
    char16_t op = 0;        // operator node: '+', '-', '*', '/' or '^'
    int function = 0;       // function node: number in the function table
    int variable = -1;      // variable node: index in the variable table
    std::u16string name;    // variable node: the name as written
    Value constant;         // constant node
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;
};

// One entry of the variable table, in order of first appearance.
struct VariableEntry {
    bool declared = true;
    std::u16string name;
    Value value;
};

using VariableTable = std::vector<VariableEntry>;

// Result codes: 1 is success, everything else a failure.
enum Code : int {
    kSuccess = 1,
    // parsing
    kEmptySpan = -4,
    kUnmatchedClose = -5,
    kSignAtEnd = -7,
    kProductAtStart = -8,
    kProductAtEnd = -9,
    kPowerAtStart = -10,
    kPowerAtEnd = -11,
    kUnclosedParenthesis = -12,
    kNotOneWordBeforeParenthesis = -200,
    kUnknownFunction = -201,
    kLeafNotOneWord = -300,
    kFunctionWithoutArgument = -301,
    kNotALeaf = -302,
    kOutOfMemory = -1001,
    kRandWithArgument = -1003,
    // resource limits on hostile texts
    kTextTooLong = -1010,
    kNestedTooDeeply = -1011,
    // evaluation
    kNoTree = 0,
    kOperatorFailed = -10,
    kFunctionFailed = -20,
    kUnknownVariable = -33,
};

// Longest formula text the parser accepts, in UTF-16 code units.
constexpr std::size_t kMaxFormulaLength = 65536;
// Deepest nesting of parentheses, and of nodes in the tree, the parser
// accepts. Keeps the recursion of parsing, compiling and destroying a tree
// short whatever the text.
constexpr int kMaxNesting = 256;

}  // namespace Expressions
}  // namespace mk

#endif
