// The shared geometry helpers: handles of objects, objects on both of two
// objects, existing intersections and vertex arrays.
#include <gtest/gtest.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <algorithm>
#include <cmath>

#include "Geometry3Fixture.h"

namespace geometry3utils_test {

namespace {

using g3test::Geometry3Test;

using Geometry3Utils = Geometry3Test;

TEST_F(Geometry3Utils, HandlesNeedADefinedObjectOfAnAcceptedKind) {
    sDEObject* p = point(1, 2, 3);
    EXPECT_NE(de::getPointHandle(p), nullptr);
    EXPECT_EQ(de::getPointHandle(make(DE_ID_POINT3)), nullptr);
    EXPECT_EQ(de::getPointHandle(line({0, 0, 0}, {1, 0, 0})), nullptr);
    EXPECT_EQ(de::getPointHandle(nullptr), nullptr);
    EXPECT_NE(de::getLineHandle(line({0, 0, 0}, {1, 0, 0})), nullptr);
    EXPECT_EQ(de::getLineHandle(p), nullptr);
    EXPECT_NE(de::getPlaneHandle(plane(0, 0, 1, 0)), nullptr);
    EXPECT_EQ(de::getPlaneHandle(make(DE_ID_PLANE3)), nullptr);
    EXPECT_EQ(de::arePointsEqual(p, point(1, 2, 3)), 1);
    EXPECT_EQ(de::arePointsEqual(p, point(1, 2, 4)), 0);
    EXPECT_EQ(de::arePointsEqual(p, plane(0, 0, 1, 0)), 0);
}

TEST_F(Geometry3Utils, FreeObjectsHaveNothingInCommon) {
    std::vector<sDEObject*> out{nullptr};
    EXPECT_EQ(de::findObjectsOnBoth(out, plane(0, 0, 1, 0), plane(1, 0, 0, 0)), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(de::findObjectsOnBoth(out, nullptr, plane(1, 0, 0, 0)), -1);
}

TEST_F(Geometry3Utils, ExistingIntersectionsDisableTheNearestEnabledCandidate) {
    // Two lines through two points: the points lie on both lines.
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(1, 0, 0);
    sDEObject* lines[2];
    for (sDEObject*& l : lines) {
        sDEObject* r = make(DE_ID_LINE_BY_TWO_POINTS3);
        sDEObject* ends[2] = {a, b};
        DESetAttribute(r, DE_ID_IN_POINTS, 2, ends);
        l = make(DE_ID_LINE3);
        DESetAttribute(r, DE_ID_OUT_LINE, 1, &l);
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
    }
    std::vector<sDEObject*> common;
    EXPECT_EQ(de::findObjectsOnBoth(common, lines[0], lines[1]), 2);
    // Candidates at b and far away; the one at b goes.
    const double candidates[2][4] = {{5, 5, 5, 1}, {2, 0, 0, 2}};
    int enabled[2] = {1, 1};
    EXPECT_EQ(de::excludeExistingIntersections(lines[0], lines[1], 4, 2, &candidates[0][0], enabled), 0);
    EXPECT_EQ(enabled[0], 1);
    EXPECT_EQ(enabled[1], 0);
    // A far candidate is still the nearest one, and goes.
    int far[1] = {1};
    EXPECT_EQ(de::excludeExistingIntersections(lines[0], lines[1], 4, 1, &candidates[0][0], far), 0);
    EXPECT_EQ(far[0], 0);
    // Without an enabled candidate nothing changes.
    int none[2] = {0, 0};
    EXPECT_EQ(de::excludeExistingIntersections(lines[0], lines[1], 4, 2, &candidates[0][0], none), 0);
    EXPECT_EQ(none[0], 0);
    EXPECT_EQ(de::excludeExistingIntersections(lines[0], lines[1], 4, 0, &candidates[0][0], none), -1);
    // Free lines share nothing: the candidates stay.
    int kept[2] = {1, 1};
    EXPECT_EQ(de::excludeExistingIntersections(line({0, 0, 0}, {0, 1, 0}), line({0, 0, 1}, {1, 0, 1}), 4, 2,
                                               &candidates[0][0], kept),
              0);
    EXPECT_EQ(kept[0] + kept[1], 2);
}

// Lists longer than the searches keep in place: two polygons through the
// same ten points share all ten, in the first polygon's order, and eleven
// candidates lose the ten that lie at those points.
TEST_F(Geometry3Utils, LongListsOfCommonObjectsKeepEveryObjectInOrder) {
    constexpr int kCorners = 10;
    std::vector<sDEObject*> corners;
    double candidates[kCorners + 1][4];
    for (int i = 0; i < kCorners; ++i) {
        const double angle = 2.0 * M_PI * i / kCorners;
        corners.push_back(freePoint(3 * std::cos(angle), 3 * std::sin(angle), 1));
        // The candidates in the opposite order, scaled as homogeneous points may be.
        double* c = candidates[kCorners - 1 - i];
        c[0] = -6 * std::cos(angle), c[1] = -6 * std::sin(angle), c[2] = -2, c[3] = -2;
    }
    // And one far from every corner.
    const double far[4] = {40, 0, 1, 1};
    std::copy(far, far + 4, candidates[kCorners]);
    sDEObject* polygons[2];
    for (int k = 0; k < 2; ++k) {
        std::vector<sDEObject*> vertices = corners;
        // The second one starts at another corner.
        if (k == 1) std::rotate(vertices.begin(), vertices.begin() + 3, vertices.end());
        sDEObject* relation = make(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3);
        polygons[k] =
            fillRelation(relation, {{DE_ID_IN_POINTS, vertices}}, {{DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3}});
        link(relation);
        ASSERT_TRUE(de::isDefined(polygons[k]));
    }
    std::vector<sDEObject*> common;
    EXPECT_EQ(de::findObjectsOnBoth(common, polygons[0], polygons[1]), kCorners);
    EXPECT_EQ(common, corners);
    int enabled[kCorners + 1];
    std::fill(enabled, enabled + kCorners + 1, 1);
    EXPECT_EQ(de::excludeExistingIntersections(polygons[1], polygons[0], 4, kCorners + 1, &candidates[0][0],
                                               enabled),
              0);
    for (int i = 0; i < kCorners; ++i) EXPECT_EQ(enabled[i], 0) << i;
    EXPECT_EQ(enabled[kCorners], 1);
}

TEST_F(Geometry3Utils, VertexArraysKeepTheirHandlesWhenTheCountStays) {
    int count = 0;
    sMKPoint3** vertices = nullptr;
    ASSERT_TRUE(de::resizeVertexArray(mk, count, vertices, 2));
    sMKPoint3* first = vertices[0];
    ASSERT_TRUE(de::resizeVertexArray(mk, count, vertices, 2));
    EXPECT_EQ(vertices[0], first);
    ASSERT_TRUE(de::resizeVertexArray(mk, count, vertices, 3));
    EXPECT_EQ(vertices[0], first);
    EXPECT_NE(vertices[2], nullptr);
    ASSERT_TRUE(de::resizeVertexArray(mk, count, vertices, 0));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(vertices, nullptr);
}

TEST_F(Geometry3Utils, PickEntriesAndValueLabelsCheckTheirRecords) {
    sDEObject* picked = point(0, 0, 0);
    sDEObject* made = point(1, 0, 0);
    DEPickInfo items[2] = {};
    items[0].object = picked;
    items[0].implicit[0] = made;
    items[1].object = picked;
    items[1].implicit[0] = picked;
    DEPickList list{};
    list.count = 2;
    list.capacity = 2;
    list.items = items;
    DEProcessInputEventInfo event{};
    event.picks = &list;
    DEProcessConstructorInputInfo pci{};
    pci.event = &event;
    pci.owner = figure;
    for (const auto& [index, differ] :
         {std::pair{0, true}, std::pair{1, false}, std::pair{2, false}, std::pair{-1, false}}) {
        pci.pickIndex = index;
        EXPECT_EQ(de::pickEntryObjectsDiffer(&pci), differ) << index;
    }
    EXPECT_FALSE(de::pickEntryObjectsDiffer(nullptr));
    // Without a view box under the pointer there is no label to make.
    EXPECT_FALSE(de::createValueLabel({nullptr, nullptr, picked, 0}, &pci));
    EXPECT_FALSE(de::createValueLabel({nullptr, nullptr, picked, 0}, nullptr));
}

}  // namespace

}  // namespace geometry3utils_test
