// Distances with their feet, angles, and the measures of plane subsets.
#include <gtest/gtest.h>
#include <ovxmk/MKSurfaceSubsets.h>

#include "CurveSubsetFixtures.h"

namespace linearmeasures_test {

namespace {

using namespace curvetest;

using PlaneSubset3 = std::unique_ptr<sMKPlaneSubset3, Destroyer<sMKPlaneSubset3, MKDestroyPlaneSubset3>>;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Written to full double precision because the straight angle further down is compared with it by
// EXPECT_EQ, without a tolerance; a shortened literal would fail there.
constexpr double kPi = 3.141592653589793;

// Answers follow one pattern in this group: 1 when a distance was found, 0 when the geometry has
// none, and -1 when a handle is of the wrong kind. The same real is reused, so each value shows
// whether the latest call wrote it.
TEST(Distances, BetweenTwoPoints) {
    Real d = real(-1.0);
    EXPECT_EQ(MKGetDistanceBetweenTwoPoints3(point3(0, 0, 0).get(), point3(3, 4, 0).get(), d.get()), 1);
    EXPECT_DOUBLE_EQ(value(d), 5.0);
    // The fourth coordinate is a weight: (2, 2, 2, 2) is the point (1, 1, 1), which is 2 away from
    // (1, 1, 3). Without the division the answer would be sqrt(3).
    EXPECT_EQ(MKGetDistanceBetweenTwoPoints3(point3(2, 2, 2, 2).get(), point3(1, 1, 3).get(), d.get()), 1);
    EXPECT_DOUBLE_EQ(value(d), 2.0);
    EXPECT_EQ(MKGetDistanceBetweenTwoPoints2(point2(1, 1).get(), point2(4, 5).get(), d.get()), 1);
    EXPECT_DOUBLE_EQ(value(d), 5.0);
    // A point at infinity: 0, the real keeps its value.
    EXPECT_EQ(MKGetDistanceBetweenTwoPoints3(point3(0, 0, 0).get(), point3(1, 0, 0, 0).get(), d.get()), 0);
    EXPECT_DOUBLE_EQ(value(d), 5.0);
    // A point handle stands where the real belongs. That is a wrong argument rather than
    // impossible geometry, so the answer is -1 and not 0.
    EXPECT_EQ(MKGetDistanceBetweenTwoPoints3(point3(0, 0, 0).get(), point3(1, 0, 0).get(),
                                             reinterpret_cast<sMKReal*>(point3(0, 0, 0).get())),
              -1);
}

// With a null subset the whole line counts; with a subset the foot is kept within it. The foot and
// the distance are outputs of one call and have to agree.
TEST(Distances, PointAndLineWithItsFoot) {
    Line3 axis = line3({0, 0, 0}, {1, 0, 0});
    // Starts far from each expected foot, so a foot that was not written cannot pass for a right
    // one.
    Point3 foot = point3(9, 9, 9);
    Real d = real();
    ASSERT_EQ(
        MKGetDistanceBetweenPointAndLine3(point3(1, 1, 1).get(), axis.get(), nullptr, foot.get(), d.get()),
        1);
    // The foot of (1, 1, 1) on the x axis is (1, 0, 0), so the distance is sqrt(1 + 1).
    EXPECT_NEAR(value(d), std::sqrt(2.0), 1e-12);
    EXPECT_TRUE(near(affine(coords(foot.get())), {1, 0, 0}));

    // Restricted to the segment [0, 0.5] of the axis the foot is its end.
    Point3 a = point3(0, 0, 0), b = point3(0.5, 0, 0);
    // Both the carrier line and the segment on it are outputs of the segment construction. They
    // are passed on as a pair, since the subset is a part of that line.
    Line3 line(MKCreateLine3());
    LineSubset3 segment = lineSubset3();
    ASSERT_EQ(MKGetSegmentByTwoPoints3(a.get(), b.get(), line.get(), segment.get()), 2);
    ASSERT_EQ(MKGetDistanceBetweenPointAndLine3(point3(1, 1, 1).get(), line.get(), segment.get(), foot.get(),
                                                d.get()),
              1);
    // The free foot (1, 0, 0) lies past the end, so the end (0.5, 0, 0) replaces it and the
    // distance becomes sqrt(0.25 + 1 + 1) = 1.5.
    EXPECT_NEAR(value(d), std::sqrt(2.25), 1e-12);
    EXPECT_TRUE(near(affine(coords(foot.get())), {0.5, 0, 0}));
    // Inside the segment's span the foot stays where it is.
    ASSERT_EQ(MKGetDistanceBetweenPointAndLine3(point3(0.25, 0, 3).get(), line.get(), segment.get(),
                                                foot.get(), d.get()),
              1);
    // The foot has x = 0.25, between 0 and 0.5, so the segment changes nothing and the height 3 is
    // the distance.
    EXPECT_NEAR(value(d), 3.0, 1e-12);

    Real untouched = real(-1.0);
    // Weight 0 makes (1, 1, 1, 0) a point at infinity, which has no distance: the answer is 0 and
    // the -1.0 placed in the real stays.
    EXPECT_EQ(MKGetDistanceBetweenPointAndLine3(point3(1, 1, 1, 0).get(), axis.get(), nullptr, foot.get(),
                                                untouched.get()),
              0);
    EXPECT_EQ(value(untouched), -1.0);
    // A null subset is a valid way to ask for the whole line, but a handle of another kind in its
    // place is an error, hence -1.
    EXPECT_EQ(
        MKGetDistanceBetweenPointAndLine3(point3(1, 1, 1).get(), axis.get(),
                                          reinterpret_cast<sMKLineSubset3*>(axis.get()), foot.get(), d.get()),
        -1);
}

TEST(Distances, PointAndPlaneWithItsFoot) {
    // The four numbers are the coefficients of ax + by + cz + d = 0, so this is the plane z = 0.
    Plane3 ground = plane3(0, 0, 1, 0);
    Point3 foot = point3(9, 9, 9);
    Real d = real();
    ASSERT_EQ(MKGetDistanceBetweenPointAndPlane3(point3(2, -1, 5).get(), ground.get(), nullptr, foot.get(),
                                                 d.get()),
              1);
    // The point (2, -1, 5) drops straight along the normal: x and y are kept in the foot and the
    // height 5 is the distance.
    EXPECT_NEAR(value(d), 5.0, 1e-12);
    EXPECT_TRUE(near(affine(coords(foot.get())), {2, -1, 0}));

    // Restricted to a triangle: the distance to its nearest point.
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 triangle(MKCreatePlaneSubset3());
    // The construction fills both the plane and the region on it; the null last argument leaves
    // out the symbol.
    ASSERT_EQ(MKGetTriangleByThreePoints3(point3(1, 1, 0).get(), point3(2, 1, 0).get(), point3(1, 2, 0).get(),
                                          plane.get(), triangle.get(), nullptr),
              3);
    ASSERT_EQ(MKGetDistanceBetweenPointAndPlane3(point3(0, 0, 5).get(), plane.get(), triangle.get(),
                                                 foot.get(), d.get()),
              1);
    // The perpendicular foot (0, 0, 0) is outside the triangle, whose nearest point is the corner
    // (1, 1, 0): sqrt(1 + 1 + 25) = sqrt(27). The restricted search is held to 1e-9 here, where
    // the free foot above is held to 1e-12.
    EXPECT_NEAR(value(d), std::sqrt(27.0), 1e-9);
    EXPECT_TRUE(near(affine(coords(foot.get())), {1, 1, 0}, 1e-9));

    Real untouched = real(-1.0);
    // A point at infinity is refused as it is for lines, with 0 and an unwritten real.
    EXPECT_EQ(MKGetDistanceBetweenPointAndPlane3(point3(0, 0, 1, 0).get(), ground.get(), nullptr, foot.get(),
                                                 untouched.get()),
              0);
    EXPECT_EQ(value(untouched), -1.0);
}

// Each line is given by two of its points. Both feet are checked besides the distance, because
// parallel lines have endlessly many common perpendiculars and the choice among them is part of
// the expected behaviour.
TEST(Distances, CommonPerpendicularOfTwoLines) {
    struct Case {
        std::vector<double> a1, b1, a2, b2;
        double distance;
        std::vector<double> foot1, foot2;
    };
    // The two parallel rows differ in the direction of the second line alone and expect the same
    // feet, so the result must not depend on orientation. In the last row x = y meets x + y = 2 at
    // (1, 1, 0), where both feet coincide.
    const Case cases[] = {
        // Skew: the x axis and the parallel to the y axis through (0, 0, 1).
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 1}, 1.0, {0, 0, 0}, {0, 0, 1}},
        // Parallel at distance 2: the first foot is the first line's point.
        {{3, 0, 0}, {4, 0, 0}, {0, 2, 0}, {1, 2, 0}, 2.0, {3, 0, 0}, {3, 2, 0}},
        {{3, 0, 0}, {4, 0, 0}, {1, 2, 0}, {0, 2, 0}, 2.0, {3, 0, 0}, {3, 2, 0}},
        // Crossing lines meet: distance 0.
        {{-1, -1, 0}, {1, 1, 0}, {0, 2, 0}, {2, 0, 0}, 0.0, {1, 1, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        Line3 first = line3(c.a1.data(), c.b1.data());
        Line3 second = line3(c.a2.data(), c.b2.data());
        // New feet for each row, set away from the expected points, so nothing carries over from
        // the row before.
        Point3 f1 = point3(9, 9, 9), f2 = point3(9, 9, 9);
        Real d = real();
        // Both subsets are null, so the lines count in full and the feet may lie outside the pairs
        // of points that define them.
        ASSERT_EQ(MKGetDistanceBetweenTwoLines3(first.get(), nullptr, second.get(), nullptr, f1.get(),
                                                f2.get(), d.get()),
                  1);
        EXPECT_NEAR(value(d), c.distance, 1e-12);
        EXPECT_TRUE(near(affine(coords(f1.get())), c.foot1, 1e-12));
        EXPECT_TRUE(near(affine(coords(f2.get())), c.foot2, 1e-12));
    }
    // A line at infinity has no finite point.
    Line3 axis = line3({0, 0, 0}, {1, 0, 0});
    // Filled with the line at infinity of the plane z = 0. It is a valid line handle, so the
    // refusal below is 0 and not -1.
    Line3 far(MKCreateLine3());
    MKGetLineAtInfinity3(plane3(0, 0, 1, 0).get(), far.get());
    Point3 f1 = point3(0, 0, 0), f2 = point3(0, 0, 0);
    Real d = real(-1.0);
    EXPECT_EQ(
        MKGetDistanceBetweenTwoLines3(axis.get(), nullptr, far.get(), nullptr, f1.get(), f2.get(), d.get()),
        0);
    EXPECT_EQ(value(d), -1.0);
}

// The angle lies between the rays from the vertex to p and to q, and the lengths of the rays must
// not matter. The fourth argument chooses the unit.
TEST(Angles, AtAVertexInDegreesAndRadians) {
    struct Case {
        std::vector<double> p, q;
        double degrees;
    };
    // The last row has cos = (2 * -1) / (2 * 2) = -0.5, so 120 degrees. The rows for 0 and 180 are
    // the ends of the range, where rounding could push a cosine past 1 or -1.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 90.0},
        {{1, 0, 0}, {1, 0, 0}, 0.0},
        {{1, 0, 0}, {-3, 0, 0}, 180.0},
        {{1, 0, 0}, {1, 1, 0}, 45.0},
        {{2, 0, 0}, {-1, std::sqrt(3.0), 0}, 120.0},
    };
    Point3 vertex = point3(0, 0, 0);
    for (const Case& c : cases) {
        Point3 p = point3(c.p[0], c.p[1], c.p[2]), q = point3(c.q[0], c.q[1], c.q[2]);
        Real angle = real();
        ASSERT_EQ(MKGetAngleByThreePoints3(vertex.get(), p.get(), q.get(), 1, angle.get()), 1);
        EXPECT_NEAR(value(angle), c.degrees, 1e-9);
        // Only the low byte chooses degrees.
        ASSERT_EQ(MKGetAngleByThreePoints3(vertex.get(), p.get(), q.get(), 0x100, angle.get()), 1);
        // 0x100 is nonzero but its low byte is 0, so the answer is in radians: the 45 degree row
        // gives about 0.7854. Code that tested the whole integer for nonzero would answer 45.
        EXPECT_NEAR(value(angle), c.degrees * kPi / 180.0, 1e-12);
    }
    Real angle = real();
    MKGetAngleByThreePoints3(vertex.get(), point3(1, 0, 0).get(), point3(0, 1, 0).get(), 0, angle.get());
    // Exact comparison on purpose: a right angle has to give precisely this double, half of kPi,
    // and the straight angle below precisely kPi.
    EXPECT_EQ(value(angle), 1.5707963267948966);
    MKGetAngleByThreePoints3(vertex.get(), point3(1, 0, 0).get(), point3(-1, 0, 0).get(), 0, angle.get());
    EXPECT_EQ(value(angle), kPi);

    // A point at the vertex or at infinity: 0, the real keeps its value.
    Real untouched = real(-1.0);
    // A ray from the vertex to itself has no direction, so there is no angle to measure. The
    // second call reaches the same answer through weight 0.
    EXPECT_EQ(MKGetAngleByThreePoints3(vertex.get(), point3(0, 0, 0).get(), point3(0, 1, 0).get(), 1,
                                       untouched.get()),
              0);
    EXPECT_EQ(MKGetAngleByThreePoints3(vertex.get(), point3(1, 0, 0, 0).get(), point3(0, 1, 0).get(), 1,
                                       untouched.get()),
              0);
    EXPECT_EQ(value(untouched), -1.0);
}

// The angle is measured against the plane itself and not its normal, so a perpendicular line gives
// 90 and a line inside or parallel gives 0.
TEST(Angles, OfALineAndAPlane) {
    Plane3 ground = plane3(0, 0, 1, 0);
    struct Case {
        std::vector<double> a, b;
        double degrees;
    };
    // The second row runs downwards, against the normal (0, 0, 1), and still expects 90: the angle
    // has no sign. In the last row the direction (1, 0, 1) rises as much as it advances, which
    // makes 45.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 90.0},  // perpendicular
        {{0, 0, 5}, {0, 0, 1}, 90.0},  // perpendicular, the other way
        {{0, 0, 0}, {1, 2, 0}, 0.0},   // inside
        {{0, 0, 3}, {1, 0, 3}, 0.0},   // parallel
        {{0, 0, 0}, {1, 0, 1}, 45.0},
    };
    for (const Case& c : cases) {
        Line3 line = line3(c.a.data(), c.b.data());
        Real angle = real();
        ASSERT_EQ(MKGetAngleByLineAndPlane3(line.get(), ground.get(), 1, angle.get()), 1);
        EXPECT_NEAR(value(angle), c.degrees, 1e-9);
    }
    Line3 far(MKCreateLine3());
    MKGetLineAtInfinity3(ground.get(), far.get());
    Real untouched = real(-1.0);
    // The line at infinity has no finite direction to compare with the plane, so the answer is 0
    // and the real is left alone.
    EXPECT_EQ(MKGetAngleByLineAndPlane3(far.get(), ground.get(), 1, untouched.get()), 0);
    EXPECT_EQ(value(untouched), -1.0);
}

// The region is a rectangle of 2 by 3 at z = 1, which gives area 6 and boundary length 2 + 3 + 2 +
// 3 = 10. It is convex with four corners, and the construction answers 4.
TEST(SubplaneMeasures, AreaLengthVerticesAndBox) {
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 square(MKCreatePlaneSubset3());
    Point3 p[4] = {point3(0, 0, 1), point3(2, 0, 1), point3(2, 3, 1), point3(0, 3, 1)};
    // Borrowed pointers; the array p owns the points and has to outlive the call.
    sMKPoint3* handles[4] = {p[0].get(), p[1].get(), p[2].get(), p[3].get()};
    ASSERT_EQ(MKGetPolygonByNPoints3(4, handles, plane.get(), square.get(), nullptr), 4);

    Real area = real(-1.0), length = real(-1.0);
    // The third argument chooses the kind of area. 0 is accepted here, and 1 is refused below.
    EXPECT_EQ(MKGetAreaOfSubplane3(plane.get(), square.get(), 0, area.get()), 1);
    EXPECT_NEAR(value(area), 6.0, 1e-9);
    EXPECT_EQ(MKGetLengthOfSubplane3(plane.get(), square.get(), length.get()), 1);
    EXPECT_NEAR(value(length), 10.0, 1e-9);
    // Another kind of area: -1 and nothing written.
    EXPECT_EQ(MKGetAreaOfSubplane3(plane.get(), square.get(), 1, area.get()), -1);
    // Still 6 from the first call, which shows that the refused one wrote nothing.
    EXPECT_NEAR(value(area), 6.0, 1e-9);

    int count = 0;
    EXPECT_EQ(MKGetNumberOfSubplaneVertices3(plane.get(), square.get(), &count), 1);
    EXPECT_EQ(count, 4);
    Point3 out[2] = {point3(9, 9, 9), point3(9, 9, 9)};
    sMKPoint3* outs[2] = {out[0].get(), out[1].get()};
    // Fewer vertices than the polygon has may be asked for: 2 of 4 gives the first two in
    // construction order.
    EXPECT_EQ(MKGetCoordinatesOfSubplaneVertices3(2, plane.get(), square.get(), outs), 1);
    // All four homogeneous coordinates are compared, so the vertices must come back with weight 1
    // as well as in the right place.
    EXPECT_TRUE(near(coords(out[0].get()), {0, 0, 1, 1}, 1e-9));
    EXPECT_TRUE(near(coords(out[1].get()), {2, 0, 1, 1}, 1e-9));
    // More vertices than exist, or a negative number, gives 0. The array has room for two points,
    // so the refusal must come before anything is written to it.
    EXPECT_EQ(MKGetCoordinatesOfSubplaneVertices3(5, plane.get(), square.get(), outs), 0);
    EXPECT_EQ(MKGetCoordinatesOfSubplaneVertices3(-1, plane.get(), square.get(), outs), 0);

    double low[3] = {9, 9, 9}, high[3] = {9, 9, 9};
    EXPECT_EQ(MKGetSubplaneXYZBoundingBox(plane.get(), square.get(), low, high), 1);
    // The region lies in z = 1, so the box is flat: its low and high corners share that z.
    EXPECT_TRUE(near({low[0], low[1], low[2]}, {0, 0, 1}, 1e-9));
    EXPECT_TRUE(near({high[0], high[1], high[2]}, {2, 3, 1}, 1e-9));
}

// Two refusals to keep apart: a region without finite measures answers 0, while a missing subset
// answers -1.
TEST(SubplaneMeasures, UnboundedRegionsAndMissingSubsets) {
    Line3 axis = line3({0, 0, 0}, {1, 0, 0});
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 half(MKCreatePlaneSubset3());
    ASSERT_EQ(MKGetHalfPlaneByLineAndPoint3(axis.get(), point3(0, 1, 0).get(), plane.get(), half.get()), 1);
    Real area = real(-1.0);
    // Unlike the failed distances and angles, this 0 comes with a write: the real goes from -1.0
    // to 0.0.
    EXPECT_EQ(MKGetAreaOfSubplane3(plane.get(), half.get(), 0, area.get()), 0);
    EXPECT_EQ(value(area), 0.0);
    Real length = real(-1.0);
    // Null does not stand for the whole plane here, as it does in the distance functions; the
    // measures need a subset.
    EXPECT_EQ(MKGetLengthOfSubplane3(plane.get(), nullptr, length.get()), -1);
    EXPECT_EQ(MKGetAreaOfSubplane3(plane.get(), nullptr, 0, area.get()), -1);
    double low[3] = {9, 9, 9}, high[3] = {9, 9, 9};
    EXPECT_EQ(MKGetSubplaneXYZBoundingBox(plane.get(), half.get(), low, high), 0);
    // An unbounded region has no box, and the array keeps its starting 9.
    EXPECT_EQ(low[0], 9.0);
}

}  // namespace

}  // namespace linearmeasures_test
