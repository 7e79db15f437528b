// The animation palette form, its behaviour and the animation_palette
// palette class.
#include "animation-palette.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEAnimationData.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "interface-qt-Main.h"
#include "palette-window.h"

namespace deqt {

namespace {

// Builds a small form for starting and stopping a document's animation and for setting the speed
// and frozen state of its selection, and registers it as a palette class. State is not cached
// here: refresh() asks the active document by message and fills the controls, and the click and
// slider handlers read the current record, alter one field and send it back. refresh() runs with
// the handlers disconnected, so filling the controls never writes to the document. setTarget() has
// to supply an object before a document can be looked up from it.
const DEWChar* const kSource = u"animation-palette";

// registerPalette gets the address of this pointer at registration, and animation_palette_proc
// passes its value to paletteProc with each message.
DEMessageProc baseProc = nullptr;

// The slider moves by quarters of a centimetre per second.
constexpr double kSpeedStep = 0.25;
// Slider steps to either side of zero: 48 * 0.25 gives a span of -12 to 12 cm/s.
constexpr int kSliderRange = 48;

// The keys are looked up in the "AnimationPaletteUI" translation context; without a translation Qt
// hands back the key itself. The ampersands of menu texts are stripped.
QString uiText(const char* key) { return stripAmpersands(QApplication::translate("AnimationPaletteUI", key)); }

// What a point that was never animated shows: moving, at speed 0.
DEAnimationDataInfo defaultAnimation() {
    // The braces zero the whole record, so speed is 0 and only the moving state has to be set.
    DEAnimationDataInfo record{};
    record.animated = true;
    return record;
}

}  // namespace

AnimationPaletteUI::AnimationPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("AnimationPaletteUI"));
    setMinimumSize(270, 110);
    AnimationPaletteUILayout = new QGridLayout(this);
    AnimationPaletteUILayout->setObjectName(QStringLiteral("AnimationPaletteUILayout"));
    AnimationPaletteUILayout->setContentsMargins(5, 5, 5, 5);
    AnimationPaletteUILayout->setSpacing(6);
    // The layout holds the form at its size hint, so the user cannot resize it.
    AnimationPaletteUILayout->setSizeConstraint(QLayout::SetFixedSize);
    pushButtonStartAnimation = new QPushButton(this);
    pushButtonStartAnimation->setObjectName(QStringLiteral("pushButtonStartAnimation"));
    pushButtonStopAnimation = new QPushButton(this);
    pushButtonStopAnimation->setObjectName(QStringLiteral("pushButtonStopAnimation"));
    checkBoxObjectAnimationFrozenState = new QCheckBox(this);
    checkBoxObjectAnimationFrozenState->setObjectName(QStringLiteral("checkBoxObjectAnimationFrozenState"));
    sliderObjectAnimationSpeed = new QSlider(Qt::Horizontal, this);
    sliderObjectAnimationSpeed->setObjectName(QStringLiteral("sliderObjectAnimationSpeed"));
    sliderObjectAnimationSpeed->setFixedSize(180, 26);
    // Without focus the slider takes no keyboard input.
    sliderObjectAnimationSpeed->setFocusPolicy(Qt::NoFocus);
    sliderObjectAnimationSpeed->setTickPosition(QSlider::TicksBelow);
    labelSpeedValue = new QLabel(this);
    labelSpeedValue->setObjectName(QStringLiteral("labelSpeedValue"));
    // At least the form's 62 pixels: a bold speed would not fit in them.
    labelSpeedValue->setMinimumWidth(62);
    labelSpeedValue->setFixedHeight(16);
    labelSpeedValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QGridLayout* g = AnimationPaletteUILayout;
    // Start and stop share one grid cell; refresh() keeps just one of them visible, so they look
    // like a single button that changes.
    g->addWidget(pushButtonStartAnimation, 0, 0);
    g->addWidget(pushButtonStopAnimation, 0, 0);
    g->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    g->addWidget(checkBoxObjectAnimationFrozenState, 1, 0, 1, 3);
    g->addWidget(sliderObjectAnimationSpeed, 2, 0, 1, 2);
    g->addWidget(labelSpeedValue, 2, 2);
    // Qualified to run the form's own version: the AnimationPalette part, with its refresh(), is
    // not constructed yet at this point.
    AnimationPaletteUI::languageChange();
}

void AnimationPaletteUI::languageChange() {
    setWindowTitle(uiText("view_animation_palette_menu_string"));
    pushButtonStartAnimation->setText(uiText("document_start_animation_menu_string"));
    pushButtonStopAnimation->setText(uiText("document_stop_animation_menu_string"));
    checkBoxObjectAnimationFrozenState->setText(uiText("document_object_frozen_menu_string"));
    sliderObjectAnimationSpeed->setToolTip(uiText("view_animation_palette_speed_string"));
}

AnimationPalette::AnimationPalette(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : AnimationPaletteUI(parent, name, flags) {
    QSlider* slider = sliderObjectAnimationSpeed;
    slider->setRange(-kSliderRange, kSliderRange);
    slider->setPageStep(4);
    slider->setSingleStep(1);
    slider->setTickInterval(16);
    // With tracking on, valueChanged comes during the drag too, so the selection follows the
    // slider before it is released.
    slider->setTracking(true);
    slider->setValue(0);
    pushButtonStopAnimation->hide();
    checkBoxObjectAnimationFrozenState->setChecked(false);
    // Nothing can be used until refresh() has found a document and enabled the controls that apply
    // to it.
    for (QWidget* control : std::initializer_list<QWidget*>{pushButtonStartAnimation, pushButtonStopAnimation,
                                                            checkBoxObjectAnimationFrozenState, slider, labelSpeedValue})
        control->setEnabled(false);
}

// Setting the texts also ends in refresh(), so a new object shows its values at once. A null
// object is only stored; the controls keep their last look until the next refresh().
void AnimationPalette::setTarget(sDEObject* object) {
    object_ = object;
    if (object != nullptr) languageChange();
}

void AnimationPalette::languageChange() {
    AnimationPaletteUI::languageChange();
    // When docked, the visible title belongs to the dock, so the translated title is copied to it.
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->setWindowTitle(windowTitle());
    refresh();
}

void AnimationPalette::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    AnimationPaletteUI::changeEvent(event);
}

// Removes every connection from these four controls to this palette. On the first refresh() there
// is none yet, which Qt accepts.
void AnimationPalette::disconnectControls() {
    disconnect(pushButtonStartAnimation, nullptr, this, nullptr);
    disconnect(pushButtonStopAnimation, nullptr, this, nullptr);
    disconnect(sliderObjectAnimationSpeed, nullptr, this, nullptr);
    disconnect(checkBoxObjectAnimationFrozenState, nullptr, this, nullptr);
}

// Call only after disconnectControls(): Qt would add a second connection to an existing one, and
// each handler would then run twice per signal.
void AnimationPalette::connectControls() {
    connect(pushButtonStartAnimation, &QPushButton::clicked, this, &AnimationPalette::buttonStartPressed);
    connect(pushButtonStopAnimation, &QPushButton::clicked, this, &AnimationPalette::buttonStopPressed);
    connect(sliderObjectAnimationSpeed, &QSlider::sliderPressed, this, &AnimationPalette::sliderSpeedPressed);
    connect(sliderObjectAnimationSpeed, &QSlider::valueChanged, this, &AnimationPalette::sliderSpeedChanged);
    connect(sliderObjectAnimationSpeed, &QSlider::sliderReleased, this, &AnimationPalette::sliderSpeedReleased);
    connect(checkBoxObjectAnimationFrozenState, &QCheckBox::clicked, this,
            &AnimationPalette::checkBoxObjectFrozenPressed);
}

void AnimationPalette::refresh() {
    // setValue() below emits valueChanged when the value differs. Still connected, it would write
    // the rounded speed back: a stored 1.3 puts the slider at 5, and sliderSpeedChanged() would
    // save 1.25.
    disconnectControls();
    sDEObject* document = activeDocumentOf(object_);
    // Returning here leaves the handlers disconnected, which does no harm while the form is
    // disabled; the next refresh() that finds a document connects them again.
    if (document == nullptr) {
        checkBoxObjectAnimationFrozenState->setChecked(false);
        setEnabled(false);
        return;
    }
    if (DEProcessMessage(document, DE_ID_SUPPORT_ANIMATION, nullptr) == 1) {
        DEDocumentAnimationDataInfo state{};
        DEProcessMessage(document, DE_ID_GET_DOCUMENT_ANIMATION_DATA, &state);
        const bool running = state.state != 0;
        pushButtonStartAnimation->setEnabled(!running);
        pushButtonStartAnimation->setVisible(!running);
        pushButtonStopAnimation->setEnabled(running);
        pushButtonStopAnimation->setVisible(running);
    } else {
        // A document without animation support still shows the start button, greyed out, so the
        // shared cell is not left empty.
        pushButtonStartAnimation->setEnabled(false);
        pushButtonStopAnimation->setEnabled(false);
        pushButtonStopAnimation->hide();
        pushButtonStartAnimation->show();
    }
    DEAnimationDataInfo record{};
    const int answer = DEProcessMessage(document, DE_ID_GET_SELECTION_ANIMATION_DATA, &record);
    // The answer sorts the selection: 0 or less means nothing to edit, 1 means editable but
    // without a record to use, above 1 means the record was filled in. The first two show the
    // default.
    if (answer <= 1) record = defaultAnimation();
    const bool editable = answer > 0;
    checkBoxObjectAnimationFrozenState->setEnabled(editable);
    sliderObjectAnimationSpeed->setEnabled(editable);
    labelSpeedValue->setEnabled(editable);
    checkBoxObjectAnimationFrozenState->setChecked(!record.animated);
    // The inverse of kSpeedStep, cut towards zero: 1.3 * 4 = 5.2 gives 5. QSlider limits values
    // beyond its range, while the label still shows the real speed.
    sliderObjectAnimationSpeed->setValue(static_cast<int>(record.speed * 4));
    QString speed = QString::asprintf("%.2lf cm/s", record.speed).left(64);
    const int point = speed.indexOf(QLatin1Char('.'));
    // Puts in the separator belonging to the object, so with a comma 1.5 reads "1,50 cm/s".
    if (point >= 0) speed[point] = QChar(decimalSeparator(object_));
    labelSpeedValue->setText(speed);
    QFont font = labelSpeedValue->font();
    // Bold follows the slider position, not the record: 0.2 * 4 = 0.8 is cut to 0 and is shown
    // bold as well.
    font.setWeight(sliderObjectAnimationSpeed->value() == 0 ? QFont::Bold : QFont::Normal);
    labelSpeedValue->setFont(font);
    setEnabled(true);
    connectControls();
}

// Reads the document's animation data first so that only the state changes and the other fields go
// back as they were. Unless the read answers 1, nothing is written or marked.
void AnimationPalette::setDocumentAnimation(int state) {
    sDEObject* document = activeDocumentOf(object_);
    if (document == nullptr) return;
    DEDocumentAnimationDataInfo info{};
    if (DEProcessMessage(document, DE_ID_GET_DOCUMENT_ANIMATION_DATA, &info) != 1) return;
    info.state = state;
    DEProcessMessage(document, DE_ID_SET_DOCUMENT_ANIMATION_DATA, &info);
    DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
}

void AnimationPalette::buttonStartPressed() { setDocumentAnimation(1); }

void AnimationPalette::buttonStopPressed() { setDocumentAnimation(0); }

// Kept for sliderSpeedReleased(), which compares it with the final position.
void AnimationPalette::sliderSpeedPressed() { pressedValue_ = sliderObjectAnimationSpeed->value(); }

void AnimationPalette::sliderSpeedChanged() {
    sDEObject* document = activeDocumentOf(object_);
    if (document == nullptr) return;
    double speed = sliderObjectAnimationSpeed->value() * kSpeedStep;
    // Positions -1 and 1 (0.25 cm/s) snap to 0; 2 gives exactly 0.5 and is kept.
    if (speed > -0.5 && speed < 0.5) {
        // Too slow to see: back to the middle.
        speed = 0;
        // Blocks valueChanged for the correction below, which would otherwise call this handler
        // again from within itself.
        const QSignalBlocker quiet(sliderObjectAnimationSpeed);
        sliderObjectAnimationSpeed->setValue(0);
    }
    DEAnimationDataInfo record{};
    const int answer = DEProcessMessage(document, DE_ID_GET_SELECTION_ANIMATION_DATA, &record);
    // An unchanged speed is not sent again. With answer 1 the default record replaces what was
    // read before the new speed goes in.
    if (answer > 0 && record.speed != speed) {
        if (answer == 1) record = defaultAnimation();
        record.speed = speed;
        DEProcessMessage(document, DE_ID_SET_SELECTION_ANIMATION_DATA, &record);
    }
    sliderObjectAnimationSpeed->repaint();
}

void AnimationPalette::sliderSpeedReleased() {
    sDEObject* document = activeDocumentOf(object_);
    // The recovery state is marked once per drag, not at each step, and not at all when the slider
    // ends where it was pressed.
    if (document != nullptr && sliderObjectAnimationSpeed->value() != pressedValue_)
        DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
}

void AnimationPalette::checkBoxObjectFrozenPressed() {
    sDEObject* document = activeDocumentOf(object_);
    if (document == nullptr) return;
    DEAnimationDataInfo record{};
    const int answer = DEProcessMessage(document, DE_ID_GET_SELECTION_ANIMATION_DATA, &record);
    if (answer <= 0) return;
    if (answer == 1) record = defaultAnimation();
    // The box says frozen and the record says animated, hence the negation; refresh() applies the
    // same one.
    record.animated = !checkBoxObjectAnimationFrozenState->isChecked();
    DEProcessMessage(document, DE_ID_SET_SELECTION_ANIMATION_DATA, &record);
    DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
}

namespace {

QWidget* makeAnimationPalette(QWidget* parent, const char* name, Qt::WindowFlags flags) {
    return new AnimationPalette(parent, name, flags);
}

void bindAnimationPalette(QWidget* palette, sDEObject* object, sDEObject*) {
    // The cast is unchecked: it relies on kAnimationPaletteClass pairing this function with
    // makeAnimationPalette, which creates exactly this type. The same goes for
    // refreshAnimationPalette.
    static_cast<AnimationPalette*>(palette)->setTarget(object);
}

int refreshAnimationPalette(QWidget* palette, sDEObject*) {
    static_cast<AnimationPalette*>(palette)->refresh();
    return 1;
}

const PaletteClass kAnimationPaletteClass{kSource,
                                          DE_ID_ANIMATION_PALETTE,
                                          "AnimationPaletteDock",
                                          "AnimationPalette",
                                          "AnimationPalette",
                                          u"rep->animationPalette!=0",
                                          makeAnimationPalette,
                                          bindAnimationPalette,
                                          refreshAnimationPalette,
                                          true};

}  // namespace

int animation_palette_proc(sDEObject* object, int message, void* argument) {
    return paletteProc(kAnimationPaletteClass, baseProc, object, message, argument);
}

bool register_animation_palette() {
    return registerPalette(DE_ID_ANIMATION_PALETTE, animation_palette_proc, &baseProc, kSource);
}

}  // namespace deqt
