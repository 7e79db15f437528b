// Zero and equality tests of the kernel. Decisions compare base-2 exponents
// rather than absolute epsilons, always with the precision `bits` that the
// exported function hands down (kExportBits, 39).
#ifndef OVXMK_REALS_TOLERANCE_H
#define OVXMK_REALS_TOLERANCE_H

#include <cstdint>

namespace mk {

// The base-2 exponent e of frexp (x = m * 2^e, 0.5 <= |m| < 1); the most
// negative int for 0.
int binaryExponent(double x);

// 0 when x is 0 or |x| < 2^-bits (its exponent is at most -bits), else the
// sign of x (-1 or 1). The kernel's zero test.
int toleranceSign(int bits, double x);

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
