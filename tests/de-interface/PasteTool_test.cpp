// The paste tool reached from the paste command: pasted objects follow the
// pointer and a click puts them down where it is, selected, in one undo
// step; Escape or another tool takes the paste away; the tool forgets a
// document that goes while it pastes there.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEInputEvents.h>

#include <string>
#include <vector>

#include "ClipboardScene.h"
#include "Document.h"
#include "PickEvents.h"

namespace pastetool_test {

namespace {

using cliptest::ClipboardScene;
using cliptest::membersOf;

// A free point at (1, 2, 0) on the page of a view.
std::string pointOnPage() {
    return std::string(cliptest::kPageWithView) +
           R"(<point3><id>%1</id><graphic_layers>default_layer</graphic_layers></point3>
      <free_point_in_space3><id>%11</id><position>(1,2,0,1)</position><out_point>%1</out_point></free_point_in_space3>)";
}

class PasteToolTest : public ClipboardScene {
protected:
    void SetUp() override {
        ClipboardScene::SetUp();
        arrow = DECreateObject(DE_ID_ARROW_TOOL, program, nullptr);
        ASSERT_GT(DEAssignSpecificID(arrow, DEGetStringIndex(u"arrow_tool", 1)), 0);
        sDEObject* ref = DECreateObject(DE_ID_REF, program, nullptr);
        ASSERT_GT(DEAssignSpecificID(ref, DEGetStringIndex(u"default_document_tool", 1)), 0);
        ASSERT_GT(DESetAttribute(ref, DE_ID_TARGET, 1, &arrow), 0);
        tool = DECreateObject(DE_ID_PASTE_TOOL, program, nullptr);
        ASSERT_NE(tool, nullptr);
        ASSERT_GT(DEAssignSpecificID(tool, DEGetStringIndex(u"paste_tool", 1)), 0);
        document = openDocument(pointOnPage());
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        box.object = membersOf(document, DE_ID_GVIEW3).front();
        box.width = 400;
        box.height = 300;
        original = member(document, -1);
        ASSERT_NE(original, nullptr);
        select(document, {original});
        ASSERT_EQ(activate(document, u"edit_copy_menu"), 1);
        steps = undoSteps(document);
    }

    void TearDown() override {
        // The document goes before the tools it may still refer to.
        if (state != nullptr) state->activeTool = nullptr;
        if (document != nullptr) DEDestroyObject(document);
        ClipboardScene::TearDown();
    }

    // Pastes the copied point: the pasted point, now following the pointer.
    sDEObject* paste() {
        EXPECT_EQ(activate(document, u"edit_paste_menu"), 1);
        EXPECT_EQ(state->activeTool, tool);
        const std::vector<sDEObject*> pasted = selection(document);
        EXPECT_EQ(pasted.size(), 1u);
        return pasted.empty() ? nullptr : pasted.front();
    }
    int event(int type, double x, double y, int keyKind = -1) {
        return iftest::sendPickEvent(document, type, iftest::pickOfNothing(), x, y, keyKind, 0, &box);
    }
    int points() { return static_cast<int>(membersOf(document, DE_ID_POINT3).size()); }
    std::vector<double> at(sDEObject* point) {
        DEProcessTasks(0);
        return position(point);
    }

    DEBoxHierarchy box{};
    sDEObject* arrow = nullptr;
    sDEObject* tool = nullptr;
    sDEObject* document = nullptr;
    sDEObject* original = nullptr;
    de::Document* state = nullptr;
    int steps = 0;
};

TEST_F(PasteToolTest, AClickPutsThePastedGroupDownWhereThePointerIsSelectedInOneUndoStep) {
    EXPECT_EQ(DECheckObjectStateBits(tool, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE), 1);
    sDEObject* pasted = paste();
    ASSERT_NE(pasted, nullptr);
    const std::vector<double> start = at(pasted);
    EXPECT_EQ(event(DE_EVENT_MOVE, 1, 2), 1);
    EXPECT_EQ(event(DE_EVENT_MOVE, 3, 3), 1);
    EXPECT_EQ(event(DE_EVENT_MOVE, 4, 6), 1);
    EXPECT_EQ(undoSteps(document), steps);
    EXPECT_EQ(event(DE_EVENT_CLICK, 4, 6), 2);
    const std::vector<double> end = at(pasted);
    EXPECT_NEAR(end[0] - start[0], 3, 1e-9);
    EXPECT_NEAR(end[1] - start[1], 4, 1e-9);
    EXPECT_NEAR(end[2], start[2], 1e-9);
    EXPECT_EQ(at(original), (std::vector<double>{1, 2, 0}));
    EXPECT_EQ(selection(document), std::vector<sDEObject*>{pasted});
    EXPECT_EQ(state->activeTool, arrow);
    EXPECT_EQ(undoSteps(document), steps + 1);
    // The driver of the move went with it; one undo takes the paste away.
    EXPECT_EQ(points(), 2);
    DEOperateDocumentStackInfo undo{1, 1};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 1);
    EXPECT_EQ(points(), 1);
}

TEST_F(PasteToolTest, EscapeOrAnotherToolTakesThePasteAway) {
    enum { kEscape, kOtherTool, kEscapeBeforeAMove };
    for (int cancel : {kEscape, kOtherTool, kEscapeBeforeAMove}) {
        ASSERT_NE(paste(), nullptr);
        EXPECT_EQ(points(), 2);
        if (cancel != kEscapeBeforeAMove) {
            EXPECT_EQ(event(DE_EVENT_MOVE, 1, 2), 1);
            EXPECT_EQ(event(DE_EVENT_MOVE, 2, 2), 1);
        }
        if (cancel == kOtherTool) {
            EXPECT_EQ(DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, arrow), 0);
        } else {
            EXPECT_EQ(event(iftest::kKeyEvent, 0, 0, DE_KEY_ESCAPE), 1);
        }
        EXPECT_EQ(points(), 1) << cancel;
        EXPECT_EQ(state->activeTool, arrow);
        EXPECT_EQ(undoSteps(document), steps);
        EXPECT_EQ(at(original), (std::vector<double>{1, 2, 0}));
    }
}

TEST_F(PasteToolTest, OtherKeysAndMovesWithoutARayLeaveThePasteAsItWas) {
    sDEObject* pasted = paste();
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(event(DE_EVENT_MOVE, 1, 2), 1);
    const std::vector<double> held = at(pasted);
    DEProcessInputEventInfo noRay{};
    noRay.type = DE_EVENT_MOVE;
    noRay.keyKind = -1;
    noRay.box = &box;
    DEProcessManipulatorInputInfo pmi{&noRay, nullptr, document, nullptr, 1, nullptr, 0, 0};
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 0);
    EXPECT_EQ(pmi.event, &noRay);
    DEProcessInputEventInfo letter = noRay;
    letter.type = iftest::kKeyEvent;
    letter.keyKind = DE_KEY_CHARACTER;
    letter.keyChar = 'x';
    pmi.event = &letter;
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 0);
    EXPECT_EQ(state->activeTool, tool);
    EXPECT_EQ(at(pasted), held);
    // Return puts it down like a click.
    EXPECT_EQ(event(iftest::kKeyEvent, 0, 0, DE_KEY_RETURN), 2);
    EXPECT_EQ(state->activeTool, arrow);
    EXPECT_EQ(points(), 2);
    EXPECT_EQ(undoSteps(document), steps + 1);
}

TEST_F(PasteToolTest, ADocumentThatGoesWhileItsPasteFollowsThePointerIsForgotten) {
    ASSERT_NE(paste(), nullptr);
    EXPECT_EQ(event(DE_EVENT_MOVE, 1, 2), 1);
    EXPECT_EQ(event(DE_EVENT_MOVE, 2, 3), 1);
    state->activeTool = nullptr;
    DEDestroyObject(document);
    document = nullptr;
    state = nullptr;
    cliptest::sceneLog().activeDocument = nullptr;
    // Nothing is left to cancel, nor a document to send it to.
    EXPECT_EQ(DEProcessMessage(tool, DE_ID_NOTIFY_TOOL_DEACTIVATED, nullptr), 0);
    // The tool pastes again into another document.
    document = openDocument(pointOnPage());
    ASSERT_NE(document, nullptr);
    state = de::documentOf(document);
    box.object = membersOf(document, DE_ID_GVIEW3).front();
    steps = undoSteps(document);
    ASSERT_NE(paste(), nullptr);
    EXPECT_EQ(event(DE_EVENT_MOVE, 1, 2), 1);
    EXPECT_EQ(event(DE_EVENT_CLICK, 1, 2), 2);
    EXPECT_EQ(points(), 2);
}

}  // namespace

}  // namespace pastetool_test
