// Conversions between the engine's UTF-16 text and UTF-8 bytes.
#ifndef OVXDE_TEXTCODEC_H
#define OVXDE_TEXTCODEC_H

#include <ovx/DEWChar.h>

#include <string>
#include <string_view>

namespace de {

// The code point at text[i], advancing i past it; a lone surrogate gives U+FFFD.
char32_t codePointAt(std::u16string_view text, size_t& i);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);
void appendUtf8(std::string& out, char32_t codePoint);
// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
std::u16string fromUtf8(std::string_view bytes);

}  // namespace de

#endif
