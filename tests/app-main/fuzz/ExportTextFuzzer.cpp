// Feeds arbitrary bytes to the text helpers of the HTML export. The bytes are
// read as UTF-8 (never past their end); taken as UTF-16 units and made valid
// (a lone surrogate becomes U+FFFD), the text survives UTF-8 and back, its
// XML escape parses as XML text giving the text back, and its percent
// encoding holds only plain characters and decodes to its UTF-8 bytes.
#include <QString>
#include <QXmlStreamReader>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ExportPicture.h"
#include "FuzzInput.h"

namespace {

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The text with every lone surrogate replaced.
std::u16string valid(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1])) {
            out += text[i];
            out += text[++i];
        } else {
            out += isHigh(text[i]) || isLow(text[i]) ? u'\xFFFD' : text[i];
        }
    }
    return out;
}

// What XML text can carry of the text, as a parser gives it back: the
// characters XML refuses replaced, line ends made line feeds.
std::u16string asXmlReadsIt(const std::u16string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || c == 0xFFFE || c == 0xFFFF) c = 0xFFFD;
        if (c == 0xD) {
            if (i + 1 < text.size() && text[i + 1] == 0xA) continue;
            c = 0xA;
        }
        out += c;
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Any bytes as UTF-8.
    std::u16string read;
    app::appendUtf8AsWide(read, std::string_view(reinterpret_cast<const char*>(data), size));
    FUZZ_CHECK(read.size() <= size);

    // Valid text there and back.
    std::u16string text = valid(ovxfuzz::wideText(data, size));
    std::string utf8;
    app::appendWideAsUtf8(utf8, text);
    std::u16string back;
    app::appendUtf8AsWide(back, utf8);
    FUZZ_CHECK(back == text);

    // The escape of the text up to its first NUL parses as XML text.
    const std::u16string terminated(text.c_str());
    std::u16string escaped;
    app::escapeXmlText(escaped, terminated.c_str());
    for (char16_t c : escaped) FUZZ_CHECK(c < 128 && c != u'<' && c != u'>' && c != u'"' && c != u'\'');
    QXmlStreamReader reader(QStringLiteral("<a>") + QString::fromStdU16String(escaped) + QStringLiteral("</a>"));
    QString content;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) content += reader.text();
    }
    FUZZ_CHECK(!reader.hasError());
    FUZZ_CHECK(content.toStdU16String() == asXmlReadsIt(terminated));

    // Percent encoding: plain characters only, decoding to the UTF-8 bytes.
    std::string encoded;
    app::percentEncodeUtf8(encoded, text);
    std::string decoded;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const auto c = static_cast<unsigned char>(encoded[i]);
        FUZZ_CHECK(c < 128 && std::strchr("+<>#@\"&$:,;?={}|^~[]'`\\ \n\t\r", c) == nullptr);
        if (c != '%') {
            decoded += static_cast<char>(c);
            continue;
        }
        FUZZ_CHECK(i + 2 < encoded.size());
        const int high = hexValue(encoded[i + 1]), low = hexValue(encoded[i + 2]);
        FUZZ_CHECK(high >= 0 && low >= 0);
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    FUZZ_CHECK(decoded == utf8);
    return 0;
}
