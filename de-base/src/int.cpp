// The int class (and layer, registered with the same procedure): one 32-bit
// integer, saved in decimals.
#include <ovxde/DEValueText.h>

#include "WordValueClass.h"

namespace {

struct IntKind {
    static constexpr int kClassId = DE_ID_INT;
    static constexpr int kGetMessage = DE_ID_GET_INT_VALUE;
    static constexpr int kSetMessage = DE_ID_SET_INT_VALUE;
    static constexpr int kGetAnswer = 1;

    static int parse(const DEWChar* text, int* value) { return DEParseInt(text, nullptr, value); }
    static std::u16string text(int value) { return de::decimalText(value); }
    // 1 when the value changed, 0 when it was the same.
    static int store(int& word, int value) {
        if (value == word) return 0;
        word = value;
        return 1;
    }
};

}  // namespace

int de::registerIntClass() {
    return WordValueClass<IntKind>::registerClass();
}
