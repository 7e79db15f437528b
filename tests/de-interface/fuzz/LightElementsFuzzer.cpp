// libFuzzer target: arbitrary texts in the four value elements of a light.
// Every answer must be 0 or 1; a light that read its elements writes them so
// that they read back to the same values (zeros keep no sign in the file).
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DELights.h>
#include <ovxinterface/InterfaceIds.h>

#include <cmath>
#include <cstring>
#include <string>

#include "FuzzInput.h"

extern "C" int InitModule(void*);

namespace {

constexpr int kElements[] = {DE_ID_POSITION, DE_ID_SPECULAR, DE_ID_DIFFUSE, DE_ID_AMBIENT};

bool startOnce() {
    static const bool started = DEInitialize(u"h64", nullptr) == 1 &&
                                DELoadModule(u"base", nullptr, nullptr) == 1 &&
                                DELoadModule(u"geometry3", nullptr, nullptr) == 1 && InitModule(nullptr) == 0;
    return started;
}

// The bytes as ASCII-range UTF-16 (tuples are ASCII); a NUL ends the text.
std::u16string text(const uint8_t* data, size_t size) {
    std::u16string out;
    for (size_t i = 0; i < size && data[i] != 0; ++i) out.push_back(data[i]);
    return out;
}

bool isLightElement(int id) {
    for (int element : kElements)
        if (element == id) return true;
    return false;
}

int parse(sDEObject* light, int id, const std::u16string& value) {
    sDETreeRep* element = DECreateTreeRep(id, value.c_str());
    const int answer = DEProcessMessage(light, DE_ID_PARSE_VALUE_ELEMENT, element);
    DEDestroyTreeRep(element);
    return answer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!startOnce() || size < 1) return 0;
    sDEObject* light = DECreateObject(DE_ID_LIGHT, nullptr, nullptr);
    FUZZ_CHECK(light != nullptr);
    // The first byte picks the element; the rest, split at NULs, are texts.
    const int id = kElements[data[0] % 4];
    for (size_t start = 1; start <= size;) {
        size_t end = start;
        while (end < size && data[end] != 0) ++end;
        const int answer = parse(light, id, text(data + start, end - start));
        FUZZ_CHECK(answer == 0 || answer == 1);
        start = end + 1;
    }
    DELightValueInfo before;
    FUZZ_CHECK(DEProcessMessage(light, DE_ID_GET_LIGHT_VALUE, &before) == 1);

    DESetObjectStateBits(light, DE_STATE_DEFINED, DE_STATE_DEFINED);
    sDETreeRep* saved = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    FUZZ_CHECK(DEProcessMessage(light, DE_ID_SERIALIZE_VALUE_ELEMENTS, saved) >= 0);
    sDEObject* copy = DECreateObject(DE_ID_LIGHT, nullptr, nullptr);
    for (sDETreeRep* child = saved->child; child != nullptr; child = child->next) {
        if (child->text == nullptr || !isLightElement(child->elementId)) continue;
        FUZZ_CHECK(DEProcessMessage(copy, DE_ID_PARSE_VALUE_ELEMENT, child) == 1);
    }
    DEDestroyTreeRep(saved);
    DELightValueInfo after;
    FUZZ_CHECK(DEProcessMessage(copy, DE_ID_GET_LIGHT_VALUE, &after) == 1);
    const float* a = &before.position[0];
    const float* b = &after.position[0];
    for (int i = 0; i < 16; ++i) FUZZ_CHECK((std::isnan(a[i]) && std::isnan(b[i])) || a[i] == b[i]);
    DEDestroyObject(copy);
    DEDestroyObject(light);
    return 0;
}
