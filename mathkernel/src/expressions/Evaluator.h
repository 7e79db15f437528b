// The function table, the operators with their unit algebra, and the
// evaluation of a parse tree.
#ifndef OVXMK_EXPRESSIONS_EVALUATOR_H
#define OVXMK_EXPRESSIONS_EVALUATOR_H

#include "expressions/ParseTree.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace mk {
namespace Expressions {

constexpr double kPi = 3.141592653589793;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

// Numbers of the function table.
enum Function : int {
    kUnaryPlus = 1,
    kUnaryMinus = 2,
    kAbs = 3,
    kCos = 4,
    kSin = 5,
    kTan = 6,
    kArcCos = 7,
    kArcSin = 8,
    kArcTan = 9,
    kCosH = 10,
    kSinH = 11,
    kTanH = 12,
    kArgCosH = 13,
    kArgSinH = 14,
    kArgTanH = 15,
    kSqrt = 16,
    kSqr = 17,
    kExp = 18,
    kLn = 19,
    kLog = 20,
    kRound = 21,
    kFloor = 22,
    kCeil = 23,
    kTrunc = 24,
    kSign = 25,
    kRand = 26,
};

// The number of the function with exactly this name (names are
// case-sensitive), or 0 when the name is not in the table.
int functionNumber(std::u16string_view name);

// Applies a function of the table: kSuccess, or kFunctionFailed.
int applyFunction(int function, const Value& argument, Value& result);

// Combines two values by '+', '-', '*', '/' or '^': kSuccess, or
// kOperatorFailed.
int applyOperator(char16_t op, const Value& left, const Value& right, Value& result);

// A parse tree flattened into postfix order, so that evaluating it is one
// loop over its instructions with a small stack of values.
class Program {
public:
    // Replaces the instructions by those of the tree.
    void compile(const Node& root);
    void clear();
    bool empty() const { return code_.empty(); }

private:
    // What an instruction does. An operator whose right operand is a
    // constant or a variable takes it from the instruction (the "With"
    // forms) instead of from the stack.
    enum class Step : unsigned char {
        PushConstant,
        PushVariable,
        Function,
        Operator,
        OperatorWithConstant,
        OperatorWithVariable,
    };

    struct Instruction {
        Step step = Step::PushConstant;
        char16_t op = 0;
        int function = 0;
        int variable = -1;
        Value constant;
    };

    void append(const Node& node, std::size_t depth);

    friend int evaluate(const Program& program, const VariableTable& variables, Value& result);

    std::vector<Instruction> code_;
    mutable std::vector<Value> stack_;
};

// Evaluates a formula with the values of the variable table: kSuccess,
// kNoTree for an empty program, or a negative code.
int evaluate(const Program& program, const VariableTable& variables, Value& result);

}  // namespace Expressions
}  // namespace mk

#endif
