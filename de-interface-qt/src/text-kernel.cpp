// The markup conversions of the text kit. Every conversion runs in one pass
// over its text and builds its result as it goes, so long texts with many
// elements stay linear.
#include "text-kernel.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEValues.h>

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringMatcher>
#include <QVector>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "text-interface.h"
#include "text-layout.h"

namespace deqt {

namespace {

// The closing bracket is left out on purpose of the search: a start tag has its attributes between
// the name and the ">".
const QString kObjectStart = QStringLiteral("<zkobject");

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f'; }

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// On failure the value stays as the caller set it, so a caller's default survives only if it isn't
// overwritten there.
bool toInt(const QString& text, int* value) {
    bool ok = false;
    int v = text.toInt(&ok);
    if (ok) *value = v;
    return ok;
}

// Appends the text escaped as rich text, and for an attribute value held in
// double quotes when quotes is set; the runs between the escaped characters
// are appended whole.
void appendEscaped(QString* out, QStringView text, bool quotes) {
    // Start of the run not yet copied. An escaped character flushes the run before it and moves
    // this just past itself.
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QLatin1String escaped;
        switch (text[i].unicode()) {
            case u'<':
                escaped = QLatin1String("&lt;");
                break;
            case u'>':
                escaped = QLatin1String("&gt;");
                break;
            case u'&':
                escaped = QLatin1String("&amp;");
                break;
            case u'"':
                // This continues the for loop, so an unescaped quote simply stays in the pending
                // run.
                if (!quotes) continue;
                escaped = QLatin1String("&quot;");
                break;
            default:
                continue;
        }
        out->append(text.mid(from, i - from));
        out->append(escaped);
        from = i + 1;
    }
    out->append(text.mid(from));
}

}  // namespace

QString escapeRichText(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    appendEscaped(&out, text, false);
    return out;
}

// A missing attribute and one that is no whole number both give false, so callers can't tell the
// two apart.
bool attributeInt(const AttributeMap& attributes, const QString& name, int* value) {
    auto it = attributes.find(name);
    return it != attributes.end() && toInt(it.value(), value);
}

// Reads name=value pairs: index=3 facet="a b" gives index as 3 and facet as a b. Blank text is
// valid and gives no pairs. The map isn't cleared here, and when a later pair fails, the pairs
// read before it stay in it.
bool parseTagAttributes(const QString& text, AttributeMap* attributes) {
    // Runs of white space become one blank, inside quoted values too. After this, a blank is the
    // one separator the loop has to look for.
    const QString t = text.simplified();
    const int n = t.size();
    int i = 0;
    while (i < n) {
        int eq = t.indexOf(QLatin1Char('='), i);
        if (eq < 0) return false;
        // The name is everything up to the "=", so blanks around it are dropped but a blank within
        // it is kept as part of the name.
        QString name = t.mid(i, eq - i).trimmed();
        if (name.isEmpty()) return false;
        int v = eq + 1;
        while (v < n && t.at(v) == u' ') ++v;
        if (v >= n) return false;
        QString value;
        if (t.at(v) == u'"') {
            int close = t.indexOf(QLatin1Char('"'), v + 1);
            if (close < 0) return false;
            value = t.mid(v + 1, close - v - 1);
            i = close + 1;
        } else {
            // An unquoted value ends at the next blank or at the end of the text. In the latter
            // case i becomes n + 1, which ends the loop.
            int blank = t.indexOf(QLatin1Char(' '), v);
            if (blank < 0) blank = n;
            value = t.mid(v, blank - v);
            i = blank + 1;
        }
        if (value.isEmpty()) return false;
        attributes->insert(name, value);
        while (i < n && t.at(i) == u' ') ++i;
    }
    return true;
}

// On success, end is the index of the element's last character, so scanning goes on at end + 1.
// For <b x=1>hi</b> at position 0, the start tag closes at 6, the end tag starts at 9 and end is
// 12. On failure end isn't set, and the attributes may be partly filled.
bool parseElementAt(const QString& text, int position, AttributeMap* attributes, QString* content, int* end) {
    attributes->clear();
    content->clear();
    if (position < 0 || position >= text.size() || text.at(position) != u'<') return false;
    int nameEnd = position + 1;
    while (nameEnd < text.size() && !isBlank(text.at(nameEnd)) && text.at(nameEnd) != u'>') ++nameEnd;
    if (nameEnd >= text.size()) return false;
    // The start tag closes at the first ">", even one within a quoted value. The search begins at
    // nameEnd itself because a tag without attributes has its ">" there.
    int close = text.indexOf(QLatin1Char('>'), nameEnd);
    if (close < 0) return false;
    const QString name = text.mid(position + 1, nameEnd - position - 1);
    const QString endTag = QLatin1String("</") + name + QLatin1Char('>');
    // The first end tag of that name closes the element. Nesting of equal names isn't tracked, so
    // the content of an outer element can hold an inner start tag without its end.
    int endStart = text.indexOf(endTag, close);
    if (endStart < 0) return false;
    if (!parseTagAttributes(text.mid(nameEnd, close - nameEnd), attributes)) return false;
    *content = text.mid(close + 1, endStart - close - 1);
    *end = endStart + endTag.size() - 1;
    return true;
}

// Values are written without quotes. toDisplayMarkup turns such an element into an anchor whose
// double-quoted name holds these pairs, and parseTagAttributes then reads an unquoted value up to
// the next blank.
QString buildElement(const QString& name, const AttributeMap& attributes, const QString& content) {
    QString out = QLatin1Char('<') + name;
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
        out += QLatin1Char(' ') + it.key() + QLatin1Char('=') + it.value();
    out += QLatin1Char('>') + content + QLatin1String("</") + name + QLatin1Char('>');
    return out;
}

// Turns each paired tag into an anchor numbered from *counter + 1, or drops the tags and keeps
// their content when counter is null. With the counter at 0, <zkanchor index=1>A</zkanchor>
// becomes an anchor named "qvid=1  index=1" around A. It returns false when a tag is unclosed or
// end tags are too few, with text and counter unchanged.
bool objectTagsToAnchors(QString& text, const QString& tag, int* counter) {
    const QString start = QLatin1Char('<') + tag;
    const QString end = QLatin1String("</") + tag + QLatin1Char('>');
    // Start tags in text order, each from its "<" to its ">".
    // The patterns' tables are made once for the many searches of a long text.
    const QStringMatcher startMatcher(start), endMatcher(end);
    QVector<QPair<int, int>> starts;
    for (int p = startMatcher.indexIn(text); p >= 0; p = startMatcher.indexIn(text, p)) {
        int close = text.indexOf(QLatin1Char('>'), p + start.size());
        if (close < 0) return false;
        starts.append({p, close});
        // Going on behind the ">" keeps the start tags ascending and free of overlap, which the
        // single walk over them below relies on.
        p = close + 1;
    }
    if (starts.isEmpty()) return true;
    // End tags outside the start tags; the n-th start tag closes with the
    // n-th of them, as a search from the start of the text finds them.
    QVector<int> ends;
    int s = 0;
    for (int p = endMatcher.indexIn(text); p >= 0; p = endMatcher.indexIn(text, p + 1)) {
        while (s < starts.size() && starts[s].second < p) ++s;
        // An end tag that overlaps a start tag's own range belongs to that tag's attribute text
        // and isn't counted.
        if (s < starts.size() && starts[s].first <= p + end.size() - 1 && p <= starts[s].second) continue;
        ends.append(p);
    }
    // Surplus end tags are accepted: the merge below takes as many as there are start tags, and
    // the rest stay in the text as they are.
    if (ends.size() < starts.size()) return false;
    struct Cut {
        int from;
        int to;  // last character
        int anchor;  // start tag number, or 0 for an end tag
    };
    QVector<Cut> cuts;
    cuts.reserve(starts.size() * 2);
    int a = 0, e = 0;
    // Merges the two ascending lists into one in text order, so the output can be built front to
    // back. Once the end tags are used up, e is out of bounds for the comparison, hence the test
    // on e first.
    while (a < starts.size() || e < starts.size()) {
        if (e >= starts.size() || (a < starts.size() && starts[a].first < ends[e])) {
            cuts.append({starts[a].first, starts[a].second, a + 1});
            ++a;
        } else {
            cuts.append({ends[e], ends[e] + static_cast<int>(end.size()) - 1, 0});
            ++e;
        }
    }
    QString out;
    out.reserve(text.size() + starts.size() * 16);
    int from = 0;
    for (const Cut& cut : cuts) {
        out += QStringView(text).mid(from, cut.from - from);
        if (counter) {
            if (cut.anchor) {
                // The number comes from the running counter, not from cut.anchor, so several calls
                // sharing one counter continue the same sequence.
                ++*counter;
                out += QLatin1String("<a name=\"qvid=");
                out += QString::number(*counter);
                out += QLatin1Char(' ');
                appendEscaped(&out, QStringView(text).mid(cut.from + start.size(), cut.to - cut.from - start.size()),
                              true);
                out += QLatin1String("\">");
            } else {
                out += QLatin1String("</a>");
            }
        }
        from = cut.to + 1;
    }
    out += QStringView(text).mid(from);
    text = out;
    return true;
}

// Asks the owner for the text of one element. A null result means no answer, while an empty but
// non-null one is a valid answer of no text; callers tell them apart with isNull().
QString expandObjectTag(const AttributeMap& attributes, sDEObject* owner, int* counter) {
    int index = 0;
    if (!attributeInt(attributes, QStringLiteral("index"), &index)) return QString();
    const QString facet = attributes.value(QStringLiteral("facet"));
    // The message carries a bare pointer into this string, so it has to outlive the
    // DEProcessMessage call.
    std::u16string facetName = facet.toStdU16String();
    int precision = 0;
    if (!attributeInt(attributes, QStringLiteral("precision"), &precision)) precision = 0;
    int approx = 1;
    if (!attributeInt(attributes, QStringLiteral("approx"), &approx)) approx = 1;
    QString value;
    sDEOutStream out{appendToQStringStream, &value};
    DEGetTextFacetInfo info{};
    info.index = index;
    info.facet = facetName.c_str();
    info.precision = precision;
    info.allowApproximation = approx != 0;
    info.out = &out;
    if (DEProcessMessage(owner, DE_ID_GET_TEXT_FACET, &info) != 1) return QString();
    // The object may answer 1 without writing anything. The string is then still null and would
    // pass for a refusal, so it is made empty instead.
    if (value.isNull()) value = QLatin1String("");
    if (!objectTagsToAnchors(value, QStringLiteral("zkanchor"), counter)) return QString();
    return value;
}

namespace {

// What is left to expand in one conversion.
struct ExpansionBudget {
    int elements = kMaxObjectExpansions;
    qsizetype characters = kMaxExpandedLength;

    bool spent() const { return elements <= 0 || characters <= 0; }
    void take(const QString& value) {
        --elements;
        characters -= value.size();
    }
};

// The object's text for an element, or a null string when the element shows
// its own content: past the depth or the budget, or when the object answers
// nothing.
QString expandWithin(const AttributeMap& attributes, sDEObject* owner, int* counter, int depth,
                     ExpansionBudget& budget) {
    // Tested before the object is asked. The depth limit also ends the recursion when an object's
    // text contains an element that leads back to the same text.
    if (depth >= kMaxObjectDepth || budget.spent()) return QString();
    QString value = expandObjectTag(attributes, owner, counter);
    if (!value.isNull()) budget.take(value);
    return value;
}

// Replaces the elements inside an object's answer, going one level deeper for each. Failure is
// reported by setting text to a null string, which the caller checks after the call. Text without
// an element returns early and untouched, so an empty answer stays non-null.
void expandNested(sDEObject* owner, QString& text, int* counter, int depth, ExpansionBudget& budget) {
    if (text.indexOf(kObjectStart) < 0) return;
    QString out;
    int from = 0;
    for (int p = text.indexOf(kObjectStart); p >= 0; p = text.indexOf(kObjectStart, from)) {
        AttributeMap attributes;
        QString content;
        int end = 0;
        if (!parseElementAt(text, p, &attributes, &content, &end)) {
            text = QString();
            return;
        }
        QString value = expandWithin(attributes, owner, counter, depth, budget);
        if (!value.isNull()) {
            expandNested(owner, value, counter, depth + 1, budget);
            if (value.isNull()) {
                text = QString();
                return;
            }
        }
        if (value.isNull()) {
            // Content never holds a whole object element: what starts one
            // there cannot be parsed.
            if (content.contains(kObjectStart)) {
                text = QString();
                return;
            }
            value = content;
        }
        out += QStringView(text).mid(from, p - from);
        out += value;
        // Scanning resumes behind the element in the source text. The inserted value isn't
        // searched again here, as the recursive call has already expanded it.
        from = end + 1;
    }
    out += QStringView(text).mid(from);
    text = out;
}

}  // namespace

// Expands the objects, numbers the anchors and marks up the expressions, in that order. With wrap,
// each top-level object becomes one numbered anchor and anchors inside it are dropped; without
// wrap, the zkanchor tags themselves are numbered. Either way the counter numbers one kind, so a
// number identifies one anchor. Markup that can't be parsed gives a null string.
QString toDisplayMarkup(sDEObject* owner, const QString& markup, int* counter, bool wrap) {
    int* inner = wrap ? nullptr : counter;
    ExpansionBudget budget;
    QString text;
    if (!markup.isEmpty() && !markup.contains(kObjectStart)) {
        // Nothing to expand: the markup itself, without a copy.
        text = markup;
    } else {
        QString out;
        int from = 0;
        for (int p = markup.indexOf(kObjectStart); p >= 0; p = markup.indexOf(kObjectStart, from)) {
            AttributeMap attributes;
            QString content;
            int end = 0;
            if (!parseElementAt(markup, p, &attributes, &content, &end)) return QString();
            QString value = expandWithin(attributes, owner, inner, 0, budget);
            if (value.isNull()) {
                if (content.contains(kObjectStart)) return QString();
                value = content;
            } else {
                // The element in the markup was depth 0, so what its answer contains starts at
                // depth 1.
                expandNested(owner, value, inner, 1, budget);
                if (value.isNull()) return QString();
            }
            // The temporary element carries the parsed attributes along, so the anchor made from
            // it still says which index and facet it shows.
            if (wrap) value = buildElement(QStringLiteral("zk_tmp"), attributes, value);
            out += QStringView(markup).mid(from, p - from);
            out += value;
            from = end + 1;
        }
        out += QStringView(markup).mid(from);
        text = out;
    }
    // Done in one pass after all objects are expanded, so the numbers follow the order of the
    // text.
    if (wrap && !objectTagsToAnchors(text, QStringLiteral("zk_tmp"), counter)) return QString();
    // Anchors within the objects' answers were handled by expandObjectTag. These are the ones
    // written in the markup itself, and without wrap they get their numbers after those.
    if (!objectTagsToAnchors(text, QStringLiteral("zkanchor"), inner)) return QString();
    const QString open = QStringLiteral("<rxmex>");
    const QString close = QStringLiteral("</rxmex>");
    int p = text.indexOf(open);
    if (p < 0) return text;
    QString out;
    int from = 0;
    while (p >= 0) {
        int q = text.indexOf(close, p + open.size());
        // An expression without an end tag stops the loop, and the rest is copied below with its
        // start tag in place.
        if (q < 0) break;
        out += QStringView(text).mid(from, p - from);
        out += markupExpressionText(text.mid(p + open.size(), q - p - open.size()));
        from = q + close.size();
        p = text.indexOf(open, from);
    }
    out += QStringView(text).mid(from);
    return out;
}

QString toDisplayMarkup(sTKHandle* handle, const QString& markup, int* counter, bool wrap) {
    // The check comes first because the owner may be read from a live handle only. Otherwise the
    // markup is converted with a null owner.
    return toDisplayMarkup(isLiveHandle(handle) ? handle->owner : nullptr, markup, counter, wrap);
}

// Leads display text back to stored markup. The number and the shown text are dropped and the
// attributes kept: an anchor named "qvid=3  index=1" around 5 mm becomes an empty zkobject with
// index=1.
QString anchorsToObjectTags(const QString& text) {
    static const QRegularExpression anchor(QStringLiteral("<a name=\"(qvid=\\d+)([^\"]*)\">"));
    QString out;
    int from = 0;
    auto match = anchor.match(text, 0);
    if (!match.hasMatch()) return text;
    while (match.hasMatch()) {
        int p = match.capturedStart();
        int q = p + match.capturedLength();
        int end = text.indexOf(QLatin1String("</a>"), q);
        if (end >= 0) {
            end += 4;
        } else {
            // An anchor without an end tag reaches to the end of its paragraph. The </p> isn't
            // skipped, so the paragraph stays closed.
            end = text.indexOf(QLatin1String("</p>"), q);
            if (end < 0) end = text.size();
        }
        out += QStringView(text).mid(from, p - from);
        out += kObjectStart + match.captured(2) + QLatin1String("></zkobject>");
        from = end;
        match = anchor.match(text, from);
    }
    out += QStringView(text).mid(from);
    return out;
}

// Splits an expression into runs of one kind, each in its own tag pair. x^2+1 gives x in rxmvar, 2
// in rxmexp and +1 in rxmnum; the "^" itself is dropped.
QString markupExpressionText(const QString& text) {
    enum State { None, Number, Normal, Variable, Exponent };
    // Both tables are indexed by State, so their order must match the enum.
    static const char* const startTags[] = {"", "<rxmnum>", "<rxmnor>", "<rxmvar>", "<rxmexp>"};
    static const char* const endTags[] = {"", "</rxmnum>", "</rxmnor>", "</rxmvar>", "</rxmexp>"};
    QString out;
    out.reserve(text.size() * 3);
    State state = None;
    auto leave = [&] {
        if (state != None) out += QLatin1String(endTags[state]);
        state = None;
    };
    auto enter = [&](State s) {
        // Neighbouring characters of one kind share a tag pair, so 12.5 becomes a single rxmnum.
        if (state == s) return;
        leave();
        out += QLatin1String(startTags[s]);
        state = s;
    };
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        // Tags already in the text are copied whole. The open run is closed first, so that no run
        // spans a tag; a "<" without ">" takes the rest of the text along.
        if (c == u'<') {
            leave();
            int close = text.indexOf(QLatin1Char('>'), i);
            int stop = close < 0 ? n : close + 1;
            out += QStringView(text).mid(i, stop - i);
            i = stop;
            continue;
        }
        // A "^" at the very end has no exponent and is treated as a normal character below. The
        // test also makes reading the next character valid.
        if (c == u'^' && i + 1 < n) {
            enter(Exponent);
            ++i;
            if (text.at(i) == u'+' || text.at(i) == u'-') out += text.at(i++);
            while (i < n && isAsciiDigit(text.at(i))) out += text.at(i++);
            leave();
            continue;
        }
        if (isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.' || c == u',' || c == QChar(0x00B0))
            enter(Number);
        else if (c == u'x' || c == u'y' || c == u'z')
            enter(Variable);
        else
            enter(Normal);
        out += c;
        ++i;
    }
    leave();
    return out;
}

bool findDisplayAnchor(const QString& display, int qvid, AttributeMap* pairs, QString* content, QString* name) {
    pairs->clear();
    // The trailing blank ends the number, so a search for 1 doesn't find the anchor 12.
    const QString key = QStringLiteral("<a name=\"qvid=") + QString::number(qvid) + QLatin1Char(' ');
    const int p = display.indexOf(key);
    AttributeMap attributes;
    int end = 0;
    if (p < 0 || !parseElementAt(display, p, &attributes, content, &end)) return false;
    const QString anchorName = attributes.value(QStringLiteral("name"));
    if (name) *name = anchorName;
    // The anchor's name is itself a list of pairs, so it is parsed a second time. The result
    // includes qvid beside the object's attributes, and name is already set even if this fails.
    return parseTagAttributes(anchorName, pairs);
}

bool setTextFacetFromAttributes(sDEObject* object, const AttributeMap& attributes, const QString& text) {
    int index = 0;
    if (!attributeInt(attributes, QStringLiteral("index"), &index)) return false;
    // Both strings are held in locals because the message takes pointers into them.
    std::u16string facet = attributes.value(QStringLiteral("facet")).toStdU16String();
    std::u16string value = text.toStdU16String();
    DESetTextFacetInfo info{};
    info.index = index;
    info.facet = facet.c_str();
    info.text = value.c_str();
    return DEProcessMessage(object, DE_ID_SET_TEXT_FACET, &info) == 1;
}

// Counts the escapes such as a_b that start before a position. With mode set, each counted escape
// moves the limit by one, which suits a position in text without the underscores: for a_b c_d,
// position 3 counts one and position 4 counts two. Without mode, the position refers to the text
// as it is, and an escape counts once the position is past its underscore.
int countSubscriptEscapes(const QString& text, int position, bool mode) {
    static const QRegularExpression escape(QStringLiteral("([a-zA-Z])\\_([a-zA-Z]+)"));
    int count = 0;
    int from = 0;
    for (auto m = escape.match(text, from); m.hasMatch(); m = escape.match(text, from)) {
        int start = m.capturedStart();
        bool counts = mode ? start < position + count : start < position - 1;
        if (!counts) break;
        ++count;
        // Resumes right behind the underscore, so in a_b_c the b can start the second escape.
        from = start + 2;
    }
    return count;
}

QString labelTextToMarkup(const QString& text) {
    static const QRegularExpression name(QStringLiteral("([a-zA-Z]+)([0-9]+)"));
    int cut = text.indexOf(kObjectStart);
    // Escaping has to come before the rxmind tags are added, or they would be escaped too. Only
    // the part before the first object is treated as plain text; the rest is copied as markup.
    const QString head = escapeRichText(cut < 0 ? text : text.left(cut));
    QString out;
    int from = 0;
    for (auto m = name.match(head, from); m.hasMatch(); m = name.match(head, from)) {
        out += QStringView(head).mid(from, m.capturedStart() - from);
        // D12 becomes D<rxmind>12</rxmind>.
        out += m.captured(1) + QLatin1String("<rxmind>") + m.captured(2) + QLatin1String("</rxmind>");
        from = m.capturedEnd();
    }
    out += QStringView(head).mid(from);
    if (cut >= 0) out += QStringView(text).mid(cut);
    return out;
}

QString expressionLineMarkup(const QString& text) {
    static const QRegularExpression escape(QStringLiteral("([a-zA-Z])\\_([a-zA-Z]+)"));
    QString out = escapeRichText(text);
    out.replace(escape, QStringLiteral("\\1<rxmind>\\2</rxmind>"));
    // Comes last, which is harmless as the tags added above contain no blanks. The text a_b 1 ends
    // as a<rxmind>b</rxmind>&nbsp;1.
    out.replace(QLatin1Char(' '), QLatin1String("&nbsp;"));
    return out;
}

// Returns -1 for a handle that isn't live or a null stream, 0 for empty markup with nothing
// written, and 1 after writing.
int textToClipboardHtml(sTKHandle* handle, sDEOutStream* out) {
    if (!isLiveHandle(handle) || !out) return -1;
    if (handle->markup.isEmpty()) return 0;
    QString text = toDisplayMarkup(handle->owner, handle->markup, nullptr, false);
    // Done after the conversion so that list items from the objects' answers are covered too. Each
    // item then ends in a line break.
    text.remove(QStringLiteral("<rxmli>"));
    text.replace(QStringLiteral("</rxmli>"), QStringLiteral("<br>"));
    // A temporary layout does the conversion, so the handle's own layout isn't touched.
    TextLayout layout(handle->owner);
    layout.setText(text);
    const std::u16string html = layout.richText().toStdU16String();
    out->write(out->user, html.c_str(), static_cast<int>(html.size()));
    return 1;
}

OVXStyleSheet::OVXStyleSheet() = default;

// Returns whether anything changed, so a caller can skip work on false. Of the font only the point
// size is compared; a change of family alone counts as no change.
bool OVXStyleSheet::scaleFonts(double factor, const QFont& font) {
    if (factor == factor_ && font.pointSize() == fontSize_) return false;
    factor_ = factor;
    fontSize_ = font.pointSize();
    QFont serif(font);
    serif.setFamily(QStringLiteral("serif"));
    QFontMetrics metrics(serif);
    // The indent is the width of a bullet and a blank, scaled and cut to whole pixels: widths 9
    // and 4 at factor 1.5 give 19.
    double m = (metrics.horizontalAdvance(QChar(0x25CF)) + metrics.horizontalAdvance(QLatin1Char(' '))) * factor;
    listIndent_ = static_cast<int>(m);
    return true;
}

QString OVXStyleSheet::css() const {
    // Scaled lengths are cut, not rounded: 18 at factor 1.25 is 22.5 and gives 22px.
    auto px = [this](int value) { return QString::number(static_cast<int>(value * factor_)) + QLatin1String("px"); };
    QString css;
    // The numbers are top, bottom, left and right margin, before scaling.
    auto block = [&](const char* name, int top, int bottom, int left, int right) {
        css += QLatin1String(name) + QLatin1String(" { margin-top: ") + px(top) + QLatin1String("; margin-bottom: ") +
               px(bottom) + QLatin1String("; margin-left: ") + px(left) + QLatin1String("; margin-right: ") +
               px(right) + QLatin1String(" }\n");
    };
    block("h1", 18, 12, 0, 0);
    block("h2", 16, 12, 0, 0);
    block("h3", 14, 12, 0, 0);
    block("h4", 12, 12, 0, 0);
    block("h5", 12, 4, 0, 0);
    block("p", 12, 12, 0, 0);
    block("ul", 12, 12, 40, 0);
    block("ol", 12, 12, 40, 0);
    block("pre", 12, 12, 0, 0);
    block("blockquote", 0, 0, 40, 40);
    block("dl", 8, 8, 0, 0);
    block("dd", 0, 0, 30, 0);
    css += QLatin1String("a { text-decoration: none }\n");
    return css;
}

}  // namespace deqt
