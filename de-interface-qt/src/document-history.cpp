// The history pane.
#include "document-history.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DEValues.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/InterfaceIds.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidgetAction>
#include <algorithm>
#include <string>
#include <vector>

#include "ModuleIds.h"
#include "system-clipboard.h"
#include "text-kernel.h"
#include "text-layout.h"
#include "window.h"

namespace deqt {

namespace {

// Shows a document's history as text whose elements can be pointed at and clicked.
// DocumentHistoryView finds or creates the history object, paints its text and turns mouse events
// into picks for the document; DocumentHistoryPopup puts the same view over a text of its own.
// DocumentHistory arranges view, scroll bar and options panel and handles copying and printing.
// Filters and font live in the history object and are read and written as one DEHistoryValuesInfo.
// setDocument has to come first, since refresh does nothing without a history.
const DEWChar* const kSource = u"document-history";
constexpr int kPickMoveType = 3;
constexpr int kPickClickType = 1;
constexpr int kPickKindObject = 28;
constexpr int kPickKindLabel = 20;
constexpr int kFingerCursor = 13;
constexpr int kAnchorColorStyle = 2;
constexpr int kPopupWidth = 200;
constexpr int kFamilyCapacity = 1024;

int identifierOf(const char16_t* name) {
    return DEGetStringIndex(name, 1);
}

bool hasState(sDEObject* object, unsigned bit) {
    return DECheckObjectStateBits(object, bit, bit) > 0;
}

// The history object of a document, made with its "history_data" reference
// when the document has none yet.
sDEObject* historyOfDocument(sDEObject* document) {
    const int dataId = identifierOf(u"history_data");
    sDEObject* data = DEGetMemberByID(document, dataId);
    // A member found under this id but owned by another object does not count as the document's
    // own reference.
    if (data && DEGetOwner(data) != document) data = nullptr;
    sDEObject* target = data ? DEDereference(data) : nullptr;
    // A reference that leads nowhere, or to an object that is not a history, is kept and pointed
    // at the new history below.
    if (target && DEIsA(target, DE_ID_HISTORY) > 0) return target;
    sDEObject* history = DECreateObject(DE_ID_HISTORY, document, nullptr);
    if (DEQT_FAILS(kSource, history != 0)) return nullptr;
    DEAssignID(history);
    if (!data) {
        data = DECreateObject(DE_ID_REF, document, nullptr);
        if (data) DEAssignSpecificID(data, dataId);
    }
    // The reference is what lets the next call find this history; without it another one would be
    // created.
    if (data) DESetAttribute(data, DE_ID_TARGET, 1, &history);
    char16_t family[] = u"Helvetica";
    DEHistoryValuesInfo values{0, 0, 0, {family, 10, 0}, 1};
    DEProcessMessage(history, DE_ID_SET_HISTORY_VALUES, &values);
    return history;
}

// Gives a zeroed font when there is no history or it does not answer 1. The family is a pointer
// filled in by the history, not a copy of the name.
DEFontInfo historyFont(sDEObject* history) {
    DEHistoryValuesInfo values{};
    if (!history || DEProcessMessage(history, DE_ID_GET_HISTORY_VALUES, &values) != 1) return DEFontInfo{};
    return values.font;
}

// The painter device of the kit on a painter, set to the history's font.
struct KitPainter {
    // Users declare this after its QPainter, so that the device is destroyed while the painter
    // still exists.
    KitPainter(QPainter* painter, sDEObject* history) : device(createPainterDevice(painter)) {
        const DEFontInfo font = historyFont(history);
        TKSetFont(kit(), &font, 1.0);
    }
    sTKRenderDevice* kit() const { return reinterpret_cast<sTKRenderDevice*>(device.get()); }
    std::unique_ptr<RenderDevice> device;
};

QPixmap iconOf(sDEObject* from, const char* name) {
    return pixmapFromBitmapObject(namedMember(from, QString::fromLatin1(name)));
}

}  // namespace

// ---------------------------------------------------------------- view

DocumentHistoryView::DocumentHistoryView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("history"));
    // Hovering over anchors depends on move events that arrive with no button pressed.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to cover the whole damaged area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The old state is dropped before the new history is looked up, so a null document or a failed
// lookup leaves a view without text: its height is 0, it paints plain white and it ignores the
// mouse. Setting the same document again does nothing, not even a new lookup.
void DocumentHistoryView::setDocument(sDEObject* document) {
    if (document == document_) return;
    history_ = nullptr;
    text_ = nullptr;
    hoveredAnchor_ = -1;
    document_ = document;
    if (!document) return;
    history_ = historyOfDocument(document);
    if (!history_) return;
    text_ = de::getTextHandle(history_);
    DEQT_FAILS(kSource, text_ != 0);
}

// Used by the popup, which supplies its own text. The handle is not destroyed by the view; whoever
// passes it in has to do that.
void DocumentHistoryView::setHistoryText(sDEObject* document, sDEObject* history, sTKHandle* text) {
    document_ = document;
    history_ = history;
    text_ = text;
    hoveredAnchor_ = -1;
}

void DocumentHistoryView::setScrollOffset(int offset) {
    if (offset == scrollOffset_) return;
    scrollOffset_ = offset;
    update();
}

// The record is zeroed before the request, so a caller that ignores the result, as showContextMenu
// does, still works with defined values.
bool DocumentHistoryView::values(DEHistoryValuesInfo* values) const {
    *values = DEHistoryValuesInfo{};
    return history_ && DEProcessMessage(history_, DE_ID_GET_HISTORY_VALUES, values) == 1;
}

// Measuring needs a device with the history's font but draws nothing, so a painter on a one-pixel
// image is enough. The width is raised to at least 1; without a text, or when measuring fails, the
// height is 0.
int DocumentHistoryView::textHeight(int width) const {
    if (!text_) return 0;
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter painter(&scratch);
    KitPainter device(&painter, history_);
    int w = std::max(width, 1), h = 0;
    if (TKGetTextBoundingRect(text_, device.kit(), &w, &h) != 1) return 0;
    return h;
}

// With forget false the anchor stays remembered, so refresh can style it again after the text has
// been updated. With forget true the index goes back to -1, and the next move onto the same anchor
// counts as a new one.
void DocumentHistoryView::restyleHoveredAnchor(bool forget) {
    if (hoveredAnchor_ < 0) return;
    if (text_) TKModifyAnchorStyle(text_, hoveredAnchor_, kAnchorColorStyle, 0);
    if (forget) hoveredAnchor_ = -1;
    update();
}

// A record of zeros has type 0, neither move nor click, and no picks. It is sent when the pointer
// leaves the view or comes onto a parents anchor.
void DocumentHistoryView::cancelPointing() {
    if (!document_) return;
    DEProcessInputEventInfo cancel{};
    DEProcessMessage(document_, DE_ID_PROCESS_INPUT_EVENT, &cancel);
}

// Drawing goes to a pixmap first and reaches the view in one step. Just the damaged part of the
// pixmap is filled, so just that part may be copied; the rest is undefined. With an offset of 120,
// text at height 150 appears at 30.
void DocumentHistoryView::paintEvent(QPaintEvent* event) {
    const QRect damaged = event->rect();
    QPixmap pixmap(size());
    {
        // The inner block ends this painter before the pixmap is drawn on the view.
        QPainter painter(&pixmap);
        painter.fillRect(damaged, Qt::white);
        if (text_) {
            KitPainter device(&painter, history_);
            TKRenderText(text_, device.kit(), 0, -scrollOffset_, damaged.left(), damaged.top(), width(),
                         damaged.height(), false);
        }
    }
    QPainter onView(this);
    onView.drawPixmap(damaged, pixmap, damaged);
}

// Accepting the press makes Qt deliver the following moves and the release to this view; an
// ignored press would go to the parent and take them along.
void DocumentHistoryView::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void DocumentHistoryView::mouseReleaseEvent(QMouseEvent* event) {
    handleMouse(event);
}
void DocumentHistoryView::mouseMoveEvent(QMouseEvent* event) {
    handleMouse(event);
}

void DocumentHistoryView::leaveEvent(QEvent* event) {
    restyleHoveredAnchor(true);
    cancelPointing();
    QWidget::leaveEvent(event);
}

// Also called by DocumentHistory for releases outside the view, with the position mapped. It picks
// the text element under the pointer, then either handles a parents anchor itself or passes an
// input event to the document.
void DocumentHistoryView::handleMouse(QMouseEvent* event) {
    const bool move = event->type() == QEvent::MouseMove;
    if ((!move && event->type() != QEvent::MouseButtonRelease) || !document_ || !text_) {
        event->ignore();
        return;
    }
    const int type = move ? kPickMoveType : kPickClickType;
    const int flags = modifierFlags(event);
    const QPoint at = event->position().toPoint();

    DEPickInfo items[3] = {};
    DEPickList picks{};
    picks.capacity = 3;
    picks.items = items;
    int id = 0, facet = 0, qvid = -1;
    // The pick works in text coordinates: with an offset of 120, a click at 30 in the view looks
    // up height 150.
    if (TKPickTextElement(text_, at.x(), at.y() + scrollOffset_, &id, &facet, &qvid) > 0) {
        sDEObject* object = DEGetMemberByID(document_, id);
        // An undefined or unpickable object yields no pick, yet the event below is still sent,
        // with an empty list.
        if (object && hasState(object, DE_STATE_DEFINED) && !hasState(object, DE_STATE_NO_PICKING)) {
            // For an object that is not a DE_ID_GOBJECT, the label containing it is listed first.
            // The object itself therefore stays last, which the parents popup relies on, and at
            // most two of the three places are used.
            if (DEIsA(object, DE_ID_GOBJECT) <= 0) {
                sDEObject* label = de::getFirstContainingLabel(object);
                if (label && !hasState(label, DE_STATE_NO_PICKING)) {
                    items[picks.count].kind = kPickKindLabel;
                    items[picks.count++].object = label;
                }
            }
            items[picks.count].kind = kPickKindObject;
            items[picks.count++].object = object;
        }
    }

    if (facet > 0 && facet == identifierOf(u"parents")) {
        // Further moves over the same anchor do nothing, so the document is not sent a cancel for
        // each of them.
        if (move && qvid != hoveredAnchor_) {
            cancelPointing();
            hoveredAnchor_ = qvid;
            TKModifyAnchorStyle(text_, qvid, kAnchorColorStyle, 0);
            setCursor(cachedCursor(kFingerCursor, document_));
            update();
        } else if (!move && picks.count > 0) {
            // showParents returns when the menu closes. Until then popup_ gives refresh access to
            // the popup, so its text can follow changes in the history.
            auto* popup = new DocumentHistoryPopup(history_, this);
            popup_ = popup;
            popup->showParents(items[picks.count - 1].object, event->globalPosition().toPoint());
            delete popup;
        }
        event->accept();
        return;
    }

    // From here on the pointer is not on a parents anchor, so one that was hovered before is
    // released.
    restyleHoveredAnchor(true);
    int screen[2] = {0, 0};
    DEProcessMessage(document_, DE_ID_GET_SCREEN_COORDINATES, screen);
    DEBoxHierarchy* box = DECreateBoxHierarchy(0, 0, width(), height(), document_, nullptr);
    DEProcessInputEventInfo record{};
    record.type = type;
    // The document expects positions relative to its own screen origin: a global x of 900 with an
    // origin of 200 is sent as 700.
    record.x = event->globalPosition().toPoint().x() - screen[0];
    record.y = event->globalPosition().toPoint().y() - screen[1];
    record.box = box;
    record.flags = flags;
    record.picks = &picks;
    DEProcessMessage(document_, DE_ID_PROCESS_INPUT_EVENT, &record);
    // The box is destroyed as soon as the message has returned; record, picks and items are locals
    // too and last no longer than this call.
    DEDestroyBoxHierarchy(box);
    setCursor(cachedCursor(record.cursor, document_));

    if (!move) {
        // Inside the popup the parent is the menu, so a click closes it and ends its exec. In the
        // pane the cast gives null.
        if (auto* menu = qobject_cast<QMenu*>(parentWidget())) menu->hide();
    }
    // An ignored release goes on to the parent. In the pane that is DocumentHistory, which then
    // opens its context menu, so an alternate click shows that menu where nothing was picked.
    if (!move && picks.count == 0 && (flags & DE_EVENT_FLAG_ALTERNATE))
        event->ignore();
    else
        event->accept();
}

// ---------------------------------------------------------------- popup

DocumentHistoryPopup::DocumentHistoryPopup(sDEObject* history, QWidget* parent) : QMenu(parent) {
    view_ = new DocumentHistoryView(this);
    // The popup creates this text and destroys it in its destructor, unlike the pane's text, which
    // belongs to the history.
    view_->setHistoryText(DEGetOwner(history), history, TKCreateText(history));
    auto* action = new QWidgetAction(this);
    action->setDefaultWidget(view_);
    addAction(action);
}

DocumentHistoryPopup::~DocumentHistoryPopup() {
    // The view is a child and is deleted later, by the base classes, so it must let go of the
    // destroyed text now.
    if (view_->text()) TKDestroyText(view_->text());
    view_->setHistoryText(nullptr, nullptr, nullptr);
}

// Asks the history for the parents facet of the object as markup, parses it into the popup's text
// and fits the view's height to a width of 200. Does nothing until showParents has set an object.
// The minimum of 1 keeps an empty text from giving a height of 0.
void DocumentHistoryPopup::updateText() {
    sDEObject* history = view_->history();
    if (!object_ || !history || !view_->text()) return;
    std::u16string markup;
    sDEOutStream out{appendToStdWideStream, &markup};
    DEGetTextFacetInfo info{};
    info.index = DEGetID(object_);
    info.facet = u"parents";
    info.out = &out;
    DEProcessMessage(history, DE_ID_GET_TEXT_FACET, &info);
    TKTextParse(view_->text(), markup.c_str());
    view_->setMinimumSize(kPopupWidth, std::max(view_->textHeight(kPopupWidth), 1));
    view_->update();
}

void DocumentHistoryPopup::showParents(sDEObject* object, const QPoint& position) {
    object_ = object;
    // The text comes before exec, because the menu takes its size from the view's minimum size.
    updateText();
    exec(position);
}

// ---------------------------------------------------------------- panel

DocumentHistoryConfigPanelButton::DocumentHistoryConfigPanelButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);
}

void DocumentHistoryConfigPanelButton::paintEvent(QPaintEvent*) {
    // The plain tool-button frame and the label, never a menu indicator.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.features &= ~(QStyleOptionToolButton::Menu | QStyleOptionToolButton::HasMenu);
    QStyleOption frame = option;
    // Without one of these states the button is drawn flat, as just its label.
    if (option.state & (QStyle::State_Sunken | QStyle::State_On | QStyle::State_MouseOver))
        painter.drawPrimitive(QStyle::PE_PanelButtonTool, frame);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}

DocumentHistoryConfigPanel::DocumentHistoryConfigPanel(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout();
    printButton = new DocumentHistoryConfigPanelButton(this);
    copyButton = new DocumentHistoryConfigPanelButton(this);
    fontButton = new DocumentHistoryConfigPanelButton(this);
    for (QToolButton* button : {static_cast<QToolButton*>(printButton), static_cast<QToolButton*>(copyButton),
                                static_cast<QToolButton*>(fontButton)}) {
        button->setIconSize(QSize(20, 20));
        row->addWidget(button);
    }
    row->addStretch();
    column->addLayout(row);
    hiddenFilter = new QCheckBox(this);
    shortDescription = new QCheckBox(this);
    syntheticFilter = new QCheckBox(this);
    wordWrap = new QCheckBox(this);
    for (QCheckBox* box : {hiddenFilter, shortDescription, syntheticFilter, wordWrap}) column->addWidget(box);
    shortDescription->hide();
    wordWrap->hide();
}

// ---------------------------------------------------------------- pane

DocumentHistory::DocumentHistory(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("history"));
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    setPalette(white);

    view_ = new DocumentHistoryView(this);
    panel_ = new DocumentHistoryConfigPanel(this);
    panel_->hide();
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    // Disabled means that there is nothing to scroll: slotScrollBarValueChanged then uses offset 0
    // and wheelEvent does not forward to the bar.
    scrollBar_->setEnabled(false);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::valueChanged, this, &DocumentHistory::slotScrollBarValueChanged);
    collapseButton_ = new DocumentHistoryConfigPanelButton(this);
    expandButton_ = new DocumentHistoryConfigPanelButton(this);
    for (QToolButton* button :
         {static_cast<QToolButton*>(collapseButton_), static_cast<QToolButton*>(expandButton_)}) {
        button->setIconSize(QSize(20, 20));
        button->resize(24, 24);
        connect(button, &QToolButton::clicked, this, &DocumentHistory::slotToggleConfigPanel);
    }
    collapseButton_->hide();
    connect(panel_->printButton, &QToolButton::clicked, this, &DocumentHistory::slotPrint);
    connect(panel_->copyButton, &QToolButton::clicked, this, &DocumentHistory::slotCopy);
    connect(panel_->fontButton, &QToolButton::clicked, this, &DocumentHistory::slotFont);
    // The boxes are connected by clicked, which setChecked does not emit. With toggled, refresh
    // would flip the very values it is displaying.
    connect(panel_->hiddenFilter, &QCheckBox::clicked, this, &DocumentHistory::slotShowHidden);
    connect(panel_->shortDescription, &QCheckBox::clicked, this, &DocumentHistory::slotShortDesc);
    connect(panel_->syntheticFilter, &QCheckBox::clicked, this, &DocumentHistory::slotSynthetic);
    connect(panel_->wordWrap, &QCheckBox::clicked, this, &DocumentHistory::slotWordWrap);

    // A callable, so the print device can be replaced. It returns null when the dialog is
    // cancelled; otherwise the caller owns the device.
    printTarget_ = [](QWidget* parent) -> std::unique_ptr<QPagedPaintDevice> {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // With the full page the origin is the corner of the paper, as printHtml expects when it
        // takes its own margins from the device size.
        printer->setFullPage(true);
        QPrintDialog dialog(printer.get(), parent);
        if (dialog.exec() != QDialog::Accepted) return nullptr;
        return printer;
    };
    fontChooser_ = &runFontDialog;
    languageChange();
}

void DocumentHistory::languageChange() {
    if (auto* dock = parentWidget(); dock && dock->inherits("QDockWidget"))
        dock->setWindowTitle(tr("history_title_string"));
    expandButton_->setToolTip(tr("history_config_menu_string"));
    panel_->hiddenFilter->setText(tr("view_show_hidden_string"));
    panel_->shortDescription->setText(tr("history_short_desc_menu_string"));
    panel_->syntheticFilter->setText(tr("history_synthetic_menu_string"));
    panel_->wordWrap->setText(tr("history_wordwrap_menu_string"));
    panel_->printButton->setToolTip(tr("history_print_menu_string"));
    panel_->copyButton->setToolTip(tr("history_copy_menu_string"));
    panel_->fontButton->setToolTip(tr("te_font_menu_string"));
}

// The icons are members of the document, so a null document clears the view but leaves icons and
// layout as they were.
void DocumentHistory::setDocument(sDEObject* document) {
    view_->setDocument(document);
    if (!document) return;
    collapseButton_->setIcon(iconOf(document, "arrow_down_bitmap"));
    expandButton_->setIcon(iconOf(document, "arrow_left_bitmap"));
    panel_->printButton->setIcon(iconOf(document, "print_bitmap"));
    panel_->copyButton->setIcon(iconOf(document, "copy_bitmap"));
    panel_->fontButton->setIcon(iconOf(document, "font_bitmap"));
    updateLayout(false);
}

// Divides the pane between panel, text and scroll bar. refreshOnly is for changed text in an
// unchanged pane and leaves panel and toggle buttons alone. In a pane 400 high with a panel of
// 100, e is 300; a text of 700 then gives a range of 0 to 400, a single step of 33 and a page step
// of 300.
void DocumentHistory::updateLayout(bool refreshOnly) {
    const int w = width(), h = height();
    int e = h;
    if (panel_->isVisible()) {
        if (!refreshOnly) {
            QSize hint = panel_->sizeHint();
            panel_->setGeometry(0, 0, std::max(hint.width(), w), hint.height());
            collapseButton_->move(w - collapseButton_->width(), 0);
            collapseButton_->show();
            collapseButton_->raise();
            expandButton_->hide();
        }
        e = h - panel_->height();
    } else if (!refreshOnly) {
        expandButton_->show();
        expandButton_->raise();
        collapseButton_->hide();
    }
    const int barWidth = scrollBar_->sizeHint().width();
    // isHidden is the bar's own state; isVisible would also be false whenever the pane itself is
    // not on screen.
    const bool barShown = !scrollBar_->isHidden();
    int t = view_->textHeight(barShown ? w - barWidth : w);
    // A text too high for the full width needs the bar, which narrows the view, so its height is
    // measured again for the smaller width.
    if (t > e && !barShown) t = view_->textHeight(w - barWidth);

    if (t <= e) {
        view_->setScrollOffset(0);
        view_->setGeometry(0, h - e, w, t);
        if (!panel_->isVisible()) expandButton_->move(w - expandButton_->width(), 0);
        if (barShown) {
            scrollBar_->setEnabled(false);
            scrollBar_->hide();
        }
        return;
    }
    // The bar already has the right range, so the refresh can keep the present layout and scroll
    // position.
    if (refreshOnly && barShown && scrollBar_->maximum() == t - e) return;
    scrollBar_->setUpdatesEnabled(false);
    scrollBar_->setGeometry(w - barWidth, h - e, barWidth, e);
    // Shrinking the range can change the value and signal this while the bar is still disabled,
    // which sets the offset to 0. The offset is therefore taken from the bar again further down,
    // after enabling it.
    scrollBar_->setRange(0, t - e);
    scrollBar_->setSingleStep(std::max(h / 12, 30));
    scrollBar_->setPageStep(e);
    scrollBar_->setEnabled(true);
    scrollBar_->show();
    scrollBar_->setUpdatesEnabled(true);
    view_->setGeometry(0, h - e, w - barWidth, e);
    view_->setScrollOffset(scrollBar_->value());
    if (!panel_->isVisible()) expandButton_->move(w - expandButton_->width() - barWidth, 0);
    expandButton_->raise();
    scrollBar_->update();
}

// Returns 1 when the history has updated its data and 0 otherwise. A pane that is not visible is
// not updated at all.
int DocumentHistory::refresh() {
    sDEObject* history = view_->history();
    if (!isVisible() || !history) return 0;
    DEHistoryValuesInfo values{};
    if (panel_->isVisible() && view_->values(&values)) {
        panel_->syntheticFilter->setChecked(values.syntheticFilter != 0);
        panel_->shortDescription->setChecked(values.shortDesc != 0);
        // The box offers to show hidden objects while the value filters them out, so it is checked
        // when the filter is 0.
        panel_->hiddenFilter->setChecked(values.hiddenFilter == 0);
        panel_->wordWrap->setChecked(values.wordwrap != 0);
    }
    // The history updates its text first; layout, anchor style and popup all work from the new
    // content.
    if (DEProcessMessage(history, DE_ID_UPDATE_HISTORY_DATA, nullptr) != 1) return 0;
    updateLayout(true);
    view_->restyleHoveredAnchor(false);
    view_->update();
    if (DocumentHistoryPopup* popup = view_->popup()) popup->updateText();
    return 1;
}

// It is the dock around the pane whose geometry is stored. The key has to match the one in
// loadWindowInfo.
void DocumentHistory::saveWindowInfo(sDEObject* settings) {
    QWidget* dock = parentWidget();
    if (!dock || !settings) return;
    DEWindowInfo info{};
    getWidgetWindowInfo(dock, &info, false);
    writeWindowInfoSettings(&info, QStringLiteral("history_window"), settings);
}

void DocumentHistory::loadWindowInfo(sDEObject* settings) {
    QWidget* dock = parentWidget();
    if (!dock || !settings) return;
    DEWindowInfo info{};
    if (readWindowInfoSettings(&info, QStringLiteral("history_window"), settings))
        applyWindowInfo(dock, &info, true);
}

void DocumentHistory::slotScrollBarValueChanged(int value) {
    view_->setScrollOffset(scrollBar_->isEnabled() ? value : 0);
}

void DocumentHistory::wheelEvent(QWheelEvent* event) {
    if (scrollBar_->isEnabled() && !scrollBar_->isHidden() && event->angleDelta().y() != 0) {
        // The bar changes its value in response, and its signal moves the text.
        QApplication::sendEvent(scrollBar_, event);
        return;
    }
    QWidget::wheelEvent(event);
}

void DocumentHistory::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateLayout(false);
    view_->update();
}

void DocumentHistory::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    QWidget::changeEvent(event);
}

void DocumentHistory::slotToggleConfigPanel() {
    panel_->setVisible(panel_->isHidden());
    updateLayout(false);
}

// Reads the whole record, flips one field between 0 and 1 and writes everything back, so the other
// settings and the font keep their values. When the record cannot be read, nothing is written.
void DocumentHistory::toggleValue(int DEHistoryValuesInfo::*field) {
    DEHistoryValuesInfo values{};
    if (!view_->values(&values)) return;
    values.*field = values.*field != 0 ? 0 : 1;
    DEProcessMessage(view_->history(), DE_ID_SET_HISTORY_VALUES, &values);
    if (sDEObject* document = view_->document())
        DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    refresh();
}

void DocumentHistory::slotSynthetic() {
    toggleValue(&DEHistoryValuesInfo::syntheticFilter);
}
void DocumentHistory::slotShowHidden() {
    toggleValue(&DEHistoryValuesInfo::hiddenFilter);
}
void DocumentHistory::slotShortDesc() {
    toggleValue(&DEHistoryValuesInfo::shortDesc);
}
void DocumentHistory::slotWordWrap() {
    toggleValue(&DEHistoryValuesInfo::wordwrap);
}

// The dialog gets a local buffer of 1024 units for the family name, filled with at most 1023 so
// that a terminating zero remains. values.font points into this buffer afterwards, so it has to
// live until the history has processed the message. Cancelling leaves the history unchanged.
void DocumentHistory::slotFont() {
    DEHistoryValuesInfo values{};
    if (!view_->values(&values)) return;
    std::u16string family(kFamilyCapacity, u'\0');
    if (values.font.family) {
        const std::u16string current(values.font.family);
        std::copy_n(current.begin(), std::min<size_t>(current.size(), kFamilyCapacity - 1), family.begin());
    }
    FontDialogInfo info{values.font, kFamilyCapacity};
    info.font.family = family.data();
    if (!fontChooser_ || !fontChooser_(&info, this)) return;
    values.font = info.font;
    DEProcessMessage(view_->history(), DE_ID_SET_HISTORY_VALUES, &values);
    if (sDEObject* document = view_->document())
        DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    // A different font changes the height of the text, so the scroll range has to be worked out
    // again.
    updateLayout(false);
    view_->update();
}

bool DocumentHistory::historyHtml(QString* html) const {
    if (!view_->text()) return false;
    sDEOutStream out{appendToQStringStream, html};
    return textToClipboardHtml(view_->text(), &out) >= 0;
}

void DocumentHistory::slotCopy() {
    QString html;
    if (!historyHtml(&html)) return;
    // The bytes need a variable of their own because constData points into them. The clipboard
    // takes ownership of the mime object.
    const QByteArray bytes = html.toUtf8();
    if (QMimeData* mime = mimeSourceForClipboardData(0, bytes.constData()))
        QApplication::clipboard()->setMimeData(mime);
}

// Returns the number of pages printed, or 0 when there is no device, painting cannot begin or the
// margins leave no room. An empty document still gives one page.
int DocumentHistory::printHtml(QPagedPaintDevice* device, const QString& html, const QFont& font) {
    QPainter painter;
    if (!device || !painter.begin(device)) return 0;
    // The factor is 2 cm in inches: at 600 dots per inch the margin is 472 dots.
    const int margin = static_cast<int>(device->logicalDpiY() * 0.7874015748031495);
    const QRect body(QPoint(margin, margin),
                     QPoint(device->width() - margin - 1, device->height() - margin - 1));
    if (body.width() <= 0 || body.height() <= 0) return 0;

    TextDocument document(nullptr);
    // Set before the content is laid out, so that fonts are measured in the resolution of the
    // print device and not of the screen.
    document.documentLayout()->setPaintDevice(device);
    document.setDefaultFont(font);
    OVXStyleSheet sheet;
    // Qt applies a default style sheet to HTML that is set afterwards, so this has to precede
    // setHtml.
    document.setDefaultStyleSheet(sheet.css() +
                                  QStringLiteral(" a { color: blue; text-decoration: underline; }"));
    document.setHtml(html);
    document.setPageSize(QSizeF(body.width(), body.height()));

    QFont numberFont = font;
    const int total = std::max(document.pageCount(), 1);
    for (int page = 0; page < total; ++page) {
        // begin has already opened the first page.
        if (page > 0) device->newPage();
        const QRectF clip(0, page * body.height(), body.width(), body.height());
        painter.save();
        // Moves the strip for this page to the body's top. With a body 1000 high starting at 472,
        // the second page shifts by 472 - 1000 = -528, so document height 1000 lands at 472.
        painter.translate(body.left(), body.top() - page * body.height());
        painter.setClipRect(clip);
        document.drawContents(&painter, clip);
        // The page number is drawn after this because it stands in device coordinates below the
        // body, where the clip would cut it off.
        painter.restore();
        painter.setFont(numberFont);
        const QString number = QString::number(page + 1);
        const QFontMetrics metrics(numberFont, device);
        painter.drawText(body.right() - metrics.horizontalAdvance(number),
                         body.bottom() + metrics.ascent() + 5, number);
    }
    painter.end();
    return total;
}

void DocumentHistory::slotPrint() {
    QString html;
    // The text is fetched before the print dialog opens, so no dialog appears when there is
    // nothing to print.
    if (!historyHtml(&html) || !printTarget_) return;
    const DEFontInfo font = historyFont(view_->history());
    std::unique_ptr<QPagedPaintDevice> device = printTarget_(this);
    if (!device) return;
    printHtml(device.get(), html, fontFromFontInfo(&font));
}

void DocumentHistory::showContextMenu(const QPoint& globalPosition) {
    DEHistoryValuesInfo values{};
    // The check marks show the state before a choice; the slots then flip the stored value. If the
    // values cannot be read, the zeroed record leaves the hidden entry checked and the synthetic
    // one unchecked.
    view_->values(&values);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("doc_history_menu"));
    menu.addAction(tr("te_font_menu_string"), this, &DocumentHistory::slotFont);
    menu.addSeparator();
    QAction* hidden = menu.addAction(tr("view_show_hidden_string"), this, &DocumentHistory::slotShowHidden);
    hidden->setCheckable(true);
    hidden->setChecked(values.hiddenFilter == 0);
    QAction* synthetic =
        menu.addAction(tr("history_synthetic_menu_string"), this, &DocumentHistory::slotSynthetic);
    synthetic->setCheckable(true);
    synthetic->setChecked(values.syntheticFilter != 0);
    menu.addSeparator();
    menu.addAction(tr("history_copy_menu_string"), this, &DocumentHistory::slotCopy);
    menu.addAction(tr("history_print_menu_string"), this, &DocumentHistory::slotPrint);
    menu.exec(globalPosition);
}

// Receives releases beside the view and those the view ignored. A normal click is mapped to view
// coordinates and handled as if it had hit the view, while an alternate click opens the context
// menu.
void DocumentHistory::mouseReleaseEvent(QMouseEvent* event) {
    if (!(modifierFlags(event) & DE_EVENT_FLAG_ALTERNATE)) {
        QMouseEvent mapped(event->type(), view_->mapFrom(this, event->position()), event->scenePosition(),
                           event->globalPosition(), event->button(), event->buttons(), event->modifiers());
        view_->handleMouse(&mapped);
        event->accept();
        return;
    }
    event->accept();
    showContextMenu(event->globalPosition().toPoint());
}

}  // namespace deqt
