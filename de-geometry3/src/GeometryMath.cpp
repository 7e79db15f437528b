/*
 * Provides small vector operations on plain doubles and builds an orthonormal basis by Householder
 * reflections. Lengths and homogeneous weights below 2^-40 are treated as zero, while the basis
 * uses a threshold relative to its longest input.
 */
#include "GeometryMath.h"

#include <cmath>

namespace de {

bool dehomogenize(double point[4]) {
    const double w = point[3];
    if (!std::isfinite(w) || std::fabs(w) < std::ldexp(1.0, -40)) return false;
    // The quotients are collected separately so that an overflow in a later coordinate leaves the
    // caller's array untouched. (2, 4, 6, 2) becomes (1, 2, 3, 1).
    double affine[3];
    for (int i = 0; i < 3; ++i) {
        affine[i] = point[i] / w;
        if (!std::isfinite(affine[i])) return false;
    }
    for (int i = 0; i < 3; ++i) point[i] = affine[i];
    point[3] = 1.0;
    return true;
}

double dot3(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double distance3(const double a[3], const double b[3]) {
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    return std::sqrt(dot3(d, d));
}

bool normalize3(double v[3]) {
    const double length = std::sqrt(dot3(v, v));
    if (!std::isfinite(length) || length < std::ldexp(1.0, -40)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return true;
}

int householderRankAndBasis(int count, const double (*vectors)[3], double basis[3][3], double threshold) {
    // a holds the vectors as columns; q accumulates the reflections.
    double a[3][8] = {};
    // The work array has eight columns; further vectors are ignored.
    if (count > 8) count = 8;
    double scale = 0.0;
    for (int j = 0; j < count; ++j) {
        double n = 0.0;
        for (int i = 0; i < 3; ++i) {
            a[i][j] = vectors[j][i];
            n += vectors[j][i] * vectors[j][i];
        }
        if (std::sqrt(n) > scale) scale = std::sqrt(n);
    }
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) basis[i][k] = i == k ? 1.0 : 0.0;
    int rank = 0;
    for (int j = 0; j < count && rank < 3; ++j) {
        double norm = 0.0;
        for (int i = rank; i < 3; ++i) norm += a[i][j] * a[i][j];
        norm = std::sqrt(norm);
        // A skipped column does not advance rank, so the next one is tested against the same
        // remaining rows. The negated comparison also skips NaN.
        if (!(norm > threshold * scale) || norm == 0.0) continue;
        // v = x + sign(x0) |x| e0, reflection H = I - 2 v v^T / v^T v.
        double v[3] = {0.0, 0.0, 0.0};
        for (int i = rank; i < 3; ++i) v[i] = a[i][j];
        // Matching the sign avoids cancellation. For (3, 4, 0) the norm is 5 and v is (8, 4, 0);
        // the reflection turns the column into (-5, 0, 0), and the first basis column becomes
        // (-0.6, -0.8, 0), so basis columns may point opposite to their inputs.
        v[rank] += a[rank][j] >= 0.0 ? norm : -norm;
        double vv = 0.0;
        for (int i = rank; i < 3; ++i) vv += v[i] * v[i];
        if (vv == 0.0) continue;
        for (int c = j; c < count; ++c) {
            double d = 0.0;
            for (int i = rank; i < 3; ++i) d += v[i] * a[i][c];
            const double f = 2.0 * d / vv;
            for (int i = rank; i < 3; ++i) a[i][c] -= f * v[i];
        }
        // basis := basis * H (H is symmetric).
        for (int r = 0; r < 3; ++r) {
            double d = 0.0;
            for (int i = rank; i < 3; ++i) d += basis[r][i] * v[i];
            const double f = 2.0 * d / vv;
            for (int i = rank; i < 3; ++i) basis[r][i] -= f * v[i];
        }
        ++rank;
    }
    return rank;
}

}  // namespace de
