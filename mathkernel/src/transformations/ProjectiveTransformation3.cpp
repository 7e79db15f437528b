/*
 * Builds and composes the 4×4 matrices of space transformations. The motions about a line share
 * one path: axisOf turns the Plücker coordinates into a unit direction and a finite point, a 3×3
 * linear part is formed row by row, and setAffineAbout places it so that the axis stays fixed.
 * Reflections and rotations return false before they touch the matrix, so a failed call keeps the
 * old one. The concat methods multiply on the right and therefore act before the stored matrix.
 */
#include "transformations/ProjectiveTransformation3.h"

#include <cmath>

#include "algebra/Vectors.h"
#include "transformations/MatrixHelpers.h"

namespace mk {
namespace ProjectiveTransformations {

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;

// The unit direction of an axis and one of its finite points: the point of
// the Plücker-matrix row of the largest direction component (lowest index on
// ties), dehomogenised.
struct Axis {
    double direction[3];
    double point[3];
};

// The row is taken from d and m as passed, not from the normalised direction, because the two
// share one scale and the point would shift if only d were rescaled. The strict comparison keeps
// the lowest index: d = (0, -3, 3) gives k = 1. On false the axis may be half filled and must not
// be used.
bool axisOf(const double d[3], const double m[3], Axis& axis, int bits) {
    for (int i = 0; i < 3; ++i) axis.direction[i] = d[i];
    if (!normalizeVector(3, axis.direction, 1, bits)) return false;
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(d[i]) > std::fabs(d[k])) k = i;
    double row[4];
    pluckerMatrixRow(row, d, k, m);
    return affinePart(4, row, axis.point, bits);
}

// R = c·I + (1 - c)·d·dᵀ + s·[d]×, the rotation by the angle of cosine c and
// sine s, counter-clockwise about the unit vector d seen from its tip.
// Stored row by row.
void rotationAbout(const double d[3], double c, double s, double r[9]) {
    // For d = (0, 0, 1), c = 0 and s = 1 the first column becomes (0, 1, 0), so the x axis turns
    // onto the y axis.
    const double t = 1.0 - c;
    r[0] = c + t * d[0] * d[0];
    r[1] = t * d[0] * d[1] - s * d[2];
    r[2] = t * d[0] * d[2] + s * d[1];
    r[3] = t * d[1] * d[0] + s * d[2];
    r[4] = c + t * d[1] * d[1];
    r[5] = t * d[1] * d[2] - s * d[0];
    r[6] = t * d[2] * d[0] - s * d[1];
    r[7] = t * d[2] * d[1] + s * d[0];
    r[8] = c + t * d[2] * d[2];
}

double dot3(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

// M = [R, P - R·P; 0 0 0 1] for the linear part R (row by row) fixing the point P.
static void setAffineAbout(ProjectiveTransformation3& t, const double r[9], const double p[3]) {
    t.setIdentity();
    for (int row = 0; row < 3; ++row) {
        double rp = 0.0;
        for (int col = 0; col < 3; ++col) {
            t.at(row, col) = r[3 * row + col];
            rp += r[3 * row + col] * p[col];
        }
        // This is x' = R·(x - P) + P written out, which leaves P where it is. The bottom row comes
        // from the identity set above.
        t.at(row, 3) = p[row] - rp;
    }
}

void ProjectiveTransformation3::setIdentity() {
    setIdentityMatrix(matrix, kOrder, kOrder, kOrder);
}

void ProjectiveTransformation3::setTranslation(const double t[3]) {
    setIdentity();
    for (int i = 0; i < 3; ++i) at(i, 3) = t[i];
}

bool ProjectiveTransformation3::setTranslationByTwoPoints(const double p[4], const double q[4], int bits) {
    setIdentity();
    double t[3];
    if (!vectorBetweenHomogeneousPoints(4, p, q, t, bits)) return false;
    for (int i = 0; i < 3; ++i) at(i, 3) = t[i];
    return true;
}

bool ProjectiveTransformation3::setDilation(const double c[4], double k, int bits) {
    double centre[3];
    if (isZero(bits, k) || !affinePart(4, c, centre, bits)) return false;
    setIdentity();
    for (int i = 0; i < 3; ++i) {
        at(i, i) = k;
        at(i, 3) = centre[i] * (1.0 - k);
    }
    return true;
}

bool ProjectiveTransformation3::setPointReflection(const double c[4], int bits) {
    double centre[3];
    if (!affinePart(4, c, centre, bits)) return false;
    setIdentity();
    // This gives x' = 2c - x, the dilation of factor -1: with c = 1 the value 3 goes to -1.
    for (int i = 0; i < 3; ++i) {
        at(i, i) = -1.0;
        at(i, 3) = 2.0 * centre[i];
    }
    return true;
}

bool ProjectiveTransformation3::setPlaneReflection(const double plane[4], int bits) {
    // Only the normal part is measured, and the fourth coefficient is divided by the same length
    // so that the plane stays the same. For (0, 0, 2, -4) this gives n = (0, 0, 1) and delta = -2,
    // hence z' = 4 - z: z = 2 stays and 0 goes to 4.
    const double length = std::sqrt(dot3(plane, plane));
    if (isZero(bits, length)) return false;
    const double scale = 1.0 / length;
    double n[3];
    for (int i = 0; i < 3; ++i) n[i] = plane[i] * scale;
    const double delta = plane[3] * scale;
    setIdentity();
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) at(row, col) = (row == col ? 1.0 : 0.0) - 2.0 * n[row] * n[col];
        at(row, 3) = -2.0 * n[row] * delta;
    }
    return true;
}

bool ProjectiveTransformation3::setLineReflection(const double d[3], const double m[3], int bits) {
    Axis axis;
    if (!axisOf(d, m, axis, bits)) return false;
    double r[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            r[3 * row + col] = 2.0 * axis.direction[row] * axis.direction[col] - (row == col ? 1.0 : 0.0);
    setAffineAbout(*this, r, axis.point);
    return true;
}

bool ProjectiveTransformation3::setRotationByAxisAndPoints(const double d[3], const double m[3],
                                                           const double a[4], const double b[4], int bits) {
    Axis axis;
    if (!axisOf(d, m, axis, bits)) return false;
    double pa[3], pb[3];
    if (!affinePart(4, a, pa, bits) || !affinePart(4, b, pb, bits)) return false;
    double u[3], w[3];
    for (int i = 0; i < 3; ++i) {
        u[i] = pa[i] - axis.point[i];
        w[i] = pb[i] - axis.point[i];
    }
    // Keep only the parts across the axis: the half-planes of A and B.
    const double du = dot3(u, axis.direction);
    const double dw = dot3(w, axis.direction);
    for (int i = 0; i < 3; ++i) {
        u[i] -= du * axis.direction[i];
        w[i] -= dw * axis.direction[i];
    }
    // A point on the axis has no part across it and so fixes no half-plane. Normalising also drops
    // the distances, so A and B need not be equally far from the axis.
    if (!normalizeVector(3, u, 1, bits) || !normalizeVector(3, w, 1, bits)) return false;
    const double* dir = axis.direction;
    // The vectors u and across form a right-angled unit frame around the axis, so the products
    // with w are directly the cosine and sine of the angle. With the axis along z, A on the x axis
    // and B on the y axis they are 0 and 1, a quarter turn.
    double across[3];
    crossProduct3(dir, 1, u, 1, across, 1);
    double r[9];
    rotationAbout(dir, dot3(u, w), dot3(across, w), r);
    setAffineAbout(*this, r, axis.point);
    return true;
}

bool ProjectiveTransformation3::setRotationByAxisAndAngle(const double d[3], const double m[3],
                                                          double degrees, int bits) {
    Axis axis;
    if (!axisOf(d, m, axis, bits)) return false;
    const double phi = degrees * kRadiansPerDegree;
    double r[9];
    rotationAbout(axis.direction, std::cos(phi), std::sin(phi), r);
    setAffineAbout(*this, r, axis.point);
    return true;
}

// The old matrix is overwritten before the norm is tested, so a false result does not bring it
// back.
bool ProjectiveTransformation3::setMatrix(const double in[kSize], int bits) {
    for (int i = 0; i < kSize; ++i) matrix[i] = in[i];
    return normalizeVector(kSize, matrix, 1, bits);
}

void ProjectiveTransformation3::concatTranslation(const double t[3]) {
    for (int r = 0; r < kOrder; ++r) at(r, 3) += at(r, 0) * t[0] + at(r, 1) * t[1] + at(r, 2) * t[2];
}

void ProjectiveTransformation3::concatScale(const double s[3]) {
    for (int col = 0; col < 3; ++col)
        for (int r = 0; r < kOrder; ++r) at(r, col) *= s[col];
}

// The axis passes through the origin of the coordinates the matrix acts on, and the length of the
// vector does not matter.
bool ProjectiveTransformation3::concatRotation(double degrees, const double axisVector[3], int bits) {
    double d[3] = {axisVector[0], axisVector[1], axisVector[2]};
    if (!normalizeVector(3, d, 1, bits)) return false;
    const double phi = degrees * kRadiansPerDegree;
    double r[9];
    rotationAbout(d, std::cos(phi), std::sin(phi), r);
    for (int row = 0; row < kOrder; ++row) {
        // The three old entries are needed for each new one, so they are saved before the row is
        // overwritten. The weight row is included, while the last column stays as it is because
        // the rotation fixes the origin.
        const double old[3] = {at(row, 0), at(row, 1), at(row, 2)};
        for (int col = 0; col < 3; ++col)
            at(row, col) = old[0] * r[col] + old[1] * r[3 + col] + old[2] * r[6 + col];
    }
    return true;
}

}  // namespace ProjectiveTransformations
}  // namespace mk
