// A document with one 3D view looking down on the xy plane, showing the
// page's default layer, laid out in a 200 x 160 pixel window with an OpenGL
// context for the pick passes; events are sent as the rendering area sends
// them, after a pick pass over a 5 x 5 pixel square around the pointer.
#ifndef OVX_TESTS_POINTERSCENE_H
#define OVX_TESTS_POINTERSCENE_H

#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEMathKernel.h>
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
#include "FigureBuilders.h"
#include "GLContext.h"
#include "InterfaceFixture.h"
#include "SharedGLData.h"
#include "View3Scene.h"

namespace iftest {

// The records of one event over a view as the rendering area sends it: a
// pick pass over a 5 x 5 pixel square around the pointer, then the event
// with the picks and the pass's workspace record.
struct PickedEvent {
    // The pick pass at window pixel (x, y) over the view's box, placed at
    // (bx, by) in a window windowHeight pixels high, and the event of type
    // made ready; the pass's answer.
    int pickAt(sDEObject* document, DEBoxHierarchy* viewBox, double bx, double by, int windowHeight, int type,
               int x, int y, int flags) {
        items.assign(200, DEPickInfo{});
        picks = DEPickList{};
        picks.capacity = 200;
        picks.items = items.data();
        picks.pickX = x;
        picks.pickY = y;
        alone = *viewBox;
        alone.next = alone.children = alone.parent = nullptr;
        alone.x = static_cast<int>(bx);
        alone.y = static_cast<int>(by);
        workspace = DEGlrenderDocumentWorkspaceInfo{
            &alone, 1.0, 0, 0, 0, 0, picks.pickX - 2, picks.pickY - 2, 5, 5, windowHeight, &picks, 0};
        const int answer = DEProcessMessage(document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &workspace);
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
        return answer;
    }

    std::vector<DEPickInfo> items;
    DEPickList picks{};
    DEBoxHierarchy alone{};
    DEGlrenderDocumentWorkspaceInfo workspace{};
    DEProcessInputEventInfo event{};
};

class PointerSceneTest : public InterfaceTest, protected PickedEvent {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 160;

    void SetUp() override {
        InterfaceTest::SetUp();
        ASSERT_TRUE(v3test::registerStandIns());
        context = std::make_unique<ovxtest::GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(kWidth, kHeight));
        document = DECreateObject(documentClass(), application, nullptr);
        ASSERT_NE(document, nullptr);
        ASSERT_NE(DECreateObject(DE_ID_DOCUMENT_WINDOW, document, nullptr), nullptr);
        state = de::documentOf(document);
        scene = v3test::makeView3(document, 10, 8, v3test::identity(), v3test::diagonal(1, 1, -1.0 / 30));
        layer = ovxtest::makeInt(document, 1);
        v3test::setOne(scene.view, DE_ID_LAYERS, layer);
        ASSERT_TRUE(v3test::placeOnPage(document, scene.view, kWidth, kHeight, layout, viewBox, bx, by));
        page = viewBox->parent->object;
        // The layer the view shows is the page's default layer.
        ASSERT_EQ(DEAssignSpecificID(layer, DEGetStringIndex(u"default_layer", 1)), 1);
        DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page);
        DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &scene.view);
        arrow = DECreateObject(DE_ID_ARROW_TOOL, document, nullptr);
        ASSERT_NE(arrow, nullptr);
        state->activeTool = arrow;
    }
    void TearDown() override {
        if (layout.root != nullptr) DEDestroyBoxHierarchy(layout.root);
        if (document != nullptr) DEDestroyObject(document);
        de::releaseSharedGLData(de::sharedGLDataCache());
        context.reset();
        InterfaceTest::TearDown();
    }

    // The class of the document: a test may log what its document gets.
    virtual int documentClass() const { return DE_ID_DOCUMENT; }

    // The figure is computed and its current state is the undo base.
    void settle() {
        DEAssignIDToMembers(document);
        DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
        DEProcessTasks(0);
        ASSERT_GE(DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr), 0);
    }

    sDEObject* freePoint(double x, double y, double z) { return iftest::freePoint(document, x, y, z); }
    sDEObject* lineThrough(sDEObject* from, sDEObject* to) { return iftest::lineThrough(document, from, to); }
    // A point on the line under (x, y), made by a click with a tool making
    // points on lines, as the user makes one; the arrow tool is active again.
    sDEObject* pointOnLineAt(double x, double y) {
        sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        EXPECT_NE(DECreateObject(DE_ID_FREE_POINT_ON_LINE3, tool, nullptr), nullptr);
        const std::vector<sDEObject*> before = membersOf(DE_ID_FREE_POINT_ON_LINE3);
        state->activeTool = tool;
        EXPECT_EQ(send(DE_EVENT_CLICK, x, y), 2);
        DEProcessTasks(0);
        state->activeTool = arrow;
        const std::vector<sDEObject*> relations = membersOf(DE_ID_FREE_POINT_ON_LINE3);
        EXPECT_EQ(relations.size(), before.size() + 1);
        return relations.size() > before.size() ? DEGetAttributeElement(relations.back(), DE_ID_OUT_POINT, 0)
                                                : nullptr;
    }
    // An enumerator adding each object to objects (a vector or a set).
    template <class Objects>
    static DEObjectEnumerator collectInto(Objects& objects) {
        return DEObjectEnumerator{[](void* user, void* item) {
                                      auto* into = static_cast<Objects*>(user);
                                      into->insert(into->end(), static_cast<sDEObject*>(item));
                                  },
                                  &objects};
    }
    std::vector<sDEObject*> membersOf(int classId) { return membersOf(document, classId); }
    std::vector<sDEObject*> membersOf(sDEObject* owner, int classId) {
        std::vector<sDEObject*> members;
        const DEObjectEnumerator collect = collectInto(members);
        DEGetMembersMatchingClass(owner, classId, &collect);
        return members;
    }
    int count(int classId) { return static_cast<int>(membersOf(classId).size()); }

    static std::array<double, 3> position(sDEObject* point) {
        std::array<double, 3> xyz{NAN, NAN, NAN};
        EXPECT_EQ(DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz.data()), 1);
        return xyz;
    }
    std::set<sDEObject*> set(int index) {
        std::set<sDEObject*> objects;
        DEObjectEnumerator collect = collectInto(objects);
        DEDocumentSetInfo info{index, 0, nullptr, &collect};
        DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &info);
        return objects;
    }
    std::set<sDEObject*> selection() { return set(1); }
    void select(std::initializer_list<sDEObject*> objects) {
        DEDocumentSetInfo clear{1, 0, nullptr, nullptr};
        DEProcessMessage(document, DE_ID_CLEAR_DOCUMENT_SET, &clear);
        std::vector<sDEObject*> list(objects);
        DEDocumentSetInfo insert{1, static_cast<int>(list.size()), list.data(), nullptr};
        DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &insert);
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
        prepare(type, x, y, flags);
        return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
    }
    // The same event whose picks are the given entries (kind, object), with
    // the pick ray of the pointer.
    int sendPicks(int type, double x, double y, std::initializer_list<std::pair<int, sDEObject*>> entries,
                  int flags = 0) {
        prepare(type, x, y, flags);
        picks.count = 0;
        for (const auto& [kind, object] : entries) {
            DEPickInfo& item = items[static_cast<std::size_t>(picks.count++)];
            item = DEPickInfo{};
            item.kind = kind;
            item.object = object;
        }
        return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
    }
    void prepare(int type, double x, double y, int flags) {
        EXPECT_EQ(pickAt(document, viewBox, bx, by, kHeight, type, px(x), py(y), flags), 0);
    }
    // A key event (a character when kind is 0).
    int key(int kind, char16_t character = 0, const char16_t* text = nullptr, int flags = 0) {
        event = DEProcessInputEventInfo{};
        event.type = DE_EVENT_KEY;
        event.keyKind = kind;
        event.keyChar = character;
        event.keyText = text;
        event.flags = flags;
        return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
    }
    int type(const char16_t* text) {
        int answer = 0;
        for (; *text != 0; ++text) answer = key(DE_KEY_CHARACTER, *text);
        return answer;
    }
    // A drag from one figure place to another in one step.
    void drag(double fromX, double fromY, double toX, double toY, std::array<int, 3>& answers, int flags = 0) {
        answers[0] = send(DE_EVENT_DRAG_START, fromX, fromY, flags);
        answers[1] = send(DE_EVENT_DRAG_MOVE, toX, toY, flags);
        answers[2] = send(DE_EVENT_DRAG_END, toX, toY, flags);
        DEProcessTasks(0);
    }

    std::unique_ptr<ovxtest::GLTestContext> context;
    sDEObject* document = nullptr;
    de::Document* state = nullptr;
    v3test::View3 scene;
    sDEObject* layer = nullptr;
    sDEObject* page = nullptr;
    sDEObject* arrow = nullptr;
    DEDocumentWorkspaceLayoutInfo layout{};
    DEBoxHierarchy* viewBox = nullptr;
    double bx = 0;
    double by = 0;

};

}  // namespace iftest

#endif
