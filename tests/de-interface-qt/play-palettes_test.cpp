// The animation palette and the replay palette against a document that
// answers their questions from a record and logs what they send it: the
// speed text and slider, the snap to the middle, recording at the release,
// the start and stop buttons, the replay's step buttons, slider and cycling,
// entering and hiding.
#include "animation-palette.h"

#include <ovxbase/DEAnimationData.h>
#include <ovxinterface/DEDocuments.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "PaletteScene.h"
#include "palette-window.h"
#include "replay-construction-palette.h"

namespace play_palettes_test {

namespace {

constexpr int kReplayingDocumentClass = 9450;

// What the document answers and what it was sent.
struct PlayLog {
    int animationState = 0;
    int supportAnimation = 1;
    // 2 fills in the selection record, 1 succeeds but leaves the caller's record untouched, 0 says
    // there is nothing to animate.
    int selectionAnswer = 1;
    DEAnimationDataInfo selection{};
    std::vector<DEAnimationDataInfo> selectionSets;
    // Only the state of each request is kept. It is not copied to animationState, so a test sets
    // the next answer itself.
    std::vector<int> animationSets;
    DEReplayConstructionInfo replay{};
    std::vector<int> messages;  // replay messages, document states marked
    // One entry for each DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION in messages, in the same order;
    // the other messages add nothing here.
    std::vector<DEReplayConstructionActionInfo> actions;

    // The document procedure is a plain function and cannot reach the running test, so both share
    // this one log. The fixture resets it by assignment, which keeps references to it valid.
    static PlayLog& get() {
        static PlayLog log;
        return log;
    }
};

// Stands in for a document's behaviour: queries are answered from the log, changes are only
// written to it. The type behind argument depends on the message, and what is sent is copied, so
// the log does not depend on the sender's record outliving the call.
int replayingDocumentProc(sDEObject* object, int message, void* argument) {
    PlayLog& log = PlayLog::get();
    switch (message) {
        case DE_ID_SUPPORT_ANIMATION:
            return log.supportAnimation;
        case DE_ID_GET_DOCUMENT_ANIMATION_DATA:
            static_cast<DEDocumentAnimationDataInfo*>(argument)->state = log.animationState;
            return 1;
        case DE_ID_SET_DOCUMENT_ANIMATION_DATA:
            log.animationSets.push_back(static_cast<DEDocumentAnimationDataInfo*>(argument)->state);
            return 1;
        case DE_ID_GET_SELECTION_ANIMATION_DATA:
            if (log.selectionAnswer == 2) *static_cast<DEAnimationDataInfo*>(argument) = log.selection;
            return log.selectionAnswer;
        case DE_ID_SET_SELECTION_ANIMATION_DATA:
            log.selectionSets.push_back(*static_cast<DEAnimationDataInfo*>(argument));
            return 1;
        case DE_ID_GET_DOCUMENT_REPLAY_CONSTRUCTION_INFO:
            *static_cast<DEReplayConstructionInfo*>(argument) = log.replay;
            return 1;
        case DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION:
            log.messages.push_back(message);
            log.actions.push_back(*static_cast<DEReplayConstructionActionInfo*>(argument));
            return 1;
        // These go into the same list as the step actions, so a test can check the order in which
        // the two kinds arrive.
        case DE_ID_REPLAY_CONSTRUCTION_ENTER:
        case DE_ID_REPLAY_CONSTRUCTION_QUIT:
        case DE_ID_REPLAY_CONSTRUCTION_TRUNCATE_FROM_INDEX:
        case DE_ID_MARK_DOCUMENT_RECOVERY_STATE:
            log.messages.push_back(message);
            return 1;
        default:
            // Anything else is handled as by an ordinary document.
            return DEGetClassMessageProc(DE_ID_DOCUMENT)(object, message, argument);
    }
}

class PlayPaletteScene : public ovxtest::PaletteScene {
protected:
    void SetUp() override {
        PaletteScene::SetUp();
        // Cleared before the document is created, so that its first questions already meet the
        // default answers.
        PlayLog::get() = PlayLog();
        ASSERT_EQ(DERegisterClass(kReplayingDocumentClass, DE_ID_DOCUMENT, 0, &replayingDocumentProc), 1);
        document = DECreateObject(kReplayingDocumentClass, application, nullptr);
        ASSERT_NE(document, nullptr);
        mainWindow = DECreateObject(DE_ID_APPLICATION_WINDOW, application, application);
    }
    void TearDown() override {
        // The scene is taken down first; whatever the document logs meanwhile is then wiped with
        // the rest.
        PaletteScene::TearDown();
        PlayLog::get() = PlayLog();
    }
    static PlayLog& log() { return PlayLog::get(); }
};

class AnimationPaletteTest : public PlayPaletteScene {
protected:
    void SetUp() override {
        PlayPaletteScene::SetUp();
        object = DECreateObject(DE_ID_ANIMATION_PALETTE, application, application);
        // The cast is unchecked: it relies on the object having been created with the same palette
        // id.
        palette = static_cast<deqt::AnimationPalette*>(deqt::paletteOf(object, DE_ID_ANIMATION_PALETTE));
        ASSERT_NE(palette, nullptr);
    }
    // Sets the answer and lets the palette ask for it through a refresh. A failed ASSERT in here
    // leaves only this helper, not the test that called it.
    void showSpeed(double speed) {
        log().selectionAnswer = 2;
        log().selection = DEAnimationDataInfo{true, speed, 0, false, 0, false};
        ASSERT_EQ(DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr), 1);
    }
    sDEObject* object = nullptr;
    deqt::AnimationPalette* palette = nullptr;
};

TEST_F(AnimationPaletteTest, TheSpeedShowsInHundredthsAndQuartersOnTheSlider) {
    struct Case {
        double speed;
        int slider;
        const char* text;
        bool bold;
    };
    for (const Case& c : {Case{2.5, 10, "2.50 cm/s", false}, Case{0.2, 0, "0.20 cm/s", true},
                          Case{-1.3, -5, "-1.30 cm/s", false}}) {
        SCOPED_TRACE(c.text);
        showSpeed(c.speed);
        // The slider counts quarters, cut towards zero: 2.5 / 0.25 = 10, 0.2 / 0.25 = 0.8 gives 0,
        // -1.3 / 0.25 = -5.2 gives -5. Bold marks the 0.2 case, where the slider stands at the
        // middle though the speed is not zero.
        EXPECT_EQ(palette->sliderObjectAnimationSpeed->value(), c.slider);
        EXPECT_EQ(palette->labelSpeedValue->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(palette->labelSpeedValue->font().bold(), c.bold);
        EXPECT_TRUE(palette->sliderObjectAnimationSpeed->isEnabled());
    }
    EXPECT_TRUE(log().selectionSets.empty()) << "a refresh sends nothing";
    // A comma as the decimal separator of the language.
    addString(application, u"real_decimal_separator_string", u",");
    showSpeed(2.5);
    EXPECT_EQ(palette->labelSpeedValue->text(), QStringLiteral("2,50 cm/s"));
}

TEST_F(AnimationPaletteTest, FromRestTheFirstNotchSnapsBackAndTheSecondSendsHalf) {
    showSpeed(0);
    QSlider* slider = palette->sliderObjectAnimationSpeed;
    // Setting the value from code does not emit the press and release signals, so the test emits
    // them around the changes, as a drag would.
    emit slider->sliderPressed();
    slider->setValue(1);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_TRUE(log().selectionSets.empty());
    slider->setValue(2);
    ASSERT_EQ(log().selectionSets.size(), 1u);
    // Two notches of a quarter each; 0.5 has an exact binary form, so a plain comparison holds.
    EXPECT_EQ(log().selectionSets[0].speed, 0.5);
    emit slider->sliderReleased();
    // The list is compared whole: one mark for the entire drag, although the value changed several
    // times.
    EXPECT_EQ(log().messages, std::vector<int>{DE_ID_MARK_DOCUMENT_RECOVERY_STATE});

    // Pressed and released where it was: nothing is recorded.
    log().messages.clear();
    emit slider->sliderPressed();
    emit slider->sliderReleased();
    EXPECT_TRUE(log().messages.empty());
}

TEST_F(AnimationPaletteTest, APointNeverAnimatedStartsFromTheDefaultRecord) {
    log().selectionAnswer = 1;
    // The document answers 1 without writing a record, so the values checked below are the
    // palette's own defaults.
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    EXPECT_FALSE(palette->checkBoxObjectAnimationFrozenState->isChecked());
    EXPECT_EQ(palette->labelSpeedValue->text(), QStringLiteral("0.00 cm/s"));
    palette->checkBoxObjectAnimationFrozenState->click();
    ASSERT_EQ(log().selectionSets.size(), 1u);
    // Ticking the frozen box goes out as animated = false, with the default speed of 0.
    EXPECT_FALSE(log().selectionSets[0].animated);
    EXPECT_EQ(log().selectionSets[0].speed, 0.0);
    // A click has no press and release of a drag to wait for, so it is recorded at once.
    EXPECT_EQ(log().messages, std::vector<int>{DE_ID_MARK_DOCUMENT_RECOVERY_STATE});

    // Nothing animatable selected: the object's controls are off.
    log().selectionAnswer = 0;
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    EXPECT_FALSE(palette->sliderObjectAnimationSpeed->isEnabled());
    EXPECT_FALSE(palette->checkBoxObjectAnimationFrozenState->isEnabled());
}

TEST_F(AnimationPaletteTest, StartAndStopFollowTheDocument) {
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    // isHidden tells whether the button itself was hidden, whereas isVisible would also be false
    // as long as the palette's window is not shown.
    EXPECT_FALSE(palette->pushButtonStartAnimation->isHidden());
    EXPECT_TRUE(palette->pushButtonStartAnimation->isEnabled());
    EXPECT_TRUE(palette->pushButtonStopAnimation->isHidden());
    palette->pushButtonStartAnimation->click();
    EXPECT_EQ(log().animationSets, std::vector<int>{1});
    EXPECT_EQ(log().messages, std::vector<int>{DE_ID_MARK_DOCUMENT_RECOVERY_STATE});

    log().animationState = 2;
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    EXPECT_TRUE(palette->pushButtonStartAnimation->isHidden());
    EXPECT_FALSE(palette->pushButtonStopAnimation->isHidden());
    palette->pushButtonStopAnimation->click();
    // The list was not cleared, so the 1 sent by the start button still comes first; stop adds the
    // 0.
    EXPECT_EQ(log().animationSets, (std::vector<int>{1, 0}));

    // Nothing to animate: start shows, disabled.
    log().supportAnimation = 0;
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    // The document's state is still 2, which showed the stop button before: lacking support for
    // animation outweighs it.
    EXPECT_FALSE(palette->pushButtonStartAnimation->isHidden());
    EXPECT_FALSE(palette->pushButtonStartAnimation->isEnabled());
    EXPECT_TRUE(palette->pushButtonStopAnimation->isHidden());
}

class ReplayPaletteTest : public PlayPaletteScene {
protected:
    void SetUp() override {
        PlayPaletteScene::SetUp();
        object = DECreateObject(DE_ID_REPLAY_CONSTRUCTION_PALETTE, application, application);
        palette = static_cast<deqt::ReplayConstructionPalette*>(
            deqt::paletteOf(object, DE_ID_REPLAY_CONSTRUCTION_PALETTE));
        ASSERT_NE(palette, nullptr);
    }
    // A size of 0 stands for a document that is not replaying; any larger size means the replay
    // has been entered. Steps count from 0, so the last index is size - 1.
    void showStep(int index, int size, bool cycling = false) {
        log().replay = DEReplayConstructionInfo{size > 0, size, index, cycling};
        ASSERT_EQ(DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr), 1);
    }
    // The order is first, previous, next, last, truncate; the expected lists in the tests follow
    // it.
    std::vector<bool> stepButtons() {
        return {palette->pushButtonReplayConstruction_First->isEnabled(),
                palette->pushButtonReplayConstruction_Previous->isEnabled(),
                palette->pushButtonReplayConstruction_Next->isEnabled(),
                palette->pushButtonReplayConstruction_Last->isEnabled(),
                palette->pushButtonReplayConstruction_Truncate->isEnabled()};
    }
    sDEObject* object = nullptr;
    deqt::ReplayConstructionPalette* palette = nullptr;
};

TEST_F(ReplayPaletteTest, TheStepButtonsFollowTheStepShown) {
    showStep(0, 0);
    EXPECT_FALSE(palette->pushButtonReplayConstruction_EnterMode->isHidden());
    EXPECT_TRUE(palette->pushButtonReplayConstruction_EnterMode->isEnabled());
    EXPECT_TRUE(palette->pushButtonReplayConstruction_QuitMode->isHidden());
    EXPECT_EQ(stepButtons(), std::vector<bool>(5, false));

    showStep(0, 5);
    EXPECT_TRUE(palette->pushButtonReplayConstruction_EnterMode->isHidden());
    EXPECT_FALSE(palette->pushButtonReplayConstruction_QuitMode->isHidden());
    // At the first step nothing lies before it, so only the ways forward and the truncation are
    // on.
    EXPECT_EQ(stepButtons(), (std::vector<bool>{false, false, true, true, true}));
    EXPECT_EQ(palette->sliderReplayConstruction_MoveTo->maximum(), 4);
    showStep(4, 5);
    // At the last step truncation is off as well, along with next and last.
    EXPECT_EQ(stepButtons(), (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(palette->sliderReplayConstruction_MoveTo->value(), 4);
    showStep(0, 1);
    // A single step is both the first and the last, so every button is off and the slider has no
    // range.
    EXPECT_EQ(stepButtons(), std::vector<bool>(5, false));
    EXPECT_EQ(palette->sliderReplayConstruction_MoveTo->maximum(), 0);
    // The refreshes above moved the slider and changed its range; none of that may come back to
    // the document as a move.
    EXPECT_TRUE(log().messages.empty()) << "a refresh sends nothing";

    // No document: nothing to enter.
    hasDocument = false;
    DEProcessMessage(object, DE_ID_REFRESH_WINDOW, nullptr);
    EXPECT_FALSE(palette->pushButtonReplayConstruction_EnterMode->isEnabled());
}

TEST_F(ReplayPaletteTest, ButtonsAndTheSliderSendTheirActions) {
    showStep(0, 0);
    palette->pushButtonReplayConstruction_EnterMode->click();
    ASSERT_EQ(log().messages,
              (std::vector<int>{DE_ID_REPLAY_CONSTRUCTION_ENTER, DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION}));
    // 0 is also what the First button sends, so entering is followed at once by a step to the
    // start.
    EXPECT_EQ(log().actions[0].action, 0);

    // A step in the middle keeps all four step buttons enabled, as click() does nothing on a
    // disabled one. The document only logs the actions, so it goes on answering step 2.
    showStep(2, 5);
    log().messages.clear();
    log().actions.clear();
    palette->pushButtonReplayConstruction_Next->click();
    palette->pushButtonReplayConstruction_Previous->click();
    palette->pushButtonReplayConstruction_First->click();
    palette->pushButtonReplayConstruction_Last->click();
    palette->pushButtonReplayConstruction_Start->click();
    palette->sliderReplayConstruction_MoveTo->setValue(3);
    std::vector<int> actions;
    for (const auto& action : log().actions) actions.push_back(action.action);
    // In the order of the calls: next 2, previous 1, first 0, last 3, start 5, and the slider's
    // move 4.
    EXPECT_EQ(actions, (std::vector<int>{2, 1, 0, 3, 5, 4}));
    // The move also carries its target, the slider's new value.
    EXPECT_EQ(log().actions.back().index, 3);

    // Cycling: stop shows after the refresh.
    showStep(2, 5, true);
    EXPECT_TRUE(palette->pushButtonReplayConstruction_Start->isHidden());
    EXPECT_FALSE(palette->pushButtonReplayConstruction_Stop->isHidden());
    palette->pushButtonReplayConstruction_Stop->click();
    EXPECT_EQ(log().actions.back().action, 6);

    log().messages.clear();
    palette->pushButtonReplayConstruction_Truncate->click();
    // Truncation has a message of its own instead of an action number, and the palette sends no
    // recovery mark along with it.
    EXPECT_EQ(log().messages, std::vector<int>{DE_ID_REPLAY_CONSTRUCTION_TRUNCATE_FROM_INDEX});
}

TEST_F(ReplayPaletteTest, HidingThePaletteQuitsTheReplay) {
    showStep(2, 5);
    DEProcessMessage(object, DE_ID_HIDE_WINDOW, nullptr);
    ASSERT_FALSE(log().messages.empty());
    // Only the first message is pinned down; others may follow the quit.
    EXPECT_EQ(log().messages.front(), DE_ID_REPLAY_CONSTRUCTION_QUIT);
}

}  // namespace

}  // namespace play_palettes_test
