// Writing tree representations as XML text and files.
#include "Guard.h"
#include "LocalFile.h"
#include "TextCodec.h"
#include "Writers.h"
#include "Xml.h"

#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEXml.h>

#include <vector>

namespace de {

namespace {

constexpr std::u16string_view kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr size_t kIndentStep = 4;
// Text handed to a stream in pieces of about this size.
constexpr size_t kStreamChunk = 1u << 15;

bool isSpecial(char16_t c) { return c == u'"' || c == u'&' || c == u'\'' || c == u'<' || c == u'>'; }

// Characters XML 1.0 cannot carry at all, not even as references.
bool isForbidden(char32_t c) {
    if (c < 0x20) return c != 0x09 && c != 0x0A && c != 0x0D;
    return c == 0xFFFE || c == 0xFFFF;
}

void appendReference(std::u16string& out, char32_t codePoint) {
    out += u"&#";
    out += intText(static_cast<long long>(codePoint));
    out += u';';
}

void appendEntities(std::u16string& out, std::u16string_view text) {
    for (size_t i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        switch (c) {
        case u'"': out += u"&quot;"; break;
        case u'&': out += u"&amp;"; break;
        case u'\'': out += u"&apos;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'\r': out += u"&#13;"; break;
        default:
            if (isForbidden(c)) break;
            if (c >= 128) appendReference(out, c);
            else out += static_cast<char16_t>(c);
        }
    }
}

// Characters from 128 up are written as themselves (UTF-8 in a file): a
// reference would read back literally inside the section. A carriage return
// would read back as a line feed, and "]]>" would end the section: both
// close the section, and the next part opens a new one; the reader joins
// adjacent text and CDATA sections again.
void appendCdata(std::u16string& out, std::u16string_view text) {
    out += u"<![CDATA[\n";
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t c = codePointAt(text, i);
        if (c == u'\r') {
            out += u"]]>&#13;<![CDATA[";
        } else if (c == u'>' && out.size() >= 2 && out[out.size() - 1] == u']' && out[out.size() - 2] == u']') {
            out += u"]]><![CDATA[>";
        } else if (isForbidden(c)) {
            // dropped
        } else if (c == 0xFFFD && text[start] != 0xFFFD) {
            out += u'\uFFFD';
        } else {
            out.append(text.substr(start, i - start));
        }
    }
    out += u"\n]]>";
}

std::u16string elementName(int elementId) {
    const DEWChar* name = DEGetString(elementId);
    if (name != nullptr && name[0] != 0) return name;
    // Every id of a tree is expected to be named; an unnamed one still
    // gives a well-formed element.
    return u"_" + intText(elementId);
}

}  // namespace

void appendEscapedText(std::u16string& out, std::u16string_view text) {
    out.reserve(out.size() + text.size());
    size_t specials = 0;
    for (char16_t c : text) specials += isSpecial(c) ? 1 : 0;
    if (specials <= 6) appendEntities(out, text);
    else appendCdata(out, text);
}

void writeTreeXml(const sDETreeRep* tree, std::u16string& out) {
    // Explicit stack: one entry per open element whose children are written.
    struct Open {
        const sDETreeRep* node;
        std::u16string name;
    };
    std::vector<Open> open;
    std::u16string indent;
    const sDETreeRep* node = tree;
    for (;;) {
        while (node == nullptr) {
            if (open.empty()) return;
            indent.resize(indent.size() - kIndentStep);
            out += indent;
            out += u"</";
            out += open.back().name;
            out += u">\n";
            node = open.back().node->next;
            open.pop_back();
        }
        std::u16string name = elementName(node->elementId);
        out += indent;
        out += u'<';
        out += name;
        out += u'>';
        if (node->child != nullptr) {
            out += u'\n';
            open.push_back({node, std::move(name)});
            indent.append(kIndentStep, u' ');
            node = node->child;
            continue;
        }
        if (node->text != nullptr) appendEscapedText(out, node->text);
        out += u"</";
        out += name;
        out += u">\n";
        node = node->next;
    }
}

}  // namespace de

DE_API int DESerializeTreeRep(const sDETreeRep* tree, sDEOutStream* out) {
    if (tree == nullptr) return -1;
    if (out == nullptr) return -1;
    return de::guarded(-1, [&] {
        std::u16string text;
        de::writeTreeXml(tree, text);
        std::u16string_view rest = text;
        while (!rest.empty()) {
            size_t piece = rest.size() < de::kStreamChunk ? rest.size() : de::kStreamChunk;
            de::writeString(*out, rest.substr(0, piece));
            rest.remove_prefix(piece);
        }
        return 0;
    });
}

DE_API int DESerializeTreeRepToLocalFile(const sDETreeRep* tree, const DEWChar* path) {
    if (tree == nullptr || path == nullptr) return 0;
    return de::guarded(0, [&] {
        std::u16string text(de::kDeclaration);
        de::writeTreeXml(tree, text);
        const std::string bytes = de::toUtf8(text);
        std::unique_ptr<de::LocalFileWriter> file = de::LocalFileWriter::open(de::toUtf8(path));
        if (!file) return 0;
        file->write(bytes.data(), bytes.size());
        return file->commit() ? 1 : 0;
    });
}
