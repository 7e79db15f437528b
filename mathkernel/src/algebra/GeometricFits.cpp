// The plane fit of a point set and the similitude fit of two triangles.
#include "algebra/GeometricFits.h"

#include "algebra/DenseAlgebra.h"
#include "algebra/SymmetricEigen.h"
#include "reals/Tolerance.h"

#include <cmath>
#include <limits>

namespace mk {

namespace {

// Finds the plane of a point set from its summed coordinates and products, either just to judge
// flatness or to rewrite the points in plane coordinates. Both uses go through planeOfMoments,
// which reads the eigenvalues of the covariance matrix as spreads along perpendicular axes. The
// triangle fit passes straight to the inline routine of the header.
bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// The plane of the points summed in `moments`: centre c and axes u and w,
// false when they are not planar, coincide or are collinear, or the
// eigen-decomposition did not converge.
bool planeOfMoments(const PlaneMoments& moments, double* c, double* u, double* w, int bits) {
    const int n = moments.count;
    double centre[3] = {moments.centre[0], moments.centre[1], moments.centre[2]};
    double m[9];
    for (int i = 0; i < 9; ++i) m[i] = moments.m[i];
    // Both callers turn away a count below 1, which this division relies on.
    const double inverse = 1.0 / n;
    scaleVector(3, inverse, centre, 1);
    // Mean product minus product of means gives the covariance: x values 0 and 2 have mean square
    // 2 and mean 1, so variance 1.
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row <= col; ++row)
            m[row + 3 * col] = m[row + 3 * col] * inverse - centre[row] * centre[col];

    double lambda[3], e[2], tau[2], work[3], v[9];
    tridiagonalizeSymmetric(3, m, 3, lambda, e, tau, work, bits);
    formTridiagonalBasis(3, 3, m, 3, tau, v, work);
    if (!symmetricTridiagonalEigen(e, 3, lambda, v, 3, work, bits)) return false;
    // Scaling the eigenvalues to unit length makes the tests below relative to the size of the
    // point set.
    if (!normalizeVector(3, lambda, 1, bits)) return false;  // all points coincide

    int smallest = 0;
    for (int i = 1; i < 3; ++i)
        if (lambda[i] < lambda[smallest]) smallest = i;
    const double flatness = lambda[smallest];
    // The bound is looser than the zero test: with 30 bits, an exponent above -20 is rejected.
    if (flatness != 0.0 && binaryExponent(flatness) > -(2 * bits / 3)) return false;
    const int first = (smallest + 1) % 3, second = (smallest + 2) % 3;
    if (isZero(bits, lambda[first]) || isZero(bits, lambda[second])) return false;  // collinear

    copyVector(3, centre, 1, c, 1);
    // Stride 3 reads a row of v, so the eigenvectors lie in its rows.
    copyVector(3, v + first, 3, u, 1);
    copyVector(3, v + second, 3, w, 1);
    return true;
}

}  // namespace

bool arePointsPlanar(const PlaneMoments& moments, int bits) {
    if (moments.count < 1) return false;
    double c[3], u[3], w[3];
    return planeOfMoments(moments, c, u, w, bits);
}

bool fitPlaneToPoints(int n, double* points, int stride, double* c, double* u, double* w,
                      int bits) {
    if (n < 1) return false;
    for (int i = 0; i < n; ++i)
        if (!dehomogenize(4, points + i * stride, 1, bits)) return false;

    PlaneMoments moments;
    for (int i = 0; i < n; ++i) moments.add(points + i * stride);
    if (!planeOfMoments(moments, c, u, w, bits)) return false;
    for (int i = 0; i < n; ++i) {
        double* p = points + i * stride;
        double q[3];
        // The copy keeps the original coordinates for the second dot product, after p[0] is
        // overwritten.
        copyVector(3, p, 1, q, 1);
        subtractVector(3, c, 1, q, 1);
        p[0] = dotProduct(3, u, 1, q, 1);
        p[1] = dotProduct(3, w, 1, q, 1);
        p[2] = 1.0;
    }
    return true;
}

bool fitSimilitude3(const double* const targets[3], const double* const sources[3],
                    double* matrix, int bits) {
    return similitudeFit::fit(targets, sources, matrix, bits);
}

}  // namespace mk
