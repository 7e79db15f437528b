// Intersections with quadrics: lines and spheres, plane sections, two
// coplanar circles and the circle of two spheres.
#include <gtest/gtest.h>

#include <cmath>

#include "QuadricFixtures.h"

namespace quadricintersections_test {

namespace {

using namespace quadrictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Builds small conics and quadrics at hand-checkable positions, runs the exported intersection
// functions on them and compares the answer code and the resulting points or circles with worked
// values. Circle pairs go through meetCircles, which packs the answer and both output points into
// a Meet; the sphere tests call the exports directly and read the centre and radius back from the
// conic they fill. Where two points come back, the tests leave their order open.
struct Meet {
    int count;
    std::vector<double> first, second;
};

// Both output points start at (9, 9, 9), a place on none of the circles used here, so a point the
// call did not write cannot pass for a right one. The points are read whatever the count is, so
// callers look at first and second only after checking count.
Meet meetCircles(sMKConic3* k1, sMKConic3* k2) {
    lineartest::Point3 p = point3(9, 9, 9), q = point3(9, 9, 9);
    const int count = MKGetPointsByTwoCoplanarCircles3(k1, k2, p.get(), q.get());
    return {count, affine(coords(p.get())), affine(coords(q.get()))};
}

TEST(CoplanarCircles, TangentCrossingApartAndConcentric) {
    ConicHandle a = circle(0, 0, 0, 1), b = circle(2, 0, 0, 1);
    Meet m = meetCircles(a.get(), b.get());
    EXPECT_EQ(m.count, 1);
    EXPECT_TRUE(near(m.first, {1, 0, 0}));

    // Touching from within: the centres are 1 apart and the radii differ by 2 - 1 = 1, so the one
    // common point is (2, 0, 0). Both argument orders are tried because the larger circle may come
    // first or second.
    ConicHandle big = circle(0, 0, 0, 2), small = circle(1, 0, 0, 1);
    for (auto order : {std::make_pair(big.get(), small.get()), std::make_pair(small.get(), big.get())}) {
        m = meetCircles(order.first, order.second);
        EXPECT_EQ(m.count, 1);
        EXPECT_TRUE(near(m.first, {2, 0, 0}));
    }

    ConicHandle c = circle(1, 0, 0, 1);
    m = meetCircles(a.get(), c.get());
    ASSERT_EQ(m.count, 2);
    // Unit circles 1 apart cross at x = 0.5, where y = +-sqrt(1 - 0.25) = +-sqrt(3)/2.
    const double h = std::sqrt(3.0) / 2;
    EXPECT_TRUE(near({m.first[0], std::fabs(m.first[1]), m.first[2]}, {0.5, h, 0}));
    // Either crossing point may come first, so the second is only required to lie on the other
    // side of the x axis from the first.
    EXPECT_TRUE(near({m.second[0], m.second[1] * m.first[1] < 0 ? 1.0 : 0.0}, {0.5, 1.0}));

    // Three ways to have no common point: a parallel plane, a concentric circle within the other,
    // and centres 5 apart with radii that sum to 2. These answer 0, while a newly created conic or
    // a null pointer answers -1.
    ConicHandle above = circle(0, 0, 1, 1), inner = circle(0, 0, 0, 0.5), far = circle(5, 0, 0, 1);
    EXPECT_EQ(meetCircles(a.get(), above.get()).count, 0);
    EXPECT_EQ(meetCircles(a.get(), inner.get()).count, 0);
    EXPECT_EQ(meetCircles(a.get(), far.get()).count, 0);
    ConicHandle fresh(MKCreateConic3());
    EXPECT_EQ(meetCircles(a.get(), fresh.get()).count, -1);
    EXPECT_EQ(meetCircles(a.get(), nullptr).count, -1);
}

TEST(Spheres, CircleOfTwoSpheres) {
    // Unit spheres 1 apart meet in a circle at x = 0.5 with radius sqrt(1 - 0.25). The third
    // sphere is 2 away from the first, exactly the sum of the radii.
    QuadricHandle s1 = sphere(0, 0, 0, 1), s2 = sphere(1, 0, 0, 1), touching = sphere(2, 0, 0, 1);
    ConicHandle conic(MKCreateConic3());
    ASSERT_EQ(MKGetCircleByTwoSpheres3(s1.get(), s2.get(), conic.get()), 1);
    lineartest::Point3 c = point3(0, 0, 0);
    ASSERT_EQ(MKGetCenterOfConic3(conic.get(), c.get()), 1);
    EXPECT_TRUE(near(affine(coords(c.get())), {0.5, 0, 0}));
    Real r = real();
    ASSERT_EQ(MKGetRadiusOfCircle3(conic.get(), r.get()), 1);
    EXPECT_NEAR(value(r), std::sqrt(3.0) / 2, 1e-12);
    // A single touching point does not count as a circle, so the answer is 0 and not 1.
    EXPECT_EQ(MKGetCircleByTwoSpheres3(s1.get(), touching.get(), conic.get()), 0);
    QuadricHandle k = cone(1, 0, 0, 1, 1);
    EXPECT_EQ(MKGetCircleByTwoSpheres3(s1.get(), k.get(), conic.get()), 0);
}

TEST(Spheres, LineThroughTheCentreAndPlaneSection) {
    QuadricHandle s = sphere(0, 0, 0, 2);
    lineartest::Line3 line = lineartest::line3({-5, 0, 0, 1}, {5, 0, 0, 1});
    lineartest::Point3 p = point3(0, 0, 0), q = point3(0, 0, 0);
    ASSERT_EQ(MKGetPointsByLineAndQuadric3(line.get(), s.get(), p.get(), q.get()), 2);
    const double x1 = affine(coords(p.get()))[0], x2 = affine(coords(q.get()))[0];
    EXPECT_NEAR(std::fabs(x1), 2.0, 1e-12);
    // The hits are at x = -2 and x = 2 in either order; a zero sum proves they are opposite ends
    // and not the same point twice.
    EXPECT_NEAR(x1 + x2, 0.0, 1e-12);

    QuadricHandle fresh(MKCreateQuadric3());
    EXPECT_EQ(MKGetPointsByLineAndQuadric3(line.get(), fresh.get(), p.get(), q.get()), 0);

    // The plane z = 1 cuts the sphere of radius 2 in a circle of radius sqrt(4 - 1) = sqrt(3); z =
    // 3 further down passes beyond it.
    lineartest::Plane3 plane = plane3(0, 0, 1, -1);
    ConicHandle section(MKCreateConic3());
    ASSERT_EQ(MKGetConicByQuadricAndPlane3(s.get(), plane.get(), section.get()), 1);
    Real r = real();
    ASSERT_EQ(MKGetRadiusOfCircle3(section.get(), r.get()), 1);
    EXPECT_NEAR(value(r), std::sqrt(3.0), 1e-12);
    lineartest::Plane3 missing = plane3(0, 0, 1, -3);
    EXPECT_EQ(MKGetConicByQuadricAndPlane3(s.get(), missing.get(), section.get()), 0);
}

}  // namespace

}  // namespace quadricintersections_test
