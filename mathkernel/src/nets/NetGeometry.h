// Small 2D and 3D vector helpers of the net code.
#ifndef OVXMK_NETS_NETGEOMETRY_H
#define OVXMK_NETS_NETGEOMETRY_H

#include <cmath>

namespace mk {
namespace Nets {

// The precision of every exported net function.
constexpr int kNetBits = 39;

inline double dot3(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline void cross3(const double* a, const double* b, double* r) {
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    r[0] = x;
    r[1] = y;
    r[2] = z;
}

inline void difference3(const double* a, const double* b, double* r) {
    r[0] = a[0] - b[0];
    r[1] = a[1] - b[1];
    r[2] = a[2] - b[2];
}

inline double length3(const double* a) {
    return std::sqrt(dot3(a, a));
}

inline double length2(double x, double y) {
    return std::sqrt(x * x + y * y);
}

// The 2D cross product of (b - a) and (c - a).
inline double orientation2(const double* a, const double* b, const double* c) {
    return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

}  // namespace Nets
}  // namespace mk

#endif
