// A formula: its text, its parse tree and its variables.
#include "expressions/Expression.h"

#include "expressions/Parser.h"

#include <new>

namespace mk {
namespace Expressions {

void Expression::clear() {
    hasText_ = false;
    text_.clear();
    root_.reset();
    program_.clear();
    variables_.clear();
}

int Expression::initialize(std::u16string_view text) {
    clear();
    text_.assign(text);
    hasText_ = true;
    const int code = parseFormula(text_, root_, variables_);
    // After a failed parse the program is still empty from clear(), so evaluate() gives kNoTree.
    if (code != kSuccess) return code;
    try {
        program_.compile(*root_, variables_.size());
    } catch (const std::bad_alloc&) {
        // compile() empties the program before it rethrows, so dropping the tree and variables too
        // leaves only the text.
        root_.reset();
        variables_.clear();
        return kOutOfMemory;
    }
    return kSuccess;
}

int Expression::variableIndex(std::u16string_view name) const {
    for (std::size_t i = 0; i < variables_.size(); ++i)
        if (variables_[i].name == name) return static_cast<int>(i);
    return -1;
}

const std::u16string& Expression::variableName(int index) const {
    // An index of -1, as variableIndex() gives for an unknown name, becomes the largest size_t, so
    // at() throws std::out_of_range.
    return variables_.at(static_cast<std::size_t>(index)).name;
}

const Value& Expression::variableValue(int index) const {
    return variables_.at(static_cast<std::size_t>(index)).value;
}

}  // namespace Expressions
}  // namespace mk
