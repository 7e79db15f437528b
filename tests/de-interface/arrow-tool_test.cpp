// The arrow tool with the real modules: events sent as the rendering area
// sends them over a 3D view, after a pick pass of the view, select objects
// and drag free points through their relations.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEMathKernel.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DERendering.h>
#include <ovxmk/MKLinear.h>

#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "BaseObjects.h"
#include "Document.h"
#include "GLContext.h"
#include "InterfaceFixture.h"
#include "SharedGLData.h"
#include "FigureBuilders.h"
#include "View3Scene.h"

namespace {

using ovxtest::GLTestContext;

// A 16 x 12 cm page at 10 pixels a centimetre with a 10 x 8 cm 3D view on
// it looking down on the xy plane; free points p (origin), a (3, 0, 0) and
// b (0, 3, 0), the line pb, and the arrow tool as the active tool.
class ArrowTool : public iftest::InterfaceTest {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 160;

    void SetUp() override {
        iftest::InterfaceTest::SetUp();
        ASSERT_TRUE(v3test::registerStandIns());
        context = std::make_unique<GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(kWidth, kHeight));
        document = makeDocument();
        ASSERT_NE(document, nullptr);
        state = de::documentOf(document);
        scene = v3test::makeView3(document, 10, 8, v3test::identity(), v3test::diagonal(1, 1, -1.0 / 30));
        v3test::setOne(scene.view, DE_ID_LAYERS, ovxtest::makeInt(document, 1));
        ASSERT_TRUE(v3test::placeOnPage(document, scene.view, kWidth, kHeight, layout, viewBox, bx, by));

        p = freePoint(0, 0, 0);
        a = freePoint(3, 0, 0);
        b = freePoint(0, 3, 0);
        pb = lineThrough(p, b);
        DEAssignIDToMembers(document);
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(1000);
        arrow = DECreateObject(DE_ID_ARROW_TOOL, document, nullptr);
        ASSERT_NE(arrow, nullptr);
        state->activeTool = arrow;
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    }
    void TearDown() override {
        if (layout.root != nullptr) DEDestroyBoxHierarchy(layout.root);
        if (document != nullptr) DEDestroyObject(document);
        de::releaseSharedGLData(de::sharedGLDataCache());
        context.reset();
        iftest::InterfaceTest::TearDown();
    }

    sDEObject* freePoint(double x, double y, double z) { return iftest::freePoint(document, x, y, z); }
    sDEObject* lineThrough(sDEObject* from, sDEObject* to) { return iftest::lineThrough(document, from, to); }

    static std::array<double, 3> position(sDEObject* point) {
        std::array<double, 3> xyz{NAN, NAN, NAN};
        EXPECT_EQ(DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz.data()), 1);
        return xyz;
    }
    // The unit direction of a line (its first three kernel coordinates).
    static std::array<double, 3> direction(sDEObject* line) {
        sMKLine3* handle = nullptr;
        EXPECT_EQ(DEProcessMessage(line, DE_ID_GET_MK_HANDLE, &handle), 1);
        double c[6] = {0, 0, 0, 0, 0, 0};
        DEMathKernelFunction<decltype(&::MKGetLineDoubleCoordinates3)>(
            DEGetMathKernelInstance(), MK_SLOT_MKGetLineDoubleCoordinates3)(handle, c);
        const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        return {c[0] / n, c[1] / n, c[2] / n};
    }
    // Whether a line runs along from - to (either way).
    static bool runsAlong(sDEObject* line, const std::array<double, 3>& from,
                          const std::array<double, 3>& to) {
        std::array<double, 3> d{to[0] - from[0], to[1] - from[1], to[2] - from[2]};
        const double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const std::array<double, 3> u = direction(line);
        const double dot = (u[0] * d[0] + u[1] * d[1] + u[2] * d[2]) / n;
        return std::fabs(std::fabs(dot) - 1) < 1e-9;
    }
    std::set<sDEObject*> selection() {
        std::set<sDEObject*> objects;
        DEObjectEnumerator collect{
            [](void* user, void* item) {
                static_cast<std::set<sDEObject*>*>(user)->insert(static_cast<sDEObject*>(item));
            },
            &objects};
        DEDocumentSetInfo info{1, 0, nullptr, &collect};
        DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &info);
        return objects;
    }
    int undoSteps() {
        DEOperateDocumentStackInfo size{1, 0};
        return DEProcessMessage(document, DE_ID_GET_DOCUMENT_STACK_SIZE, &size);
    }

    // Window pixel (y downwards) of view coordinates (the figure's x and y).
    int px(double x) const { return static_cast<int>(std::lround(bx + (x / 10 + 0.5) * viewBox->width)); }
    int py(double y) const { return static_cast<int>(std::lround(by + (0.5 - y / 8) * viewBox->height)); }

    // One event over the view at figure place (x, y), after a pick pass over
    // a 5 x 5 pixel square around the pointer.
    int send(int type, double x, double y, int flags = 0) {
        items.assign(200, DEPickInfo{});
        picks = DEPickList{};
        picks.capacity = 200;
        picks.items = items.data();
        picks.pickX = px(x);
        picks.pickY = py(y);
        alone = *viewBox;
        alone.next = alone.children = alone.parent = nullptr;
        alone.x = static_cast<int>(bx);
        alone.y = static_cast<int>(by);
        workspace = DEGlrenderDocumentWorkspaceInfo{
            &alone, 1.0, 0, 0, 0, 0, picks.pickX - 2, picks.pickY - 2, 5, 5, kHeight, &picks, 0};
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &workspace), 0);
        event = DEProcessInputEventInfo{};
        event.type = type;
        event.x = picks.pickX;
        event.y = picks.pickY;
        event.boxX = event.x - static_cast<int>(bx);
        event.boxY = event.y - static_cast<int>(by);
        event.box = viewBox;
        event.pixelSize = 0.1;
        event.zoom = 1.0;
        event.flags = flags;
        event.keyKind = -1;
        event.picks = &picks;
        event.workspaceInfo = &workspace;
        return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
    }
    // A drag from one figure place to another in one step.
    void drag(double fromX, double fromY, double toX, double toY, std::array<int, 3>& answers) {
        answers[0] = send(DE_EVENT_DRAG_START, fromX, fromY);
        answers[1] = send(DE_EVENT_DRAG_MOVE, toX, toY);
        answers[2] = send(DE_EVENT_DRAG_END, toX, toY);
        DEProcessTasks(1000);
    }

    std::unique_ptr<GLTestContext> context;
    sDEObject* document = nullptr;
    de::Document* state = nullptr;
    v3test::View3 scene;
    sDEObject* arrow = nullptr;
    DEDocumentWorkspaceLayoutInfo layout{};
    DEBoxHierarchy* viewBox = nullptr;
    double bx = 0;
    double by = 0;
    sDEObject *p = nullptr, *a = nullptr, *b = nullptr, *pb = nullptr;

    std::vector<DEPickInfo> items;
    DEPickList picks{};
    DEBoxHierarchy alone{};
    DEGlrenderDocumentWorkspaceInfo workspace{};
    DEProcessInputEventInfo event{};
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
    DEProcessTasks(1000);

    const std::array<double, 3> moved = position(p);
    EXPECT_NEAR(moved[0], 2, 0.1);
    EXPECT_NEAR(moved[1], 1, 0.1);
    EXPECT_NEAR(moved[2], 0, 1e-9);
    EXPECT_TRUE(runsAlong(pb, moved, position(b)));
    // The drag is one undo step; the other points stayed.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(position(a), (std::array<double, 3>{3, 0, 0}));

    DEOperateDocumentStackInfo undo{1, 1};
    EXPECT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 1);
    DEProcessTasks(1000);
    EXPECT_EQ(position(p), (std::array<double, 3>{0, 0, 0}));
    EXPECT_TRUE(runsAlong(pb, position(p), position(b)));
}

TEST_F(ArrowTool, NothingMovesWhenTheDragStartsOnEmptySpaceALockedPointOrALine) {
    struct Case {
        const char* what;
        double x, y;
        bool lockP;
    };
    const Case cases[] = {
        {"empty space", -3, 3, false}, {"locked point", 0, 0, true}, {"line", 0, 1.5, false}};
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
    // Clicking the only selected object again keeps it selected.
    EXPECT_EQ(send(DE_EVENT_CLICK, 3, 0), 1);
    EXPECT_EQ(selection(), (std::set<sDEObject*>{a}));
    EXPECT_EQ(send(DE_EVENT_CLICK, -3, 3), 1);
    EXPECT_TRUE(selection().empty());
    EXPECT_EQ(DECheckObjectStateBits(a, DE_STATE_SELECTED, 0), 1);
    // Selecting is no change of the model.
    EXPECT_EQ(undoSteps(), 0);
}

TEST_F(ArrowTool, APointOnALineIsDraggedAlongItAndFollowsTheLine) {
    // A click on the line with a tool making points on lines puts one there.
    sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
    ASSERT_NE(DECreateObject(DE_ID_FREE_POINT_ON_LINE3, tool, nullptr), nullptr);
    state->activeTool = tool;
    ASSERT_EQ(send(DE_EVENT_CLICK, 0, 1.5), 2);
    DEProcessTasks(1000);
    state->activeTool = arrow;
    const int stepsBefore = undoSteps();
    std::vector<sDEObject*> relations;
    DEObjectEnumerator collect{
        [](void* user, void* o) {
            static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(o));
        },
        &relations};
    DEGetMembersMatchingClass(document, DE_ID_FREE_POINT_ON_LINE3, &collect);
    ASSERT_EQ(relations.size(), 1u);
    sDEObject* onLine = DEGetAttributeElement(relations[0], DE_ID_OUT_POINT, 0);
    ASSERT_EQ(DEGetAttributeElement(relations[0], DE_ID_IN_LINE, 0), pb);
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

}  // namespace
