// Vector and matrix kernels, normalisation, QR with rank and basis, null
// vectors, LU, the Pluecker kernels and two points on a plane line.
#include "algebra/DenseAlgebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace densealgebra_test {

namespace {

constexpr int kBits = 39;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Determinant of a 3x3 matrix by columns.
double det3(const double* q, int ldq) {
    return mk::determinant3(q, 1, q + ldq, 1, q + 2 * ldq, 1);
}

// Rows of a d x d matrix (by columns, leading dimension ldq) are orthonormal.
void expectOrthonormalRows(const double* q, int d, int ldq) {
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j)
            EXPECT_NEAR(mk::dotProduct(d, q + i, ldq, q + j, ldq), i == j ? 1.0 : 0.0, 1e-14)
                << i << "," << j;
}

// ---- Vector kernels ----

TEST(VectorKernels, StridedOperations) {
    // Stride 2 on x, 3 on y; the elements between must stay untouched.
    double x[10] = {1, -1, 2, -1, 3, -1, 4, -1, 5, -1};
    double y[15];
    for (double& v : y) v = 7.0;
    mk::copyVector(5, x, 2, y, 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(y[3 * i], i + 1.0);
        EXPECT_EQ(y[3 * i + 1], 7.0);
    }
    mk::addScaledVector(5, -2.0, x, 2, y, 3);  // y = -x
    mk::addVector(5, x, 2, y, 3);              // y = 0
    for (int i = 0; i < 5; ++i) EXPECT_EQ(y[3 * i], 0.0);
    mk::subtractVector(5, x, 2, y, 3);
    mk::negateVector(5, y, 3);
    mk::scaleVector(5, 0.5, y, 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(y[3 * i], (i + 1) * 0.5);

    EXPECT_EQ(mk::dotProduct(5, x, 2, x, 2), 55.0);
    EXPECT_EQ(mk::vectorNorm(2, x + 4, 2), 5.0);  // (3, 4)

    double a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    mk::swapVectors(3, a, 1, b, 1);
    EXPECT_EQ(a[0], 4.0);
    EXPECT_EQ(b[2], 3.0);
}

TEST(VectorKernels, RawCopyKeepsEveryBit) {
    std::uint64_t payload = 0x7FF8000000001234u;
    double source[2];
    std::memcpy(&source[0], &payload, sizeof payload);
    source[1] = -0.0;
    double target[2] = {1.0, 1.0};
    mk::copyVectorRaw(2, source, 1, target, 1);
    EXPECT_EQ(std::memcmp(source, target, sizeof source), 0);
}

TEST(VectorKernels, IndexOfMaxAbsTakesTheFirstLargest) {
    const double x[] = {1, -3, 3};
    EXPECT_EQ(mk::indexOfMaxAbs(3, x, 1), 1);
    const double y[] = {0, 0, 0, 0};
    EXPECT_EQ(mk::indexOfMaxAbs(4, y, 1), 0);
    const double z[] = {1, 9, 2, 9, 5, -10};
    EXPECT_EQ(mk::indexOfMaxAbs(3, z, 2), 2);  // elements 1, 2, 5
}

TEST(VectorKernels, GivensCrossAndDeterminant) {
    double x[2] = {1, 0}, y[2] = {0, 1};
    const double c = std::cos(0.3), s = std::sin(0.3);
    mk::applyGivensRotation(2, x, 1, y, 1, c, s);
    EXPECT_DOUBLE_EQ(x[0], c);
    EXPECT_DOUBLE_EQ(x[1], s);
    EXPECT_DOUBLE_EQ(y[0], -s);
    EXPECT_DOUBLE_EQ(y[1], c);

    double a[3] = {1, 0, 0}, b[3] = {0, 1, 0}, r[3];
    mk::crossProduct3(a, 1, b, 1, r, 1);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 0.0);
    EXPECT_EQ(r[2], 1.0);
    mk::crossProduct3(a, 1, b, 1, a, 1);  // the result may be an operand
    EXPECT_EQ(a[2], 1.0);

    const double m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4};
    EXPECT_EQ(mk::determinant3(m, 1, m + 3, 1, m + 6, 1), 25.0);
    EXPECT_EQ(mk::determinant3(m, 3, m + 1, 3, m + 2, 3), 25.0);  // transpose
}

// ---- Matrix kernels ----

TEST(MatrixKernels, Products) {
    // A = [1 2 3; 4 5 6] by columns, lda 3 (one padding row of NaN).
    const double a[9] = {1, 4, kNaN, 2, 5, kNaN, 3, 6, kNaN};
    const double x[3] = {1, 1, 1};
    double y[3] = {0, 0, 0};
    mk::multiplyMatrixVector('N', 1, 1, 2, 3, a, 3, x, y);
    EXPECT_EQ(y[0], 6.0);
    EXPECT_EQ(y[1], 15.0);
    mk::multiplyMatrixVector('t', 1, 1, 2, 3, a, 3, x, y);
    EXPECT_EQ(y[0], 5.0);
    EXPECT_EQ(y[1], 7.0);
    EXPECT_EQ(y[2], 9.0);

    double acc[2] = {kNaN, kNaN};  // beta 0: y is not read
    mk::multiplyMatrixVectorAccumulate('N', acc, 1, 2, 3, 2.0, a, 3, x, 0.0, 1);
    EXPECT_EQ(acc[0], 12.0);
    EXPECT_EQ(acc[1], 30.0);
    mk::multiplyMatrixVectorAccumulate('N', acc, 1, 2, 3, 1.0, a, 3, x, -1.0, 1);
    EXPECT_EQ(acc[0], -6.0);
    EXPECT_EQ(acc[1], -15.0);
    double untouched[2] = {1.0, 2.0};
    mk::multiplyMatrixVector('X', 1, 1, 2, 3, a, 3, x, untouched);
    EXPECT_EQ(untouched[0], 1.0);

    // Only the upper triangle of a symmetric matrix is read.
    const double s[9] = {1, kNaN, kNaN, 2, 3, kNaN, 4, 5, 6};
    double sy[3];
    mk::multiplySymmetricMatrixVector(3, s, 3, x, 1, sy, 1);
    EXPECT_EQ(sy[0], 7.0);
    EXPECT_EQ(sy[1], 10.0);
    EXPECT_EQ(sy[2], 15.0);
}

TEST(MatrixKernels, IdentityCopyAndInPlaceProducts) {
    double i3[12];
    for (double& v : i3) v = 5.0;
    mk::setIdentityMatrix(i3, 3, 3, 4);
    EXPECT_EQ(i3[0], 1.0);
    EXPECT_EQ(i3[1], 0.0);
    EXPECT_EQ(i3[5], 1.0);
    EXPECT_EQ(i3[3], 5.0);  // padding untouched

    // A = [0 -1; 1 0] (rotation by +90 degrees), B = [1 2 3; 4 5 6].
    const double a[4] = {0, 1, -1, 0};
    double b[6] = {1, 4, 2, 5, 3, 6}, work[3];
    double left[6];
    mk::copyMatrix(2, 3, b, 2, left, 2);
    mk::multiplyMatrixInPlace(2, 'L', left, work, 'N', 2, 3, a, 2);
    const double expectedLeft[6] = {-4, 1, -5, 2, -6, 3};  // A*B
    for (int i = 0; i < 6; ++i) EXPECT_EQ(left[i], expectedLeft[i]) << i;

    // B' = [1 2; 3 4; 5 6] (3 x 2), B'*A and B'*A^T.
    double c[6] = {1, 3, 5, 2, 4, 6};
    mk::multiplyMatrixInPlace(3, 'R', c, work, 'N', 3, 2, a, 2);
    const double expectedRight[6] = {2, 4, 6, -1, -3, -5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c[i], expectedRight[i]) << i;
    mk::multiplyMatrixInPlace(3, 'r', c, work, 'T', 3, 2, a, 2);  // undoes it
    const double original[6] = {1, 3, 5, 2, 4, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(c[i], original[i]) << i;
}

// ---- Normalisation ----

TEST(Normalisation, NormalizeDehomogenizeProportional) {
    double v[2] = {3, 4};
    ASSERT_TRUE(mk::normalizeVector(2, v, 1, kBits));
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[1], 0.8);
    double tiny[2] = {1e-13, 0};
    EXPECT_FALSE(mk::normalizeVector(2, tiny, 1, kBits));
    EXPECT_EQ(tiny[0], 1e-13);

    double p[3] = {2, 4, 2};
    ASSERT_TRUE(mk::dehomogenize(3, p, 1, kBits));
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[1], 2.0);
    EXPECT_EQ(p[2], 1.0);
    double far[3] = {1, 2, 1e-13};
    EXPECT_FALSE(mk::dehomogenize(3, far, 1, kBits));
    EXPECT_EQ(far[0], 1.0);

    struct Case { double x[3], y[3]; bool proportional; };
    const Case cases[] = {
        {{1, 2, 3}, {-2, -4, -6}, true},
        {{1, 2, 3}, {1, 2, 3.001}, false},
        {{0, 0, 0}, {1, 2, 3}, true},
        {{0, 0, 1}, {0, 1e-13, 1}, true},
        {{1, 0, 0}, {0, 1, 0}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mk::areProportional(3, c.x, 1, c.y, 1, kBits), c.proportional);
}

// ---- QR, rank and basis, null vectors ----

TEST(HouseholderQR, ReflectorsReproduceTheMatrix) {
    std::mt19937 random(3);
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    const int m = 5, n = 3, lda = 6;
    double a[lda * n], original[lda * n], tau[n];
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) a[i + j * lda] = original[i + j * lda] = value(random);
    mk::householderQR(lda, a, m, n, tau, kBits);

    // Q*R column by column: R's column, then the reflectors last to first.
    for (int j = 0; j < n; ++j) {
        double column[m] = {};
        for (int i = 0; i <= j; ++i) column[i] = a[i + j * lda];
        for (int k = n - 1; k >= 0; --k) {
            double dot = column[k];
            for (int i = k + 1; i < m; ++i) dot += a[i + k * lda] * column[i];
            column[k] -= tau[k] * dot;
            for (int i = k + 1; i < m; ++i) column[i] -= tau[k] * dot * a[i + k * lda];
        }
        for (int i = 0; i < m; ++i) EXPECT_NEAR(column[i], original[i + j * lda], 1e-14);
    }
}

TEST(HouseholderRankAndBasis, SingleVector) {
    const double v[3] = {0, 0, 2};
    double q[9], work[3 + 1];
    EXPECT_EQ(mk::householderRankAndBasis(work, 3, 1, v, 3, q, 3, kBits), 1);
    EXPECT_NEAR(q[0], 0.0, 1e-15);
    EXPECT_NEAR(q[3], 0.0, 1e-15);
    EXPECT_NEAR(q[6], 1.0, 1e-15);
    expectOrthonormalRows(q, 3, 3);
    EXPECT_NEAR(det3(q, 3), 1.0, 1e-14);
}

TEST(HouseholderRankAndBasis, RankBasisAndOrientationForSeveralSets) {
    struct Case { int k; double vectors[9]; int rank; };
    const Case cases[] = {
        {2, {1, 2, 3, -1, 0, 2}, 2},
        {3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 3},         // as many vectors as dimensions
        {3, {0, 0, 1, 0, 1, 0, 1, 0, 0}, 3},         // an odd permutation
        {3, {1, 2, 3, 2, 4, 6, 0, 1, 0}, 2},         // a dependent pair
        {2, {0, 0, 0, 0, 0, 5}, 1},                  // a zero vector
        {2, {1, 1, 0, -2, -2, 0}, 1},                // opposite vectors
    };
    for (const Case& c : cases) {
        double q[16], work[3 * 3 + 3];
        const int rank = mk::householderRankAndBasis(work, 3, c.k, c.vectors, 3, q, 4, kBits);
        EXPECT_EQ(rank, c.rank);
        expectOrthonormalRows(q, 3, 4);
        EXPECT_NEAR(det3(q, 4), 1.0, 1e-14) << "k " << c.k << " rank " << rank;
        // Rows k ... d-1 are orthogonal to every input vector.
        for (int row = c.k; row < 3; ++row)
            for (int i = 0; i < c.k; ++i)
                EXPECT_NEAR(mk::dotProduct(3, q + row, 4, c.vectors + 3 * i, 1), 0.0, 1e-14);
    }
}

TEST(HouseholderRankAndBasis, RowsFollowIndependentVectors) {
    const double v[6] = {3, 0, 0, 1, 2, 0};  // spans the xy-plane
    double q[9], work[3 * 2 + 2];
    ASSERT_EQ(mk::householderRankAndBasis(work, 3, 2, v, 3, q, 3, kBits), 2);
    // Row 0 along the first vector; row 2 along the normal z.
    EXPECT_NEAR(q[0], 1.0, 1e-15);
    EXPECT_NEAR(std::fabs(q[2 + 6]), 1.0, 1e-15);
    EXPECT_GT(mk::dotProduct(3, q + 1, 3, v + 3, 1), 0.0);
    EXPECT_NEAR(det3(q, 3), 1.0, 1e-14);
}

TEST(NullSpace, LinesThroughPointsAndPlanesThroughPoints) {
    double work[4 * 3 + 3], out[3];
    const double points[6] = {0, 0, 1, 1, 0, 1};
    EXPECT_EQ(mk::solveNullSpace(3, points, 3, out, 1, work, kBits), 2);
    EXPECT_NEAR(out[0], 0.0, 1e-15);
    EXPECT_NEAR(std::fabs(out[1]), 1.0, 1e-15);
    EXPECT_NEAR(out[2], 0.0, 1e-15);

    const double equal[6] = {1, 2, 1, 1, 2, 1};
    EXPECT_EQ(mk::solveNullSpace(3, equal, 3, out, 1, work, kBits), 1);
    EXPECT_NEAR(mk::vectorNorm(3, out, 1), 1.0, 1e-15);

    // The plane through three points of space (stride 5 between points,
    // stride 2 in the output).
    const double space[15] = {1, 0, 0, 1, 9, 0, 1, 0, 1, 9, 0, 0, 1, 1, 9};
    double plane[8];
    ASSERT_EQ(mk::solveNullSpace(5, space, 4, plane, 2, work, kBits), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(mk::dotProduct(4, plane, 2, space + 5 * i, 1), 0.0, 1e-15);
    EXPECT_NEAR(mk::vectorNorm(4, plane, 2), 1.0, 1e-15);
    EXPECT_TRUE(mk::areProportional(4, plane, 2, std::vector<double>{1, 1, 1, -1}.data(), 1, kBits));
}

// ---- LU ----

TEST(LU, FactorAndSolve) {
    const int n = 4;
    double a[n * n] = {2, 1, 1, 0, 4, 3, 3, 1, 8, 7, 9, 5, 6, 7, 9, 8};  // by columns
    double original[n * n];
    std::memcpy(original, a, sizeof a);
    int pivots[n];
    ASSERT_TRUE(mk::factorLU(n, n, a, n, pivots, kBits));
    EXPECT_EQ(pivots[0], 0);  // the first column's largest |value| is 2, first

    // Two right-hand sides at ldb 5.
    const double x1[n] = {1, -2, 3, 0.5}, x2[n] = {0, 0, 0, 1};
    double b[10];
    mk::multiplyMatrixVector('N', 1, 1, n, n, original, n, x1, b);
    mk::multiplyMatrixVector('N', 1, 1, n, n, original, n, x2, b + 5);
    mk::solveLU('N', 2, a, n, n, pivots, b, 5);
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(b[i], x1[i], 1e-13);
        EXPECT_NEAR(b[5 + i], x2[i], 1e-13);
    }
}

TEST(LU, ZeroColumnIsLeftAndLaterColumnsReduced) {
    // Column 1 is zero.
    double a[9] = {1, 2, 4, 0, 0, 0, 3, 1, 2};
    int pivots[3];
    EXPECT_FALSE(mk::factorLU(3, 3, a, 3, pivots, kBits));
    EXPECT_EQ(pivots[0], 2);
    // After the first step the zero column stays zero (rows swapped only).
    EXPECT_EQ(a[3], 0.0);
    EXPECT_EQ(a[4], 0.0);
    EXPECT_EQ(a[5], 0.0);
    EXPECT_EQ(pivots[1], 1);
    // Column 2 was still reduced by the first pivot: rows (2, 1, 3) -> U row 0
    // is 2, and below it 1 - 0.5*2 = 0 and 3 - 0.25*2 = 2.5.
    EXPECT_EQ(a[6], 2.0);
    EXPECT_EQ(a[2 + 6], 2.5);
    // Multipliers of the first column.
    EXPECT_EQ(a[1], 0.5);
    EXPECT_EQ(a[2], 0.25);
}

// ---- Pluecker kernels ----

TEST(Pluecker, LineThroughTwoPointsAndThePlaneThroughIt) {
    const double p[4] = {1, 0, 0, 1}, q[4] = {1, 1, 0, 1};
    double d[3], m[3];
    mk::pluckerFromTwoPoints(d, m, p, q);
    EXPECT_EQ(d[0], 0.0);
    EXPECT_EQ(d[1], 1.0);
    EXPECT_EQ(d[2], 0.0);
    EXPECT_EQ(m[0], 0.0);
    EXPECT_EQ(m[1], 0.0);
    EXPECT_EQ(m[2], 1.0);

    // The rows map a plane to its intersection point with the line, and a
    // plane through the line to zero.
    struct PlaneCase { double plane[4], point[4]; };
    const PlaneCase planes[] = {
        {{0, 1, 0, 0}, {1, 0, 0, 1}},   // y = 0 meets it at p
        {{0, 1, 0, -1}, {1, 1, 0, 1}},  // y = 1 at q
        {{0, 0, 1, 0}, {0, 0, 0, 0}},   // z = 0 holds the line
    };
    for (const PlaneCase& c : planes) {
        for (int row = 0; row < 4; ++row) {
            double r[4];
            mk::pluckerMatrixRow(r, d, row, m);
            EXPECT_EQ(mk::dotProduct(4, r, 1, c.plane, 1), c.point[row]) << row;
        }
    }
    double r[4] = {9, 9, 9, 9};
    mk::pluckerMatrixRow(r, d, 4, m);
    for (double v : r) EXPECT_EQ(v, 0.0);

    // The plane through the line and (0, 0, 1): x + z = 1 up to scale.
    const double s[4] = {0, 0, 2, 2};
    double plane[4];
    mk::joinLineAndPoint(plane, s, d, m);
    const double expected[4] = {1, 0, 1, -1};
    EXPECT_TRUE(mk::areProportional(4, plane, 1, expected, 1, kBits));
    for (const double* point : {p, q, s}) EXPECT_EQ(mk::dotProduct(4, plane, 1, point, 1), 0.0);
}

// ---- Two points on a plane line ----

TEST(TwoPointsOnLine2, EveryCoefficientPattern) {
    struct Case { double a, b, c; double x1, y1, x2, y2; };
    const Case cases[] = {
        {1, 1, -2, 0, 2, 2, 0},      // (0, 2) and (2, 0)
        {-1, -1, 2, 2, 0, 0, 2},     // the same line turned: exchanged
        {1, -1, 0, 1, 1, 0, 0},      // through the origin: (0, 0) and (1, 1)
        {-1, 1, 0, 0, 0, 1, 1},
        {2, 0, -4, 2, 1, 2, 0},      // x = 2: (2, 0) and (2, 1)
        {-2, 0, 4, 2, 0, 2, 1},
        {0, 2, -4, 0, 2, 1, 2},      // y = 2: (0, 2) and (1, 2)
        {0, -2, 4, 1, 2, 0, 2},
    };
    for (const Case& c : cases) {
        double x1, y1, x2, y2;
        ASSERT_EQ(mk::twoPointsOnLine2(&x1, &y1, c.a, c.b, c.c, 100.0, &x2, &y2, kBits), 1);
        EXPECT_EQ(x1, c.x1) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(y1, c.y1) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(x2, c.x2) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(y2, c.y2) << c.a << " " << c.b << " " << c.c;
        // Both points lie on the line; the +90 degree side is not negative.
        EXPECT_EQ(c.a * x1 + c.b * y1 + c.c, 0.0);
        EXPECT_EQ(c.a * x2 + c.b * y2 + c.c, 0.0);
        EXPECT_GE(c.a * (x1 - (y2 - y1)) + c.b * (y1 + (x2 - x1)) + c.c, 0.0);
    }

    double x1 = 5, y1 = 5, x2 = 5, y2 = 5;
    ASSERT_EQ(mk::twoPointsOnLine2(&x1, &y1, 0, 1e-13, 3, 10.0, &x2, &y2, kBits), 1);
    EXPECT_EQ(x1, 11.0);  // the line at infinity, c > 0
    EXPECT_EQ(y1, 0.0);
    EXPECT_EQ(y2, 1.0);
    ASSERT_EQ(mk::twoPointsOnLine2(&x1, &y1, 0, 0, -3, 10.0, &x2, &y2, kBits), 1);
    EXPECT_EQ(y1, 1.0);   // exchanged for c < 0
    EXPECT_EQ(y2, 0.0);

    x1 = y1 = x2 = y2 = 5;
    EXPECT_EQ(mk::twoPointsOnLine2(&x1, &y1, 0, 0, 1e-13, 10.0, &x2, &y2, kBits), 0);
    EXPECT_EQ(x1, 5.0);
    EXPECT_EQ(y2, 5.0);
}

}  // namespace

}  // namespace densealgebra_test
