// Measures of space conics: affine kinds, lengths and areas, arc lengths
// and arc angles.
#include <gtest/gtest.h>
#include <ovxmk/MKConics.h>

#include <cfloat>
#include <cmath>

#include "ConicFixtures.h"
#include "subsets/CurveSubset.h"

namespace conicmeasures_test {

namespace {

using namespace conictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Builds a conic from a flat array holding four homogeneous coordinates per point. EXPECT_GE is
// used because the fatal ASSERT macros need a void function, so a refused point set is reported
// but the conic is still returned to the caller. Zero and positive answers both pass; a line pair
// gives a positive one.
ConicHandle byFivePoints(const std::vector<double>& points) {
    ConicHandle conic(MKCreateConic3());
    EXPECT_GE(conicOf(conic).setByFivePoints(points.data(), kBits), 0);
    // Written after the construction and only to the third component, so the helper suits points
    // of a plane z = constant, such as the literal sets below.
    conicOf(conic).normal[2] = 1.0;
    return conic;
}

TEST(ConicMeasures, KindsLengthsAndAreas) {
    struct Case {
        const char* name;
        ConicHandle conic;
        int kind, answer;
        double length, area;
    };
    // The answer is 1 where the measure is finite and 0 where it is infinite, and then DBL_MAX is
    // still written. The parabola is y = x^2, the hyperbola xy = 1, and the line pair the
    // parallels y = 0 and y = 1. The ellipse length 9.68790 is an approximation: the exact
    // perimeter is about 9.68845, outside the allowed error of about 1e-4.
    Case cases[] = {
        {"circle", circle(0, 0, 0, 1), 7, 1, 6.283185307179586, 3.141592653589793},
        {"ellipse", byFivePoints(ellipsePoints(2, 1)), 2, 1, 9.68790, 2 * M_PI},
        {"parabola", byFivePoints(fivePoints({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {2, 4, 0}, {-2, 4, 0}})), 3,
         0, DBL_MAX, DBL_MAX},
        {"hyperbola",
         byFivePoints(fivePoints({{1, 1, 0}, {2, 0.5, 0}, {-1, -1, 0}, {4, 0.25, 0}, {-2, -0.5, 0}})), 4, 0,
         DBL_MAX, DBL_MAX},
        {"line pair", byFivePoints(fivePoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}})), 5, 0,
         DBL_MAX, DBL_MAX},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MKGetAffineKindOfConic3(c.conic.get()), c.kind);
        Real length = real(), area = real();
        EXPECT_EQ(MKGetLengthOfConic3(c.conic.get(), length.get()), c.answer);
        EXPECT_EQ(MKGetAreaOfConic3(c.conic.get(), area.get()), c.answer);
        // The tolerances are relative. Only the ellipse length is looser, since its table value
        // has just five decimals; its area is still held to 1e-12.
        const double eps = c.kind == 2 ? 1e-5 : 1e-12;
        EXPECT_NEAR(value(length), c.length, c.length * eps);
        EXPECT_NEAR(value(area), c.area, c.area * 1e-12);
    }
    Real r = real();
    EXPECT_EQ(MKGetLengthOfConic3(nullptr, r.get()), -1);
    EXPECT_EQ(MKGetAffineKindOfConic3(nullptr), -1);
}

// A circle stays a circle however small it is against its distance from the
// origin, and an ellipse barely longer than wide stays an ellipse.
TEST(ConicMeasures, SmallCirclesFarFromTheOriginAreCircles) {
    // Near 500, neighbouring doubles lie about 5.7e-14 apart, which is 5.7e-10 of a radius of
    // 1e-4. The circle decision therefore has to allow for rounding that grows with distance over
    // radius.
    for (double distance : {1.0, 50.0, 500.0}) {
        for (double radius : {1.0, 1e-2, 1e-4}) {
            for (int i = 0; i < 20; ++i) {
                // The angle a moves the centre around the z axis, while b shifts its height and
                // also tilts the plane of the circle about the x direction.
                const double a = 0.7 * i, b = 0.37 * i;
                const double c[3] = {distance * std::cos(a), distance * std::sin(a),
                                     distance * 0.3 * std::cos(b)};
                // The points sit at 0, 90, 180, 270 degrees and 1 radian, along the orthogonal
                // unit directions (1, 0, 0) and (0, cos b, sin b).
                const std::vector<double> points =
                    fivePoints({{c[0] + radius, c[1], c[2]},
                                {c[0], c[1] + radius * std::cos(b), c[2] + radius * std::sin(b)},
                                {c[0] - radius, c[1], c[2]},
                                {c[0], c[1] - radius * std::cos(b), c[2] - radius * std::sin(b)},
                                {c[0] + radius * std::cos(1.0), c[1] + radius * std::sin(1.0) * std::cos(b),
                                 c[2] + radius * std::sin(1.0) * std::sin(b)}});
                // Built directly because byFivePoints would set normal[2] to 1, which does not fit
                // a tilted plane.
                ConicHandle conic(MKCreateConic3());
                ASSERT_GE(conicOf(conic).setByFivePoints(points.data(), kBits), 0);
                EXPECT_EQ(MKGetAffineKindOfConic3(conic.get()), 7) << distance << " " << radius << " " << i;
            }
        }
    }
    // The opposite bound on the tolerance: axes that differ by one part in a million must still
    // count as unequal, so the circle test cannot simply be loosened.
    for (double stretch : {1.001, 1.0 + 1e-6}) {
        ConicHandle ellipse = byFivePoints(ellipsePoints(stretch, 1));
        EXPECT_EQ(MKGetAffineKindOfConic3(ellipse.get()), 2) << stretch;
    }
}

TEST(ArcMeasures, CircleArcsAndWholeCircle) {
    lineartest::Point3 a = point3(1, 0, 0), b = point3(0, 1, 0);
    // The third point selects one of the two arcs from a to b: the one at 45 degrees gives the 90
    // degree arc, the one at 180 degrees gives the remaining 270.
    lineartest::Point3 inside = point3(std::cos(M_PI / 4), std::sin(M_PI / 4), 0), outside = point3(-1, 0, 0);
    ConicHandle conic(MKCreateConic3());
    ConicSubset3 arc(MKCreateConicSubset3());
    Real angle = real(), length = real();
    ASSERT_EQ(MKGetCircleArcByThreePoints3(a.get(), b.get(), inside.get(), nullptr, conic.get(), arc.get()),
              1);
    // The flag 1 asks for degrees; 0, used further down, asks for radians.
    ASSERT_EQ(MKGetAngleByCircleArc3(conic.get(), arc.get(), 1, angle.get()), 1);
    EXPECT_NEAR(value(angle), 90.0, 1e-9);
    ASSERT_EQ(MKGetLengthOfConicArc3(conic.get(), arc.get(), length.get()), 1);
    EXPECT_NEAR(value(length), M_PI / 2, 1e-12);
    ASSERT_EQ(MKGetCircleArcByThreePoints3(a.get(), b.get(), outside.get(), nullptr, conic.get(), arc.get()),
              1);
    ASSERT_EQ(MKGetAngleByCircleArc3(conic.get(), arc.get(), 1, angle.get()), 1);
    EXPECT_NEAR(value(angle), 270.0, 1e-9);

    ConicHandle whole = circle(0, 0, 0, 2);
    // A newly created subset stands for the whole conic, so radius 2 gives a full turn and the
    // length 4 pi.
    ConicSubset3 all(MKCreateConicSubset3());
    ASSERT_EQ(MKGetAngleByCircleArc3(whole.get(), all.get(), 1, angle.get()), 1);
    EXPECT_NEAR(value(angle), 360.0, 1e-9);
    ASSERT_EQ(MKGetAngleByCircleArc3(whole.get(), all.get(), 0, angle.get()), 1);
    EXPECT_NEAR(value(angle), 2 * M_PI, 1e-12);
    ASSERT_EQ(MKGetLengthOfConicArc3(whole.get(), all.get(), length.get()), 1);
    EXPECT_NEAR(value(length), 4 * M_PI, 1e-12);

    ConicHandle ellipse = byFivePoints(ellipsePoints(2, 1));
    // An ellipse is a valid conic without a circle angle, hence 0 and not the -1 of a null handle.
    EXPECT_EQ(MKGetAngleByCircleArc3(ellipse.get(), all.get(), 1, angle.get()), 0);
}

TEST(ArcMeasures, DoubleLineSegment) {
    // All four points are collinear, so no proper circle passes through them and the construction
    // yields a double line, kind 6.
    lineartest::Point3 a = point3(0, 0, 0), b = point3(2, 0, 0), middle = point3(1, 0, 0),
                       far = point3(-1, 0, 0);
    ConicHandle conic(MKCreateConic3());
    ConicSubset3 arc(MKCreateConicSubset3());
    ASSERT_EQ(MKGetCircleArcByThreePoints3(a.get(), b.get(), middle.get(), nullptr, conic.get(), arc.get()),
              1);
    EXPECT_EQ(MKGetAffineKindOfConic3(conic.get()), 6);
    // The angle starts at 5 so that the zero expected below must really have been written.
    Real length = real(), angle = real(5.0);
    ASSERT_EQ(MKGetLengthOfConicArc3(conic.get(), arc.get(), length.get()), 1);
    EXPECT_NEAR(value(length), 2.0, 1e-12);
    ASSERT_EQ(MKGetAngleByCircleArc3(conic.get(), arc.get(), 1, angle.get()), 1);
    EXPECT_EQ(value(angle), 0.0);
    // Through the point at infinity: no length.
    ASSERT_EQ(MKGetCircleArcByThreePoints3(a.get(), b.get(), far.get(), nullptr, conic.get(), arc.get()), 1);
    EXPECT_EQ(MKGetLengthOfConicArc3(conic.get(), arc.get(), length.get()), 0);
}

}  // namespace

}  // namespace conicmeasures_test
