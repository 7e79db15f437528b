/*
 * Fills or composes the 3×3 matrix of a plane transformation. The concat methods multiply on the
 * right, so what they add acts before the stored matrix. The dilation and the four-point frame run
 * their tests before they write, while setMatrix and the two-point translation write first and may
 * still return false.
 */
#include "transformations/ProjectiveTransformation2.h"

#include "algebra/Vectors.h"
#include "transformations/MatrixHelpers.h"

namespace mk {
namespace ProjectiveTransformations {

void ProjectiveTransformation2::setIdentity() {
    setIdentityMatrix(matrix, kOrder, kOrder, kOrder);
}

void ProjectiveTransformation2::setTranslation(const double t[2]) {
    setIdentity();
    at(0, 2) = t[0];
    at(1, 2) = t[1];
}

bool ProjectiveTransformation2::setTranslationByTwoPoints(const double p[3], const double q[3], int bits) {
    setIdentity();
    double t[2];
    if (!vectorBetweenHomogeneousPoints(3, p, q, t, bits)) return false;
    at(0, 2) = t[0];
    at(1, 2) = t[1];
    return true;
}

bool ProjectiveTransformation2::setDilation(const double c[3], double k, int bits) {
    double centre[2];
    if (isZero(bits, k) || !affinePart(3, c, centre, bits)) return false;
    setIdentity();
    // The last column keeps the centre fixed: for centre x = 2 and k = 3 it holds -4, so 2 goes to
    // 6 - 4 = 2 and 3 goes to 5.
    for (int i = 0; i < 2; ++i) {
        at(i, i) = k;
        at(i, 2) = centre[i] * (1.0 - k);
    }
    return true;
}

bool ProjectiveTransformation2::setByFourPoints(const double a[3], const double b[3], const double c[3],
                                                const double d[3], int bits) {
    // F has the columns B, C, A; its inverse maps them to the unit vectors.
    double frame[kSize];
    for (int r = 0; r < kOrder; ++r) {
        frame[r] = b[r];
        frame[r + kOrder] = c[r];
        frame[r + 2 * kOrder] = a[r];
    }
    double inverse[kSize];
    if (!invert3(frame, inverse, bits)) return false;

    // Scale the rows so that D goes to (1, 1, 1).
    double lambda[kOrder];
    for (int r = 0; r < kOrder; ++r)
        lambda[r] = inverse[r] * d[0] + inverse[r + kOrder] * d[1] + inverse[r + 2 * kOrder] * d[2];
    // A common factor in lambda does not change the transformation, so unit length makes the zero
    // tests independent of the size of D's coordinates. A zero in row 0 means that D has no part
    // along B and lies on the line CA.
    if (!normalizeVector(kOrder, lambda, 1, bits)) return false;
    for (int r = 0; r < kOrder; ++r)
        if (isZero(bits, lambda[r])) return false;
    for (int r = 0; r < kOrder; ++r) {
        const double scale = 1.0 / lambda[r];
        for (int col = 0; col < kOrder; ++col) inverse[r + kOrder * col] *= scale;
    }
    for (int i = 0; i < kSize; ++i) matrix[i] = inverse[i];
    return true;
}

bool ProjectiveTransformation2::setMatrix(const double in[kSize], int bits) {
    for (int i = 0; i < kSize; ++i) matrix[i] = in[i];
    if (!normalizeVector(kSize, matrix, 1, bits)) return false;
    // The test runs on the scaled numbers, so a common factor of the input does not affect it.
    return !isZero(bits, determinant3(matrix, 1, matrix + 3, 1, matrix + 6, 1));
}

// With a stored doubling about the origin, t = (3, 0) adds 6 to the column: the origin moves to 3
// and is then doubled.
void ProjectiveTransformation2::concatTranslation(const double t[2]) {
    for (int r = 0; r < kOrder; ++r) at(r, 2) += at(r, 0) * t[0] + at(r, 1) * t[1];
}

void ProjectiveTransformation2::concatScale(const double s[2]) {
    for (int col = 0; col < 2; ++col)
        for (int r = 0; r < kOrder; ++r) at(r, col) *= s[col];
}

}  // namespace ProjectiveTransformations
}  // namespace mk
