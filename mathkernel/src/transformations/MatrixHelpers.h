// Small helpers the transformation builders share, on plain arrays.
#ifndef OVXMK_TRANSFORMATIONS_MATRIXHELPERS_H
#define OVXMK_TRANSFORMATIONS_MATRIXHELPERS_H

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"

namespace mk {
namespace ProjectiveTransformations {

inline bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// The first n-1 coordinates of a homogeneous point of n coordinates divided
// by its weight; false, out untouched, for a point at infinity.
inline bool affinePart(int n, const double* point, double* out, int bits) {
    double copy[4];
    for (int i = 0; i < n; ++i) copy[i] = point[i];
    if (!dehomogenize(n, copy, 1, bits)) return false;
    for (int i = 0; i < n - 1; ++i) out[i] = copy[i];
    return true;
}

// The inverse of a 3×3 matrix (both by columns) by LU; false, inverse
// untouched, when a pivot is zero.
inline bool invert3(const double* matrix, double* inverse, int bits) {
    double lu[9];
    for (int i = 0; i < 9; ++i) lu[i] = matrix[i];
    int pivots[3];
    if (!factorLU(3, 3, lu, 3, pivots, bits)) return false;
    double x[9];
    setIdentityMatrix(x, 3, 3, 3);
    solveLU('N', 3, lu, 3, 3, pivots, x, 3);
    for (int i = 0; i < 9; ++i) inverse[i] = x[i];
    return true;
}

}  // namespace ProjectiveTransformations
}  // namespace mk

#endif
