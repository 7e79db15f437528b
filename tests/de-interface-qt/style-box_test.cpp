// The palette pattern (docks, tool windows, binding, destruction) and the
// style box: loading a selection, applying, hover previews and their
// recovery, the lock box and the embedded box of the settings dialog.
#include "style-box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QToolButton>

#include "PaletteScene.h"
#include "color-box.h"
#include "color-picker.h"
#include "palette-window.h"

namespace style_box_test {

namespace {

using ovxtest::PaletteSceneLog;

// Adds to the palette scene what the style box reads: the choice menus, the members behind the
// choices and the two lock commands.
class StyleBoxPalette : public ovxtest::PaletteScene {
protected:
    void SetUp() override {
        PaletteScene::SetUp();
        // A menu item "x_menu" stands for the member "x". The last item has no such member, so the
        // combo gets three entries out of four.
        addMenu(u"style_point_style_menu", {u"no_point_style_menu", u"sphere_point_style_menu", u"cube_point_style_menu",
                                            u"unknown_point_style_menu"});
        // Kept in menu order, so styles[i] is the value behind index i of the point style combo.
        for (const char16_t* choice : {u"no_point_style", u"sphere_point_style", u"cube_point_style"}) styles.push_back(addInt(application, choice, 1));
        addMenu(u"style_curve_style_menu", {u"solid_curve_style_menu"});
        addInt(application, u"solid_curve_style", 1);
        lockItem = DECreateObject(DE_ID_MENU, application, nullptr);
        name(lockItem, u"context_lock_menu");
        unlockItem = DECreateObject(DE_ID_MENU, application, nullptr);
        name(unlockItem, u"context_unlock_menu");
    }
    // A style box made by its engine class in the main window's dock.
    deqt::StyleBox* makeBox() {
        // The main window must exist before the style box is created, since a box made without one
        // becomes a tool window of its own instead of sitting in a dock.
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        styleBoxObject = DECreateObject(DE_ID_STYLE_BOX, application, application);
        auto* box = static_cast<deqt::StyleBox*>(deqt::paletteOf(styleBoxObject, DE_ID_STYLE_BOX));
        EXPECT_NE(box, nullptr);
        return box;
    }
    // Makes the box load the current selection, which the scene answers from the log. Tests change
    // log.selection first and then call this.
    void refresh() { EXPECT_GE(DEProcessMessage(styleBoxObject, DE_ID_REFRESH_WINDOW, nullptr), 0); }
    // Returns the messages and empties the log by the swap, so each check sees just what happened
    // since the one before.
    static std::vector<int> take(std::vector<int>& messages) {
        std::vector<int> taken;
        taken.swap(messages);
        return taken;
    }

    std::vector<sDEObject*> styles;
    sDEObject* lockItem = nullptr;
    sDEObject* unlockItem = nullptr;
    sDEObject* styleBoxObject = nullptr;
};

// The two messages a preview sends to the document: one shows the hovered attributes, the other
// takes them back.
constexpr int kPreview = DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO;
constexpr int kRecover = DE_ID_RECOVER_LAST_DOCUMENT_STATE;

// Follows the two palettes through their three situations: docked in a main window, left behind
// when that window goes, and made without one.
TEST_F(StyleBoxPalette, PalettesSitHiddenInRightDocksOrInToolWindows) {
    mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
    sDEObject* styleBox = DECreateObject(DE_ID_STYLE_BOX, application, application);
    sDEObject* viewPalette = DECreateObject(DE_ID_VIEW_PALETTE, application, application);
    ASSERT_NE(styleBox, nullptr);
    ASSERT_NE(viewPalette, nullptr);
    QWidget* box = deqt::paletteOf(styleBox, DE_ID_STYLE_BOX);
    QWidget* palette = deqt::paletteOf(viewPalette, DE_ID_VIEW_PALETTE);
    ASSERT_NE(box, nullptr);
    auto* main = qobject_cast<QMainWindow*>(box->window());
    ASSERT_NE(main, nullptr);
    struct Case {
        QWidget* widget;
        const char* dock;
        const char* name;
    };
    for (const Case& c : {Case{box, "Styles", "StyleBoxUI"}, Case{palette, "ViewPaletteDock", "ViewPalette"}}) {
        auto* dock = qobject_cast<QDockWidget*>(c.widget->parentWidget());
        ASSERT_NE(dock, nullptr) << c.dock;
        EXPECT_EQ(dock->objectName(), QString(c.dock));
        EXPECT_EQ(c.widget->objectName(), QString(c.name));
        EXPECT_EQ(main->dockWidgetArea(dock), Qt::RightDockWidgetArea);
        EXPECT_TRUE(dock->isHidden());
        // The dock is as wide as the form needs, never clipping it.
        EXPECT_GE(dock->minimumWidth(), 270);
        EXPECT_EQ(dock->windowTitle(), c.widget->windowTitle());
    }
    // A dock inside a hidden window would not count as visible, so the main window is shown first.
    // The palette then still reports 0, because its own dock is hidden until DE_ID_SHOW_WINDOW.
    main->show();
    EXPECT_EQ(DEProcessMessage(styleBox, DE_ID_IS_WINDOW_SHOWN, nullptr), 0);
    ASSERT_EQ(DEProcessMessage(styleBox, DE_ID_SHOW_WINDOW, nullptr), 1);
    EXPECT_EQ(DEProcessMessage(styleBox, DE_ID_IS_WINDOW_SHOWN, nullptr), 1);

    // The main window takes its docks with it: the palettes forget them.
    DEDestroyObject(mainWindow);
    mainWindow = nullptr;
    // Docks released through deleteLater go away at this point; no event loop runs that would do
    // it.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(deqt::paletteOf(styleBox, DE_ID_STYLE_BOX), nullptr);
    // The engine object outlives its widget, so a message to it must be refused with -1 instead of
    // reaching a deleted box.
    EXPECT_EQ(DEProcessMessage(styleBox, DE_ID_REFRESH_WINDOW, nullptr), -1);
    DEDestroyObject(styleBox);
    DEDestroyObject(viewPalette);

    // Without a main window: hidden tool windows of their own.
    sDEObject* floatingBox = DECreateObject(DE_ID_STYLE_BOX, application, application);
    sDEObject* floatingPalette = DECreateObject(DE_ID_VIEW_PALETTE, application, application);
    for (auto [object, classId, name] : {std::tuple{floatingBox, DE_ID_STYLE_BOX, "Styles"},
                                         std::tuple{floatingPalette, DE_ID_VIEW_PALETTE, "ViewPalette"}}) {
        QWidget* widget = deqt::paletteOf(object, classId);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(widget->isWindow());
        // The names move: docked, the dock is called "Styles" and the box "StyleBoxUI", while a
        // floating box carries "Styles" itself.
        EXPECT_EQ(widget->objectName(), QString(name));
        EXPECT_EQ(widget->windowType(), Qt::Tool);
        EXPECT_TRUE(widget->isHidden());
    }
    DEDestroyObject(floatingBox);
    // Without a parent window no palette is made.
    sDEObject* orphan = DECreateObject(DE_ID_STYLE_BOX, application, nullptr);
    EXPECT_TRUE(orphan == nullptr || deqt::paletteOf(orphan, DE_ID_STYLE_BOX) == nullptr);
}

TEST_F(StyleBoxPalette, ASelectionLoadsIntoTheWidgets) {
    deqt::StyleBox* box = makeBox();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->comboBoxPointStyle->count(), 3);  // the item without a member is skipped
    EXPECT_EQ(box->comboBoxCurveRadius->count(), 0);  // no menu: empty

    // Nothing selected: every attribute disabled, the lock box unchecked.
    refresh();
    EXPECT_FALSE(box->comboBoxPointStyle->isEnabled());
    EXPECT_FALSE(box->buttonPointColor->isEnabled());
    EXPECT_FALSE(box->checkBoxLock->isEnabled());
    EXPECT_FALSE(box->checkBoxLock->isChecked());

    auto& log = PaletteSceneLog::get();
    // Turns the scene's answer on, so the next refresh gets log.selection instead of "nothing
    // selected".
    log.selectionAnswer = 1;
    // The mask decides what is enabled. 0x1 is the point style and 0x8000 the hidden parts box;
    // 0x4, the point colour, is missing, so its button stays disabled.
    log.selection.mask = 0x1 | 0x8000;
    log.selection.pointStyle = styles[2];
    log.selection.gstate = 0;                                // not all of them hide their hidden parts
    log.selection.gstateUnion = DE_GSTATE_NO_HIDDEN;  // some do
    log.selection.selectedUnlockedCount = 1;
    // One locked and one unlocked object make the lock box partly checked.
    log.selection.selectedLockedCount = 1;
    refresh();
    EXPECT_EQ(box->comboBoxPointStyle->currentIndex(), 2);
    EXPECT_TRUE(box->comboBoxPointStyle->isEnabled());
    EXPECT_FALSE(box->buttonPointColor->isEnabled());
    EXPECT_TRUE(box->checkBoxGStateHiddenParts->isTristate());
    EXPECT_EQ(box->checkBoxGStateHiddenParts->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(box->checkBoxLock->isEnabled());
    EXPECT_EQ(box->checkBoxLock->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(log.applicationMessages.empty()) << "loading applies nothing";

    // A value outside the choices leaves the combo where it was.
    log.selection.pointStyle = addInt(application, u"", 9);
    // Two locked and no unlocked objects: the lock box loses its third state and is simply
    // checked.
    log.selection.selectedUnlockedCount = 0;
    log.selection.selectedLockedCount = 2;
    refresh();
    EXPECT_EQ(box->comboBoxPointStyle->currentIndex(), 2);
    // The attribute is still in the mask, so the combo can be used although its value matches no
    // entry.
    EXPECT_TRUE(box->comboBoxPointStyle->isEnabled());
    EXPECT_FALSE(box->checkBoxLock->isTristate());
    EXPECT_TRUE(box->checkBoxLock->isChecked());

    // Objects that cannot be locked leave the lock box disabled and unchecked.
    log.selection.selectedLockedCount = 0;
    refresh();
    EXPECT_FALSE(box->checkBoxLock->isEnabled());
    EXPECT_FALSE(box->checkBoxLock->isChecked());
}

TEST_F(StyleBoxPalette, CheckingAMixedHiddenPartsBoxDrawsThemAndApplies) {
    deqt::StyleBox* box = makeBox();
    auto& log = PaletteSceneLog::get();
    log.selectionAnswer = 1;
    log.selection.mask = 0x8000;
    // Flag 0x4 is in both fields, so all objects have it. DE_GSTATE_NO_HIDDEN is in the union
    // alone, so some have it and some do not, which is the mixed state.
    log.selection.gstate = 0x4;
    log.selection.gstateUnion = 0x4 | DE_GSTATE_NO_HIDDEN;
    refresh();
    ASSERT_EQ(box->checkBoxGStateHiddenParts->checkState(), Qt::PartiallyChecked);
    box->checkBoxGStateHiddenParts->click();  // no change -> on
    ASSERT_EQ(log.applied.size(), 1u);
    // A checked box means hidden parts are drawn, so DE_GSTATE_NO_HIDDEN goes from the union as
    // well. The unrelated flag 0x4 survives in both fields, and DE_GSTATE_DEFINED is added to
    // gstate.
    EXPECT_EQ(log.applied[0].gstate, 0x4 | DE_GSTATE_DEFINED);
    EXPECT_EQ(log.applied[0].gstateUnion, 0x4u);
    EXPECT_TRUE(log.documentMessages.empty()) << "an apply goes through the application";
}

TEST_F(StyleBoxPalette, TheLockBoxRunsTheLockCommands) {
    deqt::StyleBox* box = makeBox();
    auto& log = PaletteSceneLog::get();
    log.selectionAnswer = 1;
    // Two unlocked objects leave the box unchecked, so the click checks it and has to run the lock
    // command.
    log.selection.selectedUnlockedCount = 2;
    refresh();
    box->checkBoxLock->click();
    ASSERT_EQ(log.menusActivated, std::vector<sDEObject*>{lockItem});
    EXPECT_EQ(log.applied.size(), 1u) << "the command answered 1";
    // From here on the scene refuses commands. The selection is now fully locked, so the next
    // click unchecks the box and must reach the unlock item, but without a second apply.
    log.menuAnswer = 0;
    log.selection.selectedUnlockedCount = 0;
    log.selection.selectedLockedCount = 2;
    refresh();
    box->checkBoxLock->click();
    EXPECT_EQ(log.menusActivated.back(), unlockItem);
    EXPECT_EQ(log.applied.size(), 1u) << "a refused command applies nothing";
}

TEST_F(StyleBoxPalette, HoveringPreviewsAndEachPreviewIsTakenBackBeforeTheNext) {
    deqt::StyleBox* box = makeBox();
    auto& log = PaletteSceneLog::get();
    log.selectionAnswer = 1;
    log.selection.mask = 0x1;
    log.selection.pointStyle = styles[0];
    refresh();
    QComboBox* combo = box->comboBoxPointStyle;
    // The signals stand in for the mouse moving over an open list. The first preview has nothing
    // to take back; each later one recovers first, or the changes would pile up in the document.
    // Entry 0 is the current value and is previewed all the same.
    emit combo->highlighted(1);
    emit combo->highlighted(2);
    emit combo->highlighted(0);
    EXPECT_EQ(take(log.documentMessages), (std::vector<int>{kPreview, kRecover, kPreview, kRecover, kPreview}));
    ASSERT_EQ(log.previews.size(), 3u);
    EXPECT_EQ(log.previews[0].pointStyle, styles[1]);
    EXPECT_EQ(log.previews[1].pointStyle, styles[2]);
    EXPECT_EQ(box->values().pointStyle, styles[0]) << "a preview keeps the record";
    EXPECT_TRUE(box->isPreviewActive());

    // Choosing: one recovery, then the apply through the application.
    combo->setCurrentIndex(2);
    emit combo->activated(2);
    EXPECT_EQ(take(log.documentMessages), std::vector<int>{kRecover});
    ASSERT_EQ(log.applied.size(), 1u);
    EXPECT_EQ(log.applied[0].pointStyle, styles[2]);
    EXPECT_FALSE(box->isPreviewActive());

    // A list dismissed without a choice takes its preview back.
    emit combo->highlighted(1);
    // Closing the list is the one sign that the user gave up, so this is where the preview has to
    // end.
    combo->hidePopup();
    EXPECT_EQ(take(log.documentMessages), (std::vector<int>{kPreview, kRecover}));
    // So does a refresh arriving during a preview, before loading.
    emit combo->highlighted(1);
    refresh();
    EXPECT_EQ(take(log.documentMessages), (std::vector<int>{kPreview, kRecover}));
    EXPECT_FALSE(box->isPreviewActive());
    EXPECT_EQ(log.applied.size(), 1u);
}

TEST_F(StyleBoxPalette, TheColourPopupPreviewsAndEscapeRestoresTheFigure) {
    // Gives the application the colours that the picker offers; without them the button opens
    // none.
    addPalette(6);
    deqt::StyleBox* box = makeBox();
    auto& log = PaletteSceneLog::get();
    log.selectionAnswer = 1;
    log.selection.mask = 0x4;
    refresh();
    ASSERT_TRUE(box->buttonPointColor->isEnabled());

    // Hover one colour, then Escape.
    whenShown([this](QWidget* popup) {
        auto* picker = qobject_cast<deqt::ColorPicker*>(popup);
        ASSERT_NE(picker, nullptr);
        // The preview takes the colour that is current in the picker, so colour 3 is set before
        // the hover is announced.
        picker->setCurrentColor(paletteColor(3));
        emit picker->hovered(0);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(picker, &escape);
        // Closes the picker if the key press left it open, so that the signal below can return.
        if (picker->isVisible()) picker->close();
    });
    emit box->buttonPointColor->pressed();
    EXPECT_EQ(take(log.documentMessages), (std::vector<int>{kPreview, kRecover}));
    ASSERT_EQ(log.previews.size(), 1u);
    EXPECT_EQ(log.previews[0].pointColor, paletteColor(3));
    EXPECT_TRUE(log.applied.empty());

    // A chosen colour is applied.
    whenShown([this](QWidget* popup) {
        auto* picker = qobject_cast<deqt::ColorPicker*>(popup);
        ASSERT_NE(picker, nullptr);
        picker->setCurrentColor(paletteColor(4));
        // A pick comes from the colour box inside the picker, not from the picker itself.
        emit picker->box()->picked(0);
    });
    emit box->buttonPointColor->pressed();
    // One apply in all, so the round ended by Escape added none.
    ASSERT_EQ(log.applied.size(), 1u);
    EXPECT_EQ(log.applied[0].pointColor, paletteColor(4));
}

TEST_F(StyleBoxPalette, WithoutADefaultPaletteTheColourButtonOnlyEndsAPreview) {
    deqt::StyleBox* box = makeBox();
    auto& log = PaletteSceneLog::get();
    log.selectionAnswer = 1;
    // Enables both the point style combo and the colour button, so that a preview from one can be
    // ended by the other.
    log.selection.mask = 0x4 | 0x1;
    refresh();
    emit box->comboBoxPointStyle->highlighted(1);
    // There are no colours to offer, so nothing is previewed or applied, but pressing the button
    // still takes back the open preview of the combo.
    emit box->buttonPointColor->pressed();
    EXPECT_EQ(take(log.documentMessages), (std::vector<int>{kPreview, kRecover}));
    EXPECT_TRUE(log.applied.empty());
}

TEST_F(StyleBoxPalette, AnEmbeddedBoxOnlyReportsItsValues) {
    deqt::StyleBox box;
    // No target object means the embedded form used by the settings dialog. The application is
    // still passed, as the source of the menus and their members.
    box.setTarget(nullptr, application);
    std::vector<DEGraphicAttributesInfo> reported;
    // Copies the record, because the pointer is only sure to be valid while the signal is being
    // handled.
    QObject::connect(&box, &deqt::StyleBox::valuesChanged, [&](const DEGraphicAttributesInfo* info) { reported.push_back(*info); });
    DEGraphicAttributesInfo style{};
    style.mask = 0x1 | 0x8000;
    style.pointStyle = styles[0];
    style.gstate = DE_GSTATE_DEFINED;
    style.gstateUnion = DE_GSTATE_DEFINED;
    box.setValues(&style);
    // isVisible is false for children of a hidden window, so the box has to be shown for the
    // visibility checks to mean something.
    box.show();
    EXPECT_FALSE(box.checkBoxLock->isVisible());
    emit box.comboBoxPointStyle->highlighted(1);
    box.comboBoxPointStyle->setCurrentIndex(1);
    emit box.comboBoxPointStyle->activated(1);
    box.checkBoxGStateHiddenParts->click();
    auto& log = PaletteSceneLog::get();
    EXPECT_TRUE(log.documentMessages.empty());
    EXPECT_TRUE(log.applicationMessages.empty());
    // Two reports, from the choice and from the click. Loading values and hovering over an entry
    // report nothing.
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].pointStyle, styles[1]);
    // The flag is the opposite of the box: it is set when hidden parts are not drawn.
    EXPECT_EQ(reported[1].gstate & DE_GSTATE_NO_HIDDEN, box.checkBoxGStateHiddenParts->isChecked() ? 0 : DE_GSTATE_NO_HIDDEN);

    // Unavailable attributes hide when asked to.
    box.setHideUnavailable(true);
    // The mask of the loaded style has 0x1 but not 0x4, so the colour button goes and the point
    // style combo stays.
    EXPECT_FALSE(box.buttonPointColor->isVisible());
    EXPECT_TRUE(box.comboBoxPointStyle->isVisible());
}

}  // namespace

}  // namespace style_box_test
