// Writers that put texts, numbers and addresses on a console or a text stream.
#include "Writers.h"

#include "Object.h"

#include <cstdint>

namespace de {

namespace {

// Hands a text to the record's write callback, for consoles and text streams alike; without a
// callback the text is dropped. Numbers and addresses are first turned into strings, then take
// this same path, while object descriptions go through describeObject.
template <typename Record>
const Record& writePiece(const Record& out, const DEWChar* text, size_t length) {
    // Counts are ints at the interface: hand over a very long text in chunks.
    constexpr size_t kChunk = 1u << 30;
    // The test comes last so that an empty text still makes one call, with count 0.
    do {
        // A length of 2^30 + 5 goes out as 2^30 and then 5, each of which fits an int.
        size_t piece = length < kChunk ? length : kChunk;
        if (out.write != nullptr) out.write(out.user, text, static_cast<int>(piece));
        text += piece;
        length -= piece;
    } while (length > 0);
    return out;
}

}  // namespace

std::u16string intText(long long value) {
    char16_t digits[24];
    int n = 0;
    // Negated as unsigned, because the lowest long long has no positive counterpart.
    unsigned long long magnitude =
        value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Digits come out lowest first and are reversed below; running at least once makes 0 give "0".
    do {
        digits[n++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    std::u16string text;
    if (value < 0) text.push_back(u'-');
    while (n > 0) text.push_back(digits[--n]);
    return text;
}

std::u16string pointerText(const void* address) {
    static const char16_t hex[] = u"0123456789abcdef";
    auto value = reinterpret_cast<std::uintptr_t>(address);
    std::u16string text = u"0x";
    // Two hex digits for each byte hold the largest address; a zero value gives "0x0".
    char16_t digits[2 * sizeof(value)];
    int n = 0;
    do {
        digits[n++] = hex[value & 15u];
        value >>= 4;
    } while (value != 0);
    while (n > 0) text.push_back(digits[--n]);
    return text;
}

const DEConsole& writeText(const DEConsole& out, const DEWChar* text) {
    if (text == nullptr) return writePiece(out, u"(null)", 6);
    return writePiece(out, text, std::char_traits<char16_t>::length(text));
}

const DEConsole& writeString(const DEConsole& out, std::u16string_view text) {
    // The length travels with the data, so the view needs no terminator and may contain zeros.
    return writePiece(out, text.data(), text.size());
}

const sDEOutStream& writeString(const sDEOutStream& out, std::u16string_view text) {
    return writePiece(out, text.data(), text.size());
}

const DEConsole& writeInt(const DEConsole& out, int value) { return writeString(out, intText(value)); }

const DEConsole& writePointer(const DEConsole& out, const void* address) {
    return writeString(out, pointerText(address));
}

const DEConsole& writeObjectDescription(const DEConsole& out, const sDEObject* object) {
    describeObject(out, fromHandle(const_cast<sDEObject*>(object)));
    return out;
}

void appendTextCallback(void* user, const DEWChar* text, int count) {
    // The count 0 call that writePiece makes for an empty text ends here.
    if (user == nullptr || text == nullptr || count <= 0) return;
    static_cast<std::u16string*>(user)->append(text, static_cast<size_t>(count));
}

}  // namespace de
