// The expression palette form, its behaviour and the expression_palette class.
#include "expression-palette.h"

#include <ovxbase/DETextKit.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DETools.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QDockWidget>
#include <QDrag>
#include <QDragMoveEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "ovx-line-edit.h"
#include "palette-window.h"
#include "system-clipboard.h"
#include "text-interface.h"
#include "text-kernel.h"
#include "text-layout.h"

namespace deqt {

namespace {

// Connects the expression tool of the active document with a small form: a formula line, a value
// view and a commit button. Engine messages enter through expression_palette_proc, which offers
// them to processMessage first and leaves the rest to the shared palette procedure. Typing and
// cursor moves go the other way, from the formula line to the tool, and the tool's reply reaches
// the widgets through applyState. The edit mode and the button's enabled state decide whether a
// press starts a drag or sends a Return key to the document. setTarget has to bind the engine
// object before the palette can find a document or tool.
const DEWChar* const kSource = u"expression-palette";
constexpr int kDragCursorKind = 17;
constexpr int kExpressionLineAnchor = -3;
constexpr int kMaxFormulaLength = 255;

// Handed to paletteProc for the messages the palette does not answer itself. It is null until
// registration has run.
DEMessageProc baseProc = nullptr;

QString uiText(const char* key) { return QApplication::translate("ExpressionPaletteUI", key); }

std::u16string utf16(const QString& text) { return text.toStdU16String(); }

}  // namespace

// Builds the widgets only; signals, filters and behaviour belong to the derived class. The minimum
// width of 270 is the line's 258 plus the two margins of 6. Both rows, the gap between them and
// the margins take 25 + 25 + 6 + 12 = 68 of the 70 in height.
ExpressionPaletteUI::ExpressionPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("ExpressionPaletteUI"));
    setMinimumSize(270, 70);
    ExpressionPaletteUILayout = new QVBoxLayout(this);
    ExpressionPaletteUILayout->setObjectName(QStringLiteral("ExpressionPaletteUILayout"));
    ExpressionPaletteUILayout->setContentsMargins(6, 6, 6, 6);
    ExpressionPaletteUILayout->setSpacing(6);
    // The layout holds the form at its size hint, so the user cannot stretch it.
    ExpressionPaletteUILayout->setSizeConstraint(QLayout::SetFixedSize);
    expressionEdit = new OvxLineEdit(this);
    expressionEdit->setObjectName(QStringLiteral("expressionEdit"));
    expressionEdit->setMinimumSize(258, 25);
    ExpressionPaletteUILayout->addWidget(expressionEdit);
    layout1 = new QHBoxLayout();
    layout1->setObjectName(QStringLiteral("layout1"));
    layout1->setSpacing(6);
    resultEdit = new QTextEdit(this);
    resultEdit->setObjectName(QStringLiteral("resultEdit"));
    resultEdit->setMinimumSize(128, 25);
    QFont small = resultEdit->font();
    small.setPointSize(10);
    resultEdit->setFont(small);
    resultEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resultEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resultEdit->setLineWrapMode(QTextEdit::NoWrap);
    resultEdit->setUndoRedoEnabled(false);
    layout1->addWidget(resultEdit);
    layout1->addItem(new QSpacerItem(16, 16, QSizePolicy::Fixed, QSizePolicy::Minimum));
    commitButton = new QPushButton(this);
    commitButton->setObjectName(QStringLiteral("commitButton"));
    commitButton->setFixedSize(50, 25);
    commitButton->setFlat(false);
    layout1->addWidget(commitButton);
    ExpressionPaletteUILayout->addLayout(layout1);
    // The qualified call states what a virtual call would do here anyway: the derived part does
    // not exist yet, so only the form's own texts can be set.
    ExpressionPaletteUI::languageChange();
}

void ExpressionPaletteUI::languageChange() {
    setWindowTitle(stripAmpersands(uiText("view_expression_palette_menu_string")));
    commitButton->setText(stripAmpersands(uiText("expression_commit_button_string")));
}

ExpressionPalette::ExpressionPalette(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ExpressionPaletteUI(parent, name, flags) {
    languageChange();
    resultEdit->setReadOnly(true);
    resultEdit->setAcceptRichText(true);
    // A text edit receives drops through its viewport, so both the widget and the viewport have to
    // refuse them.
    resultEdit->setAcceptDrops(false);
    resultEdit->viewport()->setAcceptDrops(false);
    styleSheet_ = new OVXStyleSheet();
    resultEdit->document()->setDefaultStyleSheet(styleSheet_->css());
    expressionEdit->setMaxLength(kMaxFormulaLength);
    // The button and the Return key share one slot, so both obey the same checks on edit mode and
    // enabled state.
    connect(commitButton, &QPushButton::clicked, this, &ExpressionPalette::commitButtonPressed);
    connect(expressionEdit, &QLineEdit::returnPressed, this, &ExpressionPalette::commitButtonPressed);
    connectLine(true);
    // Focus given to the palette lands in the formula line. setTarget puts the container in front
    // of this chain.
    setFocusProxy(expressionEdit);
    expressionEdit->installEventFilter(this);
    // Mouse presses on a text edit arrive at its viewport, so the filter has to sit there to turn
    // a press into a drag.
    resultEdit->viewport()->installEventFilter(this);
    expressionEdit->QLineEdit::setFont(QFont(QStringLiteral("Times"), 12));
}

// The line is detached before its text handle is destroyed, so the editor is not left tied to a
// dead handle. The line itself is still alive here, because child widgets go later, in the QWidget
// destructor.
ExpressionPalette::~ExpressionPalette() {
    if (handle_ != nullptr) {
        attachTextEditor(handle_, nullptr);
        TKDestroyText(handle_);
    }
    delete styleSheet_;
}

// Switches the report of text changes to the tool on or off. Code that sets the line itself wraps
// the change in a false and true pair, as otherwise the tool would get its own text back as user
// input.
void ExpressionPalette::connectLine(bool on) {
    if (on)
        connect(expressionEdit, &QLineEdit::textChanged, this, &ExpressionPalette::expressionEditTextChanged);
    else
        disconnect(expressionEdit, &QLineEdit::textChanged, this, &ExpressionPalette::expressionEditTextChanged);
}

void ExpressionPalette::setTarget(sDEObject* object, QWidget* container) {
    object_ = object;
    container_ = container;
    // Only a dock has a first show to prepare, since floating means nothing for a bare palette.
    firstShow_ = qobject_cast<QDockWidget*>(container) != nullptr;
    // A widget must not be its own focus proxy, hence the test for a palette that is its own
    // container.
    if (container != nullptr && container != this) container->setFocusProxy(this);
    // The text handle is made once, for the first object that is not null. A later call changes
    // the object and container but keeps the handle.
    if (handle_ == nullptr && object != nullptr) {
        handle_ = TKCreateText(object);
        expressionEdit->anchor = kExpressionLineAnchor;
        if (handle_ != nullptr) attachTextEditor(handle_, expressionEdit);
    }
}

sDEObject* ExpressionPalette::activeDocument() const { return activeDocumentOf(object_); }

// Returns the document's active tool only if it is the expression tool, otherwise null. Callers
// treat null as "nobody to report to", so typing while another tool is active has no effect on
// that tool.
sDEObject* ExpressionPalette::expressionTool() const {
    sDEObject* document = activeDocument();
    DEObjectResultInfo tool{nullptr};
    if (document == nullptr || DEProcessMessage(document, DE_ID_GET_ACTIVE_TOOL, &tool) < 0 || tool.object == nullptr)
        return nullptr;
    const int id = DEGetStringIndex(u"expression_tool", 0);
    // An index of zero or less is no valid name, so it must not match a tool by chance.
    return id > 0 && DEGetID(tool.object) == id ? tool.object : nullptr;
}

// With the container as proxy, focus given to the document's view runs on through the container
// and the palette to the formula line. Null gives the view its own focus back.
void ExpressionPalette::setScreenFocusProxy(QWidget* proxy) {
    sDEObject* document = activeDocument();
    DEChildWindowCreationData data{};
    if (document == nullptr || DEProcessMessage(document, DE_ID_GET_SCREEN_WINDOW, &data) != 1) return;
    if (DEQT_FAILS(kSource, data.parent != 0)) return;
    data.parent->setFocusProxy(proxy);
}

// Tells the document to finish the formula by sending it a Return key. The record is zeroed first,
// so its other fields carry no stray values.
void ExpressionPalette::sendReturnKey() {
    sDEObject* document = activeDocument();
    if (document == nullptr) return;
    DEProcessInputEventInfo record{};
    record.type = DE_EVENT_KEY;
    record.keyKind = DE_KEY_RETURN;
    DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &record);
}

// True means the message is finished and the answer is filled in. False hands it on to the shared
// procedure, and the answer is then not used.
bool ExpressionPalette::processMessage(int message, void* argument, int* answer) {
    switch (message) {
        case DE_ID_HIDE_WINDOW:
            setScreenFocusProxy(nullptr);
            // Hiding delivers hideEvent before hide() returns. The flag tells that handler that
            // the engine asked for it, so the document's tool is left alone.
            hiding_ = true;
            if (container_ != nullptr) container_->hide();
            hiding_ = false;
            *answer = 1;
            return true;
        case DE_ID_SET_WINDOW_INFO: {
            auto* info = static_cast<DEWindowInfo*>(argument);
            if (DEQT_FAILS(kSource, info != 0)) {
                *answer = -1;
                return true;
            }
            // Stored geometry never shows the palette, and it keeps its place.
            info->hidden = true;
            // The window has been given its stored place, so the first show must not float the
            // dock. Returning false then lets the base procedure work on the changed record.
            firstShow_ = false;
            return false;
        }
        case DE_ID_SHOW_WINDOW: {
            auto* dock = qobject_cast<QDockWidget*>(container_);
            // A dock without stored geometry floats when first shown. This precedes show(), so it
            // does not appear docked first.
            if (firstShow_ && dock != nullptr) dock->setFloating(true);
            setScreenFocusProxy(container_);
            if (container_ != nullptr) {
                container_->show();
                // The focus passes along the proxies to the formula line, so the user can type at
                // once.
                container_->setFocus();
            }
            firstShow_ = false;
            *answer = 1;
            return true;
        }
        case DE_ID_UPDATE_EXPRESSION_WINDOW_STATE: {
            auto* state = static_cast<const DEUpdateExpressionWindowStateInfo*>(argument);
            if (DEQT_FAILS(kSource, state != 0)) {
                *answer = -1;
                return true;
            }
            applyState(*state);
            *answer = 1;
            return true;
        }
        // Nothing needs reloading, because the tool sends its state by message.
        case DE_ID_REFRESH_WINDOW:
            *answer = 1;
            return true;
        default:
            return false;
    }
}

// Takes over just the parts whose flag is set and leaves the others as they are. The order matters
// when flags come together: the text precedes the cursor, which is limited to its length, and the
// edit mode precedes the validity part, which reads it.
void ExpressionPalette::applyState(const DEUpdateExpressionWindowStateInfo& state) {
    if ((state.flags & DE_EXPRESSION_STATE_TEXT) != 0) {
        connectLine(false);
        // A null text empties the line. The qualified name picks QLineEdit's own setText, whatever
        // OvxLineEdit declares.
        expressionEdit->QLineEdit::setText(QString::fromStdU16String(state.text != nullptr ? state.text : u""));
        connectLine(true);
    }
    if ((state.flags & DE_EXPRESSION_STATE_RESULT) != 0) {
        // The value marked up as a formula and read as the labels read theirs,
        // so that exponents and indices show as they do in the view.
        const QString result = QString::fromStdU16String(state.result != nullptr ? state.result : u"");
        const QString markup = markupExpressionText(result);
        resultEdit->setHtml(displayMarkupToHtml(markup, styleSheet_->listIndent()));
    }
    if ((state.flags & DE_EXPRESSION_STATE_EDITING) != 0) {
        editMode_ = state.editing;
        commitButton->setText(stripAmpersands(
            uiText(editMode_ ? "expression_edit_commit_button_string" : "expression_commit_button_string")));
    }
    if ((state.flags & DE_EXPRESSION_STATE_VALID) != 0) {
        commitButton->setEnabled(state.valid);
        // The drag cursor appears only where a press would start a drag: with a valid value and
        // outside edit mode.
        const bool arrow = !state.valid || editMode_;
        resultEdit->viewport()->setCursor(arrow ? QCursor(Qt::ArrowCursor) : cachedCursor(kDragCursorKind, object_));
    }
    if ((state.flags & DE_EXPRESSION_STATE_CURSOR) != 0) {
        const int end = static_cast<int>(expressionEdit->text().size());
        // A negative position or one past the end means the end. For the text "a+b", both -1 and 7
        // give 3, while 2 stays 2.
        const int position = state.cursor < 0 || state.cursor > end ? end : state.cursor;
        // Recorded before the cursor moves, so that the event filter does not report the tool's
        // own move back to it.
        lastCursor_ = position;
        expressionEdit->setCursorPosition(position);
    }
}

// In edit mode the formula already exists in the document, so a Return key commits it. Otherwise
// the press starts the same drag as a press on the value.
void ExpressionPalette::commitButtonPressed() {
    if (!commitButton->isEnabled()) return;
    if (editMode_) {
        sendReturnKey();
        return;
    }
    if (activeDocument() != nullptr) resultEditPressed();
}

// Runs the whole drag before returning, since exec() blocks until the drop or cancel. The drop
// settings are switched for that time only and restored on both outcomes.
void ExpressionPalette::resultEditPressed() {
    sDEObject* tool = expressionTool();
    if (editMode_ || tool == nullptr) return;
    setAcceptDrops(true);
    // Keeps the dragged value from being dropped into the formula line itself.
    expressionEdit->setAcceptDrops(false);
    // Qt disposes of the drag object after the drag, and the drag owns its mime data, so nothing
    // is deleted here.
    auto* drag = new QDrag(this);
    drag->setMimeData(expressionDragData(tool));
    drag->setDragCursor(cachedCursor(kDragCursorKind, object_).pixmap(), Qt::MoveAction);
    // Only an accepted move finishes the formula; a cancelled drag leaves it open for more typing.
    if (drag->exec(Qt::MoveAction) == Qt::MoveAction) sendReturnKey();
    setAcceptDrops(false);
    expressionEdit->setAcceptDrops(true);
    expressionEdit->setFocus();
}

QMimeData* expressionDragData(sDEObject* tool) {
    auto* data = new QMimeData();
    // The id travels as decimal text, so a tool with id 412 gives the bytes "412".
    data->setData(QString::fromLatin1(kMimeInterObject), QByteArray::number(DEGetID(tool)));
    return data;
}

void ExpressionPalette::expressionEditTextChanged(const QString& text) {
    sDEObject* tool = expressionTool();
    if (tool == nullptr) return;
    // The record holds a bare pointer into this string, so the string has to outlive the message
    // call.
    const std::u16string formula = utf16(text);
    // The leading 0 marks a text change. A cursor move uses 1 and carries no text.
    DEProcessExpressionWindowInputInfo input{0, formula.c_str(), expressionEdit->cursorPosition()};
    DEProcessMessage(tool, DE_ID_PROCESS_EXPRESSION_WINDOW_INPUT, &input);
}

void ExpressionPalette::cursorPositionChanged(int position) {
    sDEObject* tool = expressionTool();
    if (tool == nullptr) return;
    // Stored only when a tool is there to hear of it. Without one the old value stays, and the
    // move is reported at a later event once the tool is active.
    lastCursor_ = position;
    DEProcessExpressionWindowInputInfo input{1, nullptr, position};
    DEProcessMessage(tool, DE_ID_PROCESS_EXPRESSION_WINDOW_INPUT, &input);
}

void ExpressionPalette::languageChange() {
    ExpressionPaletteUI::languageChange();
    if (auto* dock = qobject_cast<QDockWidget*>(container_)) dock->setWindowTitle(windowTitle());
    // The base version has just set the normal button text, so edit mode has to put its own label
    // back.
    if (editMode_) commitButton->setText(stripAmpersands(uiText("expression_edit_commit_button_string")));
}

void ExpressionPalette::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    ExpressionPaletteUI::changeEvent(event);
}

bool ExpressionPalette::eventFilter(QObject* watched, QEvent* event) {
    if (watched == resultEdit->viewport()) {
        // Uses the same conditions as the drag cursor. The press is consumed, so the view does not
        // begin a text selection.
        if (event->type() == QEvent::MouseButtonPress && commitButton->isEnabled() && !editMode_) {
            resultEditPressed();
            return true;
        }
        return ExpressionPaletteUI::eventFilter(watched, event);
    }
    if (watched != expressionEdit) return ExpressionPaletteUI::eventFilter(watched, event);
    // Cursor moves are found by comparing positions at each event of the line. The filter runs
    // before the line handles the event, so a move made by one key is noticed with the next event.
    // The initial -1 matches no real position, so the first comparison counts as a move.
    if (expressionEdit->cursorPosition() != lastCursor_) {
        cursorPositionChanged(expressionEdit->cursorPosition());
        expressionEdit->update();
    }
    if (event->type() == QEvent::ShortcutOverride) return filterLineUndoShortcut(expressionEdit, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // The hiding flag is not set here, so Escape counts as the user closing the palette,
            // and hideEvent reaches the document.
            if (container_ != nullptr) container_->hide();
            key->accept();
            return true;
        }
        // With the button disabled the key is swallowed, so returnPressed is not emitted for an
        // invalid formula.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !commitButton->isEnabled()) return true;
    }
    return ExpressionPaletteUI::eventFilter(watched, event);
}

void ExpressionPalette::dragMoveEvent(QDragMoveEvent* event) { event->accept(); }

void ExpressionPalette::hideEvent(QHideEvent* event) {
    ExpressionPaletteUI::hideEvent(event);
    // The user closing the palette leaves the tool; a spontaneous hide (the
    // main window minimised) and hide_window do not.
    if (hiding_ || event->spontaneous()) return;
    if (sDEObject* document = activeDocument()) DEProcessMessage(document, DE_ID_ACTIVATE_TOOL, nullptr);
}

void ExpressionPalette::showEvent(QShowEvent* event) {
    // Each show starts with an empty line, cleared silently so that the tool does not take it for
    // the user deleting the formula.
    connectLine(false);
    expressionEdit->clear();
    connectLine(true);
    ExpressionPaletteUI::showEvent(event);
}

namespace {

QWidget* makeExpressionPalette(QWidget* parent, const char* name, Qt::WindowFlags flags) {
    return new ExpressionPalette(parent, name, flags);
}

void bindExpressionPalette(QWidget* palette, sDEObject* object, sDEObject*) {
    auto* rep = static_cast<PaletteRep*>(DEGetRep(object, DE_ID_EXPRESSION_PALETTE));
    // Without a palette record the palette serves as its own container, so showing and hiding
    // still have a widget to act on.
    static_cast<ExpressionPalette*>(palette)->setTarget(object, rep != nullptr ? rep->container : palette);
}

int refreshExpressionPalette(QWidget*, sDEObject*) { return 1; }

const PaletteClass kExpressionPaletteClass{kSource,
                                           DE_ID_EXPRESSION_PALETTE,
                                           "ExpressionPaletteDock",
                                           "ExpressionPalette",
                                           "ExpressionPalette",
                                           u"rep->expressionPalette!=0",
                                           makeExpressionPalette,
                                           bindExpressionPalette,
                                           refreshExpressionPalette,
                                           false};

}  // namespace

int expression_palette_proc(sDEObject* object, int message, void* argument) {
    auto* palette = static_cast<ExpressionPalette*>(paletteOf(object, DE_ID_EXPRESSION_PALETTE));
    int answer = 0;
    // Creation and destruction go straight to the shared procedure, which has to build and release
    // the palette itself.
    if (palette != nullptr && message != DE_ID_NOTIFY_CREATION && message != DE_ID_NOTIFY_DESTRUCTION &&
        palette->processMessage(message, argument, &answer))
        return answer;
    return paletteProc(kExpressionPaletteClass, baseProc, object, message, argument);
}

// baseProc is passed by address so that registration can fill it in; the class procedure reads it
// later for each message it passes on.
bool register_expression_palette() {
    return registerPalette(DE_ID_EXPRESSION_PALETTE, expression_palette_proc, &baseProc, kSource);
}

}  // namespace deqt
