// Feeds arbitrary bytes to the bitmap decoder: byte 0 even, the rest as the
// bytes of a PNG file; odd, the rest as png_data text (one character per
// byte). Whatever decodes is written back as png_data and must decode to
// the same pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PngCoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    de::BitmapPixels bitmap{};
    bool decoded = false;
    if ((data[0] & 1) == 0) {
        de::MemoryByteSource source(data + 1, size - 1);
        decoded = de::decodeBitmapPng(source, bitmap);
    } else {
        std::u16string text(data + 1, data + size);
        for (char16_t& c : text)
            if (c == 0) c = u' ';
        decoded = de::decodeBitmapPngText(text.c_str(), bitmap);
    }
    if (decoded) {
        std::u16string text;
        bool encoded = false;
        {
            de::Base64WriteBuffer out(text);
            encoded = de::encodeBitmapPng(bitmap, out);
        }
        de::BitmapPixels again{};
        if (!encoded || !de::decodeBitmapPngText(text.c_str(), again) || again.width != bitmap.width ||
            again.height != bitmap.height ||
            std::memcmp(again.pixels, bitmap.pixels, static_cast<size_t>(bitmap.byteSize)) != 0)
            std::abort();
        de::freeBitmapPixels(again);
    }
    de::freeBitmapPixels(bitmap);
    return 0;
}
