// Dragging the selection by free translation with the arrow tool over a 3D
// view: the roots of the dragged objects move by one vector, constrained
// points move along their common direction, and groups that cannot move
// together fall back to the grabbed object's own drag.
#include <gtest/gtest.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <array>
#include <cmath>

#include "PointerScene.h"
#include "SelectionMove.h"

namespace selectionmove_test {

namespace {

using Position = std::array<double, 3>;

Position minus(const Position& a, const Position& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

void expectNear(const Position& actual, const Position& expected, double tolerance = 1e-9) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "coordinate " << i;
}

class SelectionMoveDrag : public iftest::PointerSceneTest {
protected:
    // Two selected points on lines, the second on a line across the first
    // one's or locked: dragging the first moves it alone along its line.
    void dragTheFirstOfTwo(bool crossing, bool locked) {
        ASSERT_NE(lineThrough(freePoint(-2, -3, 0), freePoint(-2, 3, 0)), nullptr);
        ASSERT_NE(crossing ? lineThrough(freePoint(-3, 2, 0), freePoint(3, 2, 0))
                           : lineThrough(freePoint(2, -3, 0), freePoint(2, 3, 0)),
                  nullptr);
        sDEObject* a = pointOnLineAt(-2, 0);
        sDEObject* b = pointOnLineAt(2, 2);
        settle();
        if (locked) DESetObjectStateBits(b, DE_STATE_LOCKED, DE_STATE_LOCKED);
        select({a, b});
        const Position before = position(b);
        std::array<int, 3> answers{};
        drag(-2, 0, -1, 1.5, answers);
        EXPECT_EQ(answers[2], 2);
        expectNear(position(a), {-2, 1.5, 0}, 0.1);
        expectNear(position(b), before);
    }
    int arrowHints() {
        int hints = 0;
        for (sDEObject* object : state->temporaries) hints += DEIsA(object, DE_ID_ARROWHINT3) > 0;
        return hints;
    }
};

TEST_F(SelectionMoveDrag, ADraggedLineThroughTwoFreePointsMovesBothByOneVector) {
    sDEObject* p = freePoint(-2, 0, 0);
    sDEObject* q = freePoint(2, 0, 0);
    sDEObject* line = lineThrough(p, q);
    settle();
    const int objects = count(0);
    std::array<int, 3> answers{};
    drag(0, 0, 1, 2, answers);
    EXPECT_EQ(answers[0], 1);
    EXPECT_EQ(answers[2], 2);
    const Position dp = minus(position(p), Position{-2, 0, 0});
    const Position dq = minus(position(q), Position{2, 0, 0});
    expectNear(dp, dq);
    EXPECT_NEAR(dp[0], 1, 0.1);
    EXPECT_NEAR(dp[1], 2, 0.1);
    EXPECT_NEAR(dp[2], 0, 1e-9);
    EXPECT_GT(DECheckObjectStateBits(line, DE_STATE_DEFINED, DE_STATE_DEFINED), 0);
    // The driver the move made went with it; the move is one undo step.
    EXPECT_EQ(count(0), objects);
    EXPECT_EQ(undoSteps(), 1);
}

// A box grabbed for a selection drag: the point grabbed is where the ray
// meets the nearest face (the kernel's pick writes two indices and its face
// query a polygon), and a ray beside the box grabs nothing.
TEST_F(SelectionMoveDrag, ABoxIsGrabbedWhereTheRayMeetsItsNearestFace) {
    sDEObject* box = iftest::throughTwoPoints(document, DE_ID_BOX_BY_TWO_POINTS3, DE_ID_POLYNET3, DE_ID_OUT_POLYNET,
                                              freePoint(-1, -1, 0), freePoint(1, 1, 1))
                         .output;
    settle();
    ASSERT_GT(DECheckObjectStateBits(box, DE_STATE_DEFINED, DE_STATE_DEFINED), 0);
    struct Case {
        double x, y;
        bool grabbed;
        Position at;
    } cases[] = {{0, 0, true, {0, 0, 1}}, {0.5, -0.25, true, {0.5, -0.25, 1}}, {3, 3, false, {}}};
    for (const Case& c : cases) {
        DEPickList ray{};
        ray.hasRay = true;
        ray.rayOrigin[0] = c.x;
        ray.rayOrigin[1] = c.y;
        ray.rayOrigin[2] = 10;
        ray.rayDirection[2] = -1;
        double point[3] = {9, 9, 9};
        ASSERT_EQ(de::pointOnGrabbedObject(box, ray, point), c.grabbed) << c.x << ", " << c.y;
        if (c.grabbed) expectNear({point[0], point[1], point[2]}, c.at);
    }
}

TEST_F(SelectionMoveDrag, PointsOnParallelLinesMoveAlongThemWithOneArrowHint) {
    ASSERT_NE(lineThrough(freePoint(-2, -3, 0), freePoint(-2, 3, 0)), nullptr);
    ASSERT_NE(lineThrough(freePoint(2, -3, 0), freePoint(2, 3, 0)), nullptr);
    sDEObject* a = pointOnLineAt(-2, 0);
    sDEObject* b = pointOnLineAt(2, 1);
    settle();
    // Where the clicks put them (within the pick's precision).
    const Position aStart = position(a);
    const Position bStart = position(b);
    select({a, b});
    ASSERT_EQ(send(DE_EVENT_DRAG_START, -2, 0), 1);
    ASSERT_GE(send(DE_EVENT_DRAG_MOVE, -1, 1.5), 1);
    // One hint along the common direction.
    EXPECT_EQ(arrowHints(), 1);
    EXPECT_EQ(send(DE_EVENT_DRAG_END, -1, 1.5), 2);
    DEProcessTasks(0);
    expectNear(position(a), {-2, 1.5, 0}, 0.1);
    expectNear(minus(position(b), bStart), minus(position(a), aStart));
    EXPECT_NEAR(position(a)[0], -2, 1e-9);
    EXPECT_NEAR(position(b)[0], 2, 1e-9);
}

TEST_F(SelectionMoveDrag, PointsOnNonParallelLinesAreNotDraggedAsAGroup) {
    dragTheFirstOfTwo(true, false);
}

TEST_F(SelectionMoveDrag, AGroupWithALockedMemberIsNotDraggedAsAGroup) {
    dragTheFirstOfTwo(false, true);
}

TEST(SelectionMoveDimensions, SmallPivotsCountAsZero) {
    const double tiny = std::ldexp(1.0, -22);
    struct Case {
        double directions[4][3];
        int count;
        int dimensions;
    };
    const Case cases[] = {
        {{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 3, 2},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 3, 3},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, tiny}}, 3, 2},
        {{{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}}, 4, 2},
        {{{0, 0, 1}, {0, 0, -1}}, 2, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(de::spannedDimensions(c.directions, c.count), c.dimensions);
}

}  // namespace

}  // namespace selectionmove_test
