// Character classes of wide text, from fixed tables: independent of the
// process locale.
#ifndef OVXDE_CHARCLASSES_H
#define OVXDE_CHARCLASSES_H

#include <ovx/DEWChar.h>

namespace de {

// Blank, tab, line feed, vertical tab, form feed, carriage return and the
// Unicode separators that are not no-break spaces.
constexpr bool isSpace(DEWChar c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

constexpr bool isDigit(DEWChar c) { return c >= u'0' && c <= u'9'; }

// ASCII and Latin-1 letters, and every character from U+0100 up that is not
// a separator, punctuation of the general and CJK blocks, a surrogate, a
// private-use character or a special.
constexpr bool isLetter(DEWChar c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (c < 0x100) return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    if (isSpace(c)) return false;
    if (c >= 0x2000 && c <= 0x206F) return false;
    if (c >= 0x3000 && c <= 0x303F) return false;
    if (c >= 0xD800 && c <= 0xF8FF) return false;
    if (c >= 0xFFF0) return false;
    return true;
}

constexpr bool isWordChar(DEWChar c) { return isLetter(c) || isDigit(c) || c == u'-' || c == u'_'; }

// Lower case of ASCII and Latin-1 capitals; every other character unchanged.
constexpr DEWChar foldCase(DEWChar c) {
    if (c >= u'A' && c <= u'Z') return static_cast<DEWChar>(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<DEWChar>(c + 32);
    return c;
}

// Lower case of ASCII capitals only (element names).
constexpr DEWChar lowerAscii(DEWChar c) {
    return c >= u'A' && c <= u'Z' ? static_cast<DEWChar>(c + 32) : c;
}

inline const DEWChar* skipSpaces(const DEWChar* p) {
    while (isSpace(*p)) ++p;
    return p;
}

}  // namespace de

#endif
