// Projective transformations of space: one 4×4 matrix acting on homogeneous
// columns (x, y, z, w), stored column by column.
#ifndef OVXMK_TRANSFORMATIONS_PROJECTIVETRANSFORMATION3_H
#define OVXMK_TRANSFORMATIONS_PROJECTIVETRANSFORMATION3_H

#include "library/Object.h"

namespace mk {
namespace ProjectiveTransformations {

class ProjectiveTransformation3 final : public Object {
public:
    static constexpr int kOrder = 4;
    static constexpr int kSize = kOrder * kOrder;

    // A new transformation is the identity, never an undefined matrix.
    ProjectiveTransformation3() { setIdentity(); }

    double& at(int r, int c) { return matrix[r + kOrder * c]; }
    double at(int r, int c) const { return matrix[r + kOrder * c]; }

    void setIdentity();
    void setTranslation(const double t[3]);
    bool setTranslationByTwoPoints(const double p[4], const double q[4], int bits);
    bool setDilation(const double c[4], double k, int bits);
    // diag(-1, -1, -1, 1) with last column 2c; false when C is at infinity.
    bool setPointReflection(const double c[4], int bits);
    // Mirror in the plane of the coefficients (a, b, c, d); false for the
    // plane at infinity.
    bool setPlaneReflection(const double plane[4], int bits);
    // Half-turn about the line of Plücker coordinates (d, m).
    bool setLineReflection(const double d[3], const double m[3], int bits);
    // Rotation about the axis (d, m) turning the half-plane of A onto that of B.
    bool setRotationByAxisAndPoints(const double d[3], const double m[3], const double a[4],
                                    const double b[4], int bits);
    // Rotation about the axis (d, m) by an angle in degrees, counter-clockwise
    // seen from the tip of d.
    bool setRotationByAxisAndAngle(const double d[3], const double m[3], double degrees, int bits);
    // Stores the numbers scaled to unit norm; false when their norm is zero
    // (the numbers then stay as passed). Singular matrices are accepted.
    bool setMatrix(const double in[kSize], int bits);

    void concatTranslation(const double t[3]);
    void concatScale(const double s[3]);
    // False, matrix unchanged, when the axis vector is zero.
    bool concatRotation(double degrees, const double axis[3], int bits);

    double matrix[kSize];
};

}  // namespace ProjectiveTransformations
}  // namespace mk

#endif
