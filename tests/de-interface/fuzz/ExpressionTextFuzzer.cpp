// libFuzzer target: a typed formula and an input count, as the expression
// tool meets them. The text is turned into the kernel's formula and back,
// its inputs listed and renumbered, and both spellings are evaluated over
// that many numbers by an expression instance, as the tool evaluates them.
// Nothing may crash, hang or leak, and the inputs a formula uses come each
// once, in increasing order.
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/InterfaceIds.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BaseObjects.h"
#include "ExpressionText.h"
#include "FuzzInput.h"

extern "C" int InitModule(void*);

namespace {

bool startOnce() {
    static const bool started = DEInitialize(u"h64", nullptr) == 1 &&
                                DELoadModule(u"base", nullptr, nullptr) == 1 && InitModule(nullptr) == 0;
    return started;
}

// The tool's longest formula, with room for what the translation adds.
constexpr std::size_t kLongestText = 1024;

// Evaluates the kernel formula over the numbers as the expression tool does:
// an expression, an instance taking the numbers, and the number it makes.
void evaluate(const std::u16string& formula, const std::vector<sDEObject*>& numbers) {
    sDEObject* expression = DECreateObject(DE_ID_EXPRESSION, nullptr, nullptr);
    sDEObject* instance = DECreateObject(DE_ID_EXPRESSION_INSTANCE, nullptr, nullptr);
    sDEObject* result = DECreateObject(DE_ID_REAL, nullptr, nullptr);
    FUZZ_CHECK(expression != nullptr && instance != nullptr && result != nullptr);
    DEProcessMessage(expression, DE_ID_SET_EXPRESSION, const_cast<DEWChar*>(formula.c_str()));
    DESetAttribute(instance, DE_ID_IN_EXPRESSION, 1, &expression);
    if (!numbers.empty())
        DESetAttribute(instance, DE_ID_IN_OBJECTS, static_cast<int>(numbers.size()),
                       const_cast<sDEObject**>(numbers.data()));
    DESetAttribute(instance, DE_ID_OUT_REAL, 1, &result);
    DEProcessMessage(instance, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(instance, DE_ID_OPERATE, nullptr);
    double value = 0;
    DEProcessMessage(result, DE_ID_GET_REAL_DOUBLE_VALUE, &value);
    DEDestroyObject(instance);
    DEDestroyObject(result);
    DEDestroyObject(expression);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!startOnce()) return 0;
    ovxfuzz::InputReader in(data, size);
    // Any count, the negative and the too large among them.
    const int count = static_cast<int>(static_cast<int8_t>(in.byte()));
    std::u16string text = ovxfuzz::wideText(in.rest(), in.remaining());
    if (text.size() > kLongestText) text.resize(kLongestText);

    const std::u16string formula = de::kernelFormulaOfText(text, count);
    const std::u16string back = de::textOfKernelFormula(formula);
    const std::vector<int> used = de::inputsUsedByKernelFormula(formula);
    for (std::size_t i = 0; i < used.size(); ++i) FUZZ_CHECK(used[i] >= 0 && (i == 0 || used[i - 1] < used[i]));
    // Dropping every other input, as the tool compacts its inputs.
    std::vector<int> renumber(used.empty() ? 0 : static_cast<std::size_t>(std::min(used.back(), 64)) + 1, -1);
    int next = 0;
    for (std::size_t i = 0; i < used.size(); i += 2)
        if (used[i] < static_cast<int>(renumber.size())) renumber[static_cast<std::size_t>(used[i])] = next++;
    const std::u16string compacted = de::renumberKernelFormula(formula, renumber);
    const std::u16string retyped = de::textOfKernelFormula(compacted);

    std::vector<sDEObject*> numbers;
    const int inputs = std::clamp(count, 0, de::kMaxExpressionInputs);
    for (int i = 0; i < inputs; ++i) numbers.push_back(ovxtest::makeReal(nullptr, 0.5 + i));
    evaluate(formula, numbers);
    evaluate(de::kernelFormulaOfText(back, count), numbers);
    evaluate(de::kernelFormulaOfText(retyped, next), numbers);
    for (sDEObject* number : numbers) DEDestroyObject(number);
    return 0;
}
