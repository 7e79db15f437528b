// A reader of HTML made only of list lines, the display form of a text such
// as the construction history: it fills a text document directly, with the
// blocks and formats that Qt's HTML reading followed by the naming of the
// anchor runs gives, without Qt's parsing and style resolution of every
// element, most of the time of reading a long history.
#ifndef DEQT_LIST_LINES_READER_H
#define DEQT_LIST_LINES_READER_H

#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <utility>
#include <vector>

namespace deqt {

// The HTML each line of a document of list lines was read from, kept beside
// the document, so that the next read takes the lines whose HTML is the same
// as they are, without reading or comparing them again. An empty view is a
// line not known: one the document changed otherwise since (an anchor
// restyled).
struct ListLinesSource {
    QString html;                    // the HTML last read
    std::vector<QStringView> lines;  // each block's part of it
};

class ListLinesReader {
public:
    explicit ListLinesReader(int listIndent);

    // Reads the HTML; false for anything but list lines of plain runs (fonts
    // by colour or face, named anchors not nested and not decorated inside,
    // bold, italic, underline, strike-out, sub- and superscripts, no-break
    // spans, the character references Qt reads the same), which Qt must read.
    bool parse(const QString& html);

    // Replaces the document's text by the lines read, as one edit; nothing is
    // laid out that a null page size holds back. The source, when given,
    // records the HTML of each line.
    void build(QTextDocument* document, ListLinesSource* source = nullptr) const;

    // Brings a document that holds lines this kind of reader built up to the
    // lines of the HTML, as one edit: the lines that open and close both stay
    // as they are and only those between are read and replaced, so that only
    // they are laid out again (all of them when no line stays: the document's
    // formats are kept for the new lines). A line whose HTML the source knows
    // to be the same stays without being read; any other is read and compared
    // with its block. The source then records the new HTML. False, and the
    // document untouched, when the HTML is not list lines this reader reads.
    bool update(const QString& html, QTextDocument* document, ListLinesSource* source);

private:
    // A run of characters of one format: a part of text_.
    struct Run {
        int format;  // index into formats_
        qsizetype from;
        qsizetype length;
    };
    // A line: its runs, a part of runs_.
    struct Line {
        std::size_t first;
        std::size_t end;
    };
    // An open element; its name is a part of the HTML being read.
    struct Element {
        QStringView name;
        int format;
        bool noBreak;
    };

    // The HTML cut before each line's opening tag; false when it does not
    // open with one.
    bool split(const QString& html, std::vector<QStringView>* lines) const;
    // Reads one line, the whole of that part, onto lines_.
    bool readLine(QStringView part);
    // An element opened outside anchors: the format and no-break state it
    // gives inside a parent of that format and state.
    struct Opened {
        int parent;
        bool parentNoBreak;
        QStringView tag;  // a part of the HTML being read
        int format;
        bool noBreak;
    };
    static constexpr std::size_t kMostOpened = 64;

    bool parseElement(QStringView html, qsizetype* at);
    bool openInline(QStringView name, QStringView attributeText);
    // An anchor's format inside that parent format, its name still to set.
    int anchorFormat(int parent);
    void reserveFor(std::size_t from, std::size_t to);
    static constexpr std::size_t kRunsPerLine = 8;
    bool appendText(QStringView text);
    // The line's last run, one of the open element's format, that the next
    // characters of text_ extend.
    Run& currentRun();
    QStringView textOf(const Run& run) const { return QStringView(text_).mid(run.from, run.length); }
    // Whether the block holds that line with this reader's formats.
    bool holds(const QTextBlock& block, const Line& line) const;
    enum class Keep { Yes, No, Unreadable };
    // Whether the block stays for that line: known the same by the HTML it
    // was read from (empty when not known), or else read and held.
    Keep keeps(const QTextBlock& block, QStringView known, QStringView line);
    void insertLine(QTextCursor* cursor, const Line& line) const;

    QString lineTag_;
    int listIndent_;
    QTextBlockFormat lineFormat_;
    std::vector<QTextCharFormat> formats_;
    std::vector<Element> open_;  // the elements open in the current line
    std::vector<Opened> opened_;
    std::vector<std::pair<int, int>> anchorFormats_;           // parent format, anchor format
    std::vector<std::pair<QStringView, QString>> attributes_;  // of the element being opened
    // The lines read, their runs and characters: a few buffers for the whole
    // text rather than strings of every run.
    std::vector<Line> lines_;
    std::vector<Run> runs_;
    QString text_;
    mutable QString inserted_;            // the run being inserted
    QString html_;                        // the HTML parsed
    std::vector<QStringView> htmlLines_;  // its lines
    bool inLine_ = false;
    bool inAnchor_ = false;
    bool afterSpace_ = true;  // a space here collapses into the one before
};

}  // namespace deqt

#endif
