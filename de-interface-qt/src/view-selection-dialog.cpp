// The view selection dialog's form, behaviour and engine class.
#include "view-selection-dialog.h"

#include <ovxbase/DEHelpers.h>
#include <ovxinterface/DESettings.h>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QToolButton>
#include <QVBoxLayout>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "palette-window.h"
#include "window.h"

namespace deqt {

namespace {

// Builds a modal dialog of view presets, wraps it as an engine class, and answers the identifier
// of the chosen preset. Two static tables drive the form: a button's object name is at once its
// preset name, the stem of its bitmap name and the stem of its label's translation key. The class
// must be registered first, since that sets the base message procedure the rest forwards to. A
// creation message then builds the dialog and stores it in the object's slot, and a run message
// picks a starting preset, dresses the buttons and blocks until the dialog closes. Clicks and
// double clicks meet in one preset field, from which the checked states are redrawn.
const DEWChar* const kSource = u"view-selection-dialog";

DEMessageProc baseProc = nullptr;

const char* const kFallbackPreset = "central_medium_view_menu";

// The context must match the one the translations are filed under; a key without a translation
// comes back as the key itself.
QString uiText(const char* key) { return QApplication::translate("ViewSelectionDialogUI", key); }

// The presets of a group under their sub-headings; a null heading ends the
// list of headings before a row of presets.
struct PresetRow {
    // Unused places are zero-initialised to null, which is how shorter rows end. A row with more
    // than two headings or six presets needs larger arrays here.
    const char* headings[2];
    const char* presets[6];
};

const PresetRow kCentralRows[] = {
    {{"central_view_distance_string", nullptr},
     {"central_heavy_view_menu", "central_medium_view_menu", "central_light_view_menu", "parallel_orthographic_view_menu"}},
};

const PresetRow kParallelRows[] = {
    {{"parallel_oblique_views_menu_string", "parallel_cavalier_views_menu_string"},
     {"parallel_cavalier_30_05_view_menu", "parallel_cavalier_30_10_view_menu", "parallel_cavalier_45_05_view_menu",
      "parallel_cavalier_45_10_view_menu", "parallel_cavalier_60_05_view_menu", "parallel_cavalier_60_10_view_menu"}},
    {{"parallel_military_views_menu_string", nullptr}, {"parallel_military_05_view_menu", "parallel_military_10_view_menu"}},
    {{"parallel_ortho_views_menu_string", "parallel_axonometric_views_menu_string"},
     {"parallel_isometric_30_view_menu", "parallel_dimetric_05_view_menu", "parallel_dimetric_15_view_menu",
      "parallel_dimetric_XY05B_view_menu", "parallel_trimetric_B_view_menu"}},
    {{"parallel_tech_drawing_views_menu_string", nullptr},
     {"parallel_front_view_menu", "parallel_behind_view_menu", "parallel_left_view_menu", "parallel_right_view_menu",
      "parallel_top_view_menu", "parallel_bottom_view_menu"}},
};

// Fills a group box: each sub-heading on a line of its own, then the presets
// two to a line, each button with its label beside.
template <size_t N>
void fillGroup(QGroupBox* group, const PresetRow (&rows)[N]) {
    auto* grid = new QGridLayout(group);
    grid->setSpacing(6);
    int line = 0;
    for (const PresetRow& row : rows) {
        for (const char* heading : row.headings) {
            if (heading == nullptr) continue;
            auto* label = new QLabel(group);
            label->setObjectName(QString::fromLatin1(heading));
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
            // Spans all four columns, because a line of presets holds two pairs of button and
            // label.
            grid->addWidget(label, line++, 0, 1, 4);
        }
        int column = 0;
        for (const char* preset : row.presets) {
            if (preset == nullptr) continue;
            auto* button = new QToolButton(group);
            button->setObjectName(QString::fromLatin1(preset));
            auto* label = new QLabel(group);
            label->setObjectName(QString::fromLatin1(preset) + QStringLiteral("_label"));
            grid->addWidget(button, line, column);
            grid->addWidget(label, line, column + 1);
            column += 2;
            if (column == 4) {
                column = 0;
                ++line;
            }
        }
        // An odd number of presets leaves the last line half full, so it is closed here. Five
        // presets fill two lines and leave column at 2; without this step the next heading would
        // land on that same line.
        if (column != 0) ++line;
    }
}

// Gives 0 for an empty name; callers take only results above 0 as a known preset.
int knownId(const QString& name) {
    const std::u16string n = name.toStdU16String();
    return n.empty() ? 0 : DEGetStringIndex(n.c_str(), 0);
}

}  // namespace

ViewSelectionDialogUI::ViewSelectionDialogUI(QWidget* parent, const char* name, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("ViewSelectionDialogUI"));
    setModal(true);
    ViewSelectionDialogUILayout = new QVBoxLayout(this);
    ViewSelectionDialogUILayout->setObjectName(QStringLiteral("ViewSelectionDialogUILayout"));
    ViewSelectionDialogUILayout->setContentsMargins(11, 11, 11, 11);
    ViewSelectionDialogUILayout->setSpacing(6);
    // Ties the dialog to its layout's size hint, so the user cannot resize it and it follows its
    // texts and bitmaps.
    ViewSelectionDialogUILayout->setSizeConstraint(QLayout::SetFixedSize);
    groupCentralViews = new QGroupBox(this);
    groupCentralViews->setObjectName(QStringLiteral("groupCentralViews"));
    fillGroup(groupCentralViews, kCentralRows);
    groupParallelViews = new QGroupBox(this);
    groupParallelViews->setObjectName(QStringLiteral("groupParallelViews"));
    fillGroup(groupParallelViews, kParallelRows);
    if (QStyle* style = QStyleFactory::create(QStringLiteral("windows"))) {
        // QWidget::setStyle takes no ownership, so the dialog becomes the style's parent and
        // deletes it. The style applies to the two group boxes alone, as Qt does not pass it on to
        // child widgets.
        style->setParent(this);
        groupCentralViews->setStyle(style);
        groupParallelViews->setStyle(style);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("layoutDialogButtons"));
    buttons->addStretch(1);
    buttonOk = new QPushButton(this);
    buttonOk->setObjectName(QStringLiteral("buttonOk"));
    buttonOk->setDefault(true);
    buttonCancel = new QPushButton(this);
    buttonCancel->setObjectName(QStringLiteral("buttonCancel"));
    buttons->addWidget(buttonOk);
    buttons->addWidget(buttonCancel);
    ViewSelectionDialogUILayout->addWidget(groupCentralViews);
    ViewSelectionDialogUILayout->addWidget(groupParallelViews);
    ViewSelectionDialogUILayout->addLayout(buttons);
    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Comes last because it writes to every widget made above.
    ViewSelectionDialogUI::languageChange();
}

void ViewSelectionDialogUI::languageChange() {
    setWindowTitle(uiText("view_selection_dialog_title_string"));
    groupCentralViews->setTitle(stripAmpersands(uiText("central_views_menu_string")));
    groupParallelViews->setTitle(stripAmpersands(uiText("parallel_views_menu_string")));
    // Labels carry their translation key as object name. Headings use it unchanged; for a preset
    // label the six characters of "_label" are replaced, so central_heavy_view_menu_label looks up
    // central_heavy_view_menu_string. Any label added to the form is overwritten here too, so it
    // needs a key as its name.
    for (QLabel* label : findChildren<QLabel*>()) {
        QString key = label->objectName();
        if (key.endsWith(QStringLiteral("_label"))) key = key.left(key.size() - 6) + QStringLiteral("_string");
        label->setText(stripAmpersands(uiText(key.toUtf8().constData())));
    }
    buttonOk->setText(stripAmpersands(uiText("ok_button_string")));
    buttonCancel->setText(stripAmpersands(uiText("cancel_button_string")));
}

// CustomizeWindowHint drops the default decorations, leaving the title, system menu and close
// button listed. The Qt::Dialog type also matters to the window class: applyWindowInfo stops
// before window state and visibility for such a widget.
ViewSelectionDialog::ViewSelectionDialog(sDEObject* object, QWidget* parent)
    : ViewSelectionDialogUI(parent, nullptr,
                            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                Qt::WindowCloseButtonHint),
      object_(object) {}

// The bounds are exclusive: 799 gives "32", 800 gives "48", and from 1100 on the plain bitmap name
// is used.
QString ViewSelectionDialog::bitmapSuffix(int screenHeight) {
    if (screenHeight < 800) return QStringLiteral("32");
    if (screenHeight < 1100) return QStringLiteral("48");
    return QString();
}

int ViewSelectionDialog::processMessage(int message, void* argument) {
    if (message == DE_ID_RUN_MODAL_DIALOG) return run();
    return baseProc(object_, message, argument);
}

// Tries three sources in turn: the lens of the active view, the stored default, then the fixed
// fallback. The result can still be 0 if the fallback name is unknown too; updateButtons handles
// that.
int ViewSelectionDialog::initialPreset() {
    sDEObject* document = nullptr;
    DEProcessMessage(topOwner(object_), DE_ID_GET_ACTIVE_DOCUMENT, &document);
    sDEObject* view = activeViewOf(document);
    const int lensClass = DEGetStringIndex(u"lens", 0);
    sDEObject* lens = view != nullptr && lensClass > 0 ? DELookupAttributeElement(view, DE_ID_OPTICS, 0, 1, lensClass) : nullptr;
    const DEWChar* lensName = lens != nullptr ? DEGetString(DEGetID(lens)) : nullptr;
    if (lensName != nullptr) {
        QString stem = QString::fromUtf16(lensName);
        // Cuts a five-character ending such as "_lens": central_light_lens becomes central_light,
        // which is a prefix of central_light_view_menu. The first button that matches and has a
        // known identifier wins.
        if (stem.size() > 5) stem.chop(5);
        for (QToolButton* button : findChildren<QToolButton*>())
            if (button->objectName().startsWith(stem) && knownId(button->objectName()) > 0) return knownId(button->objectName());
    }
    QString stored;
    if (getSettingsString(DEGetOwner(object_), QStringLiteral("app_settings/default_view"), &stored) && knownId(stored) > 0)
        return knownId(stored);
    return knownId(QString::fromLatin1(kFallbackPreset));
}

void ViewSelectionDialog::setupButtons(int preset, int screenHeight) {
    preset_ = preset;
    QString suffix = bitmapSuffix(screenHeight);
    for (QToolButton* button : findChildren<QToolButton*>()) {
        button->setCheckable(true);
        // A repeated run comes through here again; the unique connection keeps one click from
        // calling the slot twice.
        connect(button, &QToolButton::clicked, this, &ViewSelectionDialog::buttonClicked, Qt::UniqueConnection);
        button->installEventFilter(this);
        sDEObject* bitmap = nullptr;
        // Tries the sized bitmap first, then the plain one. The suffix is shared by the whole
        // loop, so once cleared it stays cleared for the remaining buttons.
        for (int attempt = 0; attempt < 2 && bitmap == nullptr; ++attempt) {
            const QString name = button->objectName() + suffix + QStringLiteral("_bitmap");
            bitmap = namedMember(object_, name);
            if (bitmap != nullptr) break;
            writeConsole(DEDebug, QStringLiteral("Missing view selection bitmap : ") + name);
            if (suffix.isEmpty()) break;
            suffix.clear();
        }
        // A button without a bitmap keeps its default look but still works, as it was connected
        // above.
        if (bitmap == nullptr) continue;
        const QPixmap pixmap = pixmapFromBitmapObject(bitmap);
        button->setIcon(QIcon(pixmap));
        button->setIconSize(pixmap.size());
        // Equal minimum and maximum fix the button at four pixels more than its bitmap each way.
        button->setMinimumSize(pixmap.width() + 4, pixmap.height() + 4);
        button->setMaximumSize(pixmap.width() + 4, pixmap.height() + 4);
    }
    updateButtons();
}

void ViewSelectionDialog::updateButtons() {
    const QList<QToolButton*> buttons = findChildren<QToolButton*>();
    // Without a valid preset, the first button with a known identifier becomes the choice, so
    // accepting at once still gives a result.
    if (preset_ < 1) {
        for (QToolButton* button : buttons) {
            if (knownId(button->objectName()) > 0) {
                preset_ = knownId(button->objectName());
                break;
            }
        }
    }
    for (QToolButton* button : buttons) button->setChecked(knownId(button->objectName()) == preset_);
}

void ViewSelectionDialog::buttonClicked() {
    auto* button = qobject_cast<QToolButton*>(sender());
    if (DEQT_FAILS(kSource, button != 0)) return;
    const int r = knownId(button->objectName());
    if (DEQT_FAILS(kSource, r > 0)) return;
    preset_ = r;
    // A click toggles a checkable button, so clicking the chosen one would uncheck it; redrawing
    // all states restores it and clears the others.
    updateButtons();
}

bool ViewSelectionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QToolButton*>(watched) != nullptr) {
        if (auto* button = static_cast<QToolButton*>(watched); knownId(button->objectName()) > 0) {
            preset_ = knownId(button->objectName());
            updateButtons();
        }
        // 1 is QDialog::Accepted, so a double click chooses and confirms in one go. The event is
        // then consumed and does not reach the button.
        done(1);
        return true;
    }
    return ViewSelectionDialogUI::eventFilter(watched, event);
}

int ViewSelectionDialog::run() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    const int height = screen != nullptr ? screen->availableGeometry().height() : 1024;
    setupButtons(initialPreset(), height);
    sDEObject* owner = DEGetOwner(object_);
    // The owner serves as the settings object. With no complete geometry stored, the window class
    // falls back to the corner 20, 20.
    if (owner != nullptr) DEProcessMessage(object_, DE_ID_LOAD_WINDOW_INFO, owner);
    // Discards the loaded size; the layout's fixed-size constraint decides the real one, so only
    // the position carries over.
    resize(100, 100);
    // Must precede exec, or the wait cursor would stay for as long as the dialog is open.
    QApplication::restoreOverrideCursor();
    const int result = exec();
    // Runs before the result is looked at, so the position is remembered after a cancel as well.
    if (owner != nullptr) DEProcessMessage(object_, DE_ID_SAVE_WINDOW_INFO, owner);
    if (result == QDialog::Rejected || preset_ < 1) return 0;
    const DEWChar* name = DEGetString(preset_);
    if (name == nullptr) return 0;
    const std::u16string key = u"app_settings/default_view";
    // Holds bare pointers, so key has to outlive the message sent below.
    DESettingsStringValueInfo setting{key.c_str(), name};
    if (owner != nullptr) DEProcessMessage(owner, DE_ID_SET_SETTINGS_STRING_VALUE, &setting);
    return preset_;
}

int view_selection_dialog_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    auto** rep = static_cast<ViewSelectionDialog**>(DEGetRep(object, DE_ID_VIEW_SELECTION_DIALOG));
    if (DEQT_FAILS(kSource, rep != 0)) return -1;
    if (message == DE_ID_NOTIFY_CREATION) {
        *rep = nullptr;
        // The slot is null until the dialog exists; if creation fails from here on, later messages
        // answer -1.
        auto* parentWindow = static_cast<sDEObject*>(argument);
        if (DEQT_FAILS(kSource, parentWindow != 0)) return -1;
        DEChildWindowCreationData data{};
        const int status = DEProcessMessage(parentWindow, DE_ID_GET_CHILD_WINDOW_CREATION_DATA, &data);
        if (DEQT_FAILS(kSource, status >= 0)) return -1;
        *rep = new ViewSelectionDialog(object, data.parent != nullptr ? data.parent->window() : nullptr);
        // The window class keeps this argument as its widget for geometry and visibility, so the
        // dialog has to be built first.
        return baseProc(object, message, *rep);
    }
    ViewSelectionDialog* aw = *rep;
    if (DEQT_FAILS(kSource, aw != 0)) return -1;
    const int answer = aw->processMessage(message, argument);
    // The base class has already handled the destruction by now, while the dialog was still alive
    // to forward it.
    if (message == DE_ID_NOTIFY_DESTRUCTION) {
        *rep = nullptr;
        delete aw;
    }
    return answer;
}

bool register_view_selection_dialog() {
    // The window class must be registered before this one, as its procedure is fetched here. Each
    // object's slot holds just one pointer to its dialog.
    baseProc = DEGetClassMessageProc(DE_ID_WINDOW);
    if (DEQT_FAILS(kSource, baseProc != 0)) return false;
    return DERegisterClass(DE_ID_VIEW_SELECTION_DIALOG, DE_ID_WINDOW, sizeof(ViewSelectionDialog*), view_selection_dialog_proc) > 0;
}

}  // namespace deqt
