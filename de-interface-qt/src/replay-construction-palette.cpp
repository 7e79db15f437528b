// The construction replay palette form, its behaviour and the
// replay_construction_palette palette class.
#include "replay-construction-palette.h"

#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QSlider>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "palette-window.h"

namespace deqt {

namespace {

// Shows the replay state of the active document and turns clicks and slider moves into messages to
// that document. The form class lays out and labels the controls, and the derived class gives them
// behaviour. refresh() is the centre: it asks the document for its state, sets every control from
// the answer and connects the slots anew. The slots only send messages and leave the controls as
// they are, so the palette shows a new state when refresh() next runs. The functions at the end
// tie the widget to the shared palette code.
const DEWChar* const kSource = u"replay-construction-palette";

// Registration hands over the address of this pointer, and the palette's own proc passes its value
// to paletteProc with each message.
DEMessageProc baseProc = nullptr;

// The key is looked up in the form's own translation context. Where no translation exists,
// translate() returns the key itself, so a missing text shows up as its key on the control.
QString uiText(const char* key) {
    return stripAmpersands(QApplication::translate("ReplayConstructionPaletteUI", key));
}

QPushButton* makeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFlat(false);
    // The step buttons share the palette's width instead of each asking a
    // text button's usual width.
    button->setMinimumWidth(30);
    // With the Ignored policy the layout disregards the width the text asks for, so a long
    // translation can't widen the palette.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return button;
}

// Visibility and enabling go together here, so a control hidden this way is also disabled. Code
// that later calls only show() on it must set the enabled state itself, as the idle branch of
// refresh() does.
void showControl(QWidget* widget, bool shown) {
    widget->setVisible(shown);
    widget->setEnabled(shown);
}

}  // namespace

ReplayConstructionPaletteUI::ReplayConstructionPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("ReplayConstructionPaletteUI"));
    setMinimumWidth(270);
    ReplayConstructionPaletteUILayout = new QGridLayout(this);
    ReplayConstructionPaletteUILayout->setObjectName(QStringLiteral("ReplayConstructionPaletteUILayout"));
    ReplayConstructionPaletteUILayout->setContentsMargins(6, 6, 6, 6);
    ReplayConstructionPaletteUILayout->setSpacing(6);
    pushButtonReplayConstruction_EnterMode = makeButton(this, "pushButtonReplayConstruction_EnterMode");
    pushButtonReplayConstruction_QuitMode = makeButton(this, "pushButtonReplayConstruction_QuitMode");
    pushButtonReplayConstruction_First = makeButton(this, "pushButtonReplayConstruction_First");
    pushButtonReplayConstruction_Previous = makeButton(this, "pushButtonReplayConstruction_Previous");
    pushButtonReplayConstruction_Next = makeButton(this, "pushButtonReplayConstruction_Next");
    pushButtonReplayConstruction_Last = makeButton(this, "pushButtonReplayConstruction_Last");
    pushButtonReplayConstruction_Start = makeButton(this, "pushButtonReplayConstruction_Start");
    pushButtonReplayConstruction_Stop = makeButton(this, "pushButtonReplayConstruction_Stop");
    sliderReplayConstruction_MoveTo = new QSlider(Qt::Horizontal, this);
    sliderReplayConstruction_MoveTo->setObjectName(QStringLiteral("sliderReplayConstruction_MoveTo"));
    sliderReplayConstruction_MoveTo->setTickPosition(QSlider::TicksBelow);
    pushButtonReplayConstruction_Truncate = makeButton(this, "pushButtonReplayConstruction_Truncate");
    QGridLayout* g = ReplayConstructionPaletteUILayout;
    // Enter and Quit lie in the same cells, as do Start and Stop in row 1; refresh() keeps one of
    // each pair visible. The grid has six columns: four single step buttons plus the two columns
    // of Start and Stop, which is why the full-width rows span 6.
    g->addWidget(pushButtonReplayConstruction_EnterMode, 0, 0, 1, 6);
    g->addWidget(pushButtonReplayConstruction_QuitMode, 0, 0, 1, 6);
    g->addWidget(pushButtonReplayConstruction_First, 1, 0);
    g->addWidget(pushButtonReplayConstruction_Previous, 1, 1);
    g->addWidget(pushButtonReplayConstruction_Next, 1, 2);
    g->addWidget(pushButtonReplayConstruction_Last, 1, 3);
    g->addWidget(pushButtonReplayConstruction_Start, 1, 4, 1, 2);
    g->addWidget(pushButtonReplayConstruction_Stop, 1, 4, 1, 2);
    g->addWidget(sliderReplayConstruction_MoveTo, 2, 0, 1, 6);
    g->addWidget(pushButtonReplayConstruction_Truncate, 3, 0, 1, 6);
    // The qualified call runs the form's own version. The derived override can't run yet, since it
    // ends in refresh() and works on a part of the object that isn't constructed at this point.
    ReplayConstructionPaletteUI::languageChange();
}

void ReplayConstructionPaletteUI::languageChange() {
    setWindowTitle(uiText("view_replay_construction_palette_menu_string"));
    pushButtonReplayConstruction_EnterMode->setText(uiText("replay_construction_enter_mode_button_string"));
    pushButtonReplayConstruction_QuitMode->setText(uiText("replay_construction_quit_mode_button_string"));
    // Each word yields two translation keys: "go_to_first" becomes
    // "replay_construction_go_to_first_button_string" for the label and
    // "replay_construction_go_to_first_button_tooltip_string" for the tooltip. A changed word
    // therefore needs both keys in the translations.
    const std::pair<QPushButton*, const char*> buttons[] = {
        {pushButtonReplayConstruction_First, "go_to_first"}, {pushButtonReplayConstruction_Previous, "go_to_previous"},
        {pushButtonReplayConstruction_Next, "go_to_next"},   {pushButtonReplayConstruction_Last, "go_to_last"},
        {pushButtonReplayConstruction_Start, "start"},       {pushButtonReplayConstruction_Stop, "stop"},
    };
    for (const auto& [button, word] : buttons) {
        const QByteArray key = QByteArray("replay_construction_") + word + "_button_string";
        const QByteArray tip = QByteArray("replay_construction_") + word + "_button_tooltip_string";
        button->setText(uiText(key.constData()));
        button->setToolTip(uiText(tip.constData()));
    }
    sliderReplayConstruction_MoveTo->setToolTip(uiText("replay_construction_moveto_slider_tooltip_string"));
    pushButtonReplayConstruction_Truncate->setText(uiText("replay_construction_truncate_button_string"));
}

// Hides one button of each overlapping pair, so the palette looks idle before its first refresh().
// No slot is connected yet; that also waits for refresh().
ReplayConstructionPalette::ReplayConstructionPalette(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ReplayConstructionPaletteUI(parent, name, flags) {
    pushButtonReplayConstruction_QuitMode->hide();
    pushButtonReplayConstruction_Stop->hide();
}

// A null object is only stored, and the controls keep their last look until refresh() runs. Any
// other object leads through languageChange() to refresh(), so texts and state are brought up to
// date together.
void ReplayConstructionPalette::setTarget(sDEObject* object) {
    object_ = object;
    if (object != nullptr) languageChange();
}

// The form's version must run first, because the dock copies the window title that it sets. A
// parent that is no dock, or no parent at all, just skips that step.
void ReplayConstructionPalette::languageChange() {
    ReplayConstructionPaletteUI::languageChange();
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->setWindowTitle(windowTitle());
    refresh();
}

void ReplayConstructionPalette::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    ReplayConstructionPaletteUI::changeEvent(event);
}

// Null for signal and slot matches every connection from a control to this palette. Since
// refresh() connects again on each run, leaving old connections in place would make one click send
// its message several times.
void ReplayConstructionPalette::disconnectControls() {
    for (QWidget* control : std::initializer_list<QWidget*>{
             pushButtonReplayConstruction_EnterMode, pushButtonReplayConstruction_QuitMode,
             pushButtonReplayConstruction_First, pushButtonReplayConstruction_Previous,
             pushButtonReplayConstruction_Next, pushButtonReplayConstruction_Last, pushButtonReplayConstruction_Start,
             pushButtonReplayConstruction_Stop, sliderReplayConstruction_MoveTo, pushButtonReplayConstruction_Truncate})
        disconnect(control, nullptr, this, nullptr);
}

// Disconnecting comes first and connecting last for a reason: setRange() and setValue() can emit
// valueChanged, and a connected slider would send that back to the document as a move the user
// never made.
void ReplayConstructionPalette::refresh() {
    disconnectControls();
    sDEObject* document = activeDocumentOf(object_);
    DEReplayConstructionInfo info{};
    // Without a document, or with a reply other than 1, the palette takes the idle branch below,
    // and Enter is disabled there too.
    const bool answered =
        document != nullptr && DEProcessMessage(document, DE_ID_GET_DOCUMENT_REPLAY_CONSTRUCTION_INFO, &info) == 1;
    QSlider* slider = sliderReplayConstruction_MoveTo;
    using Palette = ReplayConstructionPalette;
    if (answered && info.active) {
        showControl(pushButtonReplayConstruction_QuitMode, true);
        showControl(pushButtonReplayConstruction_EnterMode, false);
        const bool atFirst = info.index == 0;
        // The index counts from 0, so with 5 steps the last is index 4, and 5 == 4 + 1 holds. With
        // a single step both atFirst and atLast are true, and all four step buttons are disabled.
        const bool atLast = info.size == info.index + 1;
        pushButtonReplayConstruction_First->setEnabled(!atFirst);
        pushButtonReplayConstruction_Previous->setEnabled(!atFirst);
        pushButtonReplayConstruction_Next->setEnabled(!atLast);
        pushButtonReplayConstruction_Last->setEnabled(!atLast);
        pushButtonReplayConstruction_Truncate->setEnabled(!atLast);
        showControl(pushButtonReplayConstruction_Stop, info.cycling);
        showControl(pushButtonReplayConstruction_Start, !info.cycling);
        // With tracking on, valueChanged comes during a drag and not only on release, so the
        // document is sent each position the handle passes through.
        slider->setTracking(true);
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setSingleStep(1);
        slider->setPageStep(1);
        // The range has to be set before the value, which QSlider clamps to the current range:
        // coming from the idle range 0 to 1, index 3 would end up as 1. For 5 steps the range is 0
        // to 4 and the tick interval 4, which puts ticks at the two ends only.
        slider->setRange(0, info.size - 1);
        slider->setTickInterval(info.size - 1);
        slider->setValue(info.index);
        slider->setEnabled(true);
        setEnabled(true);
        const std::pair<QPushButton*, void (Palette::*)()> wiring[] = {
            {pushButtonReplayConstruction_EnterMode, &Palette::buttonEnterModePressed},
            {pushButtonReplayConstruction_QuitMode, &Palette::buttonQuitModePressed},
            {pushButtonReplayConstruction_First, &Palette::buttonFirstPressed},
            {pushButtonReplayConstruction_Previous, &Palette::buttonPreviousPressed},
            {pushButtonReplayConstruction_Next, &Palette::buttonNextPressed},
            {pushButtonReplayConstruction_Last, &Palette::buttonLastPressed},
            {pushButtonReplayConstruction_Start, &Palette::buttonStartPressed},
            {pushButtonReplayConstruction_Stop, &Palette::buttonStopPressed},
            {pushButtonReplayConstruction_Truncate, &Palette::buttonTruncate},
        };
        // The controls already hold their new state here, so from now on only later changes reach
        // the slots.
        for (const auto& [button, slot] : wiring) connect(button, &QPushButton::clicked, this, slot);
        connect(slider, &QSlider::valueChanged, this, &Palette::sliderMoveToChanged);
        return;
    }
    pushButtonReplayConstruction_EnterMode->show();
    // Entering is offered only when a document answered; the other controls stay disabled until a
    // replay is active.
    pushButtonReplayConstruction_EnterMode->setEnabled(answered);
    showControl(pushButtonReplayConstruction_QuitMode, false);
    for (QPushButton* button : {pushButtonReplayConstruction_Truncate, pushButtonReplayConstruction_First,
                                pushButtonReplayConstruction_Previous, pushButtonReplayConstruction_Next,
                                pushButtonReplayConstruction_Last})
        button->setEnabled(false);
    pushButtonReplayConstruction_Start->show();
    pushButtonReplayConstruction_Start->setEnabled(false);
    showControl(pushButtonReplayConstruction_Stop, false);
    slider->setEnabled(false);
    // The idle slider gets a fixed range with its handle at the left end, so no position from an
    // earlier replay remains.
    slider->setRange(0, 1);
    slider->setTickInterval(1);
    slider->setValue(0);
    setEnabled(true);
    connect(pushButtonReplayConstruction_EnterMode, &QPushButton::clicked, this, &Palette::buttonEnterModePressed);
}

// Looks up the active document at the moment of the click, so the action goes to whichever
// document is active then; with none it does nothing. The slots below define the codes in use: 0
// first, 1 previous, 2 next, 3 last, 4 move to index, 5 start, 6 stop. Only code 4 passes an index
// of its own.
void ReplayConstructionPalette::sendAction(int action, int index) {
    sDEObject* document = activeDocumentOf(object_);
    if (document == nullptr) return;
    DEReplayConstructionActionInfo info{action, index};
    DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION, &info);
}

// The document is told to enter the replay before it gets action 0, the same one the First button
// sends, so the replay opens at its first step.
void ReplayConstructionPalette::buttonEnterModePressed() {
    sDEObject* document = activeDocumentOf(object_);
    if (document == nullptr) return;
    DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_ENTER, nullptr);
    sendAction(0);
}

// Shared by the Quit button, the hide event and the hide message. It doesn't check whether a
// replay is active, so the document can receive this message without one.
void ReplayConstructionPalette::quitReplay() {
    if (sDEObject* document = activeDocumentOf(object_))
        DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_QUIT, nullptr);
}

void ReplayConstructionPalette::buttonQuitModePressed() { quitReplay(); }

// No index is sent along, so the cut depends on the step the document itself holds. refresh()
// disables the button at the last step, where nothing follows.
void ReplayConstructionPalette::buttonTruncate() {
    if (sDEObject* document = activeDocumentOf(object_))
        DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_TRUNCATE_FROM_INDEX, nullptr);
}

void ReplayConstructionPalette::buttonFirstPressed() { sendAction(0); }
void ReplayConstructionPalette::buttonPreviousPressed() { sendAction(1); }
void ReplayConstructionPalette::buttonNextPressed() { sendAction(2); }
void ReplayConstructionPalette::buttonLastPressed() { sendAction(3); }
void ReplayConstructionPalette::buttonStartPressed() { sendAction(5); }
void ReplayConstructionPalette::buttonStopPressed() { sendAction(6); }
// The slider's range starts at 0, so its value is the step index: a handle at 3 sends action 4
// with index 3.
void ReplayConstructionPalette::sliderMoveToChanged() { sendAction(4, sliderReplayConstruction_MoveTo->value()); }

// The user closing the palette ends the replay; the main window being
// minimised (a hide the system makes) does not.
void ReplayConstructionPalette::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) quitReplay();
    ReplayConstructionPaletteUI::hideEvent(event);
}

namespace {

QWidget* makeReplayPalette(QWidget* parent, const char* name, Qt::WindowFlags flags) {
    return new ReplayConstructionPalette(parent, name, flags);
}

// The cast relies on the widget coming from makeReplayPalette, which stands in the same class
// record below.
void bindReplayPalette(QWidget* palette, sDEObject* object, sDEObject*) {
    static_cast<ReplayConstructionPalette*>(palette)->setTarget(object);
}

int refreshReplayPalette(QWidget* palette, sDEObject*) {
    static_cast<ReplayConstructionPalette*>(palette)->refresh();
    return 1;
}

// The entries are positional. The three functions belong together, since binding and refreshing
// cast to the type that the first one creates.
const PaletteClass kReplayPaletteClass{kSource,
                                       DE_ID_REPLAY_CONSTRUCTION_PALETTE,
                                       "ReplayConstructionPaletteDock",
                                       "ReplayConstructionPalette",
                                       "ReplayConstructionPalette",
                                       u"rep->replayPalette!=0",
                                       makeReplayPalette,
                                       bindReplayPalette,
                                       refreshReplayPalette,
                                       true};

}  // namespace

// The replay is ended before paletteProc handles the hiding, and the message is then passed on
// like any other. If no palette exists for the object, only the passing on happens.
int replay_construction_palette_proc(sDEObject* object, int message, void* argument) {
    // Hiding the palette ends the replay.
    if (message == DE_ID_HIDE_WINDOW && object != nullptr) {
        if (auto* palette =
                static_cast<ReplayConstructionPalette*>(paletteOf(object, DE_ID_REPLAY_CONSTRUCTION_PALETTE)))
            palette->quitReplay();
    }
    return paletteProc(kReplayPaletteClass, baseProc, object, message, argument);
}

// The id and source name given here are the same ones the class record holds; they need to stay in
// step.
bool register_replay_construction_palette() {
    return registerPalette(DE_ID_REPLAY_CONSTRUCTION_PALETTE, replay_construction_palette_proc, &baseProc, kSource);
}

}  // namespace deqt
