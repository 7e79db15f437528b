// Feeds arbitrary wide text to the parsers of space conics, circle-arc
// parameters and quadric parameters, and writes back what they read. The
// input bytes are taken as UTF-16 units and copied into a buffer of exactly
// that size plus the terminator, so any read past the zero shows.
#include <ovxmk/MKConics.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKValueTexts.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

void sink(void*, const DEWChar*, int) {}

// A parse answers 0 with *end inside the text, or -1 with *end at its start.
void checkEnd(int result, const DEWChar* text, const DEWChar* end, size_t units) {
    if (result == 0 && (end < text || end > text + units)) __builtin_trap();
    if (result == -1 && end != text) __builtin_trap();
    if (result != 0 && result != -1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t units = size / 2;
    std::unique_ptr<DEWChar[]> text(new DEWChar[units + 1]);
    if (units > 0) std::memcpy(text.get(), data, units * 2);
    text[units] = 0;
    const DEWChar* t = text.get();
    MKTextSink out{sink, nullptr};

    sMKConic3* conic = MKCreateConic3();
    const DEWChar* end = nullptr;
    int result = MKParseConic3(conic, t, &end);
    checkEnd(result, t, end, units);
    if (result == 0) MKSerializeConic3(conic, &out);
    MKDestroyConic3(conic);

    sMKCircleArcParameter3* arc = MKCreateCircleArcParameter3();
    result = MKParseCircleArcParameter3(arc, t, &end);
    checkEnd(result, t, end, units);
    if (result == 0 && MKSerializeCircleArcParameter3(arc, &out) != 0) __builtin_trap();
    MKDestroyCircleArcParameter3(arc);

    sMKQuadricParameter3* parameter = MKCreateQuadricParameter3();
    result = MKParseQuadricParameter3(parameter, t, &end);
    checkEnd(result, t, end, units);
    if (result == 0 && MKSerializeQuadricParameter3(parameter, &out) != 0) __builtin_trap();
    MKDestroyQuadricParameter3(parameter);
    return 0;
}
