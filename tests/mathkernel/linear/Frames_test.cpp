// Frames of lines and planes: basis points from the equation and back,
// orientation, point-to-weights rows, the stored-parameter maps, and the
// curve and surface operations built on them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "linear/Atlases.h"
#include "linear/Line2.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"

namespace frames_test {

using namespace mk::LinearSystems;

namespace {

constexpr int kBits = 39;

// Copies n doubles so that a raw member array can be compared by near; x must have at least n
// entries, since nothing here can check it.
std::vector<double> vec(const double* x, int n) {
    return std::vector<double>(x, x + n);
}

::testing::AssertionResult near(const std::vector<double>& a, const std::vector<double>& e,
                                double eps = 1e-12) {
    // The sizes are compared first and the loop stops once ok is false, so e is never read past
    // its end. The tolerance is absolute, and a NaN fails because its comparison is false.
    bool ok = a.size() == e.size();
    for (size_t i = 0; ok && i < a.size(); ++i) ok = std::fabs(a[i] - e[i]) < eps;
    if (ok) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure() << "got (";
    for (double v : a) r << v << " ";
    r << ") expected (";
    for (double v : e) r << v << " ";
    return r << ")";
}

// Divides by the weight, so it is only for finite points; a point with p[3] = 0 has to be compared
// through vec instead.
std::vector<double> affine(const double* p) {
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
}

// Creates the topologies before each test and destroys them after it, so no test depends on what
// another one left.
class Frames : public ::testing::Test {
protected:
    void SetUp() override { mk::createTopologies(); }
    void TearDown() override { mk::destroyTopologies(); }
};

TEST_F(Frames, LineSetByTwoPointsParameterisesThroughThem) {
    Line3 line;
    const double a[4] = {0, 0, 0, 1}, b[4] = {1, 0, 0, 1};
    ASSERT_TRUE(line.setByTwoPoints(a, b, kBits));
    // The two points are kept as given, without scaling; their weights fix how the parameter runs
    // along the line.
    EXPECT_TRUE(near(vec(line.a, 4), {0, 0, 0, 1}));
    EXPECT_TRUE(near(vec(line.b, 4), {1, 0, 0, 1}));
    // d = beta a - alpha b = -(1, 0, 0), m = b x a = 0, scaled to unit length.
    EXPECT_TRUE(near(vec(line.pluecker, 6), {-1, 0, 0, 0, 0, 0}));
    double p[4];
    double t = 0.0;
    // In chart 0 the point is A + tB, so t = 0 gives A itself.
    ASSERT_TRUE(line.pointFromParameter(0, &t, p, kBits));
    EXPECT_TRUE(near(affine(p), {0, 0, 0}));
    t = 1.0;
    ASSERT_TRUE(line.pointFromParameter(0, &t, p, kBits));
    // A + B = (1, 0, 0, 2), whose affine point is (0.5, 0, 0). With two finite basis points t is
    // thus not the distance from A: t = 1 lands halfway between them.
    EXPECT_TRUE(near(affine(p), {0.5, 0, 0}));
    int chart = -1;
    double back = 0.0;
    // Takes the point just made at t = 1 and must find the same chart and parameter again.
    ASSERT_TRUE(line.parameterFromPoint(p, &chart, &back, kBits));
    EXPECT_EQ(chart, 0);
    EXPECT_NEAR(back, 1.0, 1e-12);
    // A line has charts 0 and 1 only; any other number is refused.
    EXPECT_FALSE(line.pointFromParameter(2, &t, p, kBits));
}

TEST_F(Frames, LineSetByItsCoordinatesTakesTheFootAndTheDirection) {
    struct Case {
        // The direction comes first and the moment after it; a and b are the basis points expected
        // from them.
        std::vector<double> dm;
        std::vector<double> a, b;
    };
    // The second case has length sqrt(2), so its direction is stored as (-s, 0, 0), and B shows
    // this scaled direction. The foot A is the same for any scale and keeps the weight 1.
    const double s = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        // The x-axis: A the origin, B its point at infinity.
        {{1, 0, 0, 0, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}},
        // Through (0, 1, 0) along -x (built from (0,1,0) then (1,1,0)):
        // the foot of the perpendicular from the origin is (0, 1, 0).
        {{-1, 0, 0, 0, 0, 1}, {0, 1, 0, 1}, {-s, 0, 0, 0}},
        // At infinity (the planes z = constant): the two largest traces.
        {{0, 0, 0, 0, 0, 1}, {0, 1, 0, 0}, {-1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Line3 line;
        ASSERT_TRUE(line.setCoordinates(c.dm.data(), kBits));
        EXPECT_TRUE(near(vec(line.a, 4), c.a));
        EXPECT_TRUE(near(vec(line.b, 4), c.b));
    }
    Line3 axis;
    const double dm[6] = {1, 0, 0, 0, 0, 0};
    ASSERT_TRUE(axis.setCoordinates(dm, kBits));
    double p[4], t = 1.0;
    ASSERT_TRUE(axis.pointFromParameter(0, &t, p, kBits));
    // A is the origin and B = (1, 0, 0, 0) a direction, so A + tB = (t, 0, 0, 1): here the
    // parameter is the x coordinate itself.
    EXPECT_TRUE(near(affine(p), {1, 0, 0}));
    t = 0.0;
    // Chart 1 at t = 0 is B, the point at infinity, which chart 0 does not reach for a finite t.
    // The check uses vec, as dividing by its weight of 0 would fail.
    ASSERT_TRUE(axis.pointFromParameter(1, &t, p, kBits));
    EXPECT_TRUE(near(vec(p, 4), {1, 0, 0, 0}));
}

TEST_F(Frames, PlaneSetByItsCoefficientsTakesAxisCrossings) {
    struct Case {
        std::vector<double> n;
        std::vector<std::vector<double>> basis;
    };
    // The reciprocal lengths of (0, 0, 2, -1) and (0, 0, 1, -5). The coefficients are scaled to
    // unit length first, and the basis points are built from the scaled numbers, which is why
    // these factors appear in them.
    const double s5 = 1.0 / std::sqrt(5.0), s26 = 1.0 / std::sqrt(26.0);
    const Case cases[] = {
        // z = 0: the origin and the x and y directions.
        {{0, 0, 1, 0}, {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}}},
        // 2z = 1: the crossing of the z-axis at 0.5 and two directions.
        {{0, 0, 2, -1}, {{0, 0, s5, 2 * s5}, {2 * s5, 0, 0, 0}, {0, 2 * s5, 0, 0}}},
        // z = 5: the largest coefficient is the fourth. The directions keep
        // their negative entries (a weight of exactly 0 is never negated);
        // the finite crossing is turned to a positive weight.
        {{0, 0, 1, -5}, {{-5 * s26, 0, 0, 0}, {0, -5 * s26, 0, 0}, {0, 0, 5 * s26, s26}}},
    };
    for (const Case& c : cases) {
        Plane3 plane;
        ASSERT_TRUE(plane.setCoordinates(c.n.data(), kBits));
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(near(vec(plane.basis[i], 4), c.basis[i])) << i;
            double on = 0.0;
            // Each basis point has to satisfy the plane equation. In the second case the finite
            // crossing gives 2 s5 * s5 - s5 * 2 s5 = 0.
            for (int j = 0; j < 4; ++j) on += plane.coefficients[j] * plane.basis[i][j];
            EXPECT_NEAR(on, 0.0, 1e-15);
        }
    }
}

TEST_F(Frames, PlaneChartsTurnParametersIntoPointsAndBack) {
    Plane3 plane;
    const double n[4] = {0, 0, 1, 0};
    ASSERT_TRUE(plane.setCoordinates(n, kBits));
    double u = 0.5, v = -0.25, p[4], planar[3];
    // Chart 0 gives the first basis point the weight 1: (0, 0, 0, 1) + 0.5 (1, 0, 0, 0) - 0.25 (0,
    // 1, 0, 0) = (0.5, -0.25, 0, 1).
    ASSERT_TRUE(plane.pointFromParameter(0, &u, &v, p, kBits));
    EXPECT_TRUE(near(affine(p), {0.5, -0.25, 0}));
    ASSERT_TRUE(plane.pointAndPlaneCoordinates(0, &u, &v, p, planar, kBits));
    // Dropping the dominant normal axis z: (x, y, w).
    EXPECT_TRUE(near(vec(planar, 3), {p[0], p[1], p[3]}));
    int chart = -1;
    double bu = 0, bv = 0;
    // The way back from the point must choose the chart it was made in and return the same pair.
    ASSERT_TRUE(plane.parameterFromPoint(p, &chart, &bu, &bv, kBits));
    EXPECT_EQ(chart, 0);
    EXPECT_NEAR(bu, 0.5, 1e-12);
    EXPECT_NEAR(bv, -0.25, 1e-12);
    // The y direction has the weights (0, 0, 1): chart 2 at (0, 0).
    const double yInfinity[4] = {0, 1, 0, 0};
    ASSERT_TRUE(plane.parameterFromPoint(yInfinity, &chart, &bu, &bv, kBits));
    EXPECT_EQ(chart, 2);
    EXPECT_NEAR(bu, 0.0, 1e-15);
    EXPECT_NEAR(bv, 0.0, 1e-15);
    // The valid charts are 0 to 2; one number above and one below the range are refused, each by a
    // different operation.
    EXPECT_FALSE(plane.pointFromParameter(3, &u, &v, p, kBits));
    EXPECT_FALSE(plane.pointAndPlaneCoordinates(-1, &u, &v, p, planar, kBits));
}

TEST_F(Frames, PlaneFromThreePointsFollowsTheRightHandRule) {
    const double o[4] = {0, 0, 0, 1}, x[4] = {1, 0, 0, 1}, y[4] = {0, 1, 0, 1};
    Plane3 plane;
    ASSERT_TRUE(plane.setByThreePoints(o, x, y, kBits));
    // From o the edges run along x and y, and x cross y is +z. Swapping the last two points below
    // turns the normal over, so the order of the arguments carries the orientation.
    EXPECT_TRUE(near(vec(plane.coefficients, 4), {0, 0, 1, 0}));
    ASSERT_TRUE(plane.setByThreePoints(o, y, x, kBits));
    EXPECT_TRUE(near(vec(plane.coefficients, 4), {0, 0, -1, 0}));
    // Directions as edges from a finite P0.
    const double dx[4] = {1, 0, 0, 0}, dy[4] = {0, 1, 0, 0};
    ASSERT_TRUE(plane.setByThreePoints(o, dy, dx, kBits));
    EXPECT_TRUE(near(vec(plane.coefficients, 4), {0, 0, -1, 0}));
    // A basis point of negative weight is negated before the equation.
    const double negative[4] = {-1, 0, 0, -1};
    // (-1, 0, 0, -1) is the same affine point as (1, 0, 0, 1). Without the change of sign the edge
    // would point the other way and the normal would come out as -z.
    ASSERT_TRUE(plane.setByThreePoints(o, negative, y, kBits));
    EXPECT_TRUE(near(vec(plane.basis[1], 4), {1, 0, 0, 1}));
    EXPECT_TRUE(near(vec(plane.coefficients, 4), {0, 0, 1, 0}));
}

TEST_F(Frames, DependentBasisFailsAndKeepsIdentityWeights) {
    const double o[4] = {0, 0, 0, 1}, x[4] = {1, 0, 0, 1}, x2[4] = {2, 0, 0, 1};
    Plane3 plane;
    // The three points all lie on the x-axis and span no plane.
    EXPECT_FALSE(plane.setByThreePoints(o, x, x2, kBits));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(plane.pointToWeights[i][j], i == j ? 1.0 : 0.0);
    Line3 line;
    // The same point twice gives no direction, so the line is refused as well.
    EXPECT_FALSE(line.setByTwoPoints(x, x, kBits));
}

// A polygon's frame from two directions and a point is bit for bit the frame
// of the three points (d1, 0), (d2, 0), (p, 1), whichever way the solve goes,
// including what a failure leaves of the plane's former value; in one call,
// in two halves, and with the plane's own basis as the arguments.
TEST_F(Frames, PlaneOfTwoDirectionsAndAPointIsTheOneOfItsThreePoints) {
    const double s = std::sqrt(0.5);
    struct Case {
        const char* name;
        double d1[3], d2[3], p[3];
    };
    // The table holds no expected answers: for each row the general three-point setter decides
    // both success and values. The parallel and null rows have no unique plane, and the entries
    // near 1e200 overflow when squared.
    const Case cases[] = {
        {"axes", {1, 0, 0}, {0, 1, 0}, {0, 0, 0}},
        {"negative axes", {-1, 0, 0}, {0, 0, -1}, {3, -2, 7}},
        {"tilted", {s, s, 0}, {-0.5, 0.5, s}, {1.25, -3.5, 0.75}},
        {"not unit", {3, 4, 0}, {0, 0, 2}, {-1, 2, -3}},
        {"far point", {0.6, 0.8, 0}, {-0.48, 0.36, 0.8}, {1e12, -3e11, 7e10}},
        {"tiny point", {0.6, 0.8, 0}, {0, 0, 1}, {1e-200, 0, -1e-200}},
        {"parallel", {1, 0, 0}, {-2, 0, 0}, {1, 1, 1}},
        {"null direction", {0, 0, 0}, {0, 1, 0}, {1, 1, 1}},
        {"nearly parallel", {1, 0, 0}, {1, 1e-13, 0}, {0, 0, 1}},
        {"huge first direction", {1e200, -2e200, 0}, {0, 0, 1}, {1, 2, 3}},
        {"huge second direction", {0, 0, 1}, {3e200, 1e200, 0}, {1, 2, 3}},
    };
    // Three ordinary points, independent and all finite, which give a reused plane its former
    // value.
    const double o[4] = {0, 0, 0, 1}, x[4] = {1, 0, 0, 1}, y[4] = {0, 2, 0, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same input as homogeneous points: weight 0 marks the two directions, weight 1 the
        // finite point.
        const double p0[4] = {c.d1[0], c.d1[1], c.d1[2], 0.0}, p1[4] = {c.d2[0], c.d2[1], c.d2[2], 0.0},
                     p2[4] = {c.p[0], c.p[1], c.p[2], 1.0};
        // Ways 0 and 1 use the single call, 2 and 3 the two halves, 4 and 5 the plane's own basis
        // as arguments. Odd ways start from a plane that already holds a value.
        for (int way = 0; way < 6; ++way) {
            SCOPED_TRACE(way);
            const bool reused = way % 2 == 1;
            Plane3 general, direct;
            if (reused) {
                ASSERT_TRUE(general.setByThreePoints(o, x, y, kBits));
                // Both planes must start with the same contents, because a failed call may leave
                // part of the former value, and that part is compared too.
                direct = general;
            }
            bool answer = false;
            if (way < 2) {
                answer = direct.setByDirectionsAndPoint(c.d1, c.d2, c.p, kBits);
            } else if (way < 4) {
                Plane3::DirectionsAndPointStart half;
                // The first half sees only d1 and p. The second direction arrives in the finishing
                // call, which is handed the same d1 and p again.
                Plane3::startByDirectionsAndPoint(c.d1, c.p, kBits, half);
                answer = direct.finishByDirectionsAndPoint(half, c.d1, c.d2, c.p, kBits);
            } else {
                // Only three of the four entries of each basis point are written; the fourth keeps
                // whatever the plane held before.
                std::copy(c.d1, c.d1 + 3, direct.basis[0]);
                std::copy(c.d2, c.d2 + 3, direct.basis[1]);
                std::copy(c.p, c.p + 3, direct.basis[2]);
                // Must follow the three copies: the reference plane then starts with the same
                // overwritten basis, so whatever a failure leaves behind can still be compared.
                general = direct;
                // The arguments point into the object being changed, so the setter must not
                // overwrite a basis entry that it still has to read.
                answer = direct.setByDirectionsAndPoint(direct.basis[0], direct.basis[1], direct.basis[2], kBits);
            }
            // The reference plane gets its value here, inside the check, so the comparisons below
            // must stay after this line.
            EXPECT_EQ(answer, general.setByThreePoints(p0, p1, p2, kBits));
            // Compares bytes and not values: 0.0 and -0.0 count as different, and a NaN matches
            // one with the same bits, which == would not allow.
            EXPECT_EQ(std::memcmp(direct.coefficients, general.coefficients, sizeof general.coefficients), 0);
            EXPECT_EQ(std::memcmp(direct.basis, general.basis, sizeof general.basis), 0);
            EXPECT_EQ(std::memcmp(direct.pointToWeights, general.pointToWeights, sizeof general.pointToWeights), 0);
            EXPECT_EQ(std::memcmp(direct.weightsToRep, general.weightsToRep, sizeof general.weightsToRep), 0);
            EXPECT_EQ(std::memcmp(direct.repToWeights, general.repToWeights, sizeof general.repToWeights), 0);
        }
    }
}

// Weights of the basis points: the point-to-weights rows recover them.
TEST_F(Frames, PointToWeightsRecoversBasisWeights) {
    Line3 line;
    // A finite point and a direction, so the rows are tried with mixed weights.
    const double a[4] = {1, 2, 3, 1}, b[4] = {0, 1, -1, 0};
    ASSERT_TRUE(line.setByTwoPoints(a, b, kBits));
    double w[2];
    // The point is A itself, which is 1 A + 0 B, hence the weights (1, 0).
    ASSERT_TRUE(line.weightsFromPoint(line.a, w, kBits));
    EXPECT_TRUE(near(vec(w, 2), {1, 0}));
    ASSERT_TRUE(line.weightsFromPoint(line.b, w, kBits));
    EXPECT_TRUE(near(vec(w, 2), {0, 1}));

    Plane3 plane;
    const double p0[4] = {1, 1, 1, 1}, p1[4] = {2, 0, 1, 1}, p2[4] = {0, 0, 1, 0};
    ASSERT_TRUE(plane.setByThreePoints(p0, p1, p2, kBits));
    for (int i = 0; i < 3; ++i) {
        double pw[3];
        ASSERT_TRUE(plane.weightsFromPoint(plane.basis[i], pw, kBits));
        std::vector<double> e(3, 0.0);
        // Basis point i has weight 1 on itself and 0 on the other two, which makes row i of the
        // identity.
        e[i] = 1.0;
        EXPECT_TRUE(near(vec(pw, 3), e)) << i;
    }
}

// The stored-parameter maps undo each other (up to a common factor), and
// for finite basis points r0 / r1 is the affine fraction from A to B.
TEST_F(Frames, LineRepresentationMapsInvertEachOther) {
    struct Case {
        std::vector<double> a, b;
    };
    const Case cases[] = {
        {{0, 0, 0, 1}, {2, 0, 0, 1}},
        {{0, 0, 1, 0}, {1, 1, 1, 1}},
        {{1, 1, 1, 1}, {0, 0, 3, 0}},
        {{0, 1, 0, 0}, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Line3 line;
        // With both points at infinity the line is set by its coordinates, and the basis is the
        // one the setter picks. The a and b of this case then serve only to select the branch.
        if (c.a[3] == 0 && c.b[3] == 0) {
            const double dm[6] = {0, 0, 0, 0, 0, 1};
            ASSERT_TRUE(line.setCoordinates(dm, kBits));
        } else {
            ASSERT_TRUE(line.setByTwoPoints(c.a.data(), c.b.data(), kBits));
        }
        // Multiplies repToWeights by weightsToRep. The result should be a multiple of the
        // identity, as homogeneous weights are only fixed up to a common factor.
        double product[2][2] = {};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                for (int k = 0; k < 2; ++k)
                    product[i][j] += line.repToWeights[i][k] * line.weightsToRep[k][j];
        EXPECT_NEAR(product[0][1], 0.0, 1e-15);
        EXPECT_NEAR(product[1][0], 0.0, 1e-15);
        EXPECT_NEAR(product[0][0], product[1][1], 1e-15);
        // Without this bound a product of all zeros would pass the three checks above.
        EXPECT_GT(std::fabs(product[0][0]), 1e-6);
    }
    // A quarter of the way from A to B.
    Line3 line;
    const double a[4] = {0, 0, 0, 1}, b[4] = {4, 0, 0, 1};
    ASSERT_TRUE(line.setByTwoPoints(a, b, kBits));
    const double w[2] = {3, 1};  // the point 3A + B = (4, 0, 0, 4): affine (1, 0, 0)
    // Applies weightsToRep to the weights by hand; the common factor of r0 and r1 drops out in the
    // quotient below.
    const double r0 = line.weightsToRep[0][0] * w[0] + line.weightsToRep[0][1] * w[1];
    const double r1 = line.weightsToRep[1][0] * w[0] + line.weightsToRep[1][1] * w[1];
    // The point lies at x = 1 on the way from 0 to 4, hence 1/4. The weights alone would give 1/3,
    // which agrees with the fraction only after the map.
    EXPECT_DOUBLE_EQ(r0 / r1, 0.25);
}

TEST_F(Frames, PlaneRepresentationMapsInvertEachOther) {
    // 0, 1, 2 and 3 basis points at infinity.
    const std::vector<std::vector<std::vector<double>>> cases = {
        {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 2, 0, 1}},
        {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 1, 0, 0}},
    };
    // Runs one step past the table; the extra round is the plane at infinity, which is set by its
    // coefficients instead of by three points.
    for (size_t n = 0; n < cases.size() + 1; ++n) {
        Plane3 plane;
        if (n < cases.size()) {
            const auto& c = cases[n];
            ASSERT_TRUE(plane.setByThreePoints(c[0].data(), c[1].data(), c[2].data(), kBits));
        } else {
            const double atInfinity[4] = {0, 0, 0, 1};
            ASSERT_TRUE(plane.setCoordinates(atInfinity, kBits));
        }
        double product[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    product[i][j] += plane.repToWeights[i][k] * plane.weightsToRep[k][j];
        // The common factor is read from the first entry and must be clearly nonzero; the other
        // diagonal entries then have to equal it, and the rest must vanish.
        const double f = product[0][0];
        EXPECT_GT(std::fabs(f), 1e-6) << n;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(product[i][j], i == j ? f : 0.0, 1e-15) << n << ": " << i << j;
    }
}

TEST_F(Frames, PlaneLineBasisSolvesTheEquation) {
    const std::vector<std::vector<double>> cases = {
        {1, 0, 0}, {0, 1, -2}, {3, -4, 5}, {0, 0, 1}, {-1, -1, -1}};
    for (const auto& c : cases) {
        Line2 line;
        ASSERT_TRUE(line.setCoordinates(c.data(), kBits));
        const double* bases[2] = {line.a, line.b};
        // Both basis points must solve the line equation, have unit length and carry a weight that
        // is not negative.
        for (const double* p : bases) {
            EXPECT_NEAR(
                line.coefficients[0] * p[0] + line.coefficients[1] * p[1] + line.coefficients[2] * p[2], 0.0,
                1e-15);
            EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1.0, 1e-15);
            EXPECT_GE(p[2], 0.0);
        }
        // Together with the unit lengths this makes A and B an orthonormal basis of the solutions
        // of the equation.
        EXPECT_NEAR(line.a[0] * line.b[0] + line.a[1] * line.b[1] + line.a[2] * line.b[2], 0.0, 1e-15);
        double t = 0.5, p[3];
        // A point made from a parameter is a combination of A and B, and the equation is linear,
        // so it must hold for this point as well.
        ASSERT_TRUE(line.pointFromParameter(1, &t, p, kBits));
        EXPECT_NEAR(line.coefficients[0] * p[0] + line.coefficients[1] * p[1] + line.coefficients[2] * p[2],
                    0.0, 1e-15);
        int chart;
        // A Line2 offers no way back from a point to a parameter: the call is refused even for a
        // point just computed on the same line.
        EXPECT_FALSE(line.parameterFromPoint(p, &chart, &t, kBits));
    }
    Line2 null;
    const double zero[3] = {0, 0, 0};
    // Three zero coefficients describe no line.
    EXPECT_FALSE(null.setCoordinates(zero, kBits));
}

TEST_F(Frames, CarriersAnswerTheirAtlasAndCharts) {
    Line2 l2;
    Line3 l3;
    Plane3 p3;
    // The carriers are used through their base classes, so the checks cover what callers see who
    // know only a Curve or a Surface.
    const mk::Curve& c2 = l2;
    const mk::Curve& c3 = l3;
    const mk::Surface& s3 = p3;
    // Lines in the plane and in space answer the same line topology, while the plane has one of
    // its own.
    EXPECT_EQ(c2.topology(), mk::lineTopology());
    EXPECT_EQ(c3.topology(), mk::lineTopology());
    EXPECT_EQ(s3.topology(), mk::planeTopology());
    // Runs from one below the first chart to one above the plane's last, so both ends of each
    // range are covered.
    for (int chart = -1; chart <= 3; ++chart) {
        EXPECT_EQ(c2.isValidChart(chart), chart == 0 || chart == 1) << chart;
        EXPECT_EQ(c3.isValidChart(chart), chart == 0 || chart == 1) << chart;
        EXPECT_EQ(s3.isValidChart(chart), chart >= 0 && chart <= 2) << chart;
    }
}

TEST_F(Frames, NewValuesStartAtZero) {
    Line3 line;
    Plane3 plane;
    // The members are read straight after default construction, before a setter has run.
    for (double v : line.pluecker) EXPECT_EQ(v, 0.0);
    for (const auto& row : plane.pointToWeights)
        for (double v : row) EXPECT_EQ(v, 0.0);
    // Nothing defined yet: the operations refuse instead of reading garbage.
    double t = 0.0, p[4];
    // With both basis points zero there is no point to return, even for a valid chart and
    // parameter.
    EXPECT_FALSE(line.pointFromParameter(0, &t, p, kBits));
    int chart;
    const double origin[4] = {0, 0, 0, 1};
    // The reverse direction is refused too, so chart is never read here and may stay
    // uninitialised.
    EXPECT_FALSE(line.parameterFromPoint(origin, &chart, &t, kBits));
}

}  // namespace

}  // namespace frames_test
