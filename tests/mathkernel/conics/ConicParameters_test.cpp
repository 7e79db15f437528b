// Points and parameters on space conics: chart parameters and subsets,
// moves along a circle, thirds of a circle, and relative positions on
// circle arcs and double-line segments.
#include <gtest/gtest.h>
#include <ovxmk/MKConics.h>

#include <cmath>

#include "ConicFixtures.h"
#include "conics/Conic3.h"
#include "linear/Parameters.h"

namespace conicparameters_test {

namespace {

using namespace conictest;
using ConicParameter =
    std::unique_ptr<sMKConicParameter3, Destroyer<sMKConicParameter3, MKDestroyConicParameter3>>;
using ArcParameter =
    std::unique_ptr<sMKCircleArcParameter3, Destroyer<sMKCircleArcParameter3, MKDestroyCircleArcParameter3>>;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Reads the relative position straight from the internal representation, so the tests can compare
// the stored number without going through a text or a point.
double positionOf(const ArcParameter& p) {
    return mk::checked<mk::QuadraticSystems::PointOnCircleArcRep>(p.get()).position;
}

TEST(ChartParameters, RoundTripAndSubsets) {
    ConicHandle unit = circle(0, 0, 0, 1);
    // The output point starts at the origin, which is not on the unit circle, so an unwritten
    // result would fail the comparison.
    lineartest::Point3 p = point3(0, 1, 0), back = point3(0, 0, 0);
    ConicParameter parameter(MKCreateConicParameter3());
    ASSERT_EQ(MKGetParameterFromConicPoint3(p.get(), unit.get(), parameter.get()), 1);
    ASSERT_EQ(MKGetPointFromConicParameter3(parameter.get(), unit.get(), back.get()), 1);
    EXPECT_TRUE(near(affine(coords(back.get())), {0, 1, 0}, 1e-12));
    // A new subset covers the whole conic, so membership here depends only on whether the
    // parameter itself is valid.
    ConicSubset3 all(MKCreateConicSubset3());
    EXPECT_EQ(MKIsParameterInConicSubset3(parameter.get(), unit.get(), all.get()), 1);
    // Only the chart number is spoiled; the rest of the parameter stays as computed. Both the
    // membership test and the conversion to a point must refuse it with 0, even though the subset
    // excludes nothing.
    mk::checked<mk::CurveParameter>(parameter.get()).chart = 8;
    EXPECT_EQ(MKIsParameterInConicSubset3(parameter.get(), unit.get(), all.get()), 0);
    EXPECT_EQ(MKGetPointFromConicParameter3(parameter.get(), unit.get(), back.get()), 0);
}

TEST(CircleMoves, QuarterTurnWholeTurnAndThirds) {
    ConicHandle unit = circle(0, 0, 0, 1);
    lineartest::Point3 p = point3(1, 0, 0), out = point3(0, 0, 0);
    // On the unit circle arc length equals the angle in radians. A quarter turn from (1, 0, 0)
    // must reach (0, 1, 0) and not (0, -1, 0), which fixes the positive direction as
    // counterclockwise seen from +z.
    Real quarter = real(M_PI / 2), whole = real(2 * M_PI);
    ASSERT_EQ(MKGetPointOnConicFromPointAndArcLength3(unit.get(), p.get(), quarter.get(), out.get()), 1);
    EXPECT_TRUE(near(affine(coords(out.get())), {0, 1, 0}, 1e-12));
    ASSERT_EQ(MKGetPointOnConicFromPointAndArcLength3(unit.get(), p.get(), whole.get(), out.get()), 1);
    EXPECT_TRUE(near(affine(coords(out.get())), {1, 0, 0}, 1e-12));

    lineartest::Point3 q0 = point3(0, 0, 0), q1 = point3(0, 0, 0), q2 = point3(0, 0, 0);
    ASSERT_EQ(MKGetThreePointsOnCircleConic3(unit.get(), q0.get(), q1.get(), q2.get()), 1);
    // Where the first point lies is left open. Its angle is measured and the other two are checked
    // against it: if it were at 0 degrees, the second would be (-0.5, 0.866) and the third (-0.5,
    // -0.866). Swapping the second and third fails.
    const std::vector<double> e0 = affine(coords(q0.get()));
    const double start = std::atan2(e0[1], e0[0]);
    for (auto [point, turn] :
         {std::make_pair(q1.get(), 2 * M_PI / 3), std::make_pair(q2.get(), 4 * M_PI / 3)})
        EXPECT_TRUE(near(affine(coords(point)), {std::cos(start + turn), std::sin(start + turn), 0}, 1e-12));

    // Both operations are defined for circles only, so a proper ellipse is answered with 0.
    ConicHandle ellipse(MKCreateConic3());
    std::vector<double> points = ellipsePoints(2, 1);
    ASSERT_GE(conicOf(ellipse).setByFivePoints(points.data(), kBits), 0);
    EXPECT_EQ(MKGetPointOnConicFromPointAndArcLength3(ellipse.get(), p.get(), quarter.get(), out.get()), 0);
    EXPECT_EQ(MKGetThreePointsOnCircleConic3(ellipse.get(), q0.get(), q1.get(), q2.get()), 0);
}

TEST(ArcPositions, DoubleLineSegmentBothWays) {
    // Collinear points give a segment on a double line, where the position is the fraction of the
    // distance from a to b: x = 0.5 on a segment of length 2 gives 0.25.
    lineartest::Point3 a = point3(0, 0, 0), b = point3(2, 0, 0), middle = point3(1, 0, 0);
    lineartest::Point3 x = point3(0.5, 0, 0), out = point3(0, 0, 0);
    ConicHandle conic(MKCreateConic3());
    ConicSubset3 arc(MKCreateConicSubset3());
    ASSERT_EQ(MKGetCircleArcByThreePoints3(a.get(), b.get(), middle.get(), nullptr, conic.get(), arc.get()),
              1);
    ArcParameter s(MKCreateCircleArcParameter3());
    ASSERT_EQ(MKGetParameterFromCircleArcPoint3(conic.get(), arc.get(), x.get(), s.get()), 1);
    EXPECT_NEAR(positionOf(s), 0.25, 1e-12);
    // The argument order differs from the construction: here the points go start, middle, end,
    // while MKGetCircleArcByThreePoints3 takes start, end, middle. Swapping them would describe
    // another arc.
    ASSERT_EQ(MKGetPointFromCircleArcParameter3(s.get(), conic.get(), arc.get(), a.get(), middle.get(),
                                                b.get(), out.get()),
              1);
    EXPECT_TRUE(near(affine(coords(out.get())), {0.5, 0, 0}, 1e-12));
}

TEST(ArcPositions, CircleArcEndsAndMiddle) {
    // The point top chooses the upper half circle; a and b alone are opposite ends of a diameter
    // and fit either half.
    lineartest::Point3 a = point3(1, 0, 0), b = point3(-1, 0, 0), top = point3(0, 1, 0);
    ConicHandle conic(MKCreateConic3());
    ConicSubset3 arc(MKCreateConicSubset3());
    ASSERT_EQ(MKGetCircleArcByThreePoints3(a.get(), b.get(), top.get(), nullptr, conic.get(), arc.get()), 1);
    ArcParameter s(MKCreateCircleArcParameter3());
    ASSERT_EQ(MKGetParameterFromCircleArcPoint3(conic.get(), arc.get(), a.get(), s.get()), 1);
    // The ends are compared exactly, so they must come out as precisely 0 and 1 with no rounding
    // left over, whereas the middle is allowed 1e-9.
    EXPECT_EQ(positionOf(s), 0.0);
    ASSERT_EQ(MKGetParameterFromCircleArcPoint3(conic.get(), arc.get(), b.get(), s.get()), 1);
    EXPECT_EQ(positionOf(s), 1.0);
    ASSERT_EQ(MKGetParameterFromCircleArcPoint3(conic.get(), arc.get(), top.get(), s.get()), 1);
    EXPECT_NEAR(positionOf(s), 0.5, 1e-9);

    // A third of the quarter arc, and a third of the long arc the other way.
    lineartest::Point3 thirty = point3(std::cos(M_PI / 6), std::sin(M_PI / 6), 0), up = point3(0, 1, 0);
    // The point inside lies on the unit circle, as 0.36 + 0.64 = 1, at about 53 degrees, and so
    // selects the short arc from a to up. The point left selects the long one.
    lineartest::Point3 left = point3(-1, 0, 0), down = point3(0, -1, 0), inside = point3(0.6, 0.8, 0);
    ConicHandle other(MKCreateConic3());
    ConicSubset3 quarter(MKCreateConicSubset3());
    ASSERT_EQ(
        MKGetCircleArcByThreePoints3(a.get(), up.get(), inside.get(), nullptr, other.get(), quarter.get()),
        1);
    // The quarter arc spans 90 degrees and the point is at 30, so the position is 30 / 90.
    ASSERT_EQ(MKGetParameterFromCircleArcPoint3(other.get(), quarter.get(), thirty.get(), s.get()), 1);
    EXPECT_NEAR(positionOf(s), 1.0 / 3, 1e-9);
    ASSERT_EQ(
        MKGetCircleArcByThreePoints3(a.get(), up.get(), left.get(), nullptr, other.get(), quarter.get()), 1);
    // The arc now runs clockwise from (1, 0, 0) over (0, -1, 0) and (-1, 0, 0) to (0, 1, 0), 270
    // degrees in all. The point down is reached after 90 of them, again a third; measuring
    // counterclockwise would give a different value.
    ASSERT_EQ(MKGetParameterFromCircleArcPoint3(other.get(), quarter.get(), down.get(), s.get()), 1);
    EXPECT_NEAR(positionOf(s), 1.0 / 3, 1e-9);

    // The shared parameter still holds the position on the other arc, so it must be computed again
    // for this arc before it is turned back into a point.
    ASSERT_EQ(MKGetParameterFromCircleArcPoint3(conic.get(), arc.get(), top.get(), s.get()), 1);
    lineartest::Point3 out = point3(0, 0, 0);
    ASSERT_EQ(MKGetPointFromCircleArcParameter3(s.get(), conic.get(), arc.get(), a.get(), top.get(), b.get(),
                                                out.get()),
              1);
    EXPECT_TRUE(near(affine(coords(out.get())), {0, 1, 0}, 1e-9));
}

}  // namespace

}  // namespace conicparameters_test
