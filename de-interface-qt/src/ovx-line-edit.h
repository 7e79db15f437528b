// The line editor of labels, anchored texts and the expression line, and the
// number editor built on it.
#ifndef DEQT_OVX_LINE_EDIT_H
#define DEQT_OVX_LINE_EDIT_H

#include <QBasicTimer>
#include <QLineEdit>

#include "text-editor.h"

namespace deqt {

class OvxLineEdit : public QLineEdit, public TKEditor {
    Q_OBJECT
public:
    explicit OvxLineEdit(QWidget* parent);

    void setColor(const QColor&) override {}
    void setFont(const QFont& font, double) override { QLineEdit::setFont(font); }
    void setText(const QString& text, int cursor) override;
    QString text() const override { return QLineEdit::text(); }
    bool insertRichText(const QString&) override { return false; }
    QWidget* widget() const override { return const_cast<OvxLineEdit*>(this); }
    int cursorPosition() const override { return QLineEdit::cursorPosition(); }
    bool selection(int* start, int* end) const override;
    bool isModified() const override { return QLineEdit::isModified(); }
    // The caret's blink state while the editor draws a handle's text.
    bool caretVisible() const { return caretVisible_; }
    int dragAnchor() const { return dragAnchor_; }

protected slots:
    void slotTextChanged(const QString& text);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool drawsItself() const { return handle && !view; }
    // Repaints where the edited text shows: the editor itself, or the view's
    // window, which draws the label through its handle.
    void showChange();
    bool handleMouse(QWidget* watched, QEvent* event);
    bool textPoint(QMouseEvent* event, int* x, int* y);

    int dragAnchor_ = -1;
    int scrollOffset_ = 0;
    bool caretVisible_ = true;
    QBasicTimer blink_;
};

class OvxDoubleEdit : public OvxLineEdit {
public:
    explicit OvxDoubleEdit(QWidget* parent);
};

}  // namespace deqt

#endif
