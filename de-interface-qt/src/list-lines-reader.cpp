// Reading list lines straight into a text document.
#include "list-lines-reader.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <QStringMatcher>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextFragment>
#include <algorithm>
#include <utility>

#include "text-layout.h"

namespace deqt {

namespace {

// Reads HTML made of list lines straight into flat arrays and writes them to a text document,
// refusing with false whatever it does not read itself. The HTML is cut at each line tag; readLine
// then walks one piece with a stack of open elements, and its text becomes runs, which point into
// one shared text and a shared table of formats by index. A whole reading is parse followed by
// build, while update compares the lines with the blocks of an existing document from both ends
// and rewrites the stretch between. The pieces are views into html_, so they hold as long as that
// string's data does.
bool isLowerName(QStringView name) {
    if (name.isEmpty()) return false;
    for (QChar c : name)
        if (c < QLatin1Char('a') || c > QLatin1Char('z')) return false;
    return true;
}

int hexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - u'0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - u'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - u'A' + 10;
    return -1;
}

// A character Qt reads as itself wherever it stands: no whitespace but the
// plain space (collapsed by the caller), no control character.
bool isPlainCharacter(QChar c) { return c.unicode() >= 0x20 && (c == QLatin1Char(' ') || !c.isSpace()); }

// The character of a reference "&...;" at the start of text, with its
// length; false for a reference Qt might read otherwise.
bool characterReference(QStringView text, QChar* character, qsizetype* length) {
    const qsizetype end = text.indexOf(QLatin1Char(';'));
    // A missing ";" gives -1 and "&;" gives 1, so both are refused here, and the body has at least
    // one character when body[0] is read. The upper limit keeps a stray "&" from being matched
    // with a distant ";".
    if (end < 2 || end > 10) return false;
    const QStringView body = text.mid(1, end - 1);
    char16_t code = 0;
    if (body == QLatin1String("amp")) {
        code = u'&';
    } else if (body == QLatin1String("lt")) {
        code = u'<';
    } else if (body == QLatin1String("gt")) {
        code = u'>';
    } else if (body == QLatin1String("quot")) {
        code = u'"';
    } else if (body[0] == QLatin1Char('#')) {
        // "&#x41;" has the body "#x41": the digits "41" are read in base 16 and give 65, the
        // letter A. "&#65;" gives the same in base 10.
        const bool hex = body.size() > 1 && (body[1] == QLatin1Char('x') || body[1] == QLatin1Char('X'));
        const QStringView digits = body.mid(hex ? 2 : 1);
        if (digits.isEmpty()) return false;
        unsigned value = 0;
        for (QChar c : digits) {
            const int digit = hex ? hexDigit(c) : (c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.unicode() - u'0' : -1);
            if (digit < 0) return false;
            value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
            // Checked after each digit, so a long number cannot overflow before it is refused.
            if (value > 0xFFFF) return false;
        }
        // Half of a surrogate pair is no character on its own.
        if (value >= 0xD800 && value <= 0xDFFF) return false;
        code = static_cast<char16_t>(value);
        // A space or a control given by number: Qt's whitespace rules differ.
        if (code == u' ' || !isPlainCharacter(QChar(code))) return false;
    } else {
        return false;
    }
    *character = QChar(code);
    *length = end + 1;
    return true;
}

// An attribute value with its character references read.
bool attributeValue(QStringView raw, QString* value) {
    value->clear();
    if (!raw.contains(QLatin1Char('&'))) {
        for (QChar c : raw)
            if (!isPlainCharacter(c)) return false;
        *value = raw.toString();
        return true;
    }
    // References and plain characters are copied in turn: "A&amp;B" becomes "A&B", the index
    // moving five places over the reference.
    for (qsizetype i = 0; i < raw.size();) {
        if (raw[i] == QLatin1Char('&')) {
            QChar c;
            qsizetype length = 0;
            if (!characterReference(raw.mid(i), &c, &length)) return false;
            value->append(c);
            i += length;
            continue;
        }
        if (!isPlainCharacter(raw[i])) return false;
        value->append(raw[i++]);
    }
    return true;
}

// The attributes of a start tag after its name: name=value pairs, values
// quoted or bare.
bool tagAttributes(QStringView text, std::vector<std::pair<QStringView, QString>>* attributes) {
    qsizetype i = 0;
    for (;;) {
        while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
        if (i == text.size()) return true;
        const qsizetype nameStart = i;
        while (i < text.size() && text[i] >= QLatin1Char('a') && text[i] <= QLatin1Char('z')) ++i;
        // A name needs at least one lower-case letter and an "=" right after it; an upper-case
        // name, a lone name and a space before the "=" are refused.
        if (i == nameStart || i == text.size() || text[i] != QLatin1Char('=')) return false;
        const QStringView name = text.mid(nameStart, i - nameStart);
        ++i;
        QStringView raw;
        if (i < text.size() && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            // The closing quote must be the same kind as the opening one, so the other kind may
            // stand inside the value.
            const qsizetype close = text.indexOf(text[i], i + 1);
            if (close < 0) return false;
            raw = text.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const qsizetype start = i;
            while (i < text.size() && text[i] != QLatin1Char(' ')) {
                if (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\'')) return false;
                ++i;
            }
            // A bare value ends at a space and may come out empty; the elements that take
            // attributes refuse an empty value themselves.
            raw = text.mid(start, i - start);
        }
        QString value;
        if (!attributeValue(raw, &value)) return false;
        // The name stays a view into the tag's text, while the value is a string of its own
        // because its references have been replaced.
        attributes->emplace_back(name, value);
    }
}

// "#RRGGBB".
bool hexColour(const QString& text, QColor* colour) {
    if (text.size() != 7 || text[0] != QLatin1Char('#')) return false;
    int rgb[3] = {};
    for (int k = 0; k < 3; ++k) {
        // Two digits for each channel: in "#1A2B3C", k = 1 reads "2" and "B", giving 2 * 16 + 11 =
        // 43 for green.
        const int high = hexDigit(text[1 + 2 * k]), low = hexDigit(text[2 + 2 * k]);
        if (high < 0 || low < 0) return false;
        rgb[k] = high * 16 + low;
    }
    *colour = QColor(rgb[0], rgb[1], rgb[2]);
    return true;
}

// A font family Qt takes as one name.
bool plainFamily(const QString& family) {
    if (family.isEmpty()) return false;
    // ASCII letters, digits and hyphens pass. A space, a comma or a quote does not, so "Times New
    // Roman" is refused.
    for (QChar c : family)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('-')) return false;
    return true;
}

// The end of the tag starting at `at`: its ">" outside quotes.
qsizetype tagEnd(QStringView html, qsizetype at) {
    // A null character means outside quotes. Inside them ">" and "<" are ordinary text, so a tag
    // ends at the first ">" after the quotes are closed, and a "<" outside them means the tag was
    // not finished.
    QChar quote;
    for (qsizetype i = at + 1; i < html.size(); ++i) {
        const QChar c = html[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i;
        } else if (c == QLatin1Char('<')) {
            return -1;
        }
    }
    return -1;
}

}  // namespace

ListLinesReader::ListLinesReader(int listIndent) : lineTag_(listLineTag(listIndent)), listIndent_(listIndent) {
    // The two values make a hanging indent: with 20, wrapped text starts at 20 and the first row
    // at 20 - 20 = 0. The comparison in holds uses this same format, so a block with another one
    // does not count as kept.
    lineFormat_.setLeftMargin(listIndent_);
    lineFormat_.setTextIndent(-listIndent_);
}

bool ListLinesReader::split(const QString& html, std::vector<QStringView>* lines) const {
    lines->clear();
    // Text before the first line tag would belong to no line, so it is refused. A successful split
    // therefore gives at least one line, and each begins with the tag.
    if (!html.startsWith(lineTag_)) return false;
    const QStringMatcher tag(lineTag_);
    qsizetype from = 0;
    for (;;) {
        // The search starts behind the tag of the current line, or it would find that tag again
        // and never advance. A line runs up to the next tag or to the end, so the pieces follow
        // one another without gaps.
        const qsizetype next = tag.indexIn(html, from + lineTag_.size());
        lines->push_back(QStringView(html).mid(from, (next < 0 ? html.size() : next) - from));
        if (next < 0) return true;
        from = next;
    }
}

bool ListLinesReader::parse(const QString& html) {
    // Index 0 is the default format, which the paragraph itself uses. The tables cleared next hold
    // indexes into formats_ or views into the previous html_, so they cannot outlive either.
    formats_.assign(1, QTextCharFormat());
    anchorFormats_.clear();
    opened_.clear();
    lines_.clear();
    runs_.clear();
    text_.clear();
    html_ = html;
    // Split from the member rather than the argument, so that the views last beyond this call.
    if (!split(html_, &htmlLines_)) return false;
    reserveFor(0, htmlLines_.size());
    // The first unreadable line ends the reading with the arrays partly filled; no document has
    // been touched by then.
    for (QStringView line : htmlLines_)
        if (!readLine(line)) return false;
    return true;
}

// A line is read on its own: the state between two lines is always the
// same, so the lines read one by one are the lines of the whole.
bool ListLinesReader::readLine(QStringView part) {
    if (!part.startsWith(lineTag_)) return false;
    // All the state that parsing changes within a line is set afresh here: the anchor flag, the
    // space flag and the stack, whose bottom element is the paragraph with the default format.
    inLine_ = true;
    inAnchor_ = false;
    afterSpace_ = true;
    open_.assign(1, Element{QStringView(u"p"), 0, false});
    // The end is provisional until the line is finished; the first index tells currentRun where
    // this line's runs begin.
    lines_.push_back(Line{runs_.size(), runs_.size()});
    qsizetype at = lineTag_.size();
    while (inLine_) {
        // The piece ran out before its closing paragraph tag.
        if (at == part.size()) return false;
        if (part[at] == QLatin1Char('<')) {
            if (!parseElement(part, &at)) return false;
            continue;
        }
        qsizetype next = part.indexOf(QLatin1Char('<'), at);
        if (next < 0) next = part.size();
        if (!appendText(part.mid(at, next - at))) return false;
        at = next;
    }
    // Qt drops a line without text: it is left to Qt, as is anything after
    // the line's end.
    lines_.back().end = runs_.size();
    return at == part.size() && lines_.back().end > lines_.back().first;
}

bool ListLinesReader::parseElement(QStringView html, qsizetype* at) {
    const qsizetype end = tagEnd(html, *at);
    if (end < 0) return false;
    const QStringView tag = html.mid(*at + 1, end - *at - 1);
    *at = end + 1;
    if (tag.startsWith(QLatin1Char('/'))) {
        const QStringView name = tag.mid(1);
        // With the paragraph alone on the stack, its own end tag is the one accepted, and it stops
        // the loop in readLine.
        if (open_.size() == 1) {
            if (name != QLatin1String("p")) return false;
            inLine_ = false;
            return true;
        }
        // Elements must close in reverse order: "<b><i></b>" is refused, and so is the end of the
        // paragraph while an inline element is still open.
        if (name != open_.back().name) return false;
        if (name == QLatin1String("a")) inAnchor_ = false;
        open_.pop_back();
        return true;
    }
    qsizetype nameEnd = tag.indexOf(QLatin1Char(' '));
    if (nameEnd < 0) nameEnd = tag.size();
    const QStringView name = tag.left(nameEnd);
    if (!isLowerName(name)) return false;
    // Outside anchors the same elements open in the same places on most
    // lines: their formats are made once.
    const Element parent = open_.back();
    // A hit in the table skips openInline and with it the anchor rules, so nothing inside an
    // anchor may come from there. An anchor itself also has to set inAnchor_.
    const bool cached = !inAnchor_ && name != QLatin1String("a");
    if (cached) {
        for (const Opened& o : opened_) {
            // The result depends on the parent's format and no-break state as well as on the whole
            // tag, attributes included. "<i>" inside bold text must not reuse the entry of "<i>"
            // in plain text.
            if (o.parent == parent.format && o.parentNoBreak == parent.noBreak && o.tag == tag) {
                open_.push_back(Element{name, o.format, o.noBreak});
                return true;
            }
        }
    }
    if (!openInline(name, tag.mid(nameEnd))) return false;
    // The limit keeps the search above short. Past it, elements are still read, but their formats
    // are made anew.
    if (cached && opened_.size() < kMostOpened)
        opened_.push_back(Opened{parent.format, parent.noBreak, tag, open_.back().format, open_.back().noBreak});
    return true;
}

bool ListLinesReader::openInline(QStringView name, QStringView attributeText) {
    std::vector<std::pair<QStringView, QString>>& attributes = attributes_;
    attributes.clear();
    if (!tagAttributes(attributeText, &attributes)) return false;
    // Starts from a copy of the parent's format, so nested elements add up: italic inside bold is
    // both. The closing tag needs no undoing, as popping the stack brings the parent's index back.
    QTextCharFormat format = formats_[open_.back().format];
    bool noBreak = open_.back().noBreak;
    bool changed = true;
    if (name == QLatin1String("font")) {
        // Each attribute must be a colour or a family that can be read; one unknown key or bad
        // value refuses the whole element.
        if (attributes.empty()) return false;
        for (const auto& [key, value] : attributes) {
            QColor colour;
            if (key == QLatin1String("color") && hexColour(value, &colour))
                format.setForeground(colour);
            else if (key == QLatin1String("face") && plainFamily(value))
                format.setFontFamilies(QStringList(value));
            else
                return false;
        }
    } else if (name == QLatin1String("a")) {
        // An anchor takes exactly one attribute, a name that is not empty, and cannot stand inside
        // another anchor. A link with "href" is refused.
        if (inAnchor_ || attributes.size() != 1 || attributes[0].first != QLatin1String("name") ||
            attributes[0].second.isEmpty())
            return false;
        // The format of an anchor of that parent but for its name, made once:
        // the name is then set over the one it holds, in its place.
        format = formats_[anchorFormat(open_.back().format)];
        nameAnchor(&format, attributes[0].second);
        inAnchor_ = true;
    } else if (!attributes.empty()) {
        return false;
    } else if (name == QLatin1String("i")) {
        format.setFontItalic(true);
    } else if (name == QLatin1String("b")) {
        format.setFontWeight(QFont::Bold);
    } else if (name == QLatin1String("u") && !inAnchor_) {
        format.setProperty(QTextFormat::FontUnderline, true);
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    } else if (name == QLatin1String("s") && !inAnchor_) {
        format.setFontStrikeOut(true);
    } else if (name == QLatin1String("sub")) {
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    } else if (name == QLatin1String("sup")) {
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (name == QLatin1String("nobr")) {
        noBreak = true;
        // No character format changes, so the parent's index is kept and text on both sides of the
        // tag can stay in one run. The flag acts later, when appendText writes a space.
        changed = false;
    } else {
        // Underline and strike-out inside an anchor also end here, because their conditions above
        // fail.
        return false;
    }
    int index = open_.back().format;
    if (changed) {
        formats_.push_back(std::move(format));
        // Formats are referred to by index because the table may move in memory when it grows.
        index = static_cast<int>(formats_.size() - 1);
    }
    open_.push_back(Element{name, index, noBreak});
    return true;
}

bool ListLinesReader::appendText(QStringView text) {
    // The reference stays valid through the loop, since runs_ is not changed until the loop is
    // done. The run's text is the tail of text_, so appending there extends it.
    Run& run = currentRun();
    const qsizetype start = text_.size();
    for (qsizetype i = 0; i < text.size();) {
        // Plain characters up to the next reference or space, at once.
        qsizetype plain = i;
        while (plain < text.size() && text[plain] != QLatin1Char('&') && text[plain] != QLatin1Char(' ') &&
               isPlainCharacter(text[plain]))
            ++plain;
        if (plain > i) {
            text_.append(text.mid(i, plain - i));
            // The space flag belongs to the line, not to this call: in "a <b> b</b>" the space
            // before the tag makes the one after it collapse.
            afterSpace_ = false;
            i = plain;
            continue;
        }
        QChar c = text[i];
        qsizetype length = 1;
        if (c == QLatin1Char('&')) {
            // A reference counts as one character and is not a space: "a &amp; b" gives "a & b",
            // both spaces kept.
            if (!characterReference(text.mid(i), &c, &length)) return false;
        } else if (c == QLatin1Char(' ')) {
            // Spaces collapse into one, none at the start of a line; inside
            // a no-break span it is a no-break space.
            if (!afterSpace_) text_.append(open_.back().noBreak ? QChar(QChar::Nbsp) : c);
            afterSpace_ = true;
            ++i;
            continue;
        } else {
            // What is left is a character that isPlainCharacter refuses, such as a tab, a line
            // break or a no-break space written directly.
            return false;
        }
        text_.append(c);
        afterSpace_ = false;
        i += length;
    }
    // Counted from the text really added, so "a  b" with two spaces adds 3, not 4.
    run.length += text_.size() - start;
    // A run left empty (spaces collapsed away) goes.
    if (run.length == 0) runs_.pop_back();
    return true;
}

// Room for reading those lines at once: a line's characters are a small part
// of its HTML.
void ListLinesReader::reserveFor(std::size_t from, std::size_t to) {
    // Also keeps to - 1 below from wrapping round when there are no lines.
    if (from >= to) return;
    const QStringView last = htmlLines_[to - 1];
    // Subtracting the pointers is valid because the lines are consecutive views into one string.
    // 4000 characters of HTML reserve room for 1000 of text; this is a hint, and longer text still
    // fits by growing.
    const qsizetype html = last.data() + last.size() - htmlLines_[from].data();
    lines_.reserve(lines_.size() + (to - from));
    runs_.reserve(runs_.size() + (to - from) * kRunsPerLine);
    text_.reserve(text_.size() + html / 4);
}

int ListLinesReader::anchorFormat(int parent) {
    // Looked up by the parent's index, so the anchors under one parent share this base format and
    // differ in the copy that openInline names.
    for (const auto& [p, made] : anchorFormats_)
        if (p == parent) return made;
    QTextCharFormat format = formats_[parent];
    nameAnchor(&format, QString());
    undecorateAnchor(&format);
    formats_.push_back(std::move(format));
    const int made = static_cast<int>(formats_.size() - 1);
    anchorFormats_.emplace_back(parent, made);
    return made;
}

ListLinesReader::Run& ListLinesReader::currentRun() {
    const int format = open_.back().format;
    // The first test starts a new run for each line, so text never joins the line before, and it
    // also guards back() against an empty array. Formats are compared by index: two anchors side
    // by side make two runs even if their formats are equal.
    if (runs_.size() == lines_.back().first || runs_.back().format != format)
        runs_.push_back(Run{format, text_.size(), 0});
    return runs_.back();
}

void ListLinesReader::build(QTextDocument* document, ListLinesSource* source) const {
    // Cleared as a reading clears it, the root frame's format included.
    document->setHtml(QString());
    QTextCursor cursor(document);
    // Grouping the insertions makes them one change and one undo step.
    cursor.beginEditBlock();
    bool first = true;
    for (const Line& line : lines_) {
        // An emptied document still has one block. The first line takes it over, as inserting a
        // block there would leave an empty line at the top.
        if (first) {
            cursor.setBlockFormat(lineFormat_);
            cursor.setBlockCharFormat(QTextCharFormat());
            first = false;
        } else {
            cursor.insertBlock(lineFormat_, QTextCharFormat());
        }
        insertLine(&cursor, line);
    }
    cursor.endEditBlock();
    // The copied string shares its data with html_, and the views point into that data. Holding
    // both together keeps the views valid after html_ is given a new text.
    if (source) *source = ListLinesSource{html_, htmlLines_};
}

void ListLinesReader::insertLine(QTextCursor* cursor, const Line& line) const {
    // The cursor moves behind what it inserts, so the runs land in order; the end index is
    // exclusive.
    for (std::size_t i = line.first; i < line.end; ++i) {
        const Run& run = runs_[i];
        // One string for every run: the document copies what it is given.
        inserted_.resize(0);
        inserted_.append(textOf(run));
        cursor->insertText(inserted_, formats_[run.format]);
    }
}

// The document may cut the line into fragments other than the runs, or join
// runs of equal formats: the two are walked character by character.
bool ListLinesReader::holds(const QTextBlock& block, const Line& line) const {
    // An equal text is not enough: a block whose margins or own character format differ must be
    // rewritten.
    if (block.blockFormat() != lineFormat_ || block.charFormat() != QTextCharFormat()) return false;
    std::size_t run = line.first;
    qsizetype offset = 0;  // in that run
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        const QString text = fragment.text();
        const QTextCharFormat format = fragment.charFormat();
        for (qsizetype done = 0; done < text.size();) {
            // The block has more text than the line.
            if (run == line.end) return false;
            const Run& r = runs_[run];
            // The step is the shorter rest of the two. Runs of 2 and 3 characters against one
            // fragment of 5 take steps of 2 and 3. No run is empty, so a step is at least 1.
            const qsizetype count = std::min(text.size() - done, r.length - offset);
            if (formats_[r.format] != format ||
                QStringView(text).mid(done, count) != textOf(r).mid(offset, count))
                return false;
            done += count;
            offset += count;
            if (offset == r.length) {
                ++run;
                offset = 0;
            }
        }
    }
    // Runs left over mean that the line has more text than the block.
    return run == line.end;
}

ListLinesReader::Keep ListLinesReader::keeps(const QTextBlock& block, QStringView known, QStringView line) {
    // When the HTML the block was read from is known, comparing the two strings is enough and
    // nothing is parsed. An empty view stands for unknown, which no line from split can be.
    if (!known.isEmpty()) return known == line ? Keep::Yes : Keep::No;
    const std::size_t runs = runs_.size();
    const qsizetype characters = text_.size();
    if (!readLine(line)) return Keep::Unreadable;
    const bool held = holds(block, lines_.back());
    // The line was read just for the comparison, so its entries are taken back and lines_ later
    // holds only lines to be written. The formats made for it stay, as the tables of indexes may
    // refer to them.
    lines_.pop_back();
    runs_.resize(runs);
    text_.truncate(characters);
    return held ? Keep::Yes : Keep::No;
}

// Changes as few blocks as it can: lines equal at the start and at the end are kept, and those
// between are replaced. The lines that need reading are read before the first edit, so a false
// result leaves both the document and the source as they were.
bool ListLinesReader::update(const QString& html, QTextDocument* document, ListLinesSource* source) {
    formats_.assign(1, QTextCharFormat());
    anchorFormats_.clear();
    opened_.clear();
    lines_.clear();
    runs_.clear();
    text_.clear();
    html_ = html;
    if (!split(html_, &htmlLines_)) return false;
    const int oldCount = document->blockCount();
    const int newCount = static_cast<int>(htmlLines_.size());
    const int most = std::min(oldCount, newCount);
    // What each block was read from, when the source still tells it.
    const bool known = source && static_cast<int>(source->lines.size()) == oldCount;
    auto knownAt = [&](int block) { return known ? source->lines[block] : QStringView(); };
    int kept = 0;  // lines kept at the start
    for (QTextBlock block = document->begin(); kept < most; block = block.next(), ++kept) {
        const Keep keep = keeps(block, knownAt(kept), htmlLines_[kept]);
        if (keep == Keep::Unreadable) return false;
        if (keep == Keep::No) break;
    }
    int keptAtEnd = 0;
    // Stops where the kept start begins, so no block or line is counted twice. With old lines A A
    // and new line A, the start keeps one and nothing is left for the end.
    for (QTextBlock block = document->lastBlock(); kept + keptAtEnd < most; block = block.previous(), ++keptAtEnd) {
        const Keep keep = keeps(block, knownAt(oldCount - 1 - keptAtEnd), htmlLines_[newCount - 1 - keptAtEnd]);
        if (keep == Keep::Unreadable) return false;
        if (keep == Keep::No) break;
    }
    const int removed = oldCount - kept - keptAtEnd;
    const int from = kept, to = newCount - keptAtEnd;  // the new lines written
    reserveFor(from, to);
    // lines_ is empty before this loop, so line i ends up at index i - from, which the insertions
    // below rely on.
    for (int i = from; i < to; ++i)
        if (!readLine(htmlLines_[i])) return false;
    // With equal texts the document is not edited at all.
    if (removed > 0 || from < to) {
        QTextCursor cursor(document);
        cursor.beginEditBlock();
        if (removed > 0) {
            // The replaced lines' text goes, which leaves one empty line.
            const QTextBlock first = document->findBlockByNumber(kept);
            const QTextBlock last = document->findBlockByNumber(kept + removed - 1);
            cursor.setPosition(first.position());
            // A block's length includes its separator. A last block at 10 with length 6 ends the
            // selection at 15, leaving that separator and so one block to write into.
            cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            cursor.setBlockFormat(lineFormat_);
            cursor.setBlockCharFormat(QTextCharFormat());
            // With nothing to put in, the empty block must go too: by joining the next block if
            // one is kept behind it, else by removing the separator before it. In that second case
            // the new lines were all kept at the start, so a block before it exists.
            if (from == to) {
                if (keptAtEnd > 0)
                    cursor.deleteChar();
                else
                    cursor.deletePreviousChar();
            }
            for (int i = from; i < to; ++i) {
                // The first new line fills the block the removal left; the later ones need blocks
                // of their own.
                if (i > from) cursor.insertBlock(lineFormat_, QTextCharFormat());
                insertLine(&cursor, lines_[i - from]);
            }
        } else if (kept > 0) {
            // New lines after the last one kept at the start.
            const QTextBlock last = document->findBlockByNumber(kept - 1);
            // Just before the separator of the last kept line, so that the new block opens behind
            // its text.
            cursor.setPosition(last.position() + last.length() - 1);
            for (int i = from; i < to; ++i) {
                cursor.insertBlock(lineFormat_, QTextCharFormat());
                insertLine(&cursor, lines_[i - from]);
            }
        } else {
            // New lines before the first one kept at the end.
            for (int i = from; i < to; ++i) {
                // Here the whole old document is the kept end, and a new cursor stands at position
                // 0. The break comes after the text and pushes the old first line down: X and Y
                // before A give X, Y, A.
                insertLine(&cursor, lines_[i - from]);
                cursor.insertBlock(lineFormat_, QTextCharFormat());
            }
        }
        cursor.endEditBlock();
    }
    // Done even when nothing was edited, so the next update compares with the lines now shown.
    if (source) *source = ListLinesSource{html_, htmlLines_};
    return true;
}

}  // namespace deqt
