// Exported functions of formulas (sMKExpression).
#include <ovxmk/MKExpressions.h>

#include "expressions/Expression.h"
#include "library/Object.h"
#include "reals/Scalar.h"

#include <string>
#include <typeinfo>
#include <string_view>
#include <utility>
#include <vector>

using mk::Expressions::Expression;
using mk::Expressions::Value;

namespace {

// The type check of a formula handle. Expression is final, so comparing the
// dynamic type accepts exactly what the general check accepts, only faster.
Expression& formulaOf(sMKExpression* handle) {
    return mk::checked<Expression>(handle);
}

mk::Scalar<double>& realOf(sMKReal* handle) {
    return mk::checked<mk::Scalar<double>>(handle);
}

// Tests the pointer before its write member, so a null sink is answered and never dereferenced.
// The callers below turn false into -1.
bool isUsable(const MKTextSink* sink) {
    return sink != nullptr && sink->write != nullptr;
}

// Hands the whole text to the sink in one write.
void writeText(MKTextSink* sink, const std::u16string& text) {
    // The count is in UTF-16 code units and leaves out the terminating zero: "a+b" is handed over
    // as 3.
    sink->write(sink->user, text.c_str(), static_cast<int>(text.size()));
}

int setVariable(Expression& formula, int index, sMKReal* value, const MKExpressionUnits* units) {
    // Null units are refused before the value handle is looked at.
    if (units == nullptr) return -1;
    const double number = realOf(value).value;
    // This range test also catches a negative index handed on by MKSetVariableValueN, so the store
    // below is reached only with an index inside the table.
    if (index < 0 || index >= formula.variableCount()) return -1;
    formula.setVariableValue(index, number, *units);
    return 1;
}

}  // namespace

MK_API sMKExpression* MKCreateExpression() {
    return mk::created<sMKExpression, Expression>();
}

MK_API int MKDestroyExpression(sMKExpression* formula) {
    // Destroying null is allowed and answers 0 without going through the type check.
    if (formula == nullptr) return 0;
    return mk::guarded([&] {
        // The handle passes the type check before the delete. Afterwards it is dangling and must
        // not be used again.
        delete &formulaOf(formula);
        return 0;
    });
}

MK_API int MKCopyExpression(sMKExpression* source, sMKExpression* destination) {
    return mk::guarded([&] {
        const Expression& from = formulaOf(source);
        Expression& to = formulaOf(destination);
        // Take everything from the source first: it may be the destination.
        const bool hasText = from.hasText();
        const std::u16string text = from.text();
        // Values are kept with their names, not their indexes, because each one is looked up again
        // once the destination has its new text.
        std::vector<std::pair<std::u16string, Value>> values;
        values.reserve(static_cast<std::size_t>(from.variableCount()));
        for (int i = 0; i < from.variableCount(); ++i)
            values.emplace_back(from.variableName(i), from.variableValue(i));

        // The destination parses the source's text itself and so builds its own tree and variable
        // table, sharing nothing with the source's.
        if (hasText) to.initialize(text);
        else to.clear();
        // A different number of variables makes the result -1, but the names that do match still
        // get their values: with x and y in the source and only x in the destination, x is set and
        // the call answers -1.
        bool allSet = static_cast<std::size_t>(to.variableCount()) == values.size();
        for (const auto& [name, value] : values) {
            const int index = to.variableIndex(name);
            if (index < 0) allSet = false;
            else to.setVariableValue(index, value);
        }
        return allSet ? 0 : -1;
    });
}

MK_API int MKAreExpressionsEqual(sMKExpression* a, sMKExpression* b) {
    return mk::guarded([&] {
        const Expression& first = formulaOf(a);
        const Expression& second = formulaOf(b);
        // Compares identity, not content: two separate formulas that both read "x+1" are unequal.
        return &first == &second ? 1 : 0;
    });
}

MK_API int MKSerializeExpression(sMKExpression* formula, MKTextSink* sink) {
    return mk::guarded([&] {
        const Expression& f = formulaOf(formula);
        if (!isUsable(sink)) return -1;
        // An empty text is written too and answers 0, where MKGetExpression refuses it with -1.
        writeText(sink, f.text());
        return 0;
    });
}

MK_API int MKParseExpression(sMKExpression* formula, const DEWChar* text, const DEWChar** end) {
    // Set before anything can fail, so a rejected handle leaves the caller's end at the start of
    // the text.
    if (end != nullptr) *end = text;
    return mk::guarded([&] {
        Expression& f = formulaOf(formula);
        if (text == nullptr) return -1;
        const std::u16string_view whole(text);
        f.initialize(whole);
        // The whole text is taken, so the end is the terminating zero: for "x+1" it is text + 3.
        if (end != nullptr) *end = text + whole.size();
        return 0;
    });
}

MK_API int MKInitializeExpression(sMKExpression* formula, const DEWChar* text) {
    return mk::guarded([&] {
        Expression& f = formulaOf(formula);
        if (text == nullptr) {
            // Null text empties the formula and answers 0, the same answer as a text that fails to
            // parse; 1 is kept for a successful parse.
            f.clear();
            return 0;
        }
        return f.initialize(std::u16string_view(text)) == mk::Expressions::kSuccess ? 1 : 0;
    });
}

MK_API int MKGetExpression(sMKExpression* formula, MKTextSink* sink) {
    return mk::guarded([&] {
        const Expression& f = formulaOf(formula);
        // An unusable sink, a formula without text and an empty text share the answer -1, and
        // nothing is written in these cases.
        if (!isUsable(sink) || !f.hasText() || f.text().empty()) return -1;
        writeText(sink, f.text());
        return 1;
    });
}

MK_API int MKGetNumberOfVariables(sMKExpression* formula) {
    return mk::guarded([&] { return formulaOf(formula).variableCount(); });
}

MK_API int MKGetVariableName(sMKExpression* formula, int index, MKTextSink* sink) {
    return mk::guarded([&] {
        const Expression& f = formulaOf(formula);
        if (index < 0 || index >= f.variableCount() || !isUsable(sink)) return -1;
        writeText(sink, f.variableName(index));
        return 1;
    });
}

MK_API int MKGetVariableIndex(sMKExpression* formula, const DEWChar* name) {
    return mk::guarded([&] {
        const Expression& f = formulaOf(formula);
        // Must come before the view is built, since a string view cannot be made from a null
        // pointer.
        if (name == nullptr) return -1;
        return f.variableIndex(std::u16string_view(name));
    });
}

MK_API int MKSetVariableValueN(sMKExpression* formula, const DEWChar* name, sMKReal* value,
                               const MKExpressionUnits* units) {
    return mk::guarded([&] {
        Expression& f = formulaOf(formula);
        if (name == nullptr) return -1;
        // The name is looked up before units and value are examined; an unknown name is then
        // refused by the index test in setVariable.
        return setVariable(f, f.variableIndex(std::u16string_view(name)), value, units);
    });
}

MK_API int MKSetVariableValueI(sMKExpression* formula, int index, sMKReal* value,
                               const MKExpressionUnits* units) {
    return mk::guarded([&] { return setVariable(formulaOf(formula), index, value, units); });
}

MK_API int MKEvaluateExpression(sMKExpression* formula, sMKReal* result, MKExpressionUnits* units) {
    return mk::guarded([&] {
        const Expression& f = formulaOf(formula);
        mk::Scalar<double>& real = realOf(result);
        // Both handles are checked before the units pointer, so a bad handle is noticed first.
        if (units == nullptr) return -1;
        // The result's number and units are written only on success.
        if (f.evaluate(real.value, *units) != mk::Expressions::kSuccess) {
            *units = MKExpressionUnits{0, 0, 0};
            // The evaluator's own code is not passed on: the caller sees -1 and units that are all
            // zero, whatever they held before.
            return -1;
        }
        return 1;
    });
}
