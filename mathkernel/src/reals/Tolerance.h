// Zero and equality tests of the kernel. Decisions compare base-2 exponents
// rather than absolute epsilons, always with the precision `bits` that the
// exported function hands down (kExportBits, 39).
#ifndef OVXMK_REALS_TOLERANCE_H
#define OVXMK_REALS_TOLERANCE_H

#include <climits>
#include <cstdint>
#include <cstring>

namespace mk {

// The base-2 exponent e of frexp (x = m * 2^e, 0.5 <= |m| < 1); the most
// negative int for 0. Inline, as the kernel's zero test below runs in
// every inner loop.
int binaryExponentSlow(double x);  // subnormal numbers, infinities and NaN
inline int binaryExponent(double x) {
    if (x == 0.0) return INT_MIN;
    // A normal number's exponent is read from its bits, as frexp gives it;
    // subnormal numbers, infinities and NaN go to frexp.
    std::uint64_t word;
    std::memcpy(&word, &x, sizeof word);
    const int biased = static_cast<int>((word >> 52) & 0x7FF);
    if (biased != 0 && biased != 0x7FF) return biased - 1022;
    return binaryExponentSlow(x);
}

// 2^e, exactly as std::ldexp(1.0, e) gives it; the normal exponents without
// a call (tolerances built from `bits` are taken in inner loops).
double powerOfTwoSlow(int e);  // exponents outside the normal range
inline double powerOfTwo(int e) {
    if (e < -1022 || e > 1023) return powerOfTwoSlow(e);
    const std::uint64_t word = static_cast<std::uint64_t>(e + 1023) << 52;
    double value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// 0 when x is 0 or |x| < 2^-bits (its exponent is at most -bits), else the
// sign of x (-1 or 1). The kernel's zero test.
inline int toleranceSign(int bits, double x) {
    if (x == 0.0) return 0;
    if (static_cast<std::int64_t>(binaryExponent(x)) <= -static_cast<std::int64_t>(bits)) return 0;
    return x < 0.0 ? -1 : 1;
}

// 0 when a - b is zero by toleranceSign, else the sign of a - b.
int compareAbsolute(double a, int bits, double b);

// 0 when a and b are both 0, or when exponent(a - b) + bits is below the
// exponent of a and below the exponent of b; else -1 when a < b, 1 otherwise.
// A zero never equals a non-zero value.
int compareRelative(double a, double b, int bits);

// compareRelative(|b|, |a|, bits).
int compareMagnitudesRelative(double a, int bits, double b);

// compareAbsolute applied to |a| - |b|.
int compareMagnitudesAbsolute(double a, int bits, double b);

// True when x - floor(x + 0.5) is zero by toleranceSign.
bool isNearInteger(int bits, double x);

// Exact routines, without tolerance.

// -1, 0 or 1.
int sign(double x);

// The sign of b - a: 0 when a = b, -1 when b < a, 1 when b > a.
int compare(double a, double b);

// 0 when |a| = |b|, -1 when |b| < |a|, 1 when |b| > |a|.
int compareMagnitudes(double a, double b);

// floor(x + 0.5).
double roundHalfUp(double x);

// rand() / RAND_MAX: a value in [0, 1], 1 included.
double randomUnit();

// x * 2^e for small integers.
double scaleByPowerOfTwo(std::int16_t x, std::int16_t e);

}  // namespace mk

#endif
