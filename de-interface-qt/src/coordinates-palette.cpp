// The coordinates palette form, its behaviour and the coordinates_palette class.
#include "coordinates-palette.h"

#include <ovxbase/DEHelpers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxmk/MKReals.h>

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "interface-qt-Main.h"
#include "palette-window.h"

// Shows the coordinates being edited in the active document and sends changed ones back. refresh
// asks the document for the values, showCoordinates writes them into the fields and keeps the
// exact doubles in shown_, and readCoordinates decides whether the buttons may be used. An edit
// repeats that check; a button or Enter goes through sendCoordinates, which reads the fields once
// more. setTarget has to supply object_ first, as the active document is found from it. Engine
// messages enter at coordinates_palette_proc, which leaves most of the work to the shared palette
// code.
#define COORDS_MK(table, name) DEMathKernelFunction<decltype(&::name)>(table, MK_SLOT_##name)

namespace deqt {

namespace {

const DEWChar* const kSource = u"coordinates-palette";
constexpr int kMaxFieldLength = 255;

DEMessageProc baseProc = nullptr;

QString uiText(const char* key) { return QApplication::translate("CoordinatesPaletteUI", key); }

QLineEdit* makeEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumSize(82, 25);
    return edit;
}

QPushButton* makeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A kernel real for the time of one reading.
class KernelReal {
public:
    // The kernel functions are fetched from the table by slot through COORDS_MK, which takes their
    // types from the declarations. Without a kernel real_ stays null, and then the destructor has
    // nothing to release.
    KernelReal() : mk_(DEGetMathKernelInstance()) {
        if (mk_ != nullptr) real_ = COORDS_MK(mk_, MKCreateReal)();
    }
    ~KernelReal() {
        if (real_ != nullptr) COORDS_MK(mk_, MKDestroyReal)(real_);
    }
    // The object owns its real; a copy would destroy the same real a second time.
    KernelReal(const KernelReal&) = delete;
    KernelReal& operator=(const KernelReal&) = delete;

    // Without the kernel no field reads, not even one left as it was shown.
    bool exists() const { return real_ != nullptr; }

    // The value of a formula without variables; false when it has none.
    bool evaluate(const QString& text, double* value) {
        // An empty text has no value, so a field the user has emptied makes the coordinates
        // invalid instead of reading as 0.
        if (real_ == nullptr || text.isEmpty()) return false;
        const std::u16string formula = text.toStdU16String();
        return de::evaluateExpressionToReal(formula.c_str(), real_) == 1 &&
               COORDS_MK(mk_, MKGetRealDoubleValue)(real_, value) >= 0;
    }

private:
    const MKFunctionTable* mk_;
    sMKReal* real_ = nullptr;
};

}  // namespace

// Tags are cut out first so that the trimming sees just the number. With a point as separator,
// 2.50 becomes 2.5, and 3.00 loses both zeros and then the point to give 3. A text without the
// separator, such as 100, keeps its zeros. The exponent test is needed because trimming would turn
// 1.5e+10 into 1.5e+1.
QString coordinateText(double value, DEWChar separator) {
    QString text;
    if (!appendRealText(text, value, 2, 0, 0, false, true, separator)) return text;
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    text.remove(markup);
    const QChar point(separator);
    if (!text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('E'))) {
        while (text.contains(point) && text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(point)) text.chop(1);
    }
    return text;
}

CoordinatesPaletteUI::CoordinatesPaletteUI(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("CoordinatesPaletteUI"));
    setMinimumWidth(270);
    CoordinatesPaletteUILayout = new QGridLayout(this);
    CoordinatesPaletteUILayout->setObjectName(QStringLiteral("CoordinatesPaletteUILayout"));
    CoordinatesPaletteUILayout->setContentsMargins(5, 5, 5, 5);
    CoordinatesPaletteUILayout->setSpacing(6);
    CoordinatesPaletteUILayout->setSizeConstraint(QLayout::SetFixedSize);
    coordinatesEditX = makeEdit(this, "coordinatesEditX");
    coordinatesEditY = makeEdit(this, "coordinatesEditY");
    coordinatesEditZ = makeEdit(this, "coordinatesEditZ");
    vline = new QFrame(this);
    vline->setObjectName(QStringLiteral("vline"));
    vline->setMinimumHeight(29);
    coordinatesButtonCommit = makeButton(this, "coordinatesButtonCommit");
    coordinatesButtonNew = makeButton(this, "coordinatesButtonNew");
    QGridLayout* g = CoordinatesPaletteUILayout;
    g->addWidget(coordinatesEditX, 0, 0, 1, 3);
    g->addWidget(coordinatesEditY, 0, 3, 1, 3);
    g->addWidget(coordinatesEditZ, 0, 6, 1, 3);
    g->addWidget(vline, 1, 0);
    // Both buttons take the same grid cells, so one of them has to be hidden whenever the other is
    // shown.
    g->addWidget(coordinatesButtonCommit, 1, 3, 1, 6);
    g->addWidget(coordinatesButtonNew, 1, 3, 1, 6);
    // Named with its class because the derived override, which calls refresh, cannot run yet: the
    // derived part of the object does not exist during this constructor.
    CoordinatesPaletteUI::languageChange();
}

void CoordinatesPaletteUI::languageChange() {
    setWindowTitle(stripAmpersands(uiText("view_coordinates_palette_menu_string")));
    coordinatesButtonCommit->setText(stripAmpersands(uiText("coordinates_commit_button_string")));
    coordinatesButtonCommit->setToolTip(stripAmpersands(uiText("coordinates_commit_button_tooltip_string")));
    coordinatesButtonNew->setText(stripAmpersands(uiText("coordinates_new_button_string")));
    coordinatesButtonNew->setToolTip(stripAmpersands(uiText("coordinates_new_button_tooltip_string")));
}

CoordinatesPalette::CoordinatesPalette(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : CoordinatesPaletteUI(parent, name, flags) {
    for (int i = 0; i < 3; ++i) {
        // The filter gives the fields their own handling of Tab, Enter and the undo shortcut.
        edit(i)->installEventFilter(this);
        edit(i)->setMaxLength(kMaxFieldLength);
        edit(i)->setAlignment(Qt::AlignRight);
        connect(edit(i), &QLineEdit::textChanged, this, &CoordinatesPalette::editTextChanged);
    }
    coordinatesButtonCommit->hide();
    coordinatesButtonNew->show();
    vline->setFrameShape(QFrame::NoFrame);
}

CoordinatesPalette::~CoordinatesPalette() = default;

QLineEdit* CoordinatesPalette::edit(int i) const {
    return i == 0 ? coordinatesEditX : i == 1 ? coordinatesEditY : coordinatesEditZ;
}

void CoordinatesPalette::clearEdits() { showCoordinates(nullptr); }

// object_ is stored before languageChange, since that ends in refresh, which looks up the document
// through object_. A null target is stored without touching what the fields show.
void CoordinatesPalette::setTarget(sDEObject* object) {
    object_ = object;
    if (object != nullptr) languageChange();
}

// A value of 1.23456 shown as 1.23 is read back as 1.23456 while the text is untouched; typing
// 1.23 over another text gives 1.23. Reading stops at the first field without a value, and the
// document is then not asked.
bool CoordinatesPalette::readCoordinates(double* xyz) {
    double values[3] = {0, 0, 0};
    KernelReal real;
    bool valid = real.exists();
    for (int i = 0; i < 3 && valid; ++i) {
        const QString text = edit(i)->text();
        const ShownValue& shown = shown_[static_cast<std::size_t>(i)];
        // A cleared field has an empty shown text with value 0; without the isEmpty test it would
        // match and count as a valid 0.
        if (!text.isEmpty() && text == shown.text)
            values[i] = shown.value;
        else
            valid = real.evaluate(text, &values[i]);
    }
    if (valid) {
        sDEObject* document = activeDocumentOf(object_);
        // Three readable numbers are not enough: the document must answer 1 to the query before
        // they count as valid.
        valid = document != nullptr &&
                DEProcessMessage(document, DEGetStringIndex(u"query_set_affine_double_coordinates_values", 0), values) == 1;
    }
    if (xyz != nullptr)
        for (int i = 0; i < 3; ++i) xyz[i] = valid ? values[i] : 0.0;
    return valid;
}

void CoordinatesPalette::showCoordinates(const double* xyz) {
    const DEWChar separator = decimalSeparator(object_);
    for (int i = 0; i < 3; ++i) {
        ShownValue& shown = shown_[static_cast<std::size_t>(i)];
        shown = xyz != nullptr ? ShownValue{coordinateText(xyz[i], separator), xyz[i]} : ShownValue{};
        QLineEdit* field = edit(i);
        // Without the blocker setText would call editTextChanged while some fields still hold old
        // values, and the document would be queried with a mixture of old and new coordinates.
        const QSignalBlocker quiet(field);
        field->setText(shown.text);
        field->setEnabled(xyz != nullptr);
    }
}

// Brings fields and buttons in line with the document. Its answer selects the state: negative
// clears the fields and hides both buttons, 0 shows the values without letting them be edited, and
// a positive answer also offers one button, chosen by newPoint.
void CoordinatesPalette::refresh() {
    // The connections are dropped first because refresh runs repeatedly; a second connection to
    // the same slot would send the coordinates twice for one click.
    disconnect(coordinatesButtonCommit, &QPushButton::clicked, this, &CoordinatesPalette::buttonCommitPressed);
    disconnect(coordinatesButtonNew, &QPushButton::clicked, this, &CoordinatesPalette::buttonNewPressed);
    sDEObject* document = activeDocumentOf(object_);
    if (object_ == nullptr || DEGetOwner(object_) == nullptr || document == nullptr) {
        clearEdits();
        setEnabled(false);
        return;
    }
    setEnabled(true);
    DEEditionCoordinatesInfo info{};
    const int a = DEProcessMessage(document, DE_ID_GET_EDITION_COORDINATES, &info);
    if (a < 0) {
        clearEdits();
        for (QPushButton* button : {coordinatesButtonCommit, coordinatesButtonNew}) {
            button->hide();
            button->setEnabled(false);
        }
        return;
    }
    const double values[3] = {info.x, info.y, info.z};
    showCoordinates(values);
    if (a > 0) {
        QPushButton* shown = info.newPoint ? coordinatesButtonNew : coordinatesButtonCommit;
        QPushButton* hidden = info.newPoint ? coordinatesButtonCommit : coordinatesButtonNew;
        shown->setEnabled(true);
        shown->show();
        hidden->setEnabled(false);
        hidden->hide();
    } else {
        for (int i = 0; i < 3; ++i) edit(i)->setEnabled(false);
        for (QPushButton* button : {coordinatesButtonCommit, coordinatesButtonNew}) {
            button->hide();
            button->setEnabled(false);
        }
    }
    if (readCoordinates()) {
        connect(coordinatesButtonCommit, &QPushButton::clicked, this, &CoordinatesPalette::buttonCommitPressed);
        connect(coordinatesButtonNew, &QPushButton::clicked, this, &CoordinatesPalette::buttonNewPressed);
    } else {
        coordinatesButtonCommit->setEnabled(false);
        coordinatesButtonNew->setEnabled(false);
    }
}

void CoordinatesPalette::sendCoordinates(int mode) {
    sDEObject* document = activeDocumentOf(object_);
    double xyz[3];
    // The fields are read again here, so values that have become invalid since the last check are
    // not sent.
    if (document == nullptr || !readCoordinates(xyz)) return;
    DEEditionCoordinatesInfo info{mode == 1, xyz[0], xyz[1], xyz[2]};
    DEProcessMessage(document, DE_ID_SET_EDITION_COORDINATES, &info);
}

void CoordinatesPalette::buttonCommitPressed() { sendCoordinates(0); }

void CoordinatesPalette::buttonNewPressed() { sendCoordinates(1); }

// isHidden reports a button that was itself hidden, so the shown button is updated even while the
// whole palette is out of sight. The hidden one is skipped because it has to stay disabled for the
// Enter key handling in eventFilter.
void CoordinatesPalette::editTextChanged(const QString&) {
    const bool valid = readCoordinates();
    for (QPushButton* button : {coordinatesButtonCommit, coordinatesButtonNew})
        if (!button->isHidden()) button->setEnabled(valid);
}

// The base call comes first: it sets the window title that the dock then copies. Without a dock as
// parent that step is skipped.
void CoordinatesPalette::languageChange() {
    CoordinatesPaletteUI::languageChange();
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->setWindowTitle(windowTitle());
    refresh();
}

void CoordinatesPalette::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    CoordinatesPaletteUI::changeEvent(event);
}

bool CoordinatesPalette::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr) return CoordinatesPaletteUI::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) return filterLineUndoShortcut(field, event);
    if (event->type() != QEvent::KeyPress) return CoordinatesPaletteUI::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Tab goes round the three fields, X to Y to Z and back to X, and selects the content so that
    // typing replaces it. Returning true keeps Qt from moving the focus on to the buttons.
    if (key->key() == Qt::Key_Tab) {
        QLineEdit* next = field == coordinatesEditX ? coordinatesEditY
                          : field == coordinatesEditY ? coordinatesEditZ
                                                      : coordinatesEditX;
        next->setFocus(Qt::TabFocusReason);
        next->selectAll();
        return true;
    }
    // Enter acts for whichever button is enabled, with commit tested first; this relies on refresh
    // disabling the button it hides. The key is swallowed even when neither can be used.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (coordinatesButtonCommit->isEnabled())
            sendCoordinates(0);
        else if (coordinatesButtonNew->isEnabled())
            sendCoordinates(1);
        return true;
    }
    return CoordinatesPaletteUI::eventFilter(watched, event);
}

namespace {

QWidget* makeCoordinatesPalette(QWidget* parent, const char* name, Qt::WindowFlags flags) {
    return new CoordinatesPalette(parent, name, flags);
}

// The cast holds because makeCoordinatesPalette, named in the same PaletteClass, creates the
// widget.
void bindCoordinatesPalette(QWidget* palette, sDEObject* object, sDEObject*) {
    static_cast<CoordinatesPalette*>(palette)->setTarget(object);
}

int refreshCoordinatesPalette(QWidget* palette, sDEObject*) {
    static_cast<CoordinatesPalette*>(palette)->refresh();
    return 1;
}

// Through these three functions the shared palette code creates, binds and refreshes the widget
// without knowing its class.
const PaletteClass kCoordinatesPaletteClass{kSource,
                                            DE_ID_COORDINATES_PALETTE,
                                            "CoordinatesPaletteDock",
                                            "CoordinatesPalette",
                                            "CoordinatesPalette",
                                            u"rep->coordinatesPalette!=0",
                                            makeCoordinatesPalette,
                                            bindCoordinatesPalette,
                                            refreshCoordinatesPalette,
                                            true};

}  // namespace

int coordinates_palette_proc(sDEObject* object, int message, void* argument) {
    // This message is answered here without reaching paletteProc. repaint draws the fields at
    // once, whereas update would wait for the event loop, so the numbers keep up with an object
    // that is being dragged.
    if (object != nullptr && message == DE_ID_NOTIFY_SUBJECT_VALUE_CHANGED) {
        auto* palette = static_cast<CoordinatesPalette*>(paletteOf(object, DE_ID_COORDINATES_PALETTE));
        if (DEFailsHere(palette != nullptr ? 1 : 0, kSource, __LINE__, u"rep->coordinatesPalette!=0")) return -1;
        palette->refresh();
        for (QLineEdit* field : {palette->coordinatesEditX, palette->coordinatesEditY, palette->coordinatesEditZ})
            field->repaint();
        return 1;
    }
    // Hiding ends the observation of subjects, so a hidden palette is not refreshed for their
    // changes; the message still goes on to paletteProc.
    if (object != nullptr && message == DE_ID_HIDE_WINDOW) DEUnregisterObserverInAllSubjects(object);
    return paletteProc(kCoordinatesPaletteClass, baseProc, object, message, argument);
}

// baseProc is handed over by address to receive the base class procedure. coordinates_palette_proc
// passes it on, so registration must come before the first message.
bool register_coordinates_palette() {
    return registerPalette(DE_ID_COORDINATES_PALETTE, coordinates_palette_proc, &baseProc, kSource);
}

}  // namespace deqt
