// Helpers for wide (UTF-16) text in tests.
#ifndef OVX_TESTS_WIDETEXT_H
#define OVX_TESTS_WIDETEXT_H

#include <ovx/DEWChar.h>

#include <string>

namespace ovxtest {

// ASCII/UTF-8 to UTF-16 (BMP and supplementary planes).
inline std::u16string u16(const std::string& utf8) {
    std::u16string out;
    // The header has no increment because a character takes one to four bytes; the body moves i
    // past the lead byte and then past each continuation byte.
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        int extra;
        // The lead byte's high bits give the count of continuation bytes, and the mask keeps its
        // payload: 0xE2 leaves 2 with two to follow, so E2 82 AC builds up 0x2, 0x82, 0x20AC.
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c >> 5) == 6) { cp = c & 0x1F; extra = 1; }
        else if ((c >> 4) == 14) { cp = c & 0x0F; extra = 2; }
        else { cp = c & 0x07; extra = 3; }
        ++i;
        // Checking the size here too stops a sequence cut short by the end of the string from
        // reading past it.
        for (int k = 0; k < extra && i < utf8.size(); ++k, ++i)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
        if (cp >= 0x10000) {
            // Above the BMP, the 20 bits left after the subtraction are split between two
            // surrogates: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// UTF-16 to UTF-8, for readable assertion messages.
inline std::string u8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // A high surrogate in the last position has no partner to read, so it stays as it is and
        // takes the three-byte branch below.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            // The second half of the pair is consumed here, so the loop does not encode it again.
            ++i;
        }
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            // For U+00E9 the top bits give 0xC3 and the low six give 0xA9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// The text must end in a zero unit, since its length is found by scanning; null is caught first
// because a string cannot be built from it.
inline std::string u8(const DEWChar* text) {
    return text ? u8(std::u16string(text)) : std::string("(null)");
}

}  // namespace ovxtest

#endif
