// Symmetric eigen-decomposition: tridiagonal reduction by Householder
// reflectors, then implicit QR sweeps with Wilkinson shifts.
#include "algebra/SymmetricEigen.h"

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"

#include <cmath>

namespace mk {

namespace {

// Computes eigenvalues and eigenvectors in three steps that must run in order.
// tridiagonalizeSymmetric leaves the tridiagonal matrix in d and e and its reflectors in S and
// tau; formTridiagonalBasis turns those reflectors into V, so S must not be overwritten in
// between. symmetricTridiagonalEigen then rotates e away while applying the same rotations to the
// rows of V. Negligible values are judged by toleranceSign with the caller's bits.
bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

}  // namespace

void tridiagonalizeSymmetric(int n, double* s, int lds, double* d, double* e, double* tau,
                             double* work, int bits) {
    if (n < 1) return;
    if (n == 1) {
        d[0] = s[0];
        return;
    }
    for (int k = 0; k + 2 < n; ++k) {
        d[k] = s[k + k * lds];
        double* x = s + k + (k + 1) * lds;  // row k right of the diagonal
        const int length = n - k - 1;
        const double nrm = vectorNorm(length, x, lds);
        // The row is already in tridiagonal form. The exact 0.0 in tau marks a missing reflector,
        // which formTridiagonalBasis skips.
        if (isZero(bits, nrm)) {
            tau[k] = 0.0;
            e[k] = nrm;
            x[0] = nrm;
            continue;
        }
        const double x0 = x[0];
        // beta takes the sign opposite to x0, so x0 - beta adds magnitudes and cannot cancel. For
        // a row (3, 4): nrm 5, beta -5, v = (1, 0.5), tau 1.6, and the row becomes (-5, 0).
        const double beta = x0 >= 0.0 ? -nrm : nrm;
        scaleVector(length - 1, 1.0 / (x0 - beta), x + lds, lds);
        // The leading 1 of v stands in S only while the block is updated; beta replaces it below,
        // and formTridiagonalBasis supplies it again.
        x[0] = 1.0;
        tau[k] = (beta - x0) / beta;

        // T := H T H on the trailing block, H = I - tau v v^T.
        double* t = s + (k + 1) + (k + 1) * lds;
        double* p = work;
        multiplySymmetricMatrixVector(length, t, lds, x, lds, p, 1);
        scaleVector(length, tau[k], p, 1);
        // With p = tau T v, q = p - (tau / 2)(p.v) v turns the two-sided product into the rank-two
        // update T - v q^T - q v^T, done on the upper triangle only.
        const double alpha = -0.5 * tau[k] * dotProduct(length, p, 1, x, lds);
        addScaledVector(length, alpha, x, lds, p, 1);  // p is now q
        for (int j = 0; j < length; ++j)
            for (int i = 0; i <= j; ++i)
                t[i + j * lds] -= x[i * lds] * p[j] + p[i] * x[j * lds];

        e[k] = beta;
        x[0] = beta;
    }
    d[n - 2] = s[(n - 2) + (n - 2) * lds];
    d[n - 1] = s[(n - 1) + (n - 1) * lds];
    e[n - 2] = s[(n - 2) + (n - 1) * lds];
    // The last 2x2 block is tridiagonal as it stands and needs no reflector.
    tau[n - 2] = 0.0;
}

void formTridiagonalBasis(int ldv, int n, const double* s, int lds, const double* tau,
                          double* v, double* work) {
    setIdentityMatrix(v, n, n, ldv);
    // V := V * H_k, last reflector first, so that V = H_(n-3) ... H_0.
    for (int k = n - 3; k >= 0; --k) {
        if (tau[k] == 0.0) continue;
        const int length = n - k - 1;
        // Reflector: 1 at k+1, then the stored elements of row k.
        work[0] = 1.0;
        for (int i = 1; i < length; ++i) work[i] = s[k + (k + 1 + i) * lds];
        for (int r = 0; r < n; ++r) {
            double* row = v + r + (k + 1) * ldv;
            // Multiplying by H from the right changes a row r to r - tau (r.v) v^T, and only from
            // column k+1 on.
            const double factor = tau[k] * dotProduct(length, row, ldv, work, 1);
            addScaledVector(length, -factor, work, 1, row, ldv);
        }
    }
}

bool symmetricTridiagonalEigen(double* e, int n, double* d, double* v, int ldv, double* work,
                               int bits) {
    if (n < 1) return true;
    // The long long factor keeps the product from overflowing int for large n.
    const long long budget = 10LL * n * n;
    long long steps = 0;
    bool converged = true;
    int lo = 0, hi = n - 1;

    for (;;) {
        while (lo < hi && isZero(bits, e[lo])) ++lo;
        while (hi > lo && isZero(bits, e[hi - 1])) --hi;
        // lo only rises and hi only falls, so the active block shrinks until no off-diagonal
        // element is left in it.
        if (lo >= hi) break;

        // Wilkinson shift from the trailing 2x2 block.
        const double a = d[hi - 1], b = d[hi], f = e[hi - 1];
        double x;
        if (a - b == 0.0) {
            x = ((b < 0.0) != (f < 0.0)) ? d[lo] - b - f : d[lo] - b + f;
        } else {
            // The shift is the eigenvalue of the block nearer to b. delta and r are combined with
            // equal signs to avoid cancellation: a = 6, b = 0, f = 4 gives t = 8 and the shift -2,
            // so x is d[lo] + 2.
            const double delta = (a - b) / 2.0;
            const double r = std::hypot(delta, f);
            const double t = a - b < 0.0 ? delta - r : delta + r;
            x = f * f / t + (d[lo] - b);
        }
        double z = e[lo];

        // Chase the bulge from the top of the block down.
        for (int j = lo; j < hi; ++j) {
            if (steps >= budget) {
                converged = false;
                break;
            }
            ++steps;
            const double rho = std::hypot(x, z);
            // There is nothing to rotate here. The next step starts from e[j] with z 0, a rotation
            // with sine 0.
            if (isZero(bits, rho)) {
                if (j > lo) e[j - 1] = 0.0;
                z = 0.0;
                x = e[j];
                continue;
            }
            const double c = x / rho, s = z / rho;
            if (j > lo) e[j - 1] = rho;

            const double mean = (d[j] + d[j + 1]) / 2.0;
            const double half = (d[j] - d[j + 1]) / 2.0;
            const double cos2 = c * c - s * s;
            const double sin2 = 2.0 * c * s;
            const double off = e[j];
            // The 2x2 block is rotated from both sides, written in the double angle; the sum of
            // the two diagonal values is kept.
            d[j] = mean + half * cos2 + off * sin2;
            d[j + 1] = mean - half * cos2 - off * sin2;
            e[j] = off * cos2 - half * sin2;
            if (j + 1 < hi) {
                // The rotation creates an element outside the tridiagonal band, at (j, j+2). The
                // next step, with x = e[j], rotates it away.
                z = s * e[j + 1];
                e[j + 1] = c * e[j + 1];
            }
            applyGivensRotation(n, v + j, ldv, v + j + 1, ldv, c, s);
            x = e[j];
        }
        if (!converged) break;
    }

    // Ascending order (gaps 7, 3, 1), moving the rows of V along.
    static const int kGaps[] = {7, 3, 1};
    // The sort also runs after the budget ran out, so d is ordered even when the answer is false.
    for (int gap : kGaps) {
        if (gap >= n) continue;
        for (int i = gap; i < n; ++i) {
            const double value = d[i];
            // Shifting larger entries up overwrites row i of V, so it waits in work until its
            // place is found.
            copyVector(n, v + i, ldv, work, 1);
            int j = i;
            while (j >= gap && d[j - gap] > value) {
                d[j] = d[j - gap];
                copyVector(n, v + (j - gap), ldv, v + j, ldv);
                j -= gap;
            }
            d[j] = value;
            copyVector(n, work, 1, v + j, ldv);
        }
    }
    return converged;
}

}  // namespace mk
