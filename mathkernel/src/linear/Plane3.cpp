#include "linear/Plane3.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "linear/Atlases.h"
#include "linear/Line3.h"
#include "reals/Tolerance.h"

namespace mk {
namespace LinearSystems {

namespace {

bool isAtInfinity(const double* point, int bits) {
    return toleranceSign(bits, point[3]) == 0;
}

// The affine edge from a finite point p to q: q/q_w - p/p_w, or q's first
// three coordinates when q is at infinity.
void edgeVector(const double* p, const double* q, int bits, double* e) {
    for (int i = 0; i < 3; ++i) e[i] = isAtInfinity(q, bits) ? q[i] : q[i] / q[3] - p[i] / p[3];
}

}  // namespace

bool Plane3::setCoordinates(const double* n, int bits) {
    double values[4];  // n may be this plane's own coefficients
    std::copy(n, n + 4, values);
    std::copy(values, values + 4, coefficients);  // null values stay stored unscaled
    return normalizeVector(4, values, 1, bits) && setUnitCoordinates(values, bits);
}

bool Plane3::setUnitCoordinates(const double* n, int bits) {
    double values[4];  // n may be this plane's own coefficients
    std::copy(n, n + 4, values);
    std::copy(values, values + 4, coefficients);
    return update(kFrameFromEquation, bits);
}

bool Plane3::setByThreePoints(const double* p0, const double* p1, const double* p2, int bits) {
    double points[3][4];  // the points may be this plane's own basis
    std::copy(p0, p0 + 4, points[0]);
    std::copy(p1, p1 + 4, points[1]);
    std::copy(p2, p2 + 4, points[2]);
    std::copy(&points[0][0], &points[0][0] + 12, &basis[0][0]);
    return update(kFrameFromBasis, bits);
}

bool Plane3::setByLineAndPoint(const Line3& line, const double* point, int bits) {
    return setByThreePoints(point, line.a, line.b, bits);
}

bool Plane3::update(int flags, int bits) {
    bool ok = true;
    if (flags & kBasisFromEquation) ok = basisFromEquation(bits) && ok;
    if (flags & kOrientBasis)
        for (auto& p : basis)
            if (p[3] < 0.0) negateVector(4, p, 1);
    if (flags & kEquationFromBasis) ok = equationFromBasis(bits) && ok;
    if (flags & kPointToWeights) {
        if (!ok || !computePointToWeights(bits)) {
            setIdentityMatrix(&pointToWeights[0][0], 4, 3, 4);
            ok = false;
        }
    }
    if (flags & kRepresentationMaps) computeRepMaps(bits);
    return ok;
}

bool Plane3::basisFromEquation(int bits) {
    const int k = indexOfMaxAbs(4, coefficients, 1);
    const bool ok = toleranceSign(bits, coefficients[k]) != 0;
    // n_k e_j - n_j e_k for j = 3, 0, 1, 2, skipping k.
    static const int order[4] = {3, 0, 1, 2};
    int row = 0;
    for (int j : order) {
        if (j == k) continue;
        double* p = basis[row++];
        std::fill(p, p + 4, 0.0);
        p[j] = coefficients[k];
        p[k] = -coefficients[j];
    }
    return ok;
}

bool Plane3::equationFromBasis(int bits) {
    double n[4];
    double work[4 * 3 + 3];
    if (solveNullSpace(4, &basis[0][0], 4, n, 1, work, bits) != 3) return false;
    // The normal follows the right-hand rule of P0, P1, P2 where the edges
    // from P0 can be formed.
    const bool finite0 = !isAtInfinity(basis[0], bits);
    const bool infinite1 = isAtInfinity(basis[1], bits);
    const bool infinite2 = isAtInfinity(basis[2], bits);
    if (finite0 || (infinite1 && infinite2)) {
        double e1[3], e2[3];
        edgeVector(basis[0], basis[1], bits, e1);
        edgeVector(basis[0], basis[2], bits, e2);
        if (toleranceSign(bits, determinant3(n, 1, e1, 1, e2, 1)) < 0) negateVector(4, n, 1);
    }
    std::copy(n, n + 4, coefficients);
    return true;
}

bool Plane3::computePointToWeights(int bits) {
    // The first three rows of the inverse of [P0 P1 P2 n].
    double lu[16];
    for (int j = 0; j < 3; ++j) std::copy(basis[j], basis[j] + 4, lu + 4 * j);
    std::copy(coefficients, coefficients + 4, lu + 12);
    int pivots[4];
    if (!factorLU(4, 4, lu, 4, pivots, bits)) return false;
    double inverse[16];
    setIdentityMatrix(inverse, 4, 4, 4);
    solveLU('N', 4, lu, 4, 4, pivots, inverse, 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) pointToWeights[i][j] = inverse[i + 4 * j];
    return true;
}

void Plane3::computeRepMaps(int bits) {
    double(&w2r)[3][3] = weightsToRep;
    double(&r2w)[3][3] = repToWeights;
    std::fill(&w2r[0][0], &w2r[0][0] + 9, 0.0);
    std::fill(&r2w[0][0], &r2w[0][0] + 9, 0.0);
    bool infinite[3];
    int infiniteCount = 0;
    for (int i = 0; i < 3; ++i) {
        infinite[i] = isAtInfinity(basis[i], bits);
        if (infinite[i]) ++infiniteCount;
    }
    const auto weight = [&](int i) { return basis[i][3]; };
    const auto length = [&](int i) { return vectorNorm(3, basis[i], 1); };
    const auto divided = [](double x, double y) { return y != 0.0 ? x / y : 0.0; };
    switch (infiniteCount) {
        case 0: {
            // r = (b w1, c w2, a w0 + b w1 + c w2): affine barycentric
            // coordinates with respect to P1 and P2.
            const double a = weight(0), b = weight(1), c = weight(2);
            w2r[0][1] = b;
            w2r[1][2] = c;
            w2r[2][0] = a, w2r[2][1] = b, w2r[2][2] = c;
            // w = (b c (r2 - r0 - r1), a c r0, a b r1)
            r2w[0][0] = -b * c, r2w[0][1] = -b * c, r2w[0][2] = b * c;
            r2w[1][0] = a * c;
            r2w[2][1] = a * b;
            break;
        }
        case 1: {
            // (P_k_w w_k, L w_i, P_j_w w_j + P_k_w w_k) for the infinite P_i.
            const int i = infinite[0] ? 0 : infinite[1] ? 1 : 2;
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            const double l = length(i), cj = weight(j), ck = weight(k);
            w2r[0][k] = ck;
            w2r[1][i] = l;
            w2r[2][j] = cj, w2r[2][k] = ck;
            r2w[i][1] = divided(1.0, l);
            r2w[j][0] = divided(-1.0, cj), r2w[j][2] = divided(1.0, cj);
            r2w[k][0] = divided(1.0, ck);
            break;
        }
        case 2: {
            // (L_j w_j, L_k w_k, P_i_w w_i) for the finite P_i.
            const int i = !infinite[0] ? 0 : !infinite[1] ? 1 : 2;
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            const double lj = length(j), lk = length(k), ci = weight(i);
            w2r[0][j] = lj;
            w2r[1][k] = lk;
            w2r[2][i] = ci;
            r2w[j][0] = divided(1.0, lj);
            r2w[k][1] = divided(1.0, lk);
            r2w[i][2] = divided(1.0, ci);
            break;
        }
        default:
            setIdentityMatrix(&w2r[0][0], 3, 3, 3);
            setIdentityMatrix(&r2w[0][0], 3, 3, 3);
            break;
    }
}

const SurfaceTopology* Plane3::topology() const {
    return planeTopology();
}

bool Plane3::pointFromParameter(int chart, const double* u, const double* v, double* point, int bits) const {
    double w[3];
    if (!planeWeightsFromChart(chart, *u, *v, w)) return false;
    double p[4];
    for (int i = 0; i < 4; ++i) p[i] = w[0] * basis[0][i] + w[1] * basis[1][i] + w[2] * basis[2][i];
    if (!normalizeVector(4, p, 1, bits)) return false;
    std::copy(p, p + 4, point);
    return true;
}

bool Plane3::pointAndPlaneCoordinates(int chart, const double* u, const double* v, double* point,
                                      double* planar, int bits) const {
    double p[4];
    if (!pointFromParameter(chart, u, v, p, bits)) return false;
    // The point seen in the coordinate plane that drops the dominant normal
    // axis.
    const int e = indexOfMaxAbs(3, coefficients, 1);
    if (toleranceSign(bits, coefficients[e]) != 0) {
        planar[0] = p[(e + 1) % 3];
        planar[1] = p[(e + 2) % 3];
        planar[2] = p[3];
    } else {
        planar[0] = *u;
        planar[1] = *v;
        planar[2] = 1.0;
    }
    std::copy(p, p + 4, point);
    return true;
}

bool Plane3::weightsFromPoint(const double* point, double* weights, int bits) const {
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = dotProduct(4, pointToWeights[i], 1, point, 1);
    if (!normalizeVector(3, w, 1, bits)) return false;
    std::copy(w, w + 3, weights);
    return true;
}

bool Plane3::parameterFromPoint(const double* point, int* chart, double* u, double* v, int bits) const {
    double w[3];
    return weightsFromPoint(point, w, bits) && planeChartFromWeights(w, chart, u, v, bits);
}

}  // namespace LinearSystems
}  // namespace mk
