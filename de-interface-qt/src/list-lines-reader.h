// A reader of HTML made only of list lines, the display form of a text such
// as the construction history: it fills a text document directly, with the
// blocks and formats that Qt's HTML reading followed by the naming of the
// anchor runs gives, without Qt's parsing and style resolution of every
// element, most of the time of reading a long history.
#ifndef DEQT_LIST_LINES_READER_H
#define DEQT_LIST_LINES_READER_H

#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <vector>

namespace deqt {

class ListLinesReader {
public:
    explicit ListLinesReader(int listIndent);

    // Reads the HTML; false for anything but list lines of plain runs (fonts
    // by colour or face, named anchors not nested and not decorated inside,
    // bold, italic, underline, strike-out, sub- and superscripts, no-break
    // spans, the character references Qt reads the same), which Qt must read.
    bool parse(const QString& html);

    // Replaces the document's text by the lines read, as one edit; nothing is
    // laid out that a null page size holds back.
    void build(QTextDocument* document) const;

    // Brings a document that holds lines this kind of reader built up to the
    // lines read, as one edit: the lines that open and close both stay as
    // they are and only those between are replaced, so that only they are
    // laid out again. False, and the document untouched, when neither the
    // first nor the last line is kept.
    bool update(QTextDocument* document) const;

private:
    struct Run {
        int format;  // index into formats_
        QString text;
    };
    // An open element; its name is a part of the HTML being read.
    struct Element {
        QStringView name;
        int format;
        bool noBreak;
    };

    bool parseElement(const QString& html, int* at);
    bool openInline(QStringView name, QStringView attributeText);
    bool appendText(QStringView text);
    void appendCharacter(QChar c);
    bool closeLine();
    // Whether the block holds that line with this reader's formats.
    bool holds(const QTextBlock& block, const std::vector<Run>& line) const;
    void insertLine(QTextCursor* cursor, const std::vector<Run>& line) const;

    QString lineTag_;
    int listIndent_;
    QTextBlockFormat lineFormat_;
    std::vector<QTextCharFormat> formats_;
    std::vector<Element> open_;  // the elements open in the current line
    std::vector<std::vector<Run>> lines_;
    bool inLine_ = false;
    bool inAnchor_ = false;
    bool afterSpace_ = true;  // a space here collapses into the one before
};

}  // namespace deqt

#endif
