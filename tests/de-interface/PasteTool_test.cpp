// The paste tool reached from the paste command: pasted objects follow the
// pointer and a click puts them down where it is, selected, in one undo
// step; objects without a construction (a segment, an arc) follow as
// wholes, carrying the points built on them; Escape or another tool takes
// the paste away; the tool forgets a document that goes while it pastes
// there.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxinterface/DEInputEvents.h>

#include <array>
#include <regex>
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

// The points "(x,y,z,w)" (made affine) of an object's written value.
std::vector<std::array<double, 3>> writtenPoints(sDEObject* object) {
    std::vector<std::array<double, 3>> points;
    const std::string text = ovxtest::objectText(object);
    const std::regex tuple(R"(\(([^,()]+),([^,()]+),([^,()]+),([^,()]+)\))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), tuple); it != std::sregex_iterator(); ++it) {
        const double w = std::stod((*it)[4]);
        points.push_back({std::stod((*it)[1]) / w, std::stod((*it)[2]) / w, std::stod((*it)[3]) / w});
    }
    return points;
}

sDEObject* firstOfClass(const std::vector<sDEObject*>& objects, int classId) {
    for (sDEObject* object : objects)
        if (DEIsA(object, classId) > 0) return object;
    return nullptr;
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
    // Replaces the document with one read from the members' text.
    void reopen(const std::string& members) {
        state->activeTool = nullptr;
        DEDestroyObject(document);
        document = openDocument(members);
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        box.object = membersOf(document, DE_ID_GVIEW3).front();
        steps = undoSteps(document);
    }
    // Pointer moves from (1, 2) to (4, 6) and a click there: a paste put down
    // (3, 4, 0) away from where it was made.
    void moveAndClick() {
        EXPECT_EQ(event(DE_EVENT_MOVE, 1, 2), 1);
        EXPECT_EQ(event(DE_EVENT_MOVE, 3, 3), 1);
        EXPECT_EQ(event(DE_EVENT_MOVE, 4, 6), 1);
        EXPECT_EQ(event(DE_EVENT_CLICK, 4, 6), 2);
        DEProcessTasks(0);
    }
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

// A segment or an arc without a construction: the pasted copy follows the
// pointer as a whole (every defining point by the same vector) and a click
// puts it down in one undo step, the original where it was.
TEST_F(PasteToolTest, APastedObjectWithoutAConstructionFollowsThePointerAsAWhole) {
    const char* const bare[] = {
        R"(<subline3><id>%2</id><graphic_layers>default_layer</graphic_layers>
             <value>(-3,-2,0,1)(2,-2,0,1)</value></subline3>)",
        R"(<subconic3><id>%2</id><graphic_layers>default_layer</graphic_layers>
             <value>(0.5,0.5,0,1)(2,2,0,1)(3.5,0.5,0,1)</value></subconic3>)",
    };
    for (const char* object : bare) {
        reopen(std::string(cliptest::kPageWithView) + object);
        sDEObject* source = member(document, -2);
        ASSERT_NE(source, nullptr) << object;
        const std::vector<std::array<double, 3>> before = writtenPoints(source);
        ASSERT_GE(before.size(), 2u) << object;
        select(document, {source});
        ASSERT_EQ(activate(document, u"edit_copy_menu"), 1);
        sDEObject* pasted = paste();
        ASSERT_NE(pasted, nullptr) << object;
        EXPECT_EQ(DEGetClass(pasted), DEGetClass(source));
        EXPECT_EQ(DEGetControllingRelation(pasted), nullptr);
        moveAndClick();
        const std::vector<std::array<double, 3>> after = writtenPoints(pasted);
        ASSERT_EQ(after.size(), before.size()) << object;
        for (std::size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i][0] - before[i][0], 3, 1e-9) << object << " point " << i;
            EXPECT_NEAR(after[i][1] - before[i][1], 4, 1e-9) << object << " point " << i;
            EXPECT_NEAR(after[i][2] - before[i][2], 0, 1e-9) << object << " point " << i;
        }
        EXPECT_EQ(writtenPoints(source), before) << object;
        EXPECT_EQ(selection(document), std::vector<sDEObject*>{pasted});
        EXPECT_EQ(state->activeTool, arrow);
        EXPECT_EQ(undoSteps(document), steps + 1) << object;
    }
}

// A line parallel to a segment without a construction, through a point on
// it, copied: the segment and the point come with it, the point keeps its
// construction, rides on the pasted segment and is not moved a second time.
// Only the line is selected: a copy takes the selection in address order,
// and with the segment selected too whether the point keeps its
// construction would depend on which of the two lies first in memory.
TEST_F(PasteToolTest, APointOnAPastedSegmentWithoutAConstructionRidesOnIt) {
    reopen(std::string(cliptest::kPageWithView) + R"(<subline3><id>%2</id>
        <graphic_layers>default_layer</graphic_layers><value>(-3,-2,0,1)(2,-2,0,1)</value></subline3>)");
    sDEObject* segment = member(document, -2);
    ASSERT_NE(segment, nullptr);
    sDEObject* layer = DEGetAttributeElement(segment, DE_ID_GRAPHIC_LAYERS, 0);
    ASSERT_NE(layer, nullptr);
    // Made as the tools make them: with ids, on the segment's layer.
    auto make = [&](int classId) {
        sDEObject* object = DECreateObject(classId, document, nullptr);
        EXPECT_NE(object, nullptr);
        DEAssignID(object);
        if (DEIsA(object, DE_ID_GOBJECT) > 0) DESetAttribute(object, DE_ID_GRAPHIC_LAYERS, 1, &layer);
        return object;
    };
    sDEObject* onSegment = make(DE_ID_FREE_POINT_ON_LINE3);
    sDEObject* point = make(DE_ID_POINT3);
    DESetAttribute(onSegment, DE_ID_IN_LINE, 1, &segment);
    DESetAttribute(onSegment, DE_ID_OUT_POINT, 1, &point);
    DEProcessMessage(onSegment, DE_ID_CREATE_LINKS, nullptr);
    const double on[4] = {0, -2, 0, 1};
    ASSERT_EQ(DEProcessMessage(onSegment, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(on)), 1);
    sDEObject* parallel = make(DE_ID_LINE_PARALLEL_TO_LINE_BY_POINT3);
    sDEObject* line = make(DE_ID_LINE3);
    DESetAttribute(parallel, DE_ID_IN_LINE, 1, &segment);
    DESetAttribute(parallel, DE_ID_IN_POINT, 1, &point);
    DESetAttribute(parallel, DE_ID_OUT_LINE, 1, &line);
    DEProcessMessage(parallel, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    const std::vector<double> placed = position(point);
    ASSERT_NEAR(placed[0], 0, 1e-9);
    ASSERT_NEAR(placed[1], -2, 1e-9);
    select(document, {line});
    ASSERT_EQ(activate(document, u"edit_copy_menu"), 1);
    ASSERT_EQ(activate(document, u"edit_paste_menu"), 1);
    const std::vector<sDEObject*> pasted = selection(document);
    sDEObject* pastedSegment = firstOfClass(pasted, DE_ID_SUBLINE3);
    sDEObject* pastedPoint = firstOfClass(pasted, DE_ID_POINT3);
    ASSERT_NE(pastedSegment, nullptr);
    ASSERT_NE(pastedPoint, nullptr);
    ASSERT_NE(pastedPoint, point);
    ASSERT_GT(DEIsA(DEGetControllingRelation(pastedPoint), DE_ID_FREE_POINT_ON_LINE3), 0);
    moveAndClick();
    const std::vector<double> moved = at(pastedPoint);
    EXPECT_NEAR(moved[0], placed[0] + 3, 1e-9);
    EXPECT_NEAR(moved[1], placed[1] + 4, 1e-9);
    EXPECT_NEAR(moved[2], placed[2], 1e-9);
    const std::vector<std::array<double, 3>> ends = writtenPoints(pastedSegment);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_NEAR(ends[0][0], 0, 1e-9);
    EXPECT_NEAR(ends[0][1], 2, 1e-9);
    EXPECT_EQ(position(point), placed);
    EXPECT_EQ(undoSteps(document), steps + 1);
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
