// Free vectors of the plane and of space: affine values without a weight,
// given by two points, added, multiplied and measured.
#ifndef OVXMK_ALGEBRA_VECTORS_H
#define OVXMK_ALGEBRA_VECTORS_H

#include "library/Object.h"

namespace mk {
namespace LinearAlgebra {

class Vector2 final : public Object {
public:
    static constexpr int kSize = 2;

    Vector2() = default;
    Vector2(double x, double y) : coords{x, y} {}

    double x() const { return coords[0]; }
    double y() const { return coords[1]; }
    void set(double x, double y) {
        coords[0] = x;
        coords[1] = y;
    }

    // Every coordinate starts at 0: nothing ever reads an undefined value.
    double coords[kSize] = {0.0, 0.0};
};

class Vector3 final : public Object {
public:
    static constexpr int kSize = 3;

    Vector3() = default;
    Vector3(double x, double y, double z) : coords{x, y, z} {}

    double x() const { return coords[0]; }
    double y() const { return coords[1]; }
    double z() const { return coords[2]; }
    void set(double x, double y, double z) {
        coords[0] = x;
        coords[1] = y;
        coords[2] = z;
    }

    double coords[kSize] = {0.0, 0.0, 0.0};
};

}  // namespace LinearAlgebra

// The affine vector q/q_w - p/p_w between two homogeneous points of n
// coordinates (weight last), written into r[0 .. n-2]. False, and r left
// untouched, when either point is at infinity (p_w·q_w zero under bits).
bool vectorBetweenHomogeneousPoints(int n, const double* p, const double* q, double* r, int bits);

}  // namespace mk

#endif
