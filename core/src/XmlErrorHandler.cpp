// The error handler of the XML reader.
#include "XmlErrorHandler.h"

#include "Writers.h"

#include <xercesc/sax/SAXParseException.hpp>

#include <cctype>
#include <string>

namespace de {

namespace {

// Turns the XML parser's reports into console warnings and records a fatal one as a failed parse.
// Warnings, errors and ordinary fatal errors go through one routine that prints the parser's own
// position and message. A fatal error whose message mentions bytes first triggers a rescan of the
// source: other encodings are ruled out, then sequences are measured one by one. A hit replaces
// the parser's message and position with the byte's value and place.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Whether the text is UTF-8: no byte-order mark of UTF-16 or UTF-32, and an
// XML declaration that names no encoding or names UTF-8.
bool isUtf8Document(std::string_view bytes) {
    // The last mark needs its explicit length, since a plain literal would end at its first zero.
    // The little-endian UTF-32 mark begins with FF FE, so the second test covers it.
    if (startsWith(bytes, "\xFE\xFF") || startsWith(bytes, "\xFF\xFE") || startsWith(bytes, std::string_view("\0\0\xFE\xFF", 4)))
        return false;
    if (startsWith(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (!startsWith(bytes, "<?xml")) return true;
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return true;
    std::size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos) return true;
    const std::size_t end = declaration.find(declaration[quote], quote + 1);
    // An unclosed quote leaves the name empty, which counts as another encoding.
    std::string name(declaration.substr(quote + 1, end == std::string_view::npos ? 0 : end - quote - 1));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "utf-8" || name == "utf8";
}

// The length of the valid UTF-8 sequence at the start of the text, 0 when
// it is not one (overlong forms, surrogates and values beyond U+10FFFF are
// not).
std::size_t sequenceLength(std::string_view text) {
    const auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b = at(0);
    if (b < 0x80) return 1;
    // C0 and C1 could only start overlong forms, and F5 upwards would exceed U+10FFFF, so none of
    // them gets a length.
    std::size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (n == 0 || text.size() < n) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((at(i) & 0xC0) != 0x80) return 0;
    // The second byte settles what the lead byte cannot: E0 80 would be overlong, ED A0 starts the
    // surrogate D800, and F4 90 would be U+110000.
    if (b == 0xE0 && at(1) < 0xA0) return 0;
    if (b == 0xED && at(1) > 0x9F) return 0;
    if (b == 0xF0 && at(1) < 0x90) return 0;
    if (b == 0xF4 && at(1) > 0x8F) return 0;
    return n;
}

std::u16string hexByte(unsigned char byte) {
    static const char digits[] = "0123456789ABCDEF";
    return {u'0', u'x', static_cast<char16_t>(digits[byte >> 4]), static_cast<char16_t>(digits[byte & 15])};
}

}  // namespace

InvalidUtf8 findInvalidUtf8(std::string_view bytes) {
    InvalidUtf8 result;
    if (!isUtf8Document(bytes)) return result;
    long long line = 1, column = 1;
    // Steps by whole sequences, so columns count characters: in "aé" followed by FF, the bad byte
    // has offset 3 but column 3 as the third character.
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t n = sequenceLength(bytes.substr(i));
        if (n == 0) {
            result = {true, static_cast<unsigned char>(bytes[i]), line, column};
            return result;
        }
        if (bytes[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
        i += n;
    }
    return result;
}

// "<system id>:<line>:<column>: <message>" as one warning.
void ovxErrorHandler::report(const xercesc::SAXParseException& e) {
    const DEConsole& out = *console_;
    out.marker(out.user, DEWarning);
    writeText(out, e.getSystemId());
    writeString(out, u":");
    writeString(out, intText(static_cast<long long>(e.getLineNumber())));
    writeString(out, u":");
    writeString(out, intText(static_cast<long long>(e.getColumnNumber())));
    writeString(out, u": ");
    writeText(out, e.getMessage());
    out.marker(out.user, DEEnd);
}

void ovxErrorHandler::warning(const xercesc::SAXParseException& e) { report(e); }

void ovxErrorHandler::error(const xercesc::SAXParseException& e) { report(e); }

void ovxErrorHandler::fatalError(const xercesc::SAXParseException& e) {
    // Cleared before the message is chosen, so the parse fails whichever warning is written.
    ok_ = false;
    // The parser's messages on bad UTF-8 all speak of bytes.
    const std::u16string message = e.getMessage() != nullptr ? std::u16string(e.getMessage()) : std::u16string();
    // Without source bytes the scan finds nothing, and the parser's own message is reported
    // instead.
    const InvalidUtf8 invalid = message.find(u"byte") != std::u16string::npos ? findInvalidUtf8(bytes_) : InvalidUtf8{};
    if (!invalid.found) {
        report(e);
        return;
    }
    const DEConsole& out = *console_;
    out.marker(out.user, DEWarning);
    writeText(out, e.getSystemId());
    writeString(out, u":");
    writeString(out, intText(invalid.line));
    writeString(out, u":");
    writeString(out, intText(invalid.column));
    writeString(out, u": invalid byte ");
    writeString(out, hexByte(invalid.byte));
    writeString(out, u" in UTF-8 text");
    out.marker(out.user, DEEnd);
}

}  // namespace de
