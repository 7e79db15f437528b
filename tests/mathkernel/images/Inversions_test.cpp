// Images under inversions: points by the inversion formula, lines and
// circles to circles or lines, planes and spheres to spheres or planes,
// sample points that would fall on the centre, and bad input.
#include <gtest/gtest.h>
#include <ovxmk/MKImages.h>

#include <cmath>
#include <limits>

#include "../quadrics/QuadricFixtures.h"
#include "conics/CircleBuilder.h"

namespace inversions_test {

namespace {

using namespace quadrictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Dehomogenises by the fourth coordinate, so x[3] must not be zero. A direction divided here would
// give infinities or NaN instead of a point to compare.
std::vector<double> affine3(const double* x) {
    return {x[0] / x[3], x[1] / x[3], x[2] / x[3]};
}

std::vector<double> affineCoords(sMKPoint3* p) {
    const auto c = coords(p);
    return affine3(c.data());
}

// The five numbers are the homogeneous centre x, y, z, w and then the radius: {0.375, 0, 0, 1,
// 0.125} is a sphere of radius 1/8 about (3/8, 0, 0). A failed read is reported without ending the
// test, so the caller still gets a vector of five to compare.
std::vector<double> sphereCoordinates(sMKQuadric3* q) {
    std::vector<double> out(5);
    EXPECT_EQ(MKGetSphereDoubleCoordinates3(q, out.data()), 1);
    return out;
}

// C + k (P - C) / |P - C|^2.
std::vector<double> inverted(const std::vector<double>& c, double k, const std::vector<double>& p) {
    // Squared distance from the centre. The division below has no guard, so this reference formula
    // serves only points other than c.
    double d2 = 0.0;
    for (int i = 0; i < 3; ++i) d2 += (p[i] - c[i]) * (p[i] - c[i]);
    std::vector<double> out(3);
    // A negative k puts the image on the far side of the centre. With c = (1, 2, 3), k = -0.3 and
    // p = (2, 2, 2), d2 is 2 and the image is (0.85, 2, 3.15).
    for (int i = 0; i < 3; ++i) out[i] = c[i] + k * (p[i] - c[i]) / d2;
    return out;
}

// ---- Points ----

TEST(PointInversion, FollowsTheInversionFormula) {
    struct Case {
        std::vector<double> centre;
        double power;
        std::vector<double> point;
    };
    // Powers of both signs, on the axes and about a centre off the origin, so that a dropped sign
    // or a forgotten translation by the centre shows up.
    const Case cases[] = {
        {{0, 0, 0}, -4, {1, 0, 0}},     {{0, 0, 0}, 4, {1, 0, 0}},
        {{0, 0, 0}, 1, {0.6, 0.8, 0}},  // on the unit sphere: fixed
        {{1, 2, 3}, 2.5, {-1, 4, 0.5}}, {{1, 2, 3}, -0.3, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        Point3 centre = point3(c.centre[0], c.centre[1], c.centre[2]);
        Point3 p = point3(c.point[0], c.point[1], c.point[2]), r(MKCreatePoint3());
        Real k = real(c.power);
        EXPECT_EQ(MKGetPointImageByInversion3(centre.get(), k.get(), p.get(), r.get()), 1) << c.power;
        EXPECT_TRUE(near(affineCoords(r.get()), inverted(c.centre, c.power, c.point))) << c.power;
    }
    // The source is also the result here. The kernel has to finish reading p before it writes, or
    // later coordinates would be computed from the new ones. At distance 1 with power -4 the image
    // is (-4, 0, 0).
    Point3 origin = point3(0, 0, 0), p = point3(1, 0, 0);
    Real k = real(-4);
    ASSERT_EQ(MKGetPointImageByInversion3(origin.get(), k.get(), p.get(), p.get()), 1);
    EXPECT_TRUE(near(affineCoords(p.get()), {-4, 0, 0}));
}

TEST(PointInversion, TheCentreAndAZeroPowerHaveNoImageAndInfinityGoesToTheCentre) {
    // (9, 9, 9) marks the result: the refusals below must leave it exactly as it was, which the
    // comparison with the saved coordinates checks once for all three.
    Point3 centre = point3(1, 2, 3), r = point3(9, 9, 9);
    const auto before = coords(r.get());
    Real zero = real(0), one = real(1);
    Point3 p = point3(4, 5, 6);
    // For points the answer 0 means that no image exists for valid handles. The answer -1 is kept
    // for null handles, as the last test in this file shows.
    EXPECT_EQ(MKGetPointImageByInversion3(centre.get(), zero.get(), p.get(), r.get()), 0);
    EXPECT_EQ(MKGetPointImageByInversion3(centre.get(), one.get(), centre.get(), r.get()), 0);
    // The fourth coordinate 0 makes this a direction, and an inversion needs a finite centre.
    Point3 infiniteCentre = point3(1, 0, 0, 0);
    EXPECT_EQ(MKGetPointImageByInversion3(infiniteCentre.get(), one.get(), p.get(), r.get()), 0);
    EXPECT_EQ(coords(r.get()), before);

    // A point at infinity goes to the centre whatever the power is. Zero power is refused for a
    // finite point above but accepted here, so infinity has to be recognised before the power is
    // turned down.
    Point3 atInfinity = point3(1, 1, 0, 0);
    EXPECT_EQ(MKGetPointImageByInversion3(centre.get(), zero.get(), atInfinity.get(), r.get()), 1);
    EXPECT_TRUE(near(coords(r.get()), coords(centre.get())));
}

// ---- Lines and circles ----

TEST(LineInversion, ALineMissingTheCentreGoesToACircleThroughIt) {
    Point3 origin = point3(0, 0, 0);
    Real one = real(1);
    // The line x = 1, y = 0, at distance 1 from the origin. Its nearest point (1, 0, 0) stays
    // fixed and its point at infinity goes to the origin. These two end a diameter, hence the
    // centre (0.5, 0, 0) and the radius 0.5 below.
    Line3 l = line3({1, 0, 0}, {1, 0, 1});
    ConicHandle r(MKCreateConic3());
    EXPECT_EQ(MKGetLineImageByInversion3(origin.get(), one.get(), l.get(), r.get()), 1);
    // Through this file, 7 is the affine kind expected of a circle and 6 that of a circle's or
    // line's image that is straight.
    EXPECT_EQ(MKGetAffineKindOfConic3(r.get()), 7);
    const Conic3& image = conicOf(r);
    double centre[4];
    ASSERT_TRUE(image.centre(centre, kBits));
    EXPECT_TRUE(near(affine3(centre), {0.5, 0, 0}));
    // The centre alone would not settle the size or the plane. The frame points have to lie at
    // distance 0.5 from it and in y = 0, the plane through the origin and the line.
    for (const auto& e : image.frame) {
        const auto p = affine3(e);
        EXPECT_NEAR(std::hypot(p[0] - 0.5, p[1], p[2]), 0.5, 1e-12);
        EXPECT_NEAR(p[1], 0.0, 1e-12);
    }

    // Power k at distance 2: diameter |k| / 2.
    Real k = real(-3);
    Point3 c = point3(0, 0, 1);
    // The line x = 2, z = 1 runs at distance 2 from (0, 0, 1), so the diameter is 3 / 2 and both
    // semi-axes are 0.75. The sign of k moves the circle to the other side but leaves its size
    // alone. The same r is used again, so the old circle must be replaced whole.
    Line3 m = line3({2, 5, 1}, {2, 6, 1});
    EXPECT_EQ(MKGetLineImageByInversion3(c.get(), k.get(), m.get(), r.get()), 1);
    double semi[2];
    ASSERT_TRUE(conicOf(r).semiAxes(&semi[0], &semi[1], kBits));
    EXPECT_NEAR(semi[0], 0.75, 1e-12);
    EXPECT_NEAR(semi[1], 0.75, 1e-12);
}

// Points slide along the line under the inversion, but the line as a set stays, so the test
// compares incidence and not single points.
TEST(LineInversion, ALineThroughTheCentreIsItsOwnImage) {
    Point3 centre = point3(1, 1, 1);
    Real k = real(2);
    // The first defining point is the centre itself, which has no finite image. The image line
    // must be found without relying on that point.
    Line3 l = line3({1, 1, 1}, {2, 3, 4});
    ConicHandle r(MKCreateConic3());
    EXPECT_EQ(MKGetLineImageByInversion3(centre.get(), k.get(), l.get(), r.get()), 1);
    EXPECT_EQ(MKGetAffineKindOfConic3(r.get()), 6);
    for (const auto& e : conicOf(r).frame) {
        if (std::fabs(e[3]) < 1e-12) continue;  // the builder's third, a direction
        Point3 p = point3(e[0], e[1], e[2], e[3]);
        EXPECT_EQ(MKIsPointOnLine3(p.get(), l.get()), 1);
    }
}

TEST(CircleInversion, CirclesGoToCirclesOrLines) {
    Point3 origin = point3(0, 0, 0);
    Real one = real(1);
    ConicHandle r(MKCreateConic3());
    // The circle of centre (3, 0, 0) and radius 1 in z = 0: its points at
    // distance 2 and 4 go to 1/2 and 1/4.
    ConicHandle c = circle(3, 0, 0, 1);
    // The images 1/2 and 1/4 are the ends of the new diameter, so its centre is their midpoint
    // 0.375. Inverting the old centre (3, 0, 0) would give 1/3, which is not the centre of the
    // image.
    EXPECT_EQ(MKGetCircleImageByInversion3(origin.get(), one.get(), c.get(), r.get()), 1);
    EXPECT_EQ(MKGetAffineKindOfConic3(r.get()), 7);
    double centre[4];
    ASSERT_TRUE(conicOf(r).centre(centre, kBits));
    EXPECT_TRUE(near(affine3(centre), {0.375, 0, 0}));

    // The first frame point at the centre: the line x = 1/2 of z = 0.
    ConicHandle through(MKCreateConic3());
    // These points fix the circle of centre (1, 0, 0) and radius 1, where x^2 + y^2 = 2x.
    // Inversion turns x into x / (x^2 + y^2) = 1/2, so the image is straight.
    const double p1[4] = {0, 0, 0, 1}, p2[4] = {2, 0, 0, 1}, p3[4] = {1, 1, 0, 1};
    ASSERT_TRUE(mk::QuadraticSystems::circleByThreePoints(p1, p2, p3, nullptr, conicOf(through), kBits));
    // Makes sure the builder kept p1 as the first frame point. Otherwise the case of a frame point
    // without an image would not be reached.
    ASSERT_TRUE(near(affine3(conicOf(through).frame[0]), {0, 0, 0}));
    // Source and result are the same conic, so the frame is overwritten by the call that reads it.
    EXPECT_EQ(MKGetCircleImageByInversion3(origin.get(), one.get(), through.get(), through.get()), 1);
    // The stored kind and the affine kind are numbered separately: the same line is 2 in the
    // object and 6 from the entry point.
    EXPECT_EQ(conicOf(through).kind, 2);
    EXPECT_EQ(MKGetAffineKindOfConic3(through.get()), 6);
    for (int i = 0; i < 2; ++i) {
        const auto p = affine3(conicOf(through).frame[i]);
        EXPECT_NEAR(p[0], 0.5, 1e-12) << i;
        EXPECT_NEAR(p[2], 0.0, 1e-12) << i;
    }
    // Two equal points would pass the checks in the loop above and still fix no line, so their y
    // must differ.
    EXPECT_NE(affine3(conicOf(through).frame[0])[1], affine3(conicOf(through).frame[1])[1]);

    // A circle through the centre away from its frame points.
    ConicHandle c2 = circle(1, 0, 0, 1);
    EXPECT_EQ(MKGetCircleImageByInversion3(origin.get(), one.get(), c2.get(), r.get()), 1);
    EXPECT_EQ(MKGetAffineKindOfConic3(r.get()), 6);
    for (int i = 0; i < 2; ++i) EXPECT_NEAR(affine3(conicOf(r).frame[i])[0], 0.5, 1e-12) << i;
}

// Circles and lines as the constructions make them, inverted in the unit
// sphere: every image is classified, a circle as a circle and the image of
// a circle through the centre as a double line.
TEST(CircleInversion, TheImagesOfConstructedCirclesAndLinesAreClassified) {
    Point3 origin = point3(0, 0, 0), centre = point3(1, 0, 0);
    Real one = real(1);
    ConicHandle r(MKCreateConic3());
    // The plane z = 0 with either orientation.
    for (double up : {1.0, -1.0}) {
        // Turning the normal over leaves the plane in place but reverses the sense of a circle
        // built on it, and the classification must not depend on that.
        lineartest::Plane3 ground = lineartest::plane3(0, 0, up, 0);
        // The origin is at distance 1 from the circle's centre, so it is outside for radii 0.5 and
        // 0.3 and inside for 2. With radius 2 the points at x = -1 and 3 go to -1 and 1/3, still a
        // circle.
        for (double radius : {0.5, 0.3, 2.0}) {
            ConicHandle c(MKCreateConic3());
            Real rr = real(radius);
            ASSERT_EQ(MKGetCircleOnPlaneByCenterAndRadius3(ground.get(), centre.get(), rr.get(), c.get()), 1);
            // The source is classified first, so that a wrong kind for the image can be told from
            // a circle that was already built wrongly.
            EXPECT_EQ(MKGetAffineKindOfConic3(c.get()), 7) << radius << " " << up;
            EXPECT_EQ(MKGetCircleImageByInversion3(origin.get(), one.get(), c.get(), r.get()), 1);
            EXPECT_EQ(MKGetAffineKindOfConic3(r.get()), 7) << radius << " " << up;
        }
        // Through the centre: the line x = 1/2 of z = 0.
        ConicHandle through(MKCreateConic3());
        // Radius 1 equals the distance between the two centres, which is what makes this circle
        // pass through the origin.
        Real rr = real(1);
        ASSERT_EQ(MKGetCircleOnPlaneByCenterAndRadius3(ground.get(), centre.get(), rr.get(), through.get()),
                  1);
        EXPECT_EQ(MKGetCircleImageByInversion3(origin.get(), one.get(), through.get(), r.get()), 1);
        EXPECT_EQ(MKGetAffineKindOfConic3(r.get()), 6) << up;
        for (int i = 0; i < 2; ++i) EXPECT_NEAR(affine3(conicOf(r).frame[i])[0], 0.5, 1e-12) << i;
    }
    // r holds a straight image from the loop, so this also checks that a line result turns back
    // into a circle.
    Line3 vertical = line3({1, 0, 0}, {1, 0, 1});
    EXPECT_EQ(MKGetLineImageByInversion3(origin.get(), one.get(), vertical.get(), r.get()), 1);
    EXPECT_EQ(MKGetAffineKindOfConic3(r.get()), 7);
}

// Images of circles of every size and place: each a circle.
TEST(CircleInversion, EveryImageOfACircleIsClassifiedAsOne) {
    ConicHandle r(MKCreateConic3());
    int checked = 0;
    // Sines with unrelated factors scatter the points and yet give the same samples on each run,
    // so the index in a failure message is enough to repeat it. For i = 0 the points are (0, 5,
    // 0), (1, 0, -3) and (-2, 0, 0), inverted about (3, 0, 2).
    for (int i = 0; i < 200; ++i) {
        const double s = 0.37 * i, t = 1.3 * i;
        Point3 a = point3(5 * std::sin(s), 5 * std::cos(t), std::sin(s + t)),
               b = point3(std::cos(2 * s), 4 * std::sin(3 * t), -3 * std::cos(s)),
               c = point3(-2 * std::cos(t), std::sin(s * t), 4 * std::sin(2 * t));
        Point3 centre = point3(3 * std::cos(5 * s), std::sin(7 * t), 2 * std::cos(t - s));
        // The power ranges over both signs, within -4 and 4.
        Real power = real(4 * std::sin(11 * s + 0.5));
        // Inside the loop this name hides the circle() helper.
        ConicHandle circle(MKCreateConic3());
        // Samples that give no circle, or no image, are passed over. A circle through the centre
        // would not be skipped: it answers 1 with kind 6 and would fail the check, so changed
        // sample formulas have to keep clear of that case.
        if (MKGetCircleByThreePoints3(a.get(), b.get(), c.get(), circle.get()) != 1) continue;
        if (MKGetCircleImageByInversion3(centre.get(), power.get(), circle.get(), r.get()) != 1) continue;
        EXPECT_EQ(MKGetAffineKindOfConic3(r.get()), 7) << i;
        ++checked;
    }
    // The skips above could otherwise empty the loop and let the test pass with nothing checked.
    // At least 151 of the 200 samples must get through.
    EXPECT_GT(checked, 150);
}

TEST(CircleInversion, AnEllipseIsNoCircle) {
    ConicHandle e(MKCreateConic3());
    // setByFivePoints answers 0 for success, unlike the entry points, where success is 1.
    ASSERT_EQ(conicOf(e).setByFivePoints(ellipsePoints(2, 1).data(), kBits), 0);
    ConicHandle r = circle(5, 5, 5, 1);
    Point3 origin = point3(0, 0, 0);
    Real one = real(1);
    EXPECT_EQ(MKGetCircleImageByInversion3(origin.get(), one.get(), e.get(), r.get()), 0);
    // The result still holds the circle about (5, 5, 5): its first frame point is the centre plus
    // the radius along x, (6, 5, 5).
    EXPECT_TRUE(near(affine3(conicOf(r).frame[0]), {6, 5, 5}));
}

// ---- Planes and spheres ----

TEST(PlaneInversion, APlaneGoesToASphereThroughTheCentreOrStays) {
    Point3 origin = point3(0, 0, 0);
    Real four = real(4);
    QuadricHandle r(MKCreateQuadric3());
    // The plane z = 1. Its nearest point to the origin goes to z = 4 and its points at infinity go
    // to the origin, so the sphere has the diameter from 0 to 4: centre (0, 0, 2), radius 2.
    Plane3 p = plane3(0, 0, 1, -1);
    EXPECT_EQ(MKGetPlaneImageByInversion3(origin.get(), four.get(), p.get(), r.get()), 1);
    EXPECT_TRUE(near(sphereCoordinates(r.get()), {0, 0, 2, 1, 2}));

    Plane3 through = plane3(0, 0, 1, 0);
    // Here 0 is a success of another sort: the result was written, as a plane held in a quadric.
    // For planes and spheres 1 means a sphere, 0 a plane and -1 nothing written, so a caller must
    // not take 0 for failure as with points.
    EXPECT_EQ(MKGetPlaneImageByInversion3(origin.get(), four.get(), through.get(), r.get()), 0);
    EXPECT_EQ(quadricOf(r).kind, 5);
    Plane3 back(MKCreatePlane3());
    ASSERT_EQ(MKGetPlaneOfDegeneratedQuadric3(r.get(), back.get()), 1);
    // Plane coefficients are fixed only up to a factor, so directions are compared and not the
    // numbers themselves.
    EXPECT_TRUE(sameDirection(coords(back.get()), {0, 0, 1, 0}, false));
}

TEST(PlaneInversion, NothingWrittenAnswersMinusOne) {
    Point3 origin = point3(0, 0, 0);
    Real four = real(4), zero = real(0);
    // A recognisable sphere as the result, read back after the three refusals to prove that none
    // of them touched it.
    QuadricHandle r = sphere(7, 7, 7, 1);
    // Coefficients (0, 0, 0, 1) are the plane at infinity, whose points would all go to the
    // centre, leaving no sphere to build.
    Plane3 infinity = plane3(0, 0, 0, 1);
    EXPECT_EQ(MKGetPlaneImageByInversion3(origin.get(), four.get(), infinity.get(), r.get()), -1);
    Plane3 p = plane3(0, 0, 1, -1);
    EXPECT_EQ(MKGetPlaneImageByInversion3(origin.get(), zero.get(), p.get(), r.get()), -1);
    Point3 infiniteCentre = point3(0, 0, 1, 0);
    EXPECT_EQ(MKGetPlaneImageByInversion3(infiniteCentre.get(), four.get(), p.get(), r.get()), -1);
    EXPECT_TRUE(near(sphereCoordinates(r.get()), {7, 7, 7, 1, 1}));
}

TEST(SphereInversion, SpheresGoToSpheresOrPlanes) {
    Point3 origin = point3(0, 0, 0);
    Real one = real(1);
    QuadricHandle r(MKCreateQuadric3());
    // The near and far points at x = 2 and 4 go to 1/2 and 1/4: centre 0.375, radius 0.125. The
    // second call repeats this with s as its own result, so from there on s holds the image.
    QuadricHandle s = sphere(3, 0, 0, 1);
    EXPECT_EQ(MKGetSphereImageByInversion3(origin.get(), one.get(), s.get(), r.get()), 1);
    EXPECT_TRUE(near(sphereCoordinates(r.get()), {0.375, 0, 0, 1, 0.125}));
    EXPECT_EQ(MKGetSphereImageByInversion3(origin.get(), one.get(), s.get(), s.get()), 1);
    EXPECT_TRUE(near(sphereCoordinates(s.get()), {0.375, 0, 0, 1, 0.125}));

    // The top pole at the centre: the plane z = -1/2.
    QuadricHandle t = sphere(0, 0, -1, 1);
    EXPECT_EQ(MKGetSphereImageByInversion3(origin.get(), one.get(), t.get(), r.get()), 0);
    EXPECT_EQ(quadricOf(r).kind, 5);
    Plane3 back(MKCreatePlane3());
    ASSERT_EQ(MKGetPlaneOfDegeneratedQuadric3(r.get(), back.get()), 1);
    EXPECT_TRUE(sameDirection(coords(back.get()), {0, 0, 1, 0.5}, false));

    // A cone is a quadric, so its handle is valid, but it is no sphere and is turned down with -1.
    // The zero power after it gets the same answer, and kept must survive both.
    QuadricHandle c = cone(1, 0, 0, 2, 1), kept = sphere(7, 7, 7, 1);
    EXPECT_EQ(MKGetSphereImageByInversion3(origin.get(), one.get(), c.get(), kept.get()), -1);
    Real zero = real(0);
    EXPECT_EQ(MKGetSphereImageByInversion3(origin.get(), zero.get(), s.get(), kept.get()), -1);
    EXPECT_TRUE(near(sphereCoordinates(kept.get()), {7, 7, 7, 1, 1}));
}

// ---- Bad input ----

TEST(Inversions, NonFiniteNumbersAndWrongHandles) {
    Point3 origin = point3(0, 0, 0), p = point3(1, 2, 3), r = point3(4, 4, 4);
    const auto before = coords(r.get());
    // Neither value can be a power. NaN needs a test of its own, since comparing it with zero does
    // not reveal it.
    Real nan = real(std::numeric_limits<double>::quiet_NaN()), inf = real(INFINITY), one = real(1);
    EXPECT_EQ(MKGetPointImageByInversion3(origin.get(), nan.get(), p.get(), r.get()), 0);
    EXPECT_EQ(MKGetPointImageByInversion3(origin.get(), inf.get(), p.get(), r.get()), 0);
    EXPECT_EQ(coords(r.get()), before);
    Line3 l = line3({1, 0, 0}, {1, 0, 1});
    ConicHandle c = circle(3, 0, 0, 1);
    QuadricHandle s = sphere(3, 0, 0, 1);
    Plane3 pl = plane3(0, 0, 1, -1);
    // The answer for a bad number follows the family: 0 for points, lines and circles, -1 for
    // planes and spheres, where 0 already stands for a plane.
    EXPECT_EQ(MKGetLineImageByInversion3(origin.get(), nan.get(), l.get(), c.get()), 0);
    EXPECT_EQ(MKGetCircleImageByInversion3(origin.get(), inf.get(), c.get(), c.get()), 0);
    EXPECT_EQ(MKGetPlaneImageByInversion3(origin.get(), nan.get(), pl.get(), s.get()), -1);
    EXPECT_EQ(MKGetSphereImageByInversion3(origin.get(), inf.get(), s.get(), s.get()), -1);
    // s was the result of two refused calls, once as its own source, and is still the sphere about
    // (3, 0, 0).
    EXPECT_TRUE(near(sphereCoordinates(s.get()), {3, 0, 0, 1, 1}));

    EXPECT_EQ(MKGetPointImageByInversion3(nullptr, one.get(), p.get(), r.get()), -1);
    EXPECT_EQ(MKGetPointImageByInversion3(origin.get(), nullptr, p.get(), r.get()), -1);
    EXPECT_EQ(
        MKGetLineImageByInversion3(origin.get(), one.get(), l.get(), reinterpret_cast<sMKConic3*>(s.get())),
        -1);
    EXPECT_EQ(
        MKGetCircleImageByInversion3(origin.get(), one.get(), reinterpret_cast<sMKConic3*>(l.get()), c.get()),
        -1);
    EXPECT_EQ(MKGetPlaneImageByInversion3(origin.get(), one.get(), pl.get(), nullptr), -1);
    EXPECT_EQ(
        MKGetSphereImageByInversion3(reinterpret_cast<sMKPoint3*>(pl.get()), one.get(), s.get(), s.get()),
        -1);
    // The null handles must leave the result alone just as the bad powers did.
    EXPECT_EQ(coords(r.get()), before);
}

}  // namespace

}  // namespace inversions_test
