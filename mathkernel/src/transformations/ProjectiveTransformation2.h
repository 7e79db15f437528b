// Projective transformations of the plane: one 3×3 matrix acting on
// homogeneous columns (x, y, w), stored column by column.
#ifndef OVXMK_TRANSFORMATIONS_PROJECTIVETRANSFORMATION2_H
#define OVXMK_TRANSFORMATIONS_PROJECTIVETRANSFORMATION2_H

#include "library/Object.h"

namespace mk {
namespace ProjectiveTransformations {

class ProjectiveTransformation2 final : public Object {
public:
    static constexpr int kOrder = 3;
    static constexpr int kSize = kOrder * kOrder;

    // A new transformation is the identity, never an undefined matrix.
    ProjectiveTransformation2() { setIdentity(); }

    // Entry in row r and column c (both from 0).
    double& at(int r, int c) { return matrix[r + kOrder * c]; }
    double at(int r, int c) const { return matrix[r + kOrder * c]; }

    void setIdentity();
    // I with last column t (2 numbers).
    void setTranslation(const double t[2]);
    // Translation from P to Q (homogeneous, 3 coordinates each). The matrix
    // is the identity first; false, leaving it so, when a point is at infinity.
    bool setTranslationByTwoPoints(const double p[3], const double q[3], int bits);
    // Dilation of centre C (homogeneous) and factor k; false and the matrix
    // unchanged when k is zero or C is at infinity.
    bool setDilation(const double c[3], double k, int bits);
    // The projective frame that maps A to the origin, B and C to the points
    // at infinity of the axes and D to (1, 1). False, matrix unchanged, when
    // A, B, C are collinear or D lies on a line through two of them.
    bool setByFourPoints(const double a[3], const double b[3], const double c[3], const double d[3],
                         int bits);
    // Stores the numbers scaled to unit norm; false when their norm is zero
    // (the numbers then stay as passed) or the scaled matrix is singular.
    bool setMatrix(const double in[kSize], int bits);

    // In-place compositions: the elementary transformation is applied first.
    void concatTranslation(const double t[2]);
    void concatScale(const double s[2]);

    double matrix[kSize];
};

}  // namespace ProjectiveTransformations
}  // namespace mk

#endif
