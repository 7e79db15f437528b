// The in-place editor of a whole rich text: a rich-text edit whose anchors
// stand for object values, with its own context menu.
#ifndef DEQT_OVX_TEXT_EDIT_H
#define DEQT_OVX_TEXT_EDIT_H

#include <QTextEdit>
#include <memory>

#include "text-editor.h"
#include "text-kernel.h"

class QMenu;

namespace deqt {

class OvxTextEdit : public QTextEdit, public TKEditor {
    Q_OBJECT
public:
    enum Flag { NoColorEntry = 1, SingleLine = 2, NoFontEntry = 4 };
    OvxTextEdit(QWidget* parent, int flags);
    ~OvxTextEdit() override;

    void setColor(const QColor& color) override;
    void setFont(const QFont& font, double scale) override;
    void setText(const QString& text, int cursor) override;
    QString text() const override;
    bool insertRichText(const QString& html) override;
    QWidget* widget() const override { return const_cast<OvxTextEdit*>(this); }
    int cursorPosition() const override { return -1; }
    bool selection(int*, int*) const override { return false; }
    bool isModified() const override;

    // The standard menu with the colour, font and alignment entries.
    QMenu* createPopupMenu(const QPoint& position);
    int flags() const { return flags_; }

public slots:
    void slotColor(unsigned int color);
    void slotFont();
    void slotAlignSubScript();
    void slotAlignSuperScript();
    void slotAlignNormal();
    void slotAlignLeft();
    void slotAlignRight();
    void slotAlignJustify();
    void slotAlignCenter();
    void slotModificationChanged(bool modified);

    bool event(QEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void setVerticalAlignment(QTextCharFormat::VerticalAlignment alignment);

    int flags_;
    double scale_ = 1.0;
    std::unique_ptr<OVXStyleSheet> styleSheet_;
};

// The document's rich text with every anchor kept as an empty named anchor
// and its text dropped.
QString richTextWithEmptyAnchors(const QTextDocument* document);

}  // namespace deqt

#endif
