// The line editor of labels, anchored texts and the expression line. A label
// is edited by a hidden line while its view draws it through the handle; the
// expression line draws the marked-up expression itself.
#include "ovx-line-edit.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>
#include <ovxbase/DELabels.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "text-interface.h"
#include "text-layout.h"

namespace deqt {

// The connections serve both uses of the editor: a text change always reaches slotTextChanged,
// while caret and selection moves need a repaint from here just when a view draws the label. The
// parent is filtered because mouse events over a label arrive there, not at this line.
OvxLineEdit::OvxLineEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &OvxLineEdit::slotTextChanged);
    // The caret and the selection of a label show in its view.
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] {
        if (handle && view) showChange();
    });
    connect(this, &QLineEdit::selectionChanged, this, [this] {
        if (handle && view) showChange();
    });
    if (parent) parent->installEventFilter(this);
}

// A negative cursor leaves the caret where QLineEdit puts it, at the end of the text. With a
// handle set, a changed text also passes through slotTextChanged and is previewed.
void OvxLineEdit::setText(const QString& text, int cursor) {
    QLineEdit::setText(text);
    if (cursor >= 0) setCursorPosition(cursor);
    setModified(false);
}

bool OvxLineEdit::selection(int* start, int* end) const {
    if (!hasSelectedText()) return false;
    *start = selectionStart();
    *end = selectionEnd();
    return true;
}

// The preview comes before the repaint, so that the handle already holds the new text when it is
// drawn. A running drag ends here, since its anchor is an index into the old text.
void OvxLineEdit::slotTextChanged(const QString&) {
    if (handle) {
        previewEditorText(handle);
        showChange();
    }
    dragAnchor_ = -1;
}

void OvxLineEdit::showChange() {
    if (!view)
        update();
    else if (QWidget* window = parentWidget())
        window->update();
}

void OvxLineEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // The caret changes state every half flash time: 1000 ms gives 500 ms, while 150 ms would give
    // 75 and is raised to 100.
    if (drawsItself()) blink_.start(std::max(QApplication::cursorFlashTime() / 2, 100), this);
}

void OvxLineEdit::focusOutEvent(QFocusEvent* event) {
    blink_.stop();
    // Leaves the caret in its shown phase, so the next focus starts with a visible caret.
    caretVisible_ = true;
    QLineEdit::focusOutEvent(event);
}

void OvxLineEdit::timerEvent(QTimerEvent* event) {
    // Other timers belong to QLineEdit and must reach it.
    if (event->timerId() == blink_.timerId()) {
        caretVisible_ = !caretVisible_;
        update();
        return;
    }
    QLineEdit::timerEvent(event);
}

bool OvxLineEdit::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // While a label is edited, Escape and Return are left unaccepted so that they travel
            // on to the parent widget instead of ending in this line.
            if (view && (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                key->ignore();
                return false;
            }
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // The text on screen is the handle's layout, not QLineEdit's, so the base class must
            // not place the caret from its own plain-text geometry. The event counts as handled
            // whatever handleMouse answers.
            if (drawsItself()) {
                handleMouse(this, event);
                return true;
            }
            break;
        default:
            break;
    }
    return QLineEdit::event(event);
}

bool OvxLineEdit::eventFilter(QObject* watched, QEvent* event) {
    // Without a view the parent's events pass untouched. With one, an answer of true keeps the
    // event from the parent.
    if (watched != parentWidget() || !view) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return handleMouse(parentWidget(), event);
        default:
            return false;
    }
}

// Turns a mouse position into a point relative to the text, which caretIndexAt expects. For a
// label this needs its position, the view's place in the window and the text's size; if one of
// these can't be had, it answers false and the mouse event is not used.
bool OvxLineEdit::textPoint(QMouseEvent* event, int* x, int* y) {
    const QPoint p = event->position().toPoint();
    if (!view) {
        *x = p.x() + scrollOffset_;
        *y = p.y();
        return true;
    }
    DEGetLabelPosInfo label{};
    label.view = view;
    if (DEProcessMessage(object, DE_ID_GET_LABEL_POS, &label) != 1) return false;
    DEObjectLayoutInWindowInfo layout{};
    layout.object = view;
    if (DEProcessMessage(ownerOwner, DE_ID_GET_OBJECT_LAYOUT_IN_WINDOW, &layout) != 1) return false;
    int width = 0, height = 0;
    if (TKGetTextBoundingRect(handle, nullptr, &width, &height) != 1) return false;
    double across = 1.0;
    double up = 1.0;
    // The label's position counts from the middle of the view with y upwards, and marks the text's
    // lower left corner. With a view at y 50 of height 300, label.y * up of 50 and a text 20 high,
    // the text's top is at 50 + 150 - 50 - 20 = 130, so a mouse at 135 gives y 5.
    labelPixelsPerUnit(view, layout.pixelSize, &across, &up);
    *x = static_cast<int>(p.x() - (layout.x + layout.width / 2 + label.x * across));
    *y = static_cast<int>(p.y() - (layout.y + layout.height / 2 - label.y * up - height));
    return true;
}

bool OvxLineEdit::handleMouse(QWidget* watched, QEvent* event) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    int x = 0, y = 0;
    if (!textPoint(mouse, &x, &y)) return false;
    const int length = text().size();
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            if (mouse->button() != Qt::LeftButton) return false;
            int pos = caretIndexAt(handle, x, y, anchor, true);
            // When the editor draws itself, a press that hits no character goes to the end of the
            // text. For a label it is declined, so the parent gets the click.
            if (!view && pos < 0) pos = length;
            if (pos < 0 || pos > length) return false;
            dragAnchor_ = pos;
            setCursorPosition(pos);
            watched->setCursor(Qt::IBeamCursor);
            return true;
        }
        case QEvent::MouseButtonRelease:
            dragAnchor_ = -1;
            return false;
        case QEvent::MouseButtonDblClick:
            // Without an anchor, moves before the button is released can't replace the full
            // selection with a dragged one.
            dragAnchor_ = -1;
            if (mouse->button() == Qt::LeftButton && caretIndexAt(handle, x, y, anchor, true) >= 0) {
                selectAll();
                watched->setCursor(Qt::IBeamCursor);
            }
            return false;
        case QEvent::MouseMove: {
            if (mouse->buttons() & Qt::LeftButton) {
                // A drag that did not begin on the text selects nothing.
                if (dragAnchor_ < 0) return false;
                int pos = caretIndexAt(handle, x, y, anchor, false);
                watched->setCursor(Qt::IBeamCursor);
                // The selection is rebuilt from the anchor on each move. With the anchor at 5 and
                // the mouse at 2, cursorForward gets -3 and marks characters 2 to 4, leaving the
                // caret at 2.
                setCursorPosition(dragAnchor_);
                if (pos >= 0) cursorForward(true, pos - dragAnchor_);
                return true;
            }
            if (dragAnchor_ >= 0) return false;
            int pos = caretIndexAt(handle, x, y, anchor, true);
            if (pos < 0 || pos > length) return false;
            watched->setCursor(Qt::IBeamCursor);
            return true;
        }
        default:
            return false;
    }
}

void OvxLineEdit::paintEvent(QPaintEvent* event) {
    if (!drawsItself()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // Declared after the painter it draws with, so it is destroyed first.
    std::unique_ptr<RenderDevice> device(createPainterDevice(&painter));
    painter.fillRect(rect(), palette().brush(QPalette::Base));
    auto* kitDevice = reinterpret_cast<sTKRenderDevice*>(device.get());
    int width = 1000, height = 0;
    if (TKGetTextBoundingRect(handle, kitDevice, &width, &height) != 1) return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    const int available = this->width() - 2 * frame;
    int cx = 0, cy = 0, cw = 0, ch = 0;
    if (width < available) {
        scrollOffset_ = 0;
    } else if (caretRectOfText(handle, &cx, &cy, &cw, &ch) == 1) {
        // Scrolls just far enough to keep the caret inside. With 200 pixels available and offset
        // 0, a caret at 250 gives -51 and shows at 199; moving it to 30 would then put it at -21,
        // so the offset becomes -30 and the caret shows at 0.
        if (scrollOffset_ + cx < 0)
            scrollOffset_ = -cx;
        else if (available < scrollOffset_ + cx)
            scrollOffset_ = available - cx - 1;
    }
    TKRenderText(handle, kitDevice, scrollOffset_, 0, frame, 0, width, this->height(), caretVisible_ && hasFocus());
}

// setValidator takes no ownership; as a child of the editor the validator is deleted with it.
OvxDoubleEdit::OvxDoubleEdit(QWidget* parent) : OvxLineEdit(parent) { setValidator(new QDoubleValidator(this)); }

}  // namespace deqt
