// Small dense linear algebra on caller-owned arrays of double: vector and
// matrix kernels, normalisation, Householder QR with rank and basis, the null
// vector, LU, proportionality and the Pluecker kernels of lines in space.
// Nothing allocates; every decision about zero uses the tolerance tests with
// the `bits` received.
//
// Storage: a vector of n elements with stride s occupies x[0], x[s], ...,
// x[(n-1)s]. A matrix is stored by columns with a leading dimension lda:
// element (i, j) is a[i + j*lda]; "row i" of such a matrix is the vector at
// a + i with stride lda. Operation characters: 'N'/'n' the matrix itself,
// 'T'/'t' its transpose; side characters 'L'/'l', 'R'/'r'.
#ifndef OVXMK_ALGEBRA_DENSEALGEBRA_H
#define OVXMK_ALGEBRA_DENSEALGEBRA_H

#include <cmath>
#include <limits>

#include "reals/Tolerance.h"

namespace mk {

// True when each of the n values (every stride-th from x) is finite.
inline bool allFinite(int n, const double* x, int stride = 1) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i * stride])) return false;
    return true;
}

// ---- Vector kernels (sums accumulated in index order; the small ones
// inline, as they are called on a few elements in inner loops) ----

// y := x
inline void copyVector(int n, const double* x, int sx, double* y, int sy) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        y[i * sy] = x[i * sx];
        y[(i + 1) * sy] = x[(i + 1) * sx];
        y[(i + 2) * sy] = x[(i + 2) * sx];
        y[(i + 3) * sy] = x[(i + 3) * sx];
    }
    for (; i < n; ++i) y[i * sy] = x[i * sx];
}
// y := x by 64-bit moves (bit-exact, NaN payloads and -0 included)
void copyVectorRaw(int n, const double* x, int sx, double* y, int sy);
// x and y exchanged
void swapVectors(int n, double* x, int sx, double* y, int sy);
// y := y + x
inline void addVector(int n, const double* x, int sx, double* y, int sy) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        y[i * sy] += x[i * sx];
        y[(i + 1) * sy] += x[(i + 1) * sx];
        y[(i + 2) * sy] += x[(i + 2) * sx];
        y[(i + 3) * sy] += x[(i + 3) * sx];
    }
    for (; i < n; ++i) y[i * sy] += x[i * sx];
}
// y := y - x
void subtractVector(int n, const double* x, int sx, double* y, int sy);
// y := y + alpha*x
inline void addScaledVector(int n, double alpha, const double* x, int sx, double* y, int sy) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        y[i * sy] += alpha * x[i * sx];
        y[(i + 1) * sy] += alpha * x[(i + 1) * sx];
        y[(i + 2) * sy] += alpha * x[(i + 2) * sx];
        y[(i + 3) * sy] += alpha * x[(i + 3) * sx];
    }
    for (; i < n; ++i) y[i * sy] += alpha * x[i * sx];
}
// x := alpha*x
inline void scaleVector(int n, double alpha, double* x, int sx) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        x[i * sx] *= alpha;
        x[(i + 1) * sx] *= alpha;
        x[(i + 2) * sx] *= alpha;
        x[(i + 3) * sx] *= alpha;
    }
    for (; i < n; ++i) x[i * sx] *= alpha;
}
// x := -x
void negateVector(int n, double* x, int sx);
// sum of x_i*y_i
inline double dotProduct(int n, const double* x, int sx, const double* y, int sy) {
    double sum = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        sum += x[i * sx] * y[i * sy];
        sum += x[(i + 1) * sx] * y[(i + 1) * sy];
        sum += x[(i + 2) * sx] * y[(i + 2) * sy];
        sum += x[(i + 3) * sx] * y[(i + 3) * sy];
    }
    for (; i < n; ++i) sum += x[i * sx] * y[i * sy];
    return sum;
}
// sqrt of the plain sum of squares; rescaled by the largest magnitude only
// when that sum overflows, so a finite vector always has a finite norm
// (up to the largest double)
double vectorNormRescaled(int n, const double* x, int sx, double norm);
inline double vectorNorm(int n, const double* x, int sx) {
    const double norm = std::sqrt(dotProduct(n, x, sx, x, sx));
    if (norm <= std::numeric_limits<double>::max()) return norm;
    return vectorNormRescaled(n, x, sx, norm);
}
// The first index with the largest |x_i| (a later element must be strictly
// larger to win); 0 for n <= 0.
int indexOfMaxAbs(int n, const double* x, int sx);
// (x_i, y_i) := (c*x_i + s*y_i, c*y_i - s*x_i)
void applyGivensRotation(int n, double* x, int sx, double* y, int sy, double c, double s);
// r := a x b (r may be a or b)
inline void crossProduct3(const double* a, int sa, const double* b, int sb, double* r, int sr) {
    const double ax = a[0], ay = a[sa], az = a[2 * sa];
    const double bx = b[0], by = b[sb], bz = b[2 * sb];
    r[0] = ay * bz - az * by;
    r[sr] = az * bx - ax * bz;
    r[2 * sr] = ax * by - ay * bx;
}
// det of the 3x3 matrix with rows (or columns) a, b, c
double determinant3(const double* a, int sa, const double* b, int sb, const double* c, int sc);

// ---- Matrix kernels ----

// a := m x n zero matrix with ones on the diagonal
void setIdentityMatrix(double* a, int m, int n, int lda);
// b := a, n columns of m elements
void copyMatrix(int m, int n, const double* a, int lda, double* b, int ldb);
// y := op(A)*x for an m x n matrix A (y has m elements for 'N', n for 'T');
// nothing for another op character
void multiplyMatrixVector(char op, int sy, int sx, int m, int n, const double* a, int lda,
                          const double* x, double* y);
// y := alpha*op(A)*x + beta*y; y is not read when beta is exactly 0
void multiplyMatrixVectorAccumulate(char op, double* y, int sx, int m, int n, double alpha,
                                    const double* a, int lda, const double* x, double beta,
                                    int sy);
// y := S*x for a symmetric n x n S of which only the upper triangle is read
void multiplySymmetricMatrixVector(int n, const double* s, int lds, const double* x, int sx,
                                   double* y, int sy);
// side 'L': each of the n columns of B (m elements) becomes op(A)*column,
// A m x m; side 'R': each of the m rows of B (n elements at stride ldb)
// becomes row*op(A), A n x n. work holds one column or row.
void multiplyMatrixInPlace(int ldb, char side, double* b, double* work, char op, int m, int n,
                           const double* a, int lda);

// ---- Normalisation and homogeneous routines ----

// false, x unchanged, when the norm is zero by the tolerance test or not a
// finite number; else x := x / norm and true. Inline for the usual vector
// (a norm that is finite, not tiny and far from overflow), the rest out of
// line with the same operations.
bool normalizeVectorRescaled(int n, double* x, int stride, int bits);
inline bool normalizeVector(int n, double* x, int stride, int bits) {
    const double norm = std::sqrt(dotProduct(n, x, stride, x, stride));
    if (norm < 0x1p1000 && toleranceSign(bits, norm) != 0) {
        scaleVector(n, 1.0 / norm, x, stride);
        return true;
    }
    return normalizeVectorRescaled(n, x, stride, bits);
}
// false when the last element w is zero by the tolerance test; else the
// first n-1 elements are multiplied by 1/w, w := 1, and true
inline bool dehomogenize(int n, double* x, int stride, int bits) {
    if (n < 1) return false;
    double& w = x[(n - 1) * stride];
    if (toleranceSign(bits, w) == 0) return false;
    scaleVector(n - 1, 1.0 / w, x, stride);
    w = 1.0;
    return true;
}
// true when the mean over all pairs i < j of |x_i*y_j - y_i*x_j| is zero by
// the tolerance test (true for n < 2)
bool areProportional(int n, const double* x, int sx, const double* y, int sy, int bits);

// ---- Factorisations and systems ----

// In place: R in the upper triangle, the reflector vectors below the
// diagonal (first element 1 implied), tau[j] per column (min(m, n) entries).
void householderQR(int lda, double* a, int m, int n, double* tau, int bits);

// For k vectors of dimension d (vector i at vectors + i*stride, elements
// contiguous): answers the numerical rank, and writes an orthonormal d x d
// matrix Q (by columns, leading dimension ldq) with determinant +1 whose
// rows 0 ... k-1 span the vectors when they are independent and whose rows
// k ... d-1 span their orthogonal complement. work: d*k + k doubles.
int householderRankAndBasis(double* work, int d, int k, const double* vectors, int stride,
                            double* q, int ldq, int bits);

// For d-1 vectors of dimension d (vector i at vectors + i*stride, elements
// contiguous): answers the number of non-zero diagonal entries of R and
// writes to out (stride sout) a unit vector orthogonal to all of them. The
// null direction is unique when the answer is d-1. work: d*(d-1) + d-1
// doubles.
int solveNullSpace(int stride, const double* vectors, int d, double* out, int sout,
                   double* work, int bits);

// In place LU with partial pivoting (pivots: 0-based row indices, min(m, n)
// entries); true when every pivot is non-zero by the tolerance test. A zero
// pivot column is left as it is and the factorisation goes on.
bool factorLU(int m, int n, double* a, int lda, int* pivots, int bits);

// Solves A*X = B in place with the factors of factorLU, for each of the nrhs
// columns of B. Only op 'N' is supported (nothing is done for another op).
// No test for a zero pivot: solve only after factorLU answered true.
void solveLU(char op, int nrhs, const double* lu, int lda, int n, const int* pivots, double* b,
             int ldb);

// ---- Pluecker kernels of lines in space ----

// d = p_w*q - q_w*p, m = p x q for homogeneous points P, Q (4 values each)
void pluckerFromTwoPoints(double* d, double* m, const double* p, const double* q);
// Row `index` (0..3) of the 4x4 Pluecker matrix of the line (d, m):
// 0: (0, m_z, -m_y, -d_x); 1: (-m_z, 0, m_x, -d_y); 2: (m_y, -m_x, 0, -d_z);
// 3: (d_x, d_y, d_z, 0); any other index: zeros.
void pluckerMatrixRow(double* row, const double* d, int index, const double* m);
// The plane through the line (d, m) and the point S = (s, s_w):
// (s_w*m + d x s, -m.s)
void joinLineAndPoint(double* plane, const double* s, const double* d, const double* m);

// ---- Plane lines ----

// Two points (x1, y1), (x2, y2) on the line a*x + b*y + c = 0, ordered so
// that the line's value at P1 + R(P2 - P1) (R the rotation by +90 degrees)
// is not negative; for a = b = 0 (the line at infinity, c != 0) the points
// are (far + 1, 0) and (far + 1, 1), exchanged when c < 0. Answers 0 when
// a, b and c are all zero (nothing written), else 1.
int twoPointsOnLine2(double* x1, double* y1, double a, double b, double c, double far,
                     double* x2, double* y2, int bits);

}  // namespace mk

#endif
