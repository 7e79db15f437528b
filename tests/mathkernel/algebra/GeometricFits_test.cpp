// The plane fit of point sets and the similitude fit of two triangles.
#include "algebra/GeometricFits.h"

#include "algebra/DenseAlgebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace geometricfits_test {

namespace {

// Checks the plane fit of homogeneous point sets and the fit of one triangle onto another by
// rotation, uniform scale and translation. The plane tests compare the returned centre and
// directions with known planes, then hold the flatness answer from running sums to the fit's own.
// The similitude tests mostly build a target from a known map, fit it and send the sources through
// the matrix with expectMaps. The planar variant is compared bit for bit with the general fit, and
// the paired variant with the planar one, over a shared table of cases. Matrices are prefilled
// with 42 where a refusal must leave them alone.
constexpr int kBits = 39;

using Points = std::vector<double>;  // 4 doubles per point

// The point count comes from the vector's length at 4 doubles per point. A successful fit
// overwrites the points with their plane coordinates, so a caller that needs the originals keeps a
// copy.
bool fitPlane(Points& points, double* c, double* u, double* w) {
    return mk::fitPlaneToPoints(static_cast<int>(points.size() / 4), points.data(), 4, c, u, w, kBits);
}

TEST(PlaneFit, PointsOfAPlaneGetPlaneCoordinates) {
    // Four points of z = 5, one given with weight 2.
    Points points = {0, 0, 5, 1, 2, 0, 5, 1, 4, 2, 10, 2, 0, 1, 5, 1};
    // Three values per point with the weight already divided out: {4, 2, 10, 2} is listed here as
    // (2, 1, 5).
    const Points original = {0, 0, 5, 2, 0, 5, 2, 1, 5, 0, 1, 5};
    double c[3], u[3], w[3];
    ASSERT_TRUE(fitPlane(points, c, u, w));
    EXPECT_NEAR(c[2], 5.0, 1e-14);
    // The centre is the mean of the divided points, so the weight of 2 does not count twice: x is
    // (0 + 2 + 2 + 0) / 4 = 1 and y is (0 + 0 + 1 + 1) / 4 = 0.5.
    EXPECT_NEAR(c[0], 1.0, 1e-14);
    EXPECT_NEAR(c[1], 0.5, 1e-14);
    EXPECT_NEAR(mk::dotProduct(3, u, 1, u, 1), 1.0, 1e-14);
    EXPECT_NEAR(mk::dotProduct(3, w, 1, w, 1), 1.0, 1e-14);
    EXPECT_NEAR(mk::dotProduct(3, u, 1, w, 1), 0.0, 1e-14);
    EXPECT_NEAR(u[2], 0.0, 1e-14);
    EXPECT_NEAR(w[2], 0.0, 1e-14);
    for (int i = 0; i < 4; ++i) {
        const double* p = points.data() + 4 * i;
        // In the overwritten point the first two values are the plane coordinates; the third and
        // fourth are set to exactly 1, also for the point that came in with weight 2.
        EXPECT_EQ(p[2], 1.0);
        EXPECT_EQ(p[3], 1.0);
        // c + x u + y w gives the point back.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(c[k] + p[0] * u[k] + p[1] * w[k], original[3 * i + k], 1e-13);
    }
}

TEST(PlaneFit, TiltedPlaneWithStride) {
    // Points of x + y + z = 1 at stride 6.
    const double raw[5][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {2, -1, 0}, {0.5, 0.5, 0}};
    // The filler of -7 marks the two doubles between one point's four values and the next, so that
    // a write outside the points shows up.
    std::vector<double> points(5 * 6, -7.0);
    for (int i = 0; i < 5; ++i) {
        for (int k = 0; k < 3; ++k) points[6 * i + k] = raw[i][k];
        points[6 * i + 3] = 1.0;
    }
    double c[3], u[3], w[3];
    ASSERT_TRUE(mk::fitPlaneToPoints(5, points.data(), 6, c, u, w, kBits));
    // Off-diagonals below 2^-39 count as converged: vectors are good to
    // about that order.
    const double normal[3] = {1, 1, 1};
    EXPECT_NEAR(mk::dotProduct(3, u, 1, normal, 1), 0.0, 1e-10);
    EXPECT_NEAR(mk::dotProduct(3, w, 1, normal, 1), 0.0, 1e-10);
    // The mean of points on a plane lies on that plane; here it is (0.7, 0.1, 0.2), whose sum is
    // 1.
    EXPECT_NEAR(c[0] + c[1] + c[2], 1.0, 1e-14);
    EXPECT_EQ(points[4], -7.0);  // between the points: untouched
}

TEST(PlaneFit, Failures) {
    double c[3], u[3], w[3];
    struct Case { const char* what; Points points; };
    // Each set breaks one condition of the fit. The first lifts the middle of a unit square by
    // 0.001, the third repeats (1, 2, 3) once as (2, 4, 6) with weight 2, and the fourth has a
    // point of weight 0.
    const Case cases[] = {
        {"just off a plane", {0, 0, 5, 1, 1, 0, 5, 1, 1, 1, 5, 1, 0, 1, 5, 1, 0.5, 0.5, 5.001, 1}},
        {"collinear", {0, 0, 0, 1, 1, 1, 1, 1, 3, 3, 3, 1}},
        {"coincident", {1, 2, 3, 1, 1, 2, 3, 1, 2, 4, 6, 2}},
        {"at infinity", {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}},
        {"not a number", {0, 0, 0, 1, 1, 0, 0, 1, 0, std::numeric_limits<double>::quiet_NaN(), 0, 1}},
    };
    for (const Case& c0 : cases) {
        // The fit works in place and the table is const, so each case is fitted on a copy.
        Points points = c0.points;
        EXPECT_FALSE(fitPlane(points, c, u, w)) << c0.what;
    }
    // The same four points without the fifth fit.
    Points square = {0, 0, 5, 1, 1, 0, 5, 1, 1, 1, 5, 1, 0, 1, 5, 1};
    EXPECT_TRUE(fitPlane(square, c, u, w));
}

// The flatness judged from sums gathered point by point is the fit's, on
// both sides of its flatness bound (heights swept across it), and for the
// sets it refuses.
TEST(PlaneFit, MomentsGiveTheFitsAnswer) {
    struct Case {
        const char* what;
        std::vector<double> xyz;  // 3 per point, weight 1
    };
    std::vector<Case> cases = {
        {"one point", {1, 2, 3}},
        {"collinear", {0, 0, 0, 1, 1, 1, 3, 3, 3, -2, -2, -2}},
        {"coincident", {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}},
        {"tilted plane, far away", {1e6 + 1, 0, 0, 1e6, 1, 0, 1e6, 0, 1, 1e6 + 2, -1, 0, 1e6 + 0.5, 0.5, 0}},
        {"not a number", {0, 0, 0, 1, 0, 0, 0, std::numeric_limits<double>::quiet_NaN(), 0, 1, 1, 0}},
    };
    // A square of z = 0 with its centre lifted by h: flat below the bound,
    // not above it, the answer changing somewhere in the sweep.
    for (double h = 1e-12; h < 1e-3; h *= 1.7)
        cases.push_back({"lifted centre", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0.5, h}});
    int flat = 0;
    for (const Case& c0 : cases) {
        // Both sides see the same coordinates in the same order: the moments take bare triples,
        // while the fit gets them with weight 1 appended.
        mk::PlaneMoments moments;
        Points points;
        for (size_t i = 0; i < c0.xyz.size(); i += 3) {
            moments.add(&c0.xyz[i]);
            points.insert(points.end(), {c0.xyz[i], c0.xyz[i + 1], c0.xyz[i + 2], 1.0});
        }
        double c[3], u[3], w[3];
        const bool fitted = fitPlane(points, c, u, w);
        // The last coordinate is printed because in the sweep it is the height h, which tells
        // where the two answers part.
        EXPECT_EQ(mk::arePointsPlanar(moments, kBits), fitted) << c0.what << " " << c0.xyz.back();
        flat += fitted ? 1 : 0;
    }
    // These two bounds keep the comparison from passing on one constant answer. Of the five listed
    // sets the tilted plane is the one expected to fit, so a count above 1 needs a flat height;
    // there are 40 heights, so a count below 40 needs a refused one.
    EXPECT_GT(flat, 1);
    EXPECT_LT(flat, static_cast<int>(cases.size()) - 5);
    // Moments without any point count as not planar.
    EXPECT_FALSE(mk::arePointsPlanar(mk::PlaneMoments(), kBits));
}

// Applies a 4x4 matrix by columns to the point p (4 values).
void apply(const double* m, const double* p, double* out) {
    mk::multiplyMatrixVector('N', 1, 1, 4, 4, m, 4, p, out);
}

// Image and target are both divided by their weights before the comparison, so targets given with
// different weights are still compared as points. The target is copied first because the division
// happens in place and the caller's array is const.
void expectMaps(const double* m, const double* const sources[3], const double* const targets[3]) {
    for (int i = 0; i < 3; ++i) {
        double image[4], target[4];
        apply(m, sources[i], image);
        std::memcpy(target, targets[i], sizeof target);
        mk::dehomogenize(4, image, 1, kBits);
        mk::dehomogenize(4, target, 1, kBits);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(image[k], target[k], 1e-13) << "point " << i;
    }
}

double linearDeterminant(const double* m) {
    // The matrix is stored by columns with 4 values each, so offsets 0, 4 and 8 are the columns of
    // its linear part. For a rotation scaled by s the result is s cubed, and a reflection would
    // make it negative.
    return mk::determinant3(m, 1, m + 4, 1, m + 8, 1);
}

TEST(SimilitudeFit, IdentityScaleAndTranslation) {
    const double a0[4] = {1, 2, 3, 1}, a1[4] = {4, 2, 3, 1}, a2[4] = {1, 5, 7, 1};
    const double* sources[3] = {a0, a1, a2};
    double m[16];
    // The fit takes the targets first and the sources second. Passing the same triangle for both
    // must give the identity.
    ASSERT_TRUE(mk::fitSimilitude3(sources, sources, m, kBits));
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(m[i + 4 * j], i == j ? 1.0 : 0.0, 1e-15);

    // Twice as large and moved by (10, -1, 0.5); the target in homogeneous
    // form with weight 2.
    const double b0[4] = {24, 6, 13, 2}, b1[4] = {36, 6, 13, 2}, b2[4] = {24, 18, 29, 2};
    const double* targets[3] = {b0, b1, b2};
    ASSERT_TRUE(mk::fitSimilitude3(targets, sources, m, kBits));
    expectMaps(m, sources, targets);
    EXPECT_NEAR(m[0], 2.0, 1e-14);
    EXPECT_NEAR(m[5], 2.0, 1e-14);
    EXPECT_NEAR(m[10], 2.0, 1e-14);
    // Entries 12 to 14 are the last column, which holds the translation.
    EXPECT_NEAR(m[12], 10.0, 1e-13);
    EXPECT_NEAR(m[13], -1.0, 1e-13);
    EXPECT_NEAR(m[14], 0.5, 1e-13);
    // The bottom row is compared exactly, since the matrix has to stay affine and not merely close
    // to it.
    EXPECT_EQ(m[3], 0.0);
    EXPECT_EQ(m[15], 1.0);
}

TEST(SimilitudeFit, MirrorImageGivesTheHalfTurnAboutTheEdge) {
    // Target: the source reflected across the line of its first edge (x axis)
    // within the plane z = 0.
    const double a0[4] = {0, 0, 0, 1}, a1[4] = {2, 0, 0, 1}, a2[4] = {1, 3, 0, 1};
    // Within the plane no rotation carries (1, 3, 0) to (1, -3, 0) while keeping the x axis fixed.
    // In space the half turn about that axis does, so the fit can succeed without a reflection.
    const double b2[4] = {1, -3, 0, 1};
    const double* sources[3] = {a0, a1, a2};
    const double* targets[3] = {a0, a1, b2};
    double m[16];
    ASSERT_TRUE(mk::fitSimilitude3(targets, sources, m, kBits));
    expectMaps(m, sources, targets);
    // By columns this is diag(1, -1, -1): z flips together with y, which keeps the determinant at
    // +1.
    const double halfTurn[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[i + 4 * j], halfTurn[i + 3 * j], 1e-15);
    EXPECT_NEAR(linearDeterminant(m), 1.0, 1e-14);
}

TEST(SimilitudeFit, GeneralSimilarTrianglesAreDirect) {
    const double a0[4] = {0.3, -1, 2, 1}, a1[4] = {1, 0.5, 2.2, 1}, a2[4] = {-0.4, 0.9, 1, 1};
    const double* sources[3] = {a0, a1, a2};
    // Target = 1.5 * R * source + t with R a rotation about (1, 2, 2)/3.
    const double axis[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};
    const double angle = 1.1, c = std::cos(angle), s = std::sin(angle);
    double r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double cross = 0.0;
            if (i != j) {
                // The index that is neither i nor j picks the axis component of the cross-product
                // matrix, negative where j follows i cyclically. For i = 0, j = 1 that gives k = 2
                // and the entry -axis[2].
                const int k = 3 - i - j;
                const double sign = ((i + 1) % 3 == j) ? -1.0 : 1.0;
                cross = sign * axis[k];
            }
            // The axis-angle formula: cosine on the diagonal, (1 - cosine) times the outer product
            // of the axis, and sine times the cross-product matrix.
            r[i + 3 * j] = (i == j ? c : 0.0) + (1 - c) * axis[i] * axis[j] + s * cross;
        }
    double b[3][4];
    const double t[3] = {5, -2, 1};
    for (int p = 0; p < 3; ++p) {
        // The 3x3 product reads the first three values of the source; scale, translation and the
        // weight of 1 are added afterwards.
        mk::multiplyMatrixVector('N', 1, 1, 3, 3, r, 3, sources[p], b[p]);
        for (int k = 0; k < 3; ++k) b[p][k] = 1.5 * b[p][k] + t[k];
        b[p][3] = 1.0;
    }
    const double* targets[3] = {b[0], b[1], b[2]};
    double m[16];
    ASSERT_TRUE(mk::fitSimilitude3(targets, sources, m, kBits));
    expectMaps(m, sources, targets);
    // A rotation has determinant 1, so the linear part has the cube of the scale, 3.375.
    EXPECT_NEAR(linearDeterminant(m), 1.5 * 1.5 * 1.5, 1e-12);
}

TEST(SimilitudeFit, DegenerateTrianglesLeaveTheMatrix) {
    const double a0[4] = {0, 0, 0, 1}, a1[4] = {1, 0, 0, 1}, a2[4] = {0, 1, 0, 1};
    // The first point lies on the line through a0 and a1, which flattens a triangle holding all
    // three; the second has weight 0.
    const double flat[4] = {2, 0, 0, 1}, infinite[4] = {0, 1, 0, 0};
    struct Case { const char* what; const double* sources[3]; const double* targets[3]; };
    // The table lists sources before targets, the reverse of the fit's own argument order.
    const Case cases[] = {
        {"source edge of zero length", {a0, a0, a2}, {a0, a1, a2}},
        {"target edge of zero length", {a0, a1, a2}, {a1, a1, a2}},
        {"flat source", {a0, a1, flat}, {a0, a1, a2}},
        {"flat target", {a0, a1, a2}, {a0, a1, flat}},
        {"point at infinity", {a0, a1, infinite}, {a0, a1, a2}},
    };
    for (const Case& c : cases) {
        double m[16];
        // A value that none of these fits would produce by accident shows whether a refusal wrote
        // to the matrix.
        for (double& v : m) v = 42.0;
        EXPECT_FALSE(mk::fitSimilitude3(c.targets, c.sources, m, kBits)) << c.what;
        for (double v : m) ASSERT_EQ(v, 42.0) << c.what;
    }
}

}  // namespace

}  // namespace geometricfits_test

namespace geometricfits_test {

namespace {

TEST(SimilitudeFit, ZeroTestAgreesWithTheKernelsToleranceSign) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // The bounds run from 2^5 = 32 at -5 bits through 2^-1022, the smallest normal double, and
    // 2^-1074, the smallest subnormal, to 2000 bits, where ldexp underflows to 0.
    for (int bits : {-5, 0, 1, 2, 39, 52, 1021, 1022, 1023, 1074, 2000}) {
        const double bound = std::ldexp(1.0, -bits);
        // The bound itself and its nearest neighbours on both sides decide whether the comparison
        // is strict in the same way; zeros of both signs, infinities and NaN must also agree.
        const double values[] = {0.0, -0.0, tiny, -tiny, 1.0, -1.0, inf, -inf, nan,
                                 bound, -bound, std::nextafter(bound, 0.0), -std::nextafter(bound, 0.0),
                                 std::nextafter(bound, inf), 2.0 * bound, 0.5 * bound, 1e300, 1e-300};
        const mk::similitudeFit::ZeroTest isZero(bits);
        for (double x : values)
            EXPECT_EQ(isZero(x), mk::toleranceSign(bits, x) == 0) << "bits " << bits << " x " << x;
    }
}

// The source triangle is given as three x, y pairs in the plane z = 0, the target as three corners
// in space.
struct PlanarCase {
    const char* what;
    double points[6];
    double corners[3][3];
};

const std::vector<PlanarCase>& planarCases() {
    // The signed zeros matter because results are compared by bits. The numbers also reach rare
    // paths: squares of 3e200 overflow, an edge of 1e-13 is below 2^-39 (about 1.8e-12), and the
    // edge from -1e308 to 1e308 is infinite.
    static const std::vector<PlanarCase> cases = {
        {"hull-like face", {-0.0, 0.0, 0.731, -0.0, 0.25, 0.6}, {{0.1, 0.2, 0.97}, {0.8, 0.1, 0.58}, {0.3, 0.7, 0.64}}},
        {"mirrored (odd reflections)", {0.0, 0.0, 2.0, 0.0, 1.0, -3.0}, {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}}},
        {"already in place", {0.0, 0.0, 2.0, 0.0, 1.0, 3.0}, {{0, 0, 0}, {2, 0, 0}, {1, 3, 0}}},
        {"negative coordinates", {0.0, -0.0, 1.5, 0.0, -0.5, 2.5}, {{-1, -2, -3}, {-2.5, -2, -3}, {-0.5, -4.5, -3}}},
        {"large coordinates", {0.0, 0.0, 3e200, 0.0, 1e200, 2e200}, {{1e200, 0, 0}, {1e200, 3e200, 0}, {0, 1e200, 2e200}}},
        {"tiny first edge", {0.0, 0.0, 1e-13, 0.0, 0.0, 1.0}, {{0, 0, 0}, {1e-13, 0, 0}, {0, 1, 0}}},
        {"flat target", {0.0, 0.0, 1.0, 0.0, 0.0, 1.0}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
        {"overflowing edge", {0.0, 0.0, 1e308, 0.0, 0.0, 1e308}, {{-1e308, 0, 0}, {1e308, 0, 0}, {0, 1e308, 0}}},
        {"first edge along x, second skew", {0.0, 0.0, 1.0, 0.0, 0.3, 0.8}, {{0, 0, 0}, {1, 0, 0}, {0.3, 0.0, 0.8}}},
        {"infinite corner", {0.0, 0.0, 1.0, 0.0, 0.0, 1.0}, {{0, 0, 0}, {1, 0, 0}, {0, HUGE_VAL, 0}}},
    };
    return cases;
}

// The planar triangle's fit against the general one on the same points:
// the same matrix bit for bit (signed zeros included), or the same refusal.
TEST(SimilitudeFit, PlanarTriangleFitIsTheGeneralFit) {
    for (const PlanarCase& c : planarCases()) {
        // The planar points are spelled out as full homogeneous points, z = 0 and weight 1, so
        // that the general fit gets the same triangle.
        double s[3][4], t[3][4];
        for (int i = 0; i < 3; ++i) {
            s[i][0] = c.points[2 * i];
            s[i][1] = c.points[2 * i + 1];
            s[i][2] = 0.0;
            s[i][3] = 1.0;
            for (int k = 0; k < 3; ++k) t[i][k] = c.corners[i][k];
            t[i][3] = 1.0;
        }
        const double* sources[3] = {s[0], s[1], s[2]};
        const double* targets[3] = {t[0], t[1], t[2]};
        double general[16], planar[16];
        // With equal fill in both matrices the byte comparison also covers refusals, where neither
        // side may have written something different.
        for (int k = 0; k < 16; ++k) general[k] = planar[k] = 42.0;
        const bool a = mk::fitSimilitude3(targets, sources, general, kBits);
        const bool b = mk::fitPlanarTriangleSimilitude3(c.points, c.corners, planar, kBits);
        EXPECT_EQ(a, b) << c.what;
        // Comparing bytes tells -0.0 from 0.0, which a comparison of doubles would accept as
        // equal.
        EXPECT_EQ(std::memcmp(general, planar, sizeof general), 0) << c.what;
    }
}

// Two triangles fitted side by side: each lane's matrix is the fit alone bit
// for bit; a pair the lanes would part on (a rare step, a failed fit, a
// reflection one lane skips) is refused with both matrices untouched, and
// a pair of ordinary faces is never refused. Every ordered pair of the
// cases above, and seeded faces of a hull-like cloud.
TEST(SimilitudeFit, TwoTrianglesSideBySideAreEachFitAlone) {
    std::vector<PlanarCase> cases = planarCases();
    unsigned state = 12345u;
    auto next = [&] {
        // A fixed start value gives the same faces on every run. Unsigned overflow wraps by
        // definition, and 16 of the middle bits are scaled to the range from -0.5 up to but not
        // including 0.5.
        state = state * 1103515245u + 12345u;
        return static_cast<double>((state >> 8) & 0xffff) / 65536.0 - 0.5;
    };
    for (int i = 0; i < 40; ++i) {
        PlanarCase c{"seeded", {}, {}};
        c.points[0] = i % 2 == 0 ? 0.0 : -0.0;
        c.points[1] = 0.0;
        // The second point stays between 0.3 and 0.7 on the x axis and the third between 0.15 and
        // 0.25 above it, so no seeded source triangle is degenerate.
        c.points[2] = 0.5 + next() * 0.4;
        c.points[3] = i % 3 == 0 ? -0.0 : 0.0;
        c.points[4] = next();
        c.points[5] = 0.2 + next() * 0.1;
        for (auto& row : c.corners)
            for (double& x : row) x = next() * (i % 5 == 0 ? 1e6 : 1.0);
        cases.push_back(c);
    }
    // Built from the same kBits as the single fits, so both sides judge zero by the same
    // tolerance.
    const mk::similitudeFit::ZeroTest isZero(kBits);
    int together = 0;
    // Pairs are taken in both orders and with themselves, so each case is tried in either lane: 10
    // listed and 40 seeded cases make 2500 pairs.
    for (const PlanarCase& c0 : cases)
        for (const PlanarCase& c1 : cases) {
            double alone[2][16], pair[2][16];
            for (int k = 0; k < 16; ++k) alone[0][k] = alone[1][k] = pair[0][k] = pair[1][k] = 42.0;
            const bool fitted0 = mk::fitPlanarTriangleSimilitude3(c0.points, c0.corners, alone[0], kBits);
            const bool fitted1 = mk::fitPlanarTriangleSimilitude3(c1.points, c1.corners, alone[1], kBits);
            const double* const points[2] = {c0.points, c1.points};
            const double(*const corners[2])[3] = {c0.corners, c1.corners};
            double* const matrices[2] = {pair[0], pair[1]};
            const bool both = mk::similitudeFit::fitTwoPlanarTriangles(points, corners, matrices, isZero);
            if (both) {
                ++together;
                EXPECT_TRUE(fitted0 && fitted1) << c0.what << " / " << c1.what;
                // One comparison spans both 16-value matrices, which lie one after the other in
                // each array.
                EXPECT_EQ(std::memcmp(alone, pair, sizeof alone), 0) << c0.what << " / " << c1.what;
            } else {
                for (const auto& m : pair)
                    for (double v : m) ASSERT_EQ(v, 42.0) << c0.what << " / " << c1.what;
                // Refusal is allowed when a listed case takes part; two seeded faces have to go
                // through together.
                if (std::string(c0.what) == "seeded" && std::string(c1.what) == "seeded")
                    ADD_FAILURE() << "two ordinary faces were not fitted together";
            }
        }
    // The 1600 seeded pairs alone exceed this, so it guards against a paired fit that refuses
    // nearly everything and so skips the comparison.
    EXPECT_GT(together, 1000);
}

}  // namespace

}  // namespace geometricfits_test
