// Base64 (RFC 4648 alphabet, "=" as pad) for byte data inside documents.
#include "Writers.h"

#include <ovxde/DEValueText.h>

#include <climits>
#include <cstdint>

namespace de {

namespace {

// Checks, decodes and encodes base64 held as wide text. The check is strict and yields the exact
// decoded size, which a caller can use to size the buffer for the reader. The reader is lenient:
// it skips foreign characters and reports where it stopped. The writer emits one padded quad for
// every three input bytes.
constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The 6-bit value of an alphabet character, -1 for "=", -2 for anything else.
int base64Value(DEWChar c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    if (c == u'=') return -1;
    return -2;
}

}  // namespace

}  // namespace de

DE_API int DECheckBase64Data(const DEWChar* text) {
    if (text == nullptr) return -1;
    int64_t letters = 0;
    int64_t pads = 0;
    for (const DEWChar* p = text; *p != 0; ++p) {
        int v = de::base64Value(*p);
        if (v >= 0) {
            if (pads > 0) return -1;  // data after a pad
            ++letters;
        } else if (v == -1) {
            if (++pads > 2) return -1;
        }
    }
    if ((letters + pads) % 4 != 0) return -1;
    // Four characters stand for three bytes, less one for each pad: "QUI=" has 3 letters and 1
    // pad, so 4 / 4 * 3 - 1 = 2.
    const int64_t bytes = (letters + pads) / 4 * 3 - pads;
    // Empty text reaches this point with 0 bytes and is refused with -1, like malformed text.
    if (bytes <= 0 || bytes > INT_MAX) return -1;
    return static_cast<int>(bytes);
}

DE_API int DEReadBase64Data(const DEWChar* text, int capacity, unsigned char* buffer, const DEWChar** end) {
    if (text == nullptr || buffer == nullptr) return -1;
    if (end != nullptr) *end = text;
    if (capacity <= 0) return 0;
    int stored = 0;
    uint32_t group = 0;
    int values = 0;
    int pads = 0;
    const DEWChar* p = text;
    for (; *p != 0; ++p) {
        int v = de::base64Value(*p);
        if (v == -2) continue;
        if (v == -1) {
            ++pads;
            // A pad still fills six bits, with zeros, so the real data keeps its place in the
            // 24-bit group.
            v = 0;
        }
        group = (group << 6) | static_cast<uint32_t>(v);
        if (++values < 4) continue;
        // Pad characters carry no data: a group with pads gives fewer bytes.
        const int bytes = pads >= 3 ? 0 : 3 - pads;
        for (int i = 0; i < bytes; ++i) {
            // The top byte goes first: "QUI=" gives the group 0x414200, of which 0x41 and 0x42 are
            // stored.
            buffer[stored++] = static_cast<unsigned char>(group >> (16 - 8 * i));
            if (stored == capacity) {
                if (end != nullptr) *end = p + 1;
                return stored;
            }
        }
        group = 0;
        values = 0;
        pads = 0;
    }
    if (end != nullptr) *end = p;  // the text ran out; a partial group is dropped
    return stored;
}

DE_API int DEWriteBase64Data(int length, const unsigned char* data, sDEOutStream* out) {
    if (out == nullptr || (data == nullptr && length > 0)) return -1;
    char16_t quad[4];
    // The last round may have only one or two bytes left; the missing ones stay zero bits and pads
    // replace their characters, so the single byte 0x41 gives "QQ==".
    for (int i = 0; i < length; i += 3) {
        const int left = length - i;
        uint32_t group = static_cast<uint32_t>(data[i]) << 16;
        if (left > 1) group |= static_cast<uint32_t>(data[i + 1]) << 8;
        if (left > 2) group |= data[i + 2];
        quad[0] = de::kAlphabet[(group >> 18) & 63];
        quad[1] = de::kAlphabet[(group >> 12) & 63];
        quad[2] = left > 1 ? de::kAlphabet[(group >> 6) & 63] : u'=';
        quad[3] = left > 2 ? de::kAlphabet[group & 63] : u'=';
        de::writeString(*out, std::u16string_view(quad, 4));
    }
    return 0;
}
