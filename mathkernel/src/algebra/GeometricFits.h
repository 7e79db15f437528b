// Fits that turn point sets into frames: the plane of a set of points in
// space, and the direct similitude carrying one triangle onto another.
// Points are homogeneous space points of 4 doubles (weight last).
#ifndef OVXMK_ALGEBRA_GEOMETRICFITS_H
#define OVXMK_ALGEBRA_GEOMETRICFITS_H

#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"

namespace mk {

// n points, point i at points + i*stride. True with the frame of the points'
// plane (centre c, orthonormal axes u and w, 3 doubles each) and every point
// rewritten as (u.(p-c), w.(p-c), 1, 1). False when a point is at infinity,
// the points are not planar, coincide or are collinear, or the
// eigen-decomposition did not converge. The points are dehomogenised in
// place even when the fit fails.
bool fitPlaneToPoints(int n, double* points, int stride, double* c, double* u, double* w,
                      int bits);

// The sums behind the plane fit of a point set, gathered one point at a
// time (3 coordinates, weight 1 understood), so that a pass over the points
// made for another purpose also judges their flatness (arePointsPlanar)
// without a copy of them.
struct PlaneMoments {
    int count = 0;
    double centre[3] = {0.0, 0.0, 0.0};
    double m[9] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};  // upper triangle used
    void add(const double* p) {
        ++count;
        addVector(3, p, 1, centre, 1);
        for (int col = 0; col < 3; ++col)
            for (int row = 0; row <= col; ++row) m[row + 3 * col] += p[row] * p[col];
    }
};

// fitPlaneToPoints's answer for the points summed (each with weight 1),
// without the frame; false for no point.
bool arePointsPlanar(const PlaneMoments& moments, int bits);

// True with matrix (4 x 4, by columns) set to the direct similitude T
// (s*R with R a rotation, s > 0, then a translation) with T(source0) =
// target0, mapping the ray source0->source1 onto the ray target0->target1
// and the side of source2 onto the side of target2. False, matrix
// unchanged, when a point is at infinity, a first edge has zero length or a
// triangle is flat.
bool fitSimilitude3(const double* const targets[3], const double* const sources[3],
                    double* matrix, int bits);

namespace similitudeFit {

// The small vector steps of the similitude fit written out for three
// coordinates, each in the order of operations of its general routine
// (the kernel is built without contraction into fused operations), so that
// the fit gives the same bits as with those routines; the rare cases (an
// overflowing norm) go to the general routines.
//
// The kernel's zero test, toleranceSign(bits, x) == 0, with its bound read
// once: for 1 <= bits <= 1022 a value is zero exactly when its magnitude
// lies below 2^-bits (an infinity or NaN never does).
struct ZeroTest {
    explicit ZeroTest(int bits) : bits(bits), below(bits >= 1 && bits <= 1022 ? powerOfTwo(-bits) : 0.0) {}
    bool operator()(double x) const { return below > 0.0 ? std::fabs(x) < below : toleranceSign(bits, x) == 0; }
    int bits;
    double below;
};

// The vector steps take a double or a pair of lanes (two fits side by side,
// each lane the same operations as one fit alone).
template <class T>
inline T dot3(const T* x, const T* y) {
    T sum = T{};
    sum += x[0] * y[0];
    sum += x[1] * y[1];
    sum += x[2] * y[2];
    return sum;
}

// dot3(x, x): the sum's first step, 0 + x0 x0, is x0 x0 itself (a square
// is +0 or more, or NaN).
template <class T>
inline T squares3(const T* x) {
    T sum = x[0] * x[0];
    sum += x[1] * x[1];
    sum += x[2] * x[2];
    return sum;
}

inline double norm3(const double* x) {
    const double norm = std::sqrt(squares3(x));
    return norm <= std::numeric_limits<double>::max() ? norm : vectorNorm(3, x, 1);
}

template <class T>
inline void scale3(T alpha, T* x) {
    x[0] *= alpha;
    x[1] *= alpha;
    x[2] *= alpha;
}

template <class T>
inline void addScaled3(T alpha, const T* x, T* y) {
    y[0] += alpha * x[0];
    y[1] += alpha * x[1];
    y[2] += alpha * x[2];
}

inline bool normalize3(double* x, const ZeroTest& isZero) {
    const double norm = std::sqrt(squares3(x));
    if (!(norm < 0x1p1000) || isZero(norm)) return normalizeVector(3, x, 1, isZero.bits);
    scale3(1.0 / norm, x);
    return true;
}

// dehomogenize for four coordinates; a weight of 1 leaves the point as it
// is (scaling by 1 changes no bit).
inline bool dehomogenize4(double* x, const ZeroTest& isZero) {
    if (x[3] == 1.0) return true;
    if (isZero(x[3])) return false;
    scale3(1.0 / x[3], x);
    x[3] = 1.0;
    return true;
}

// r := (I - 2 v v^T / |v|^2) r for a 3x3 matrix r by columns.
template <class T>
inline void reflect3(const T* v, T vv, T* r) {
    for (int c = 0; c < 3; ++c) {
        T* column = r + 3 * c;
        addScaled3<T>(-2.0 * dot3(v, column) / vv, v, column);
    }
}

// y := r x for a 3x3 matrix r by columns.
template <class T>
inline void multiply3(const T* r, const T* x, T* y) {
    for (int i = 0; i < 3; ++i) {
        T sum = T{};
        sum += r[i] * x[0];
        sum += r[i + 3] * x[1];
        sum += r[i + 6] * x[2];
        y[i] = sum;
    }
}

// The edges of two triangles from their first corners: a1 = a[1] - a[0],
// a2 = a[2] - a[0], and the same of b (rows of N coordinates, the first
// three taken).
template <class T, int N>
inline void edgesFromFirst(const T (&a)[3][N], const T (&b)[3][N], T* a1, T* a2, T* b1, T* b2) {
    for (int i = 0; i < 3; ++i) {
        a1[i] = a[1][i] - a[0][i];
        a2[i] = a[2][i] - a[0][i];
        b1[i] = b[1][i] - b[0][i];
        b2[i] = b[2][i] - b[0][i];
    }
}

// fitSimilitude3 itself, here so that a caller whose points have known
// coordinates (a weight of 1, a zero third coordinate) lets the compiler
// drop the steps those make exact; the operations left are the same.
__attribute__((always_inline)) inline bool fit(const double* const targets[3], const double* const sources[3],
                                               double* matrix, int bits) {
    const ZeroTest isZero(bits);
    double a[3][4], b[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 4; ++k) {
            a[i][k] = sources[i][k];
            b[i][k] = targets[i][k];
        }
        if (!dehomogenize4(a[i], isZero) || !dehomogenize4(b[i], isZero)) return false;
    }
    double a1[3], a2[3], b1[3], b2[3];
    edgesFromFirst(a, b, a1, a2, b1, b2);
    const double lengthA = norm3(a1), lengthB = norm3(b1);
    if (isZero(lengthA) || isZero(lengthB)) return false;
    const double scale = lengthB / lengthA;
    scale3(1.0 / lengthA, a1);
    scale3(1.0 / lengthB, b1);

    double r[9] = {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};
    int reflections = 0;
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = a1[i] - b1[i];
    double vv = squares3(v);
    if (!isZero(vv)) {
        reflect3(v, vv, r);
        ++reflections;
    }

    addScaled3(-dot3(a1, a2), a1, a2);
    addScaled3(-dot3(b1, b2), b1, b2);
    if (!normalize3(a2, isZero) || !normalize3(b2, isZero)) return false;

    multiply3(r, a2, v);
    for (int i = 0; i < 3; ++i) v[i] -= b2[i];
    vv = squares3(v);
    if (!isZero(vv)) {
        reflect3(v, vv, r);
        ++reflections;
    }
    if (reflections % 2 != 0) {
        double normal[3];
        crossProduct3(b1, 1, b2, 1, normal, 1);
        const double nn = squares3(normal);
        if (isZero(nn)) return false;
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

// Two lanes of doubles: two fits side by side, their long chains of square
// roots and divisions overlapping.
typedef double Pair __attribute__((vector_size(16)));

inline Pair squareRoots(Pair x) {
#if defined(__SSE2__)
    return reinterpret_cast<Pair>(_mm_sqrt_pd(reinterpret_cast<__m128d>(x)));
#else
    return Pair{std::sqrt(x[0]), std::sqrt(x[1])};
#endif
}

// Which lanes the zero test holds in: bit 0 the first, bit 1 the second.
inline int zeroLanes(const ZeroTest& isZero, Pair x) {
    return (std::fabs(x[0]) < isZero.below ? 1 : 0) | (std::fabs(x[1]) < isZero.below ? 2 : 0);
}

// fit for two triangles in their own planes at once (the sources (u, v, 0,
// 1) from three (u, v) pairs of `points[l]`, the targets (x, y, z, 1) from
// the rows of `corners[l]`), each lane's matrix the one fit
// gives bit for bit. False, both matrices unchanged, when the lanes would
// part: a rare step (an overflowing norm, a failed fit) or a reflection one
// lane makes and the other skips; the caller then fits each alone.
inline bool fitTwoPlanarTriangles(const double* const points[2], const double (*const corners[2])[3],
                                  double* const matrix[2], const ZeroTest& isZero) {
    if (!(isZero.below > 0.0)) return false;
    Pair a[3][3], b[3][3];
    for (int i = 0; i < 3; ++i) {
        a[i][0] = Pair{points[0][2 * i], points[1][2 * i]};
        a[i][1] = Pair{points[0][2 * i + 1], points[1][2 * i + 1]};
        a[i][2] = Pair{0.0, 0.0};
        for (int k = 0; k < 3; ++k) b[i][k] = Pair{corners[0][i][k], corners[1][i][k]};
    }
    Pair a1[3], a2[3], b1[3], b2[3];
    edgesFromFirst(a, b, a1, a2, b1, b2);
    constexpr double kLargest = std::numeric_limits<double>::max();
    const Pair lengthA = squareRoots(squares3(a1)), lengthB = squareRoots(squares3(b1));
    if (!(lengthA[0] <= kLargest && lengthA[1] <= kLargest && lengthB[0] <= kLargest && lengthB[1] <= kLargest))
        return false;
    if ((zeroLanes(isZero, lengthA) | zeroLanes(isZero, lengthB)) != 0) return false;
    const Pair scale = lengthB / lengthA;
    scale3<Pair>(1.0 / lengthA, a1);
    scale3<Pair>(1.0 / lengthB, b1);

    Pair r[9];
    for (int k = 0; k < 9; ++k) r[k] = Pair{k % 4 == 0 ? 1.0 : 0.0, k % 4 == 0 ? 1.0 : 0.0};
    int reflections = 0;
    Pair v[3];
    for (int i = 0; i < 3; ++i) v[i] = a1[i] - b1[i];
    Pair vv = squares3(v);
    int zero = zeroLanes(isZero, vv);
    if (zero == 1 || zero == 2) return false;
    if (zero == 0) {
        reflect3(v, vv, r);
        ++reflections;
    }

    addScaled3<Pair>(-dot3(a1, a2), a1, a2);
    addScaled3<Pair>(-dot3(b1, b2), b1, b2);
    Pair* const seconds[2] = {a2, b2};
    for (Pair* x : seconds) {
        const Pair norm = squareRoots(squares3(x));
        if (!(norm[0] < 0x1p1000 && norm[1] < 0x1p1000) || zeroLanes(isZero, norm) != 0) return false;
        scale3<Pair>(1.0 / norm, x);
    }

    multiply3(r, a2, v);
    for (int i = 0; i < 3; ++i) v[i] -= b2[i];
    vv = squares3(v);
    zero = zeroLanes(isZero, vv);
    if (zero == 1 || zero == 2) return false;
    if (zero == 0) {
        reflect3(v, vv, r);
        ++reflections;
    }
    if (reflections % 2 != 0) {
        // crossProduct3's operations.
        const Pair normal[3] = {b1[1] * b2[2] - b1[2] * b2[1], b1[2] * b2[0] - b1[0] * b2[2],
                                b1[0] * b2[1] - b1[1] * b2[0]};
        const Pair nn = squares3(normal);
        if (zeroLanes(isZero, nn) != 0) return false;
        reflect3(normal, nn, r);
    }

    Pair moved[3];
    multiply3(r, a[0], moved);
    for (int l = 0; l < 2; ++l) {
        double* m = matrix[l];
        for (int col = 0; col < 3; ++col) {
            for (int row = 0; row < 3; ++row) m[row + 4 * col] = (scale * r[row + 3 * col])[l];
            m[3 + 4 * col] = 0.0;
        }
        for (int row = 0; row < 3; ++row) m[row + 12] = (b[0][row] - scale * moved[row])[l];
        m[15] = 1.0;
    }
    return true;
}

}  // namespace similitudeFit

// fitSimilitude3 for a triangle given in its own plane: the sources are
// (u, v, 0, 1) from `points` (three (u, v) pairs), the targets (x, y, z, 1)
// from the rows of `corners`; the same matrix bit for bit, without the steps that the
// zero third coordinates and unit weights make exact.
inline bool fitPlanarTriangleSimilitude3(const double points[6], const double corners[3][3], double* matrix,
                                         int bits) {
    double s[3][4], t[3][4];
    for (int i = 0; i < 3; ++i) {
        s[i][0] = points[2 * i];
        s[i][1] = points[2 * i + 1];
        s[i][2] = 0.0;
        s[i][3] = 1.0;
        t[i][0] = corners[i][0];
        t[i][1] = corners[i][1];
        t[i][2] = corners[i][2];
        t[i][3] = 1.0;
    }
    const double* targets[3] = {t[0], t[1], t[2]};
    const double* sources[3] = {s[0], s[1], s[2]};
    return similitudeFit::fit(targets, sources, matrix, bits);
}

}  // namespace mk

#endif
