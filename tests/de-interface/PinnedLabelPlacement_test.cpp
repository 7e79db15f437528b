// A label pinned to a 3D view, placed from the pointer, is drawn with its
// reference point (the lower left corner of its text) under the pointer
// whatever the lens's scale and the view's size, and a drag moves it with
// the pointer without a jump at the press. The place drawn is read from
// the drawing itself: the pick pass hands the text kit the reference point
// in pixels of the pick square.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabelPlacement.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DETextKit.h>
#include <ovxinterface/DEViews.h>

#include <cmath>

#include "FakeTextKit.h"
#include "PointerScene.h"
#include "ToolSupport.h"

namespace pinnedlabelplacement_test {

namespace {

// The fake kit, also noting where the last pick pass drew a text.
struct DrawnText {
    int x = 0;  // -(pixels from the pick square's left edge)
    int y = 0;  // pixels from the square's bottom edge, plus the text's height
    int passes = 0;
};
DrawnText drawn;

int notingTextInterface(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_TK_PICK_TEXT_ELEMENT) {
        const auto* info = static_cast<DETkPickTextElementInfo*>(argument);
        drawn.x = info->x;
        drawn.y = info->y;
        ++drawn.passes;
        return 0;
    }
    return iftest::fakeTextInterfaceProc(object, message, argument);
}

constexpr int kLineHeight = 14;  // of a one-line text of the fake kit

class PinnedLabelPlacementTest : public iftest::PointerSceneTest {
protected:
    void SetUp() override {
        PointerSceneTest::SetUp();
        iftest::FakeTextKitState& kit = iftest::fakeTextKit();
        for (std::u16string* text : kit.texts) delete text;
        kit = iftest::FakeTextKitState{};
        ASSERT_EQ(DERegisterClass(DE_ID_TEXT_INTERFACE, DE_ID_OBJECT, 0, &notingTextInterface), 1);
        drawn = DrawnText{};
        sDEObject* number = ovxtest::makeReal(document, 5.0);
        relation = DECreateObject(DE_ID_FREE_LABEL, document, nullptr);
        label = DECreateObject(DE_ID_GLABEL, document, nullptr);
        ASSERT_NE(label, nullptr);
        DESetAttribute(relation, DE_ID_IN_TARGET, 1, &number);
        DESetAttribute(relation, DE_ID_IN_VIEW, 1, &scene.view);
        DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        ASSERT_GE(TKTextParse(de::getTextHandle(label), u"5"), 0);
        settle();
    }

    // The lens's scale and the view's size on the page (cm, 10 pixels a
    // centimetre); the view keeps its top left corner.
    void shape(double scale, double width, double height) {
        const double lens[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, -1.0 / 30, 0, 0, 0, 0, 1};
        ASSERT_EQ(DEProcessMessage(scene.lens, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, const_cast<double*>(lens)), 0);
        DEViewValuesInfo values{width, height, 3, 2, true};
        DEProcessMessage(scene.view, DE_ID_SET_VIEW_VALUES, &values);
        if (layout.root != nullptr) DEDestroyBoxHierarchy(layout.root);
        layout = DEDocumentWorkspaceLayoutInfo{0,       10.0,    10.0, kWidth, kHeight, 0, 0, 1.0, 1.0,
                                               nullptr, nullptr, nullptr};
        ASSERT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &layout), 0);
        DEBoxHierarchy* pageBox = layout.root->children;
        viewBox = pageBox->children;
        ASSERT_EQ(viewBox->object, scene.view);
        bx = layout.root->x + pageBox->x + viewBox->x;
        by = layout.root->y + pageBox->y + viewBox->y;
        ASSERT_NEAR(viewBox->width, 10 * width, 1);
    }

    // An event of the type at window pixel (x, y), after its pick pass.
    DEProcessInputEventInfo* at(int type, int x, int y) {
        EXPECT_EQ(pickAt(document, viewBox, bx, by, kHeight, type, x, y, 0), 0);
        return &event;
    }

    // Window pixel (y downwards) of the label's reference point as the
    // drawing places it, from a pick pass around (x, y).
    std::array<int, 2> drawnNear(int x, int y) {
        drawn.passes = 0;
        at(DE_EVENT_MOVE, x, y);
        EXPECT_EQ(drawn.passes, 1) << "the label is drawn in the pick pass";
        // The pick square spans x - 2 .. x + 2 and y - 2 .. y + 2.
        return {x - 2 - drawn.x, y + 2 - (drawn.y - kLineHeight)};
    }

    void setOffset(double dx, double dy) {
        DELabelOffsetInfo offset{dx, dy};
        ASSERT_EQ(DEProcessMessage(label, DE_ID_SET_LABEL_OFFSET, &offset), 1);
    }

    // Pins the label at the offset of a click at (fx, fy), fractions of the
    // view box; answers that window pixel.
    std::array<int, 2> pinAt(double fx, double fy) {
        const int x = static_cast<int>(bx + fx * viewBox->width);
        const int y = static_cast<int>(by + fy * viewBox->height);
        double dx = 0;
        double dy = 0;
        EXPECT_TRUE(de::pinnedLabelOffsetAt(at(DE_EVENT_CLICK, x, y), &dx, &dy));
        setOffset(dx, dy);
        return {x, y};
    }

    sDEObject* relation = nullptr;
    sDEObject* label = nullptr;
};

// (x, y) in the view box as fractions of its size: the four quadrants, the
// centre and next to it.
constexpr double kPlaces[][2] = {{0.2, 0.25}, {0.8, 0.3}, {0.25, 0.8}, {0.85, 0.75}, {0.5, 0.5}, {0.53, 0.46}};

TEST_F(PinnedLabelPlacementTest, TheOffsetOfAPointerDrawsTheLabelUnderThePointer) {
    const struct {
        double scale;
        double width;
        double height;
    } shapes[] = {{1, 10, 8}, {2, 10, 8}, {0.5, 10, 8}, {2, 14, 6}, {0.5, 6, 10}, {1, 14, 10}};
    for (const auto& s : shapes) {
        shape(s.scale, s.width, s.height);
        for (const auto& place : kPlaces) {
            const int x = static_cast<int>(bx + place[0] * viewBox->width);
            const int y = static_cast<int>(by + place[1] * viewBox->height);
            double dx = NAN;
            double dy = NAN;
            ASSERT_TRUE(de::pinnedLabelOffsetAt(at(DE_EVENT_CLICK, x, y), &dx, &dy));
            setOffset(dx, dy);
            const std::array<int, 2> p = drawnNear(x, y);
            EXPECT_NEAR(p[0], x, 1) << "lens " << s.scale << ", view " << s.width << " x " << s.height << " at "
                                    << place[0] << ", " << place[1];
            EXPECT_NEAR(p[1], y, 1) << "lens " << s.scale << ", view " << s.width << " x " << s.height << " at "
                                    << place[0] << ", " << place[1];
        }
    }
}

TEST_F(PinnedLabelPlacementTest, NoPointerPlaceWithoutAViewOrAPickRay) {
    shape(2, 10, 8);
    DEProcessInputEventInfo* e = at(DE_EVENT_CLICK, static_cast<int>(bx + 20), static_cast<int>(by + 20));
    double dx = 7;
    double dy = 7;
    picks.hasRay = false;
    EXPECT_FALSE(de::pinnedLabelOffsetAt(e, &dx, &dy));
    picks.hasRay = true;
    e->box = nullptr;
    EXPECT_FALSE(de::pinnedLabelOffsetAt(e, &dx, &dy));
    EXPECT_FALSE(de::pinnedLabelOffsetAt(nullptr, &dx, &dy));
    EXPECT_EQ(dx, 7);
    EXPECT_EQ(dy, 7);
}

// Dragged from a point of the text, the label keeps that point under the
// pointer: no jump at the press, and it follows the pointer exactly.
TEST_F(PinnedLabelPlacementTest, ADraggedPinnedLabelFollowsThePointer) {
    for (double scale : {1.0, 2.0, 0.5}) {
        shape(scale, 10, 8);
        const auto [x0, y0] = pinAt(0.3, 0.6);
        // Grabbed 6 pixels right of and 4 above its reference point.
        const int gx = x0 + 6;
        const int gy = y0 - 4;
        DEProcessManipulatorInputInfo pmi{};
        pmi.event = at(DE_EVENT_DRAG_START, gx, gy);
        pmi.owner = document;
        ASSERT_EQ(DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 1);
        pmi.event = at(DE_EVENT_DRAG_MOVE, gx, gy);
        ASSERT_EQ(DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 1);
        std::array<int, 2> p = drawnNear(x0, y0);
        EXPECT_NEAR(p[0], x0, 1) << "no jump, lens " << scale;
        EXPECT_NEAR(p[1], y0, 1) << "no jump, lens " << scale;
        const int x1 = x0 + 31;
        const int y1 = y0 - 23;
        pmi.event = at(DE_EVENT_DRAG_MOVE, x1 + 6, y1 - 4);
        ASSERT_EQ(DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 1);
        pmi.event = at(DE_EVENT_DRAG_END, x1 + 6, y1 - 4);
        ASSERT_EQ(DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi), 1);
        p = drawnNear(x1, y1);
        EXPECT_NEAR(p[0], x1, 1) << "lens " << scale;
        EXPECT_NEAR(p[1], y1, 1) << "lens " << scale;
    }
}

// A click on a label being edited is handed to its editor in pixels from the
// label's reference point (right and up), through the same lens as the
// drawing.
TEST_F(PinnedLabelPlacementTest, AClickOnAnEditedLabelIsPlacedFromItsDrawnCorner) {
    for (double scale : {1.0, 2.0, 0.5}) {
        shape(scale, 10, 8);
        const auto [x0, y0] = pinAt(0.7, 0.3);
        int x = 0;
        int y = 0;
        de::labelEditorPlace(label, *at(DE_EVENT_CLICK, x0 + 6, y0 - 4), &x, &y);
        EXPECT_NEAR(x, 6, 1) << "lens " << scale;
        EXPECT_NEAR(y, 4, 1) << "lens " << scale;
    }
}

}  // namespace

}  // namespace pinnedlabelplacement_test
