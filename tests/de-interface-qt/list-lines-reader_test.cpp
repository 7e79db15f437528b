// List lines read straight into the document give the document Qt's reading
// of the same HTML gives; anything else is left to Qt.
#include "list-lines-reader.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <algorithm>
#include <vector>

#include "TextKitTesting.h"
#include "text-layout.h"

namespace list_lines_reader_test {

namespace {

using ovxtest::TextKitTest;

// Every block with its formats and its text in runs of one character format
// (Qt may cut a run into fragments differently), formats compared whole.
struct Run {
    QString text;
    QMap<int, QVariant> format;
    bool operator==(const Run& other) const { return text == other.text && format == other.format; }
};
struct Block {
    QMap<int, QVariant> format;
    QMap<int, QVariant> charFormat;
    std::vector<Run> runs;
    bool operator==(const Block& other) const {
        return format == other.format && charFormat == other.charFormat && runs == other.runs;
    }
};
struct Contents {
    QMap<int, QVariant> rootFrame;
    std::vector<Block> blocks;
    bool operator==(const Contents& other) const { return rootFrame == other.rootFrame && blocks == other.blocks; }
};

Contents contentsOf(const QTextDocument& document) {
    Contents contents{document.rootFrame()->frameFormat().properties(), {}};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        Block b{block.blockFormat().properties(), block.charFormat().properties(), {}};
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const auto format = fragment.charFormat().properties();
            if (!b.runs.empty() && b.runs.back().format == format)
                b.runs.back().text += fragment.text();
            else
                b.runs.push_back({fragment.text(), format});
        }
        contents.blocks.push_back(b);
    }
    return contents;
}

std::string dump(const Contents& contents) {
    QString out;
    for (const Block& block : contents.blocks) {
        out += "\n{";
        for (auto p = block.format.begin(); p != block.format.end(); ++p)
            out += QString::number(p.key(), 16) + "=" + p.value().toString() + ";";
        out += "}";
        for (const Run& run : block.runs) {
            out += "[" + run.text + "]";
            for (auto p = run.format.begin(); p != run.format.end(); ++p)
                out += QString::number(p.key(), 16) + "=" + p.value().typeName() + ":" + p.value().toString() +
                       p.value().toStringList().join('|') + ";";
        }
    }
    return out.toStdString();
}

TEST_F(TextKitTest, ListLinesReadDirectlyMatchQtsReading) {
    const QString bullet = "<rxmnor>&#x25CF; </rxmnor>";
    struct Case {
        QString markup;
        bool direct;
    };
    const Case cases[] = {
        // History entries: coloured bullets, named and automatic names,
        // parents in blue, struck-out and grey entries, selected ones
        // underlined, no-break lines.
        {"<rxmli><font color=#FF0000>" + bullet +
             "</font><a name=\"qvid=1 index=-3 facet=desc\">Point <i>P<rxmind>1</rxmind></i></a>, from <font "
             "color=#0000FF><a name=\"qvid=2 index=-1 facet=parent\">the point <b><i>A</i></b></a></font> to "
             "<a name=\"qvid=3 index=-2 facet=parent\">the point <i>B<rxmind>2</rxmind></i></a></rxmli>",
         true},
        {"<rxmli><nobr><font color=#00a0ff>" + bullet + "</font><s><font color=#A0A0A0><u><a name=\"qvid=1  "
             "index=-4 facet=desc\">Segment <i>s<rxmind>1</rxmind></i></a></u>, between  the  ends</font></s>"
             "</nobr></rxmli><rxmli>" + bullet + "<a name=\"a &amp; b\">x<rxmexp>2</rxmexp></a></rxmli>",
         true},
        // Spaces: none at the start of a line, runs of them collapse across
        // elements, kept at its end; references read.
        {"<rxmli>  lead <b> bold </b>  tail </rxmli><rxmli><nobr> no  break </nobr> after </rxmli>", true},
        {"<rxmli>&lt;&amp;&gt;&quot;&#65;&#x42;<rxmvar>x</rxmvar><rxmnum>1</rxmnum> &#x25B6;</rxmli>", true},
        // Left to Qt: a line without text, text outside the lines, breaks,
        // other whitespace, references Qt reads its own way, nested or
        // decorated anchors, elements and attributes of other kinds.
        {"<rxmli>one</rxmli><rxmli></rxmli>", false},
        {"<rxmli><i> </i></rxmli>", false},
        {"<rxmli>one</rxmli> <rxmli>two</rxmli>", false},
        {"<rxmli>one</rxmli>tail", false},
        {"<rxmli>one<br>two</rxmli>", false},
        {"<rxmli>one\ntwo</rxmli>", false},
        {"<rxmli>one&nbsp;two&#32;three</rxmli>", false},
        {"<rxmli><a name=\"x\">out <a name=\"y\">in</a></a></rxmli>", false},
        {"<rxmli><a name=\"x\"><u>u</u></a></rxmli>", false},
        {"<rxmli><a href=\"x\">link</a></rxmli>", false},
        {"<rxmli><I>upper</I></rxmli>", false},
        {"<rxmli><font size=4>big</font></rxmli>", false},
        {"<rxmli><span>s</span></rxmli>", false},
        {"<rxmli><b>open</rxmli>", false},
        {"<p>para</p>", false},
        {"plain", false},
        {"", false},
    };
    for (double scale : {1.0, 2.0}) {
        deqt::OVXStyleSheet sheet;
        sheet.scaleFonts(scale, QFont("serif", 12));
        const QString css = sheet.css();
        const int indent = sheet.listIndent();
        for (const Case& c : cases) {
            const QString html = deqt::displayMarkupToHtml(c.markup, indent);
            deqt::ListLinesReader reader(indent);
            EXPECT_EQ(reader.parse(html), c.direct) << html.toStdString();
            deqt::TextDocument qt(nullptr);
            qt.setDocumentMargin(0);
            qt.setDefaultStyleSheet(css);
            deqt::setHtmlWithAnchorRuns(&qt, html);
            deqt::TextDocument read(nullptr);
            read.setDocumentMargin(0);
            read.setPlainText("what was there before");
            deqt::readDisplayHtml(&read, html, css, indent);
            const Contents expected = contentsOf(qt), got = contentsOf(read);
            EXPECT_TRUE(got == expected) << scale << " " << html.toStdString() << "\nread:" << dump(got)
                                         << "\nQt:" << dump(expected);
        }
    }
}

// A history entry: bullet, named anchor, text that wraps at a narrow width.
QString entry(int n, const QString& rest = ", a free point in space") {
    return QString("<rxmli><font color=#FF0000><rxmnor>&#x25CF; </rxmnor></font><a name=\"qvid=%1 index=-%1 "
                   "facet=desc\">Point <i>P<rxmind>%1</rxmind></i></a>%2</rxmli>")
        .arg(n)
        .arg(rest);
}

QString noBreak(const QString& line) {
    return "<rxmli><nobr>" + line.mid(7, line.size() - 15) + "</nobr></rxmli>";
}

QString entries(std::initializer_list<int> numbers) {
    QString out;
    for (int n : numbers) out += entry(n);
    return out;
}

// Restyles the characters of that line, as the pane restyles a hovered
// anchor: the document changes outside any reading.
void restyleLine(QTextDocument* document, int line) {
    const QTextBlock block = document->findBlockByNumber(line);
    QTextCursor cursor(document);
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    QTextCharFormat blue;
    blue.setForeground(QColor(0, 0, 255));
    cursor.mergeCharFormat(blue);
}

// A text read over one read before gives what a fresh read gives, whatever
// lines stay, come or go, whether the document knows what its lines were
// read from or not, and whether a line was restyled since; the document
// changes only between the lines kept.
TEST_F(TextKitTest, ListLinesReadOverOthersMatchAFreshRead) {
    const QString changed = noBreak(entry(3));
    struct Case {
        const char* what;
        QString before;
        QString after;
        int keptAtStart;  // lines expected to stay, -1 for none (a whole new read)
        int keptAtEnd;
        int restyled = -1;  // a line restyled between the two reads
    };
    const Case cases[] = {
        {"same", entries({1, 2, 3, 4, 5}), entries({1, 2, 3, 4, 5}), 5, 0},
        {"middle changed", entries({1, 2, 3, 4, 5}), entries({1, 2}) + changed + entries({4, 5}), 2, 2},
        {"first changed", entries({3, 2, 4}), changed + entries({2, 4}), 0, 2},
        {"last changed", entries({1, 2, 3}), entries({1, 2}) + changed, 2, 0},
        {"inserted at start", entries({2, 3}), entries({1, 2, 3}), 0, 2},
        {"inserted in the middle", entries({1, 4}), entries({1, 2, 3, 4}), 1, 1},
        {"appended", entries({1, 2}), entries({1, 2, 3, 4}), 2, 0},
        {"removed at start", entries({1, 2, 3}), entries({2, 3}), 0, 2},
        {"removed in the middle", entries({1, 2, 3, 4}), entries({1, 4}), 1, 1},
        {"removed at end", entries({1, 2, 3, 4}), entries({1, 2}), 2, 0},
        {"replaced by more", entries({1, 2, 9}), entries({1, 3, 4, 5, 9}), 1, 1},
        {"one line into another", entry(1), entry(2), -1, 0},
        {"every line changed", entries({1, 2}), noBreak(entry(1)) + noBreak(entry(2)), -1, 0},
        {"a line's text changed at its end", entries({1, 2, 3}),
         entries({1}) + entry(2, ", a free point") + entries({3}), 1, 1},
        {"a line's format changed, not its text", entries({1, 2, 3}),
         entries({1}) + entry(2, ", a <b>free</b> point in space") + entries({3}), 1, 1},
        {"a line restyled, the text the same", entries({1, 2, 3}), entries({1, 2, 3}), 1, 1, 1},
        {"a line restyled before one that changed", entries({1, 2, 3, 4, 5}),
         entries({1, 2, 3}) + changed + entries({5}), 1, 1, 1},
        {"a line restyled after one that changed", entries({1, 2, 3, 4, 5}),
         entries({1}) + changed + entries({3, 4, 5}), 1, 2, 2},
    };
    deqt::OVXStyleSheet sheet;
    const QString css = sheet.css();
    const int indent = sheet.listIndent();
    for (const Case& c : cases) {
        const QString before = deqt::displayMarkupToHtml(c.before, indent);
        const QString after = deqt::displayMarkupToHtml(c.after, indent);
        // The kit's documents know what their lines were read from; another
        // document has its lines read and compared.
        deqt::TextDocument kits(nullptr);
        QTextDocument other;
        for (QTextDocument* read : {static_cast<QTextDocument*>(&kits), &other}) {
            const std::string what = std::string(c.what) + (read == &other ? " (other document)" : "");
            read->setDocumentMargin(0);
            ASSERT_TRUE(deqt::readDisplayHtml(read, before, css, indent)) << what;
            read->documentLayout();  // a document tells its changes once it has a layout
            if (c.restyled >= 0) restyleLine(read, c.restyled);
            int changedFrom = -1, changedTo = -1;  // over all the changes, in the new text
            QObject listening;                     // for this read only
            QObject::connect(read, &QTextDocument::contentsChange, &listening, [&](int from, int, int added) {
                changedFrom = changedFrom < 0 ? from : std::min(changedFrom, from);
                changedTo = std::max(changedTo, from + added);
            });
            EXPECT_TRUE(deqt::readDisplayHtml(read, after, css, indent, true)) << what;
            deqt::TextDocument fresh(nullptr);
            fresh.setDocumentMargin(0);
            deqt::readDisplayHtml(&fresh, after, css, indent);
            const Contents expected = contentsOf(fresh), got = contentsOf(*read);
            EXPECT_TRUE(got == expected) << what << "\nread over:" << dump(got) << "\nfresh:" << dump(expected);
            if (c.keptAtStart < 0) continue;
            const int lines = fresh.blockCount();
            if (c.before == c.after && c.restyled < 0) {
                EXPECT_EQ(changedFrom, -1) << what;
                continue;
            }
            // From the end of the last line kept at the start to the start of
            // the first kept at the end.
            const QTextBlock lastKept = fresh.findBlockByNumber(c.keptAtStart - 1);
            const int keptUpTo = c.keptAtStart > 0 ? lastKept.position() + lastKept.length() - 1 : 0;
            const int keptFrom = c.keptAtEnd > 0 ? fresh.findBlockByNumber(lines - c.keptAtEnd).position()
                                                 : fresh.characterCount();
            EXPECT_GE(changedFrom, keptUpTo) << what;
            EXPECT_LE(changedTo, keptFrom) << what;
            EXPECT_GE(changedTo, changedFrom) << what;
        }
    }
}

// The text kit's round: a null text, then the new one, laid out at the
// pane's width. The lines kept keep their layout, and the whole comes out as
// a fresh layout of the new text: same blocks, formats, places and size, an
// anchor restyled before the round included.
TEST_F(TextKitTest, TextLaidOutOverTheLastMatchesAFreshLayout) {
    const QString wide = ", a point of the plane through the intersection of two lines that are far apart";
    const QString before = entries({1, 2}) + entry(3, wide) + entries({4, 5, 6});
    const QString after = entries({1, 2}) + "<rxmli><b>new</b> entry" + wide + "</rxmli>" + entry(3, wide) +
                          entries({4, 6});
    QImage image(300, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    deqt::TextLayout layout(owner);
    layout.setText(before);
    layout.layoutToWidth(&painter, 120);
    EXPECT_EQ(layout.modifyAnchorStyle(6, 2, 0x0000ff), 1);
    const QTextLayout* keptFirst = layout.document()->firstBlock().layout();
    const int keptLines = keptFirst->lineCount();
    layout.setText(QString());
    EXPECT_TRUE(layout.plainText().isEmpty());
    layout.setText(after);
    layout.layoutToWidth(&painter, 120);
    EXPECT_EQ(layout.document()->firstBlock().layout(), keptFirst);
    EXPECT_EQ(keptFirst->lineCount(), keptLines);

    deqt::TextLayout fresh(owner);
    fresh.setText(after);
    fresh.layoutToWidth(&painter, 120);
    const Contents expected = contentsOf(*fresh.document()), got = contentsOf(*layout.document());
    EXPECT_TRUE(got == expected) << "over:" << dump(got) << "\nfresh:" << dump(expected);
    EXPECT_EQ(layout.height(), fresh.height());
    EXPECT_EQ(layout.usedWidth(), fresh.usedWidth());
    EXPECT_GT(layout.height(), 7 * QFontMetrics(layout.document()->defaultFont()).height());
    QTextBlock block = layout.document()->begin();
    for (QTextBlock other = fresh.document()->begin(); other.isValid(); other = other.next(), block = block.next()) {
        ASSERT_TRUE(block.isValid());
        EXPECT_EQ(layout.document()->documentLayout()->blockBoundingRect(block),
                  fresh.document()->documentLayout()->blockBoundingRect(other))
            << other.blockNumber();
        EXPECT_EQ(block.layout()->lineCount(), other.layout()->lineCount()) << other.blockNumber();
    }
    // The anchor restyled before the round reads as new.
    EXPECT_EQ(layout.anchorText(6, nullptr, nullptr, nullptr), fresh.anchorText(6, nullptr, nullptr, nullptr));
    painter.end();
}

}  // namespace

}  // namespace list_lines_reader_test
