// List lines read straight into the document give the document Qt's reading
// of the same HTML gives; anything else is left to Qt.
#include "list-lines-reader.h"

#include <QTextBlock>
#include <QTextFragment>
#include <QTextFrame>
#include <vector>

#include "TextKitTesting.h"
#include "text-layout.h"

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

}  // namespace
