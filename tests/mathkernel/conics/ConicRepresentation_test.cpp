// Space conics as values: the quadratic solver, the five-point
// construction, control vectors, affine kinds, perimeters and the point test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ConicFixtures.h"
#include "algebra/DenseAlgebra.h"
#include "conics/QuadraticSolver.h"
#include "reals/Tolerance.h"

namespace conicrepresentation_test {

namespace {

using namespace conictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

TEST(QuadraticSolver, RootsOfTheTableCases) {
    double r1[2], r2[2];
    // A = C = 0, B != 0: (1, 0) and (0, 1).
    ASSERT_EQ(mk::solveHomogeneousQuadratic(0.0, 1.0, 0.0, r1, r2, kBits), 2);
    EXPECT_EQ(r1[0], 1.0);
    EXPECT_EQ(r1[1], 0.0);
    EXPECT_EQ(r2[0], 0.0);
    EXPECT_EQ(r2[1], 1.0);
    // B^2 = AC: one double root (-B, A).
    ASSERT_EQ(mk::solveHomogeneousQuadratic(1.0, -2.0, 4.0, r1, r2, kBits), 1);
    EXPECT_DOUBLE_EQ(r1[0] / r1[1], 2.0);
    // No real root.
    EXPECT_EQ(mk::solveHomogeneousQuadratic(1.0, 0.0, 1.0, r1, r2, kBits), 0);
    // x^2 - 5x + 6 = 0 (B = -2.5): roots 2 and 3 by the closed form.
    ASSERT_EQ(mk::solveHomogeneousQuadratic(1.0, -2.5, 6.0, r1, r2, kBits), 2);
    EXPECT_DOUBLE_EQ(std::min(r1[0] / r1[1], r2[0] / r2[1]), 2.0);
    EXPECT_DOUBLE_EQ(std::max(r1[0] / r1[1], r2[0] / r2[1]), 3.0);
    // |AC| < B^2 / 8: the iteration keeps the small root accurate.
    ASSERT_EQ(mk::solveHomogeneousQuadratic(1.0, -1e4, 1.0, r1, r2, kBits), 2);
    const double small = std::min(std::fabs(r1[0] / r1[1]), std::fabs(r2[0] / r2[1]));
    EXPECT_NEAR(small, 1.0 / (1e4 + std::sqrt(1e8 - 1.0)), 1e-19);
    // All zero: nothing; a missing output: -1.
    EXPECT_EQ(mk::solveHomogeneousQuadratic(0.0, 0.0, 0.0, r1, r2, kBits), 0);
    EXPECT_EQ(mk::solveHomogeneousQuadratic(1.0, 0.0, -1.0, nullptr, r2, kBits), -1);
}

// The collinear-triple search decides each triple as the null-space rank
// test does, also for triples near the threshold and at every scale: a
// third point moved off the line of the first two by 2^-k, k = 0 ... 60, at
// sizes from 2^-30 to 2^30, unit-length or not.
TEST(QuadraticSolver, CollinearTriplesAsTheRankTestDecides) {
    std::srand(7);
    const auto random = [] { return 2.0 * mk::randomUnit() - 1.0; };
    int decided[2] = {0, 0};
    for (int scale = -30; scale <= 30; scale += 10) {
        for (int k = 0; k <= 60; ++k) {
            for (int repeat = 0; repeat < 4; ++repeat) {
                double points[12];
                double* p = points;
                double* q = points + 4;
                double* r = points + 8;
                for (int i = 0; i < 4; ++i) {
                    p[i] = random();
                    q[i] = random();
                }
                const double a = random(), off = std::ldexp(1.0, -k);
                double away[4];
                for (int i = 0; i < 4; ++i) away[i] = random();
                for (int i = 0; i < 4; ++i) r[i] = a * p[i] + (1.0 - a) * q[i] + off * away[i];
                for (double& v : points) v = std::ldexp(v, scale);
                if (repeat % 2 == 1)
                    for (int j = 0; j < 3; ++j) mk::normalizeVector(4, points + 4 * j, 1, kBits);
                double rows[12], nullVector[4], work[15];
                std::copy(points, points + 12, rows);
                const bool collinear = mk::solveNullSpace(4, rows, 4, nullVector, 1, work, kBits) < 3;
                int i = 0, j = 0, l = 0;
                EXPECT_EQ(mk::findCollinearTriple(points, 3, &i, &j, &l, kBits), collinear ? 1 : 0)
                    << scale << " " << k << " " << repeat;
                ++decided[collinear ? 1 : 0];
            }
        }
    }
    // Both answers occur.
    EXPECT_GT(decided[0], 0);
    EXPECT_GT(decided[1], 0);
}

TEST(FivePoints, ProperConicContainsItsPoints) {
    Conic3 conic;
    const std::vector<double> p = ellipsePoints(2.0, 1.0);
    ASSERT_EQ(conic.setByFivePoints(p.data(), kBits), 0);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(conic.frame[i][k], p[4 * i + k]);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(conic.containsPoint(&p[4 * i], kBits)) << i;
    EXPECT_EQ(conic.affineKind(kBits), 2);
}

TEST(FivePoints, DegenerateSets) {
    Conic3 conic;
    // Points 0, 2, 3 on the x axis, 1 and 4 off it: a line pair through the
    // crossing of the x axis with the line P1 P4.
    std::vector<double> pair = fivePoints({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 2, 0}});
    ASSERT_EQ(conic.setByFivePoints(pair.data(), kBits), 1);
    EXPECT_EQ(affinePoint(conic.frame[1]), (std::vector<double>{0, 0, 0}));  // lowest of the triple
    EXPECT_EQ(affinePoint(conic.frame[2]), (std::vector<double>{0, 1, 0}));  // lower of the others
    const std::vector<double> e0 = affinePoint(conic.frame[0]);
    EXPECT_NEAR(e0[0], -1.0, 1e-12);  // the line through (0,1) and (1,2) meets y = 0 at x = -1
    EXPECT_NEAR(e0[1], 0.0, 1e-12);
    EXPECT_EQ(conic.a, 0.0);
    EXPECT_EQ(conic.b, 0.0);
    EXPECT_NE(conic.c, 0.0);

    std::vector<double> fourOnALine = fivePoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(conic.setByFivePoints(fourOnALine.data(), kBits), -4);
    std::vector<double> notPlanar = fivePoints({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
    EXPECT_EQ(conic.setByFivePoints(notPlanar.data(), kBits), -1);
    std::vector<double> repeated = fivePoints({{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}});
    EXPECT_EQ(conic.setByFivePoints(repeated.data(), kBits), -3);
}

TEST(AffineKinds, ClassifiesAndMeasures) {
    struct Case {
        std::vector<double> points;
        int kind;
    };
    const Case cases[] = {
        {ellipsePoints(2.0, 1.0), 2},
        {fivePoints({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {2, 4, 0}, {-3, 9, 0}}), 3},
        {fivePoints({{1, 1, 0}, {2, 0.5, 0}, {-1, -1, 0}, {4, 0.25, 0}, {-2, -0.5, 0}}), 4},
    };
    for (const Case& c : cases) {
        Conic3 conic;
        ASSERT_GE(conic.setByFivePoints(c.points.data(), kBits), 0);
        EXPECT_EQ(conic.affineKind(kBits), c.kind);
        double length = -1.0;
        EXPECT_EQ(conic.perimeter(kBits, &length), c.kind == 2 ? 1 : 0);
        if (c.kind != 2) {
            EXPECT_EQ(length, 1.7976931348623157e308);
        }
    }
    Conic3 ellipse;
    ASSERT_EQ(ellipse.setByFivePoints(ellipsePoints(2.0, 1.0).data(), kBits), 0);
    double first = 0.0, second = 0.0, length = 0.0;
    ASSERT_TRUE(ellipse.semiAxes(&first, &second, kBits));
    EXPECT_NEAR(first, 2.0, 1e-9);
    EXPECT_NEAR(second, 1.0, 1e-9);
    ASSERT_EQ(ellipse.perimeter(kBits, &length), 1);
    const double m = std::pow((std::pow(2.0, -0.825) + 1.0) / 2.0, -1.2121212121212122);
    EXPECT_NEAR(length, 12.0 + 2.0 * (-0.8584073464102069) * m, 1e-9);

    ConicHandle c = circle(1.0, 2.0, 3.0, 2.5);
    EXPECT_EQ(conicOf(c).affineKind(kBits), 7);
    ASSERT_EQ(conicOf(c).perimeter(kBits, &length), 1);
    EXPECT_NEAR(length, 5.0 * M_PI, 1e-12);
}

TEST(ControlVectors, CircleRoundTrip) {
    ConicHandle c = circle(1.0, 2.0, 0.0, 2.0);
    double v[12];
    ASSERT_TRUE(conicOf(c).controlVectors(v, kBits));
    // X0 = P, X1 = 2C - P, |X2| = |P - C| perpendicular to it.
    EXPECT_NEAR(v[0] / v[3], 3.0, 1e-12);
    EXPECT_NEAR(v[4] / v[7], -1.0, 1e-12);
    EXPECT_NEAR(v[5] / v[7], 2.0, 1e-12);
    EXPECT_NEAR(std::hypot(v[8], v[9]), 2.0, 1e-12);
    EXPECT_NEAR(v[8], 0.0, 1e-12);
    double points[20];
    ASSERT_TRUE(mk::QuadraticSystems::fivePointsFromControlVectors(v, points, kBits));
    Conic3 back;
    ASSERT_EQ(back.setByFivePoints(points, kBits), 0);
    EXPECT_EQ(back.affineKind(kBits), 7);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(conicOf(c).containsPoint(points + 4 * i, kBits));

    // Parabola: X1 of unit length and weight 0; hyperbola: X1 of weight -1.
    Conic3 parabola, hyperbola;
    ASSERT_GE(parabola.setByFivePoints(
                  fivePoints({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {2, 4, 0}, {-3, 9, 0}}).data(), kBits),
              0);
    ASSERT_TRUE(parabola.controlVectors(v, kBits));
    EXPECT_EQ(v[7], 0.0);
    EXPECT_NEAR(std::sqrt(v[4] * v[4] + v[5] * v[5] + v[6] * v[6]), 1.0, 1e-12);
    ASSERT_GE(
        hyperbola.setByFivePoints(
            fivePoints({{1, 1, 0}, {2, 0.5, 0}, {-1, -1, 0}, {4, 0.25, 0}, {-2, -0.5, 0}}).data(), kBits),
        0);
    ASSERT_TRUE(hyperbola.controlVectors(v, kBits));
    EXPECT_EQ(v[7], -1.0);

    Conic3 pair;
    ASSERT_EQ(pair.setByFivePoints(fivePoints({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 2, 0}}).data(),
                                   kBits),
              1);
    EXPECT_FALSE(pair.controlVectors(v, kBits));
}

TEST(Intersections, LinesAndPlanes) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 1.0);
    const Conic3& unit = conicOf(c);
    double p1[4], p2[4];
    // A secant of the plane: two ordered points; a tangent: one.
    mk::LinearSystems::Line3 secant, tangent, crossing, missing;
    const double a[4] = {-2, 0, 0, 1}, b[4] = {2, 0, 0, 1};
    ASSERT_TRUE(secant.setByTwoPoints(a, b, kBits));
    ASSERT_EQ(unit.intersectLine(secant, p1, p2, kBits), 2);
    EXPECT_NEAR(p1[0] / p1[3], -1.0, 1e-12);
    EXPECT_NEAR(p2[0] / p2[3], 1.0, 1e-12);
    const double ta[4] = {1, -1, 0, 1}, tb[4] = {1, 1, 0, 1};
    ASSERT_TRUE(tangent.setByTwoPoints(ta, tb, kBits));
    EXPECT_EQ(unit.intersectLine(tangent, p1, p2, kBits), 1);
    // Leaving the plane through a point of the circle, and elsewhere.
    const double ca[4] = {0, 1, -1, 1}, cb[4] = {0, 1, 1, 1};
    ASSERT_TRUE(crossing.setByTwoPoints(ca, cb, kBits));
    EXPECT_EQ(unit.intersectLine(crossing, p1, p2, kBits), 1);
    const double ma[4] = {0, 0.5, -1, 1}, mb[4] = {0, 0.5, 1, 1};
    ASSERT_TRUE(missing.setByTwoPoints(ma, mb, kBits));
    EXPECT_EQ(unit.intersectLine(missing, p1, p2, kBits), 0);
    // The plane x = 0.6 cuts the circle twice.
    mk::LinearSystems::Plane3 cut;
    const double n[4] = {1, 0, 0, -0.6};
    ASSERT_TRUE(cut.setCoordinates(n, kBits));
    ASSERT_EQ(unit.intersectPlane(cut, p1, p2, kBits), 2);
    EXPECT_NEAR(std::fabs(p1[1] / p1[3]), 0.8, 1e-12);
}

TEST(PointTest, ExportChecksPlaneAndLines) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 1.0);
    EXPECT_EQ(MKIsPointOnConic3(point3(0.6, 0.8, 0.0).get(), c.get()), 1);
    EXPECT_EQ(MKIsPointOnConic3(point3(0.6, 0.7, 0.0).get(), c.get()), 0);
    // Off the plane but with frame coordinates on the conic: not on it.
    EXPECT_EQ(MKIsPointOnConic3(point3(0.6, 0.8, 1.0).get(), c.get()), 0);
    const double off[4] = {0.6, 0.8, 1.0, 1.0};
    EXPECT_TRUE(conicOf(c).containsPoint(off, kBits));  // the internal test does not look off the plane

    ConicHandle pair(MKCreateConic3());
    ASSERT_EQ(conicOf(pair).setByFivePoints(
                  fivePoints({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 2, 0}}).data(), kBits),
              1);
    EXPECT_EQ(MKIsPointOnConic3(point3(5.0, 0.0, 0.0).get(), pair.get()), 1);  // x axis
    EXPECT_EQ(MKIsPointOnConic3(point3(2.0, 3.0, 0.0).get(), pair.get()), 1);  // y = x + 1
    EXPECT_EQ(MKIsPointOnConic3(point3(2.0, 2.0, 0.0).get(), pair.get()), 0);  // on the plane, off both
    // A new conic (frame rank 0) holds no point; a wrong handle gives -1.
    ConicHandle empty(MKCreateConic3());
    EXPECT_EQ(MKIsPointOnConic3(point3(0.0, 0.0, 0.0).get(), empty.get()), 0);
    EXPECT_EQ(MKIsPointOnConic3(point3(0.0, 0.0, 0.0).get(), nullptr), -1);
}

TEST(Values, CreateCopyDestroy) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 3.0);
    ConicHandle copy(MKCreateConic3());
    EXPECT_EQ(conicOf(copy).kind, 0);
    EXPECT_EQ(conicOf(copy).frame[0][3], 0.0);
    ASSERT_EQ(MKCopyConic3(c.get(), copy.get()), 0);
    EXPECT_EQ(conicOf(copy).affineKind(kBits), 7);
    EXPECT_EQ(std::vector<double>(conicOf(copy).factors, conicOf(copy).factors + 16),
              std::vector<double>(conicOf(c).factors, conicOf(c).factors + 16));
    sMKCircleArcParameter3* arc = MKCreateCircleArcParameter3();
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(MKCopyConic3(c.get(), reinterpret_cast<sMKConic3*>(arc)), -1);
    EXPECT_EQ(MKDestroyCircleArcParameter3(arc), 0);
    EXPECT_EQ(MKDestroyConic3(nullptr), -1);
}

}  // namespace

}  // namespace conicrepresentation_test
