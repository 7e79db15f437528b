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
// loop over a compact array of instructions with a small stack of values.
// Each operator instruction names where its operands come from (the stack,
// a variable or a constant), so that leaves are read in place instead of
// being pushed; variable indices are checked once, when compiling.
class Program {
public:
    // Replaces the instructions by those of the tree. A variable index
    // outside a table of variableCount entries fails where it is read; the
    // form without a count takes every index as valid, and evaluation then
    // refuses a table too small for them.
    void compile(const Node& root);
    void compile(const Node& root, std::size_t variableCount);
    void clear();
    bool empty() const { return code_.empty(); }

    // Where an operand comes from.
    enum Source : unsigned char { kFromStack = 0, kFromVariable = 1, kFromConstant = 2 };

private:
    struct Instruction {
        unsigned char code = 0;  // an Opcode, or a binary code from binaryCode()
        int left = 0;   // operand index, function number or failure code
        int right = 0;  // operand index
    };

    void append(const Node& node, std::size_t depth);
    Source sourceOf(const Node& node) const;
    int operandOf(const Node& node, Source source);
    void emit(unsigned char code, int left, int right);
    void reach(std::size_t depth);

    friend int evaluate(const Program& program, const VariableTable& variables, double& number,
                        MKExpressionUnits& units);

    std::vector<Instruction> code_;
    std::vector<Value> constants_;
    std::size_t variableLimit_ = 0;  // indices at or above it fail
    std::size_t variableCount_ = 0;  // entries the valid indices need
    mutable std::vector<Value> stack_;
};

// Evaluates a formula with the values of the variable table: kSuccess,
// kNoTree for an empty program, or a negative code. The number and units
// are written only on success.
int evaluate(const Program& program, const VariableTable& variables, double& number,
             MKExpressionUnits& units);
inline int evaluate(const Program& program, const VariableTable& variables, Value& result) {
    return evaluate(program, variables, result.number, result.units);
}

}  // namespace Expressions
}  // namespace mk

#endif
