// Feeds arbitrary wide text to the value-text parsers and the Base64 reader.
// The input bytes are taken as UTF-16 units and copied into a buffer of
// exactly that size plus the terminator, so any read past the zero shows.
#include <ovxde/DEValueText.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

void sink(void*, const DEWChar*, int) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t units = size / 2;
    std::unique_ptr<DEWChar[]> text(new DEWChar[units + 1]);
    if (units > 0) std::memcpy(text.get(), data, units * 2);
    text[units] = 0;
    const DEWChar* t = text.get();
    const DEWChar* end = nullptr;

    int i = 0;
    double d = 0;
    unsigned bits = 0;
    DEParseInt(t, &end, &i);
    DEParseDouble(t, &end, &d);
    DEParseBool(t, &end, &i);
    DEParseWord(t, &end, u"visible");
    DEParseIdentifier(t, &end);
    DESkipSpaces(t, &end);
    static const DEWChar* const names[] = {u"locked", u"no_display", nullptr, u"hidden", u"x"};
    if (DEParseBitset(t, &end, 5, names, &bits) == 1) {
        sDEOutStream out{sink, nullptr};
        DESerializeBitset(bits, 5, names, &out);
    }

    const int length = DECheckBase64Data(t);
    if (length > 0 && length <= (1 << 20)) {
        std::unique_ptr<unsigned char[]> buffer(new unsigned char[static_cast<size_t>(length)]);
        const int read = DEReadBase64Data(t, length, buffer.get(), &end);
        if (read < 0 || read > length) __builtin_trap();
        sDEOutStream out{sink, nullptr};
        DEWriteBase64Data(read, buffer.get(), &out);
    }
    // Capacity smaller than the data: stops within a group.
    unsigned char small[5];
    if (DEReadBase64Data(t, 5, small, &end) > 5) __builtin_trap();
    return 0;
}
