// Zero and equality tests by base-2 exponents, and the exact helpers.
#include "reals/Tolerance.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <iomanip>

namespace tolerance_test {

namespace {

// The precision handed to the tolerance routines. Values below 2^-39 in magnitude, about 1.82e-12,
// count as zero.
constexpr int kBits = 39;

// frexp scales the mantissa into [0.5, 1), so 1.0 = 0.5 * 2^1 has exponent 1 and -3.0 = -0.75 *
// 2^2 has exponent 2. Zero answers INT_MIN, which places it below every nonzero value.
TEST(Tolerance, BinaryExponentFollowsFrexp) {
    EXPECT_EQ(mk::binaryExponent(0.0), INT_MIN);
    EXPECT_EQ(mk::binaryExponent(-0.0), INT_MIN);
    EXPECT_EQ(mk::binaryExponent(1.0), 1);
    EXPECT_EQ(mk::binaryExponent(0.5), 0);
    EXPECT_EQ(mk::binaryExponent(-3.0), 2);
    EXPECT_EQ(mk::binaryExponent(std::ldexp(1.0, -39)), -38);
}

TEST(Tolerance, ZeroTestBoundaryIsTwoToTheMinusBits) {
    struct Case { double x; int expected; };
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {std::ldexp(1.0, -39), 1},   // exponent -38: not zero
        {-std::ldexp(1.0, -39), -1},
        {std::ldexp(1.0, -40), 0},   // exponent -39: zero
        {-std::ldexp(1.0, -40), 0},
        {std::nextafter(std::ldexp(1.0, -39), 0.0), 0},
        {1e-12, 0},                  // 2^-39 is about 1.82e-12
        {2e-12, 1},
        {-5.0, -1},
        {1e300, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(mk::toleranceSign(kBits, c.x), c.expected) << c.x;
    // The precision is an argument, not a constant.
    EXPECT_EQ(mk::toleranceSign(10, 1e-4), 0);
    // With 10 bits the limit is 2^-10, about 0.00098, so 1e-4 is zero and 1e-2 is positive.
    EXPECT_EQ(mk::toleranceSign(10, 1e-2), 1);
}

TEST(Tolerance, AbsoluteAndRelativeComparisons) {
    // Both results carry the sign of a - b, or 0 for equal. The absolute test holds the difference
    // itself against 2^-39, the relative one sets it against the size of the operands: 1e8 against
    // 1e20 is a ratio of 1e-12 and passes, 1e-14 against 2e-14 is a half and doesn't.
    struct Case { double a, b; int absolute, relative; };
    const Case cases[] = {
        {1.0, 1.0, 0, 0},
        {1.0, 1.0 + 1e-13, 0, 0},
        {1.0, 1.0 + 1e-11, -1, -1},
        {2.0, 1.0, 1, 1},
        {1e20, 1e20 + 1e8, -1, 0},  // relatively equal, absolutely apart
        {1e-14, 2e-14, 0, -1},      // absolutely zero apart, relatively apart
        {0.0, 1e-300, 0, -1},       // a zero equals only a zero
        {1e-300, 0.0, 0, 1},
        {0.0, 0.0, 0, 0},
        {-0.0, 0.0, 0, 0},
        {-1.0, 1.0, -1, -1},
    };
    for (const Case& c : cases) {
        // The precision is the middle argument here but the last one of compareRelative; since int
        // and double convert silently, a swap would still compile.
        EXPECT_EQ(mk::compareAbsolute(c.a, kBits, c.b), c.absolute) << c.a << " " << c.b;
        EXPECT_EQ(mk::compareRelative(c.a, c.b, kBits), c.relative) << c.a << " " << c.b;
    }
}

TEST(Tolerance, MagnitudeComparisonsIgnoreSigns) {
    // compareMagnitudesRelative(a, b) compares |b| with |a|.
    EXPECT_EQ(mk::compareMagnitudesRelative(-2.0, kBits, 1.0), -1);
    EXPECT_EQ(mk::compareMagnitudesRelative(1.0, kBits, -2.0), 1);
    EXPECT_EQ(mk::compareMagnitudesRelative(-3.0, kBits, 3.0), 0);
    EXPECT_EQ(mk::compareMagnitudesRelative(0.0, kBits, -1e-300), 1);

    // The absolute version has the opposite sense and compares |a| with |b|, so the same arguments
    // -2 and 1 give 1 here and -1 above.
    EXPECT_EQ(mk::compareMagnitudesAbsolute(-2.0, kBits, 1.0), 1);
    EXPECT_EQ(mk::compareMagnitudesAbsolute(1.0, kBits, -2.0), -1);
    EXPECT_EQ(mk::compareMagnitudesAbsolute(-1.0, kBits, 1.0 + 1e-13), 0);
}

// The distance is taken to the nearest integer on either side, so 2 - 1e-13 passes just as -2 +
// 1e-13 does, while an offset of 1e-11 exceeds the limit of about 1.82e-12.
TEST(Tolerance, NearInteger) {
    EXPECT_TRUE(mk::isNearInteger(kBits, 3.0));
    EXPECT_TRUE(mk::isNearInteger(kBits, -2.0 + 1e-13));
    EXPECT_TRUE(mk::isNearInteger(kBits, 2.0 - 1e-13));
    EXPECT_FALSE(mk::isNearInteger(kBits, 2.5));
    EXPECT_FALSE(mk::isNearInteger(kBits, 2.0 + 1e-11));
}

// These routines use no tolerance: 1e-300 is positive here, although toleranceSign would call it
// zero.
TEST(Tolerance, ExactRoutines) {
    EXPECT_EQ(mk::sign(-0.5), -1);
    EXPECT_EQ(mk::sign(0.0), 0);
    EXPECT_EQ(mk::sign(1e-300), 1);

    // compare answers the sign of b - a.
    EXPECT_EQ(mk::compare(1.0, 2.0), 1);
    EXPECT_EQ(mk::compare(2.0, 1.0), -1);
    EXPECT_EQ(mk::compare(1.0, 1.0), 0);
    EXPECT_EQ(mk::compareMagnitudes(-3.0, 2.0), -1);
    EXPECT_EQ(mk::compareMagnitudes(2.0, -3.0), 1);
    EXPECT_EQ(mk::compareMagnitudes(-2.0, 2.0), 0);

    EXPECT_EQ(mk::roundHalfUp(2.5), 3.0);
    // Ties go towards positive infinity, not away from zero, so -2.5 becomes -2.
    EXPECT_EQ(mk::roundHalfUp(-2.5), -2.0);
    EXPECT_EQ(mk::roundHalfUp(-2.6), -3.0);

    EXPECT_EQ(mk::scaleByPowerOfTwo(3, 4), 48.0);
    EXPECT_EQ(mk::scaleByPowerOfTwo(-5, -1), -2.5);
}

// floor(x + 0.5) as exact arithmetic gives it: the sum rounded to a double
// first would give 1 for the largest double below one half and 2^52 + 2 for
// 2^52 + 1.
TEST(Tolerance, RoundHalfUpIsExact) {
    struct Case {
        double x, rounded;
    };
    const Case cases[] = {
        {0.49999999999999994, 0.0},
        {-0.49999999999999994, 0.0},
        {0.5, 1.0},
        {-0.5, 0.0},
        {1.4999999999999998, 1.0},
        {-1.5000000000000002, -2.0},
        {4503599627370497.0, 4503599627370497.0},      // 2^52 + 1
        {-4503599627370497.0, -4503599627370497.0},
        {4503599627370495.5, 4503599627370496.0},      // 2^52 - 1/2
        {2251799813685247.5, 2251799813685248.0},
        {1e300, 1e300},
        {-1e-300, 0.0},
        {1e-300, 0.0},
        {-2.5, -2.0},
        {2.5, 3.0},
    };
    for (const Case& c : cases) {
        const double r = mk::roundHalfUp(c.x);
        EXPECT_EQ(r, c.rounded) << std::setprecision(17) << c.x;
        // EXPECT_EQ takes -0 and 0 as equal, so the sign of a zero result needs its own check.
        EXPECT_FALSE(std::signbit(r) && r == 0.0) << std::setprecision(17) << c.x << " gives -0";
    }
    EXPECT_FALSE(std::signbit(mk::roundHalfUp(-0.0)));
    EXPECT_EQ(mk::roundHalfUp(INFINITY), INFINITY);
    EXPECT_EQ(mk::roundHalfUp(-INFINITY), -INFINITY);
    // NaN compares unequal even to itself, so EXPECT_EQ could not confirm it.
    EXPECT_TRUE(std::isnan(mk::roundHalfUp(NAN)));
}

TEST(Tolerance, RandomUnitStaysInTheUnitInterval) {
    // rand() goes far beyond 32767 here; the values must still lie in [0, 1]
    // and spread over it.
    std::srand(12345);
    // Each extreme starts at the opposite end of the interval, so the draws have to move both.
    double smallest = 1.0, largest = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const double r = mk::randomUnit();
        ASSERT_GE(r, 0.0);
        ASSERT_LE(r, 1.0);
        smallest = std::min(smallest, r);
        largest = std::max(largest, r);
    }
    // For evenly spread values, the chance that 2000 draws all miss the lowest twentieth is
    // 0.95^2000, below 1e-40.
    EXPECT_LT(smallest, 0.05);
    EXPECT_GT(largest, 0.95);
}

}  // namespace

}  // namespace tolerance_test
