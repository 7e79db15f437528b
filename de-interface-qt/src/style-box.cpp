// The style box form, its behaviour and the style_box palette class.
#include "style-box.h"

#include <ovxinterface/DEMenus.h>

#include <QApplication>
#include <QCheckBox>
#include <QDockWidget>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <algorithm>

#include "ModuleIds.h"
#include "QtUtils.h"
#include "color-picker.h"
#include "palette-window.h"

namespace deqt {

namespace {

// Builds the style form, links its widgets to the fields of one graphic attributes record and
// registers the palette that shows it. setTarget fills tables that pair a widget with a field of
// values_ and a mask bit; setValues loads a record through these tables, and slots write a choice
// back through them before calling apply. Hovering over a colour or a combo item sends a trial
// record to the active document, which endPreview takes back before the next trial, the final
// change or a reload. setTarget must run first, and ready_ keeps loading from being taken as
// editing.
const DEWChar* const kSource = u"style-box";

// register_style_box hands the address of this pointer to registerPalette, and style_box_proc
// passes its value on with each message, so registration has to come first.
DEMessageProc baseProc = nullptr;

// Looks a key up in the "StyleBoxUI" translation context. Qt returns the key itself when no
// translation is loaded, so a raw key on the form means a missing entry. The combo items use
// another context, "deqt::StyleBox".
QString uiText(const char* key) { return QApplication::translate("StyleBoxUI", key); }

QFrame* sunkenLine(QWidget* parent, const char* name, QFrame::Shape shape) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A group header: a line, the group's label, a second line.
QFrame* groupHeader(QWidget* parent, const char* name, const char* firstLine, const char* labelName, const char* secondLine,
                    QLabel** label, QFrame** first, QFrame** second) {
    // The group frame is the parent of the label and both lines, so hiding or disabling the frame
    // takes them along. The three are also handed back through the pointers because the form keeps
    // them as separate members.
    auto* group = new QFrame(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    *first = sunkenLine(group, firstLine, QFrame::HLine);
    (*first)->setMaximumWidth(15);
    *label = new QLabel(group);
    (*label)->setObjectName(QString::fromLatin1(labelName));
    *second = sunkenLine(group, secondLine, QFrame::HLine);
    row->addWidget(*first);
    row->addWidget(*label);
    // The stretch of 1 gives the second line all the width that is left, while the first stays at
    // 15 pixels or less, so the label sits near the left edge.
    row->addWidget(*second, 1);
    return group;
}

QToolButton* colorButton(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(24, 16);
    return button;
}

StyleComboBox* styleCombo(QWidget* parent, const char* name) {
    auto* combo = new StyleComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    // Without a focus policy the combo does not take the keyboard from the window the user is
    // working in.
    combo->setFocusPolicy(Qt::NoFocus);
    return combo;
}

QCheckBox* checkBox(QWidget* parent, const char* name) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

QIcon swatchIcon(sDEObject* color, QAbstractButton* button) {
    // Leaves a margin of two pixels on each side: a 24 by 16 colour button gets a 20 by 12 swatch.
    // The lower bounds of 8 and 6 keep the size positive for a button that has almost no room.
    const QSize size = button->contentsRect().size() - QSize(4, 4);
    return QIcon(colorSwatch(color, std::max(size.width(), 8), std::max(size.height(), 6)));
}

// The choices of a combo: the members of the owner that the menu's items
// name (each item's name without "_menu"); items without one are skipped.
std::vector<sDEObject*> choicesOfMenu(sDEObject* owner, const QString& menuName) {
    std::vector<sDEObject*> choices;
    sDEObject* menu = namedMember(owner, menuName);
    if (DEQT_FAILS(kSource, menu != 0)) return choices;
    const int n = DEGetAttributeSize(menu, DE_ID_SUBMENUS);
    for (int i = 0; i < n; ++i) {
        sDEObject* item = DELookupAttributeElement(menu, DE_ID_SUBMENUS, i, 0, DE_ID_MENU);
        const DEWChar* name = item != nullptr ? DEGetString(DEGetID(item)) : nullptr;
        if (name == nullptr) continue;
        const QString itemName = QString::fromUtf16(name);
        // Five is the length of "_menu": "solid_menu" gives "solid". The ending itself is not
        // compared, five characters are simply cut, and a name of five or fewer would leave
        // nothing to look up.
        if (itemName.size() <= 5) continue;
        if (sDEObject* choice = namedMember(owner, itemName.left(itemName.size() - 5))) choices.push_back(choice);
    }
    return choices;
}

}  // namespace

// The signal is sent after the base class has closed the list, so a slot sees the combo with its
// popup already gone. StyleBox needs it to take back a preview when the list closes without a
// choice.
void StyleComboBox::hidePopup() {
    QComboBox::hidePopup();
    emit popupClosed();
}

StyleBoxUI::StyleBoxUI(QWidget* parent, const char* name, Qt::WindowFlags flags) : QWidget(parent, flags) {
    setObjectName(name != nullptr ? QString::fromLatin1(name) : QStringLiteral("StyleBoxUI"));
    setMinimumSize(270, 256);
    StyleBoxUILayout = new QGridLayout(this);
    StyleBoxUILayout->setObjectName(QStringLiteral("StyleBoxUILayout"));
    StyleBoxUILayout->setContentsMargins(5, 5, 5, 5);
    StyleBoxUILayout->setSpacing(6);
    // The form is held at the layout's size hint: the user cannot resize it, and it shrinks or
    // grows when widgets are hidden or shown.
    StyleBoxUILayout->setSizeConstraint(QLayout::SetFixedSize);

    mGroupPoint = groupHeader(this, "mGroupPoint", "line15_2_3", "mLabelPoint", "line2_2_3", &mLabelPoint, &line15_2_3, &line2_2_3);
    buttonPointColor = colorButton(this, "buttonPointColor");
    comboBoxPointSize = styleCombo(this, "comboBoxPointSize");
    comboBoxPointStyle = styleCombo(this, "comboBoxPointStyle");
    mGroupCurve = groupHeader(this, "mGroupCurve", "line15_2", "mLabelCurve", "line2_2", &mLabelCurve, &line15_2, &line2_2);
    buttonCurveColor = colorButton(this, "buttonCurveColor");
    comboBoxCurveRadius = styleCombo(this, "comboBoxCurveRadius");
    comboBoxCurveStyle = styleCombo(this, "comboBoxCurveStyle");
    mGroupSurface = groupHeader(this, "mGroupSurface", "line15", "mLabelSurface", "line2", &mLabelSurface, &line15, &line2);
    buttonSurfaceColor = colorButton(this, "buttonSurfaceColor");
    comboBoxSurfaceThickness = styleCombo(this, "comboBoxSurfaceThickness");
    comboBoxSurfaceStyle = styleCombo(this, "comboBoxSurfaceStyle");
    mGroupOther = groupHeader(this, "mGroupOther", "line15_2_2", "mLabelOther", "line2_2_2", &mLabelOther, &line15_2_2, &line2_2_2);
    buttonLabelColor = colorButton(this, "buttonLabelColor");
    buttonLabelFont = new QToolButton(this);
    buttonLabelFont->setObjectName(QStringLiteral("buttonLabelFont"));
    buttonLabelFont->setMinimumHeight(20);
    buttonLabelFont->setFocusPolicy(Qt::NoFocus);
    buttonLabelFont->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    line2_2_2_2 = sunkenLine(this, "line2_2_2_2", QFrame::HLine);
    checkBoxGStateHiddenParts = checkBox(this, "checkBoxGStateHiddenParts");
    checkBoxLock = checkBox(this, "checkBoxLock");

    // Four columns: the colour button stands in column 0, the size combo spans 1 and 2, and the
    // style combo takes 3. Headers, the separator and the check boxes span all four.
    QGridLayout* g = StyleBoxUILayout;
    g->addWidget(mGroupPoint, 0, 0, 1, 4);
    g->addWidget(buttonPointColor, 1, 0);
    g->addWidget(comboBoxPointSize, 1, 1, 1, 2);
    g->addWidget(comboBoxPointStyle, 1, 3);
    g->addWidget(mGroupCurve, 2, 0, 1, 4);
    g->addWidget(buttonCurveColor, 3, 0);
    g->addWidget(comboBoxCurveRadius, 3, 1, 1, 2);
    g->addWidget(comboBoxCurveStyle, 3, 3);
    g->addWidget(mGroupSurface, 4, 0, 1, 4);
    g->addWidget(buttonSurfaceColor, 5, 0);
    g->addWidget(comboBoxSurfaceThickness, 5, 1, 1, 2);
    g->addWidget(comboBoxSurfaceStyle, 5, 3);
    g->addWidget(mGroupOther, 6, 0, 1, 4);
    g->addWidget(buttonLabelColor, 7, 0);
    g->addWidget(buttonLabelFont, 7, 1, 1, 3);
    g->addWidget(line2_2_2_2, 8, 0, 1, 4);
    g->addWidget(checkBoxGStateHiddenParts, 9, 0, 1, 4);
    g->addWidget(checkBoxLock, 10, 0, 1, 4);
    // A virtual call made in a constructor cannot reach the override in StyleBox, and the
    // qualified name makes that plain. StyleBox::setTarget calls the override later, once the
    // combo tables exist.
    StyleBoxUI::languageChange();
}

void StyleBoxUI::languageChange() {
    setWindowTitle(uiText("style_dialog_title_string"));
    mLabelPoint->setText(uiText("style_point_group_string"));
    buttonPointColor->setToolTip(uiText("style_point_color_menu_string"));
    comboBoxPointSize->setToolTip(uiText("style_point_size_menu_string"));
    comboBoxPointStyle->setToolTip(uiText("style_point_style_menu_string"));
    mLabelCurve->setText(uiText("style_curve_group_string"));
    buttonCurveColor->setToolTip(uiText("style_curve_color_menu_string"));
    comboBoxCurveRadius->setToolTip(uiText("style_curve_radius_menu_string"));
    comboBoxCurveStyle->setToolTip(uiText("style_curve_style_menu_string"));
    mLabelSurface->setText(uiText("style_surface_group_string"));
    buttonSurfaceColor->setToolTip(uiText("style_surface_color_menu_string"));
    comboBoxSurfaceThickness->setToolTip(uiText("style_surface_thickness_menu_string"));
    comboBoxSurfaceStyle->setToolTip(uiText("style_surface_style_menu_string"));
    mLabelOther->setText(uiText("style_label_group_string"));
    buttonLabelColor->setToolTip(uiText("style_label_color_menu_string"));
    buttonLabelFont->setToolTip(uiText("style_label_font_menu_string"));
    // A check box would read an ampersand in its text as a shortcut mark, so the menu strings lose
    // theirs here.
    checkBoxGStateHiddenParts->setText(stripAmpersands(uiText("style_render_hidden_parts_menu_string")));
    checkBoxLock->setText(stripAmpersands(uiText("style_locked_string")));
}

StyleBox::StyleBox(QWidget* parent, const char* name, Qt::WindowFlags flags) : StyleBoxUI(parent, name, flags) {}

StyleBox::~StyleBox() = default;

// Call this once per box, before any record is loaded: a second call would append a second set of
// entries and connect the slots again. The entries hold addresses inside values_, so a record must
// be copied into values_ and never replace it by another object.
void StyleBox::setTarget(sDEObject* object, sDEObject* owner) {
    object_ = object;
    owner_ = owner;
    DEGraphicAttributesInfo& v = values_;
    colors_.push_back({buttonPointColor, mGroupPoint, &v.pointColor, 0x4});
    colors_.push_back({buttonCurveColor, mGroupCurve, &v.curveColor1, 0x20});
    colors_.push_back({buttonSurfaceColor, mGroupSurface, &v.surfaceColor1, 0x200});
    // This colour has no companion, because the header of its group follows the availability of
    // the font entry in setValues.
    colors_.push_back({buttonLabelColor, nullptr, &v.labelColor, 0x4000});
    struct ComboRow {
        QComboBox* combo;
        sDEObject** field;
        unsigned mask;
        const char* menu;
    };
    const ComboRow comboRows[] = {
        {comboBoxPointStyle, &v.pointStyle, 0x1, "style_point_style_menu"},
        {comboBoxCurveStyle, &v.curveStyle, 0x8, "style_curve_style_menu"},
        {comboBoxSurfaceStyle, &v.surfaceStyle, 0x80, "style_surface_style_menu"},
        {comboBoxPointSize, &v.pointSize, 0x2, "style_point_size_menu"},
        {comboBoxCurveRadius, &v.curveRadius, 0x10, "style_curve_radius_menu"},
        {comboBoxSurfaceThickness, &v.surfaceThickness, 0x100, "style_surface_thickness_menu"},
    };
    // A row whose menu does not exist still gets its table entry, so setValues can disable the
    // combo, but its signals stay unconnected. A menu that exists but yields no choices is
    // connected like the others.
    for (const ComboRow& row : comboRows) {
        combos_.push_back({choicesOfMenu(owner, QString::fromLatin1(row.menu)), row.combo, row.field, row.mask});
        if (combos_.back().choices.empty() && namedMember(owner, QString::fromLatin1(row.menu)) == nullptr) continue;
        connect(row.combo, &QComboBox::activated, this, &StyleBox::comboActivated);
        // Previews need an engine object, since preview returns at once without one. An embedded
        // box therefore leaves the hover and close signals alone.
        if (object != nullptr) {
            connect(row.combo, &QComboBox::highlighted, this, &StyleBox::comboHighlighted);
            connect(static_cast<StyleComboBox*>(row.combo), &StyleComboBox::popupClosed, this, &StyleBox::comboClosed);
        }
    }
    fonts_.push_back(FontEntry{{}, buttonLabelFont, &v.labelFont, 0x2000});
    // The bit says that hidden parts are not drawn, while the box says that they are, hence the
    // inverted flag: a checked box stands for a cleared bit.
    checks_.push_back({checkBoxGStateHiddenParts, &v.gstate, 0x8000, DE_GSTATE_NO_HIDDEN, &v.gstateUnion, true});
    // Colour buttons react to the press, so the picker opens while the mouse button is still down;
    // buttonColor has to undo that state. The font button waits for the full click.
    for (ColorEntry& entry : colors_) connect(entry.button, &QAbstractButton::pressed, this, &StyleBox::buttonColor);
    for (FontEntry& entry : fonts_) connect(entry.button, &QAbstractButton::clicked, this, &StyleBox::buttonFont);
    for (CheckEntry& entry : checks_) connect(entry.box, &QCheckBox::stateChanged, this, &StyleBox::checkBoxStateChanged);
    connect(checkBoxLock, &QCheckBox::stateChanged, this, &StyleBox::checkBoxStateChanged);
    // The order matters: languageChange fills the combos with their items, and setValues then
    // selects among them. Loading null leaves the box disabled until a first record arrives.
    languageChange();
    setValues(nullptr);
}

void StyleBox::languageChange() {
    for (ComboEntry& entry : combos_) {
        // clear drops the current index, so it is saved first and restored after the items are
        // back. Neither step emits activated, which Qt sends for choices of the user, so a change
        // of language does not call apply.
        const int current = entry.combo->currentIndex();
        entry.combo->clear();
        for (sDEObject* choice : entry.choices) {
            const DEWChar* name = choice != nullptr ? DEGetString(DEGetID(choice)) : nullptr;
            const QByteArray key = name != nullptr ? (QString::fromUtf16(name) + QStringLiteral("_menu_string")).toUtf8() : QByteArray();
            // A choice without a name still gets an empty item. Item i of the combo has to stand
            // for choices[i], because the slots use the combo's index directly on that vector.
            entry.combo->addItem(name != nullptr ? stripAmpersands(QApplication::translate("deqt::StyleBox", key.constData())) : QString());
        }
        entry.combo->setCurrentIndex(current < entry.combo->count() ? current : -1);
    }
    StyleBoxUI::languageChange();
    // The base class has just set the translated title on this widget; a dock around it draws its
    // own title and needs a copy.
    if (auto* dock = qobject_cast<QDockWidget*>(parentWidget())) dock->setWindowTitle(windowTitle());
}

void StyleBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) languageChange();
    StyleBoxUI::changeEvent(event);
}

// Disabling happens in both modes; visibility is touched only when unavailable widgets are to be
// hidden.
void StyleBox::showAvailable(QWidget* widget, bool available) {
    widget->setEnabled(available);
    if (hideUnavailable_) widget->setVisible(available);
}

void StyleBox::showFont(FontEntry& entry) {
    QAbstractButton* button = entry.button;
    if (entry.font->family != nullptr) {
        QFont font = fontFromFontInfo(entry.font);
        // The button shows the family in its own face but keeps its present text size, so a large
        // label font does not blow up the form. The real size appears in the text instead: family
        // "Arial" at 12 points reads "Arial 12".
        font.setPointSize(button->font().pointSize());
        button->setFont(font);
        const QString family = QString::fromUtf16(entry.font->family);
        button->setText(family.isEmpty() ? QString() : family + QString::asprintf(" %d", entry.font->pointSize));
    } else {
        button->setFont(this->font());
        button->setText(QString());
    }
}

void StyleBox::setValues(const DEGraphicAttributesInfo* info) {
    // A refresh while a preview shows takes the preview away first: the
    // record loaded must not be the previewed one, nor stay in the document.
    endPreview();
    ready_ = false;
    // The assignment keeps values_ at its address, so the field pointers in the tables stay valid.
    // Null loads an empty record, and the widgets end up unavailable.
    values_ = info != nullptr ? *info : DEGraphicAttributesInfo{};
    const unsigned mask = values_.mask;
    for (ColorEntry& entry : colors_) {
        entry.button->setIcon(swatchIcon(*entry.field, entry.button));
        showAvailable(entry.button, (mask & entry.mask) != 0);
        if (entry.companion != nullptr) showAvailable(entry.companion, (mask & entry.mask) != 0);
    }
    for (ComboEntry& entry : combos_) {
        if (*entry.field == nullptr) {
            entry.combo->setCurrentIndex(-1);
        } else {
            auto it = std::find(entry.choices.begin(), entry.choices.end(), *entry.field);
            if (it != entry.choices.end()) entry.combo->setCurrentIndex(static_cast<int>(it - entry.choices.begin()));
        }
        showAvailable(entry.combo, (mask & entry.mask) != 0);
    }
    bool allFonts = true;
    for (FontEntry& entry : fonts_) {
        // The family text of a record belongs to whoever made the record, so it is copied into the
        // entry's buffer and the font is pointed there. That pointer leads into an element of
        // fonts_, so the vector must not grow once a record has been loaded.
        entry.family.fill(0);
        if (entry.font->family != nullptr) copyWideString(entry.family.data(), static_cast<int>(entry.family.size()), entry.font->family);
        entry.font->family = entry.family.data();
        showFont(entry);
        showAvailable(entry.button, (mask & entry.mask) != 0);
        allFonts = allFonts && (mask & entry.mask) != 0;
    }
    for (CheckEntry& entry : checks_) {
        showAvailable(entry.box, (mask & entry.mask) != 0);
        // The common word tells that all selected objects have the bit, the union word that at
        // least one has it. If they differ, the selection is mixed and the box is half checked.
        // With the inverted entry, a bit set in neither word gives false != true, thus a checked
        // box.
        const bool all = (static_cast<unsigned>(*entry.common) & entry.bit) != 0;
        const bool any = (*entry.unionWord & entry.bit) != 0;
        if (info != nullptr && all != any) {
            entry.box->setTristate(true);
            entry.box->setCheckState(Qt::PartiallyChecked);
        } else {
            entry.box->setTristate(false);
            entry.box->setChecked(info != nullptr && all != entry.inverted);
        }
    }
    showAvailable(mLabelOther, allFonts);
    showAvailable(line2_2_2, allFonts);
    if (hideUnavailable_) mGroupOther->setVisible(allFonts);
    // An embedded box edits a default style and has no selection to lock. This early way out must
    // set ready_ too, or later edits would be ignored.
    if (object_ == nullptr) {
        checkBoxLock->hide();
        ready_ = true;
        return;
    }
    const int unlocked = info != nullptr ? values_.selectedUnlockedCount : 0;
    const int locked = info != nullptr ? values_.selectedLockedCount : 0;
    // Two unlocked and no locked objects leave the box unchecked, none unlocked and three locked
    // check it, and one of each gives the half checked state. Without a selection the box is
    // cleared and disabled.
    if (unlocked + locked >= 1) {
        checkBoxLock->setEnabled(true);
        if (unlocked > 0 && locked > 0) {
            checkBoxLock->setTristate(true);
            checkBoxLock->setCheckState(Qt::PartiallyChecked);
        } else {
            checkBoxLock->setTristate(false);
            checkBoxLock->setChecked(unlocked == 0);
        }
    } else {
        checkBoxLock->setTristate(false);
        checkBoxLock->setChecked(false);
        checkBoxLock->setEnabled(false);
    }
    ready_ = true;
}

void StyleBox::setHideUnavailable(bool hide) {
    hideUnavailable_ = hide;
    const DEGraphicAttributesInfo copy = values_;
    setValues(&copy);
}

sDEObject* StyleBox::activeDocument() const {
    sDEObject* document = nullptr;
    // The result is null without an owner and when the message fails; callers test for null before
    // they send anything.
    if (owner_ == nullptr || DEProcessMessage(owner_, DE_ID_GET_ACTIVE_DOCUMENT, &document) < 0) return nullptr;
    return document;
}

void StyleBox::apply() {
    if (!ready_) return;
    // The copy is taken before endPreview because restoring the document may lead to a refresh,
    // and setValues would then overwrite values_ and lose the user's choice.
    DEGraphicAttributesInfo copy = values_;
    endPreview();
    if (object_ != nullptr) DEProcessMessage(owner_, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &copy);
    // This is sent with or without an engine object, and it is the sole result of an embedded box.
    // The pointer leads to a local copy, so a slot must not keep it after returning.
    emit valuesChanged(&copy);
}

void StyleBox::preview() {
    if (!ready_ || object_ == nullptr) return;
    DEGraphicAttributesInfo copy = values_;
    // The previous trial is taken back before the next is sent, so trials do not pile up: hovering
    // over red and then blue shows blue applied to the original state. As in apply, the record is
    // copied first.
    endPreview();
    if (sDEObject* document = activeDocument()) {
        DEProcessMessage(document, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, &copy);
        // The flag is set only if there was a document to change; otherwise endPreview would ask
        // for a recovery with no trial to undo.
        previewActive_ = true;
    }
}

void StyleBox::endPreview() {
    if (!previewActive_) return;
    // The flag falls before the message goes out. If the recovery leads back to setValues, the
    // nested endPreview returns at once instead of recovering a second time.
    previewActive_ = false;
    if (object_ == nullptr) return;
    if (sDEObject* document = activeDocument()) DEProcessMessage(document, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr);
}

StyleBox::ColorEntry* StyleBox::colorEntryOf(QObject* button) {
    for (ColorEntry& entry : colors_)
        if (entry.button == button) return &entry;
    return nullptr;
}

StyleBox::ComboEntry* StyleBox::comboEntryOf(QObject* combo) {
    for (ComboEntry& entry : combos_)
        if (entry.combo == combo) return &entry;
    return nullptr;
}

// The slot finds its entry through sender(), so it works from a signal connection and not as a
// plain call.
void StyleBox::buttonColor() {
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (DEQT_FAILS(kSource, button != 0)) return;
    // The press is still in progress here. Raising the button and giving up its mouse grab lets
    // the picker receive the mouse, and the button does not stay sunken.
    button->setDown(false);
    button->releaseMouse();
    ColorEntry* entry = colorEntryOf(button);
    if (entry == nullptr) return;
    sDEObject* palette = namedMember(owner_, QStringLiteral("default_palette"));
    if (palette == nullptr) {
        endPreview();
        return;
    }
    // The button is passed as the picker's parent, and colorHovered relies on this to find the
    // entry that is being edited.
    ColorPicker picker(palette, *entry->field, button);
    connect(&picker, &ColorPicker::hovered, this, &StyleBox::colorHovered);
    const bool chosen = runColorPicker(picker, button);
    sDEObject* color = picker.currentColor();
    if (!chosen || color == nullptr) {
        // A cancelled picker may have left a hover preview in the document, so it is taken back;
        // values_ still holds the old colour.
        endPreview();
        return;
    }
    button->setIcon(swatchIcon(color, button));
    button->setEnabled(true);
    *entry->field = color;
    apply();
}

void StyleBox::colorHovered(unsigned int) {
    auto* picker = qobject_cast<ColorPicker*>(sender());
    if (DEQT_FAILS(kSource, picker != 0)) return;
    auto* button = qobject_cast<QAbstractButton*>(picker->parent());
    if (DEQT_FAILS(kSource, button != 0)) return;
    ColorEntry* entry = colorEntryOf(button);
    sDEObject* color = picker->currentColor();
    if (entry == nullptr || color == nullptr) return;
    // The hovered colour is in values_ only while preview copies the record. Putting the old one
    // back means that cancelling needs no repair of values_, just the endPreview in buttonColor.
    sDEObject* kept = *entry->field;
    *entry->field = color;
    preview();
    *entry->field = kept;
}

void StyleBox::buttonFont() {
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (DEQT_FAILS(kSource, button != 0)) return;
    button->setDown(false);
    button->releaseMouse();
    auto it = std::find_if(fonts_.begin(), fonts_.end(), [button](const FontEntry& e) { return e.button == button; });
    if (it == fonts_.end()) return;
    // The dialog gets a copy of the font description, with the entry's buffer for the family name
    // and that buffer's size of 1024 characters as the limit. On acceptance the description goes
    // back with its family still pointing into the buffer.
    FontDialogInfo info{*it->font, static_cast<int>(it->family.size())};
    info.font.family = it->family.data();
    const bool chosen = runFontDialog(&info, this);
    // The keyboard goes back to the document's view, as after every dialog:
    // the closed dialog leaves it to no window.
    if (sDEObject* document = activeDocument()) DEProcessMessage(document, DE_ID_ACTIVATE_DOCUMENT, nullptr);
    if (!chosen) return;
    *it->font = info.font;
    showFont(*it);
    button->setEnabled(true);
    apply();
}

void StyleBox::comboActivated(int) {
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (DEQT_FAILS(kSource, combo != 0)) return;
    ComboEntry* entry = comboEntryOf(combo);
    if (DEQT_FAILS(kSource, entry != 0)) return;
    const int current = combo->currentIndex();
    // Without a valid item the field becomes null, which setValues in turn shows as no selection.
    // The bound on choices guards the index before it is used on the vector.
    const bool chosen = combo->isEnabled() && current >= 0 && current < static_cast<int>(entry->choices.size());
    *entry->field = chosen ? entry->choices[static_cast<size_t>(current)] : nullptr;
    apply();
}

void StyleBox::comboHighlighted(int index) {
    auto* combo = qobject_cast<QComboBox*>(sender());
    if (DEQT_FAILS(kSource, combo != 0)) return;
    ComboEntry* entry = comboEntryOf(combo);
    if (entry == nullptr || index < 0 || index >= static_cast<int>(entry->choices.size())) return;
    // Same pattern as in colorHovered: the item is put in for the length of one preview and the
    // former value returns, so moving through the list leaves values_ as it was.
    sDEObject* kept = *entry->field;
    *entry->field = entry->choices[static_cast<size_t>(index)];
    preview();
    *entry->field = kept;
}

// If an item was chosen, apply ends the preview as well. Either may come first, since the second
// call finds previewActive_ already cleared and does nothing.
void StyleBox::comboClosed() { endPreview(); }

void StyleBox::checkBoxStateChanged(int state) {
    auto* box = qobject_cast<QCheckBox*>(sender());
    if (DEQT_FAILS(kSource, box != 0)) return;
    // Loading a record moves the boxes: that is no choice of the user.
    if (!ready_ || state == Qt::PartiallyChecked) return;
    for (CheckEntry& entry : checks_) {
        if (entry.box != box) continue;
        // For the inverted entry, checking the box gives true != true, so the bit is cleared;
        // unchecking gives false != true, so it is set. Both words receive the same value, because
        // after the user's choice the state is no longer mixed.
        const bool set = (state == Qt::Checked) != entry.inverted;
        if (set) {
            *entry.common = static_cast<int>(static_cast<unsigned>(*entry.common) | entry.bit);
            *entry.unionWord |= entry.bit;
        } else {
            *entry.common = static_cast<int>(static_cast<unsigned>(*entry.common) & ~entry.bit);
            *entry.unionWord &= ~entry.bit;
        }
        *entry.common |= DE_GSTATE_DEFINED;
        apply();
        return;
    }
    if (box != checkBoxLock || object_ == nullptr) return;
    // Locking is not part of the record's fields: it runs through the owner's own menu items, as
    // if the user had picked one. Only a result of 1 is followed by apply.
    sDEObject* item = namedMember(owner_, state == Qt::Checked ? QStringLiteral("context_lock_menu") : QStringLiteral("context_unlock_menu"));
    if (item == nullptr) return;
    DEMenuActivationInfo activation{item, 0};
    if (DEProcessMessage(owner_, DE_ID_NOTIFY_MENU_ACTIVATED, &activation) == 1) apply();
}

namespace {

QWidget* makeStyleBox(QWidget* parent, const char* name, Qt::WindowFlags flags) { return new StyleBox(parent, name, flags); }

// The cast holds because makeStyleBox creates the widgets of this palette class, and both
// functions stand in the same table below.
void bindStyleBox(QWidget* palette, sDEObject* object, sDEObject* owner) { static_cast<StyleBox*>(palette)->setTarget(object, owner); }

int refreshStyleBox(QWidget* palette, sDEObject* object) {
    auto* box = static_cast<StyleBox*>(palette);
    // The record lives on the stack for this call alone, which is enough because setValues copies
    // it along with the font's family name. No document, or any result but 1, loads null and so
    // clears the box.
    DEGraphicAttributesInfo info{};
    sDEObject* document = activeDocumentOf(object);
    const bool selection = document != nullptr && DEProcessMessage(document, DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO, &info) == 1;
    box->setValues(selection ? &info : nullptr);
    box->update();
    return -2;
}

// style_box_proc hands this table to paletteProc, which gives the shared palette code its way to
// the three functions above.
const PaletteClass kStyleBoxClass{kSource,       DE_ID_STYLE_BOX, "Styles",        nullptr, "Styles", u"rep->styleBox!=0",
                                  makeStyleBox, bindStyleBox,    refreshStyleBox, false};

}  // namespace

int style_box_proc(sDEObject* object, int message, void* argument) {
    return paletteProc(kStyleBoxClass, baseProc, object, message, argument);
}

bool register_style_box() { return registerPalette(DE_ID_STYLE_BOX, style_box_proc, &baseProc, kSource); }

}  // namespace deqt
