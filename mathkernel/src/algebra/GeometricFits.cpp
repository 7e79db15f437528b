// The plane fit of a point set and the similitude fit of two triangles.
#include "algebra/GeometricFits.h"

#include "algebra/DenseAlgebra.h"
#include "algebra/SymmetricEigen.h"
#include "reals/Tolerance.h"

#include <cmath>
#include <limits>

namespace mk {

namespace {

bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// r := (I - 2 v v^T / |v|^2) r for a 3x3 matrix r by columns.
void reflect(const double* v, double vv, double* r) {
    for (int c = 0; c < 3; ++c) {
        double* column = r + 3 * c;
        addScaledVector(3, -2.0 * dotProduct(3, v, 1, column, 1) / vv, v, 1, column, 1);
    }
}

}  // namespace

bool fitPlaneToPoints(int n, double* points, int stride, double* c, double* u, double* w,
                      int bits) {
    if (n < 1) return false;
    for (int i = 0; i < n; ++i)
        if (!dehomogenize(4, points + i * stride, 1, bits)) return false;

    double centre[3] = {0.0, 0.0, 0.0};
    double m[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};  // upper triangle used
    for (int i = 0; i < n; ++i) {
        const double* p = points + i * stride;
        addVector(3, p, 1, centre, 1);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row <= col; ++row) m[row + 3 * col] += p[row] * p[col];
    }
    const double inverse = 1.0 / n;
    scaleVector(3, inverse, centre, 1);
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row <= col; ++row)
            m[row + 3 * col] = m[row + 3 * col] * inverse - centre[row] * centre[col];

    double lambda[3], e[2], tau[2], work[3], v[9];
    tridiagonalizeSymmetric(3, m, 3, lambda, e, tau, work, bits);
    formTridiagonalBasis(3, 3, m, 3, tau, v, work);
    if (!symmetricTridiagonalEigen(e, 3, lambda, v, 3, work, bits)) return false;
    if (!normalizeVector(3, lambda, 1, bits)) return false;  // all points coincide

    int smallest = 0;
    for (int i = 1; i < 3; ++i)
        if (lambda[i] < lambda[smallest]) smallest = i;
    const double flatness = lambda[smallest];
    if (flatness != 0.0 && binaryExponent(flatness) > -(2 * bits / 3)) return false;
    const int first = (smallest + 1) % 3, second = (smallest + 2) % 3;
    if (isZero(bits, lambda[first]) || isZero(bits, lambda[second])) return false;  // collinear

    copyVector(3, centre, 1, c, 1);
    copyVector(3, v + first, 3, u, 1);
    copyVector(3, v + second, 3, w, 1);
    for (int i = 0; i < n; ++i) {
        double* p = points + i * stride;
        double q[3];
        copyVector(3, p, 1, q, 1);
        subtractVector(3, centre, 1, q, 1);
        p[0] = dotProduct(3, u, 1, q, 1);
        p[1] = dotProduct(3, w, 1, q, 1);
        p[2] = 1.0;
    }
    return true;
}

namespace {

// The small vector steps of the similitude fit written out for three
// coordinates, each in the order of operations of its general routine
// (the kernel is built without contraction into fused operations), so that
// the fit gives the same bits as with those routines; the rare cases (an
// overflowing norm) go to the general routines.
inline double dot3(const double* x, const double* y) {
    double sum = 0.0;
    sum += x[0] * y[0];
    sum += x[1] * y[1];
    sum += x[2] * y[2];
    return sum;
}

inline double norm3(const double* x) {
    const double norm = std::sqrt(dot3(x, x));
    return norm <= std::numeric_limits<double>::max() ? norm : vectorNorm(3, x, 1);
}

inline void scale3(double alpha, double* x) {
    x[0] *= alpha;
    x[1] *= alpha;
    x[2] *= alpha;
}

inline void addScaled3(double alpha, const double* x, double* y) {
    y[0] += alpha * x[0];
    y[1] += alpha * x[1];
    y[2] += alpha * x[2];
}

inline bool normalize3(double* x, int bits) {
    const double norm = std::sqrt(dot3(x, x));
    if (!(norm < 0x1p1000) || isZero(bits, norm)) return normalizeVector(3, x, 1, bits);
    scale3(1.0 / norm, x);
    return true;
}

// dehomogenize for four coordinates; a weight of 1 leaves the point as it
// is (scaling by 1 changes no bit).
inline bool dehomogenize4(double* x, int bits) {
    if (x[3] == 1.0) return true;
    if (isZero(bits, x[3])) return false;
    scale3(1.0 / x[3], x);
    x[3] = 1.0;
    return true;
}

// r := (I - 2 v v^T / |v|^2) r for a 3x3 matrix r by columns.
inline void reflect3(const double* v, double vv, double* r) {
    for (int c = 0; c < 3; ++c) {
        double* column = r + 3 * c;
        addScaled3(-2.0 * dot3(v, column) / vv, v, column);
    }
}

// y := r x for a 3x3 matrix r by columns.
inline void multiply3(const double* r, const double* x, double* y) {
    for (int i = 0; i < 3; ++i) {
        double sum = 0.0;
        sum += r[i] * x[0];
        sum += r[i + 3] * x[1];
        sum += r[i + 6] * x[2];
        y[i] = sum;
    }
}

}  // namespace

bool fitSimilitude3(const double* const targets[3], const double* const sources[3],
                    double* matrix, int bits) {
    double a[3][4], b[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) {
            a[i][k] = sources[i][k];
            b[i][k] = targets[i][k];
        }
        if (!dehomogenize4(a[i], bits) || !dehomogenize4(b[i], bits)) return false;
    }
    double a1[3], a2[3], b1[3], b2[3];
    for (int i = 0; i < 3; ++i) {
        a1[i] = a[1][i] - a[0][i];
        a2[i] = a[2][i] - a[0][i];
        b1[i] = b[1][i] - b[0][i];
        b2[i] = b[2][i] - b[0][i];
    }
    const double lengthA = norm3(a1), lengthB = norm3(b1);
    if (isZero(bits, lengthA) || isZero(bits, lengthB)) return false;
    const double scale = lengthB / lengthA;
    scale3(1.0 / lengthA, a1);
    scale3(1.0 / lengthB, b1);

    double r[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    int reflections = 0;
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = a1[i] - b1[i];
    double vv = dot3(v, v);
    if (!isZero(bits, vv)) {
        reflect3(v, vv, r);
        ++reflections;
    }

    addScaled3(-dot3(a1, a2), a1, a2);
    addScaled3(-dot3(b1, b2), b1, b2);
    if (!normalize3(a2, bits) || !normalize3(b2, bits)) return false;

    multiply3(r, a2, v);
    for (int i = 0; i < 3; ++i) v[i] -= b2[i];
    vv = dot3(v, v);
    if (!isZero(bits, vv)) {
        reflect3(v, vv, r);
        ++reflections;
    }
    if (reflections % 2 != 0) {
        double normal[3];
        crossProduct3(b1, 1, b2, 1, normal, 1);
        const double nn = dot3(normal, normal);
        if (isZero(bits, nn)) return false;
        reflect3(normal, nn, r);
    }

    double moved[3];
    multiply3(r, a[0], moved);
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) matrix[row + 4 * col] = scale * r[row + 3 * col];
        matrix[3 + 4 * col] = 0.0;
    }
    for (int row = 0; row < 3; ++row) matrix[row + 12] = b[0][row] - scale * moved[row];
    matrix[15] = 1.0;
    return true;
}

}  // namespace mk
