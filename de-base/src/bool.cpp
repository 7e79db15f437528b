// The bool class: one boolean word, saved as "true" or "false".
#include <ovxde/DEValueText.h>

#include "WordValueClass.h"

namespace {

struct BoolKind {
    static constexpr int kClassId = DE_ID_BOOL;
    static constexpr int kGetMessage = DE_ID_GET_BOOL_VALUE;
    static constexpr int kSetMessage = DE_ID_SET_BOOL_VALUE;
    static constexpr int kGetAnswer = 0;

    static int parse(const DEWChar* text, int* value) { return DEParseBool(text, nullptr, value); }
    static std::u16string text(int value) { return value != 0 ? u"true" : u"false"; }
    // Any word other than 0 is true; a change of truth is stored as 1 or 0.
    static int store(int& word, int value) {
        const int truth = value != 0 ? 1 : 0;
        if (truth != (word != 0 ? 1 : 0)) word = truth;
        return 0;
    }
};

}  // namespace

int de::registerBoolClass() {
    return WordValueClass<BoolKind>::registerClass();
}
