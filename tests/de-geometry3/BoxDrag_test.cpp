// Dragging a box by its corners: which defining point supplies each
// coordinate of a corner, the horizontal drag and the vertical one with
// Shift, and the drags a box refuses.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEEngine.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BoxCorners.h"
#include "ConstructionPicks.h"

namespace boxdrag_test {

namespace {

using g3test::ConstructionPicksTest;
using g3test::near;

class BoxDragTest : public ConstructionPicksTest {
protected:
    int dragStep(sDEObject* relation, int type, std::vector<double> origin, std::vector<double> direction,
                 int flags = 0) {
        return dragEvent(relation, pmi, type, origin, direction, flags);
    }
    // A ray straight up from below onto (x, y): it meets the bottom first.
    int fromBelow(sDEObject* relation, int type, double x, double y, int flags = 0) {
        return dragStep(relation, type, {x, y, -20}, {0, 0, 1}, flags);
    }
    int end(sDEObject* relation) { return dragStep(relation, DE_EVENT_DRAG_END, {0, 0, 0}, {0, 0, 1}); }

    // The box on two points and its relation.
    sDEObject* boxOn(sDEObject* a, sDEObject* b) {
        sDEObject* solid = build(DE_ID_BOX_BY_TWO_POINTS3, {a, b});
        EXPECT_NE(solid, nullptr);
        return created.empty() ? nullptr : created[0];
    }
    sDEObject* middle(sDEObject* a, sDEObject* b) {
        sDEObject* m = build(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, {a, b});
        EXPECT_NE(m, nullptr);
        return m;
    }
    // A free point made by a click straight down on the plane at (x, y).
    sDEObject* onPlane(sDEObject* plane, double x, double y) {
        DEPickList down{};
        down.hasRay = true;
        down.rayOrigin[0] = x;
        down.rayOrigin[1] = y;
        down.rayOrigin[2] = 100;
        down.rayDirection[2] = -1;
        EXPECT_EQ(offer(DE_ID_FREE_POINT_ON_PLANE3, {plane}, 0, DE_EVENT_CLICK, &down), 2);
        return created.size() > 1 ? created[1] : nullptr;
    }

    DEProcessManipulatorInputInfo pmi{};
};

TEST(BoxDragCorners, EachCoordinateComesFromThePointItMatches) {
    const bool bothFree[2][3] = {{true, true, true}, {true, true, true}};
    const bool secondFree[2][3] = {{false, false, false}, {true, true, true}};
    const double a[3] = {0, 0, 0}, b[3] = {2, 4, 6}, flat[3] = {2, 4, 0};
    struct Case {
        const double* p;
        const double* q;
        std::vector<double> corner;
        const bool (*free)[3];
        std::vector<int> sources;
    } cases[] = {
        {a, b, {2, 4, 0}, bothFree, {1, 1, 0}},
        {a, b, {0, 4, 6}, bothFree, {0, 1, 1}},
        {b, a, {0, 4, 6}, bothFree, {1, 0, 0}},
        {a, b, {2 + 1e-12, 0, 6}, bothFree, {1, 0, 1}},
        // A flat box: the free point supplies the shared coordinate, else the first.
        {a, flat, {2, 0, 0}, bothFree, {1, 0, 0}},
        {a, flat, {2, 0, 0}, secondFree, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        const de::box::Sources s = de::box::cornerSources(c.p, c.q, c.corner.data(), c.free);
        EXPECT_EQ(std::vector<int>(s.axis, s.axis + 3), c.sources) << c.corner[0] << ' ' << c.corner[2];
    }
}

TEST_F(BoxDragTest, ACornerFollowsThePointerAndShiftMovesItVertically) {
    sDEObject *ra = nullptr, *rb = nullptr;
    sDEObject* a = freePoint(0, 0, 0, &ra);
    sDEObject* b = freePoint(2, 4, 6, &rb);
    sDEObject* box = boxOn(a, b);
    EXPECT_EQ(DEProcessMessage(box, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr), 2);

    // The bottom corner (2, 4, 0): x and y from B, z from A.
    ASSERT_EQ(fromBelow(box, DE_EVENT_DRAG_START, 2.1, 3.9), 1);
    ASSERT_NE(pmi.manipulationData, nullptr);
    EXPECT_EQ(fromBelow(box, DE_EVENT_DRAG_MOVE, 3, 5), 1);
    EXPECT_TRUE(near(affine(b), {3, 5, 6}));
    EXPECT_TRUE(near(affine(a), {0, 0, 0}));
    EXPECT_TRUE(feedback.empty());
    // Non-finite rays move nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(dragStep(box, DE_EVENT_DRAG_MOVE, {nan, 0, -20}, {0, 0, 1}), 0);
    EXPECT_TRUE(near(affine(b), {3, 5, 6}));

    // With Shift the corner, now at (3, 5, 0), goes down the vertical
    // through it to z = -1: A supplies that z; an arrow shows the way.
    EXPECT_EQ(dragStep(box, DE_EVENT_DRAG_MOVE, {3, -10, -1}, {0, 1, 0}, DE_EVENT_FLAG_SHIFT), 1);
    EXPECT_TRUE(near(affine(a), {0, 0, -1}));
    EXPECT_TRUE(near(affine(b), {3, 5, 6}));
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(DEGetClass(feedback[0]), DE_ID_ARROWHINT3);
    EXPECT_EQ(end(box), 1);
    EXPECT_EQ(pmi.manipulationData, nullptr);

    // A grab beside every corner and a drag over the empty space take nothing.
    EXPECT_EQ(fromBelow(box, DE_EVENT_DRAG_START, 1.5, 2.5), 0);
    EXPECT_EQ(dragStep(box, DE_EVENT_DRAG_START, {50, 50, 50}, {0, 0, 1}), 0);
    EXPECT_EQ(pmi.manipulationData, nullptr);
}

TEST_F(BoxDragTest, ACornerWhoseXComesFromOnePointAndYFromTheOtherMovesBoth) {
    sDEObject* a = freePoint(0, 0, 0);
    sDEObject* b = freePoint(2, 4, 6);
    sDEObject* box = boxOn(a, b);
    // The bottom corner (2, 0, 0): x from B, y and z from A.
    ASSERT_EQ(fromBelow(box, DE_EVENT_DRAG_START, 2, 0), 1);
    EXPECT_EQ(fromBelow(box, DE_EVENT_DRAG_MOVE, 3, -1), 1);
    EXPECT_TRUE(near(affine(a), {0, -1, 0}));
    EXPECT_TRUE(near(affine(b), {3, 4, 6}));
    EXPECT_EQ(end(box), 1);
}

TEST_F(BoxDragTest, CornersThatCannotMoveAloneAreRefused) {
    sDEObject* a = freePoint(0, 0, 0);
    sDEObject* c = freePoint(2, 4, 6);
    // Both corners constructed: nothing is free.
    EXPECT_EQ(fromBelow(boxOn(middle(a, c), middle(c, freePoint(4, 4, 4))), DE_EVENT_DRAG_START, 1, 2), 0);

    // B the middle of A and C: a corner whose x comes from A would carry B along.
    sDEObject* b = middle(a, c);
    sDEObject* box = boxOn(a, b);
    EXPECT_EQ(fromBelow(box, DE_EVENT_DRAG_START, 0, 0), 0);
    EXPECT_EQ(pmi.manipulationData, nullptr);
    // The corner (1, 2, 0) takes only its z from A: Shift moves A alone.
    ASSERT_EQ(fromBelow(box, DE_EVENT_DRAG_START, 1, 2), 1);
    EXPECT_EQ(fromBelow(box, DE_EVENT_DRAG_MOVE, 5, 5), 1);
    EXPECT_TRUE(near(affine(a), {0, 0, 0}));
    EXPECT_EQ(dragStep(box, DE_EVENT_DRAG_MOVE, {1, -10, -2}, {0, 1, 0}, DE_EVENT_FLAG_SHIFT), 1);
    EXPECT_TRUE(near(affine(a), {0, 0, -2}));
    EXPECT_EQ(end(box), 1);
}

TEST_F(BoxDragTest, APointOnAPlaneKeepsItsPlane) {
    sDEObject* ground = plane(0, 0, 1, 0);
    sDEObject* a = onPlane(ground, 0, 0);
    ASSERT_NE(a, nullptr);
    sDEObject* b = freePoint(2, 4, 6);
    sDEObject* box = boxOn(a, b);
    // The bottom corner (0, 4, 0): its z comes from the point on the plane.
    ASSERT_EQ(fromBelow(box, DE_EVENT_DRAG_START, 0, 4), 1);
    EXPECT_EQ(dragStep(box, DE_EVENT_DRAG_MOVE, {0, -10, -3}, {0, 1, 0}, DE_EVENT_FLAG_SHIFT), 0);
    EXPECT_TRUE(near(affine(a), {0, 0, 0}));
    EXPECT_TRUE(feedback.empty());
    // A horizontal drag drops it onto its plane under the new place.
    EXPECT_EQ(fromBelow(box, DE_EVENT_DRAG_MOVE, -1, 5), 1);
    EXPECT_TRUE(near(affine(a), {-1, 0, 0}));
    EXPECT_TRUE(near(affine(b), {2, 5, 6}));
    EXPECT_EQ(end(box), 1);
}

TEST_F(BoxDragTest, AFoldedBoxHandsTheCornersOfItsFixedFaceToTheBox) {
    sDEObject* a = freePoint(0, 0, 0);
    sDEObject* b = freePoint(2, 4, 6);
    boxOn(a, b);
    ASSERT_EQ(offer(DE_ID_POLYNET_FREE_FOLDING_FROM_POLYNET3, {created[1]}), 2);
    sDEObject* folding = created[0];
    // The fixed face is the bottom one: its corner (2, 4, 0) moves B.
    ASSERT_EQ(fromBelow(folding, DE_EVENT_DRAG_START, 2, 4), 1);
    EXPECT_EQ(fromBelow(folding, DE_EVENT_DRAG_MOVE, 3, 5), 1);
    EXPECT_TRUE(near(affine(b), {3, 5, 6}));
    EXPECT_TRUE(near(affine(a), {0, 0, 0}));
    // Releasing ends the folding's drag and the box's (its record is freed).
    EXPECT_EQ(end(folding), 1);
    EXPECT_EQ(pmi.manipulationData, nullptr);
}

}  // namespace

}  // namespace boxdrag_test
