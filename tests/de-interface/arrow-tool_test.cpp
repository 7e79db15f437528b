// The arrow tool with the real modules: events sent as the rendering area
// sends them over a 3D view, after a pick pass of the view, select objects,
// drag free points through their relations and the selection as a group,
// open editors and fit the view, and keys change precisions, clear the
// selection and ask for its deletion.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterface/DETools.h>
#include <ovxmk/MKLinear.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "FakeTextKit.h"
#include "ObjectText.h"
#include "PointerScene.h"
#include "WideText.h"

namespace arrow_tool_test {

namespace {

// The document class of these tests logs the menu items it is asked to
// activate; a text tool stand-in logs the editors it is asked to open; a
// relation wanting clicks and hovers logs them.
constexpr int kLoggingDocument = 9150;
constexpr int kTextToolStandIn = 9151;
constexpr int kHingeRelation = 9152;
constexpr int kDelegatingRelation = 9153;

struct ArrowLog {
    std::vector<sDEObject*> documentMenuItems;
    std::vector<DEOpenTextEditorInfo> editors;
    std::vector<int> hingeEvents;
    std::map<sDEObject*, sDEObject*> delegates;  // relation: the object it hands its drag to
    int delegateQueries = 0;
};

ArrowLog& arrowLog() {
    static ArrowLog log;
    return log;
}

int loggingDocumentProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_NOTIFY_MENU_ACTIVATED && argument != nullptr)
        arrowLog().documentMenuItems.push_back(static_cast<DEMenuActivationInfo*>(argument)->item);
    return DEGetClassMessageProc(DE_ID_DOCUMENT)(object, message, argument);
}

int textToolProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_OPEN_TEXT_EDITOR) {
        arrowLog().editors.push_back(*static_cast<DEOpenTextEditorInfo*>(argument));
        return 1;
    }
    return DEGetClassMessageProc(DE_ID_TOOL)(object, message, argument);
}

// A relation controlling the point of its attribute out_point.
int pointRelationProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_POINT);
            return 0;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
            return static_cast<DEQueryAcceptAttributeInfo*>(argument)->attributeId == DE_ID_OUT_POINT;
        default:
            return object_proc(object, message, argument);
    }
}

int hingeProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 0x3;
        case DE_ID_PROCESS_MANIPULATOR_INPUT:
            arrowLog().hingeEvents.push_back(static_cast<DEProcessManipulatorInputInfo*>(argument)->event->type);
            return 1;
        default:
            return pointRelationProc(object, message, argument);
    }
}

int delegatingProc(sDEObject* object, int message, void* argument) {
    if (message != DE_ID_QUERY_DELEGATE_MANIPULATOR_ACCEPTED_EVENTS) return pointRelationProc(object, message, argument);
    ++arrowLog().delegateQueries;
    static_cast<DEQueryDelegateManipulatorInfo*>(argument)->delegate = arrowLog().delegates[object];
    return 1;
}

// Free points p (origin), a (3, 0, 0) and b (0, 3, 0), the line pb, and the
// arrow tool as the active tool.
class ArrowTool : public iftest::PointerSceneTest {
protected:
    int documentClass() const override {
        // The classes derived from the module's are registered once it started.
        arrowLog() = ArrowLog{};
        const bool registered = iftest::registerFakeTextKit() &&
                                DESetStringIndex(u"arrow_test_document", kLoggingDocument) > 0 &&
                                DERegisterClass(kLoggingDocument, DE_ID_DOCUMENT, 0, &loggingDocumentProc) > 0 &&
                                DERegisterClass(kTextToolStandIn, DE_ID_TOOL, 0, &textToolProc) > 0 &&
                                DERegisterClass(kHingeRelation, DE_ID_OBJECT, 0, &hingeProc) > 0 &&
                                DERegisterClass(kDelegatingRelation, DE_ID_OBJECT, 0, &delegatingProc) > 0;
        EXPECT_TRUE(registered);
        return kLoggingDocument;
    }
    void SetUp() override {
        iftest::PointerSceneTest::SetUp();
        p = freePoint(0, 0, 0);
        a = freePoint(3, 0, 0);
        b = freePoint(0, 3, 0);
        pb = lineThrough(p, b);
        settle();
    }

    // Whether a line runs along from - to (either way): its unit direction
    // (the first three kernel coordinates) against the difference.
    static bool runsAlong(sDEObject* line, const std::array<double, 3>& from, const std::array<double, 3>& to) {
        sMKLine3* handle = nullptr;
        EXPECT_EQ(DEProcessMessage(line, DE_ID_GET_MK_HANDLE, &handle), 1);
        double c[6] = {0, 0, 0, 0, 0, 0};
        DEMathKernelFunction<decltype(&::MKGetLineDoubleCoordinates3)>(
            DEGetMathKernelInstance(), MK_SLOT_MKGetLineDoubleCoordinates3)(handle, c);
        const std::array<double, 3> d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        const double dot = (c[0] * d[0] + c[1] * d[1] + c[2] * d[2]) /
                           (std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) *
                            std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        return std::fabs(std::fabs(dot) - 1) < 1e-9;
    }

    // A member of the application under a name.
    sDEObject* named(int classId, const char16_t* name) {
        sDEObject* object = DECreateObject(classId, application, nullptr);
        EXPECT_EQ(DEAssignSpecificID(object, DEGetStringIndex(name, 1)), 1);
        return object;
    }
    // A name label of point showing text in the view.
    sDEObject* labelOf(sDEObject* point, const char16_t* text) { return iftest::labelOf(document, point, text); }
    // A defined point at (x, y, 0) whose controlling relation is of classId.
    sDEObject* pointOf(int classId, double x, double y, sDEObject** relation) {
        sDEObject* point = DECreateObject(DE_ID_POINT3, document, nullptr);
        *relation = DECreateObject(classId, document, nullptr);
        DESetAttribute(*relation, DE_ID_OUT_POINT, 1, &point);
        DEProcessMessage(*relation, DE_ID_CREATE_LINKS, nullptr);
        DEAssignID(*relation);
        DEAssignID(point);
        sMKPoint3* handle = nullptr;
        EXPECT_EQ(DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &handle), 1);
        const double place[4] = {x, y, 0, 1};
        DEMathKernelFunction<decltype(&::MKSetPointDoubleCoordinates3)>(
            DEGetMathKernelInstance(), MK_SLOT_MKSetPointDoubleCoordinates3)(place, handle);
        DESetObjectStateBits(point, DE_STATE_DEFINED, DE_STATE_DEFINED);
        return point;
    }
    int setInt(const char16_t* key, int value) {
        DESettingsIntValueInfo info{key, value};
        return DEProcessMessage(application, DE_ID_SET_SETTINGS_INT_VALUE, &info);
    }

    sDEObject *p = nullptr, *a = nullptr, *b = nullptr, *pb = nullptr;
};

TEST_F(ArrowTool, ADraggedFreePointMovesItsLineFollowsAndUndoPutsThemBack) {
    // Hovering over the point offers it with the finger.
    EXPECT_EQ(send(DE_EVENT_MOVE, 0, 0), 1);
    EXPECT_EQ(event.cursor, 13);
    EXPECT_EQ(state->sets[0].count(p), 1u);

    EXPECT_EQ(send(DE_EVENT_DRAG_START, 0, 0), 1);
    EXPECT_EQ(event.cursor, 17);
    EXPECT_NE(state->dragObject, nullptr);
    EXPECT_GE(send(DE_EVENT_DRAG_MOVE, 1, 0.5), 1);
    EXPECT_EQ(event.cursor, 17);
    EXPECT_GE(send(DE_EVENT_DRAG_MOVE, 2, 1), 1);
    // The point's hint and its two arrows are the drag's feedback.
    EXPECT_EQ(state->temporaries.size(), 3u);
    EXPECT_NE(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
    EXPECT_EQ(send(DE_EVENT_DRAG_END, 2, 1), 2);
    // The move is a change of the document: closing it asks to save.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_IS_DOCUMENT_DIRTY, nullptr), 1);
    EXPECT_EQ(state->dragObject, nullptr);
    DEProcessTasks(0);

    const std::array<double, 3> moved = position(p);
    EXPECT_NEAR(moved[0], 2, 0.1);
    EXPECT_NEAR(moved[1], 1, 0.1);
    EXPECT_NEAR(moved[2], 0, 1e-9);
    // The drag is one undo step; the other points stayed.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(position(a), (std::array<double, 3>{3, 0, 0}));

    DEOperateDocumentStackInfo undo{1, 1};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 1);
    DEProcessTasks(0);
    EXPECT_EQ(position(p), (std::array<double, 3>{0, 0, 0}));
}

TEST_F(ArrowTool, NothingMovesWhenTheDragStartsOnEmptySpaceOrALockedPoint) {
    struct Case {
        const char* what;
        double x, y;
        bool lockP;
    };
    const Case cases[] = {{"empty space", -3, 3, false}, {"locked point", 0, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DESetObjectStateBits(p, DE_STATE_LOCKED, c.lockP ? DE_STATE_LOCKED : 0);
        std::array<int, 3> answers{};
        drag(c.x, c.y, 2, 1, answers);
        EXPECT_EQ(answers[0], 1);
        EXPECT_EQ(answers[2], 1);
        EXPECT_EQ(state->dragObject, nullptr);
        EXPECT_EQ(position(p), (std::array<double, 3>{0, 0, 0}));
        EXPECT_EQ(position(b), (std::array<double, 3>{0, 3, 0}));
        EXPECT_EQ(undoSteps(), 0);
    }
}

TEST_F(ArrowTool, DraggingOneOfSeveralSelectedPointsMovesTheGroupInOneUndoStep) {
    select({a, b});
    std::array<int, 3> answers{};
    drag(3, 0, 4, 1, answers);
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(answers[2], 2);
    const std::array<double, 3> pa = position(a);
    const std::array<double, 3> pb3 = position(b);
    EXPECT_NEAR(pa[0], 4, 0.1);
    EXPECT_NEAR(pa[1], 1, 0.1);
    EXPECT_NEAR(pb3[0] - 0, pa[0] - 3, 1e-9);
    EXPECT_NEAR(pb3[1] - 3, pa[1] - 0, 1e-9);
    EXPECT_EQ(position(p), (std::array<double, 3>{0, 0, 0}));
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(selection(), (std::set<sDEObject*>{a, b}));
}

TEST_F(ArrowTool, AClickSelectsControlTogglesAndAClickOnNothingClears) {
    EXPECT_EQ(send(DE_EVENT_CLICK, 3, 0), 1);
    EXPECT_EQ(selection(), (std::set<sDEObject*>{a}));
    EXPECT_EQ(DECheckObjectStateBits(a, DE_STATE_SELECTED, DE_STATE_SELECTED), 1);
    // A plain click replaces the selection, Control adds and removes.
    EXPECT_EQ(send(DE_EVENT_CLICK, 0, 3), 1);
    EXPECT_EQ(selection(), (std::set<sDEObject*>{b}));
    EXPECT_EQ(DECheckObjectStateBits(a, DE_STATE_SELECTED, 0), 1);
    EXPECT_EQ(send(DE_EVENT_CLICK, 3, 0, DE_EVENT_FLAG_CONTROL), 1);
    EXPECT_EQ(selection(), (std::set<sDEObject*>{a, b}));
    EXPECT_EQ(send(DE_EVENT_CLICK, 0, 3, DE_EVENT_FLAG_CONTROL), 1);
    EXPECT_EQ(selection(), (std::set<sDEObject*>{a}));
    // Clicking the only selected object again keeps it selected and makes
    // it the object the keyboard names.
    EXPECT_EQ(send(DE_EVENT_CLICK, 3, 0), 1);
    EXPECT_EQ(selection(), (std::set<sDEObject*>{a}));
    EXPECT_EQ(state->labelTarget, a);
    EXPECT_EQ(send(DE_EVENT_CLICK, -3, 3), 1);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(DECheckObjectStateBits(a, DE_STATE_SELECTED, 0), 1);
    // Selecting is no change of the model.
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(ArrowTool, APointOnALineIsDraggedAlongItAndFollowsTheLine) {
    // A click on the line with a tool making points on lines puts one there.
    sDEObject* onLine = pointOnLineAt(0, 1.5);
    ASSERT_NE(onLine, nullptr);
    const int stepsBefore = undoSteps();
    ASSERT_EQ(DEGetAttributeElement(DEGetControllingRelation(onLine), DE_ID_IN_LINE, 0), pb);
    EXPECT_NEAR(position(onLine)[1], 1.5, 0.1);

    // Dragged off the line: it stops at the foot of the pointer.
    std::array<int, 3> answers{};
    drag(0, 1.5, 2, 2.5, answers);
    EXPECT_EQ(answers[2], 2);
    std::array<double, 3> moved = position(onLine);
    EXPECT_NEAR(moved[0], 0, 1e-9);
    EXPECT_NEAR(moved[1], 2.5, 0.1);
    EXPECT_NEAR(moved[2], 0, 1e-9);
    EXPECT_EQ(undoSteps(), stepsBefore + 1);

    // Its line turns about p when b is dragged: the point stays on it.
    drag(0, 3, 3, 3, answers);
    EXPECT_EQ(answers[2], 2);
    moved = position(onLine);
    EXPECT_TRUE(runsAlong(pb, position(p), moved));
    EXPECT_NEAR(moved[2], 0, 1e-9);
}

TEST_F(ArrowTool, InViewerModeClicksSelectNothingButDragsStillMove) {
    ASSERT_EQ(setInt(u"default_app_settings/plugin_limitation", 1), 1);
    named(DE_ID_MENU, u"document_scale_fit_view_menu");
    EXPECT_EQ(send(DE_EVENT_CLICK, 3, 0), 1);
    EXPECT_EQ(send(DE_EVENT_DOUBLE_CLICK, -3, 3), 1);
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(iftest::windowLog().menuActivations.empty());
    std::array<int, 3> answers{};
    drag(3, 0, 4, 1, answers);
    EXPECT_EQ(answers[2], 2);
    EXPECT_NEAR(position(a)[0], 4, 0.1);
}

TEST_F(ArrowTool, ReclickingTheOnlySelectedLabelOpensItsEditorInPlace) {
    sDEObject* textTool = named(kTextToolStandIn, u"text_tool");
    sDEObject* label = labelOf(a, u"A");
    EXPECT_EQ(sendPicks(DE_EVENT_CLICK, 3, 0, {{20, label}}), 1);
    EXPECT_EQ(selection(), (std::set<sDEObject*>{label}));
    EXPECT_TRUE(arrowLog().editors.empty());
    EXPECT_EQ(sendPicks(DE_EVENT_CLICK, 3, 0, {{20, label}}), 1);
    ASSERT_EQ(arrowLog().editors.size(), 1u);
    const DEOpenTextEditorInfo& opened = arrowLog().editors.front();
    EXPECT_EQ(opened.target, scene.view);
    EXPECT_EQ(opened.textOwner, label);
    EXPECT_EQ(state->activeTool, textTool);
    // A text view opens its text's editor at once.
    sDEObject* textView = DECreateObject(DE_ID_TVIEW, document, nullptr);
    DEBoxHierarchy box = *viewBox;
    box.object = textView;
    event = DEProcessInputEventInfo{};
    event.type = DE_EVENT_CLICK;
    event.box = &box;
    event.keyKind = -1;
    event.picks = &picks;
    picks.count = 0;
    DEProcessManipulatorInputInfo pmi{&event, nullptr, document, nullptr, 0, nullptr, 0, 0};
    EXPECT_EQ(DEProcessMessage(arrow, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 1);
    ASSERT_EQ(arrowLog().editors.size(), 2u);
    EXPECT_EQ(arrowLog().editors.back().target, textView);
    EXPECT_EQ(arrowLog().editors.back().cursor, -1);
    EXPECT_EQ(arrowLog().editors.back().textOwner, nullptr);
}

TEST_F(ArrowTool, ADoubleClickOnEmptySpaceFitsTheViewAndWithControlThePage) {
    sDEObject* fitView = named(DE_ID_MENU, u"document_scale_fit_view_menu");
    sDEObject* fitPage = named(DE_ID_MENU, u"document_scale_fit_page_menu");
    EXPECT_EQ(send(DE_EVENT_DOUBLE_CLICK, -3, 3), 1);
    EXPECT_EQ(send(DE_EVENT_DOUBLE_CLICK, -3, 3, DE_EVENT_FLAG_CONTROL), 1);
    EXPECT_EQ(iftest::windowLog().menuActivations, (std::vector<sDEObject*>{fitView, fitPage}));
    // Over an object without an editor nothing happens.
    EXPECT_EQ(send(DE_EVENT_DOUBLE_CLICK, 0, 1.5), 1);
    EXPECT_EQ(iftest::windowLog().menuActivations.size(), 2u);
}

TEST_F(ArrowTool, PlusAndMinusChangeTheShownPrecisionWithinZeroToTen) {
    sDEObject* label = labelOf(a, u"<zkobject index=0 facet=coords precision=10 approx=1></zkobject>");
    select({label});
    auto precision = [&] {
        int value = -5;
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_NUMERICAL_PRECISION, &value), 1);
        return value;
    };
    EXPECT_EQ(key(DE_KEY_CHARACTER, u'+'), 1);
    EXPECT_EQ(precision(), 10);
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(key(DE_KEY_CHARACTER, u'-'), 2);
    EXPECT_EQ(precision(), 9);
    EXPECT_EQ(undoSteps(), 1);
    int zero = 0;
    ASSERT_EQ(DEProcessMessage(document, DE_ID_SET_SELECTION_NUMERICAL_PRECISION, &zero), 1);
    EXPECT_EQ(key(DE_KEY_CHARACTER, u'-'), 1);
    EXPECT_EQ(precision(), 0);
}

TEST_F(ArrowTool, EscapeClearsTheSelectionsAndDeleteAsksForTheDeleteCommand) {
    sDEObject* deleteItem = named(DE_ID_MENU, u"edit_delete_menu");
    select({a, b});
    DEDocumentSetInfo views{3, 1, &scene.view, nullptr};
    DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &views);
    EXPECT_EQ(key(DE_KEY_DELETE), 1);
    EXPECT_EQ(arrowLog().documentMenuItems, (std::vector<sDEObject*>{deleteItem}));
    // Backspace on an object that is not being named deletes too.
    select({a});
    EXPECT_EQ(key(DE_KEY_BACKSPACE), 1);
    EXPECT_EQ(arrowLog().documentMenuItems.size(), 2u);
    EXPECT_EQ(key(DE_KEY_ESCAPE), 1);
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(set(3).empty());
}

TEST_F(ArrowTool, ARelationWantingClicksGetsHoverAndClickFirst) {
    sDEObject* hinge = nullptr;
    pointOf(kHingeRelation, -3, -3, &hinge);
    EXPECT_EQ(send(DE_EVENT_MOVE, -3, -3), 1);
    EXPECT_EQ(send(DE_EVENT_CLICK, -3, -3), 2);
    EXPECT_EQ(arrowLog().hingeEvents, (std::vector<int>{DE_EVENT_MOVE, DE_EVENT_CLICK}));
    // The relation took the click: nothing was selected.
    EXPECT_TRUE(selection().empty());
}

TEST_F(ArrowTool, RelationsHandingTheirDragToEachOtherEndTheSearch) {
    sDEObject* first = nullptr;
    sDEObject* second = nullptr;
    sDEObject* p1 = pointOf(kDelegatingRelation, -3, -3, &first);
    sDEObject* p2 = pointOf(kDelegatingRelation, 3, 3, &second);
    arrowLog().delegates = {{first, p2}, {second, p1}};
    std::array<int, 3> answers{};
    drag(-3, -3, -2, -2, answers);
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(state->dragObject, nullptr);
    EXPECT_EQ(arrowLog().delegateQueries, 2);
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(ArrowTool, ALabelDraggedOutOfItsViewLeavesAsData) {
    // The point's own kind of label, which moves its anchor with the pointer.
    sDEObject* label = iftest::labelOf(document, a, u"A", false, DE_ID_LABEL_OF_POINT3);
    // Pinned in the view, the label follows the pointer.
    DESetAttribute(DEGetControllingRelation(label), DE_ID_IN_VIEW, 1, &scene.view);
    ASSERT_GE(DEProcessMessage(DEGetControllingRelation(label), DE_ID_OPERATE, nullptr), 0);
    ASSERT_EQ(sendPicks(DE_EVENT_DRAG_START, 3, 0, {{20, label}}), 1);
    ASSERT_NE(state->dragObject, nullptr);
    // The pointer left the view's pick area: no picks come with the move.
    prepare(DE_EVENT_DRAG_MOVE, 4.9, 0, 0);
    event.picks = nullptr;
    EXPECT_EQ(DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event), 1);
    sDEObject* data = event.dragObject;
    ASSERT_NE(data, nullptr);
    EXPECT_GT(DEIsA(data, DE_ID_CLIPBOARD), 0);
    EXPECT_EQ(DEGetOwner(data), nullptr);
    EXPECT_EQ(event.dragSource, scene.view);
    // The data name the label by its id.
    DEClipboardData text{DE_CLIPBOARD_INTEROBJ, nullptr};
    ASSERT_EQ(DEProcessMessage(data, DE_ID_GET_CLIPBOARD_DATA, &text), 1);
    ASSERT_NE(text.data, nullptr);
    EXPECT_EQ(std::string(text.data), std::to_string(DEGetID(label)));
    EXPECT_EQ(send(DE_EVENT_DRAG_END, 4.9, 0), 2);
    EXPECT_EQ(state->dragObject, nullptr);

    // Dropped back on the view elsewhere (a view turned by its crystal ball,
    // as the program makes them, takes drops), the same data move the label
    // to the pointer; the window then destroys them.
    v3test::makeController(v3test::kCrystalBall, DE_ID_PROJECTION, document, scene.projection);
    prepare(DE_EVENT_DROP, -2, 2, 0);
    event.dragObject = data;
    event.dragSource = scene.view;
    EXPECT_EQ(DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event), 2);
    // A pinned label's offset is its place from the view's centre, in
    // centimetres: the pointer's, 2 cm left and 2 cm up.
    DELabelOffsetInfo offset{};
    ASSERT_EQ(DEProcessMessage(label, DE_ID_GET_LABEL_OFFSET, &offset), 1);
    EXPECT_NEAR(offset.dx, -2, 0.05);
    EXPECT_NEAR(offset.dy, 2, 0.05);
    DEDestroyObject(data);
}

// The document's hint under the pointer, in the shipped English words: the
// tooltip's text with each quoted object written as the text kit writes it.
class ArrowToolHints : public ArrowTool {
protected:
    void SetUp() override {
        ArrowTool::SetUp();
        ASSERT_TRUE(ovxtest::readProgramFile(OVX_SOURCE_DIR, "etc/strings_en_us.ovx", application));
        sDEObject* tooltip = DECreateObject(DE_ID_TVIEW, nullptr, nullptr);
        DESetOwner(tooltip, document);
        tooltipText = DECreateObject(DE_ID_TEXT, document, nullptr);
        DESetAttribute(tooltip, DE_ID_IN_TEXT, 1, &tooltipText);
        ASSERT_EQ(DEAssignSpecificID(tooltip, DEGetStringIndex(u"tooltip_view", 1)), 1);
    }

    // The hint shown after a hover at the figure place.
    std::string hintAt(double x, double y) {
        EXPECT_EQ(send(DE_EVENT_MOVE, x, y), 1);
        const std::u16string markup = iftest::markupOf(tooltipText);
        std::u16string words;
        std::size_t from = 0;
        for (std::size_t at; (at = markup.find(u"<zkobject index=", from)) != std::u16string::npos;) {
            words += markup.substr(from, at - from);
            const std::size_t facetAt = markup.find(u" facet=", at);
            const std::size_t close = markup.find(u'>', facetAt);
            const std::size_t end = markup.find(u"</zkobject>", close);
            if (facetAt == std::u16string::npos || close == std::u16string::npos || end == std::u16string::npos)
                return "malformed: " + ovxtest::u8(markup);
            const std::u16string index = markup.substr(at + 16, facetAt - at - 16);
            const std::u16string facet = markup.substr(facetAt + 7, close - facetAt - 7);
            sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                                 static_cast<std::u16string*>(user)->append(chars, chars + count);
                             },
                             &words};
            DEGetTextFacetInfo info{};
            info.index = std::stoi(ovxtest::u8(index));
            info.facet = facet.c_str();
            info.out = &out;
            EXPECT_EQ(DEProcessMessage(tooltipText, DE_ID_GET_TEXT_FACET, &info), 1);
            from = end + 11;
        }
        return ovxtest::u8(words + markup.substr(from));
    }

    // A corner of the polyhedron, as a click on it makes one.
    sDEObject* cornerOf(sDEObject* polyhedron, double x, double y, double z) {
        sDEObject* relation = DECreateObject(DE_ID_VERTEX_OF_POLYNET3, document, nullptr);
        sDEObject* corner = DECreateObject(DE_ID_POINT3, document, nullptr);
        DESetAttribute(relation, DE_ID_IN_POLYNET, 1, &polyhedron);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, &corner);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        double place[4] = {x, y, z, 1};
        EXPECT_EQ(DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_COORDINATES, place), 1);
        DEProcessTasks(0);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        return corner;
    }

    sDEObject* tooltipText = nullptr;
};

// A hover promises a drag only over what a drag would move: a free point;
// not the midpoint of two corners of a box, nor an arc without a
// construction, which the arrow tool leaves where they are.
TEST_F(ArrowToolHints, TheHintPromisesADragOnlyWhereADragMoves) {
    sDEObject* q1 = freePoint(-4, -3, 0);
    sDEObject* q2 = freePoint(-2, -1, 1);
    sDEObject* box =
        iftest::throughTwoPoints(document, DE_ID_BOX_BY_TWO_POINTS3, DE_ID_POLYNET3, DE_ID_OUT_POLYNET, q1, q2).output;
    sDEObject* middle =
        iftest::throughTwoPoints(document, DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, DE_ID_POINT3, DE_ID_OUT_POINT,
                                 cornerOf(box, -4, -3, 1), cornerOf(box, -2, -1, 1))
            .output;
    const std::string bareArc =
        "<figure><subconic3><value>(0.5,0.5,0,1)(2,2,0,1)(3.5,0.5,0,1)</value></subconic3></figure>";
    sDETreeRep* tree = DEParseTreeRepFromString(bareArc.data(), static_cast<int>(bareArc.size()));
    ASSERT_NE(tree, nullptr);
    DEParseObjectElements(tree, document, nullptr);
    DEDestroyTreeRep(tree);
    const std::vector<sDEObject*> arcs = membersOf(DE_ID_SUBCONIC3);
    ASSERT_EQ(arcs.size(), 1u);
    ASSERT_EQ(DEGetControllingRelation(arcs[0]), nullptr);
    settle();
    const std::array<double, 3> middlePlace = position(middle);
    ASSERT_NEAR(middlePlace[0], -3, 1e-9);
    ASSERT_NEAR(middlePlace[1], -2, 1e-9);

    struct Case {
        const char* what;
        double x, y;
        sDEObject* hovered;
        const char* hint;
    };
    const Case cases[] = {{"free point", 3, 0, a, "Drag to move this point."},
                          {"midpoint of two corners of a box", -3, -2, middle, "Click to select this point."},
                          {"arc without a construction", 2, 2, arcs[0], "Click to select this arc."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hintAt(c.x, c.y), c.hint);
        EXPECT_EQ(state->sets[0].count(c.hovered), 1u);
    }
    // What the hints say is what a drag does.
    std::array<int, 3> answers{};
    drag(-3, -2, -1, 0, answers);
    EXPECT_EQ(position(middle), middlePlace);
    EXPECT_EQ(position(q1), (std::array<double, 3>{-4, -3, 0}));
    EXPECT_EQ(position(q2), (std::array<double, 3>{-2, -1, 1}));
    const std::string arc = ovxtest::objectText(arcs[0]);
    drag(2, 2, 3, 3, answers);
    EXPECT_EQ(ovxtest::objectText(arcs[0]), arc);
    drag(3, 0, 4, 1, answers);
    EXPECT_NEAR(position(a)[0], 4, 0.1);
    // A locked point is not moved by a drag: its hint says so.
    DESetObjectStateBits(b, DE_STATE_LOCKED, DE_STATE_LOCKED);
    EXPECT_EQ(hintAt(0, 3), "Click to select this point.");
}

}  // namespace

}  // namespace arrow_tool_test
