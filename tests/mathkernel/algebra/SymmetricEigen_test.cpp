// Tridiagonal reduction, implicit QR eigenvalues and eigenvectors of
// symmetric matrices.
#include "algebra/SymmetricEigen.h"

#include "algebra/DenseAlgebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace symmetriceigen_test {

namespace {

constexpr int kBits = 39;

struct Decomposition {
    std::vector<double> values;   // ascending
    std::vector<double> vectors;  // rows, by columns with ldv n
    bool converged;
};

// Runs the three routines on a full symmetric matrix (by columns). The
// lower triangle handed in holds NaN: only the upper one may be read.
Decomposition decompose(int n, const std::vector<double>& full, int bits = kBits) {
    std::vector<double> s(full);
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i) s[i + j * n] = std::numeric_limits<double>::quiet_NaN();
    Decomposition out;
    out.values.assign(n, 0.0);
    out.vectors.assign(n * n, 0.0);
    std::vector<double> e(n), tau(n), work(n);
    mk::tridiagonalizeSymmetric(n, s.data(), n, out.values.data(), e.data(), tau.data(), work.data(), bits);
    mk::formTridiagonalBasis(n, n, s.data(), n, tau.data(), out.vectors.data(), work.data());
    out.converged = mk::symmetricTridiagonalEigen(e.data(), n, out.values.data(), out.vectors.data(), n,
                                                  work.data(), bits);
    return out;
}

// S v = lambda v for every row v, rows orthonormal, values ascending.
void expectEigenDecomposition(int n, const std::vector<double>& full, const Decomposition& result,
                              double tolerance) {
    ASSERT_TRUE(result.converged);
    for (int i = 0; i + 1 < n; ++i) EXPECT_LE(result.values[i], result.values[i + 1]);
    std::vector<double> product(n);
    for (int i = 0; i < n; ++i) {
        const double* row = result.vectors.data() + i;
        mk::multiplyMatrixVector('N', 1, n, n, n, full.data(), n, row, product.data());
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(product[k], result.values[i] * row[k * n], tolerance) << "vector " << i;
        for (int j = 0; j < n; ++j)
            EXPECT_NEAR(mk::dotProduct(n, row, n, result.vectors.data() + j, n), i == j ? 1.0 : 0.0,
                        tolerance);
    }
}

std::vector<double> randomSymmetric(int n, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    std::vector<double> s(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i) s[i + j * n] = s[j + i * n] = value(random);
    return s;
}

TEST(SymmetricEigen, DiagonalMatrixPermutesTheIdentity) {
    const std::vector<double> s = {3, 0, 0, 0, 1, 0, 0, 0, 2};
    const Decomposition result = decompose(3, s);
    ASSERT_TRUE(result.converged);
    EXPECT_EQ(result.values[0], 1.0);
    EXPECT_EQ(result.values[1], 2.0);
    EXPECT_EQ(result.values[2], 3.0);
    // Row i is +-e_k with S e_k = value_i e_k.
    const int axis[3] = {1, 2, 0};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(std::fabs(result.vectors[i + 3 * k]), k == axis[i] ? 1.0 : 0.0) << i << "," << k;
}

TEST(SymmetricEigen, RandomMatricesOfSeveralOrders) {
    for (int n : {1, 2, 3, 4, 5, 8, 12}) {
        for (unsigned seed = 1; seed <= 5; ++seed) {
            const std::vector<double> s = randomSymmetric(n, seed * 31 + n);
            SCOPED_TRACE(testing::Message() << "n " << n << " seed " << seed);
            expectEigenDecomposition(n, s, decompose(n, s), 1e-11);
        }
    }
}

TEST(SymmetricEigen, RepeatedEigenvaluesAndVectorsBySpan) {
    // Q diag(2, 2, 5) Q^T with Q a rotation: the eigenspace of 2 is a plane.
    const double c = std::cos(0.7), s = std::sin(0.7);
    const double q[9] = {c, s, 0, -s, c, 0, 0, 0, 1};  // by columns, then tilted below
    const double tilt[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    double r[9];
    for (int j = 0; j < 3; ++j) mk::multiplyMatrixVector('N', 1, 1, 3, 3, tilt, 3, q + 3 * j, r + 3 * j);
    const double lambda[3] = {2, 2, 5};
    std::vector<double> full(9, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) full[i + 3 * j] += r[i + 3 * k] * lambda[k] * r[j + 3 * k];
    const Decomposition result = decompose(3, full);
    expectEigenDecomposition(3, full, result, 1e-13);
    EXPECT_NEAR(result.values[0], 2.0, 1e-13);
    EXPECT_NEAR(result.values[1], 2.0, 1e-13);
    EXPECT_NEAR(result.values[2], 5.0, 1e-13);
    // The last row spans the axis of 5 (column 2 of r).
    EXPECT_NEAR(std::fabs(mk::dotProduct(3, result.vectors.data() + 2, 3, r + 6, 1)), 1.0, 1e-13);
}

TEST(SymmetricEigen, AlreadyTridiagonalAndSplitBlocks) {
    // Off-diagonal zero in the middle: two independent blocks.
    const std::vector<double> s = {4, 1, 0, 0, 1, 4, 0, 0, 0, 0, 1, 2, 0, 0, 2, 1};
    const Decomposition result = decompose(4, s);
    expectEigenDecomposition(4, s, result, 1e-13);
    EXPECT_NEAR(result.values[0], -1.0, 1e-13);
    EXPECT_NEAR(result.values[1], 3.0, 1e-13);
    EXPECT_NEAR(result.values[2], 3.0, 1e-13);
    EXPECT_NEAR(result.values[3], 5.0, 1e-13);
}

TEST(SymmetricEigen, ReportsFailureWhenTheBudgetRunsOut) {
    // A NaN never counts as zero, so the iteration cannot converge.
    std::vector<double> s = {1, 2, 0, 2, 1, 3, 0, 3, 1};
    s[1 + 3 * 2] = s[2 + 3 * 1] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(decompose(3, s).converged);

    // Straight on the tridiagonal routine.
    double d[3] = {1, 1, 1}, e[2] = {std::numeric_limits<double>::quiet_NaN(), 1}, work[3];
    double v[9];
    mk::setIdentityMatrix(v, 3, 3, 3);
    EXPECT_FALSE(mk::symmetricTridiagonalEigen(e, 3, d, v, 3, work, kBits));
}

}  // namespace

}  // namespace symmetriceigen_test
