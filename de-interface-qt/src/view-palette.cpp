// The view palette form, its behaviour and the view_palette palette class.
#include "view-palette.h"

#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEViews.h>

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>

#include "ModuleIds.h"
#include "color-picker.h"
#include "palette-window.h"

namespace deqt {

namespace {

// Builds a small form for display attributes of the active view and keeps it in step with that
// view. Control starts at the palette class table near the end, whose functions create the widget,
// hand it its object and refresh it. A refresh reads the view and page into the controls with
// their signals disconnected, then connects them, so that from then on a change by the user runs
// an update slot. The slots send view attributes or a menu activation to the owner of the
// palette's object, and most then ask the document to mark its recovery state.
const DEWChar* const kSource = u"view-palette";

// Filled in by registerPalette through its address and passed on to paletteProc with every
// message.
DEMessageProc baseProc = nullptr;

// The key doubles as the source text, so Qt hands back the key itself when no installed translator
// has a text for it.
QString uiText(const char* key) { return QApplication::translate("ViewPaletteUI", key); }

// A null object is no instance of anything, and a zero or negative answer from DEIsA counts as no.
bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

}  // namespace

ViewPaletteUI::ViewPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("ViewPaletteUI"));
    setMinimumSize(270, 133);
    ViewPaletteUILayout = new QGridLayout(this);
    ViewPaletteUILayout->setObjectName(QStringLiteral("ViewPaletteUILayout"));
    ViewPaletteUILayout->setContentsMargins(5, 5, 5, 5);
    ViewPaletteUILayout->setSpacing(6);
    // The layout holds the form at its size hint, so it follows the length of the translated texts
    // and cannot be resized by hand.
    ViewPaletteUILayout->setSizeConstraint(QLayout::SetFixedSize);
    checkBoxShowHidden = new QCheckBox(this);
    checkBoxShowHidden->setObjectName(QStringLiteral("checkBoxShowHidden"));
    // Without a focus policy, clicking the box leaves the keyboard focus where it was; the other
    // box and the slider do the same.
    checkBoxShowHidden->setFocusPolicy(Qt::NoFocus);
    checkBoxShowLocked = new QCheckBox(this);
    checkBoxShowLocked->setObjectName(QStringLiteral("checkBoxShowLocked"));
    checkBoxShowLocked->setFocusPolicy(Qt::NoFocus);
    textAutorotate = new QLabel(this);
    textAutorotate->setObjectName(QStringLiteral("textAutorotate"));
    sliderAutorotate = new QSlider(Qt::Horizontal, this);
    sliderAutorotate->setObjectName(QStringLiteral("sliderAutorotate"));
    sliderAutorotate->setFocusPolicy(Qt::NoFocus);
    sliderAutorotate->setTickPosition(QSlider::TicksBelow);
    buttonBackgroundColor = new QToolButton(this);
    buttonBackgroundColor->setObjectName(QStringLiteral("buttonBackgroundColor"));
    buttonBackgroundColor->setFixedSize(24, 16);
    textBackgroundColor = new QLabel(this);
    textBackgroundColor->setObjectName(QStringLiteral("textBackgroundColor"));
    QGridLayout* g = ViewPaletteUILayout;
    g->addWidget(checkBoxShowHidden, 0, 0, 1, 2);
    g->addWidget(checkBoxShowLocked, 1, 0, 1, 2);
    g->addWidget(textAutorotate, 2, 0, 1, 2);
    g->addWidget(sliderAutorotate, 3, 0, 1, 2);
    g->addWidget(buttonBackgroundColor, 4, 0);
    g->addWidget(textBackgroundColor, 4, 1);
    // The spacer takes up spare height below the last row, and the stretch on column 1 gives spare
    // width to the colour label instead of the button.
    g->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0, 1, 2);
    g->setColumnStretch(1, 1);
    // While the base part is being constructed the override in ViewPalette cannot run, so this
    // sets the texts only and refreshes nothing.
    ViewPaletteUI::languageChange();
}

void ViewPaletteUI::languageChange() {
    setWindowTitle(stripAmpersands(uiText("view_view_palette_menu_string")));
    checkBoxShowHidden->setText(stripAmpersands(uiText("view_show_hidden_string")));
    checkBoxShowLocked->setText(stripAmpersands(uiText("view_show_locked_string")));
    textAutorotate->setText(stripAmpersands(uiText("document_view_auto_rotate_menu_string")));
    sliderAutorotate->setToolTip(stripAmpersands(uiText("document_view_auto_rotate_menu_string")));
    textBackgroundColor->setText(stripAmpersands(uiText("document_view_background_color_menu_string")));
}

ViewPalette::ViewPalette(QWidget* parent, const char* name, Qt::WindowFlags flags) : ViewPaletteUI(parent, name, flags) {
    // Tracking makes valueChanged fire during a drag, so the rotation follows the handle before it
    // is let go.
    sliderAutorotate->setTracking(true);
}

ViewPalette::~ViewPalette() = default;

// Binds the palette to its object and rebuilds the rotation choices from the menu. A null object
// is stored too, but the choices and the slider then stay as they were.
void ViewPalette::setTarget(sDEObject* object) {
    object_ = object;
    if (object == nullptr) return;
    choices_.clear();
    for (const ChoiceItem& item : choiceItemsFromMenu(object, QStringLiteral("document_view_auto_rotate_menu"), DE_ID_REAL)) {
        double value = 0;
        // An item that gives no real value cannot be ordered and gets no slider position.
        if (DEProcessMessage(item.object, DE_ID_GET_REAL_DOUBLE_VALUE, &value) != 1) continue;
        int at = 0;
        // Insertion into descending order: the new item goes before the first smaller value, and
        // equal values keep their menu order. Values arriving as 1, 3, 2 give 1, then 3 1, then 3
        // 2 1.
        while (at < choices_.size()) {
            double other = 0;
            DEProcessMessage(choices_[at].object, DE_ID_GET_REAL_DOUBLE_VALUE, &other);
            if (other < value) break;
            ++at;
        }
        choices_.insert(at, item);
    }
    const int count = static_cast<int>(choices_.size());
    // Slider positions are indexes into choices_: five choices give the range 0 to 4 and a start
    // at 2. With no choices the range collapses to 0, and updateAutorotate rejects that position.
    sliderAutorotate->setRange(0, std::max(count - 1, 0));
    sliderAutorotate->setValue(count / 2);
    sliderAutorotate->setPageStep(1);
    sliderAutorotate->setSingleStep(1);
    sliderAutorotate->setTickInterval(1);
    sliderAutorotate->setTickPosition(QSlider::TicksBelow);
    // Ends in refresh, which moves the slider to the view's own rotation and connects the
    // controls, so it has to come after the choices and the range are in place.
    languageChange();
}

void ViewPalette::languageChange() {
    ViewPaletteUI::languageChange();
    // A surrounding dock shows its own title, so the title just translated is copied to it.
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->setWindowTitle(windowTitle());
    refresh();
}

void ViewPalette::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    ViewPaletteUI::changeEvent(event);
}

sDEObject* ViewPalette::activeView() const { return activeViewOf(activeDocumentOf(object_)); }

// A view's document is taken to be its owner; a null view has none.
sDEObject* ViewPalette::documentOfView(sDEObject* view) const { return view != nullptr ? DEGetOwner(view) : nullptr; }

void ViewPalette::markRecoveryState(sDEObject* view) {
    if (sDEObject* document = documentOfView(view)) DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
}

// Drops every connection from the four controls to this palette, whichever slots they lead to, so
// it may be called when nothing is connected.
void ViewPalette::disconnectControls() {
    disconnect(checkBoxShowHidden, nullptr, this, nullptr);
    disconnect(checkBoxShowLocked, nullptr, this, nullptr);
    disconnect(buttonBackgroundColor, nullptr, this, nullptr);
    disconnect(sliderAutorotate, nullptr, this, nullptr);
    connected_ = false;
}

// Call only after disconnectControls: Qt would otherwise add second connections and each slot
// would run twice per change.
void ViewPalette::connectControls() {
    connect(checkBoxShowHidden, &QCheckBox::toggled, this, &ViewPalette::updateLayers);
    connect(checkBoxShowLocked, &QCheckBox::toggled, this, &ViewPalette::updateShowLocked);
    // Reacts to pressed rather than clicked, so the picker opens as the mouse goes down;
    // updateBackgroundColor has to undo that pressed state itself.
    connect(buttonBackgroundColor, &QAbstractButton::pressed, this, &ViewPalette::updateBackgroundColor);
    connect(sliderAutorotate, &QSlider::valueChanged, this, &ViewPalette::updateAutorotate);
    connect(sliderAutorotate, &QSlider::sliderReleased, this, &ViewPalette::sliderAutorotateReleased);
    connected_ = true;
}

// Copies the state of the active view into the controls. They stay disconnected while being set,
// since otherwise setChecked and setValue would run the update slots and send the values just read
// back as if the user had changed them.
void ViewPalette::refresh() {
    disconnectControls();
    sDEObject* document = activeDocumentOf(object_);
    sDEObject* view = activeViewOf(document);
    sDEObject* page = activePageOf(document);
    DEViewInfo info{};
    DEPageInfo pageInfo{};
    if (view == nullptr || DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info) != 1 || page == nullptr ||
        DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &pageInfo) != 1) {
        // Without a view and page that answer, the form is cleared and disabled. The return skips
        // connectControls, so nothing is sent until a later refresh succeeds.
        checkBoxShowHidden->setChecked(false);
        checkBoxShowLocked->setChecked(false);
        setEnabled(false);
        return;
    }
    setEnabled(true);
    // For views of these two classes both check boxes are disabled, though they still show the
    // state read below.
    const bool layered = !isA(view, DE_ID_TVIEW) && !isA(view, DE_ID_GNETVIEW3);
    checkBoxShowHidden->setEnabled(layered);
    checkBoxShowLocked->setEnabled(layered);
    bool hiddenShown = false;
    // The hidden layer counts as shown when it is among the view's layers. The second bound keeps
    // the index inside the layer limit whatever nLayers says, and a page without a hidden layer
    // never matches a null entry.
    for (int i = 0; i < info.attributes.nLayers && i < DE_NB_MAX_VIEW_LAYERS; ++i)
        hiddenShown = hiddenShown || (pageInfo.hidden_layer != nullptr && info.attributes.layers[i] == pageInfo.hidden_layer);
    checkBoxShowHidden->setChecked(hiddenShown);
    checkBoxShowLocked->setChecked(info.values.show_locked);
    // Leaves a margin of 2 pixels on each side: contents of 24 by 16 give a swatch of 20 by 12.
    // The lower limits of 8 and 6 keep the pixmap from becoming empty.
    const QSize size = buttonBackgroundColor->contentsRect().size() - QSize(4, 4);
    buttonBackgroundColor->setIcon(QIcon(colorSwatch(info.attributes.background_color, std::max(size.width(), 8), std::max(size.height(), 6))));
    if (DEProcessMessage(view, DE_ID_QUERY_CAN_AUTO_ROTATE, nullptr) != 1) {
        sliderAutorotate->setEnabled(false);
        textAutorotate->setEnabled(false);
    } else {
        // A rotation that is not among the choices leaves the slider where it stands.
        for (int i = 0; i < choices_.size(); ++i)
            if (choices_[i].object == info.attributes.auto_rotate) sliderAutorotate->setValue(i);
        sliderAutorotate->setEnabled(true);
        textAutorotate->setEnabled(true);
    }
    connectControls();
}

// Sends the complete layer list rather than a change to it: the default layer comes first, and the
// hidden layer follows when the box is checked, making nLayers 2.
void ViewPalette::updateLayers() {
    sDEObject* document = activeDocumentOf(object_);
    sDEObject* view = activeViewOf(document);
    sDEObject* page = activePageOf(document);
    DEPageInfo pageInfo{};
    if (view == nullptr || page == nullptr || DEProcessMessage(page, DE_ID_GET_PAGE_INFO, &pageInfo) != 1) return;
    DEViewAttributesInfo attributes{};
    attributes.layers[0] = pageInfo.default_layer;
    attributes.nLayers = 1;
    if (checkBoxShowHidden->isChecked()) attributes.layers[attributes.nLayers++] = pageInfo.hidden_layer;
    DEProcessMessage(DEGetOwner(object_), DE_ID_SET_VIEW_ATTRIBUTES, &attributes);
    markRecoveryState(view);
}

// Activates the menu item for locked objects and does not pass on the state of the box. A refresh
// that let this slot fire would therefore run the command unasked.
void ViewPalette::updateShowLocked() {
    sDEObject* view = activeView();
    if (view == nullptr) return;
    sDEObject* application = DEGetOwner(object_);
    sDEObject* item = namedMember(application, QStringLiteral("context_show_locked_menu"));
    if (item == nullptr) return;
    DEMenuActivationInfo activation{item, 0};
    DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &activation);
    markRecoveryState(view);
}

// Runs the colour picker from the button that sent the signal, so it works only as a slot. Colours
// hovered meanwhile are previewed by colorHovered; only the colour accepted at the end is applied
// through the application.
void ViewPalette::updateBackgroundColor() {
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (DEQT_FAILS(kSource, button != 0)) return;
    sDEObject* view = activeView();
    DEViewInfo info{};
    if (view == nullptr || DEProcessMessage(view, DE_ID_GET_VIEW_INFO, &info) != 1) return;
    // The press is still in progress here: the button is raised and gives up the mouse before the
    // picker opens and needs it.
    button->setDown(false);
    button->releaseMouse();
    sDEObject* chosen = nullptr;
    if (sDEObject* palette = namedMember(view, QStringLiteral("default_palette"))) {
        // The picker's parent must be the button, because colorHovered checks for it. The choice
        // is read before the picker goes out of scope.
        ColorPicker picker(palette, info.attributes.background_color, button);
        connect(&picker, &ColorPicker::hovered, this, &ViewPalette::colorHovered);
        if (runColorPicker(picker, button)) chosen = picker.currentColor();
    }
    sDEObject* document = documentOfView(view);
    // Sent whether the picker was accepted or cancelled, since hovering may have changed the
    // document in either case. It must precede the chosen colour, which is applied on top of the
    // recovered state.
    if (document != nullptr) DEProcessMessage(document, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr);
    if (chosen == nullptr) return;
    DEViewAttributesInfo attributes{};
    attributes.background_color = chosen;
    DEProcessMessage(DEGetOwner(object_), DE_ID_SET_VIEW_ATTRIBUTES, &attributes);
    markRecoveryState(view);
}

// Previews the colour under the pointer. It goes straight to the document and no recovery state is
// marked, so updateBackgroundColor can ask for the last state back.
void ViewPalette::colorHovered() {
    auto* picker = qobject_cast<ColorPicker*>(sender());
    if (DEQT_FAILS(kSource, picker != 0)) return;
    auto* button = qobject_cast<QAbstractButton*>(picker->parent());
    if (DEQT_FAILS(kSource, button != 0)) return;
    sDEObject* view = activeView();
    sDEObject* color = picker->currentColor();
    sDEObject* document = documentOfView(view);
    if (color == nullptr || document == nullptr) return;
    DEViewAttributesInfo attributes{};
    attributes.background_color = color;
    DEProcessMessage(document, DE_ID_SET_VIEW_ATTRIBUTES, &attributes);
}

// Runs for each step of a drag and marks no recovery state; sliderAutorotateReleased does that
// once at the end.
void ViewPalette::updateAutorotate() {
    const int value = sliderAutorotate->value();
    if (activeView() == nullptr || value < 0 || value >= choices_.size()) return;
    DEViewAttributesInfo attributes{};
    attributes.auto_rotate = choices_[value].object;
    DEProcessMessage(DEGetOwner(object_), DE_ID_SET_VIEW_ATTRIBUTES, &attributes);
}

void ViewPalette::sliderAutorotateReleased() {
    if (sDEObject* view = activeView()) markRecoveryState(view);
}

// The toggled signal fires only on a change, so a box already clear sends nothing, and neither
// does a palette whose last refresh found no view.
void ViewPalette::hideEvent(QHideEvent* event) {
    // Hiding the palette stops showing the hidden layer: with the controls
    // wired the toggle sends the layers once.
    checkBoxShowHidden->setChecked(false);
    ViewPaletteUI::hideEvent(event);
}

namespace {

QWidget* makeViewPalette(QWidget* parent, const char* name, Qt::WindowFlags flags) { return new ViewPalette(parent, name, flags); }

// The cast relies on the widget having come from makeViewPalette.
void bindViewPalette(QWidget* palette, sDEObject* object, sDEObject*) { static_cast<ViewPalette*>(palette)->setTarget(object); }

int refreshViewPalette(QWidget* palette, sDEObject*) {
    static_cast<ViewPalette*>(palette)->refresh();
    return 1;
}

const PaletteClass kViewPaletteClass{kSource,         DE_ID_VIEW_PALETTE, "ViewPaletteDock",  "ViewPalette", "ViewPalette",
                                     u"rep->viewPalette!=0", makeViewPalette, bindViewPalette, refreshViewPalette, true};

}  // namespace

int view_palette_proc(sDEObject* object, int message, void* argument) {
    return paletteProc(kViewPaletteClass, baseProc, object, message, argument);
}

bool register_view_palette() { return registerPalette(DE_ID_VIEW_PALETTE, view_palette_proc, &baseProc, kSource); }

}  // namespace deqt
