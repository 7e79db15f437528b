// Normalisation, Householder QR with rank and basis, the null vector and LU.
#include "algebra/DenseAlgebra.h"

#include "reals/Tolerance.h"

#include <cmath>

namespace mk {

namespace {

bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// Applies the reflector I - tau*v*v^T, v = (1 at `first`, then the `count`
// elements at `below`), to the vector x (elements from `first` on).
void applyReflector(double tau, int first, int count, const double* below, double* x, int sx) {
    const double dot = x[first * sx] + dotProduct(count, below, 1, x + (first + 1) * sx, sx);
    const double factor = tau * dot;
    x[first * sx] -= factor;
    addScaledVector(count, -factor, below, 1, x + (first + 1) * sx, sx);
}

}  // namespace

// ---- Normalisation and homogeneous routines ----

bool normalizeVectorRescaled(int n, double* x, int stride, int bits) {
    double norm = vectorNorm(n, x, stride);
    if (std::isinf(norm) && allFinite(n, x, stride)) {
        // Finite coordinates whose norm passes the largest double: halve
        // them all exactly, often enough, first.
        scaleVector(n, 0x1p-600, x, stride);
        norm = vectorNorm(n, x, stride);
    }
    // A coordinate that is not a finite number leaves no direction to keep.
    if (!std::isfinite(norm) || isZero(bits, norm)) return false;
    if (norm < 0x1p1000) {
        scaleVector(n, 1.0 / norm, x, stride);
    } else {
        // The reciprocal would lose bits below the normal range.
        for (int i = 0; i < n; ++i) x[i * stride] /= norm;
    }
    return true;
}

bool areProportional(int n, const double* x, int sx, const double* y, int sy, int bits) {
    if (n < 2) return true;
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            sum += std::fabs(x[i * sx] * y[j * sy] - y[i * sy] * x[j * sx]);
    const double pairs = 0.5 * static_cast<double>(n) * static_cast<double>(n - 1);
    return isZero(bits, sum / pairs);
}

// ---- Householder QR ----

namespace {

// The bodies of householderQR and solveNullSpace, inlined into their
// callers so that the frequent fixed sizes run on constant counts (the same
// operations in the same order).
#define OVXMK_FLATTEN_BODY __attribute__((always_inline)) inline

OVXMK_FLATTEN_BODY void householderQRBody(int lda, double* a, int m, int n, double* tau, int bits) {
    const int steps = m < n ? m : n;
#pragma GCC unroll 4
    for (int j = 0; j < steps; ++j) {
        double* x = a + j + j * lda;
        const int length = m - j;
        const double nrm = vectorNorm(length, x, 1);
        if (length < 2 || isZero(bits, nrm)) {
            tau[j] = 0.0;
            continue;
        }
        const double x0 = x[0];
        const double beta = x0 >= 0.0 ? -nrm : nrm;
        tau[j] = 1.0 - x0 / beta;
        scaleVector(length - 1, 1.0 / (x0 - beta), x + 1, 1);
        if (tau[j] != 0.0) {
#pragma GCC unroll 4
            for (int c = j + 1; c < n; ++c)
                applyReflector(tau[j], 0, length - 1, x + 1, a + j + c * lda, 1);
        }
        x[0] = beta;
    }
}

}  // namespace

void householderQR(int lda, double* a, int m, int n, double* tau, int bits) {
    householderQRBody(lda, a, m, n, tau, bits);
}

int householderRankAndBasis(double* work, int d, int k, const double* vectors, int stride,
                            double* q, int ldq, int bits) {
    double* r = work;          // d x k, leading dimension d
    double* tau = work + d * k;
    for (int i = 0; i < k; ++i) copyVector(d, vectors + i * stride, 1, r + i * d, 1);
    householderQR(d, r, d, k, tau, bits);

    setIdentityMatrix(q, d, d, ldq);
    const int steps = k < d ? k : d;
    int rank = 0;
    int reflections = 0;
    for (int j = 0; j < steps; ++j) {
        if (!isZero(bits, r[j + j * d])) ++rank;
        if (tau[j] == 0.0) continue;
        ++reflections;
        for (int c = 0; c < d; ++c) applyReflector(tau[j], j, d - j - 1, r + j + 1 + j * d, q + c * ldq, 1);
    }

    // Orient the first rows along their vectors.
    int negated = 0;
    for (int i = 0; i < steps; ++i) {
        if (dotProduct(d, q + i, ldq, vectors + i * stride, 1) < 0.0) {
            negateVector(d, q + i, ldq);
            ++negated;
        }
    }
    // Each applied reflector and each negated row flips the determinant.
    if ((reflections + negated) % 2 != 0) negateVector(d, q + (d - 1), ldq);
    return rank;
}

namespace {

OVXMK_FLATTEN_BODY int solveNullSpaceBody(int stride, const double* vectors, int d, double* out, int sout,
                                          double* work, int bits) {
    if (d < 1) return 0;
    const int k = d - 1;
    double* r = work;  // d x (d-1), leading dimension d
    double* tau = work + d * k;
    for (int i = 0; i < k; ++i) copyVector(d, vectors + i * stride, 1, r + i * d, 1);
    householderQRBody(d, r, d, k, tau, bits);

    for (int i = 0; i < d; ++i) out[i * sout] = 0.0;
    out[k * sout] = 1.0;
    int count = 0;
#pragma GCC unroll 4
    for (int i = k - 1; i >= 0; --i) {
        if (!isZero(bits, r[i + i * d])) ++count;
        if (tau[i] != 0.0) applyReflector(tau[i], i, d - i - 1, r + i + 1 + i * d, out, sout);
    }
    return count;
}

}  // namespace

int solveNullSpace(int stride, const double* vectors, int d, double* out, int sout, double* work, int bits) {
    // The normal of a plane in space: four coordinates.
    if (d == 4 && sout == 1) return solveNullSpaceBody(stride, vectors, 4, out, 1, work, bits);
    return solveNullSpaceBody(stride, vectors, d, out, sout, work, bits);
}

// ---- LU ----

bool factorLU(int m, int n, double* a, int lda, int* pivots, int bits) {
    bool regular = true;
    const int steps = m < n ? m : n;
    for (int j = 0; j < steps; ++j) {
        const int p = j + indexOfMaxAbs(m - j, a + j + j * lda, 1);
        pivots[j] = p;
        if (p != j) swapVectors(n, a + j, lda, a + p, lda);
        const double pivot = a[j + j * lda];
        if (isZero(bits, pivot)) {
            regular = false;
            continue;
        }
        double* l = a + (j + 1) + j * lda;
        const int below = m - j - 1;
        scaleVector(below, 1.0 / pivot, l, 1);
        for (int c = j + 1; c < n; ++c)
            addScaledVector(below, -a[j + c * lda], l, 1, a + (j + 1) + c * lda, 1);
    }
    return regular;
}

void solveLU(char op, int nrhs, const double* lu, int lda, int n, const int* pivots, double* b,
             int ldb) {
    if (op != 'N' && op != 'n') return;
    for (int column = 0; column < nrhs; ++column) {
        double* x = b + column * ldb;
        int first = -1;  // first index with a non-zero value
        for (int i = 0; i < n; ++i) {
            const int p = pivots[i];
            if (p != i) {
                const double t = x[i];
                x[i] = x[p];
                x[p] = t;
            }
            if (first >= 0) {
                double sum = x[i];
                for (int k = first; k < i; ++k) sum -= lu[i + k * lda] * x[k];
                x[i] = sum;
            } else if (x[i] != 0.0) {
                first = i;
            }
        }
        for (int i = n - 1; i >= 0; --i) {
            double sum = x[i];
            for (int k = i + 1; k < n; ++k) sum -= lu[i + k * lda] * x[k];
            x[i] = sum / lu[i + i * lda];
        }
    }
}

}  // namespace mk
