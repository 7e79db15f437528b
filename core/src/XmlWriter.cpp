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
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // The free end of the buffer, without flushing, and its size. Units
    // are written through the pointer, then kept with advance.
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

// What writeEntities writes for each character below 128 but the zero, as
// units of the sink: the character itself when it is plain, the entity of a
// special or of a carriage return, nothing for a character XML cannot hold.
// Every entry fills a block of kEscapeUnits units, so that it is copied
// whole, whatever its length.
constexpr size_t kEscapeUnits = 8;

template <class Unit>
struct AsciiEscapes {
    Unit text[128][kEscapeUnits] = {};
    unsigned char size[128] = {};
    unsigned char special[128] = {};
    constexpr void set(char16_t c, const char* entity) {
        unsigned char n = 0;
        for (; entity[n] != 0; ++n) text[c][n] = static_cast<Unit>(entity[n]);
        size[c] = n;
    }
    constexpr AsciiEscapes() {
        for (char16_t c = 0; c < 128; ++c) {
            if (isPlainAscii(c)) {
                text[c][0] = static_cast<Unit>(c);
                size[c] = 1;
            }
            special[c] = isSpecial(c);
        }
        set(u'"', "&quot;");
        set(u'&', "&amp;");
        set(u'\'', "&apos;");
        set(u'<', "&lt;");
        set(u'>', "&gt;");
        set(u'\r', "&#13;");
    }
};

template <class Unit>
constexpr AsciiEscapes<Unit> kEscapes;

// The references "&#128;" to "&#2047;" of the characters from 128 up to
// 2047 (Latin, Greek, Cyrillic, Hebrew, Arabic letters), one block of
// kEscapeUnits units each.
constexpr char32_t kFirstTabledReference = 128;
constexpr char32_t kEndTabledReferences = 0x800;

template <class Unit>
struct TabledReferences {
    static constexpr size_t kCount = kEndTabledReferences - kFirstTabledReference;
    Unit text[kCount][kEscapeUnits] = {};
    unsigned char size[kCount] = {};
    constexpr TabledReferences() {
        for (char32_t c = kFirstTabledReference; c < kEndTabledReferences; ++c) {
            char digits[4] = {};
            size_t count = 0;
            for (char32_t rest = c; rest != 0; rest /= 10) digits[count++] = static_cast<char>('0' + rest % 10);
            Unit* p = text[c - kFirstTabledReference];
            size_t n = 0;
            p[n++] = static_cast<Unit>('&');
            p[n++] = static_cast<Unit>('#');
            while (count > 0) p[n++] = static_cast<Unit>(digits[--count]);
            p[n++] = static_cast<Unit>(';');
            size[c - kFirstTabledReference] = static_cast<unsigned char>(n);
        }
    }
};

template <class Unit>
constexpr TabledReferences<Unit> kTabledReferences;

// The most units one character of a text becomes: "&#1114111;".
constexpr size_t kMaxEscapedUnits = 10;
static_assert(kEscapeUnits <= kMaxEscapedUnits, "an entry is copied into the room kept for one character");

#if defined(__SSE2__)
constexpr size_t kBlockUnits = 8;  // text units read at once
static_assert(kBlockUnits <= kMaxEscapedUnits, "a block is written into the room kept for one character");

// Whether the kBlockUnits units from text lie within one page: reading them
// can then not fault, even where the text ends before them.
inline bool isBlockReadable(const char16_t* text) {
    constexpr uintptr_t kPage = 4096;
    return (reinterpret_cast<uintptr_t>(text) & (kPage - 1)) <= kPage - kBlockUnits * sizeof(char16_t);
}

// The kBlockUnits units from text. They may run past the text's end (on the
// same page): the units past its zero are never used.
__attribute__((no_sanitize_address)) inline __m128i readBlock(const char16_t* text) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
}

// How many units at the start of the block are plain printable characters
// (tab and line feed, plain too, are left to the table).
inline unsigned plainUnits(__m128i block) {
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(block, _mm_set1_epi16(-128)), _mm_setzero_si128());
    const __m128i printable = _mm_cmpgt_epi16(block, _mm_set1_epi16(0x1F));
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16('"')),
                                  _mm_cmpeq_epi16(block, _mm_set1_epi16('&'))),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(block, _mm_set1_epi16('\'')),
                                               _mm_cmpeq_epi16(block, _mm_set1_epi16('<'))),
                                  _mm_cmpeq_epi16(block, _mm_set1_epi16('>'))));
    const __m128i plain = _mm_andnot_si128(special, _mm_and_si128(ascii, printable));
    const unsigned others = ~static_cast<unsigned>(_mm_movemask_epi8(plain)) & 0xFFFFu;
    return others == 0 ? kBlockUnits : static_cast<unsigned>(__builtin_ctz(others)) / 2;
}

// Writes the block's units as units of the sink (all of them, whatever
// their values: only the plain ones at its start are kept).
inline void storeBlock(char* out, __m128i block) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(block, block));
}
inline void storeBlock(char16_t* out, __m128i block) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
}
#endif

// A zero-terminated text written as writeEscapedText writes it with
// entities, in one pass straight into the sink's buffer. Answers false,
// having kept nothing, when the text needs a CDATA section (seven specials
// or more) or more room than the buffer has left: the text then takes the
// general way. Runs of plain characters are copied a block at a time; any
// other character below 128 costs no decision of its own: its entry of the
// table is copied and the output moves on by its length.
template <class Sink>
bool writeEntitiesInPlace(Sink& out, const char16_t* text) {
    using Unit = typename Sink::Unit;
    constexpr const AsciiEscapes<Unit>& escapes = kEscapes<Unit>;
    Unit* const begin = out.cursor();
    Unit* p = begin;
    Unit* const end = begin + out.room();
    size_t specials = 0;
    for (const char16_t* s = text;;) {
        if (__builtin_expect(static_cast<size_t>(end - p) < kMaxEscapedUnits, 0)) return false;
#if defined(__SSE2__)
        // A run of plain characters, a block at a time.
        if (isBlockReadable(s)) {
            const __m128i block = readBlock(s);
            storeBlock(p, block);
            const unsigned plain = plainUnits(block);
            s += plain;
            p += plain;
            if (plain == kBlockUnits) continue;
        }
#endif
        char32_t c = *s++;
        if (__builtin_expect(c < 128, 1)) {
            if (__builtin_expect(c == 0, 0)) break;
            std::memcpy(p, escapes.text[c], sizeof escapes.text[c]);
            p += escapes.size[c];
            specials += escapes.special[c];
            continue;
        }
        if (c < kEndTabledReferences) {
            constexpr const TabledReferences<Unit>& references = kTabledReferences<Unit>;
            std::memcpy(p, references.text[c - kFirstTabledReference], sizeof references.text[0]);
            p += references.size[c - kFirstTabledReference];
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
    if (specials > 6) return false;
    out.advance(static_cast<size_t>(p - begin));
    return true;
}

// The registered name of an element id; null when it has none.
const DEWChar* registeredName(int elementId) {
    const DEWChar* name = DEGetString(elementId);
    return name != nullptr && name[0] != 0 ? name : nullptr;
}

// The tags of a named element, each in a block of kTagUnits units that is
// copied whole, whatever the tag's length.
constexpr size_t kTagUnits = 32;

template <class Sink>
struct ElementTags {
    using Unit = typename Sink::Unit;
    typename Sink::Text name;    // encoded; empty when the id has no name
    Unit open[kTagUnits] = {};   // "<name>"
    Unit close[kTagUnits] = {};  // "</name>\n"
    // The tags' lengths; zero when the element has no name or its tags do
    // not fit in their blocks.
    unsigned char openSize = 0;
    unsigned char closeSize = 0;

    void set(typename Sink::Text encoded) {
        name = std::move(encoded);
        openSize = closeSize = 0;
        if (name.empty() || name.size() + 4 > kTagUnits) return;
        Unit* p = open;
        *p++ = static_cast<Unit>('<');
        p = std::copy(name.begin(), name.end(), p);
        *p++ = static_cast<Unit>('>');
        openSize = static_cast<unsigned char>(p - open);
        p = close;
        *p++ = static_cast<Unit>('<');
        *p++ = static_cast<Unit>('/');
        p = std::copy(name.begin(), name.end(), p);
        *p++ = static_cast<Unit>('>');
        *p++ = static_cast<Unit>('\n');
        closeSize = static_cast<unsigned char>(p - close);
    }
};

// The names of the element ids met in one write, looked up and encoded once
// with their tags: a document uses a few dozen ids. Slots are direct-mapped;
// a collision only costs another lookup.
template <class Sink>
class ElementNames {
public:
    // The encoded registered name of elementId (empty when it has none) and
    // its tags.
    const ElementTags<Sink>& operator()(int elementId) {
        Slot& slot = slots_[(static_cast<unsigned>(elementId) * 2654435761u) >> (32 - kBits)];
        if (!slot.filled || slot.id != elementId) {
            const DEWChar* name = registeredName(elementId);
            slot.tags.set(name != nullptr ? Sink::encode(name) : typename Sink::Text());
            slot.id = elementId;
            slot.filled = true;
        }
        return slot.tags;
    }

private:
    static constexpr int kBits = 8;
    struct Slot {
        int id = 0;
        bool filled = false;
        ElementTags<Sink> tags;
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

template <class Unit>
struct Spaces {
    static constexpr size_t kUnits = 16;
    Unit units[kUnits] = {};
    constexpr Spaces() {
        for (Unit& unit : units) unit = static_cast<Unit>(' ');
    }
};
template <class Unit>
constexpr Spaces<Unit> kSpaces;

// Count spaces at p, written in whole blocks: the units up to the next
// block's end are overwritten too.
template <class Unit>
Unit* fillSpaces(Unit* p, size_t count) {
    for (size_t i = 0; i < count; i += Spaces<Unit>::kUnits)
        std::memcpy(p + i, kSpaces<Unit>.units, sizeof kSpaces<Unit>.units);
    return p + count;
}

// An indented line piece: the spaces, then a tag block of which size units
// are kept. False, having written nothing, when the rest of the buffer
// cannot hold them: the line is then written in pieces, which fill the
// buffer up before it is handed on.
template <class Sink>
bool writeIndentedTag(Sink& out, size_t indent, const typename Sink::Unit (&tag)[kTagUnits], size_t size) {
    using Unit = typename Sink::Unit;
    // Room for the spaces and the whole block, which covers the spaces' last block.
    static_assert(Spaces<Unit>::kUnits <= kTagUnits, "the spaces' blocks end within the tag's");
    if (out.room() < indent + kTagUnits) return false;
    Unit* const begin = out.cursor();
    std::memcpy(fillSpaces(begin, indent), tag, sizeof tag);
    out.advance(indent + size);
    return true;
}

// The indented opening tag "<name>" of an element, written piece by piece.
template <class Sink>
__attribute__((noinline)) void writeOpeningLineInPieces(Sink& out, size_t indent,
                                                        const ElementTags<Sink>& tags, int elementId) {
    out.repeat(' ', indent);
    out.unit('<');
    writeElementName(out, tags.name, elementId);
    out.unit('>');
}

// The indented closing tag "</name>" of an element and its line end, written
// piece by piece.
template <class Sink>
__attribute__((noinline)) void writeClosingLineInPieces(Sink& out, size_t indent,
                                                        const ElementTags<Sink>& tags, int elementId) {
    out.repeat(' ', indent);
    writeClosingTag(out, tags.name, elementId);
}

// The indented opening tag "<name>" of an element.
template <class Sink>
inline void writeOpeningLine(Sink& out, size_t indent, const ElementTags<Sink>& tags, int elementId) {
    if (tags.openSize == 0 || !writeIndentedTag(out, indent, tags.open, tags.openSize))
        writeOpeningLineInPieces(out, indent, tags, elementId);
}

// The indented closing tag "</name>" of an element and its line end.
template <class Sink>
inline void writeClosingLine(Sink& out, size_t indent, const ElementTags<Sink>& tags, int elementId) {
    if (tags.closeSize == 0 || !writeIndentedTag(out, indent, tags.close, tags.closeSize))
        writeClosingLineInPieces(out, indent, tags, elementId);
}

// Walks a tree in document order some nodes ahead of its writer, asking for
// each node and its text before the writer reads them: the nodes of a tree
// are spread over the heap, and each node is found only through the one
// before it. The walk itself waits on that chain, so the next sibling of a
// node with children is asked for as soon as the node is read: it is then
// on its way while the children are walked.
class NodePrefetcher {
public:
    static constexpr int kDistance = 8;  // nodes

    explicit NodePrefetcher(const sDETreeRep* tree) : node_(tree) {
        following_.reserve(64);
        for (int i = 0; i < kDistance; ++i) step();
    }
    // One node further.
    void step() {
        const sDETreeRep* node = node_;
        if (node == nullptr) return;
        __builtin_prefetch(node->text);
        if (node->child != nullptr) {
            // The next sibling is walked only after the children: asked
            // for now, it arrives while they are.
            if (node->next != nullptr) {
                __builtin_prefetch(node->next);
                following_.push_back(node->next);
            }
            node_ = node->child;
        } else if (node->next != nullptr) {
            node_ = node->next;
        } else if (!following_.empty()) {
            node_ = following_.back();
            following_.pop_back();
        } else {
            node_ = nullptr;
            return;
        }
        __builtin_prefetch(node_);
    }

private:
    const sDETreeRep* node_;
    // The next siblings of the nodes whose children are being walked.
    std::vector<const sDETreeRep*> following_;
};

// The XML text of the sibling list (no declaration), with an explicit stack
// of the open elements whose children are being written.
template <class Sink>
void writeTree(Sink& out, const sDETreeRep* tree) {
    ElementNames<Sink> names;
    std::vector<const sDETreeRep*> open;
    NodePrefetcher ahead(tree);
    const sDETreeRep* node = tree;
    for (;;) {
        while (node == nullptr) {
            if (open.empty()) return;
            const sDETreeRep* closing = open.back();
            writeClosingLine(out, (open.size() - 1) * kIndentStep, names(closing->elementId), closing->elementId);
            node = closing->next;
            open.pop_back();
        }
        ahead.step();
        const ElementTags<Sink>& tags = names(node->elementId);
        writeOpeningLine(out, open.size() * kIndentStep, tags, node->elementId);
        if (node->child != nullptr) {
            out.unit('\n');
            open.push_back(node);
            node = node->child;
            continue;
        }
        if (node->text != nullptr && !writeEntitiesInPlace(out, node->text))
            writeEscapedText(out, std::u16string_view(node->text, textLength(node->text)));
        writeClosingLine(out, 0, tags, node->elementId);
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

DE_API int DESerializeTreeRepToLocalFileChecked(const sDETreeRep* tree, const DEWChar* path, int* systemError) {
    int error = EINVAL;
    const int written = tree == nullptr || path == nullptr ? 0 : de::guarded(0, [&] {
        error = ENOMEM;  // what a failure escaping the writing means
        std::unique_ptr<de::LocalFileWriter> file = de::LocalFileWriter::open(de::toUtf8(path), &error);
        if (!file) return 0;
        auto sink = de::utf8Sink(de::kFileChunk, [&](const char* bytes, size_t count) { file->write(bytes, count); });
        sink.ascii(de::kDeclaration);
        de::writeTree(sink, tree);
        sink.flush();
        if (file->commit()) return 1;
        error = file->error() != 0 ? file->error() : EIO;
        return 0;
    });
    if (systemError != nullptr) *systemError = written == 1 ? 0 : error;
    return written;
}

DE_API int DESerializeTreeRepToLocalFile(const sDETreeRep* tree, const DEWChar* path) {
    return DESerializeTreeRepToLocalFileChecked(tree, path, nullptr);
}
