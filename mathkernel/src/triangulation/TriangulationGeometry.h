// Direction tests of the triangulation: both directions are scaled to unit
// length first (a zero direction stays zero), so a product that is zero
// under the tolerance means the sine or cosine of their angle is below
// 2^-bits.
#ifndef OVXMK_NETS_TRIANGULATIONGEOMETRY_H
#define OVXMK_NETS_TRIANGULATIONGEOMETRY_H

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

// The sign of the cross product of the unit directions, 0 when its size is
// below 2^-bits (the directions are parallel or opposite under the tolerance).
inline int directionCrossSign(double ax, double ay, double bx, double by, int bits) {
    return toleranceSign(bits, crossOfDirections(ax, ay, bx, by, bits));
}

// The sign of the dot product of the unit directions, 0 when its size is
// below 2^-bits (the directions are perpendicular under the tolerance).
inline int directionDotSign(double ax, double ay, double bx, double by, int bits) {
    return toleranceSign(bits, dotOfDirections(ax, ay, bx, by, bits));
}

}  // namespace triangulation
}  // namespace mk

#endif
