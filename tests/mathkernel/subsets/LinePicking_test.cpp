// Picking on plane and space lines, the parameters of points on lines and
// their round trips, projection of a parameter onto a segment, and the point
// at a distance along a line.
#include <gtest/gtest.h>

#include "CurveSubsetFixtures.h"

namespace linepicking_test {

namespace {

using namespace curvetest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Returns homogeneous coordinates, so that points at infinity can be checked as well; callers
// convert with affine() when the point is finite.
std::vector<double> pointOf(sMKLineParameter3* parameter, sMKLine3* line) {
    Point3 p = point3(0, 0, 0);
    EXPECT_EQ(MKGetPointFromLineParameter3(parameter, line, p.get()), 1);
    return coords(p.get());
}

// The first ray comes closest to the axis at (2, 0, 1): depth 5 from its origin, and 1 above the
// picked point (2, 0, 0). The second meets the axis itself at depth 4, and succeeds although its
// distance starts at 0.
TEST(LinePicking, SpaceLineNearestPointToTheRay) {
    Line3 axis = line3({0, 0, 0}, {1, 0, 0});
    LineParameter3 parameter(MKCreateLineParameter3());
    // A ray along -y passing above the axis at x = 2, z = 1.
    Ray ray({2, 5, 1}, {0, -1, 0});
    ASSERT_EQ(MKPickPointOnLine3(axis.get(), &ray.record, parameter.get()), 1);
    EXPECT_NEAR(ray.record.distance, 1.0, 1e-12);
    EXPECT_NEAR(ray.record.depth, 5.0, 1e-12);
    EXPECT_TRUE(near(affine(pointOf(parameter.get(), axis.get())), {2, 0, 0}));

    // The distance is written without comparing with the old one.
    Ray tight({-3, 0, 4}, {0, 0, -1}, 0.0);
    ASSERT_EQ(MKPickPointOnLine3(axis.get(), &tight.record, parameter.get()), 1);
    EXPECT_NEAR(tight.record.distance, 0.0, 1e-12);
    EXPECT_NEAR(tight.record.depth, 4.0, 1e-12);
    EXPECT_TRUE(near(affine(pointOf(parameter.get(), axis.get())), {-3, 0, 0}));
}

// All points of the axis are equally far from a parallel ray, so there is no single nearest one.
// The answer is 0, and the preset distance and depth must come back exactly as they were.
TEST(LinePicking, RayParallelToTheLineFailsAndLeavesTheRay) {
    Line3 axis = line3({0, 0, 0}, {1, 0, 0});
    LineParameter3 parameter(MKCreateLineParameter3());
    Ray ray({0, 1, 0}, {1, 0, 0}, 0.25);
    ray.record.depth = 9.0;
    EXPECT_EQ(MKPickPointOnLine3(axis.get(), &ray.record, parameter.get()), 0);
    EXPECT_EQ(ray.record.distance, 0.25);
    EXPECT_EQ(ray.record.depth, 9.0);
}

// The distance is measured in the plane from the ray's origin (3, 5) to its foot (3, 1), which
// gives 4. Depth is not written, unlike on a space line, so the preset 9.0 stays.
TEST(LinePicking, PlaneLineFootOfThePerpendicular) {
    Line2 line = line2(0, 1, -1);  // y = 1
    LineParameter2 parameter(MKCreateLineParameter2());
    Ray ray({3, 5, 0}, {0, 0, 1}, 0.5);
    ray.record.depth = 9.0;
    ASSERT_EQ(MKPickPointOnLine2(line.get(), &ray.record, parameter.get()), 1);
    EXPECT_NEAR(ray.record.distance, 4.0, 1e-12);  // written although farther
    EXPECT_EQ(ray.record.depth, 9.0);
    Point2 foot = point2(0, 0);
    ASSERT_EQ(MKGetPointFromLineParameter2(parameter.get(), line.get(), foot.get()), 1);
    EXPECT_TRUE(near(affine(coords(foot.get())), {3, 1}));
}

TEST(LinePicking, MissingRayOrWrongHandles) {
    Line3 axis = line3({0, 0, 0}, {1, 0, 0});
    LineParameter3 parameter(MKCreateLineParameter3());
    EXPECT_EQ(MKPickPointOnLine3(axis.get(), nullptr, parameter.get()), -1);
    Ray ray({2, 5, 1}, {0, -1, 0});
    // A ray record without an origin is refused in the same way as a missing record.
    ray.record.origin = nullptr;
    EXPECT_EQ(MKPickPointOnLine3(axis.get(), &ray.record, parameter.get()), -1);
    Ray good({2, 5, 1}, {0, -1, 0});
    EXPECT_EQ(MKPickPointOnLine3(axis.get(), &good.record, reinterpret_cast<sMKLineParameter3*>(axis.get())),
              -1);
    LineParameter2 plane(MKCreateLineParameter2());
    EXPECT_EQ(MKPickPointOnLine2(reinterpret_cast<sMKLine2*>(axis.get()), &good.record, plane.get()), -1);
}

// Goes from point to parameter and back. In the fourth case b is (-1, 0, 2.5) after division by
// its weight, and p = a + 1.5 (a - b) = (4, 5, 3.75). In the fifth p = a + 3 (0, 1, 1).
TEST(LineParameters, PointsRoundTripThroughTheirParameters) {
    struct Case {
        std::vector<double> a, b;  // the line's points (homogeneous)
        std::vector<double> p;     // a point of the line
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {1, 0, 0, 1}, {0.25, 0, 0, 1}},
        {{0, 0, 0, 1}, {1, 0, 0, 1}, {-7, 0, 0, 1}},
        {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 0}},  // its point at infinity
        {{1, 2, 3, 1}, {-2, 0, 5, 2}, {4, 5, 3.75, 1}},
        {{1, 2, 3, 1}, {0, 1, 1, 0}, {1, 5, 6, 1}},  // a basis point at infinity
    };
    for (const Case& c : cases) {
        Point3 a = point3(c.a[0], c.a[1], c.a[2], c.a[3]);
        Point3 b = point3(c.b[0], c.b[1], c.b[2], c.b[3]);
        Line3 line(MKCreateLine3());
        ASSERT_EQ(MKGetLineByTwoPoints3(a.get(), b.get(), line.get()), 1);
        Point3 p = point3(c.p[0], c.p[1], c.p[2], c.p[3]);
        LineParameter3 parameter(MKCreateLineParameter3());
        ASSERT_EQ(MKGetParameterFromLinePoint3(p.get(), line.get(), parameter.get()), 1);
        // The comparison uses homogeneous coordinates because the third point has weight 0 and no
        // affine position.
        EXPECT_TRUE(sameDirection(pointOf(parameter.get(), line.get()), c.p, false));
    }
}

// Projection clamps to the nearer end: x = 3 goes to 1 and x = -2 to 0, while 0.25 and the end 1
// itself stay put.
TEST(LineParameters, ProjectionOntoASegment) {
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0);
    Line3 line(MKCreateLine3());
    LineSubset3 segment = lineSubset3();
    ASSERT_EQ(MKGetSegmentByTwoPoints3(a.get(), b.get(), line.get(), segment.get()), 2);
    struct Case {
        double x, expected;
    };
    for (Case c : {Case{3, 1}, Case{-2, 0}, Case{0.25, 0.25}, Case{1, 1}, Case{-1e6, 0}}) {
        Point3 p = point3(c.x, 0, 0);
        LineParameter3 parameter(MKCreateLineParameter3());
        MKGetParameterFromLinePoint3(p.get(), line.get(), parameter.get());
        // The parameter is changed in place, so the checks below read the projected value. Mind
        // the argument order: the subset comes before the line here, but after it in
        // MKIsParameterInLineSubset3.
        EXPECT_EQ(MKProjectParameterOnLineSubset3(parameter.get(), segment.get(), line.get()), 1);
        EXPECT_TRUE(near(affine(pointOf(parameter.get(), line.get())), {c.expected, 0, 0}, 1e-12)) << c.x;
        EXPECT_EQ(MKIsParameterInLineSubset3(parameter.get(), line.get(), segment.get()), 1);
    }
    // The point at infinity of the line cannot be measured: 0, unchanged.
    Point3 far = point3(1, 0, 0, 0);
    LineParameter3 parameter(MKCreateLineParameter3());
    MKGetParameterFromLinePoint3(far.get(), line.get(), parameter.get());
    EXPECT_EQ(MKProjectParameterOnLineSubset3(parameter.get(), segment.get(), line.get()), 0);
    // A weight of 0 shows that the parameter still stands for the point at infinity.
    EXPECT_NEAR(pointOf(parameter.get(), line.get())[3], 0.0, 1e-12);
}

// The result is the given point moved by 2 along the unit direction of the line, so -1 becomes 1.
// The point is not projected first, which is why (0, 1, 0) keeps its y = 1. A point at infinity
// cannot be moved and answers 0.
TEST(LineParameters, PointAtADistanceAlongTheLine) {
    Line3 line = line3({0, 0, 0}, {1, 0, 0});
    Real two = real(2.0);
    struct Case {
        std::vector<double> p, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {2, 0, 0}},
        {{-1, 0, 0}, {1, 0, 0}},
        {{0, 1, 0}, {2, 1, 0}},  // off the line, stays off it
    };
    for (const Case& c : cases) {
        Point3 p = point3(c.p[0], c.p[1], c.p[2]);
        Point3 result = point3(0, 0, 0);
        ASSERT_EQ(MKGetPointOnLineFromPointAndArcLength3(line.get(), p.get(), two.get(), result.get()), 1);
        EXPECT_TRUE(near(affine(coords(result.get())), c.expected));
    }
    Point3 far = point3(1, 0, 0, 0), result = point3(0, 0, 0);
    EXPECT_EQ(MKGetPointOnLineFromPointAndArcLength3(line.get(), far.get(), two.get(), result.get()), 0);
}

}  // namespace

namespace {

// Points in the form the array functions take: a plain array of handles. The handles are borrowed
// from owned, so they are valid only as long as this object lives.
struct PointArray {
    std::vector<Point3> owned;
    std::vector<sMKPoint3*> handles;
    PointArray(std::initializer_list<std::vector<double>> points) {
        for (const auto& p : points) {
            // Three values mean a finite point of weight 1; a fourth value sets the weight, with 0
            // for a point at infinity.
            owned.push_back(point3(p[0], p[1], p[2], p.size() > 3 ? p[3] : 1.0));
            handles.push_back(owned.back().get());
        }
    }
    int size() const { return static_cast<int>(handles.size()); }
};

// The finite points lie 3, 1, 1 and 2 from the z axis. A candidate must be strictly nearer than
// the distance in the record, so the second 1 does not replace the first. The depth is 5 - (-10) =
// 15. The last point would win with 0.5 if its weight were ignored.
TEST(PointArrays, PickKeepsTheNearestAndTheEarlierOfEqualOnes) {
    // A ray along z through (0, 0): distances are the distances to the z axis.
    PointArray points{{3, 0, 0}, {0, 1, 5}, {1, 0, 2}, {0, 2, 0}, {1, 0, 0, 0}, {0, 0.5, 1, 0}};
    Ray ray({0, 0, -10}, {0, 0, 1}, 10.0);
    int index = -7;
    ASSERT_EQ(MKPickPointInArray3(points.size(), points.handles.data(), &ray.record, &index), 1);
    EXPECT_EQ(index, 1);  // (0, 1, 5) and (1, 0, 2) tie: the earlier stays
    EXPECT_DOUBLE_EQ(ray.record.distance, 1.0);
    EXPECT_DOUBLE_EQ(ray.record.depth, 15.0);

    // A ray whose distance is 0 accepts nothing; neither do points at infinity.
    Ray exact({0, 0, -10}, {0, 0, 1}, 0.0);
    index = -7;
    EXPECT_EQ(MKPickPointInArray3(points.size(), points.handles.data(), &exact.record, &index), 0);
    EXPECT_EQ(index, -7);
    PointArray far{{1, 0, 0, 0}, {0, 0, 1, 0}};
    // Even this huge starting distance lets no point at infinity through, though (0, 0, 1, 0) has
    // x = y = 0 like the ray.
    Ray wide({0, 0, 0}, {0, 0, 1}, 1e300);
    EXPECT_EQ(MKPickPointInArray3(far.size(), far.handles.data(), &wide.record, &index), 0);
}

// The first point lowers the distance in the record from 1 to 0.5 before the wrong handle ends the
// loop. The third, at 0.25, is not reached. The index is not written on failure, so it still holds
// -7.
TEST(PointArrays, WrongHandleStopsThePickWithEarlierHitsKept) {
    PointArray points{{0, 0.5, 0}, {0, 0.25, 0}};
    Line3 line = line3({0, 0, 0}, {1, 0, 0});
    std::vector<sMKPoint3*> handles = {points.handles[0], reinterpret_cast<sMKPoint3*>(line.get()),
                                       points.handles[1]};
    Ray ray({0, 0, -1}, {0, 0, 1}, 1.0);
    int index = -7;
    EXPECT_EQ(MKPickPointInArray3(3, handles.data(), &ray.record, &index), -1);
    EXPECT_DOUBLE_EQ(ray.record.distance, 0.5);
    EXPECT_EQ(index, -7);
    EXPECT_EQ(MKPickPointInArray3(2, points.handles.data(), nullptr, &index), -1);
}

// The point of weight 1e-20 would be the origin after division, also 1 away from the query and
// earlier in the array, so index 2 shows that it was skipped.
TEST(PointArrays, NearestFinitePoint) {
    PointArray points{{5, 0, 0}, {0, 0, 0, 1e-20}, {1, 1, 0}, {-1, 1, 0}, {0, 3, 0}};
    Point3 query = point3(0, 1, 0);
    int index = -7;
    ASSERT_EQ(MKGetNearestPointInArray3(points.size(), points.handles.data(), query.get(), &index), 1);
    EXPECT_EQ(index, 2);  // (1, 1, 0) and (-1, 1, 0) tie; (0, 0, 0, ~0) is at infinity

    Point3 far = point3(0, 1, 0, 0);
    EXPECT_EQ(MKGetNearestPointInArray3(points.size(), points.handles.data(), far.get(), &index), 0);
    // Without a result the index is set to -1, whereas the ray pick leaves it alone. An empty
    // array may be passed as null.
    EXPECT_EQ(index, -1);
    EXPECT_EQ(MKGetNearestPointInArray3(0, nullptr, query.get(), &index), 0);
    EXPECT_EQ(index, -1);
}

}  // namespace

}  // namespace linepicking_test
