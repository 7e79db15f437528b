// The view palette: the rotation choices and the slider, loading the active
// view, the boxes of text and net views, the background colour popup and
// hiding the palette while it shows the hidden layer.
#include "view-palette.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "PaletteScene.h"
#include "color-box.h"
#include "color-picker.h"
#include "palette-window.h"

namespace view_palette_test {

namespace {

using ovxtest::PaletteSceneLog;

// PaletteSceneLog serves both ways here: the tests set log.view to say what the active view looks
// like, and read the recorded messages to see what the palette sent.
class ViewPaletteTest : public ovxtest::PaletteScene {
protected:
    // The menu, the speeds and the view's state come before the palette, because the first test
    // reads its choices and slider position without a refresh.
    void SetUp() override {
        PaletteScene::SetUp();
        // The entries are out of order on purpose of the check: the sorted choices can then only
        // come from the palette, not from the menu.
        addMenu(u"document_view_auto_rotate_menu", {u"minus_one_menu", u"plus_two_menu", u"zero_menu", u"minus_two_menu",
                                                    u"plus_one_menu", u"no_value_menu"});
        // Keyed by value, so a test finds a speed's object by its number. Only these five keys may
        // be used: operator[] would quietly add a null object for another one.
        for (auto [key, value] : {std::pair{u"minus_one", -1.0}, std::pair{u"plus_two", 2.0}, std::pair{u"zero", 0.0},
                                  std::pair{u"minus_two", -2.0}, std::pair{u"plus_one", 1.0}})
            speeds[value] = addReal(key, value);
        // The sixth menu entry has a real without a value, so six entries must give five choices.
        sDEObject* noValue = DECreateObject(DE_ID_REAL, application, nullptr);
        name(noValue, u"no_value");
        auto& log = PaletteSceneLog::get();
        // Only the default layer is shown, so the box for the hidden layer starts unchecked and
        // its first click ticks it.
        log.view.attributes.layers[0] = defaultLayer;
        log.view.attributes.nLayers = 1;
        log.view.attributes.auto_rotate = speeds[0.0];
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        object = DECreateObject(DE_ID_VIEW_PALETTE, application, application);
        palette = static_cast<deqt::ViewPalette*>(deqt::paletteOf(object, DE_ID_VIEW_PALETTE));
        // A fatal failure in SetUp keeps the test body from running, so the tests use palette
        // without a check.
        ASSERT_NE(palette, nullptr);
    }
    // A change to the log reaches the palette only through this message, so it follows each change
    // of the view's state.
    int refresh() { return DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr); }

    std::map<double, sDEObject*> speeds;
    sDEObject* object = nullptr;
    deqt::ViewPalette* palette = nullptr;
};

TEST_F(ViewPaletteTest, SpeedsRunFromFastestToSlowestAlongTheSlider) {
    ASSERT_EQ(palette->choices().size(), 5) << "a speed without a value is dropped";
    // A slider position is an index into choices(): position 0 is speed 2, position 4 is speed -2.
    const double order[] = {2, 1, 0, -1, -2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(palette->choices()[i].object, speeds[order[i]]) << i;
    EXPECT_EQ(palette->sliderAutorotate->minimum(), 0);
    EXPECT_EQ(palette->sliderAutorotate->maximum(), 4);
    // Position 2 is speed 0, the rotation set in SetUp.
    EXPECT_EQ(palette->sliderAutorotate->value(), 2);

    auto& log = PaletteSceneLog::get();
    log.view.attributes.auto_rotate = speeds[-1.0];
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(palette->sliderAutorotate->value(), 3);
    // QSlider signals a changed value for a move made by code too, so loading position 3 could
    // otherwise be sent back as if the user had chosen it.
    EXPECT_TRUE(log.applicationMessages.empty()) << "a refresh sends nothing";
    // A rotation that is no choice leaves the slider.
    log.view.attributes.auto_rotate = addReal(u"other_speed", 7);
    // Speed 7 has a value but is not in the menu, so no position matches and 3 from the step
    // before remains.
    refresh();
    EXPECT_EQ(palette->sliderAutorotate->value(), 3);

    // Moving the slider sends the speed; releasing it records the state.
    palette->sliderAutorotate->setValue(0);
    // The slider stood at 3, so going to 0 is a real change; setting an equal value would signal
    // nothing.
    ASSERT_EQ(log.viewAttributes.size(), 1u);
    EXPECT_EQ(log.viewAttributes[0].auto_rotate, speeds[2.0]);
    // The request carries the rotation alone and lists no layers.
    EXPECT_EQ(log.viewAttributes[0].nLayers, 0);
    // setValue does not emit sliderReleased, so it is emitted by hand. The single entry expected
    // below also shows that the move itself recorded no state.
    emit palette->sliderAutorotate->sliderReleased();
    EXPECT_EQ(log.documentMessages, std::vector<int>{DE_ID_MARK_DOCUMENT_RECOVERY_STATE});

    // A view that cannot turn disables the slider.
    log.canAutoRotate = 0;
    refresh();
    EXPECT_FALSE(palette->sliderAutorotate->isEnabled());
    EXPECT_FALSE(palette->textAutorotate->isEnabled());
}

TEST_F(ViewPaletteTest, TheActiveViewLoadsAndTextOrNetViewsHaveNoLayerBoxes) {
    auto& log = PaletteSceneLog::get();
    // The box for the hidden layer follows from the layer list, while the one for locked objects
    // follows from the view's show_locked value.
    log.view.attributes.layers[1] = hiddenLayer;
    log.view.attributes.nLayers = 2;
    log.view.values.show_locked = true;
    refresh();
    EXPECT_TRUE(palette->isEnabled());
    EXPECT_TRUE(palette->checkBoxShowHidden->isChecked());
    EXPECT_TRUE(palette->checkBoxShowLocked->isChecked());
    EXPECT_TRUE(palette->checkBoxShowHidden->isEnabled());
    for (int classId : {DE_ID_TVIEW, DE_ID_GNETVIEW3}) {
        makeView(classId);
        refresh();
        EXPECT_FALSE(palette->checkBoxShowHidden->isEnabled()) << classId;
        EXPECT_FALSE(palette->checkBoxShowLocked->isEnabled()) << classId;
        // Only the two layer boxes depend on the kind of view; colour and rotation stay usable.
        EXPECT_TRUE(palette->buttonBackgroundColor->isEnabled()) << classId;
        EXPECT_TRUE(palette->sliderAutorotate->isEnabled()) << classId;
    }
    // No active document: the palette is disabled, both boxes unchecked.
    hasDocument = false;
    refresh();
    EXPECT_FALSE(palette->isEnabled());
    EXPECT_FALSE(palette->checkBoxShowHidden->isChecked());
    EXPECT_FALSE(palette->checkBoxShowLocked->isChecked());
    // Covers the four refreshes of this test: one for the first view, two in the loop and one
    // without a document.
    EXPECT_TRUE(log.applicationMessages.empty());
}

TEST_F(ViewPaletteTest, TheLayerBoxesGoThroughTheApplication) {
    // The box for locked objects works by activating the menu item of this name, unlike the other
    // box, which sends view attributes.
    sDEObject* showLocked = DECreateObject(DE_ID_MENU, application, nullptr);
    name(showLocked, u"context_show_locked_menu");
    refresh();
    auto& log = PaletteSceneLog::get();
    palette->checkBoxShowHidden->click();
    ASSERT_EQ(log.viewAttributes.size(), 1u);
    // The whole new list is sent, not just the added layer: one layer becomes two, with the
    // default layer still first.
    EXPECT_EQ(log.viewAttributes[0].nLayers, 2);
    EXPECT_EQ(log.viewAttributes[0].layers[0], defaultLayer);
    EXPECT_EQ(log.viewAttributes[0].layers[1], hiddenLayer);
    palette->checkBoxShowLocked->click();
    EXPECT_EQ(log.menusActivated, std::vector<sDEObject*>{showLocked});
    // One recovery state for each of the two clicks, whichever way the change was made.
    EXPECT_EQ(log.documentMessages, (std::vector<int>{DE_ID_MARK_DOCUMENT_RECOVERY_STATE, DE_ID_MARK_DOCUMENT_RECOVERY_STATE}));
}

TEST_F(ViewPaletteTest, HidingWhileShowingTheHiddenLayerHidesItAgainOnce) {
    QWidget* dock = palette->parentWidget();
    // A widget counts as visible only while its window is shown too, so the window comes first and
    // the events are pumped before the click.
    dock->window()->show();
    DEProcessMessage(object, DE_ID_SHOW_WINDOW, nullptr);
    ovxtest::pump(30);
    palette->checkBoxShowHidden->click();
    auto& log = PaletteSceneLog::get();
    // Drops the request of the click, so that the count below holds only what hiding sends.
    log.viewAttributes.clear();
    DEProcessMessage(object, DE_ID_HIDE_WINDOW, nullptr);
    // Exactly one request: unchecking the box while hiding must not send a second.
    ASSERT_EQ(log.viewAttributes.size(), 1u);
    EXPECT_EQ(log.viewAttributes[0].nLayers, 1);
    EXPECT_EQ(log.viewAttributes[0].layers[0], defaultLayer);
    // Null colour and rotation mean that the request is about the layers alone.
    EXPECT_EQ(log.viewAttributes[0].background_color, nullptr);
    EXPECT_EQ(log.viewAttributes[0].auto_rotate, nullptr);
    EXPECT_FALSE(palette->checkBoxShowHidden->isChecked());
}

TEST_F(ViewPaletteTest, TheBackgroundPopupPreviewsAndADismissedPopupStillRecovers) {
    addPalette(5);
    refresh();
    auto& log = PaletteSceneLog::get();
    // Set up before the press, because the popup is shown, used and closed before the emit
    // returns; the log is checked right after it.
    whenShown([this](QWidget* popup) {
        auto* picker = qobject_cast<deqt::ColorPicker*>(popup);
        ASSERT_NE(picker, nullptr);
        // The hover is emitted by hand, so the current colour is set first; the preview must carry
        // that colour.
        picker->setCurrentColor(paletteColor(2));
        emit picker->hovered(0);
        picker->close();
    });
    emit palette->buttonBackgroundColor->pressed();
    // The preview goes straight to the document, and closing without a choice takes it back.
    EXPECT_EQ(log.documentMessages, (std::vector<int>{DE_ID_SET_VIEW_ATTRIBUTES, DE_ID_RECOVER_LAST_DOCUMENT_STATE}));
    ASSERT_EQ(log.documentViewAttributes.size(), 1u);
    EXPECT_EQ(log.documentViewAttributes[0].background_color, paletteColor(2));
    // Nothing went through the application, so a dismissed popup leaves no lasting change.
    EXPECT_TRUE(log.viewAttributes.empty());

    log.documentMessages.clear();
    whenShown([this](QWidget* popup) {
        auto* picker = qobject_cast<deqt::ColorPicker*>(popup);
        ASSERT_NE(picker, nullptr);
        picker->setCurrentColor(paletteColor(4));
        emit picker->box()->picked(0);
    });
    emit palette->buttonBackgroundColor->pressed();
    // No hover came before this pick, yet the last state is recovered first. The new state is
    // marked only after that, so a preview could not end up in it.
    EXPECT_EQ(log.documentMessages, (std::vector<int>{DE_ID_RECOVER_LAST_DOCUMENT_STATE, DE_ID_MARK_DOCUMENT_RECOVERY_STATE}));
    ASSERT_EQ(log.viewAttributes.size(), 1u);
    EXPECT_EQ(log.viewAttributes[0].background_color, paletteColor(4));
}

}  // namespace

}  // namespace view_palette_test
