// Plane conic constructions through the exports: five points, five lines,
// circles, polars, and the common points of a line and a conic.
#include <gtest/gtest.h>
#include <ovxmk/MKConics.h>

#include <cmath>
#include <vector>

#include "ConicFixtures.h"
#include "conics/Conic2.h"
#include "linear/Parameters.h"

namespace conic2constructions_test {

namespace {

using namespace conictest;
using mk::QuadraticSystems::Conic2;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

using PlaneConic = std::unique_ptr<sMKConic2, Destroyer<sMKConic2, MKDestroyConic2>>;

// Builds plane conics and circles through the exported calls and compares the values behind the
// handles with results worked out by hand. Small helpers wrap handle creation, read the matrix and
// the stored points out of a conic, and turn homogeneous points into affine ones. The tests reuse
// one conic across good and refused input, so order matters: a refused call is checked against
// what the last successful one left behind. Constructions answer 1 on success and 0 for degenerate
// geometry, the line intersection answers a count, and -1 stands for handles or conics that are
// refused.
constexpr double kPi = 3.141592653589793;

Conic2& valueOf(const PlaneConic& handle) {
    return mk::checked<Conic2>(handle.get());
}

// (a, b, c, f, g, h) of the upper triangle [[a, h, g], [., b, f], [., ., c]].
std::vector<double> upperTriangle(const Conic2& conic) {
    // The entries with row below column sit at indices 1, 2 and 5, so the matrix is stored by
    // columns: m[3] is row 0, column 1 (h), m[6] is row 0, column 2 (g) and m[7] is row 1, column
    // 2 (f).
    const double* m = conic.matrix;
    return {m[0], m[4], m[8], m[7], m[6], m[3]};
}

// Read separately from the upper triangle because the constructions differ here: conics by five
// points leave these entries zero, while a circle by centre and point fills both halves.
std::vector<double> lowerTriangle(const Conic2& conic) {
    return {conic.matrix[1], conic.matrix[2], conic.matrix[5]};
}

std::vector<double> stored(const double* x) {
    return std::vector<double>(x, x + 3);
}

::testing::AssertionResult sameUpToSign(const std::vector<double>& x, const std::vector<double>& y) {
    return sameDirection(x, y, false);
}

// A third number in an entry is the homogeneous weight; entries of two numbers get weight 1. The
// export's answer is passed through so that callers can test refusals as well as successes.
int fivePoints(const std::vector<std::vector<double>>& xy, const PlaneConic& result) {
    std::vector<Point2> p;
    for (const auto& q : xy) p.push_back(point2(q[0], q[1], q.size() > 2 ? q[2] : 1.0));
    return MKGetConicByFivePoints2(p[0].get(), p[1].get(), p[2].get(), p[3].get(), p[4].get(), result.get());
}

std::vector<std::vector<double>> unitCirclePoints() {
    std::vector<std::vector<double>> points;
    for (int k = 0; k < 5; ++k) points.push_back({std::cos(2 * kPi * k / 5), std::sin(2 * kPi * k / 5)});
    return points;
}

// The checks inside are EXPECT, since ASSERT returns without a value and cannot be used in a
// function that returns the conic.
PlaneConic circle(double cx, double cy, double px, double py) {
    PlaneConic conic(MKCreateConic2());
    Point2 c = point2(cx, cy), p = point2(px, py);
    EXPECT_EQ(MKGetCircleByCenterAndPoint2(c.get(), p.get(), conic.get()), 1);
    return conic;
}

// Divides by the weight, so the point must not lie at infinity.
std::vector<double> affine2(sMKPoint2* p) {
    const std::vector<double> x = coords(p);
    return {x[0] / x[2], x[1] / x[2]};
}

TEST(PlaneConicByFivePoints, ProperConicAndLinePair) {
    PlaneConic conic(MKCreateConic2());
    const auto points = unitCirclePoints();
    ASSERT_EQ(fivePoints(points, conic), 1);
    const Conic2& c = valueOf(conic);
    EXPECT_EQ(c.kind, 0);
    // A conic's matrix is fixed only up to a factor, so the comparison is by direction with either
    // sign allowed, not by value.
    EXPECT_TRUE(sameUpToSign(upperTriangle(c), {1, 1, -1, 0, 0, 0}));
    EXPECT_EQ(lowerTriangle(c), std::vector<double>({0, 0, 0}));
    // A proper conic keeps its first three defining points, in the order given.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(sameDirection(stored(c.points[i]), {points[i][0], points[i][1], 1.0})) << i;

    // Three collinear points: the double point of the parallel lines y = 0
    // and y = 1 lies at infinity.
    ASSERT_EQ(fivePoints({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, conic), 1);
    // Kind 1 is a pair of lines. points[0] is where they meet, here the direction (1, 0, 0) shared
    // by both lines; points[1] and points[2] are one point from each line, (0, 0) on y = 0 and (0,
    // 1) on y = 1.
    EXPECT_EQ(c.kind, 1);
    EXPECT_TRUE(sameUpToSign(stored(c.points[0]), {1, 0, 0}));
    EXPECT_TRUE(sameDirection(stored(c.points[1]), {0, 0, 1}));
    EXPECT_TRUE(sameDirection(stored(c.points[2]), {0, 1, 1}));
    // y(y - 1) = 0 is y^2 - yw = 0 in homogeneous form, so b = 1 and 2f = -1, which gives f = -0.5
    // and zeros elsewhere.
    EXPECT_TRUE(sameUpToSign(upperTriangle(c), {0, 1, 0, -0.5, 0, 0}));
}

TEST(PlaneConicByFivePoints, DegenerateInputAnswersZeroAndKeepsTheConic) {
    PlaneConic conic(MKCreateConic2());
    ASSERT_EQ(fivePoints(unitCirclePoints(), conic), 1);
    // This must be a copy: a reference would follow the handle's conic and the comparisons below
    // would compare it with itself.
    const Conic2 before = valueOf(conic);
    const double nan = std::nan("");
    const std::vector<std::vector<std::vector<double>>> cases = {
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 1}},    // four collinear
        {{0, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 3}},    // two coincident
        {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, 1}},    // the other two coincide
        {{0, 0}, {1, 0}, {nan, 0}, {0, 1}, {1, 3}},  // not a number
    };
    // The conic is not rebuilt between cases, and the matrix is compared exactly, so a refused
    // call that wrote even part of its result would show up here.
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(fivePoints(cases[i], conic), 0) << i;
        EXPECT_EQ(valueOf(conic).kind, before.kind) << i;
        EXPECT_EQ(upperTriangle(valueOf(conic)), upperTriangle(before)) << i;
    }
}

TEST(PlaneConicByFiveLines, TangentsOfTheUnitCircle) {
    std::vector<Line2> lines;
    for (int k = 0; k < 5; ++k) {
        const double a = 2 * kPi * k / 5;
        // The line x cos a + y sin a = 1 touches the unit circle at (cos a, sin a).
        lines.push_back(line2(std::cos(a), std::sin(a), -1.0));
    }
    PlaneConic conic(MKCreateConic2());
    ASSERT_EQ(MKGetConicByFiveLines2(lines[0].get(), lines[1].get(), lines[2].get(), lines[3].get(),
                                     lines[4].get(), conic.get()),
              1);
    const Conic2& c = valueOf(conic);
    EXPECT_EQ(c.kind, 0);
    EXPECT_TRUE(sameUpToSign(upperTriangle(c), {1, 1, -1, 0, 0, 0}));
    // The stored points are points of contact, not the given lines: the first line is x = 1, which
    // touches the circle at (1, 0).
    EXPECT_TRUE(sameDirection(stored(c.points[0]), {1, 0, 1}));

    // Two equal consecutive lines have no vertex.
    Line2 again = line2(1.0, 0.0, -1.0);
    EXPECT_EQ(MKGetConicByFiveLines2(lines[0].get(), again.get(), lines[2].get(), lines[3].get(),
                                     lines[4].get(), conic.get()),
              0);
}

TEST(PlaneCircles, ThreePointsCentreAndPoint) {
    PlaneConic conic(MKCreateConic2());
    Point2 a = point2(1, 0), b = point2(0, 1), c = point2(-1, 0);
    ASSERT_EQ(MKGetCircleByThreePoints2(a.get(), b.get(), c.get(), conic.get()), 1);
    EXPECT_EQ(valueOf(conic).kind, 0);
    // Unlike the conic by five points, the circle is compared by value and sign: its x^2 and y^2
    // coefficients come out as 1.
    EXPECT_TRUE(near(upperTriangle(valueOf(conic)), {1, 1, -1, 0, 0, 0}));
    EXPECT_TRUE(near(lowerTriangle(valueOf(conic)), {0, 0, 0}));

    // Collinear points: the double line through the first two.
    Point2 o = point2(0, 0), d = point2(1, 1), e = point2(2, 2);
    ASSERT_EQ(MKGetCircleByThreePoints2(o.get(), d.get(), e.get(), conic.get()), 1);
    // Kind 2 is a double line. Its matrix is exactly zero, so code that handles this kind has to
    // work from points[0] and points[1] instead of the matrix.
    EXPECT_EQ(valueOf(conic).kind, 2);
    EXPECT_EQ(std::vector<double>(valueOf(conic).matrix, valueOf(conic).matrix + 9),
              std::vector<double>(9, 0.0));
    EXPECT_EQ(stored(valueOf(conic).points[0]), coords(o.get()));
    EXPECT_EQ(stored(valueOf(conic).points[1]), coords(d.get()));

    // No line through two coincident first points, no circle through a
    // point at infinity; the conic stays the double line.
    Point2 far = point2(1, 0, 0);
    EXPECT_EQ(MKGetCircleByThreePoints2(o.get(), o.get(), e.get(), conic.get()), 0);
    EXPECT_EQ(MKGetCircleByThreePoints2(a.get(), b.get(), far.get(), conic.get()), 0);
    EXPECT_EQ(valueOf(conic).kind, 2);

    PlaneConic byCentre = circle(1, 0, 2, 0);
    const Conic2& k = valueOf(byCentre);
    EXPECT_EQ(k.kind, 0);
    const std::vector<double> full(k.matrix, k.matrix + 9);
    // (x - 1)^2 + y^2 = 1 expands to x^2 + y^2 - 2xw = 0, so a = b = 1, g = -1 and c = 0. Here g
    // appears at both index 2 and index 6.
    EXPECT_TRUE(near(full, {1, 0, -1, 0, 1, 0, -1, 0, 0}));
    EXPECT_TRUE(sameDirection(stored(k.points[0]), {2, 0, 1}));
    std::unique_ptr<sMKConicParameter2, Destroyer<sMKConicParameter2, MKDestroyConicParameter2>> parameter(
        MKCreateConicParameter2());
    Point2 x = point2(0, 0);
    // Chart and parameter are written straight into the value behind the handle. Both charts are
    // sampled up to their ends -1 and 1, and every point must pass the point test and lie at
    // distance 1 from the centre (1, 0).
    for (int chart : {0, 1}) {
        for (double t : {-1.0, -0.4, 0.0, 0.3, 1.0}) {
            mk::CurveParameter& p = mk::checked<mk::CurveParameter>(parameter.get());
            p.chart = chart;
            p.t = t;
            ASSERT_EQ(MKGetPointFromConicParameter2(parameter.get(), byCentre.get(), x.get()), 1);
            EXPECT_EQ(MKIsPointOnConic2(x.get(), byCentre.get()), 1) << chart << " " << t;
            const std::vector<double> q = affine2(x.get());
            EXPECT_NEAR(std::hypot(q[0] - 1.0, q[1]), 1.0, 1e-12);
        }
    }

    // The point at the centre gives no circle.
    PlaneConic unchanged(MKCreateConic2());
    Point2 centre = point2(1, 0);
    EXPECT_EQ(MKGetCircleByCenterAndPoint2(centre.get(), centre.get(), unchanged.get()), 0);
    // A new conic has kind -1, and the refused circle of radius zero leaves it that way.
    EXPECT_EQ(valueOf(unchanged).kind, -1);
}

TEST(PlanePolars, TangentAndPoleOfAPointOnTheCircle) {
    PlaneConic unit = circle(0, 0, 1, 0);
    const double s = std::sqrt(0.5);
    Point2 p = point2(s, s);
    Line2 tangent(MKCreateLine2());
    ASSERT_EQ(MKGetPolarLineByPointAndConic2(p.get(), unit.get(), tangent.get()), 1);
    // The polar of p is the matrix times p: diag(1, 1, -1) applied to (s, s, 1) gives (s, s, -1).
    // As s^2 + s^2 = 1, p lies on its own polar, which is therefore the tangent, and taking the
    // pole leads back to p.
    EXPECT_TRUE(sameUpToSign(coords(tangent.get()), {s, s, -1}));
    EXPECT_EQ(MKIsPointOnLine2(p.get(), tangent.get()), 1);
    Point2 pole = point2(0, 0);
    ASSERT_EQ(MKGetPolarPointByLineAndConic2(tangent.get(), unit.get(), pole.get()), 1);
    EXPECT_TRUE(sameUpToSign(coords(pole.get()), coords(p.get())));

    // Only proper conics have polars.
    PlaneConic pair(MKCreateConic2());
    ASSERT_EQ(fivePoints({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, pair), 1);
    PlaneConic fresh(MKCreateConic2());
    // The list holds pointers because the handles are unique owners and cannot be copied into it.
    // They cover a line pair (kind 1) and a new conic (kind -1).
    for (const PlaneConic* c : {&pair, &fresh}) {
        EXPECT_EQ(MKGetPolarLineByPointAndConic2(p.get(), c->get(), tangent.get()), 0);
        EXPECT_EQ(MKGetPolarPointByLineAndConic2(tangent.get(), c->get(), pole.get()), 0);
    }
}

TEST(PlaneConicIntersections, LineAndCircle) {
    PlaneConic unit = circle(0, 0, 1, 0);
    // The point (7, 7) lies on none of the lines below, so it shows whether an output was written.
    Point2 first = point2(7, 7), second = point2(7, 7);
    Line2 axis = line2(0, 1, 0);
    ASSERT_EQ(MKGetPointsByLineAndConic2(axis.get(), unit.get(), first.get(), second.get()), 2);
    EXPECT_TRUE(near(affine2(first.get()), {1, 0}));
    EXPECT_TRUE(near(affine2(second.get()), {-1, 0}));

    Line2 touching = line2(0, 1, -1);
    Point2 untouched = point2(7, 7);
    ASSERT_EQ(MKGetPointsByLineAndConic2(touching.get(), unit.get(), first.get(), untouched.get()), 1);
    // The tolerance is wider here because at a tangent line the two roots coincide, and a small
    // rounding error in the discriminant moves them by about its square root.
    EXPECT_TRUE(near(affine2(first.get()), {0, 1}, 1e-6));
    // With one common point, the second output keeps its old value; callers must use the returned
    // count to know which outputs are valid.
    EXPECT_TRUE(near(affine2(untouched.get()), {7, 7}));

    Line2 outside = line2(0, 1, -2);
    Point2 kept = point2(7, 7);
    EXPECT_EQ(MKGetPointsByLineAndConic2(outside.get(), unit.get(), kept.get(), untouched.get()), 0);
    EXPECT_TRUE(near(affine2(kept.get()), {7, 7}));

    // Line pairs, double lines and new conics are refused.
    PlaneConic pair(MKCreateConic2()), fresh(MKCreateConic2());
    ASSERT_EQ(fivePoints({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}, pair), 1);
    // Refusal is -1, which keeps it apart from 0, the answer for a line that misses a proper
    // conic.
    EXPECT_EQ(MKGetPointsByLineAndConic2(axis.get(), pair.get(), first.get(), second.get()), -1);
    EXPECT_EQ(MKGetPointsByLineAndConic2(axis.get(), fresh.get(), first.get(), second.get()), -1);
}

TEST(PlaneConicExports, WrongHandlesAnswerMinusOne) {
    PlaneConic unit = circle(0, 0, 1, 0);
    ConicHandle space(MKCreateConic3());
    // The cast gets a space conic past the compiler, so the exports have to recognise the kind of
    // object at run time.
    auto* wrong = reinterpret_cast<sMKConic2*>(space.get());
    Point2 p = point2(1, 0);
    Line2 l = line2(0, 1, 0);
    // The three points coincide, which alone would be degenerate input; the answer -1 shows that
    // the wrong handle takes precedence over the geometry.
    EXPECT_EQ(MKGetCircleByThreePoints2(p.get(), p.get(), p.get(), wrong), -1);
    EXPECT_EQ(MKGetCircleByCenterAndPoint2(p.get(), nullptr, unit.get()), -1);
    EXPECT_EQ(MKIsPointOnConic2(p.get(), wrong), -1);
    EXPECT_EQ(MKGetPointsByLineAndConic2(l.get(), unit.get(), p.get(), nullptr), -1);
    EXPECT_EQ(MKGetPolarLineByPointAndConic2(p.get(), unit.get(), reinterpret_cast<sMKLine2*>(p.get())), -1);
    EXPECT_EQ(MKCopyConic2(unit.get(), wrong), -1);
    // The refused destroy must leave the object alive, since space still owns it and destroys it
    // at the end of the test.
    EXPECT_EQ(MKDestroyConic2(wrong), -1);
    PlaneConic copy(MKCreateConic2());
    // Copying reports success as 0, whereas the constructions report it as 1.
    ASSERT_EQ(MKCopyConic2(unit.get(), copy.get()), 0);
    EXPECT_EQ(upperTriangle(valueOf(copy)), upperTriangle(valueOf(unit)));
    EXPECT_EQ(valueOf(copy).p12, valueOf(unit).p12);
}

}  // namespace

}  // namespace conic2constructions_test
