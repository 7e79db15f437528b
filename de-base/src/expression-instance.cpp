// The expression_instance relation: evaluates a formula over input objects
// into a real.
#include <ovxbase/DEValues.h>

#include <charconv>
#include <string>
#include <vector>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"
#include "RelationSupport.h"

namespace de {

namespace {

// Computes a real number from a formula whose variables name facets of input objects, and presents
// that formula as text. operate is the main path: it finds the output, formula and inputs, lets
// setVariables load each variable through parseVariable, has the math kernel write the result into
// the output and then tells the observers. doesBelongTo compares two relations by expression and
// inputs. The text side consists of describe, which turns variables into letters, and of
// setTextFacet and canEditTextFacet, which deal with constant formulas only.
// expression_instance_proc ties these to their messages and leaves the rest to baseProc, set at
// registration.
DEMessageProc baseProc = nullptr;

// A variable name: "$" + index [+ "." + facet].
struct Variable {
    // Position in the list of input objects, counted from 0.
    int index;
    // Becomes "x" when the name has no facet part.
    std::u16string facet;
};

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// "$12" gives index 12 and facet "x", "$3.y" gives 3 and "y". "$", "$3." and "$3y" are refused.
// After a refusal the variable may already be partly filled, so it must not be used.
bool parseVariable(const std::u16string& name, Variable* variable) {
    if (name.size() < 2 || name[0] != u'$' || !isDigit(name[1])) return false;
    size_t i = 1;
    long long index = 0;
    while (i < name.size() && isDigit(name[i])) {
        index = index * 10 + (name[i] - u'0');
        // Checked after each digit, so neither the sum nor the later cast to int can overflow,
        // however long the number is.
        if (index > 1000000) return false;
        ++i;
    }
    variable->index = static_cast<int>(index);
    variable->facet = u"x";
    if (i == name.size()) return true;
    if (name[i] != u'.' || i + 1 == name.size()) return false;
    variable->facet = name.substr(i + 1);
    return true;
}

// Null if either the attribute or its formula is missing. The callers here only borrow the handle
// and do not destroy it.
sMKExpression* expressionOf(sDEObject* relation) {
    sDEObject* expression = DELookupAttributeElement(relation, DE_ID_IN_EXPRESSION, 0, 1, DE_ID_EXPRESSION);
    return expression != nullptr ? getMKExpression(expression) : nullptr;
}

std::u16string variableName(sMKExpression* formula, int j) {
    TextStream name;
    OVX_MK(MKGetVariableName)(formula, j, name.sink());
    return name.text;
}

// Sets every variable of the formula from the inputs. 1 all set, 0 a value
// is undefined or infinite, -1 a failure.
int setVariables(sMKExpression* formula, const std::vector<sDEObject*>& inputs) {
    // One scratch number serves all variables in turn. Once it exists, the loop must be left by
    // break and not by return, or the destroy call at the end would be skipped.
    sMKReal* value = OVX_MK(MKCreateReal)();
    if (value == nullptr) return -1;
    int answer = 1;
    const int count = OVX_MK(MKGetNumberOfVariables)(formula);
    // A value that does not exist sets the answer to 0 but lets the loop go on, so a later failure
    // can still turn it into -1.
    for (int j = 0; j < count && answer >= 0; ++j) {
        Variable variable;
        // With two inputs, "$0" and "$1" pass, while "$2" fails here before it can index past the
        // end.
        if (!parseVariable(variableName(formula, j), &variable) ||
            variable.index >= static_cast<int>(inputs.size())) {
            answer = -1;
            break;
        }
        DEGetRealFacetInfo info{variable.facet.c_str(), value, 0, 0, 0, 0};
        if (DEProcessMessage(inputs[static_cast<size_t>(variable.index)], DE_ID_GET_REAL_FACET, &info) <= 0) {
            answer = -1;
            break;
        }
        if (info.state != MK_STATE_EXIST) answer = 0;
        // The dimensions travel with the number, so the kernel can work out the units of the
        // result as well.
        MKExpressionUnits units{info.angleDimension, info.lengthDimension, info.timeDimension};
        if (OVX_MK(MKSetVariableValueI)(formula, j, value, &units) < 1) answer = -1;
    }
    OVX_MK(MKDestroyReal)(value);
    return answer;
}

// The answer is 0 whatever happens; success shows only in the output's state. A missing formula,
// kernel or input, or a failed evaluation, leaves the output with an undefined state, so that no
// stale result passes for a current one.
int operate(sDEObject* relation) {
    sDEObject* out = DELookupAttributeElement(relation, DE_ID_OUT_REAL, 0, 0, DE_ID_REAL);
    if (out == nullptr) return 0;
    sMKExpression* formula = expressionOf(relation);
    bool ok = formula != nullptr && DEGetMathKernelInstance() != nullptr;
    std::vector<sDEObject*> inputs;
    const int count = DEGetAttributeSize(relation, DE_ID_IN_OBJECTS);
    for (int i = 0; i < count && ok; ++i) {
        sDEObject* input = DELookupAttributeElement(relation, DE_ID_IN_OBJECTS, i, 1, 0);
        // The null is still pushed, but ok stops the loop and keeps setVariables from seeing the
        // list.
        if (input == nullptr) ok = false;
        inputs.push_back(input);
    }
    int state = MK_STATE_UNDEFINED;
    // Both 0 and -1 end here: a value that does not exist is treated like a failure.
    if (ok && setVariables(formula, inputs) == 1) {
        // The kernel writes straight into the number owned by the output, so there is no result to
        // copy. Without a handle the evaluation counts as failed.
        void* handle = nullptr;
        DEProcessMessage(out, DE_ID_GET_MK_HANDLE, &handle);
        MKExpressionUnits units{0, 0, 0};
        const int evaluated =
            handle != nullptr ? OVX_MK(MKEvaluateExpression)(formula, static_cast<sMKReal*>(handle), &units)
                              : -1;
        DERealUnitsValueInfo realUnits{units.angleDimension, units.lengthDimension, units.timeDimension};
        DEProcessMessage(out, DE_ID_SET_REAL_UNITS_VALUE, &realUnits);
        state = evaluated > 0 ? MK_STATE_EXIST : MK_STATE_UNDEFINED;
    }
    // Units and state have to be stored before the notification, or observers would read the new
    // number with old ones. The defined bit is set even when the state is undefined.
    DEProcessMessage(out, DE_ID_SET_REAL_STATE_VALUE, &state);
    setDefinedAndNotify(out, true);
    return 0;
}

// Tells whether the real is controlled by an equivalent relation: same expression object and the
// same inputs in the same order. Order matters because variables refer to inputs by position:
// "$0-$1" over A and B is not the same as over B and A.
int doesBelongTo(sDEObject* relation, sDEObject* real) {
    sDEObject* other = real != nullptr ? DEGetControllingRelation(real) : nullptr;
    if (other == nullptr || DEIsA(other, DE_ID_EXPRESSION_INSTANCE) <= 0) return 0;
    sDEObject* expression = DELookupAttributeElement(relation, DE_ID_IN_EXPRESSION, 0, 1, 0);
    if (expression == nullptr || expression != DELookupAttributeElement(other, DE_ID_IN_EXPRESSION, 0, 1, 0))
        return 0;
    const int count = DEGetAttributeSize(relation, DE_ID_IN_OBJECTS);
    if (count != DEGetAttributeSize(other, DE_ID_IN_OBJECTS)) return 0;
    for (int i = 0; i < count; ++i) {
        if (attributeObject(relation, DE_ID_IN_OBJECTS, i) != attributeObject(other, DE_ID_IN_OBJECTS, i))
            return 0;
    }
    return 1;
}

// The result is markup, so a "<" from the formula must not be read as the start of a tag.
void appendEscaped(std::u16string& out, char16_t c) {
    switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        default:
            out += c;
    }
}

bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

std::u16string decimal(int value) {
    // A 32-bit int needs 11 characters at most, sign included. to_chars adds no terminating zero,
    // so result.ptr marks the end.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

// The formula with its variables as letters (anchors to the inputs that have
// an id). *rewritten tells whether a variable was met.
std::u16string describeFormula(sDEObject* relation, const std::u16string& formula, bool* rewritten) {
    // For inputs without ids, "$0.x+$1*2" becomes "a<sub>x</sub>+b*2".
    std::u16string out;
    *rewritten = false;
    size_t i = 0;
    while (i < formula.size()) {
        const char16_t c = formula[i];
        if (c != u'$' || i + 1 >= formula.size() || !isDigit(formula[i + 1])) {
            appendEscaped(out, c);
            ++i;
            continue;
        }
        size_t j = i + 1;
        long long k = 0;
        while (j < formula.size() && isDigit(formula[j])) {
            // The number stops growing once it reaches a million, which prevents overflow, while j
            // still moves past the remaining digits.
            if (k < 1000000) k = k * 10 + (formula[j] - u'0');
            ++j;
        }
        // There are only 26 letters, so "$26" is copied unchanged and does not count as rewritten.
        if (k >= 26) {
            for (; i < j; ++i) appendEscaped(out, formula[i]);
            continue;
        }
        std::u16string letter(1, static_cast<char16_t>(u'a' + k));
        // Only a facet of a single letter becomes a subscript. With "$0.xy" the letter stands
        // alone and ".xy" follows as ordinary text, because j still points at the dot.
        if (j + 1 < formula.size() && formula[j] == u'.' && isLetter(formula[j + 1]) &&
            (j + 2 >= formula.size() || !isLetter(formula[j + 2]))) {
            letter += u"<sub>";
            letter += formula[j + 1];
            letter += u"</sub>";
            j += 2;
        }
        *rewritten = true;
        sDEObject* input = attributeObject(relation, DE_ID_IN_OBJECTS, static_cast<int>(k));
        const int id = input != nullptr ? DEGetID(input) : 0;
        // An id of 0 stands for no id or no input; the letter then appears without an anchor.
        if (id != 0) {
            std::u16string anchor =
                u"<zkanchor index=" + decimal(id) + u" facet=parent>" + letter + u"</zkanchor>";
            // The colour goes around the finished anchor when the label containing the input is
            // highlighted.
            sDEObject* label = getFirstContainingLabel(input);
            if (label != nullptr && DEGetObjectStateBits(label, DE_STATE_HIGHLIGHTED) > 0)
                anchor = u"<font color=#0000FF>" + anchor + u"</font>";
            out += anchor;
        } else {
            out += letter;
        }
        i = j;
    }
    return out;
}

// Without a formula or a kernel the description is empty, but the answer is still 1.
int describe(sDEObject* relation, DEGetTextFacetInfo* info) {
    sDEObject* expression = DELookupAttributeElement(relation, DE_ID_IN_EXPRESSION, 0, 0, DE_ID_EXPRESSION);
    sMKExpression* formula = expression != nullptr ? getMKExpression(expression) : nullptr;
    TextStream text;
    if (formula != nullptr && DEGetMathKernelInstance() != nullptr)
        OVX_MK(MKGetExpression)(formula, text.sink());
    bool rewritten = false;
    std::u16string description = describeFormula(relation, text.text, &rewritten);
    // The surrounding sentence is meant for formulas with variables. If the string cannot be found
    // or filled in, the bare description is kept.
    if (rewritten) {
        std::u16string frame;
        if (appendStringValue(relation, u"ei_description_string", frame) &&
            setStringArg(frame, 0, description.c_str()))
            description = frame;
    }
    if (info->out != nullptr && info->out->write != nullptr)
        info->out->write(info->out->user, description.data(), static_cast<int>(description.size()));
    return 1;
}

// Square-root signs become sqrt calls: "√(" gives "sqrt(", "√2.5" "sqrt(2.5)".
std::u16string replaceRootSigns(const DEWChar* text) {
    std::u16string in(text), out;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != u'\u221A') {
            out += in[i];
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == u'(') {
            // The bracket is not consumed; the next round copies it, so the text's own closing
            // bracket ends the call.
            out += u"sqrt";
            continue;
        }
        size_t j = i + 1;
        while (j < in.size() && (isDigit(in[j]) || in[j] == u'.')) ++j;
        // A root sign with no number after it, as in "√x", stays as it is.
        if (j > i + 1) {
            out += u"sqrt(" + in.substr(i + 1, j - i - 1) + u")";
            // The loop's own ++i then lands on the first character after the number.
            i = j - 1;
        } else {
            out += in[i];
        }
    }
    return out;
}

// Accepts a new formula only for the facet "x" and only if it evaluates to a constant, so "√(9)+1"
// is tried and stored as "sqrt(9)+1". Each refusal answers 0 and leaves the expression as it was.
int setTextFacet(sDEObject* relation, const DESetTextFacetInfo* info) {
    if (info->facet == nullptr || std::u16string_view(info->facet) != u"x" || info->text == nullptr) return 0;
    sDEObject* expression = DELookupAttributeElement(relation, DE_ID_IN_EXPRESSION, 0, 0, DE_ID_EXPRESSION);
    if (expression == nullptr || DEGetMathKernelInstance() == nullptr) return 0;
    const std::u16string text = replaceRootSigns(info->text);
    sMKReal* value = OVX_MK(MKCreateReal)();
    if (value == nullptr) return 0;
    double check = 0.0;
    const bool constant = evaluateExpressionToReal(text.c_str(), value) == 1 &&
                          OVX_MK(MKGetRealDoubleValue)(value, &check) >= 0;
    // Released before the result is tested, so both outcomes free it.
    OVX_MK(MKDestroyReal)(value);
    if (!constant) return 0;
    // The argument points into the local text, which ends with this function.
    return DEProcessMessage(expression, DE_ID_SET_EXPRESSION, const_cast<char16_t*>(text.c_str())) > 0 ? 1
                                                                                                       : 0;
}

// Mirrors setTextFacet: a formula with variables describes a dependency on inputs, and typing a
// constant over it would lose that.
int canEditTextFacet(sDEObject* relation, const DEWChar* facet) {
    if (facet == nullptr || std::u16string_view(facet) != u"x") return 0;
    sMKExpression* formula = expressionOf(relation);
    return formula != nullptr && OVX_MK(MKGetNumberOfVariables)(formula) == 0 ? 1 : 0;
}

int expression_instance_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_REAL);
            DELinkInputAttribute(object, DE_ID_IN_EXPRESSION);
            DELinkInputAttribute(object, DE_ID_IN_OBJECTS);
            return baseProc(object, message, argument);
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            const int answer = acceptsAttribute(
                argument, {{DE_ID_IN_EXPRESSION, 1}, {DE_ID_IN_OBJECTS, -1}, {DE_ID_OUT_REAL, 1}});
            // A negative answer means the attribute is not settled by this list, so the base class
            // decides.
            return answer >= 0 ? answer : baseProc(object, message, argument);
        }
        case DE_ID_OPERATE:
            return operate(object);
        case DE_ID_DOES_BELONG_TO:
            return doesBelongTo(object, static_cast<sDEObject*>(argument));
        case DE_ID_CAN_EDIT_TEXT_FACET:
            return canEditTextFacet(object, static_cast<const DEWChar*>(argument));
        case DE_ID_GET_TEXT_FACET: {
            auto* info = static_cast<DEGetTextFacetInfo*>(argument);
            if (info == nullptr) return -1;
            const std::u16string_view facet = info->facet != nullptr ? info->facet : u"";
            if (facet == u"type") {
                // 10 is the length of "expression" and has to change together with the word.
                if (info->out != nullptr && info->out->write != nullptr)
                    info->out->write(info->out->user, u"expression", 10);
                return 1;
            }
            if (facet == u"desc") return describe(object, info);
            return baseProc(object, message, argument);
        }
        case DE_ID_SET_TEXT_FACET:
            return argument ? setTextFacet(object, static_cast<const DESetTextFacetInfo*>(argument)) : -1;
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

int registerExpressionInstanceClass() {
    // The data size is 0: the relation keeps nothing of its own and reads its attributes afresh
    // for each message.
    return registerBaseClass(DE_ID_EXPRESSION_INSTANCE, DE_ID_OBJECT, 0,
                             &guardedProc<&expression_instance_proc>, &baseProc);
}

}  // namespace de
