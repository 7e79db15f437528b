// The toolbar configuration dialog's form, its drawing area and engine class.
#include "toolbar-configuration-dialog.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include "DialogSupport.h"
#include "ModuleIds.h"
#include "QtUtils.h"
#include "window.h"

namespace deqt {

namespace {

const DEWChar* const kSource = u"toolbar-configuration-dialog";
constexpr int kToolTipDelay = 300;  // ms

// Stays null until register_toolbar_configuration_dialog() stores the window class's procedure
// here; toolbar_configuration_dialog_proc passes it on with each message, so registration has to
// come first.
DEMessageProc baseProc = nullptr;

const QColor kAreaBackground(255, 255, 248);
const QColor kPanelOutline(150, 150, 150);
const QColor kLight(230, 230, 230);
const QColor kDark(160, 160, 160);

// The first argument is the translation context and the second the key looked up in it. Qt returns
// the key itself when no translation is installed for it, so a missing entry shows up as the raw
// key on the form.
QString uiText(const char* key) { return QApplication::translate("ToolbarConfigurationDialogUI", key); }

// Return and Enter count as well as Escape: during a drag they end the drag instead of reaching a
// button or closing the dialog. The type is tested first because the cast to QKeyEvent is valid
// for key events alone.
bool isDragCancelKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Minimum and maximum height are both 26, which fixes the height. The dialog's constructor relies
// on that when it takes buttonReset->maximumHeight() as the height of the button row.
QPushButton* dialogButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(10, 26);
    button->setMaximumSize(300, 26);
    return button;
}

}  // namespace

// Builds three rows from top to bottom: the help text, the drawing area, and the buttons. The form
// holds widgets and texts but no behaviour; the derived dialog connects the reset buttons and
// handles the area's events through an event filter.
ToolbarConfigurationDialogUI::ToolbarConfigurationDialogUI(QWidget* parent, const char* name, bool modal,
                                                           Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("ToolbarConfigurationDialogUI"));
    setModal(modal);
    setMinimumSize(300, 300);
    setSizeGripEnabled(true);
    ToolbarConfigurationDialogUILayout = new QVBoxLayout(this);
    ToolbarConfigurationDialogUILayout->setObjectName(QStringLiteral("ToolbarConfigurationDialogUILayout"));
    ToolbarConfigurationDialogUILayout->setContentsMargins(11, 11, 11, 11);
    ToolbarConfigurationDialogUILayout->setSpacing(6);

    layout0 = new QHBoxLayout();
    layout0->setObjectName(QStringLiteral("layout0"));
    layout0->setSpacing(6);
    helpText = new QLabel(this);
    helpText->setObjectName(QStringLiteral("helpText"));
    helpText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    helpText->setWordWrap(true);
    helpText->setMinimumSize(100, 50);
    // The same 50 as the minimum height, so the row does not stretch and the drawing area gets the
    // spare height. The screen limit in the derived constructor counts this value as the height
    // the text takes.
    helpText->setMaximumSize(65534, 50);
    layout0->addWidget(helpText);
    ToolbarConfigurationDialogUILayout->addLayout(layout0);

    layout1 = new QHBoxLayout();
    layout1->setObjectName(QStringLiteral("layout1"));
    layout1->setSpacing(6);
    drawingArea = new QWidget(this);
    drawingArea->setObjectName(QStringLiteral("drawingArea"));
    drawingArea->setMinimumSize(300, 300);
    // The area takes no keyboard focus, so keys pressed during a drag arrive at whichever button
    // has it. That is why the derived dialog also filters the events of the buttons.
    drawingArea->setFocusPolicy(Qt::NoFocus);
    layout1->addWidget(drawingArea);
    ToolbarConfigurationDialogUILayout->addLayout(layout1);

    layoutDialogButtons = new QHBoxLayout();
    layoutDialogButtons->setObjectName(QStringLiteral("layoutDialogButtons"));
    layoutDialogButtons->setSpacing(6);
    buttonReset = dialogButton(this, "buttonReset");
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
    // trigger this one while it has the focus. The restore button below is treated alike.
    buttonReset->setAutoDefault(false);
    layoutDialogButtons->addWidget(buttonReset);
    buttonRestore = dialogButton(this, "buttonRestore");
    buttonRestore->setAutoDefault(false);
    layoutDialogButtons->addWidget(buttonRestore);
    layoutDialogButtons->addStretch();
    // Fills in buttonOk and buttonCancel, which languageChange() and setFocus() below dereference,
    // so it has to run before them.
    addOkCancelButtons(this, layoutDialogButtons, &buttonOk, &buttonCancel);
    ToolbarConfigurationDialogUILayout->addLayout(layoutDialogButtons);

    // Called once all labelled widgets exist. The qualified name picks the form's own version, as
    // the derived part is not constructed yet at this point.
    ToolbarConfigurationDialogUI::languageChange();
    resize(QSize(600, 500).expandedTo(minimumSizeHint()));
    buttonOk->setFocus();
}

// Sets every visible text of the form, so it serves both the first construction and a later change
// of language.
void ToolbarConfigurationDialogUI::languageChange() {
    setWindowTitle(uiText("toolbar_configuration_dialog_title_string"));
    helpText->setText(uiText("toolbar_configuration_dialog_help_string"));
    buttonReset->setText(uiText("toolbar_configuration_dialog_reset_button_string"));
    buttonRestore->setText(uiText("toolbar_configuration_dialog_restore_button_string"));
    buttonOk->setText(uiText("ok_button_string"));
    buttonCancel->setText(uiText("cancel_button_string"));
}

// Connects the form with model_, which holds the columns, the pools and the state of hovering and
// dragging. Events of the area go to the model in eventFilter(), and paintDrawingArea() then
// redraws picture_ from the model. The content arrives later through load().
ToolbarConfigurationDialog::ToolbarConfigurationDialog(sDEObject* object, QWidget* parent)
    : ToolbarConfigurationDialogUI(parent, nullptr, true,
                                   Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                       Qt::WindowCloseButtonHint),
      object_(object),
      model_(object),
      tipTimer_(new QTimer(this)) {
    QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // The dialog keeps within 95 % of the screen: its drawing area gets
        // that room less what the margins, the help text and the buttons
        // around it take, so that the pools at the right stay inside.
        const QRect available = screen->availableGeometry();
        // With an available area of 1920 x 1080 the dialog may take 1824 x 1026. The margins take
        // 22 across; margins, help text, buttons and the two gaps between the rows take 22 + 50 +
        // 26 + 12 = 110 down, so the model is limited to 1802 x 916.
        const int maxWidth = available.width() * 95 / 100;
        const int maxHeight = available.height() * 95 / 100;
        const QMargins margins = ToolbarConfigurationDialogUILayout->contentsMargins();
        const int spacing = ToolbarConfigurationDialogUILayout->spacing();
        const int aroundX = margins.left() + margins.right();
        const int aroundY = margins.top() + margins.bottom() + helpText->maximumHeight() + buttonReset->maximumHeight() +
                            2 * spacing;
        model_.setLimits(maxWidth - aroundX, maxHeight - aroundY);
        // The maximum is kept from falling below the form's minimum of 300 on a very small screen.
        // growToArea() uses this maximum as its bound.
        setMaximumSize(std::max(minimumWidth(), maxWidth), std::max(minimumHeight(), maxHeight));
    }
    model_.setBaseSize(48);
    // The area paints itself entirely from the off-screen picture.
    drawingArea->setAttribute(Qt::WA_OpaquePaintEvent);
    drawingArea->setAttribute(Qt::WA_NoSystemBackground);
    // Without tracking, Qt sends move events only while a button is held, and neither highlighting
    // nor tool tips would follow the mouse.
    drawingArea->setMouseTracking(true);
    drawingArea->setAutoFillBackground(false);
    QPalette colours = drawingArea->palette();
    colours.setColor(QPalette::Window, kAreaBackground);
    drawingArea->setPalette(colours);
    // drawingArea is a plain QWidget, so its painting and its mouse handling both take place in
    // eventFilter().
    drawingArea->installEventFilter(this);
    for (QPushButton* button : {buttonReset, buttonRestore, buttonOk, buttonCancel}) button->installEventFilter(this);
    connect(buttonReset, &QPushButton::clicked, this, &ToolbarConfigurationDialog::resetToFull);
    connect(buttonRestore, &QPushButton::clicked, this, &ToolbarConfigurationDialog::resetToEmbedded);
    // One shot per hovered place: hoverChanged() stops and restarts it whenever the place changes,
    // so a tip appears after 300 ms on the same place.
    tipTimer_->setSingleShot(true);
    tipTimer_->setInterval(kToolTipDelay);
    connect(tipTimer_, &QTimer::timeout, this, &ToolbarConfigurationDialog::showToolTip);
}

// A Qt tool tip is shared by the whole application and could outlast the dialog. It is hidden only
// if this dialog put one up.
ToolbarConfigurationDialog::~ToolbarConfigurationDialog() {
    if (!shownTip_.isEmpty()) QToolTip::hideText();
}

// The base size is read before the model loads. The picture cache is emptied because its keys are
// bitmap pointers and its pictures were fitted to earlier cells. The display is refreshed even
// when loading fails, and the result is handed on to run().
bool ToolbarConfigurationDialog::load(sDEObject* document) {
    model_.readBaseSize(document);
    pictures_.clear();
    const bool loaded = model_.load(document, false);
    tipPlace_ = ToolbarPlace();
    changed();
    return loaded;
}

// Returns -1 when there is no document or it cannot be loaded, and 1 once the dialog was shown,
// whether it was accepted or cancelled. The model is saved on acceptance alone.
int ToolbarConfigurationDialog::run(sDEObject* document) {
    if (DEQT_FAILS(kSource, document != 0)) return -1;
    if (!load(document)) return -1;
    const int result = exec();
    // Sent after the dialog closes with either result, and skipped when the object has no top
    // owner.
    if (sDEObject* owner = topOwner(object_)) DEProcessMessage(object_, DE_ID_SAVE_WINDOW_INFO, owner);
    if (result == QDialog::Accepted) model_.save();
    return 1;
}

void ToolbarConfigurationDialog::languageChange() {
    ToolbarConfigurationDialogUI::languageChange();
    paintDrawingArea();
}

// Qt delivers this event when the installed translators change, and the texts are set anew before
// the base class handles it.
void ToolbarConfigurationDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    ToolbarConfigurationDialogUI::changeEvent(event);
}

void ToolbarConfigurationDialog::resetToFull() { reset(true); }

void ToolbarConfigurationDialog::resetToEmbedded() { reset(false); }

// Loads the model again from the document it already holds; full selects between the two reset
// buttons, and false is also what load() uses. Nothing happens before a first load, as there is no
// document then.
void ToolbarConfigurationDialog::reset(bool full) {
    if (model_.document() == nullptr) return;
    pictures_.clear();
    model_.load(model_.document(), full);
    // The reload may have put something else under the cursor, so a pending or visible tip for the
    // old place is dropped before the repaint.
    hoverChanged();
    changed();
}

// For changes that can alter how much room the columns need: it renews the area's minimum, grows
// the dialog if it is on screen, and repaints. Mere highlighting calls paintDrawingArea()
// directly. Before the first show the growing is left to showEvent().
void ToolbarConfigurationDialog::changed() {
    drawingArea->setMinimumSize(std::max(300, model_.minimumWidth()), std::max(300, model_.minimumHeight()));
    if (isVisible()) growToArea();
    paintDrawingArea();
}

// The form's own minimum is fixed: the dialog grows with the area itself.
void ToolbarConfigurationDialog::growToArea() {
    // Grows but does not shrink: a dialog of 600 x 500 with a hint of 722 x 480 becomes 722 x 500,
    // unless the maximum size is smaller. When nothing changes, the return below also leaves the
    // dialog's position alone.
    const QSize wanted = size().expandedTo(minimumSizeHint()).boundedTo(maximumSize());
    if (wanted == size()) return;
    resize(wanted);
    keepOnScreen();
}

// The dialog was placed at its size before it grew: grown to the right or
// downwards, it is moved back onto its screen, buttons and all.
void ToolbarConfigurationDialog::keepOnScreen() {
    const QScreen* shown = screen();
    if (shown == nullptr) return;
    const QRect room = shown->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint at = frame.topLeft();
    // QRect::right() is the last column inside the rectangle, hence the + 1. In a room from 0 to
    // 1919, a frame 600 wide at 1500 moves to 1920 - 600 = 1320. A frame wider than the room
    // starts at the room's left edge, so its right part sticks out instead.
    if (frame.right() > room.right()) at.setX(std::max(room.left(), room.right() + 1 - frame.width()));
    if (frame.bottom() > room.bottom()) at.setY(std::max(room.top(), room.bottom() + 1 - frame.height()));
    if (at != frame.topLeft()) move(at);
}

// Before the first show the layout does not count the hidden area yet.
void ToolbarConfigurationDialog::showEvent(QShowEvent* event) {
    ToolbarConfigurationDialogUI::showEvent(event);
    growToArea();
}

// Called after the model's hover may have changed. Moving within one place returns early, so the
// running delay is not restarted; a new place hides the old tip and starts the delay again if the
// place is valid.
void ToolbarConfigurationDialog::hoverChanged() {
    const ToolbarPlace place = model_.hovered();
    if (place == tipPlace_) return;
    tipPlace_ = place;
    tipTimer_->stop();
    if (!shownTip_.isEmpty()) {
        QToolTip::hideText();
        shownTip_.clear();
    }
    if (place.valid()) tipTimer_->start();
}

void ToolbarConfigurationDialog::showToolTip() {
    // The tip appears only if the place the timer was started for is still the hovered one. A
    // place without a text leaves shownTip_ empty, which tells the other methods that there is
    // nothing to hide.
    if (!tipPlace_.valid() || tipPlace_ != model_.hovered()) return;
    const std::u16string text = model_.toolTip(tipPlace_);
    if (text.empty()) return;
    shownTip_ = QString::fromStdU16String(text);
    QToolTip::showText(drawingArea->mapToGlobal(QPoint(model_.cursorX(), model_.cursorY())), shownTip_, drawingArea);
}

// Handles cancel keys for the area and the four buttons first, then the events of the area. True
// ends the handling of an event; after a break the event still goes on to the base class.
bool ToolbarConfigurationDialog::eventFilter(QObject* watched, QEvent* event) {
    if (model_.dragging() && isDragCancelKey(event)) {
        // Consuming the key keeps Enter from pressing the focused button and Escape from closing
        // the dialog while something is dragged.
        model_.cancelDrag();
        paintDrawingArea();
        return true;
    }
    if (watched != drawingArea) return ToolbarConfigurationDialogUI::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Paint: {
            // Covers a paint that arrives before picture_ has the area's size. The update() at the
            // end of paintDrawingArea() only schedules another paint, which finds matching sizes,
            // so this does not repeat.
            if (picture_.size() != drawingArea->size()) paintDrawingArea();
            QPainter painter(drawingArea);
            painter.drawImage(0, 0, picture_);
            return true;
        }
        case QEvent::Resize:
            paintDrawingArea();
            break;
        case QEvent::Leave:
            // As with press, move and release below, the model's answer decides whether the tip
            // and the picture are renewed, so events without effect cost no repaint.
            if (model_.leave()) {
                hoverChanged();
                paintDrawingArea();
            }
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint at = mouse->position().toPoint();
            if (mouse->button() == Qt::LeftButton && model_.press(at.x(), at.y())) {
                hoverChanged();
                paintDrawingArea();
            }
            break;
        }
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (model_.move(at.x(), at.y())) {
                hoverChanged();
                paintDrawingArea();
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (model_.release(at.x(), at.y())) {
                hoverChanged();
                // A drop can change the columns and with them the minimum size, so the full
                // changed() runs here and not just a repaint.
                changed();
            }
            break;
        }
        default:
            break;
    }
    return ToolbarConfigurationDialogUI::eventFilter(watched, event);
}

void ToolbarConfigurationDialog::keyPressEvent(QKeyEvent* event) {
    // Catches the same keys when the dialog itself receives them, because the filter is installed
    // on the area and the buttons but not on the dialog. The base class would otherwise close the
    // dialog or press its default button.
    if (model_.dragging() && isDragCancelKey(event)) {
        model_.cancelDrag();
        paintDrawingArea();
        event->accept();
        return;
    }
    ToolbarConfigurationDialogUI::keyPressEvent(event);
}

// Draws one cell in layers: background, picture, a bevel 2 pixels wide over the picture's edges,
// then the black insertion signs. The signs lie mostly outside the cell, so the room around it is
// painted on too.
void ToolbarConfigurationDialog::drawCell(QPainter& painter, int x, int y, int w, int h, int flags,
                                          sDEObject* bitmap) const {
    QColor background = kAreaBackground;
    // Highlighting wins over the drag-source tint when a cell has both flags.
    if (flags & kHighlighted) background = QColor(255, 255, 255);
    else if (flags & kDragSource) background = QColor(225, 225, 255);
    painter.fillRect(x, y, w, h, background);
    if (bitmap != nullptr) {
        const QPixmap& picture = pictureOf(bitmap, w, h);
        if (!picture.isNull()) painter.drawPixmap(x, y, picture);
    }
    // Swapping the light and the dark edge makes a highlighted or dragged cell look pressed in.
    const bool sunken = (flags & (kHighlighted | kDragSource)) != 0;
    const QColor topLeft = sunken ? kDark : kLight;
    const QColor bottomRight = sunken ? kLight : kDark;
    painter.fillRect(x, y, w, 2, topLeft);
    painter.fillRect(x, y, 2, h, topLeft);
    painter.fillRect(x, y + h - 2, w, 2, bottomRight);
    painter.fillRect(x + w - 2, y, 2, h, bottomRight);
    const QColor black(0, 0, 0);
    // For a cell at y = 100 the bar covers rows 96 to 98, and the posts beside the cell cover rows
    // 94 to 100. The other three signs follow the same pattern on their sides.
    if (flags & kSignAbove) {
        painter.fillRect(x, y - 4, w, 3, black);
        painter.fillRect(x - 2, y - 6, 2, 7, black);
        painter.fillRect(x + w, y - 6, 2, 7, black);
    }
    if (flags & kSignBelow) {
        painter.fillRect(x, y + h, w, 4, black);
        painter.fillRect(x - 2, y + h - 2, 2, 7, black);
        painter.fillRect(x + w, y + h - 2, 2, 7, black);
    }
    if (flags & kSignLeft) {
        painter.fillRect(x - 8, y, 4, h, black);
        painter.fillRect(x - 11, y - 2, 10, 2, black);
        painter.fillRect(x - 11, y + h, 10, 2, black);
    }
    if (flags & kSignRight) {
        painter.fillRect(x + w + 4, y, 4, h, black);
        painter.fillRect(x + w + 1, y - 2, 10, 2, black);
        painter.fillRect(x + w + 1, y + h, 10, 2, black);
    }
}

// The icon-set picture of a bitmap, made smaller when it does not fit the
// cell (square tool pictures are taller than the cells); made once per load.
const QPixmap& ToolbarConfigurationDialog::pictureOf(sDEObject* bitmap, int w, int h) const {
    // The cache is keyed by the bitmap alone, so the first request fixes the size and later values
    // of w and h have no effect until pictures_ is cleared. A null picture is stored as well, so
    // an object that gives none is not tried again.
    auto it = pictures_.find(bitmap);
    if (it != pictures_.end()) return it.value();
    QPixmap picture;
    if (DEIsA(bitmap, DE_ID_BITMAP) > 0) {
        const QIcon icon = iconSetFromBitmap(bitmap, nullptr);
        const QList<QSize> sizes = icon.availableSizes();
        if (!sizes.isEmpty()) picture = icon.pixmap(sizes.first());
        // Shrinks but does not enlarge: a 48 x 64 picture for a 48 x 48 cell becomes 36 x 48,
        // while a smaller one keeps its size.
        if (picture.width() > w || picture.height() > h)
            picture = picture.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return pictures_.insert(bitmap, picture).value();
}

// Draws a column's header and its items, shifted by dx and dy. The shift lets a dragged column be
// drawn at the cursor without changing the positions in the model.
void ToolbarConfigurationDialog::drawColumn(QPainter& painter, const ToolsMenu& column, int dx, int dy,
                                            int extraFlags) const {
    sDEObject* arrow = column.items.empty() ? nullptr : namedMember(model_.document(), QStringLiteral("popup_arrow_bitmap"));
    // Extra flags replace a cell's own flags instead of joining them, so the copy under the cursor
    // shows no insertion signs or drag-source tint.
    auto flagsOf = [extraFlags](int flags) { return extraFlags != 0 ? extraFlags : flags; };
    drawCell(painter, column.x + dx, column.y + dy, column.width, column.height, flagsOf(column.flags), nullptr);
    // The arrow is a small corner mark: drawn at the cell's corner like a
    // tool's picture, the bevel covered most of it and the header looked
    // empty. It is drawn in the middle, twice its size when there is room.
    if (arrow != nullptr) {
        QPixmap mark = pictureOf(arrow, column.width - 4, column.height - 4);
        // Doubled only if 4 pixels stay free on each side: in a 48 x 48 header a 16 x 16 mark
        // becomes 32 x 32, while a 24 x 24 mark would need 48 of the 40 available and keeps its
        // size.
        if (!mark.isNull() && 2 * mark.height() <= column.height - 8 && 2 * mark.width() <= column.width - 8)
            mark = mark.scaled(mark.size() * 2, Qt::KeepAspectRatio, Qt::FastTransformation);
        painter.drawPixmap(column.x + dx + (column.width - mark.width()) / 2,
                           column.y + dy + (column.height - mark.height()) / 2, mark);
    }
    // Items take over the header's highlight but none of its other flags, so highlighting a header
    // lights up the whole column while its insertion sign stays at the header.
    for (const ToolItem& cell : column.items)
        drawCell(painter, cell.x + dx, cell.y + dy, cell.width, cell.height,
                 flagsOf(cell.flags | (column.flags & kHighlighted)), cell.bitmap);
}

// Redraws the whole off-screen picture from the model. Later layers cover earlier ones: the trash
// can lies beneath the columns and pools, the divider strip covers what reaches into it, and the
// dragged item comes last. An empty area is left until a resize gives it a size.
void ToolbarConfigurationDialog::paintDrawingArea() {
    const QSize size = drawingArea->size();
    if (size.isEmpty()) return;
    if (picture_.size() != size) picture_ = QImage(size, QImage::Format_RGB32);
    picture_.fill(kAreaBackground);
    QPainter painter(&picture_);
    const int divider = model_.dividerX();
    if (sDEObject* trash = namedMember(object_, QStringLiteral("trashcan_bitmap"))) {
        const QPixmap can = pixmapFromBitmapObject(trash);
        if (!can.isNull()) {
            const int x = size.width() - 4 - can.width();
            const int y = size.height() - 4 - can.height();
            painter.drawPixmap(x, y, can);
            // Erases the part of the can that reaches left past the 7-pixel divider strip. With
            // the divider at 400 and the can at 395, columns 395 to 406 are cleared.
            if (x < divider + 7) painter.fillRect(x, y, divider + 7 - x, can.height(), kAreaBackground);
        }
    }
    for (const ToolsMenu& column : model_.columns())
        if (column.visible) drawColumn(painter, column, 0, 0, 0);
    drawColumn(painter, model_.separatorPool(), 0, 0, 0);
    drawColumn(painter, model_.toolPool(), 0, 0, 0);
    painter.fillRect(divider, 0, 7, size.height(), palette().color(QPalette::Window));
    painter.setPen(kPanelOutline);
    // drawRect() with a thin pen covers one pixel more than the given width. In an area 800 wide
    // with the divider at 500, the left outline runs from 0 to 499, the strip from 500 to 506 and
    // the right outline from 507 to 799.
    painter.drawRect(0, 0, divider - 1, size.height() - 1);
    painter.drawRect(divider + 7, 0, size.width() - divider - 8, size.height() - 1);
    if (model_.dragging()) {
        const ToolbarPlace dragged = model_.dragged();
        // Subtracting the grab offset keeps the grabbed point under the cursor: with the cursor at
        // 210 and a grab offset of 10, the copy starts at 200. A column stored at x = 50 is then
        // drawn with dx = 150.
        const int x = model_.cursorX() - model_.grabX();
        const int y = model_.cursorY() - model_.grabY();
        if (dragged.isHeader()) {
            const ToolsMenu* column = model_.column(dragged.column);
            if (column != nullptr) drawColumn(painter, *column, x - column->x, y - column->y, kHighlighted);
        } else if (const ToolItem* cell = model_.cell(dragged)) {
            drawCell(painter, x, y, cell->width, cell->height, kHighlighted, cell->bitmap);
        }
    }
    painter.end();
    // Each reset button is disabled while the model already equals what it would restore. As this
    // happens on every redraw, the buttons follow each edit without extra calls.
    buttonRestore->setEnabled(!model_.matchesDocument());
    buttonReset->setEnabled(!model_.matchesFull());
    drawingArea->update();
}

namespace {

ToolbarConfigurationDialog* makeDialog(sDEObject* object, QWidget* parent) {
    return new ToolbarConfigurationDialog(object, parent);
}

int runDialog(ToolbarConfigurationDialog* dialog, sDEObject* document) { return dialog->run(document); }

// Ties the class id to the functions that create and run the dialog; the shared dialogProc() works
// from this table, so the procedure below needs no message handling of its own.
const DialogClass<ToolbarConfigurationDialog, sDEObject> kDialogClass{
    kSource, DE_ID_TOOLBAR_CONFIGURATION_DIALOG, makeDialog, runDialog, -1, true};

}  // namespace

int toolbar_configuration_dialog_proc(sDEObject* object, int message, void* argument) {
    return dialogProc(kDialogClass, baseProc, object, message, argument);
}

// Fetches the base procedure before registering, since the new class's procedure depends on it.
// Registration fails if the window class has no procedure yet, so that class must be registered
// earlier.
bool register_toolbar_configuration_dialog() {
    baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_TOOLBAR_CONFIGURATION_DIALOG, DE_ID_WINDOW,
                           sizeof(DialogRep<ToolbarConfigurationDialog>), toolbar_configuration_dialog_proc) > 0;
}

}  // namespace deqt
