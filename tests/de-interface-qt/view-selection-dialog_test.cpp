// The view selection dialog: its presets, the bitmap sizes and the missing
// bitmaps, the preset it starts on, and what it answers and remembers.
#include "view-selection-dialog.h"

#include <QMouseEvent>
#include <QToolButton>

#include "PaletteScene.h"
#include "palette-window.h"

namespace view_selection_dialog_test {

namespace {

// One name serves three times: for the menu item, for the button's object name and, with a size
// suffix and "_bitmap", for the bitmap. The order matters too: the first test expects the first
// name in the missing bitmap message.
const char16_t* const kPresets[] = {
    u"central_heavy_view_menu", u"central_medium_view_menu", u"central_light_view_menu", u"parallel_orthographic_view_menu",
    u"parallel_cavalier_30_05_view_menu", u"parallel_cavalier_30_10_view_menu", u"parallel_cavalier_45_05_view_menu",
    u"parallel_cavalier_45_10_view_menu", u"parallel_cavalier_60_05_view_menu", u"parallel_cavalier_60_10_view_menu",
    u"parallel_military_05_view_menu", u"parallel_military_10_view_menu", u"parallel_isometric_30_view_menu",
    u"parallel_dimetric_05_view_menu", u"parallel_dimetric_15_view_menu", u"parallel_dimetric_XY05B_view_menu",
    u"parallel_trimetric_B_view_menu", u"parallel_front_view_menu", u"parallel_behind_view_menu", u"parallel_left_view_menu",
    u"parallel_right_view_menu", u"parallel_top_view_menu", u"parallel_bottom_view_menu"};

// Collects console output as pairs of marker code and text. A marker opens an entry and the writes
// after it fill that entry, so a message arriving in several pieces still ends up as one.
struct ConsoleCapture {
    std::vector<std::pair<int, std::u16string>> entries;
    static void marker(void* user, int code) {
        auto* self = static_cast<ConsoleCapture*>(user);
        // DEEnd closes a message and opens no entry, so the number of entries is the number of
        // messages.
        if (code != DEEnd) self->entries.emplace_back(code, std::u16string());
    }
    static void write(void* user, const DEWChar* text, int count) {
        auto* self = static_cast<ConsoleCapture*>(user);
        // The length comes from count, so no terminating zero is needed. Text before the first
        // marker has no entry to go to and is dropped.
        if (!self->entries.empty()) self->entries.back().second.append(text, text + count);
    }
};

// Adds nothing to the base object; the tests need a lens only for its name.
int lensProc(sDEObject* o, int message, void* argument) { return object_proc(o, message, argument); }

// Holds what the dialog chooses from: the preset menu items, a lens on the active view and the
// stored default. run() then drives one modal dialog from creation to answer.
class ViewSelectionTest : public ovxtest::PaletteScene {
protected:
    void SetUp() override {
        PaletteScene::SetUp();
        // The menu items exist before a dialog is made; the first test expects one button for
        // each.
        for (const char16_t* preset : kPresets) {
            sDEObject* item = DECreateObject(DE_ID_MENU, application, nullptr);
            name(item, preset);
        }
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
        lensClass = DEGetStringIndex(u"lens", 1);
        ASSERT_EQ(DERegisterClass(lensClass, DE_ID_OBJECT, 0, lensProc), 1);
        // Writes into the same map that storedDefault() reads, so a test sees what the dialog
        // stored and can also set it beforehand.
        ovxtest::StandIns::get().applicationAnswers[DE_ID_SET_SETTINGS_STRING_VALUE] = [](sDEObject* o, void* argument) {
            auto* info = static_cast<DESettingsStringValueInfo*>(argument);
            ovxtest::StandIns::get().settingStrings[o][info->key] = info->value;
            return 1;
        };
    }
    void TearDown() override {
        // After captureConsole the console points at the capture member, so it has to be put back
        // before the fixture is destroyed.
        DESetConsole(&previous);
        PaletteScene::TearDown();
    }
    void captureConsole() {
        // The old console is saved before the new one is set. A second call in one test would save
        // the capture itself and lose the original.
        DEGetConsole(&previous);
        DEConsole console{&ConsoleCapture::marker, &ConsoleCapture::write, &capture};
        DESetConsole(&console);
    }
    // Gives the active view one lens of this name. A later call sets the attribute anew, so a test
    // can change lenses between two runs.
    void setLens(const std::u16string& lensName) {
        sDEObject* lens = DECreateObject(lensClass, document, nullptr);
        name(lens, lensName);
        DESetObjectStateBits(lens, DE_STATE_DEFINED, DE_STATE_DEFINED);
        DESetAttribute(view, DE_ID_OPTICS, 1, &lens);
    }
    // Returned by reference, so tests assign to it as well. Looking it up creates the entry if
    // there was none.
    std::u16string& storedDefault() { return ovxtest::StandIns::get().settingStrings[application][u"app_settings/default_view"]; }
    // Runs the dialog; act gets it once it shows, with its checked button.
    int run(std::function<void(deqt::ViewSelectionDialog*, QToolButton*)> act) {
        sDEObject* object = DECreateObject(DE_ID_VIEW_SELECTION_DIALOG, application, mainWindow);
        EXPECT_NE(object, nullptr);
        // Must be set up before the modal message below, which does not return until the dialog
        // closes.
        whenShown([act](QWidget* shown) {
            auto* dialog = qobject_cast<deqt::ViewSelectionDialog*>(shown);
            ASSERT_NE(dialog, nullptr);
            QToolButton* checked = nullptr;
            // One checked button is passed on; none or two give null, so act has to allow for a
            // null button.
            for (QToolButton* button : dialog->findChildren<QToolButton*>())
                if (button->isChecked()) checked = checked == nullptr ? button : nullptr;
            act(dialog, checked);
            // Closes the dialog if act left it open, since the modal run would otherwise never
            // end. After a double click it is already closed and its answer stands.
            if (dialog->isVisible()) dialog->reject();
        });
        // The answer is the string index of the chosen preset's name, or 0 after a cancel.
        const int answer = DEProcessMessage(object, DE_ID_RUN_MODAL_DIALOG, nullptr);
        DEDestroyObject(object);
        return answer;
    }

    int lensClass = 0;
    ConsoleCapture capture;
    DEConsole previous{};
};

TEST_F(ViewSelectionTest, TwentyThreePresetsWithBitmapsSizedForTheScreen) {
    // Built directly rather than run, so that setupButtons can be called with a screen height of
    // the test's choice.
    deqt::ViewSelectionDialog dialog(application, nullptr);
    QStringList names;
    for (QToolButton* button : dialog.findChildren<QToolButton*>()) names << button->objectName();
    ASSERT_EQ(names.size(), 23);
    // Together with the count of 23 this proves one button for each preset, with no strangers and
    // no duplicates.
    for (const char16_t* preset : kPresets) EXPECT_TRUE(names.contains(QString::fromUtf16(preset)));

    struct Case {
        int height;
        const char* suffix;
    };
    // The height picks the suffix: 768 and 799 give "32", 1024 gives "48" and 1200 gives none.
    for (const Case& c : {Case{768, "32"}, Case{799, "32"}, Case{1024, "48"}, Case{1200, ""}})
        EXPECT_EQ(deqt::ViewSelectionDialog::bitmapSuffix(c.height), QString(c.suffix)) << c.height;

    // Only unsized bitmaps: one entry for the first button, then the unsized
    // names for every button.
    for (const char16_t* preset : kPresets) addBitmap(application, std::u16string(preset) + u"_bitmap", 20, 10, 0, 0, 255);
    // Started after the dialog is built, so only what setupButtons writes is counted.
    captureConsole();
    // -1 matches no preset, and 768 asks for the "32" bitmaps, which are not there.
    dialog.setupButtons(-1, 768);
    ASSERT_EQ(capture.entries.size(), 1u);
    EXPECT_EQ(capture.entries[0].first, DEDebug);
    // The sized name is the preset, the suffix and "_bitmap". Only the first button reports it,
    // although 23 sized bitmaps are missing.
    EXPECT_EQ(capture.entries[0].second, u"Missing view selection bitmap : central_heavy_view_menu32_bitmap");
    int checked = 0;
    for (QToolButton* button : dialog.findChildren<QToolButton*>()) {
        // The 20 by 10 bitmap plus 4 in both directions gives 24 by 14, which also shows that the
        // unsized bitmaps were used.
        EXPECT_EQ(button->minimumSize(), QSize(24, 14)) << button->objectName().toStdString();
        checked += button->isChecked() ? 1 : 0;
    }
    EXPECT_EQ(checked, 1) << "the first known preset stands for none";
}

TEST_F(ViewSelectionTest, TheActiveViewsLensChoosesThePresetBeforeTheStoredDefault) {
    // The lens name leads to the preset by its stem: parallel_top_lens gives
    // parallel_top_view_menu. The stored default names another preset, so the test can tell which
    // of the two won.
    setLens(u"parallel_top_lens");
    storedDefault() = u"central_light_view_menu";
    QString shown;
    EXPECT_EQ(run([&shown](deqt::ViewSelectionDialog*, QToolButton* checked) {
                  if (checked != nullptr) shown = checked->objectName();
              }),
              0);
    EXPECT_EQ(shown, QStringLiteral("parallel_top_view_menu"));
    EXPECT_EQ(storedDefault(), u"central_light_view_menu") << "cancel stores nothing";

    // A lens naming no preset gives the stored default; an unknown default the medium view.
    setLens(u"default_view_lens");
    // An empty name is taken when there is no single checked button, so the name left from the run
    // before cannot pass the check.
    run([&shown](deqt::ViewSelectionDialog*, QToolButton* checked) { shown = checked != nullptr ? checked->objectName() : QString(); });
    EXPECT_EQ(shown, QStringLiteral("central_light_view_menu"));
    // The lens still names no preset, so the choice falls through both steps to the medium view,
    // not to the first preset as with setupButtons(-1).
    storedDefault() = u"no_such_view_menu";
    run([&shown](deqt::ViewSelectionDialog*, QToolButton* checked) { shown = checked != nullptr ? checked->objectName() : QString(); });
    EXPECT_EQ(shown, QStringLiteral("central_medium_view_menu"));
}

TEST_F(ViewSelectionTest, ADoubleClickChoosesAndRemembersThePreset) {
    const int answer = run([](deqt::ViewSelectionDialog* dialog, QToolButton*) {
        auto* button = dialog->findChild<QToolButton*>(QStringLiteral("parallel_military_10_view_menu"));
        ASSERT_NE(button, nullptr);
        button->click();  // one click switches the others off
        int on = 0;
        for (QToolButton* b : dialog->findChildren<QToolButton*>()) on += b->isChecked() ? 1 : 0;
        EXPECT_EQ(on, 1);
        // Sent directly to the button, so the dialog has dealt with it before act returns and
        // run() finds it closed.
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &twice);
    });
    EXPECT_EQ(answer, DEGetStringIndex(u"parallel_military_10_view_menu", 0));
    // The value arrives here through the settings answer installed in SetUp.
    EXPECT_EQ(storedDefault(), u"parallel_military_10_view_menu");
}

}  // namespace

}  // namespace view_selection_dialog_test
