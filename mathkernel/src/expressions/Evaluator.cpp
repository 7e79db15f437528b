// The function table, the operators and the evaluation of parse trees.
#include "expressions/Evaluator.h"

#include "reals/Tolerance.h"

#include <climits>
#include <cmath>

namespace mk {
namespace Expressions {

namespace {

struct FunctionName {
    std::u16string_view name;
    int number;
};

constexpr FunctionName kFunctionNames[] = {
    {u"+", kUnaryPlus},      {u"-", kUnaryMinus},     {u"abs", kAbs},
    {u"Abs", kAbs},          {u"cos", kCos},          {u"Cos", kCos},
    {u"sin", kSin},          {u"Sin", kSin},          {u"tan", kTan},
    {u"Tan", kTan},          {u"acos", kArcCos},      {u"ArcCos", kArcCos},
    {u"arccos", kArcCos},    {u"asin", kArcSin},      {u"ArcSin", kArcSin},
    {u"arcsin", kArcSin},    {u"atan", kArcTan},      {u"ArcTan", kArcTan},
    {u"arctan", kArcTan},    {u"cosh", kCosH},        {u"CosH", kCosH},
    {u"ch", kCosH},          {u"Ch", kCosH},          {u"sinh", kSinH},
    {u"SinH", kSinH},        {u"sh", kSinH},          {u"Sh", kSinH},
    {u"tanh", kTanH},        {u"TanH", kTanH},        {u"th", kTanH},
    {u"Th", kTanH},          {u"acosh", kArgCosH},    {u"argch", kArgCosH},
    {u"ArgCh", kArgCosH},    {u"asinh", kArgSinH},    {u"argsh", kArgSinH},
    {u"ArgSh", kArgSinH},    {u"atanh", kArgTanH},    {u"argth", kArgTanH},
    {u"ArgTh", kArgTanH},    {u"sqrt", kSqrt},        {u"Sqrt", kSqrt},
    {u"sqr", kSqr},          {u"Sqr", kSqr},          {u"exp", kExp},
    {u"Exp", kExp},          {u"ln", kLn},            {u"Ln", kLn},
    {u"log", kLog},          {u"Log", kLog},          {u"lg", kLog},
    {u"Lg", kLog},           {u"round", kRound},      {u"Round", kRound},
    {u"floor", kFloor},      {u"Floor", kFloor},      {u"ceil", kCeil},
    {u"Ceil", kCeil},        {u"trunc", kTrunc},      {u"Trunc", kTrunc},
    {u"sign", kSign},        {u"Sign", kSign},        {u"rand", kRand},
    {u"Rand", kRand},
};

constexpr double kLn2 = 0.6931471805599453;
// Above this magnitude x*x overflows; ln(x + sqrt(x*x +- 1)) is then ln(2x).
constexpr double kHugeArgument = 1e150;

constexpr MKExpressionUnits kNoUnits{0, 0, 0};

bool isAngle(const Value& v) {
    return v.units.angleDimension != 0;
}

// Not an angle, with a length or time power.
bool isDimensional(const Value& v) {
    return v.units.angleDimension == 0 &&
           (v.units.lengthDimension != 0 || v.units.timeDimension != 0);
}

// The number of a value, converted to radians when it is in degrees.
double inRadians(const Value& v) {
    return v.units.angleDimension == 1 ? v.number * kDegreesToRadians : v.number;
}

bool isInteger(double x) {
    return x == std::floor(x);
}

// Unit powers are ints; combinations that leave the int range fail instead
// of overflowing.
bool fitPower(long long power, int& out) {
    if (power < INT_MIN || power > INT_MAX) return false;
    out = static_cast<int>(power);
    return true;
}

bool combinePowers(const Value& l, const Value& r, int sign, MKExpressionUnits& units) {
    units = kNoUnits;
    return fitPower(static_cast<long long>(l.units.lengthDimension) +
                        sign * static_cast<long long>(r.units.lengthDimension),
                    units.lengthDimension) &&
           fitPower(static_cast<long long>(l.units.timeDimension) +
                        sign * static_cast<long long>(r.units.timeDimension),
                    units.timeDimension);
}

// The operators read both operands completely before they write the result,
// which may be one of them. Each begins with the common case of two values
// without angles, where the general rules reduce to adding, subtracting or
// matching the powers of length and time.

bool withoutAngles(const Value& l, const Value& r) {
    return (l.units.angleDimension | r.units.angleDimension) == 0;
}

// The powers of l and r added (sign 1) or subtracted (sign -1), when they fit
// in an int.
template <int Sign>
bool addPowers(const Value& l, const Value& r, MKExpressionUnits& units) {
    units.angleDimension = 0;
    if constexpr (Sign > 0)
        return !__builtin_add_overflow(l.units.lengthDimension, r.units.lengthDimension,
                                       &units.lengthDimension) &&
               !__builtin_add_overflow(l.units.timeDimension, r.units.timeDimension,
                                       &units.timeDimension);
    else
        return !__builtin_sub_overflow(l.units.lengthDimension, r.units.lengthDimension,
                                       &units.lengthDimension) &&
               !__builtin_sub_overflow(l.units.timeDimension, r.units.timeDimension,
                                       &units.timeDimension);
}

inline __attribute__((always_inline)) int addOrSubtract(char16_t op, const Value& l, const Value& r, Value& result) {
    double a = l.number;
    double b = r.number;
    MKExpressionUnits units = kNoUnits;
    if (withoutAngles(l, r)) {
        // equal powers are kept, different ones give a plain number
        if (l.units.lengthDimension == r.units.lengthDimension &&
            l.units.timeDimension == r.units.timeDimension) {
            units.lengthDimension = l.units.lengthDimension;
            units.timeDimension = l.units.timeDimension;
        }
    } else if (isAngle(l) && isAngle(r)) {
        if (l.units.angleDimension == r.units.angleDimension) {
            units.angleDimension = l.units.angleDimension;
        } else {
            if (l.units.angleDimension == 2) a *= kRadiansToDegrees;
            if (r.units.angleDimension == 2) b *= kRadiansToDegrees;
            units.angleDimension = 1;
        }
    } else if (isDimensional(l) && isDimensional(r) &&
               l.units.lengthDimension == r.units.lengthDimension &&
               l.units.timeDimension == r.units.timeDimension) {
        units.lengthDimension = l.units.lengthDimension;
        units.timeDimension = l.units.timeDimension;
    }
    result.number = op == u'+' ? a + b : a - b;
    result.units = units;
    return kSuccess;
}

inline __attribute__((always_inline)) int multiply(const Value& l, const Value& r, Value& result) {
    double a = l.number;
    double b = r.number;
    MKExpressionUnits units = kNoUnits;
    if (withoutAngles(l, r)) {
        // a value without powers adds nothing to the other's
        if (!addPowers<1>(l, r, units)) return kOperatorFailed;
        result.number = a * b;
        result.units = units;
        return kSuccess;
    }
    const bool ld = isDimensional(l);
    const bool rd = isDimensional(r);
    if (ld && rd) {
        if (!combinePowers(l, r, 1, units)) return kOperatorFailed;
    } else if (ld || rd) {
        a = inRadians(l);
        b = inRadians(r);
        const Value& dimensional = ld ? l : r;
        units.lengthDimension = dimensional.units.lengthDimension;
        units.timeDimension = dimensional.units.timeDimension;
    } else if (isAngle(l) && isAngle(r)) {
        a = inRadians(l);
        b = inRadians(r);
    } else if (isAngle(l)) {
        units.angleDimension = l.units.angleDimension;
    } else if (isAngle(r)) {
        units.angleDimension = r.units.angleDimension;
    }
    result.number = a * b;
    result.units = units;
    return kSuccess;
}

inline __attribute__((always_inline)) int divide(const Value& l, const Value& r, Value& result) {
    double a = l.number;
    double b = r.number;
    MKExpressionUnits units = kNoUnits;
    if (withoutAngles(l, r)) {
        if (!addPowers<-1>(l, r, units)) return kOperatorFailed;
    } else if (isDimensional(l)) {
        b = inRadians(r);
        if (!combinePowers(l, r, -1, units)) return kOperatorFailed;
    } else if (isDimensional(r)) {
        a = inRadians(l);
        if (!combinePowers(l, r, -1, units)) return kOperatorFailed;
    } else if (isAngle(l) && !isAngle(r)) {
        units.angleDimension = l.units.angleDimension;
    }
    if (b == 0.0) return kOperatorFailed;
    result.number = a / b;
    result.units = units;
    return kSuccess;
}

int power(const Value& l, const Value& r, Value& result) {
    const double base = l.number;
    const double exponent = r.number;
    if (base < 0.0 && !isInteger(exponent)) return kOperatorFailed;
    if (base == 0.0 && exponent < 0.0) return kOperatorFailed;
    MKExpressionUnits units = kNoUnits;
    const bool unitless = r.units.angleDimension == 0 && r.units.lengthDimension == 0 &&
                          r.units.timeDimension == 0;
    if (isInteger(exponent) && unitless && isDimensional(l)) {
        // A power that leaves the int range cannot be represented.
        if (!(std::fabs(exponent) <= static_cast<double>(INT_MAX))) return kOperatorFailed;
        const long long n = static_cast<long long>(exponent);
        if (!fitPower(l.units.lengthDimension * n, units.lengthDimension) ||
            !fitPower(l.units.timeDimension * n, units.timeDimension))
            return kOperatorFailed;
    }
    result.number = std::pow(base, exponent);
    result.units = units;
    return kSuccess;
}

// The square root halves even powers of length and time; other units give
// a plain number.
inline __attribute__((always_inline)) int squareRoot(const Value& argument, Value& result) {
    const double x = argument.number;
    if (x < 0.0) return kFunctionFailed;
    MKExpressionUnits units = kNoUnits;
    if (argument.units.angleDimension == 0 && argument.units.lengthDimension % 2 == 0 &&
        argument.units.timeDimension % 2 == 0) {
        units.lengthDimension = argument.units.lengthDimension / 2;
        units.timeDimension = argument.units.timeDimension / 2;
    }
    result.number = std::sqrt(x);
    result.units = units;
    return kSuccess;
}

inline __attribute__((always_inline)) int negate(const Value& argument, Value& result) {
    result.number = -argument.number;
    result.units = argument.units;
    return kSuccess;
}

// ln(x + sqrt(x^2 + 1)), odd in x; computed without the cancellation of
// that form near 0 (where it would give 0 for 1e-20).
double argSinH(double x) {
    if (x < 0.0) return -argSinH(-x);
    if (x > kHugeArgument) return std::log(x) + kLn2;
    return std::asinh(x);
}

double argCosH(double x) {
    if (x > kHugeArgument) return std::log(x) + kLn2;
    return std::log(x + std::sqrt(x * x - 1.0));
}

}  // namespace

int functionNumber(std::u16string_view name) {
    for (const FunctionName& entry : kFunctionNames)
        if (entry.name == name) return entry.number;
    return 0;
}

int applyFunction(int function, const Value& argument, Value& result) {
    const double x = argument.number;
    // Most functions give a plain number; those that keep the units say so.
    double y = 0.0;
    MKExpressionUnits units = kNoUnits;
    switch (function) {
    case kUnaryPlus:
        result = argument;
        return kSuccess;
    case kUnaryMinus:
        return negate(argument, result);
    case kAbs:
        y = std::fabs(x);
        units = argument.units;
        break;
    case kCos:
        y = std::cos(inRadians(argument));
        break;
    case kSin:
        y = std::sin(inRadians(argument));
        break;
    case kTan: {
        const double radians = inRadians(argument);
        const double halfTurns = 2.0 * radians / kPi;
        if (isInteger(halfTurns) && std::fmod(halfTurns, 2.0) != 0.0) return kFunctionFailed;
        y = std::tan(radians);
        break;
    }
    case kArcCos:
        if (x < -1.0 || x > 1.0) return kFunctionFailed;
        y = std::acos(x) * kRadiansToDegrees;
        units.angleDimension = 1;
        break;
    case kArcSin:
        if (x < -1.0 || x > 1.0) return kFunctionFailed;
        y = std::asin(x) * kRadiansToDegrees;
        units.angleDimension = 1;
        break;
    case kArcTan:
        y = std::atan(x) * kRadiansToDegrees;
        units.angleDimension = 1;
        break;
    case kCosH:
        y = std::cosh(x);
        break;
    case kSinH:
        y = std::sinh(x);
        break;
    case kTanH:
        y = std::tanh(x);
        break;
    case kArgCosH:
        if (x < 1.0) return kFunctionFailed;
        y = argCosH(x);
        break;
    case kArgSinH:
        y = argSinH(x);
        break;
    case kArgTanH:
        if (!(x > -1.0 && x < 1.0)) return kFunctionFailed;
        // (1/2) ln((1 + x)/(1 - x)), which cancels near 0 (to 0 at 1e-20).
        y = std::fabs(x) < 0.5 ? std::atanh(x) : 0.5 * std::log((1.0 + x) / (1.0 - x));
        break;
    case kSqrt:
        return squareRoot(argument, result);
    case kSqr:
        return multiply(argument, argument, result) == kSuccess ? kSuccess : kFunctionFailed;
    case kExp:
        y = std::exp(x);
        break;
    case kLn:
        if (x <= 0.0) return kFunctionFailed;
        y = std::log(x);
        break;
    case kLog:
        if (x <= 0.0) return kFunctionFailed;
        y = std::log10(x);
        break;
    case kRound:
        y = roundHalfUp(x);
        units = argument.units;
        break;
    case kFloor:
        y = std::floor(x);
        units = argument.units;
        break;
    case kCeil:
        y = std::ceil(x);
        units = argument.units;
        break;
    case kTrunc:
        y = x < 0.0 ? std::ceil(x) : std::floor(x);
        units = argument.units;
        break;
    case kSign:
        y = x > 0.0 ? 1.0 : (x < 0.0 ? -1.0 : 0.0);
        break;
    case kRand:
        y = randomUnit();
        break;
    default:
        return kFunctionFailed;
    }
    result.number = y;
    result.units = units;
    return kSuccess;
}

namespace {

// What an instruction does. The binary operators follow kFirstBinary, nine
// codes per operator: one for each source of the left and of the right
// operand (see binaryCode).
enum Opcode : unsigned char {
    kEnd,
    kPushConstant,   // left: the constant
    kPushVariable,   // left: the variable
    kFail,           // left: the failure code
    kApplyFunction,  // left: the function number
    kSquareRoot,
    kNegate,
    kFirstBinary,
};

// The operators in the order of their binary codes.
constexpr char16_t kOperators[] = {u'+', u'-', u'*', u'/', u'^'};

int operatorNumber(char16_t op) {
    for (int i = 0; i < static_cast<int>(sizeof kOperators / sizeof kOperators[0]); ++i)
        if (kOperators[i] == op) return i;
    return -1;
}

constexpr unsigned char binaryCode(int op, int left, int right) {
    return static_cast<unsigned char>(kFirstBinary + op * 9 + left * 3 + right);
}

// The operator dispatch, inlined into the evaluation loop.
template <char16_t Op>
inline __attribute__((always_inline)) int combine(const Value& left, const Value& right,
                                                  Value& result) {
    if constexpr (Op == u'+' || Op == u'-')
        return addOrSubtract(Op, left, right, result);
    else if constexpr (Op == u'*')
        return multiply(left, right, result);
    else if constexpr (Op == u'/')
        return divide(left, right, result);
    else
        return power(left, right, result);
}

// A variable or constant operand.
template <int From>
inline __attribute__((always_inline)) const Value& leaf(int index, const VariableEntry* variables,
                                                        const Value* constants) {
    if constexpr (From == Program::kFromVariable)
        return variables[index].value;
    else
        return constants[index];
}

// One binary operator; top points past the top of the stack. An operator
// on two leaves pushes its value, one with a stack operand replaces it.
template <char16_t Op, int Left, int Right>
inline __attribute__((always_inline)) int binary(Value*& top, int left, int right,
                                                 const VariableEntry* variables,
                                                 const Value* constants) {
    constexpr int stack = Program::kFromStack;
    if constexpr (Left == stack && Right == stack) {
        --top;
        return combine<Op>(top[-1], top[0], top[-1]);
    } else if constexpr (Left == stack) {
        return combine<Op>(top[-1], leaf<Right>(right, variables, constants), top[-1]);
    } else if constexpr (Right == stack) {
        return combine<Op>(leaf<Left>(left, variables, constants), top[-1], top[-1]);
    } else {
        ++top;
        return combine<Op>(leaf<Left>(left, variables, constants),
                           leaf<Right>(right, variables, constants), top[-1]);
    }
}

}  // namespace

int applyOperator(char16_t op, const Value& left, const Value& right, Value& result) {
    switch (op) {
    case u'+':
        return combine<u'+'>(left, right, result);
    case u'-':
        return combine<u'-'>(left, right, result);
    case u'*':
        return combine<u'*'>(left, right, result);
    case u'/':
        return combine<u'/'>(left, right, result);
    case u'^':
        return combine<u'^'>(left, right, result);
    default:
        return kOperatorFailed;
    }
}

void Program::clear() {
    code_.clear();
    constants_.clear();
    variableLimit_ = 0;
    variableCount_ = 0;
    stack_.clear();
}

void Program::compile(const Node& root) {
    compile(root, static_cast<std::size_t>(-1));
}

void Program::compile(const Node& root, std::size_t variableCount) {
    clear();
    variableLimit_ = variableCount;
    try {
        append(root, 0);
        emit(kEnd, 0, 0);
    } catch (...) {
        // never keep half a program
        clear();
        throw;
    }
}

void Program::emit(unsigned char code, int left, int right) {
    Instruction instruction;
    instruction.code = code;
    instruction.left = left;
    instruction.right = right;
    code_.push_back(instruction);
}

void Program::reach(std::size_t depth) {
    if (stack_.size() < depth) stack_.resize(depth);
}

// A variable outside the table is read from the stack, where its push
// instruction fails.
Program::Source Program::sourceOf(const Node& node) const {
    if (node.kind == NodeKind::Constant) return kFromConstant;
    if (node.kind == NodeKind::Variable && node.variable >= 0 &&
        static_cast<std::size_t>(node.variable) < variableLimit_)
        return kFromVariable;
    return kFromStack;
}

int Program::operandOf(const Node& node, Source source) {
    if (source == kFromVariable) {
        const std::size_t needed = static_cast<std::size_t>(node.variable) + 1;
        if (variableCount_ < needed) variableCount_ = needed;
        return node.variable;
    }
    if (source != kFromConstant) return 0;
    constants_.push_back(node.constant);
    return static_cast<int>(constants_.size() - 1);
}

// Operands come before their operator; depth is the number of values on the
// stack before the node's instructions run. Leaves never fail, so reading
// them in place keeps the failures in the order of a walk of the tree (left
// before right).
void Program::append(const Node& node, std::size_t depth) {
    switch (node.kind) {
    case NodeKind::Constant:
        emit(kPushConstant, operandOf(node, kFromConstant), 0);
        reach(depth + 1);
        break;
    case NodeKind::Variable:
        if (sourceOf(node) == kFromVariable) {
            emit(kPushVariable, operandOf(node, kFromVariable), 0);
            reach(depth + 1);
        } else {
            emit(kFail, kUnknownVariable, 0);
        }
        break;
    case NodeKind::Function:
        append(*node.left, depth);
        emit(node.function == kSqrt         ? kSquareRoot
             : node.function == kUnaryMinus ? kNegate
                                            : kApplyFunction,
             node.function, 0);
        break;
    case NodeKind::Operator: {
        const int op = operatorNumber(node.op);
        const Source left = op < 0 ? kFromStack : sourceOf(*node.left);
        const Source right = op < 0 ? kFromStack : sourceOf(*node.right);
        if (left == kFromStack) append(*node.left, depth);
        if (right == kFromStack) append(*node.right, left == kFromStack ? depth + 1 : depth);
        if (op < 0) {
            emit(kFail, kOperatorFailed, 0);
            break;
        }
        const int leftOperand = operandOf(*node.left, left);
        const int rightOperand = operandOf(*node.right, right);
        emit(binaryCode(op, left, right), leftOperand, rightOperand);
        if (left != kFromStack && right != kFromStack) reach(depth + 1);
        break;
    }
    }
}

// The evaluation loop is direct-threaded: every instruction ends by jumping
// straight to the code of the next one through a table of labels in opcode
// order, so that each has its own, well predicted, indirect jump.
#define OVX_NEXT goto* labels[(++ip)->code]

#define OVX_CHECKED(call)                                       \
    do {                                                        \
        const int code = (call);                                \
        if (__builtin_expect(code != kSuccess, 0)) return code; \
    } while (false)

#define OVX_BINARY_LABEL(N, L, R) &&binary##N##L##R
#define OVX_OPERATOR_LABELS(N)                                                         \
    OVX_BINARY_LABEL(N, 0, 0), OVX_BINARY_LABEL(N, 0, 1), OVX_BINARY_LABEL(N, 0, 2),  \
        OVX_BINARY_LABEL(N, 1, 0), OVX_BINARY_LABEL(N, 1, 1), OVX_BINARY_LABEL(N, 1, 2), \
        OVX_BINARY_LABEL(N, 2, 0), OVX_BINARY_LABEL(N, 2, 1), OVX_BINARY_LABEL(N, 2, 2)

#define OVX_BINARY_CODE(N, OP, L, R)                                                    \
    binary##N##L##R:                                                                    \
    OVX_CHECKED((binary<OP, L, R>(top, ip->left, ip->right, variables, constants))); \
    OVX_NEXT;

#define OVX_OPERATOR_CODE(N, OP)    \
    OVX_BINARY_CODE(N, OP, 0, 0)    \
    OVX_BINARY_CODE(N, OP, 0, 1)    \
    OVX_BINARY_CODE(N, OP, 0, 2)    \
    OVX_BINARY_CODE(N, OP, 1, 0)    \
    OVX_BINARY_CODE(N, OP, 1, 1)    \
    OVX_BINARY_CODE(N, OP, 1, 2)    \
    OVX_BINARY_CODE(N, OP, 2, 0)    \
    OVX_BINARY_CODE(N, OP, 2, 1)    \
    OVX_BINARY_CODE(N, OP, 2, 2)

// One pass over the instructions, up to the end instruction, which leaves
// the value of the formula alone on the stack. Every code a program holds
// was made by compile(), so each indexes the table. Nothing is written
// unless evaluation succeeds.
int evaluate(const Program& program, const VariableTable& variables_, double& number,
             MKExpressionUnits& units) {
    static void* const labels[] = {
        &&end,           &&pushConstant,    &&pushVariable,     &&fail,
        &&applyFunction, &&squareRoot,      &&negate,           OVX_OPERATOR_LABELS(0),
        OVX_OPERATOR_LABELS(1), OVX_OPERATOR_LABELS(2), OVX_OPERATOR_LABELS(3),
        OVX_OPERATOR_LABELS(4),
    };
    static_assert(sizeof labels / sizeof labels[0] == binaryCode(4, 2, 2) + 1,
                  "one label per opcode");
    if (program.code_.empty()) return kNoTree;
    // The variables read in place must all be in the table.
    if (variables_.size() < program.variableCount_) return kUnknownVariable;
    const VariableEntry* variables = variables_.data();
    const Value* constants = program.constants_.data();
    Value* const bottom = program.stack_.data();
    Value* top = bottom;
    const Program::Instruction* ip = program.code_.data();
    goto* labels[ip->code];

end:
    // Field by field: the operators store the fields of their results one
    // by one, and a load spanning two of those stores would wait until both
    // have reached the cache. The empty asm keeps the compiler from merging
    // the loads of the powers into wider ones.
    {
        int angle = bottom->units.angleDimension;
        int length = bottom->units.lengthDimension;
        int time = bottom->units.timeDimension;
        asm("" : "+r"(angle), "+r"(length), "+r"(time));
        number = bottom->number;
        units.angleDimension = angle;
        units.lengthDimension = length;
        units.timeDimension = time;
    }
    return kSuccess;
pushConstant:
    *top++ = constants[ip->left];
    OVX_NEXT;
pushVariable:
    *top++ = variables[ip->left].value;
    OVX_NEXT;
fail:
    return ip->left;
applyFunction:
    OVX_CHECKED(mk::Expressions::applyFunction(ip->left, top[-1], top[-1]));
    OVX_NEXT;
squareRoot:
    OVX_CHECKED(mk::Expressions::squareRoot(top[-1], top[-1]));
    OVX_NEXT;
negate:
    mk::Expressions::negate(top[-1], top[-1]);
    OVX_NEXT;
    OVX_OPERATOR_CODE(0, u'+')
    OVX_OPERATOR_CODE(1, u'-')
    OVX_OPERATOR_CODE(2, u'*')
    OVX_OPERATOR_CODE(3, u'/')
    OVX_OPERATOR_CODE(4, u'^')
}

#undef OVX_OPERATOR_CODE
#undef OVX_BINARY_CODE
#undef OVX_OPERATOR_LABELS
#undef OVX_BINARY_LABEL
#undef OVX_CHECKED
#undef OVX_NEXT

}  // namespace Expressions
}  // namespace mk
