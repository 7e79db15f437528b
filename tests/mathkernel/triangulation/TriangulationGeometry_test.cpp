// Signs of the triangulation's direction and circle tests on inputs at the
// edge of their tolerance: nearly parallel or opposite directions, nearly
// perpendicular ones, nearly cocircular points. The expected signs were
// taken from the normalising form of the tests; a faster form must answer
// the same.
#include "triangulation/TriangulationGeometry.h"

#include <cmath>

#include "TriangulationChecks.h"

namespace triangulationgeometry_test {

using Tri = mk::Triangulation;
using mk::triangulation::directionCrossSign;
using mk::triangulation::directionDotSign;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kBits = 39;

// Angles between the directions in units of the tolerance 2^-39.
constexpr double kTurns[9] = {0.0, 0.5, 1.0 - 1e-6, 1.0 + 1e-6, 1.5, 40.0, -1.0 - 1e-6, -1.0 + 1e-6, -3.0};

}  // namespace

// A direction of length r1 at angle t against one of length r2 turned by
// kTurns[i] * 2^-39 (and by half a turn more): the cross sign, and the dot
// sign of the first direction turned by a right angle. A first direction
// shorter than the tolerance is not scaled and its products vanish.
TEST(TriangulationGeometry, DirectionSignsAtTheTolerance) {
    struct Row {
        double r1, r2, t;
        int same[9];
        int opposite[9];
    } rows[] = {
        {1e-13, 1.0, 0.3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1e-13, 1.0, 2.0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1e-13, 2.5e-7, 0.3, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1e-13, 2.5e-7, 2.0, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1.0, 1.0, 0.3, {0, 0, 1, 1, 1, 1, -1, -1, -1}, {0, 0, 0, 0, -1, -1, 1, 1, 1}},
        {1.0, 1.0, 2.0, {0, 0, 0, 0, 1, 1, -1, -1, -1}, {0, 0, 0, 0, -1, -1, 1, 1, 1}},
        {1.0, 2.5e-7, 0.3, {0, 0, 1, 1, 1, 1, -1, -1, -1}, {0, 0, 0, 0, -1, -1, 1, 1, 1}},
        {1.0, 2.5e-7, 2.0, {0, 0, 0, 0, 1, 1, -1, -1, -1}, {0, 0, 0, 0, -1, -1, 1, 1, 1}},
        {3.7e5, 1.0, 0.3, {0, 0, 1, 1, 1, 1, -1, -1, -1}, {0, 0, 0, 0, -1, -1, 1, 1, 1}},
        {3.7e5, 1.0, 2.0, {0, 0, 1, 1, 1, 1, -1, -1, -1}, {0, 0, 0, 0, -1, -1, 1, 1, 1}},
        {3.7e5, 2.5e-7, 0.3, {0, 0, 1, 1, 1, 1, -1, -1, -1}, {0, 0, 0, 0, -1, -1, 1, 1, 1}},
        {3.7e5, 2.5e-7, 2.0, {0, 0, 1, 1, 1, 1, -1, -1, -1}, {0, 0, 0, 0, -1, -1, 1, 1, 1}},
    };
    const double unit = std::ldexp(1.0, -kBits);
    for (const Row& row : rows) {
        const double ax = row.r1 * std::cos(row.t), ay = row.r1 * std::sin(row.t);
        for (int i = 0; i < 9; ++i) {
            for (int opposite = 0; opposite < 2; ++opposite) {
                const double angle = row.t + kTurns[i] * unit + (opposite ? kPi : 0.0);
                const double bx = row.r2 * std::cos(angle), by = row.r2 * std::sin(angle);
                const int expected = opposite ? row.opposite[i] : row.same[i];
                EXPECT_EQ(directionCrossSign(ax, ay, bx, by, kBits), expected)
                    << row.r1 << " " << row.r2 << " " << row.t << " " << kTurns[i] << " " << opposite;
                EXPECT_EQ(directionDotSign(-ay, ax, bx, by, kBits), expected)
                    << row.r1 << " " << row.r2 << " " << row.t << " " << kTurns[i] << " " << opposite;
            }
        }
    }
}

// A direction of length zero (a vertex seen from itself) against any other:
// the sign helpers answer what the normalising form answers, for finite,
// tiny, huge and undefined partners, either side, at the usual tolerance
// and at tolerances the plain form leaves to the normalising one.
TEST(TriangulationGeometry, DirectionsOfLengthZero) {
    using mk::triangulation::crossOfDirections;
    using mk::triangulation::dotOfDirections;
    using mk::triangulation::signBeyondTolerance;
    const double inf = HUGE_VAL;
    const double partners[][2] = {
        {1.0, 2.0}, {-3.0, 0.5}, {1e-300, 0.0}, {0.0, 1e-13}, {3e200, 1.0}, {1e160, -1e160},
        {inf, 0.0}, {std::nan(""), 1.0}, {0.0, 0.0}, {-0.0, 0.0},
    };
    for (const int bits : {kBits, 1, 200, 201, 1100}) {
        for (const double zero : {0.0, -0.0}) {
            for (const auto& p : partners) {
                for (int first = 0; first < 2; ++first) {
                    const double ax = first ? zero : p[0], ay = first ? zero : p[1];
                    const double bx = first ? p[0] : zero, by = first ? p[1] : -zero;
                    EXPECT_EQ(directionCrossSign(ax, ay, bx, by, bits),
                              signBeyondTolerance(bits, crossOfDirections(ax, ay, bx, by, bits)))
                        << bits << " " << p[0] << " " << p[1] << " " << first;
                    EXPECT_EQ(directionDotSign(ax, ay, bx, by, bits),
                              signBeyondTolerance(bits, dotOfDirections(ax, ay, bx, by, bits)))
                        << bits << " " << p[0] << " " << p[1] << " " << first;
                }
            }
        }
    }
}

// Four points on a circle of radius s about (o, o), the last one moved out
// (positive) or in (negative) by a relative amount; inside only when the
// point is inside beyond rounding and beyond the tolerance.
TEST(TriangulationGeometry, CircleTestOnNearlyCocircularPoints) {
    const double moves[9] = {0.0, 1e-15, -1e-15, 1e-12, -1e-12, 1e-9, -1e-9, 1e-6, -1e-6};
    struct Row {
        double s, o;
        int inside[9];
    } rows[] = {
        {1e-4, 0.0, {0, 0, 0, 0, 1, 0, 1, 0, 1}}, {1e-4, 1e3, {0, 0, 0, 0, 0, 0, 1, 0, 1}},
        {1.0, 0.0, {0, 0, 0, 0, 1, 0, 1, 0, 1}},  {1.0, 1e3, {0, 0, 0, 0, 1, 0, 1, 0, 1}},
        {1e4, 0.0, {0, 0, 0, 0, 1, 0, 1, 0, 1}},  {1e4, 1e3, {0, 0, 0, 0, 1, 0, 1, 0, 1}},
    };
    for (const Row& row : rows) {
        for (int i = 0; i < 9; ++i) {
            Tri tri;
            Tri::Vertex* v[4];
            for (auto& vertex : v) vertex = Tri::newVertex(&tri);
            const double points[4][2] = {
                {-1, 0}, {1, 0}, {0.6, 0.8}, {-0.28 * (1 + moves[i]), -0.96 * (1 + moves[i])}};
            for (int k = 0; k < 4; ++k)
                Tri::setVertexPosition(v[k], row.o + row.s * points[k][0], row.o + row.s * points[k][1]);
            EXPECT_EQ(Tri::inCircle(v[2], v[0], v[1], v[3], kBits), row.inside[i])
                << row.s << " " << row.o << " " << moves[i];
        }
    }
}

// A triangle counts as counterclockwise only when every corner, taken as the
// base of the plain double cross product, finds it positive beyond rounding.
// The flat triangle a split once left against a cut (its middle corner the
// crossing on the cut, just clockwise) comes out positive from one corner in
// plain arithmetic and zero from the others.
TEST(TriangulationGeometry, CertainOrientationOnlyBeyondRounding) {
    using mk::triangulation::certainlyCounterclockwise;
    const double a[2] = {0.50000000000000111, -0.5};
    const double crossing[2] = {-0.13761467890419193, 0.13761467890419177};
    const double b[2] = {-0.5, 0.49999999999999911};
    EXPECT_GT(Tri::orientationValue(crossing, b, a), 0.0);
    struct Row {
        double p[2], q[2], r[2];
        bool certain;
    } rows[] = {
        {{0, 0}, {1, 0}, {0, 1}, true},
        {{0, 0}, {0, 1}, {1, 0}, false},
        {{0, 0}, {1, 1}, {2, 2}, false},
        {{0, 0}, {1, 0}, {0.5, 1e-12}, true},
        {{0, 0}, {1, 0}, {0.5, -1e-12}, false},
        {{0, 0}, {1e-200, 0}, {0, 1e-200}, false},  // the area underflows
        {{0, 0}, {1, 0}, {std::nan(""), 1}, false},
        {{a[0], a[1]}, {crossing[0], crossing[1]}, {b[0], b[1]}, false},
    };
    for (const Row& row : rows) {
        // The answer does not depend on which corner comes first.
        EXPECT_EQ(certainlyCounterclockwise(row.p, row.q, row.r), row.certain) << row.r[0] << " " << row.r[1];
        EXPECT_EQ(certainlyCounterclockwise(row.q, row.r, row.p), row.certain);
        EXPECT_EQ(certainlyCounterclockwise(row.r, row.p, row.q), row.certain);
    }
}

}  // namespace triangulationgeometry_test
