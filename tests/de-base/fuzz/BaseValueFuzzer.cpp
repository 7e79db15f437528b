// Feeds arbitrary text to parse_value_element of each base value class and
// to the font reader, and arbitrary doubles and exact tuples to the number,
// coordinate and equation texts. The engine runs with the real kernel from
// the program's folder; the base module is linked in and started directly.
//
// Input: byte 0 picks the target, byte 1 the element; the rest is either
// UTF-16 text (copied into a buffer of exactly its size plus the
// terminator) or, for the number texts, doubles and ints.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/NumberText.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

extern "C" int InitModule(void*);

namespace {

constexpr int kFuzzContainer = 9450;

int containerProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    return object_proc(object, message, argument);
}

sDEObject* root = nullptr;

const int kValueClasses[] = {DE_ID_BOOL,   DE_ID_INT,  DE_ID_LAYER,      DE_ID_COLOR,
                             DE_ID_STRING, DE_ID_REAL, DE_ID_EXPRESSION, DE_ID_TEXT,
                             DE_ID_REF,    DE_ID_SEQ,  DE_ID_SEQ_ELEMENT};
const int kElements[] = {
    DE_ID_VALUE,          DE_ID_STATE,       DE_ID_LABEL,      DE_ID_ANGLE_DIMENSION, DE_ID_LENGTH_DIMENSION,
    DE_ID_TIME_DIMENSION, DE_ID_FONT_FAMILY, DE_ID_FONT_POINT, DE_ID_FONT_STYLE};

template <class T>
T take(const uint8_t*& data, size_t& size) {
    T value{};
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    return value;
}

void fuzzNumberTexts(const uint8_t* data, size_t size) {
    std::u16string text;
    double numbers[6];
    for (double& x : numbers) x = take<double>(data, size);
    int exact[4];
    for (int& k : exact) k = take<int>(data, size);
    int precision = take<int8_t>(data, size);
    bool flag = (take<uint8_t>(data, size) & 1) != 0;
    char16_t separator = take<char16_t>(data, size);
    de::appendDecimalValueText(text, numbers[0], precision, flag, !flag, separator, u'x', precision);
    de::appendExactValueText(text, exact, flag, !flag, u'y', exact[0] % 5);
    double point[4] = {numbers[0], numbers[1], numbers[2], numbers[3]};
    de::appendPointCoordinatesText(text, separator, point, precision, flag, u'.', !flag);
    de::appendPlaneEquationText(point, text, precision, flag, separator);
    de::appendLineEquationText(text, numbers, precision, flag, separator);
    de::appendSphereEquationText(text, numbers[0], numbers[1], numbers[2], precision, flag, separator,
                                 numbers[3]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A run without the engine would test nothing.
    if (DEInitialize(u"h64", nullptr) != 1 || InitModule(nullptr) != 0 ||
        DERegisterClass(kFuzzContainer, DE_ID_OBJECT, 0, &containerProc) != 1)
        std::abort();
    root = DECreateObject(kFuzzContainer, nullptr, nullptr);
    if (root == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (root == nullptr || size < 2) return 0;
    const uint8_t target = data[0];
    const int elementId = kElements[data[1] % (sizeof kElements / sizeof kElements[0])];
    data += 2;
    size -= 2;
    const size_t classCount = sizeof kValueClasses / sizeof kValueClasses[0];
    if (target % (classCount + 2) == classCount + 1) {
        fuzzNumberTexts(data, size);
        return 0;
    }

    const size_t units = size / 2;
    std::unique_ptr<DEWChar[]> text(new DEWChar[units + 1]);
    if (units > 0) std::memcpy(text.get(), data, units * 2);
    text[units] = 0;
    sDETreeRep* element = DECreateTreeRep(elementId, text.get());

    if (target % (classCount + 2) == classCount) {
        DEFontInfo font{nullptr, 0, 0};
        de::parseFont(&font, element);
        sDETreeRep* written = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        de::serializeFont(&font, written);
        DEDestroyTreeRep(written);
        delete[] font.family;
    } else {
        sDEObject* object = DECreateObject(kValueClasses[target % (classCount + 2)], root, nullptr);
        if (object != nullptr) {
            DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, element);
            sDETreeRep* written = DECreateTreeRep(DE_ID_OBJECT, nullptr);
            DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, written);
            DEDestroyTreeRep(written);
            DEDestroyObject(object);
        }
    }
    DEDestroyTreeRep(element);
    return 0;
}
