// Conic constructions of space: the circle builder, conics through five
// coplanar points or tangent to five lines, circles by axis or on a plane,
// arcs, and the readers of a conic.
#include <gtest/gtest.h>
#include <ovxmk/MKConics.h>

#include <cmath>

#include "ConicFixtures.h"
#include "conics/CircleBuilder.h"
#include "subsets/CurveSubset.h"

namespace conicconstructions_test {

namespace {

using namespace conictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// The helper returns a value, so it uses EXPECT_EQ: a fatal ASSERT is allowed only in functions
// returning void. A failed call is recorded and the test runs on.
std::vector<double> centreOf(sMKConic3* conic) {
    lineartest::Point3 c = point3(0, 0, 0);
    EXPECT_EQ(MKGetCenterOfConic3(conic, c.get()), 1);
    return affine(coords(c.get()));
}

double radiusOf(sMKConic3* conic) {
    Real r = real();
    EXPECT_EQ(MKGetRadiusOfCircle3(conic, r.get()), 1);
    return value(r);
}

// Three distinct points on one line have no circle, yet the builder answers 1 and stores a
// degenerate conic instead of refusing.
TEST(CircleBuilder, CollinearPointsGiveADoubleLineWithACoordinateDirection) {
    struct Case {
        double p[3], q[3];
        std::vector<double> third;
    };
    // The first two lines both run along x but expect different third vectors, y for the line
    // through the origin and z for the one at y = 5. The choice therefore depends on where the
    // line lies, not on its direction alone.
    const Case cases[] = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0, 0}},
                          {{0, 5, 0}, {1, 5, 0}, {0, 0, 1, 0}},
                          {{1, 1, 1}, {3, 3, 3}, {1, 0, 0, 0}}};
    for (const Case& c : cases) {
        lineartest::Point3 p = point3(c.p[0], c.p[1], c.p[2]);
        lineartest::Point3 q = point3(c.q[0], c.q[1], c.q[2]);
        // r = 2q - p makes q the midpoint of p and r, so the three points are collinear but
        // distinct: (1, 1, 1) and (3, 3, 3) give (5, 5, 5). A repeated point would be answered
        // with 0 instead.
        lineartest::Point3 r = point3(2 * c.q[0] - c.p[0], 2 * c.q[1] - c.p[1], 2 * c.q[2] - c.p[2]);
        ConicHandle conic(MKCreateConic3());
        ASSERT_EQ(MKGetCircleByThreePoints3(p.get(), q.get(), r.get(), conic.get()), 1);
        const Conic3& k = conicOf(conic);
        EXPECT_EQ(k.kind, 2);
        EXPECT_EQ(k.affineKind(kBits), 6);
        // The last coordinate of each expected vector is 0, so frame[2] holds a direction and not
        // a finite point. frame[0] is compared only up to scale with the first point given.
        EXPECT_TRUE(near(std::vector<double>(k.frame[2], k.frame[2] + 4), c.third));
        EXPECT_TRUE(sameDirection(std::vector<double>(k.frame[0], k.frame[0] + 4), coords(p.get())));
    }
}

TEST(CircleBuilder, ThreePointsGiveTheirCircle) {
    lineartest::Point3 a = point3(1, 0, 0), b = point3(0, 1, 0), c = point3(-1, 0, 0);
    ConicHandle conic(MKCreateConic3());
    ASSERT_EQ(MKGetCircleByThreePoints3(a.get(), b.get(), c.get(), conic.get()), 1);
    EXPECT_EQ(conicOf(conic).affineKind(kBits), 7);
    EXPECT_TRUE(near(centreOf(conic.get()), {0, 0, 0}));
    EXPECT_NEAR(radiusOf(conic.get()), 1.0, 1e-12);
    // Counter-clockwise seen from +z: the normal follows the points' order.
    EXPECT_NEAR(conicOf(conic).normal[2], 1.0, 1e-12);

    // This is the plane z = 0 again with its normal turned to -z. The same three points in the
    // same order must now give normal -1, so the plane's side overrides the order of the points.
    lineartest::Plane3 below = plane3(0, 0, -1, 0);
    ASSERT_EQ(MKGetCircleByThreePointsSP3(a.get(), b.get(), c.get(), below.get(), conic.get()), 1);
    EXPECT_NEAR(conicOf(conic).normal[2], -1.0, 1e-12);
}

TEST(CircleBuilder, RepeatedOrInfinitePointsAnswerZeroAndKeepTheConic) {
    // The fourth coordinate 0 makes far the point at infinity in the x direction, which no circle
    // passes through.
    lineartest::Point3 a = point3(1, 0, 0), b = point3(0, 1, 0), far = point3(1, 0, 0, 0);
    lineartest::Point3 bad = point3(NAN, 0, 0);
    ConicHandle conic = circle(0, 0, 0, 2);
    // conicOf returns a reference, so the conic has to be copied here; a reference would follow
    // later changes and the comparison below would prove nothing.
    const Conic3 before = conicOf(conic);
    EXPECT_EQ(MKGetCircleByThreePoints3(a.get(), b.get(), a.get(), conic.get()), 0);
    EXPECT_EQ(MKGetCircleByThreePoints3(a.get(), b.get(), far.get(), conic.get()), 0);
    EXPECT_EQ(MKGetCircleByThreePoints3(a.get(), b.get(), bad.get(), conic.get()), 0);
    EXPECT_EQ(conicOf(conic).frame[0][0], before.frame[0][0]);
    // A null argument answers -1, apart from the 0 for points that define no circle. In the next
    // call the infinite point is passed as well, and the null plane still decides the answer.
    EXPECT_EQ(MKGetCircleByThreePoints3(a.get(), b.get(), nullptr, conic.get()), -1);
    EXPECT_EQ(MKGetCircleByThreePointsSP3(a.get(), b.get(), far.get(), nullptr, conic.get()), -1);
}

TEST(FivePoints, CircleLinePairAndCollinearPoints) {
    std::vector<lineartest::Point3> p;
    // The points are the corners of a regular pentagon on the unit circle, 72 degrees apart: i = 1
    // gives about (0.309, 0.951, 0).
    for (int i = 0; i < 5; ++i)
        p.push_back(point3(std::cos(i * 2 * M_PI / 5), std::sin(i * 2 * M_PI / 5), 0));
    ConicHandle conic(MKCreateConic3());
    ASSERT_EQ(MKGetConicByFiveCoplanarPoints3(p[0].get(), p[1].get(), p[2].get(), p[3].get(), p[4].get(),
                                              conic.get()),
              1);
    // A proper conic has kind 0. Its affine kind is 7, the same value as for the circle through
    // three points, so both routes classify a circle alike.
    EXPECT_EQ(conicOf(conic).kind, 0);
    EXPECT_EQ(conicOf(conic).affineKind(kBits), 7);
    EXPECT_NEAR(radiusOf(conic.get()), 1.0, 1e-12);

    lineartest::Plane3 below = plane3(0, 0, -1, 0);
    ASSERT_EQ(MKGetConicByFiveCoplanarPointsSP3(p[0].get(), p[1].get(), p[2].get(), p[3].get(), p[4].get(),
                                                below.get(), conic.get()),
              1);
    EXPECT_NEAR(conicOf(conic).normal[2], -1.0, 1e-15);

    // a, b, c and f lie on y = 0, d and e on y = 1, and g is off the plane z = 0. Five points a to
    // e thus fix a pair of parallel lines, expected as kind 1 and affine kind 5.
    lineartest::Point3 a = point3(0, 0, 0), b = point3(1, 0, 0), c = point3(2, 0, 0), d = point3(0, 1, 0),
                       e = point3(1, 1, 0), f = point3(3, 0, 0), g = point3(0, 0, 1);
    ASSERT_EQ(MKGetConicByFiveCoplanarPoints3(a.get(), b.get(), c.get(), d.get(), e.get(), conic.get()), 1);
    EXPECT_EQ(conicOf(conic).kind, 1);
    EXPECT_EQ(conicOf(conic).affineKind(kBits), 5);
    // With four points on the x axis, that axis paired with any line through d fits, so no single
    // conic is fixed and the answer is 0.
    EXPECT_EQ(MKGetConicByFiveCoplanarPoints3(a.get(), b.get(), c.get(), f.get(), d.get(), conic.get()), 0);
    // g is at z = 1 while the other four points span z = 0, so the five share no plane.
    EXPECT_EQ(MKGetConicByFiveCoplanarPoints3(a.get(), b.get(), d.get(), e.get(), g.get(), conic.get()), 0);
}

TEST(FiveLines, TangentsOfTheUnitCircle) {
    std::vector<lineartest::Line3> lines;
    for (int i = 0; i < 5; ++i) {
        const double s = i * 2 * M_PI / 5 + 0.3;
        const double x = std::cos(s), y = std::sin(s);
        // The second point is the touching point plus (-y, x), which is perpendicular to the
        // radius (x, y), so each line is tangent to the unit circle. For i = 0 it joins about
        // (0.955, 0.296) and (0.660, 1.251).
        lines.push_back(lineartest::line3({x, y, 0, 1}, {x - y, y + x, 0, 1}));
    }
    ConicHandle conic(MKCreateConic3());
    ASSERT_EQ(MKGetConicByFiveCoplanarLines3(lines[0].get(), lines[1].get(), lines[2].get(), lines[3].get(),
                                             lines[4].get(), conic.get()),
              1);
    EXPECT_EQ(conicOf(conic).affineKind(kBits), 7);
    EXPECT_TRUE(near(centreOf(conic.get()), {0, 0, 0}, 1e-9));
    EXPECT_NEAR(radiusOf(conic.get()), 1.0, 1e-9);
}

TEST(AxisCircle, CentreRadiusAndPlane) {
    // Through the origin, direction (0, 0, 1).
    lineartest::Line3 axis = lineartest::line3({0, 0, 1, 1}, {0, 0, 0, 1});
    lineartest::Point3 q = point3(1, 0, 5);
    ConicHandle conic(MKCreateConic3());
    ASSERT_EQ(MKGetCircleByAxisAndPoint3(axis.get(), q.get(), conic.get()), 1);
    EXPECT_TRUE(near(centreOf(conic.get()), {0, 0, 5}));
    EXPECT_NEAR(radiusOf(conic.get()), 1.0, 1e-12);
    // The axis is given from (0, 0, 1) to the origin, so it runs downwards, and the circle's
    // normal is expected to follow it.
    EXPECT_TRUE(
        near({conicOf(conic).normal[0], conicOf(conic).normal[1], conicOf(conic).normal[2]}, {0, 0, -1}));
    // The plane starts as x = 0, so the check passes only if the reader overwrites it. The
    // expected (0, 0, -1, 5) reads -z + 5 = 0, the plane z = 5 through q.
    lineartest::Plane3 plane = plane3(1, 0, 0, 0);
    ASSERT_EQ(MKGetPlaneOfConic3(conic.get(), plane.get()), 1);
    EXPECT_TRUE(sameDirection(coords(plane.get()), {0, 0, -1, 5}));

    // A point on the axis would give radius 0, which is refused with 0.
    lineartest::Point3 onAxis = point3(0, 0, 2);
    EXPECT_EQ(MKGetCircleByAxisAndPoint3(axis.get(), onAxis.get(), conic.get()), 0);
}

TEST(PlaneCircle, CentreAndRadiusOnThePlane) {
    lineartest::Plane3 plane = plane3(0, 0, 1, 0);
    // off lies 0.001 above the plane, well beyond tolerance, so as a centre it must be refused and
    // not projected.
    lineartest::Point3 centre = point3(1, 2, 0), off = point3(1, 2, 1e-3);
    ConicHandle conic(MKCreateConic3());
    Real r = real(3.0), zero = real(0.0);
    ASSERT_EQ(MKGetCircleOnPlaneByCenterAndRadius3(plane.get(), centre.get(), r.get(), conic.get()), 1);
    EXPECT_TRUE(near(centreOf(conic.get()), {1, 2, 0}));
    EXPECT_NEAR(radiusOf(conic.get()), 3.0, 1e-12);
    EXPECT_EQ(MKGetCircleOnPlaneByCenterAndRadius3(plane.get(), centre.get(), zero.get(), conic.get()), 0);
    EXPECT_EQ(MKGetCircleOnPlaneByCenterAndRadius3(plane.get(), off.get(), r.get(), conic.get()), 0);

    // p is 2 away from the centre (1, 2, 0) along y, hence the radius 2. Passing the centre itself
    // as the point means radius 0 and is refused.
    lineartest::Point3 p = point3(1, 4, 0);
    ASSERT_EQ(MKGetCircleOnPlaneByCenterAndPoint3(plane.get(), centre.get(), p.get(), conic.get()), 1);
    EXPECT_NEAR(radiusOf(conic.get()), 2.0, 1e-12);
    EXPECT_EQ(MKGetCircleOnPlaneByCenterAndPoint3(plane.get(), centre.get(), centre.get(), conic.get()), 0);
}

TEST(CircleArc, ShortAndLongArcs) {
    lineartest::Point3 a = point3(1, 0, 0), b = point3(0, 1, 0);
    // From a at 0 degrees to b at 90, inside sits at 45 and outside at 180. The third point
    // selects which of the two arcs between a and b is kept.
    lineartest::Point3 inside = point3(std::cos(M_PI / 4), std::sin(M_PI / 4), 0), outside = point3(-1, 0, 0);
    ConicHandle conic(MKCreateConic3());
    ConicSubset3 arc(MKCreateConicSubset3());
    ASSERT_EQ(MKGetCircleArcByThreePoints3(a.get(), b.get(), inside.get(), nullptr, conic.get(), arc.get()),
              1);
    const Conic3& k = conicOf(conic);
    // k and arc are captured by reference, and the parameter is computed anew on each call, so the
    // same lambda also tests the second arc after both objects have been refilled.
    auto contains = [&](sMKPoint3* p) {
        int chart = 0;
        double t = 0.0;
        EXPECT_TRUE(k.parameterFromPoint(coords(p).data(), &chart, &t, kBits));
        return mk::checked<mk::CurveSubset>(arc.get()).containsParameter(chart, t, kBits);
    };
    EXPECT_TRUE(contains(inside.get()));
    EXPECT_FALSE(contains(outside.get()));
    ASSERT_EQ(MKGetCircleArcByThreePoints3(a.get(), b.get(), outside.get(), nullptr, conic.get(), arc.get()),
              1);
    EXPECT_FALSE(contains(inside.get()));
    EXPECT_TRUE(contains(outside.get()));
}

TEST(Readers, PolarsOfTheUnitCircle) {
    ConicHandle conic = circle(0, 0, 0, 1);
    lineartest::Point3 p = point3(2, 0, 0);
    // The line starts as the x axis and is overwritten with the polar of (2, 0, 0), which is x =
    // 1/2. Taking the pole of that line must lead back to (2, 0, 0).
    lineartest::Line3 polar = lineartest::line3({0, 0, 0, 1}, {1, 0, 0, 1});
    ASSERT_EQ(MKGetPolarLineByPointAndConic3(p.get(), conic.get(), polar.get()), 1);
    lineartest::Point3 pole = point3(0, 0, 0);
    ASSERT_EQ(MKGetPolarPointByLineAndConic3(polar.get(), conic.get(), pole.get()), 1);
    EXPECT_TRUE(near(affine(coords(pole.get())), {2, 0, 0}, 1e-12));
    Real r = real();
    ConicHandle ellipse(MKCreateConic3());
    std::vector<double> points = ellipsePoints(2, 1);
    ASSERT_GE(conicOf(ellipse).setByFivePoints(points.data(), kBits), 0);
    // An ellipse with half axes 2 and 1 has no single radius, so the answer is 0; a null conic
    // gives -1.
    EXPECT_EQ(MKGetRadiusOfCircle3(ellipse.get(), r.get()), 0);
    EXPECT_EQ(MKGetRadiusOfCircle3(nullptr, r.get()), -1);
}

}  // namespace

}  // namespace conicconstructions_test
