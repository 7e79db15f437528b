// The real-number type the kernel computes with and the operations generic
// kernel code reaches it through. Only double is used.
#ifndef OVXMK_REALS_REALTRAITS_H
#define OVXMK_REALS_REALTRAITS_H

#include "reals/Tolerance.h"

#include <cmath>
#include <limits>

namespace mk {

template <class T>
struct RealTraits;

template <>
struct RealTraits<double> {
    using Real = double;

    static constexpr Real zero() { return 0.0; }
    static constexpr Real one() { return 1.0; }
    static constexpr Real largest() { return std::numeric_limits<double>::max(); }

    static Real abs(Real x) { return std::fabs(x); }
    static Real sqrt(Real x) { return std::sqrt(x); }
    static Real floor(Real x) { return std::floor(x); }
    static Real hypot(Real x, Real y) { return std::hypot(x, y); }

    static int exponent(Real x) { return binaryExponent(x); }
    static int toleranceSign(int bits, Real x) { return mk::toleranceSign(bits, x); }
    static bool isZero(int bits, Real x) { return mk::toleranceSign(bits, x) == 0; }
};

}  // namespace mk

#endif
