// The layout of a rich text of the text kit on a Qt text document, and the
// render devices the kit draws into: an off-screen bitmap and a wrapper of a
// painter the caller already has.
#ifndef DEQT_TEXT_LAYOUT_H
#define DEQT_TEXT_LAYOUT_H

#include <ovxbase/DEHelpers.h>
#include <ovxde/DEObject.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <memory>
#include <vector>

#include "list-lines-reader.h"
#include "text-kernel.h"

struct sTKHandle;

namespace deqt {

// A text document that never loads files or network resources: a plain image
// name is an application bitmap or the application's etc/<name>.png.
class TextDocument : public QTextDocument {
    Q_OBJECT
public:
    explicit TextDocument(sDEObject* context, QObject* parent = nullptr);
    void setContext(sDEObject* context) { context_ = context; }
    // What its list lines were read from, for the next read over them.
    ListLinesSource* linesSource();

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void forgetLines(int from, int removed, int added);

    sDEObject* context_;
    ListLinesSource linesSource_;
};

// The image an <img> name of a rich text stands for; a null variant for any
// name that is not plain.
QVariant loadTextResource(sDEObject* context, int type, const QUrl& name);

// The display markup rewritten into the HTML that Qt's text document reads.
QString displayMarkupToHtml(const QString& markup, int listIndent);

// The paragraph that a list line (rxmli) of that indent opens with.
QString listLineTag(int listIndent);

// An anchor's format: named, and with the name as a text property, which
// gives every anchor's format its own hash (Qt files formats that differ only
// in their anchor names under one hash).
void nameAnchor(QTextCharFormat* format, const QString& name);

// Clears an anchor's underline, overline and strike-out, as the style
// sheet's anchor rule does.
void undecorateAnchor(QTextCharFormat* format);

// Sets the document from that HTML, every character of each named anchor
// with the anchor's name (Qt names only the first), reading the HTML once.
// undecorateAnchors clears the anchors' underline, overline and strike-out,
// as the style sheet's anchor rule does.
void setHtmlWithAnchorRuns(QTextDocument* document, const QString& html, bool undecorateAnchors = false);

// Whether that HTML (display markup with list lines of that indent) reads
// the same without the style sheet once its anchors are undecorated: no
// element the sheet gives margins to but the list lines, only named anchors,
// none nested, and nothing inside them that decorates text. Qt matches the
// style sheet's rules for every element it reads, which is most of the
// reading time of a long text such as the history.
bool readsWithoutStyleSheet(const QString& html, int listIndent);

// Sets the document from that HTML as setHtmlWithAnchorRuns does under the
// style sheet css, without the style sheet where the text reads the same,
// and a text of list lines alone without Qt's HTML reading at all
// (ListLinesReader). keepLines tells that the document holds list lines read
// that way: the lines that open and close it and stay the same are kept
// with their layout. True when the document now holds list lines read so.
bool readDisplayHtml(QTextDocument* document, const QString& html, const QString& css, int listIndent,
                     bool keepLines = false);

// Gives every character of each named anchor of the document (set from that
// HTML) the anchor's name; Qt names only the first.
void markAnchorRuns(QTextDocument* document, const QString& html, const QString& css);

class TextLayout {
public:
    explicit TextLayout(sDEObject* context = nullptr);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    void setText(const QString& displayMarkup);
    QString plainText() const;
    QString richText() const;
    void setFont(const QFont& font, double scale);
    void layoutToWidth(QPainter* painter, int width);
    void layoutAutoWidth(QPainter* painter);
    void paint(QPainter* painter, int x, int y, const QRect& clip, bool showCursor);
    bool hitTest(int x, int y, bool strict, int* paragraph, int* index) const;
    QString anchorNameAt(int paragraph, int index) const;
    QPoint anchorPosition(const QString& name) const;
    QString anchorText(int qvid, int* paragraph, int* start, int* edit) const;
    int modifyAnchorStyle(int qvid, int kind, unsigned value);
    void setSelection(int start, int end);
    QRect caretRect(int index) const;

    // The caret: an index in the first paragraph, or hidden.
    void showCaretAt(int index) { caret_ = index; }
    void hideCaret() { caret_ = -1; }
    int caret() const { return caret_; }

    int usedWidth() const;
    int height() const;
    int cachedWidth() const { return cachedWidth_; }
    // How often the document was laid out (a width set on it).
    int layoutCount() const { return layoutCount_; }
    QTextDocument* document() const { return document_.get(); }

private:
    std::unique_ptr<TextDocument> makeDocument() const;
    void swapDocuments();
    void applyText();
    void layoutAt(QPainter* painter, int width);

    std::unique_ptr<OVXStyleSheet> styleSheet_;
    sDEObject* context_;
    std::unique_ptr<TextDocument> document_;
    // A document of list lines set aside while the text is null (parked), or
    // an empty one kept for the next null text.
    std::unique_ptr<TextDocument> parked_;
    QString text_;
    QFont font_;
    int caret_ = -1;
    int selectionStart_ = -1;
    int selectionEnd_ = -1;
    int cachedWidth_ = -1;
    int layoutCount_ = 0;
    bool freshText_ = false;  // read since the last layout
    bool linesRead_ = false;    // the document holds list lines read directly
    bool linesParked_ = false;  // parked_ holds them, the text being null
    QPaintDevice* printer_ = nullptr;
};

// The render devices; sTKRenderDevice is a pointer to one.
class RenderDevice {
public:
    RenderDevice();
    virtual ~RenderDevice();
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;
    virtual void setFont(const DEFontInfo* info, double scale) = 0;
    virtual QPainter* beginPaint() = 0;
    virtual void endPaint() {}
    virtual bool getBitmap(int* width, int* height, const unsigned char** pixels, const unsigned char* tint);
    virtual double scale() const = 0;
};

// Whether the device was made by the kit and is still alive.
bool isLiveDevice(const void* device);

class Bitmap : public RenderDevice {
public:
    // background: red, green, blue, alpha; null is opaque white.
    Bitmap(int width, int height, const unsigned char* background);
    ~Bitmap() override;
    void setFont(const DEFontInfo* info, double scale) override;
    QPainter* beginPaint() override;
    void endPaint() override;
    bool getBitmap(int* width, int* height, const unsigned char** pixels, const unsigned char* tint) override;
    double scale() const override { return scale_; }
    const QImage& image() const { return image_; }

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
    std::vector<unsigned char> pixels_;
    QFont font_;
    double scale_ = 1.0;
    QColor background_;
    bool transparentBackground_ = false;
};

class Painter : public RenderDevice {
public:
    explicit Painter(QPainter* painter) : painter_(painter) {}
    void setFont(const DEFontInfo* info, double scale) override;
    QPainter* beginPaint() override { return painter_; }
    double scale() const override { return scale_; }

private:
    QPainter* painter_;
    double scale_ = 1.0;
};

RenderDevice* createPainterDevice(QPainter* painter);

void ensureLayout(sTKHandle* handle);
void syncCaretFromEditor(sTKHandle* handle);
int caretRectOfText(sTKHandle* handle, int* x, int* y, int* width, int* height);

}  // namespace deqt

#endif
