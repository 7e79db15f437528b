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
// which may be one of them.

inline __attribute__((always_inline)) int addOrSubtract(char16_t op, const Value& l, const Value& r, Value& result) {
    double a = l.number;
    double b = r.number;
    MKExpressionUnits units = kNoUnits;
    if (isAngle(l) && isAngle(r)) {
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
    if (isDimensional(l)) {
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
        y = -x;
        units = argument.units;
        break;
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
        if (x < 0.0) return kFunctionFailed;
        y = std::sqrt(x);
        if (argument.units.angleDimension == 0 && argument.units.lengthDimension % 2 == 0 &&
            argument.units.timeDimension % 2 == 0) {
            units.lengthDimension = argument.units.lengthDimension / 2;
            units.timeDimension = argument.units.timeDimension / 2;
        }
        break;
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

// The operator dispatch, inlined into the evaluation loop.
inline __attribute__((always_inline)) int combine(char16_t op, const Value& left,
                                                  const Value& right, Value& result) {
    switch (op) {
    case u'+':
    case u'-':
        return addOrSubtract(op, left, right, result);
    case u'*':
        return multiply(left, right, result);
    case u'/':
        return divide(left, right, result);
    case u'^':
        return power(left, right, result);
    default:
        return kOperatorFailed;
    }
}

}  // namespace

int applyOperator(char16_t op, const Value& left, const Value& right, Value& result) {
    return combine(op, left, right, result);
}

void Program::clear() {
    code_.clear();
    stack_.clear();
}

void Program::compile(const Node& root) {
    clear();
    try {
        append(root, 1);
    } catch (...) {
        // never keep half a program
        clear();
        throw;
    }
}

// Operands come before their operator; depth is the number of values on the
// stack once the node's value is pushed.
void Program::append(const Node& node, std::size_t depth) {
    if (stack_.size() < depth) stack_.resize(depth);
    Instruction instruction;
    switch (node.kind) {
    case NodeKind::Constant:
        instruction.step = Step::PushConstant;
        instruction.constant = node.constant;
        break;
    case NodeKind::Variable:
        instruction.step = Step::PushVariable;
        instruction.variable = node.variable;
        break;
    case NodeKind::Function:
        append(*node.left, depth);
        instruction.step = Step::Function;
        instruction.function = node.function;
        break;
    case NodeKind::Operator:
        append(*node.left, depth);
        instruction.op = node.op;
        if (node.right->kind == NodeKind::Constant) {
            instruction.step = Step::OperatorWithConstant;
            instruction.constant = node.right->constant;
        } else if (node.right->kind == NodeKind::Variable) {
            instruction.step = Step::OperatorWithVariable;
            instruction.variable = node.right->variable;
        } else {
            append(*node.right, depth + 1);
            instruction.step = Step::Operator;
        }
        break;
    }
    code_.push_back(instruction);
}

// One pass over the instructions. The operands are read in the order of the
// tree (left before right), so the failures come in the same order as in a
// walk of the tree.
int evaluate(const Program& program, const VariableTable& variables, Value& result) {
    using Step = Program::Step;
    if (program.code_.empty()) return kNoTree;
    Value* stack = program.stack_.data();
    const std::size_t count = variables.size();
    std::size_t size = 0;
    for (const Program::Instruction& instruction : program.code_) {
        switch (instruction.step) {
        case Step::PushConstant:
            stack[size++] = instruction.constant;
            break;
        case Step::PushVariable:
            if (static_cast<std::size_t>(instruction.variable) >= count) return kUnknownVariable;
            stack[size++] = variables[static_cast<std::size_t>(instruction.variable)].value;
            break;
        case Step::Function: {
            const int code = applyFunction(instruction.function, stack[size - 1], stack[size - 1]);
            if (code != kSuccess) return code;
            break;
        }
        case Step::Operator: {
            const int code =
                combine(instruction.op, stack[size - 2], stack[size - 1], stack[size - 2]);
            if (code != kSuccess) return code;
            --size;
            break;
        }
        case Step::OperatorWithConstant: {
            const int code =
                combine(instruction.op, stack[size - 1], instruction.constant, stack[size - 1]);
            if (code != kSuccess) return code;
            break;
        }
        case Step::OperatorWithVariable: {
            if (static_cast<std::size_t>(instruction.variable) >= count) return kUnknownVariable;
            const int code = combine(instruction.op, stack[size - 1],
                                     variables[static_cast<std::size_t>(instruction.variable)].value,
                                     stack[size - 1]);
            if (code != kSuccess) return code;
            break;
        }
        }
    }
    result = stack[0];
    return kSuccess;
}

}  // namespace Expressions
}  // namespace mk
