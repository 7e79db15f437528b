// A formula: its text, its parse tree and its variables with their values.
#ifndef OVXMK_EXPRESSIONS_EXPRESSION_H
#define OVXMK_EXPRESSIONS_EXPRESSION_H

#include "expressions/Evaluator.h"
#include "expressions/ParseTree.h"
#include "library/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace mk {
namespace Expressions {

class Expression final : public Object {
public:
    Expression() = default;

    // Forgets text, tree and variables.
    void clear();

    // Replaces text, tree and variables by those of the new text; the text is
    // kept even when it does not parse. kSuccess or the parser's code.
    int initialize(std::u16string_view text);

    bool hasText() const { return hasText_; }
    const std::u16string& text() const { return text_; }
    bool hasTree() const { return root_ != nullptr; }

    int variableCount() const { return static_cast<int>(variables_.size()); }
    // The index of the variable with exactly this name, or -1.
    int variableIndex(std::u16string_view name) const;
    const std::u16string& variableName(int index) const;
    const Value& variableValue(int index) const;
    void setVariableValue(int index, const Value& value) {
        variables_.at(static_cast<std::size_t>(index)).value = value;
    }
    // The same for a valid index (0 <= index < variableCount()), field by
    // field straight into the table, without a temporary value.
    void setVariableValue(int index, double number, const MKExpressionUnits& units) {
        Value& target = variables_[static_cast<std::size_t>(index)].value;
        target.number = number;
        target.units = units;
    }

    // kSuccess with the value, kNoTree without a tree, or the evaluator's
    // negative code.
    int evaluate(Value& result) const { return Expressions::evaluate(program_, variables_, result); }
    // The same, written straight into a number and units (only on success).
    int evaluate(double& number, MKExpressionUnits& units) const {
        return Expressions::evaluate(program_, variables_, number, units);
    }

private:
    bool hasText_ = false;
    std::u16string text_;
    std::unique_ptr<Node> root_;
    Program program_;  // the tree in evaluation order
    VariableTable variables_;
};

}  // namespace Expressions
}  // namespace mk

#endif
