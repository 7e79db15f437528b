// Writing tree representations as XML text and files. The text is made as it
// goes out: through a fixed buffer of UTF-16 units handed to a stream piece by
// piece, or of UTF-8 bytes handed to the file, so a save never holds the
// whole text.
#include "Guard.h"
#include "LocalFile.h"
#include "TextCodec.h"
#include "Writers.h"
#include "Xml.h"

#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEXml.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace de {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr size_t kIndentStep = 4;
// Text handed to a stream in pieces of this many characters.
constexpr size_t kStreamChunk = 1u << 15;
// Bytes handed to a file at a time.
constexpr size_t kFileChunk = 1u << 16;

constexpr bool isSpecial(char16_t c) { return c == u'"' || c == u'&' || c == u'\'' || c == u'<' || c == u'>'; }

// A character below 128 written as itself in both forms of a text.
constexpr bool isPlainAscii(char16_t c) { return !isSpecial(c) && c != u'\r' && !isUnwritableXmlChar(c); }

struct AsciiTables {
    bool plain[128] = {};
    constexpr AsciiTables() {
        for (char16_t c = 0; c < 128; ++c) {
            plain[c] = isPlainAscii(c);
        }
    }
};
constexpr AsciiTables kAscii;

bool isPlain(char16_t c) { return c < 128 && kAscii.plain[c]; }

// A fixed buffer of code units, handed to Emit whenever it is full and when
// the sink is finished. Emit(const Unit*, size_t) is never called empty.
template <class UnitType, class Emit>
class BufferedSink {
public:
    using Unit = UnitType;
    BufferedSink(size_t capacity, Emit emit)
        : buffer_(new Unit[capacity]), capacity_(capacity), emit_(std::move(emit)) {}

    void unit(Unit u) {
        if (used_ == capacity_) flush();
        buffer_[used_++] = u;
    }
    void ascii(std::string_view text) {
        while (!text.empty()) {
            if (used_ == capacity_) flush();
            const size_t piece = std::min(text.size(), capacity_ - used_);
            for (size_t i = 0; i < piece; ++i) buffer_[used_ + i] = static_cast<Unit>(text[i]);
            used_ += piece;
            text.remove_prefix(piece);
        }
    }
    // The plain characters at the start of text, each written as one unit;
    // answers how many were written.
    size_t plainRun(const char16_t* text, size_t count) {
        size_t done = 0;
        while (done < count) {
            if (used_ == capacity_) flush();
            const size_t room = std::min(count - done, capacity_ - used_);
            Unit* out = buffer_.get() + used_;
            size_t k = 0;
            for (; k < room && isPlain(text[done + k]); ++k) out[k] = static_cast<Unit>(text[done + k]);
            used_ += k;
            done += k;
            if (k < room) break;
        }
        return done;
    }
    void units(const Unit* text, size_t count) {
        while (count > 0) {
            if (used_ == capacity_) flush();
            const size_t piece = std::min(count, capacity_ - used_);
            std::copy(text, text + piece, buffer_.get() + used_);
            used_ += piece;
            text += piece;
            count -= piece;
        }
    }
    void repeat(char c, size_t count) {
        while (count > 0) {
            if (used_ == capacity_) flush();
            const size_t piece = std::min(count, capacity_ - used_);
            for (size_t i = 0; i < piece; ++i) buffer_[used_ + i] = static_cast<Unit>(c);
            used_ += piece;
            count -= piece;
        }
    }
    void flush() {
        if (used_ > 0) emit_(buffer_.get(), used_);
        used_ = 0;
    }
    // Room for count units at the end of the buffer, flushing it first when
    // needed; null when the buffer is smaller than count. The units are
    // written through the pointer, then kept with advance.
    Unit* take(size_t count) {
        if (capacity_ - used_ < count) {
            flush();
            if (capacity_ < count) return nullptr;
        }
        return buffer_.get() + used_;
    }
    // The free end of the buffer, without flushing, and its size.
    Unit* cursor() { return buffer_.get() + used_; }
    size_t room() const { return capacity_ - used_; }
    void advance(size_t count) { used_ += count; }

private:
    std::unique_ptr<Unit[]> buffer_;
    size_t capacity_;
    size_t used_ = 0;
    Emit emit_;
};

// Wide text: a code point as one unit or a surrogate pair.
template <class Emit>
class Utf16Sink : public BufferedSink<char16_t, Emit> {
public:
    using BufferedSink<char16_t, Emit>::BufferedSink;
    using Text = std::u16string;
    static Text encode(std::u16string_view text) { return Text(text); }
    void codePoint(char32_t c) {
        if (c < 0x10000) {
            this->unit(static_cast<char16_t>(c));
        } else {
            c -= 0x10000;
            this->unit(static_cast<char16_t>(0xD800 + (c >> 10)));
            this->unit(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
};

// The UTF-8 bytes of c in utf8; their count.
size_t utf8Bytes(char32_t c, char* utf8) {
    if (c < 0x80) {
        utf8[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        utf8[0] = static_cast<char>(0xC0 | (c >> 6));
        utf8[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        utf8[0] = static_cast<char>(0xE0 | (c >> 12));
        utf8[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        utf8[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    utf8[0] = static_cast<char>(0xF0 | (c >> 18));
    utf8[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    utf8[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// UTF-8 bytes (a lone surrogate as U+FFFD).
template <class Emit>
class Utf8Sink : public BufferedSink<char, Emit> {
public:
    using BufferedSink<char, Emit>::BufferedSink;
    using Text = std::string;
    static Text encode(std::u16string_view text) {
        Text bytes;
        char utf8[4];
        for (size_t i = 0; i < text.size();) bytes.append(utf8, utf8Bytes(codePointAt(text, i), utf8));
        return bytes;
    }
    void codePoint(char32_t c) {
        if (c < 0x80) {
            this->unit(static_cast<char>(c));
            return;
        }
        char utf8[4];
        this->units(utf8, utf8Bytes(c, utf8));
    }
};

template <class Sink>
void writeDecimal(Sink& out, unsigned long long value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    out.ascii(std::string_view(p, static_cast<size_t>(end - p)));
}

template <class Sink>
void writeReference(Sink& out, char32_t codePoint) {
    out.ascii("&#");
    writeDecimal(out, codePoint);
    out.unit(';');
}

template <class Sink>
void writeEntities(Sink& out, std::u16string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (const size_t run = out.plainRun(text.data() + i, text.size() - i)) {
            i += run;
            continue;
        }
        const char32_t c = codePointAt(text, i);
        switch (c) {
        case u'"': out.ascii("&quot;"); break;
        case u'&': out.ascii("&amp;"); break;
        case u'\'': out.ascii("&apos;"); break;
        case u'<': out.ascii("&lt;"); break;
        case u'>': out.ascii("&gt;"); break;
        case u'\r': out.ascii("&#13;"); break;
        default:
            if (isUnwritableXmlChar(c)) break;
            writeReference(out, c);  // 128 and above
        }
    }
}

// Characters from 128 up are written as themselves (UTF-8 in a file): a
// reference would read back literally inside the section. A carriage return
// would read back as a line feed, and "]]>" would end the section: both
// close the section, and the next part opens a new one; the reader joins
// adjacent text and CDATA sections again.
template <class Sink>
void writeCdata(Sink& out, std::u16string_view text) {
    out.ascii("<![CDATA[\n");
    int brackets = 0;  // "]" written last, up to two
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t c = codePointAt(text, i);
        if (isUnwritableXmlChar(c)) continue;  // dropped
        if (c == u'\r') {
            out.ascii("]]>&#13;<![CDATA[");
            brackets = 0;
        } else if (c == u'>' && brackets == 2) {
            out.ascii("]]><![CDATA[>");
            brackets = 0;
        } else {
            // A lone surrogate is written as U+FFFD, as codePointAt reads it.
            out.codePoint(c == 0xFFFD && text[start] != 0xFFFD ? char32_t(0xFFFD) : c);
            brackets = c == u']' ? (brackets < 2 ? brackets + 1 : 2) : 0;
        }
    }
    out.ascii("\n]]>");
}

// Branch-free so that the compiler can vectorize it.
size_t countSpecials(const char16_t* text, size_t count) {
    size_t specials = 0;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        specials += static_cast<size_t>((c == u'"') | (c == u'&') | (c == u'\'') | (c == u'<') | (c == u'>'));
    }
    return specials;
}

// The length of a zero-terminated text.
size_t textLength(const char16_t* text) {
    const char16_t* end = text;
    while (*end != 0) ++end;
    return static_cast<size_t>(end - text);
}

template <class Sink>
void writeEscapedText(Sink& out, std::u16string_view text) {
    if (countSpecials(text.data(), text.size()) <= 6) writeEntities(out, text);
    else writeCdata(out, text);
}

// What writeEntities writes for a character below 128 that is not plain:
// the entity of a special or of a carriage return, nothing for a character
// XML cannot hold.
struct AsciiEscapes {
    char text[128][8] = {};
    unsigned char size[128] = {};
    bool special[128] = {};
    constexpr void set(char16_t c, const char* entity) {
        unsigned char n = 0;
        for (; entity[n] != 0; ++n) text[c][n] = entity[n];
        size[c] = n;
    }
    constexpr AsciiEscapes() {
        set(u'"', "&quot;");
        set(u'&', "&amp;");
        set(u'\'', "&apos;");
        set(u'<', "&lt;");
        set(u'>', "&gt;");
        set(u'\r', "&#13;");
        for (char16_t c = 0; c < 128; ++c) special[c] = isSpecial(c);
    }
};
constexpr AsciiEscapes kEscapes;

// The most units one character of a text becomes: "&#1114111;".
constexpr size_t kMaxEscapedUnits = 10;

// A zero-terminated text written as writeEscapedText writes it with
// entities, in one pass straight into the sink's buffer. Answers false,
// having kept nothing, when the text needs a CDATA section (seven specials
// or more) or more room than the buffer has left: the text then takes the
// general way.
template <class Sink>
bool writeEntitiesInPlace(Sink& out, const char16_t* text) {
    using Unit = typename Sink::Unit;
    Unit* const begin = out.cursor();
    Unit* p = begin;
    Unit* const end = begin + out.room();
    size_t specials = 0;
    for (const char16_t* s = text;;) {
        if (static_cast<size_t>(end - p) < kMaxEscapedUnits) return false;
        char32_t c = *s++;
        if (c < 128) {
            if (kAscii.plain[c]) {
                *p++ = static_cast<Unit>(c);
                continue;
            }
            if (c == 0) break;
            specials += kEscapes.special[c];
            if (specials > 6) return false;
            for (unsigned char k = 0; k < kEscapes.size[c]; ++k) *p++ = static_cast<Unit>(kEscapes.text[c][k]);
            continue;
        }
        // As codePointAt reads it: a pair, or a lone surrogate as U+FFFD.
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && *s >= 0xDC00 && *s <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (*s - 0xDC00);
                ++s;
            } else {
                c = 0xFFFD;
            }
        }
        if (isUnwritableXmlChar(c)) continue;
        char digits[8];
        char* d = digits + sizeof digits;
        do {
            *--d = static_cast<char>('0' + c % 10);
            c /= 10;
        } while (c != 0);
        *p++ = static_cast<Unit>('&');
        *p++ = static_cast<Unit>('#');
        while (d < digits + sizeof digits) *p++ = static_cast<Unit>(*d++);
        *p++ = static_cast<Unit>(';');
    }
    out.advance(static_cast<size_t>(p - begin));
    return true;
}

// The registered name of an element id; null when it has none.
const DEWChar* registeredName(int elementId) {
    const DEWChar* name = DEGetString(elementId);
    return name != nullptr && name[0] != 0 ? name : nullptr;
}

// The names of the element ids met in one write, looked up and encoded once:
// a document uses a few dozen ids. Slots are direct-mapped; a collision only
// costs another lookup.
template <class Sink>
class ElementNames {
public:
    using Text = typename Sink::Text;
    // The encoded registered name of elementId; empty when it has none.
    const Text& operator()(int elementId) {
        Slot& slot = slots_[(static_cast<unsigned>(elementId) * 2654435761u) >> (32 - kBits)];
        if (!slot.filled || slot.id != elementId) {
            const DEWChar* name = registeredName(elementId);
            slot.text = name != nullptr ? Sink::encode(name) : Text();
            slot.id = elementId;
            slot.filled = true;
        }
        return slot.text;
    }

private:
    static constexpr int kBits = 8;
    struct Slot {
        int id = 0;
        bool filled = false;
        Text text;
    };
    std::vector<Slot> slots_ = std::vector<Slot>(1u << kBits);
};

template <class Sink>
void writeElementName(Sink& out, const typename Sink::Text& name, int elementId) {
    if (name.empty()) {
        // Every id of a tree is expected to be named; an unnamed one still
        // gives a well-formed element.
        out.unit('_');
        if (elementId < 0) out.unit('-');
        writeDecimal(out, elementId < 0 ? 0ull - static_cast<unsigned long long>(elementId)
                                        : static_cast<unsigned long long>(elementId));
        return;
    }
    out.units(name.data(), name.size());
}

template <class Sink>
void writeClosingTag(Sink& out, const typename Sink::Text& name, int elementId) {
    out.ascii("</");
    writeElementName(out, name, elementId);
    out.ascii(">\n");
}

// Copies a short piece without a call.
template <class Unit>
Unit* copyUnits(Unit* p, const Unit* from, size_t count) {
    for (size_t i = 0; i < count; ++i) p[i] = from[i];
    return p + count;
}
template <class Unit>
Unit* fillSpaces(Unit* p, size_t count) {
    for (size_t i = 0; i < count; ++i) p[i] = static_cast<Unit>(' ');
    return p + count;
}

// The indented opening tag "<name>" of a named element.
template <class Sink>
void writeOpeningLine(Sink& out, size_t indent, const typename Sink::Text& name, int elementId) {
    using Unit = typename Sink::Unit;
    if (!name.empty()) {
        if (Unit* const begin = out.take(indent + name.size() + 2)) {
            Unit* p = fillSpaces(begin, indent);
            *p++ = static_cast<Unit>('<');
            p = copyUnits(p, name.data(), name.size());
            *p++ = static_cast<Unit>('>');
            out.advance(static_cast<size_t>(p - begin));
            return;
        }
    }
    out.repeat(' ', indent);
    out.unit('<');
    writeElementName(out, name, elementId);
    out.unit('>');
}

// The indented closing tag "</name>" of a named element and its line end.
template <class Sink>
void writeClosingLine(Sink& out, size_t indent, const typename Sink::Text& name, int elementId) {
    using Unit = typename Sink::Unit;
    if (!name.empty()) {
        if (Unit* const begin = out.take(indent + name.size() + 4)) {
            Unit* p = fillSpaces(begin, indent);
            *p++ = static_cast<Unit>('<');
            *p++ = static_cast<Unit>('/');
            p = copyUnits(p, name.data(), name.size());
            *p++ = static_cast<Unit>('>');
            *p++ = static_cast<Unit>('\n');
            out.advance(static_cast<size_t>(p - begin));
            return;
        }
    }
    out.repeat(' ', indent);
    writeClosingTag(out, name, elementId);
}

// The XML text of the sibling list (no declaration), with an explicit stack
// of the open elements whose children are being written.
template <class Sink>
void writeTree(Sink& out, const sDETreeRep* tree) {
    ElementNames<Sink> names;
    std::vector<const sDETreeRep*> open;
    const sDETreeRep* node = tree;
    for (;;) {
        while (node == nullptr) {
            if (open.empty()) return;
            const sDETreeRep* closing = open.back();
            writeClosingLine(out, (open.size() - 1) * kIndentStep, names(closing->elementId), closing->elementId);
            node = closing->next;
            open.pop_back();
        }
        // The nodes and texts of a tree are spread over the heap.
        __builtin_prefetch(node->next);
        __builtin_prefetch(node->child);
        __builtin_prefetch(node->text);
        const typename Sink::Text& name = names(node->elementId);
        writeOpeningLine(out, open.size() * kIndentStep, name, node->elementId);
        if (node->child != nullptr) {
            out.unit('\n');
            open.push_back(node);
            node = node->child;
            continue;
        }
        if (node->text != nullptr && !writeEntitiesInPlace(out, node->text))
            writeEscapedText(out, std::u16string_view(node->text, textLength(node->text)));
        writeClosingLine(out, 0, name, node->elementId);
        node = node->next;
    }
}

template <class Emit>
Utf16Sink<Emit> utf16Sink(size_t capacity, Emit emit) {
    return Utf16Sink<Emit>(capacity, std::move(emit));
}

template <class Emit>
Utf8Sink<Emit> utf8Sink(size_t capacity, Emit emit) {
    return Utf8Sink<Emit>(capacity, std::move(emit));
}

}  // namespace

void appendEscapedText(std::u16string& out, std::u16string_view text) {
    auto sink = utf16Sink(256, [&](const char16_t* units, size_t count) { out.append(units, count); });
    writeEscapedText(sink, text);
    sink.flush();
}

}  // namespace de

DE_API int DESerializeTreeRep(const sDETreeRep* tree, sDEOutStream* out) {
    if (tree == nullptr) return -1;
    if (out == nullptr) return -1;
    return de::guarded(-1, [&] {
        auto sink = de::utf16Sink(de::kStreamChunk, [&](const char16_t* units, size_t count) {
            de::writeString(*out, std::u16string_view(units, count));
        });
        de::writeTree(sink, tree);
        sink.flush();
        return 0;
    });
}

DE_API int DESerializeTreeRepToLocalFile(const sDETreeRep* tree, const DEWChar* path) {
    if (tree == nullptr || path == nullptr) return 0;
    return de::guarded(0, [&] {
        std::unique_ptr<de::LocalFileWriter> file = de::LocalFileWriter::open(de::toUtf8(path));
        if (!file) return 0;
        auto sink = de::utf8Sink(de::kFileChunk, [&](const char* bytes, size_t count) { file->write(bytes, count); });
        sink.ascii(de::kDeclaration);
        de::writeTree(sink, tree);
        sink.flush();
        return file->commit() ? 1 : 0;
    });
}
