// Direction tests of the triangulation. Their meaning: both directions are
// scaled to unit length first (a direction whose length is zero under the
// tolerance stays as it is), so a product that is zero under the tolerance
// means the sine or cosine of their angle is below 2^-bits.
//
// The sign helpers decide most inputs without scaling: the plain product is
// compared with 2^-bits times the lengths, and only an input whose answer
// lies within the rounding of either form (a product or a length at the
// tolerance itself, numbers near overflow or underflow, tolerances outside
// the usual range) is decided by the scaling form, so both forms answer
// the same.
#ifndef OVXMK_NETS_TRIANGULATIONGEOMETRY_H
#define OVXMK_NETS_TRIANGULATIONGEOMETRY_H

#include <cmath>
#include <cstdint>
#include <cstring>

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"

namespace mk {
namespace triangulation {

inline double crossOfDirections(double ax, double ay, double bx, double by, int bits) {
    double a[2] = {ax, ay};
    double b[2] = {bx, by};
    normalizeVector(2, a, 1, bits);
    normalizeVector(2, b, 1, bits);
    return a[0] * b[1] - a[1] * b[0];
}

inline double dotOfDirections(double ax, double ay, double bx, double by, int bits) {
    double a[2] = {ax, ay};
    double b[2] = {bx, by};
    normalizeVector(2, a, 1, bits);
    normalizeVector(2, b, 1, bits);
    return a[0] * b[0] + a[1] * b[1];
}

// 2^e for -1022 <= e <= 1023, built from its bits.
inline double powerOfTwo(int e) {
    const std::uint64_t bits = static_cast<std::uint64_t>(e + 1023) << 52;
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// toleranceSign with the exponent read from the number's bits (frexp only
// for zero, subnormal and non-finite numbers).
inline int signBeyondTolerance(int bits, double x) {
    if (x == 0.0) return 0;
    std::uint64_t word;
    std::memcpy(&word, &x, sizeof word);
    const int biased = static_cast<int>((word >> 52) & 0x7FF);
    int exponent = biased - 1022;
    if (biased == 0 || biased == 0x7FF) std::frexp(x, &exponent);
    if (static_cast<std::int64_t>(exponent) <= -static_cast<std::int64_t>(bits)) return 0;
    return x < 0.0 ? -1 : 1;
}

// The tolerances and number ranges the plain form decides.
constexpr int kPlainBitsMax = 200;
constexpr double kPlainSquareMin = 0x1p-500;
constexpr double kPlainSquareMax = 0x1p+500;
// The rounding of both forms, in units of the product of the lengths, with
// a wide margin: the plain form decides only beyond it.
constexpr double kPlainMargin = 0x1p-44;

// The squared scale a direction gets in the scaling form: its squared
// length, or 1 when the length is zero under the tolerance (squared: below
// unit2). False when the plain form cannot tell (the length at the
// tolerance, or out of range).
inline bool plainScale(double square, double unit2, double* scale) {
    if (!(square >= kPlainSquareMin && square <= kPlainSquareMax)) return false;
    if (square < unit2 * (1.0 - 0x1p-40)) {
        *scale = 1.0;
        return true;
    }
    if (square > unit2 * (1.0 + 0x1p-40)) {
        *scale = square;
        return true;
    }
    return false;
}

// The sign of a product of two directions (cross or dot, given plain)
// against the tolerance, when the plain form can tell; else 2.
inline int plainDirectionSign(double product, double a2, double b2, int bits) {
    if (bits < 1 || bits > kPlainBitsMax) return 2;
    // A direction of length zero stays as it is in the scaling form, so its
    // product with a finite direction is zero (the walks meet it whenever a
    // direction is taken from a vertex to itself).
    if ((a2 == 0.0 && b2 <= kPlainSquareMax) || (b2 == 0.0 && a2 <= kPlainSquareMax)) return 0;
    const double unit = powerOfTwo(-bits);
    double sa = 0.0, sb = 0.0;
    if (!plainScale(a2, unit * unit, &sa) || !plainScale(b2, unit * unit, &sb)) return 2;
    const double scale = std::sqrt(sa * sb);
    const double size = std::fabs(product);
    if (size >= (unit + kPlainMargin) * scale) return product < 0.0 ? -1 : 1;
    if (size <= (unit - kPlainMargin) * scale) return 0;
    return 2;
}

// The sign of the cross product of the unit directions, 0 when its size is
// below 2^-bits (the directions are parallel or opposite under the tolerance).
inline int directionCrossSign(double ax, double ay, double bx, double by, int bits) {
    const int plain = plainDirectionSign(ax * by - ay * bx, ax * ax + ay * ay, bx * bx + by * by, bits);
    if (plain != 2) return plain;
    return signBeyondTolerance(bits, crossOfDirections(ax, ay, bx, by, bits));
}

// The sign of the dot product of the unit directions, 0 when its size is
// below 2^-bits (the directions are perpendicular under the tolerance).
inline int directionDotSign(double ax, double ay, double bx, double by, int bits) {
    const int plain = plainDirectionSign(ax * bx + ay * by, ax * ax + ay * ay, bx * bx + by * by, bits);
    if (plain != 2) return plain;
    return signBeyondTolerance(bits, dotOfDirections(ax, ay, bx, by, bits));
}

// True when (a, b, c) turns counterclockwise whatever the rounding: the
// cross product of the sides from each corner in turn, evaluated in double,
// is positive beyond its error bound (and beyond underflow). Whichever
// corner a later test measures the triangle from, it finds it positive.
inline bool certainlyCounterclockwise(const double a[2], const double b[2], const double c[2]) {
    const double epsilon = 0x1p-53;
    const double errorBound = (3.0 + 16.0 * epsilon) * epsilon;
    const double* corners[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
        const double* o = corners[i];
        const double* p = corners[(i + 1) % 3];
        const double* q = corners[(i + 2) % 3];
        const double left = (p[0] - o[0]) * (q[1] - o[1]);
        const double right = (p[1] - o[1]) * (q[0] - o[0]);
        const double value = left - right;
        const double bound = errorBound * (std::fabs(left) + std::fabs(right));
        if (!(value > bound) || !(value > 0x1p-1021)) return false;
    }
    return true;
}

}  // namespace triangulation
}  // namespace mk

#endif
