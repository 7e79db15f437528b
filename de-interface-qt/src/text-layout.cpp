// The layout of a rich text on a Qt text document, and the render devices.
#include "text-layout.h"

#include <ovxbase/BaseIds.h>
#include <ovxinterface/InterfaceIds.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPalette>
#include <QRegularExpression>
#include <QVector>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QUrl>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <set>

#include "QtUtils.h"
#include "list-lines-reader.h"
#include "text-editor.h"
#include "text-interface.h"

namespace deqt {

namespace {

// A null device counts as a printer. layoutAt tests for null before it asks, while layoutToWidth
// passes the painter's device as it is, so a painter without a device goes down the uncached path.
// The cast also takes paged devices that report a type other than Printer.
bool isPrinter(QPaintDevice* device) {
    if (!device) return true;
    return device->devType() == QInternal::Printer ||
           dynamic_cast<QPagedPaintDevice*>(device) != nullptr;
}

// The exact floor of the square root.
std::uint64_t integerSquareRoot(std::uint64_t value) {
    // A double holds 53 bits of precision, so for large values the first guess can miss. The two
    // loops then move it until root * root <= value < (root + 1) * (root + 1). For 99 the guess is
    // 9, and as 81 <= 99 < 100 neither loop moves it.
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(value)));
    while (root > 0 && root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return root;
}

// The set is created on first use, so a device built during static initialisation finds it ready.
// It holds bare addresses for comparison and owns nothing.
std::set<const void*>& liveDevices() {
    static std::set<const void*> devices;
    return devices;
}

// The fragment of the document holding that position, with its block.
bool fragmentAt(const QTextDocument* document, int position, QTextFragment* fragment) {
    QTextBlock block = document->findBlock(position);
    if (!block.isValid()) return false;
    // Fragments cover a block's text but not its separator, so a position at the end of a
    // paragraph belongs to none. The result is then false and the output keeps its old value.
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        QTextFragment f = it.fragment();
        if (f.isValid() && f.contains(position)) {
            *fragment = f;
            return true;
        }
    }
    return false;
}

// Gives the names as one string, because the callers compare it whole or parse it as attribute
// pairs. nameAnchor stores a list of one entry, which comes back from here unchanged.
QString anchorNameOf(const QTextCharFormat& format) {
    if (!format.isAnchor()) return QString();
    const QStringList names = format.anchorNames();
    return names.isEmpty() ? QString() : names.join(QLatin1Char(' '));
}

// Global position of the caret before a document position.
bool cursorPoint(const QTextDocument* document, int position, QPoint* point, int* lineHeight) {
    document->size();  // lays the document out when it is not
    QTextBlock block = document->findBlock(position);
    if (!block.isValid() || !block.layout()) return false;
    // QTextLayout counts from the start of its block, the document from the start of the text:
    // position 25 in a block that begins at 20 is local 5.
    int local = position - block.position();
    QTextLine line = block.layout()->lineForTextPosition(local);
    if (!line.isValid()) return false;
    document->documentLayout()->blockBoundingRect(block);  // lays the block out
    // A line's coordinates count from its block's layout, so the layout's own position must be
    // added to get document coordinates.
    const QPointF origin = block.layout()->position();
    *point = QPoint(static_cast<int>(origin.x() + line.cursorToX(local)), static_cast<int>(origin.y() + line.y()));
    if (lineHeight) *lineHeight = static_cast<int>(std::ceil(line.height()));
    return true;
}

}  // namespace

// Looks the name up in two places: first a bitmap among the members of the topmost owner, then a
// picture file. Slashes, backslashes, colons and ".." are refused, so the name stays one plain
// file name inside the folder. An image called plus ends as plus.png in the application's etc
// folder. An empty QVariant means nothing was found.
QVariant loadTextResource(sDEObject* context, int type, const QUrl& name) {
    if (type != QTextDocument::ImageResource) return QVariant();
    const QString text = name.toString();
    if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) ||
        text.contains(QLatin1String("..")) || text.contains(QLatin1Char(':')))
        return QVariant();
    if (sDEObject* member = namedMember(topOwner(context), text)) {
        // A member of another type, or a bitmap that yields no image, does not end the search; the
        // file is still tried.
        if (DEIsA(member, DE_ID_BITMAP) > 0) {
            QImage image = imageFromBitmapObject(member);
            if (!image.isNull()) return image;
        }
    }
    // A picture file of the application's own data folder, never one of the
    // host program's folder or of the working directory.
    QString folder;
    sDEOutStream out{&appendToQStringStream, &folder};
    sDEObject* application = topOwner(context);
    // The application writes its folder into the stream, which appends to the string. A relative
    // path is refused because it would be resolved against the working directory.
    if (!application || DEProcessMessage(application, DE_ID_GET_APPLICATION_DIR, &out) <= 0 ||
        !QDir::isAbsolutePath(folder))
        return QVariant();
    QImage image(folder + QLatin1String("/etc/") + text + QLatin1String(".png"));
    if (!image.isNull()) return image;
    return QVariant();
}

// The record of lines is only right while it follows the document, so each reported change goes
// through forgetLines from the start.
TextDocument::TextDocument(sDEObject* context, QObject* parent) : QTextDocument(parent), context_(context) {
    connect(this, &QTextDocument::contentsChange, this, &TextDocument::forgetLines);
}

ListLinesSource* TextDocument::linesSource() { return &linesSource_; }

// Any change, the reader's too, forgets the lines it touched; the reader
// then records what it read.
void TextDocument::forgetLines(int from, int, int added) {
    // There is one entry per block, at the block's number. When the number of blocks no longer
    // agrees, the entries cannot be matched to blocks and the whole record is dropped. Otherwise
    // only the blocks between the start and the end of the inserted text are cleared to null
    // views.
    std::vector<QStringView>& lines = linesSource_.lines;
    if (lines.empty()) return;
    const int count = static_cast<int>(lines.size());
    if (blockCount() != count) {
        linesSource_ = ListLinesSource{};
        return;
    }
    // findBlock gives an invalid block for a position past the end. The loop then starts at 0 or
    // runs to the last entry, so the indexes stay inside the vector.
    const int first = findBlock(from).blockNumber();
    const QTextBlock last = findBlock(from + added);
    for (int i = std::max(first, 0), end = last.isValid() ? last.blockNumber() : count - 1; i <= end; ++i)
        lines[i] = QStringView();
}

QVariant TextDocument::loadResource(int type, const QUrl& name) { return loadTextResource(context_, type, name); }

// With an indent of 20 the paragraph starts 20 pixels in and its first line is pulled back by 20,
// so only the wrapped lines look indented. readsWithoutStyleSheet compares against this exact
// string; both it and displayMarkupToHtml must get it from here.
QString listLineTag(int listIndent) {
    return QStringLiteral("<p style=\"margin-top:0px; margin-bottom:0px; margin-left:%1px; text-indent:-%1px\">")
        .arg(listIndent);
}

namespace {

// Whether that ASCII word stands in the text at i.
bool asciiWordAt(QStringView text, qsizetype i, QLatin1String word) {
    if (i < 0 || i + word.size() > text.size()) return false;
    for (qsizetype k = 0; k < word.size(); ++k)
        if (text[i + k] != QLatin1Char(word[k])) return false;
    return true;
}

}  // namespace

// Replaces the formula and list elements in one pass and copies everything else unchanged. Traced
// for "<rxmvar>a</rxmvar>": the first "<" is at 0, the name at 4 and its ">" at 7, so the opening
// italic is written and copying resumes at 8 with the "a".
QString displayMarkupToHtml(const QString& markup, int listIndent) {
    // Fonts by element attributes, not by style declarations: Qt parses every
    // style attribute as a style sheet of its own.
    static const QString serif = QStringLiteral("<font face=\"serif\">");
    static const QString italic = QStringLiteral("<i><font face=\"serif\">");
    static const QString fontEnd = QStringLiteral("</font>");
    static const QString italicEnd = QStringLiteral("</font></i>");
    static const QString sup = QStringLiteral("<sup>"), supEnd = QStringLiteral("</sup>");
    static const QString sub = QStringLiteral("<sub>"), subEnd = QStringLiteral("</sub>");
    static const QString lineEnd = QStringLiteral("</p>");
    const QString line = listLineTag(listIndent);
    // The elements <rxmNAME> and </rxmNAME>.
    struct Rule {
        QLatin1String name;
        const QString& open;
        const QString& close;
    };
    // The rules hold references, not copies. One of them refers to the local list line tag, which
    // depends on the indent, so this table cannot be made static like the strings above.
    const Rule rules[] = {
        {QLatin1String("var"), italic, italicEnd}, {QLatin1String("num"), serif, fontEnd},
        {QLatin1String("nor"), serif, fontEnd},    {QLatin1String("exp"), sup, supEnd},
        {QLatin1String("ind"), sub, subEnd},       {QLatin1String("li"), line, lineEnd},
    };
    const QStringView text(markup);
    QString out;
    out.reserve(markup.size() + markup.size() / 2);
    qsizetype from = 0;
    for (qsizetype p = text.indexOf(QLatin1Char('<')); p >= 0; p = text.indexOf(QLatin1Char('<'), p + 1)) {
        const bool closing = p + 1 < text.size() && text[p + 1] == QLatin1Char('/');
        // The name follows "<rxm" (4 characters) or "</rxm" (5).
        const qsizetype name = p + (closing ? 5 : 4);
        if (!asciiWordAt(text, name - 3, QLatin1String("rxm"))) continue;
        for (const Rule& rule : rules) {
            const qsizetype end = name + rule.name.size();
            // The ">" must follow the name at once. A longer name that begins like a known one, or
            // a tag with attributes, does not match and stays in the text as it is.
            if (end < text.size() && text[end] == QLatin1Char('>') && asciiWordAt(text, name, rule.name)) {
                out += text.mid(from, p - from);
                out += closing ? rule.close : rule.open;
                from = end + 1;
                // The search goes on behind the replaced tag, in step with the copy position.
                p = end;
                break;
            }
        }
    }
    out += text.mid(from);
    return out;
}

TextLayout::TextLayout(sDEObject* context)
    : styleSheet_(std::make_unique<OVXStyleSheet>()), context_(context) {
    // Done in the body, after the initialisers, because makeDocument reads the style sheet and the
    // context.
    document_ = makeDocument();
}

std::unique_ptr<TextDocument> TextLayout::makeDocument() const {
    auto document = std::make_unique<TextDocument>(context_);
    // Without a margin the text starts at the document's origin, so hit tests and caret points
    // need no correction, and the used width is that of the text alone.
    document->setDocumentMargin(0);
    document->setUndoRedoEnabled(false);
    QTextOption option = document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(option);
    document->setDefaultStyleSheet(styleSheet_->css());
    return document;
}

// The document that comes in takes the font and the paint device of the one
// that goes; the one that goes keeps no device, which may be a printer that
// goes away.
void TextLayout::swapDocuments() {
    // The second document is made the first time it is needed. Both get the same options from
    // makeDocument, so they can change places.
    if (!parked_) parked_ = makeDocument();
    QAbstractTextDocumentLayout* going = document_->documentLayout();
    QAbstractTextDocumentLayout* coming = parked_->documentLayout();
    // Setting a font lays the document out again, which would lose the very layout the parked
    // document is kept for, so it is set only when it differs.
    if (parked_->defaultFont() != document_->defaultFont()) parked_->setDefaultFont(document_->defaultFont());
    coming->setPaintDevice(going->paintDevice());
    going->setPaintDevice(nullptr);
    std::swap(document_, parked_);
}

TextLayout::~TextLayout() = default;

// linesRead_ goes in as what the document holds now and comes back as what it holds after reading.
// Only a document of directly read list lines may be updated line by line. freshText_ tells
// layoutAt that the text has not been laid out on request yet.
void TextLayout::applyText() {
    const QString html = displayMarkupToHtml(text_, styleSheet_->listIndent());
    linesRead_ = readDisplayHtml(document_.get(), html, styleSheet_->css(), styleSheet_->listIndent(), linesRead_);
    freshText_ = true;
}

namespace {

// An element's name in lower case ASCII; empty when longer than any the
// checks below know.
struct ElementName {
    char text[12] = {};
    explicit ElementName(QStringView name) {
        // The array starts out zeroed and names of up to 11 characters fit before the closing
        // zero; "blockquote" takes 10. A longer name leaves the text empty, which equals none of
        // the listed names. "UL" becomes "ul", and a letter outside ASCII becomes "?", so it
        // cannot match either.
        if (name.size() >= static_cast<qsizetype>(sizeof text)) return;
        for (qsizetype i = 0; i < name.size(); ++i) {
            const char16_t c = name[i].unicode();
            text[i] = static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : (c < 0x80 ? c : '?'));
        }
    }
    bool in(std::initializer_list<const char*> names) const {
        for (const char* name : names)
            if (std::strcmp(text, name) == 0) return true;
        return false;
    }
};

// The elements the style sheet gives margins to, and those that bring
// style sheets of their own.
bool styledBySheet(const ElementName& name) {
    return name.in({"h1", "h2", "h3", "h4", "h5", "p", "ul", "ol", "pre", "blockquote", "dl", "dd", "style", "link"});
}

// Elements that set a text decoration of their own.
bool decorates(const ElementName& name) { return name.in({"s", "u", "strike", "del", "ins"}); }

}  // namespace

// Answers whether the HTML gives the same document with an empty style sheet. It steps from one
// "<" to the next and gives up at the first element that the sheet could affect, so a false result
// costs only the slower reading.
bool readsWithoutStyleSheet(const QString& html, int listIndent) {
    const QString listLine = listLineTag(listIndent);
    int anchors = 0;  // depth of named anchors around the position
    for (int p = html.indexOf(QLatin1Char('<')); p >= 0; p = html.indexOf(QLatin1Char('<'), p + 1)) {
        const QStringView rest = QStringView(html).mid(p);
        const bool closing = rest.size() > 1 && rest[1] == QLatin1Char('/');
        int nameStart = closing ? 2 : 1, nameEnd = nameStart;
        while (nameEnd < rest.size() && rest[nameEnd].isLetterOrNumber()) ++nameEnd;
        // A "<" with no letter or digit behind it, as in a comment, is no element and is passed
        // over.
        if (nameEnd == nameStart) continue;
        const ElementName name(rest.mid(nameStart, nameEnd - nameStart));
        // Up to the next element: a quoted ">" does not end the search.
        const qsizetype next = rest.indexOf(QLatin1Char('<'), 1);
        const QStringView tag = next < 0 ? rest : rest.left(next);
        if (name.in({"a"})) {
            if (closing) {
                if (anchors > 0) --anchors;
                continue;
            }
            // Only the named anchors of the display markup, never nested:
            // their runs are known after reading.
            if (anchors > 0 || !rest.startsWith(QLatin1String("<a name=\""))) return false;
            ++anchors;
            continue;
        }
        if (closing) continue;
        // The tag of a list line carries its own margins, so the sheet does not change it. A
        // paragraph written in any other way falls through to the next test and needs the sheet.
        if (name.in({"p"}) && rest.startsWith(listLine)) continue;
        if (styledBySheet(name)) return false;
        // Reading without the sheet later switches the decorations off over each whole anchor run.
        // An underline set by an element inside the anchor, as in <a name="x"><u>a</u></a>, would
        // be lost with them.
        if (anchors > 0 && (decorates(name) || tag.contains(QLatin1String("style"), Qt::CaseInsensitive)))
            return false;
    }
    return true;
}

// Fills the document in one of three ways: updating the lines it already holds, building list
// lines directly, or through Qt's HTML reader. The result is true when the document ends up as
// directly read list lines; the caller passes it back as keepLines the next time.
bool readDisplayHtml(QTextDocument* document, const QString& html, const QString& css, int listIndent,
                     bool keepLines) {
    // A document of another class works too, only without a record of its lines.
    auto* own = qobject_cast<TextDocument*>(document);
    ListLinesSource* source = own ? own->linesSource() : nullptr;
    // Only list lines (the history): they read the same without the sheet.
    ListLinesReader lines(listIndent);
    bool direct = false;
    if (keepLines && document->defaultStyleSheet().isEmpty()) {
        // The lines kept are laid out already; the document lays out the
        // others as they are written (and tells the changes it records).
        if (source) document->documentLayout();
        // When the update cannot be done, direct is still false, so the text is read whole through
        // the HTML reader below.
        if (lines.update(html, document, source)) return true;
    } else {
        direct = lines.parse(html);
    }
    // List lines need no sheet by their nature; other HTML is checked.
    const bool plain = direct || readsWithoutStyleSheet(html, listIndent);
    const QString sheet = plain ? QString() : css;
    // Nothing is laid out while the text is read and its anchors named: a
    // null page size makes the document skip its layout until the width
    // comes back.
    const QSizeF page = document->pageSize();
    document->setPageSize(QSizeF(0, 0));
    // Setting a style sheet parses it: only a changed one is set.
    if (document->defaultStyleSheet() != sheet) document->setDefaultStyleSheet(sheet);
    if (direct) {
        // The document tells its changes once it has a layout: the lines it
        // records are then forgotten when anything else changes them. Made
        // under the null page size, the layout lays nothing out yet.
        if (source) document->documentLayout();
        lines.build(document, source);
    } else {
        setHtmlWithAnchorRuns(document, html, plain);
        // After the HTML reader no record describes the blocks, so an older one must not stay.
        if (source) *source = ListLinesSource{};
    }
    // Giving back the page size ends the pause in layout begun above.
    document->setPageSize(page);
    return direct;
}

// The anchor's name as text, beside Qt's list of names.
constexpr int kAnchorRunProperty = QTextFormat::UserProperty + 1;

// The name is stored twice: in the list, where anchorNameOf finds it, and as a property of its
// own.
void nameAnchor(QTextCharFormat* format, const QString& name) {
    format->setAnchor(true);
    format->setAnchorNames(QStringList(name));
    format->setProperty(kAnchorRunProperty, name);
}

void undecorateAnchor(QTextCharFormat* format) {
    format->setFontUnderline(false);
    format->setProperty(QTextFormat::FontUnderline, false);
    format->setFontOverline(false);
    format->setFontStrikeOut(false);
}

namespace {

// While the HTML is read, an anchor's name travels as a title with this
// prefix: Qt gives a title to every character of its element, a name to the
// first character only.
const QString kAnchorTitle = QStringLiteral("ovx-anchor-run:");

}  // namespace

void setHtmlWithAnchorRuns(QTextDocument* document, const QString& html, bool undecorateAnchors) {
    // With no named anchor there are no runs to mark, and Qt's reading is enough.
    if (!html.contains(QLatin1String("<a name=\""))) {
        document->setHtml(html);
        return;
    }
    static const QRegularExpression named(QStringLiteral("<a name=\"([^\"]*)\">"));
    QString titled = html;
    // <a name="n">text</a> becomes <a title="ovx-anchor-run:n">text</a>. The pattern takes only
    // tags whose sole attribute is the name.
    titled.replace(named, QStringLiteral("<a title=\"") + kAnchorTitle + QStringLiteral("\\1\">"));
    document->setHtml(titled);
    struct Run {
        int from;
        int to;
        QTextCharFormat format;
    };
    QVector<Run> runs;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QTextCharFormat format = fragment.charFormat();
            const QString title = format.toolTip();
            // A link is named after its target, as anchors always were.
            QString name = format.anchorHref();
            if (title.startsWith(kAnchorTitle)) {
                // The title was only a carrier. Left in place, the prefixed name would remain as
                // the tooltip of the text.
                format.clearProperty(QTextFormat::TextToolTip);
                name = title.mid(kAnchorTitle.size());
            } else if (name.isEmpty()) {
                continue;
            }
            if (!name.isEmpty()) nameAnchor(&format, name);
            // Wanted only when the text was read without the style sheet, whose anchor rules would
            // otherwise set the look.
            if (undecorateAnchors) undecorateAnchor(&format);
            // The runs are collected first and applied later, because new formats can split or
            // join the very fragments this loop walks over. Formatting changes no characters, so
            // the positions stay valid.
            runs.append({fragment.position(), fragment.position() + fragment.length(), format});
        }
    }
    QTextCursor cursor(document);
    // One edit for all runs: the layout follows once, not after every run.
    cursor.beginEditBlock();
    for (const Run& run : runs) {
        cursor.setPosition(run.from);
        cursor.setPosition(run.to, QTextCursor::KeepAnchor);
        // Replaces the whole format, which loses nothing because each run started from its
        // fragment's complete format.
        cursor.setCharFormat(run.format);
    }
    cursor.endEditBlock();
}

// Qt gives a named anchor's name to its first character only. The runs of the
// anchors are found in a copy whose anchors also link to their names (links
// cover every character), and every character of a run gets the name; the
// shown document keeps its colours, which links would change.
void markAnchorRuns(QTextDocument* document, const QString& html, const QString& css) {
    if (!html.contains(QLatin1String("<a name=\""))) return;
    static const QRegularExpression named(QStringLiteral("<a name=\"([^\"]*)\">"));
    QString linked = html;
    linked.replace(named, QStringLiteral("<a href=\"\\1\">"));
    TextDocument copy(nullptr);
    copy.setDefaultStyleSheet(css);
    copy.setHtml(linked);
    struct Run {
        int from;
        int to;
        QString name;
    };
    QVector<Run> runs;
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString href = fragment.charFormat().anchorHref();
            if (!fragment.isValid() || href.isEmpty()) continue;
            const int end = fragment.position() + fragment.length();
            // A change of format inside an anchor splits it into several fragments. Those that
            // touch and share a target are joined, so an anchor with one bold word is still one
            // run. Runs in different blocks have a separator between them and stay apart.
            if (!runs.isEmpty() && runs.back().to == fragment.position() && runs.back().name == href)
                runs.back().to = end;
            else
                runs.append({fragment.position(), end, href});
        }
    }
    QTextCursor cursor(document);
    // One edit for all runs: the layout follows once, not after every run.
    cursor.beginEditBlock();
    for (const Run& run : runs) {
        QTextCharFormat format;
        nameAnchor(&format, run.name);
        cursor.setPosition(run.from);
        cursor.setPosition(run.to, QTextCursor::KeepAnchor);
        // Merging adds only the anchor's properties. Setting the format would wipe the font and
        // colours, since this one holds nothing else.
        cursor.mergeCharFormat(format);
    }
    cursor.endEditBlock();
}

void TextLayout::setText(const QString& displayMarkup) {
    // A null text does not clear a document of list lines read directly: it
    // is set aside, with its layout, for the next text, which keeps the lines
    // that stay the same (a history refresh after an edit).
    if (displayMarkup.isEmpty() && linesRead_) {
        // Traced for a list, a null text and a new list: the null text parks the first list and is
        // read into the other document. The new list swaps the first one back and sets linesRead_,
        // so that applyText updates its lines in place.
        swapDocuments();
        linesRead_ = false;
        linesParked_ = true;
    } else if (!displayMarkup.isEmpty() && linesParked_) {
        swapDocuments();
        linesRead_ = true;
        linesParked_ = false;
    }
    text_ = displayMarkup;
    applyText();
    // The old width, caret and selection belong to the former text. At -1 the next layoutToWidth
    // cannot take its shortcut.
    cachedWidth_ = -1;
    caret_ = -1;
    selectionStart_ = selectionEnd_ = -1;
}

QString TextLayout::plainText() const { return document_->toPlainText(); }

QString TextLayout::richText() const { return document_->toHtml(); }

// Sets the font and reads the text again, since the factor changes both the style sheet and the
// indent written into the list lines. Only the shown document gets the font here; swapDocuments
// hands it on to the parked one.
void TextLayout::setFont(const QFont& font, double scale) {
    bool changed = styleSheet_->scaleFonts(scale, font);
    if (!changed && font == font_) return;
    font_ = font;
    document_->setDefaultFont(font);
    int caret = caret_, start = selectionStart_, end = selectionEnd_;
    applyText();
    caret_ = caret;
    selectionStart_ = start;
    selectionEnd_ = end;
    cachedWidth_ = -1;
}

void TextLayout::layoutAt(QPainter* painter, int width) {
    if (painter) painter->save();
    QPaintDevice* device = painter ? painter->device() : nullptr;
    bool printer = device && isPrinter(device);
    QPaintDevice* target = printer ? device : nullptr;
    const bool sameDevice = document_->documentLayout()->paintDevice() == target;
    // Only a printer becomes the layout's device, so that its metrics decide the line breaks. Null
    // returns the layout to screen metrics.
    document_->documentLayout()->setPaintDevice(target);
    // Remembered so that paint can detach the layout from the printer once the page is drawn.
    printer_ = target;
    // A new width, even the same one, drops every block's layout. A text read
    // since the last layout is already being laid out for the screen at the
    // width it kept, so that width alone does not start it again.
    if (!freshText_ || printer || !sameDevice || document_->textWidth() != width) document_->setTextWidth(width);
    freshText_ = false;
    document_->size();  // lays the document out now
    ++layoutCount_;
    if (painter) painter->restore();
}

void TextLayout::layoutToWidth(QPainter* painter, int width) {
    if (painter && !isPrinter(painter->device())) {
        // The used width is that of the widest line, so wrapping there gives the same lines. A
        // text laid out at 300 that needs 212 is not laid out again when asked for 212.
        if (cachedWidth_ >= 0 && (width == cachedWidth_ || width == usedWidth())) return;
        cachedWidth_ = width;
    } else {
        // A layout for a printer, or without a painter, must not pass for a screen layout later,
        // so the next screen call starts anew.
        cachedWidth_ = -1;
    }
    layoutAt(painter, width);
}

// Looks for a pleasant shape, at most 80 letters "x" wide. With an "x" of 7 the first layout is at
// 560. If the text then measures 560 by 30, the square root of 30 * 560 * 5 / 3 = 28000 gives 167,
// the width of a 5:3 box of equal area.
void TextLayout::layoutAutoWidth(QPainter* painter) {
    QFontMetrics metrics(painter ? painter->font() : font_);
    const std::uint64_t a = static_cast<std::uint64_t>(80) * static_cast<std::uint64_t>(metrics.horizontalAdvance(QLatin1Char('x')));
    layoutAt(painter, static_cast<int>(a));
    std::uint64_t used = static_cast<std::uint64_t>(usedWidth());
    // An empty text has no area to shape and keeps the first layout.
    if (used == 0) return;
    std::uint64_t h = static_cast<std::uint64_t>(height());
    std::uint64_t b = integerSquareRoot(h * used * 5 / 3);
    layoutAt(painter, static_cast<int>(std::min(b, a)));
    h = static_cast<std::uint64_t>(height());
    used = static_cast<std::uint64_t>(usedWidth());
    // True when the text came out taller than 5:3, since narrow lines waste space. A 2:1 box is
    // tried then: at 167 wide, a result of 160 by 120 gives 501 < 600, and the root of 120 * 160 *
    // 2 = 38400 is 195.
    if (b * 3 < h * 5) {
        std::uint64_t c = integerSquareRoot(h * used * 2);
        layoutAt(painter, static_cast<int>(std::min(c, a)));
    }
}

// Rounded up, because a width cut down to an integer could be too narrow for the widest line and
// break it.
int TextLayout::usedWidth() const { return static_cast<int>(std::ceil(document_->idealWidth())); }

int TextLayout::height() const { return static_cast<int>(std::ceil(document_->size().height())); }

void TextLayout::paint(QPainter* painter, int x, int y, const QRect& clip, bool showCursor) {
    if (!painter) return;
    // A rectangle of zero width and height, such as a default QRect, means no clipping at all.
    const bool clipping = !(clip.right() == clip.left() - 1 && clip.bottom() == clip.top() - 1);
    painter->save();
    QAbstractTextDocumentLayout::PaintContext context;
    if (clipping) {
        painter->setClipRect(clip);
        // The painter's clip is set before the translation, in the caller's coordinates. The
        // layout draws in document coordinates, so its clip is shifted back by the same offset.
        context.clip = QRectF(clip.translated(-x, -y));
    }
    painter->translate(x, y);
    context.palette = QApplication::palette();
    // The active colours are used even when the window is not active, so text and selection keep
    // their look.
    context.palette.setCurrentColorGroup(QPalette::Active);
    context.palette.setColor(QPalette::Text, context.palette.color(QPalette::Active, QPalette::Text));
    context.cursorPosition = (showCursor && caret_ >= 0) ? caret_ : -1;
    if (selectionStart_ >= 0 && selectionEnd_ >= 0) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(document_.get());
        // A block's length includes its separator, so this is the position after the last
        // character of the first block. Offsets beyond it are cut back, as the selection covers
        // the first paragraph only.
        const int last = document_->firstBlock().length() - 1;
        selection.cursor.setPosition(std::min(selectionStart_, last));
        selection.cursor.setPosition(std::min(selectionEnd_, last), QTextCursor::KeepAnchor);
        selection.format.setBackground(context.palette.brush(QPalette::Highlight));
        selection.format.setForeground(context.palette.brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    if (!document_->isEmpty()) document_->documentLayout()->draw(painter, context);
    painter->restore();
    if (printer_ && printer_ == painter->device()) {
        // The printer may go away after this page: the next layout is on screen.
        document_->documentLayout()->setPaintDevice(nullptr);
        printer_ = nullptr;
        cachedWidth_ = -1;
    }
}

bool TextLayout::hitTest(int x, int y, bool strict, int* paragraph, int* index) const {
    // A strict test accepts only points on the text itself; otherwise the nearest character is
    // taken. On false the outputs are left unset.
    if (strict && (x < 0 || x >= usedWidth() || y < 0 || y >= height())) return false;
    int position = document_->documentLayout()->hitTest(QPointF(x, y), strict ? Qt::ExactHit : Qt::FuzzyHit);
    if (position < 0) return false;
    QTextBlock block = document_->findBlock(position);
    if (!block.isValid()) return false;
    *paragraph = block.blockNumber();
    *index = position - block.position();
    return true;
}

QString TextLayout::anchorNameAt(int paragraph, int index) const {
    QTextBlock block = document_->findBlockByNumber(paragraph);
    // The index must name a character. Its block's length counts the separator too, hence the 1
    // taken off.
    if (!block.isValid() || index < 0 || index >= block.length() - 1) return QString();
    QTextFragment fragment;
    if (!fragmentAt(document_.get(), block.position() + index, &fragment)) return QString();
    return anchorNameOf(fragment.charFormat());
}

QPoint TextLayout::anchorPosition(const QString& name) const {
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            // The stored name has its white space collapsed before the comparison, so the name
            // asked for must come with single spaces and none at the ends.
            if (!fragment.isValid() || anchorNameOf(fragment.charFormat()).simplified() != name) continue;
            QPoint point;
            if (cursorPoint(document_.get(), fragment.position(), &point, nullptr)) return point;
            return QPoint(-1, -1);
        }
    }
    return QPoint(-1, -1);
}

// Joins the fragments of the anchor with that number, as a change of format splits its text, and
// stops at the first other fragment or at the end of the block. The start counts from the block.
// Without a match the text is empty, start and edit are 0, and the paragraph is left unset.
QString TextLayout::anchorText(int qvid, int* paragraph, int* start, int* edit) const {
    if (start) *start = 0;
    if (edit) *edit = 0;
    QString text;
    bool found = false;
    for (QTextBlock block = document_->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            const QString name = anchorNameOf(fragment.charFormat());
            AttributeMap pairs;
            int id = 0;
            bool match = !name.isEmpty() && parseTagAttributes(name, &pairs) &&
                         attributeInt(pairs, QStringLiteral("qvid"), &id) && id == qvid;
            if (!match) {
                if (found) return text;
                continue;
            }
            if (!found) {
                found = true;
                if (paragraph) *paragraph = block.blockNumber();
                if (start) *start = fragment.position() - block.position();
                int e = 0;
                if (edit && attributeInt(pairs, QStringLiteral("edit"), &e)) *edit = e;
            }
            text += fragment.text();
        }
        if (found) return text;
    }
    return text;
}

// Returns 0 when the anchor has no text and 1 otherwise, also for an unknown kind. The style goes
// into the document, not into the stored markup, so the next reading of the text drops it.
int TextLayout::modifyAnchorStyle(int qvid, int kind, unsigned value) {
    int paragraph = 0, start = 0;
    const QString text = anchorText(qvid, &paragraph, &start, nullptr);
    if (text.isEmpty()) return 0;
    QTextCharFormat format;
    switch (kind) {
        case 0:
            format.setFontWeight(value ? QFont::Bold : QFont::Normal);
            break;
        case 1:
            format.setFontItalic(value != 0);
            break;
        case 2:
            // The low 24 bits are red, green and blue, and the colour is made opaque: 0x0000ff
            // gives blue.
            format.setForeground(QColor::fromRgb(static_cast<QRgb>(value & 0xffffffu) | 0xff000000u));
            break;
        case 3:
            format.setFontUnderline(value != 0);
            break;
        default:
            return 1;
    }
    QTextBlock block = document_->findBlockByNumber(paragraph);
    QTextCursor cursor(document_.get());
    cursor.setPosition(block.position() + start);
    cursor.setPosition(block.position() + start + text.size(), QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(format);
    return 1;
}

void TextLayout::setSelection(int start, int end) {
    // One negative end clears both, so paint finds either a whole selection or none.
    if (start < 0 || end < 0) {
        selectionStart_ = selectionEnd_ = -1;
        return;
    }
    selectionStart_ = start;
    selectionEnd_ = end;
}

QRect TextLayout::caretRect(int index) const {
    const QRect invalid(QPoint(0, 0), QPoint(-1, -1));
    QTextBlock block = document_->firstBlock();
    // An index equal to the text's length is allowed, for a caret behind the last character; only
    // beyond the separator is it refused.
    if (!block.isValid() || index < 0 || index >= block.length()) return invalid;
    QPoint point;
    int lineHeight = 0;
    if (!cursorPoint(document_.get(), block.position() + index, &point, &lineHeight)) return invalid;
    // QRect's corners are inclusive, hence the 1: a line of height 18 at y 40 ends at 57, and the
    // caret is one pixel wide.
    return QRect(point, QPoint(point.x(), point.y() + lineHeight - 1));
}

RenderDevice::RenderDevice() { liveDevices().insert(this); }

RenderDevice::~RenderDevice() { liveDevices().erase(this); }

bool RenderDevice::getBitmap(int* width, int* height, const unsigned char** pixels, const unsigned char*) {
    if (width) *width = 0;
    if (height) *height = 0;
    if (pixels) *pixels = nullptr;
    return false;
}

// Compares the address without reading through it, so it may be asked about a device that is
// already gone.
bool isLiveDevice(const void* device) { return device && liveDevices().count(device) > 0; }

Bitmap::Bitmap(int width, int height, const unsigned char* background) : background_(Qt::white) {
    // A size of zero or less leaves the image null; beginPaint then gives no painter and getBitmap
    // reports an empty bitmap.
    if (width > 0 && height > 0) image_ = QImage(width, height, QImage::Format_ARGB32);
    if (background) {
        background_ = QColor(background[0], background[1], background[2]);
        // The fourth byte is only tested for zero, which makes pixels of the background colour
        // transparent in getBitmap.
        transparentBackground_ = background[3] == 0;
    }
}

// A painter must end before the image it draws on goes away, whatever the order of the members.
Bitmap::~Bitmap() { painter_.reset(); }

void Bitmap::setFont(const DEFontInfo* info, double scale) {
    font_ = fontFromFontInfo(info);
    // A font sized in pixels reports a point size of -1 and is left unscaled.
    if (font_.pointSizeF() > 0) font_.setPointSizeF(font_.pointSizeF() * scale);
    scale_ = scale;
}

QPainter* Bitmap::beginPaint() {
    if (image_.isNull()) return nullptr;
    // An image takes one painter at a time, so the old one ends first. The bitmap owns the new
    // painter, and the returned pointer is good until endPaint or the next beginPaint.
    painter_.reset();
    image_.fill(background_);
    painter_ = std::make_unique<QPainter>(&image_);
    painter_->setFont(font_);
    return painter_.get();
}

void Bitmap::endPaint() { painter_.reset(); }

// Copies the image into pixels_ as four bytes per pixel, red, green, blue and alpha. The caller
// gets a pointer into that buffer, which holds until the next call refills it or the bitmap is
// destroyed.
bool Bitmap::getBitmap(int* width, int* height, const unsigned char** pixels, const unsigned char* tint) {
    if (image_.isNull()) return RenderDevice::getBitmap(width, height, pixels, tint);
    const QImage image = image_.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull() || !image.constBits()) return RenderDevice::getBitmap(width, height, pixels, tint);
    const int w = image.width(), h = image.height();
    pixels_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
    const QRgb backgroundRgb = background_.rgb();
    for (int row = 0; row < h; ++row) {
        const QRgb* source = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        // The rows are stored bottom up: with 3 rows, source row 0 goes to target row 2.
        unsigned char* target = pixels_.data() + static_cast<std::size_t>(h - 1 - row) * w * 4;
        for (int column = 0; column < w; ++column, target += 4) {
            const QRgb pixel = source[column];
            if (tint) {
                target[0] = tint[0];
                target[1] = tint[1];
                target[2] = tint[2];
                // With a tint, darkness becomes opacity and red alone stands for the brightness. A
                // red of 200 gives 55, or 13 when the tint's own alpha is not 255, and a white
                // pixel vanishes.
                const int inverse = 255 - qRed(pixel);
                target[3] = static_cast<unsigned char>(tint[3] == 255 ? inverse : inverse / 4);
            } else {
                target[0] = static_cast<unsigned char>(qRed(pixel));
                target[1] = static_cast<unsigned char>(qGreen(pixel));
                target[2] = static_cast<unsigned char>(qBlue(pixel));
                // Alpha is forced on in both values, so only the colours are compared.
                const bool clear = transparentBackground_ && (pixel | 0xff000000u) == (backgroundRgb | 0xff000000u);
                target[3] = clear ? 0 : 255;
            }
        }
    }
    if (width) *width = w;
    if (height) *height = h;
    if (pixels) *pixels = pixels_.data();
    return true;
}

void Painter::setFont(const DEFontInfo* info, double scale) {
    scale_ = scale;
    QFont font = fontFromFontInfo(info);
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * scale);
    if (painter_) painter_->setFont(font);
}

RenderDevice* createPainterDevice(QPainter* painter) { return new Painter(painter); }

// Brings the layout's text up to date, once per change of the flag. While an editor is open with
// an anchor other than -1, the preview of its text is shown; otherwise the stored markup is
// converted. Wrapping to a width is left to the layout calls.
void ensureLayout(sTKHandle* handle) {
    if (!isLiveHandle(handle) || handle->upToDate == 1) return;
    if (handle->editor && handle->editor->anchor != -1) {
        previewEditorText(handle);
    } else {
        int counter = 0;
        handle->layout->setText(toDisplayMarkup(handle->owner, handle->markup, &counter, false));
    }
    handle->upToDate = 1;
}

void syncCaretFromEditor(sTKHandle* handle) {
    if (!isLiveHandle(handle) || !handle->editor) return;
    TKEditor* editor = handle->editor;
    int offset = 0;
    // An editor on an anchor counts from that anchor's text, the layout from the paragraph. With
    // the anchor at 5, editor position 2 becomes caret 7.
    if (editor->anchor > 0) handle->layout->anchorText(editor->anchor, nullptr, &offset, nullptr);
    int caret = editor->cursorPosition();
    if (caret >= 0) caret += offset;
    int start = -1, end = -1;
    if (editor->selection(&start, &end)) {
        start += offset;
        end += offset;
    } else {
        start = end = -1;
    }
    // Here the editor's text holds escapes that take no place in the display, so those counted
    // before each position are taken off. The offset is 0 for this anchor, so the positions still
    // count in the editor's own text.
    if (editor->anchor == -3) {
        const QString text = editor->text();
        if (caret != -1) caret -= countSubscriptEscapes(text, caret, false);
        if (start != -1) start -= countSubscriptEscapes(text, start, false);
        if (end != -1) end -= countSubscriptEscapes(text, end, false);
    }
    if (caret < 0)
        handle->layout->hideCaret();
    else
        handle->layout->showCaretAt(caret);
    handle->layout->setSelection(start, end);
}

// Returns -1 for a handle that is not live, 0 when there is no caret to show and 1 with the
// rectangle filled in. The outputs are written only in the last case.
int caretRectOfText(sTKHandle* handle, int* x, int* y, int* width, int* height) {
    if (!isLiveHandle(handle)) return -1;
    syncCaretFromEditor(handle);
    if (handle->layout->caret() < 0) return 0;
    QRect rect = handle->layout->caretRect(handle->layout->caret());
    // caretRect signals failure by a rectangle whose right edge lies left of its left edge.
    if (rect.right() < rect.left()) return 0;
    if (x) *x = rect.left();
    if (y) *y = rect.top();
    if (width) *width = 1;
    if (height) *height = rect.height();
    return 1;
}

}  // namespace deqt
