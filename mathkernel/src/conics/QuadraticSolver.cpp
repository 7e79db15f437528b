#include "conics/QuadraticSolver.h"

#include <cmath>
#include <limits>

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"

namespace mk {

namespace {

constexpr int kNewtonSteps = 200;
constexpr int kNewtonBits = 51;

void setRoot(double* root, double lambda, double mu) {
    root[0] = lambda;
    root[1] = mu;
}

// How far above rounding a spread must lie for the quick test to trust it.
constexpr double kClearSpread = 0x1p-16;

double squaredNorm4(const double* x) {
    return x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
}

// True when three points of 4 coordinates are plainly independent: each
// lies far from the span of the ones before it, relative to their size and
// to the threshold. Then the null-space routine finds rank 3 too (its
// rounding moves those distances by far less), so its result is known
// without running it. False means only that the quick test cannot tell.
bool clearlyIndependent(const double* p, const double* q, const double* r, int bits) {
    double size = std::sqrt(std::fmax(squaredNorm4(p), std::fmax(squaredNorm4(q), squaredNorm4(r))));
    if (!(size < 0x1p500) || !(size > 0x1p-500)) return false;
    // The 2 x 2 minors of p, q and the 3 x 3 minors of p, q, r.
    double pq = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const double m = p[i] * q[j] - p[j] * q[i];
            pq += m * m;
        }
    double pqr = 0.0;
    for (int skip = 0; skip < 4; ++skip) {
        int c[3], n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != skip) c[n++] = i;
        const double m = p[c[0]] * (q[c[1]] * r[c[2]] - q[c[2]] * r[c[1]]) -
                         p[c[1]] * (q[c[0]] * r[c[2]] - q[c[2]] * r[c[0]]) +
                         p[c[2]] * (q[c[0]] * r[c[1]] - q[c[1]] * r[c[0]]);
        pqr += m * m;
    }
    const double d0 = std::sqrt(squaredNorm4(p));
    const double area = std::sqrt(pq);     // d0 d1
    const double volume = std::sqrt(pqr);  // d0 d1 d2
    if (!(d0 >= kClearSpread * size) || !(area >= kClearSpread * size * size) ||
        !(volume >= kClearSpread * size * size * size))
        return false;
    const double floor = std::ldexp(1.0, 16 - bits);
    const double d1 = area / d0, d2 = volume / area;
    return d0 >= floor && d1 >= floor && d2 >= floor && d1 >= kClearSpread * size &&
           d2 >= kClearSpread * size;
}

}  // namespace

bool scaleToUnitExponent(int n, double* x, int stride) {
    int largest = std::numeric_limits<int>::min();
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const double v = x[i * stride];
        if (v == 0.0 || !std::isfinite(v)) continue;
        const int e = binaryExponent(v);
        if (!any || e > largest) largest = e;
        any = true;
    }
    if (!any) return false;
    for (int i = 0; i < n; ++i) x[i * stride] = std::ldexp(x[i * stride], -largest);
    return true;
}

int solveHomogeneousQuadratic(double a, double b, double c, double* root1, double* root2, int bits) {
    if (root1 == nullptr || root2 == nullptr) return -1;
    double v[3] = {a, b, c};
    if (!scaleToUnitExponent(3, v, 1)) return 0;
    a = v[0];
    b = v[1];
    c = v[2];
    const double p = a * c;
    const double q = b * b;
    if (p == 0.0 || binaryExponent(p) < -bits) {
        const bool aZero = toleranceSign(bits, a) == 0;
        const bool cZero = toleranceSign(bits, c) == 0;
        if (!aZero) {
            setRoot(root1, 0.0, 1.0);
            if (b == 0.0) return 1;
            setRoot(root2, 2.0 * b, -a);
            return 2;
        }
        if (!cZero) {
            setRoot(root1, 1.0, 0.0);
            if (b == 0.0) return 1;
            setRoot(root2, -c, 2.0 * b);
            return 2;
        }
        setRoot(root1, 1.0, 0.0);
        setRoot(root2, 0.0, 1.0);
        return 2;
    }
    const double d = b == 0.0 ? 0.0 : -p / q;
    if (b == 0.0 || binaryExponent(d) >= -2) {
        const double disc = q - p;
        const int s = toleranceSign(bits, disc);
        if (s < 0) return 0;
        if (s == 0) {
            setRoot(root1, -b, a);
            return 1;
        }
        const double r = std::sqrt(disc);
        if (compareMagnitudes(a, c) <= 0) {
            setRoot(root1, -b - r, a);
            setRoot(root2, r - b, a);
        } else {
            setRoot(root1, c, -b - r);
            setRoot(root2, c, r - b);
        }
        return 2;
    }
    // P small against B^2: Newton's method on y^2 + 2 B y + P = 0 for the
    // small root y = A lambda / mu, where the closed form would cancel.
    double y = d / 2.0;
    for (int step = 0; step < kNewtonSteps; ++step) {
        const double next = (y * y - p) / (2.0 * (y + b));
        const bool same = compareMagnitudesRelative(next, kNewtonBits, y) == 0;
        y = next;
        if (same) break;
    }
    const double z = p / y;
    if (compareMagnitudes(a, c) <= 0) {
        setRoot(root1, y, a);
        setRoot(root2, z, a);
    } else {
        setRoot(root1, c, y);
        setRoot(root2, c, z);
    }
    return 2;
}

int findCollinearTriple(const double* points, int n, int* i, int* j, int* k, int bits) {
    if (points == nullptr || i == nullptr || j == nullptr || k == nullptr) return -1;
    for (int p = 0; p < n; ++p) {
        for (int q = p + 1; q < n; ++q) {
            for (int r = q + 1; r < n; ++r) {
                if (clearlyIndependent(points + 4 * p, points + 4 * q, points + 4 * r, bits)) continue;
                double rows[12], nullVector[4], work[15];
                copyVector(4, points + 4 * p, 1, rows, 1);
                copyVector(4, points + 4 * q, 1, rows + 4, 1);
                copyVector(4, points + 4 * r, 1, rows + 8, 1);
                if (solveNullSpace(4, rows, 4, nullVector, 1, work, bits) < 3) {
                    *i = p;
                    *j = q;
                    *k = r;
                    return 1;
                }
            }
        }
    }
    return 0;
}

void adjugateSymmetric3(const double* m, double* out) {
    // m(r, c) = m[r + 3c]; only the upper triangle is read.
    const double m00 = m[0], m01 = m[3], m02 = m[6], m11 = m[4], m12 = m[7], m22 = m[8];
    out[0] = m11 * m22 - m12 * m12;
    out[4] = m22 * m00 - m02 * m02;
    out[8] = m11 * m00 - m01 * m01;
    out[3] = m12 * m02 - m22 * m01;
    out[6] = m12 * m01 - m11 * m02;
    out[7] = m02 * m01 - m12 * m00;
}

}  // namespace mk
