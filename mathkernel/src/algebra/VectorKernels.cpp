// Vector kernels on strided arrays of double. Loops are unrolled by four;
// sums are accumulated in index order.
#include "algebra/DenseAlgebra.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace mk {

// Each element travels as a 64-bit integer word, not as a floating-point value, so its bit pattern
// arrives unchanged, including the sign of -0 and the payload of a NaN.
void copyVectorRaw(int n, const double* x, int sx, double* y, int sy) {
    for (int i = 0; i < n; ++i) {
        std::uint64_t word;
        std::memcpy(&word, &x[i * sx], sizeof word);
        std::memcpy(&y[i * sy], &word, sizeof word);
    }
}

void swapVectors(int n, double* x, int sx, double* y, int sy) {
    for (int i = 0; i < n; ++i) {
        const double t = x[i * sx];
        x[i * sx] = y[i * sy];
        y[i * sy] = t;
    }
}

// The remainder loop goes on from the i that the blocks left behind: for n = 7 one block handles 0
// to 3 and the last loop 4 to 6.
void subtractVector(int n, const double* x, int sx, double* y, int sy) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        y[i * sy] -= x[i * sx];
        y[(i + 1) * sy] -= x[(i + 1) * sx];
        y[(i + 2) * sy] -= x[(i + 2) * sx];
        y[(i + 3) * sy] -= x[(i + 3) * sx];
    }
    for (; i < n; ++i) y[i * sy] -= x[i * sx];
}

void negateVector(int n, double* x, int sx) {
    for (int i = 0; i < n; ++i) x[i * sx] = -x[i * sx];
}

// For (3e200, 4e200) the squares overflow; divided by 4e200 they become 0.75 and 1, the sum is
// 1.5625, its root 1.25, and the result 5e200. At least one coordinate must be nonzero, because
// largest is the divisor.
double vectorNormRescaled(int n, const double* x, int sx, double norm) {
    // The sum of squares overflowed (or a coordinate is not finite): divide
    // by the largest magnitude first, so every finite vector has a norm.
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = std::fabs(x[i * sx]);
        if (!(v <= largest)) largest = v;  // NaN wins and stays
    }
    // With an infinite largest the quotients would be inf/inf, so the norm the caller passed in is
    // handed back instead.
    if (!std::isfinite(largest)) return norm;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = x[i * sx] / largest;
        sum += v * v;
    }
    return largest * std::sqrt(sum);
}

// The strict comparison keeps the earliest index on a tie: (-3, 3, 2) gives 0. An empty vector
// also gives 0, so a caller must not take the answer as proof that an element exists.
int indexOfMaxAbs(int n, const double* x, int sx) {
    int best = 0;
    double largest = n > 0 ? std::fabs(x[0]) : 0.0;
    for (int i = 1; i < n; ++i) {
        const double v = std::fabs(x[i * sx]);
        if (v > largest) {
            largest = v;
            best = i;
        }
    }
    return best;
}

void applyGivensRotation(int n, double* x, int sx, double* y, int sy, double c, double s) {
    for (int i = 0; i < n; ++i) {
        const double xi = x[i * sx];
        const double yi = y[i * sy];
        x[i * sx] = c * xi + s * yi;
        y[i * sy] = c * yi - s * xi;
    }
}

double determinant3(const double* a, int sa, const double* b, int sb, const double* c, int sc) {
    const double a0 = a[0], a1 = a[sa], a2 = a[2 * sa];
    const double b0 = b[0], b1 = b[sb], b2 = b[2 * sb];
    const double c0 = c[0], c1 = c[sc], c2 = c[2 * sc];
    double det = a0 * b1 * c2;
    det += a1 * b2 * c0;
    det += a2 * b0 * c1;
    det -= a0 * b2 * c1;
    det -= a1 * b0 * c2;
    det -= a2 * b1 * c0;
    return det;
}

}  // namespace mk
