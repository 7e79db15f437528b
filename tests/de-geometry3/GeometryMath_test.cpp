// The module's own dehomogenization and Householder basis.
#include "GeometryMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace geometrymath_test {

namespace {

TEST(Dehomogenize, DividesByWUnlessItIsBelowTwoToTheMinus40) {
    // Halves and quarters are exact in binary, so exact comparison is fine: with w = 2 the point
    // becomes (1, 2, 3, 1).
    double p[4] = {2, 4, 6, 2};
    EXPECT_TRUE(de::dehomogenize(p));
    EXPECT_EQ(p[0], 1.0);
    EXPECT_EQ(p[2], 3.0);
    EXPECT_EQ(p[3], 1.0);
    // Half the limit: the call reports failure, and the first coordinate is still the one passed
    // in.
    double tiny[4] = {1, 0, 0, std::ldexp(1.0, -41)};
    EXPECT_FALSE(de::dehomogenize(tiny));
    EXPECT_EQ(tiny[0], 1.0);
    // The limit itself is accepted; only a smaller w is refused.
    double edge[4] = {0, 0, 0, std::ldexp(1.0, -40)};
    EXPECT_TRUE(de::dehomogenize(edge));
    // A coordinate that is not a number fails too, although w = 1 is a good divisor.
    double nan[4] = {NAN, 0, 0, 1};
    EXPECT_FALSE(de::dehomogenize(nan));
}

// The basis vectors are the columns, so a and b select columns and the sum runs over the rows.
double dot(const double basis[3][3], int a, int b) {
    return basis[0][a] * basis[0][b] + basis[1][a] * basis[1][b] + basis[2][a] * basis[2][b];
}

TEST(HouseholderBasis, CompletesANormalToAnOrthonormalBasis) {
    const double normals[][3] = {{0, 0, 1}, {1, 2, 3}, {0, -5, 0}, {1e-3, 0, 1}};
    for (const auto& n : normals) {
        double basis[3][3];
        ASSERT_EQ(de::householderRankAndBasis(1, &n, basis, std::ldexp(1.0, -20)), 1);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) EXPECT_NEAR(dot(basis, a, b), a == b ? 1.0 : 0.0, 1e-12);
        // The last two columns are orthogonal to the normal.
        for (int c = 1; c < 3; ++c)
            EXPECT_NEAR(basis[0][c] * n[0] + basis[1][c] * n[1] + basis[2][c] * n[2], 0.0, 1e-12);
    }
}

TEST(HouseholderBasis, DependentVectorsAddNothing) {
    // The second vector is twice the first and the third is zero, so the rank stays 1.
    const double vectors[][3] = {{1, 0, 0}, {2, 0, 0}, {0, 0, 0}};
    double basis[3][3];
    EXPECT_EQ(de::householderRankAndBasis(3, vectors, basis, std::ldexp(1.0, -20)), 1);
    const double zero[][3] = {{0, 0, 0}};
    EXPECT_EQ(de::householderRankAndBasis(1, zero, basis, std::ldexp(1.0, -20)), 0);
}

}  // namespace

}  // namespace geometrymath_test
