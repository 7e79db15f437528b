#include "linear/Plane3.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "algebra/DenseAlgebra.h"
#include "linear/Atlases.h"
#include "linear/DenseSlots.h"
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
void edgeVector(const double* p, const double* q, bool qAtInfinity, double* e) {
    for (int i = 0; i < 3; ++i) e[i] = qAtInfinity ? q[i] : q[i] / q[3] - p[i] / p[3];
}

// The vector c with c . x = det[a; b; c_; x] for every x: orthogonal to a,
// b and c_, its length the 3-volume they span.
inline void orthogonalToThree(const double* a, const double* b, const double* c, double* out) {
    // The 2 x 2 minors of the rows a and b.
    const double m01 = a[0] * b[1] - a[1] * b[0], m02 = a[0] * b[2] - a[2] * b[0];
    const double m03 = a[0] * b[3] - a[3] * b[0], m12 = a[1] * b[2] - a[2] * b[1];
    const double m13 = a[1] * b[3] - a[3] * b[1], m23 = a[2] * b[3] - a[3] * b[2];
    out[0] = -(c[1] * m23 - c[2] * m13 + c[3] * m12);
    out[1] = c[0] * m23 - c[2] * m03 + c[3] * m02;
    out[2] = -(c[0] * m13 - c[1] * m03 + c[3] * m01);
    out[3] = c[0] * m12 - c[1] * m02 + c[2] * m01;
}

double squaredLength(const double* v) {
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3];
}

// The closed forms below are taken only well away from the tolerance of
// the factorisations they stand for, so that both decide alike: a margin of
// 2^8 over the smallest non-zero value.
double closedFormFloor(int bits) {
    return powerOfTwo(8 - bits);
}

// The right-hand orientation of P0, P1, P2 for the normal n: the sign of
// det(n, P1 - P0, P2 - P0), 0 where it cannot be formed or is tolerance
// zero.
// Whether the edges from P0 that the orientation reads can be formed: P0
// finite, or P0, P1 and P2 all at infinity.
bool orientationFormable(const double (&basis)[3][4], int bits) {
    return !isAtInfinity(basis[0], bits) || (isAtInfinity(basis[1], bits) && isAtInfinity(basis[2], bits));
}

int rightHandSign(const double (&basis)[3][4], const double* n, int bits) {
    const bool infinite1 = isAtInfinity(basis[1], bits);
    const bool infinite2 = isAtInfinity(basis[2], bits);
    if (!orientationFormable(basis, bits)) return 0;
    double e1[3], e2[3];
    edgeVector(basis[0], basis[1], infinite1, e1);
    edgeVector(basis[0], basis[2], infinite2, e2);
    return toleranceSign(bits, determinant3(n, 1, e1, 1, e2, 1));
}

}  // namespace

// Plane3 is final: every size asked is its own.
void* Plane3::operator new(std::size_t) {
    return denseSlotsOf<Plane3>().allocate();
}

void Plane3::operator delete(void* plane, std::size_t) noexcept {
    denseSlotsOf<Plane3>().release(plane);
}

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

namespace {

// One step of the Householder null-space solve (as solveNullSpace takes it)
// on the column x of `length` entries, nrm its norm; false where the general
// solve would skip the step or leave no reflector.
inline bool householderStepOfNorm(double* x, int length, double nrm, double& tau, int bits) {
    if (toleranceSign(bits, nrm) == 0) return false;
    const double x0 = x[0];
    const double beta = x0 >= 0.0 ? -nrm : nrm;
    tau = 1.0 - x0 / beta;
    scaleVector(length - 1, 1.0 / (x0 - beta), x + 1, 1);
    if (!(tau != 0.0)) return false;
    x[0] = beta;
    return true;
}

inline bool householderStep(double* x, int length, double& tau, int bits) {
    return householderStepOfNorm(x, length, vectorNorm(length, x, 1), tau, bits);
}

// x := H x for the reflector of tau and the `count` entries below its head.
inline void householderReflect(double tau, int count, const double* below, double* x) {
    const double dot = x[0] + dotProduct(count, below, 1, x + 1, 1);
    const double factor = tau * dot;
    x[0] -= factor;
    addScaledVector(count, -factor, below, 1, x + 1, 1);
}

}  // namespace

bool Plane3::setByDirectionsAndPoint(const double* d1, const double* d2, const double* point, int bits) {
    // The arguments may be this plane's own fields.
    const double e1[3] = {d1[0], d1[1], d1[2]}, e2[3] = {d2[0], d2[1], d2[2]};
    const double c[3] = {point[0], point[1], point[2]};
    DirectionsAndPointStart start;
    startByDirectionsAndPoint(e1, c, bits, start);
    return finishByDirectionsAndPoint(start, e1, e2, c, bits);
}

// P0 = (d1, 0), P1 = (d2, 0) and P2 = (point, 1): P0 and P1 at infinity and
// P2 finite, the refresh keeps the basis as it is (no weight below zero),
// takes the equation from the null-space solve (no orientation can be
// formed) and the representation maps of two infinite points. Anything
// else goes the general way. The first reflector and its image of P2 need
// neither d2 nor anything written: this half.
void Plane3::startByDirectionsAndPoint(const double* d1, const double* point, int bits,
                                       DirectionsAndPointStart& start) {
    start.usual = false;
    if (toleranceSign(bits, 1.0) == 0) return;
    double* a0 = start.a0;
    double* a2 = start.a2;
    a0[0] = d1[0], a0[1] = d1[1], a0[2] = d1[2], a0[3] = 0.0;
    a2[0] = point[0], a2[1] = point[1], a2[2] = point[2], a2[3] = 1.0;
    // The length the representation maps take; the first step's norm is
    // the same sum with 0 * 0 added, which leaves it as it is (a sum of
    // squares is never -0), so it is taken from it when no rescaling was
    // needed.
    const double sum = dotProduct(3, a0, 1, a0, 1);
    const double l0 = std::sqrt(sum);
    start.l0 = l0 <= std::numeric_limits<double>::max() ? l0 : vectorNormRescaled(3, a0, 1, l0);
    start.r0 = start.l0 != 0.0 ? 1.0 / start.l0 : 0.0;
    const bool stepped = l0 <= std::numeric_limits<double>::max()
                             ? householderStepOfNorm(a0, 4, l0, start.tau0, bits)
                             : householderStep(a0, 4, start.tau0, bits);
    if (!stepped) return;
    householderReflect(start.tau0, 3, a0 + 1, a2);
    start.usual = true;
}

bool Plane3::finishByDirectionsAndPoint(const DirectionsAndPointStart& start, const double* d1, const double* d2,
                                        const double* point, int bits) {
    const double p1[4] = {d2[0], d2[1], d2[2], 0.0};
    const auto general = [&] {
        const double p0[4] = {d1[0], d1[1], d1[2], 0.0};
        const double p2[4] = {point[0], point[1], point[2], 1.0};
        return setByThreePoints(p0, p1, p2, bits);
    };
    if (!start.usual) return general();
    const double l1 = vectorNorm(3, p1, 1);
    const double r1 = l1 != 0.0 ? 1.0 / l1 : 0.0;

    // The Householder null vector of the three points, as solveNullSpace
    // computes it: the same operations in the same order, on registers.
    double a1[4], a2[4];
    std::copy(p1, p1 + 4, a1);
    std::copy(start.a2, start.a2 + 4, a2);
    const double* a0 = start.a0;
    const double tau0 = start.tau0;
    double tau1, tau2;
    householderReflect(tau0, 3, a0 + 1, a1);
    if (!householderStep(a1 + 1, 3, tau1, bits)) return general();
    householderReflect(tau1, 2, a1 + 2, a2 + 1);
    if (!householderStep(a2 + 2, 2, tau2, bits)) return general();
    double n[4] = {0.0, 0.0, 0.0, 1.0};
    householderReflect(tau2, 1, a2 + 3, n + 2);
    householderReflect(tau1, 2, a1 + 2, n + 1);
    householderReflect(tau0, 3, a0 + 1, n);

    basis[0][0] = d1[0], basis[0][1] = d1[1], basis[0][2] = d1[2], basis[0][3] = 0.0;
    std::copy(p1, p1 + 4, basis[1]);
    basis[2][0] = point[0], basis[2][1] = point[1], basis[2][2] = point[2], basis[2][3] = 1.0;
    std::copy(n, n + 4, coefficients);
    const bool ok = computePointToWeights(bits);
    if (!ok) setIdentityMatrix(&pointToWeights[0][0], 4, 3, 4);
    // computeRepMaps with P0 and P1 infinite and P2 finite.
    std::fill(&weightsToRep[0][0], &weightsToRep[0][0] + 9, 0.0);
    std::fill(&repToWeights[0][0], &repToWeights[0][0] + 9, 0.0);
    weightsToRep[0][0] = start.l0;
    weightsToRep[1][1] = l1;
    weightsToRep[2][2] = 1.0;
    repToWeights[0][0] = start.r0;
    repToWeights[1][1] = r1;
    repToWeights[2][2] = 1.0;
    return ok;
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
    // The closed form needs the orientation of P0, P1, P2, which a finite
    // P2 after an infinite P0 (the frame of a polygon) never gives: the
    // solve decides at once there.
    const bool formable = orientationFormable(basis, bits);
    if (!formable || !closedFormEquation(n, bits)) {
        double work[4 * 3 + 3];
        if (solveNullSpace(4, &basis[0][0], 4, n, 1, work, bits) != 3) return false;
        // The normal follows the right-hand rule of P0, P1, P2 where the
        // edges from P0 can be formed.
        if (formable && rightHandSign(basis, n, bits) < 0) negateVector(4, n, 1);
    }
    std::copy(n, n + 4, coefficients);
    return true;
}

// The unit normal as the vector orthogonal to P0, P1, P2, when they span
// their plane well enough that the null-space solve finds rank 3 too (each
// diagonal entry of its R is at least the span's volume over the norms of
// the two other points) and the orientation is definite; false otherwise.
bool Plane3::closedFormEquation(double* n, int bits) const {
    orthogonalToThree(basis[0], basis[1], basis[2], n);
    // Squared lengths: an overflow or a NaN fails the test, and the solve
    // decides.
    const double s0 = squaredLength(basis[0]), s1 = squaredLength(basis[1]), s2 = squaredLength(basis[2]);
    const double floor = closedFormFloor(bits);
    if (!(squaredLength(n) >= floor * floor * std::max({s1 * s2, s0 * s2, s0 * s1}))) return false;
    if (!normalizeVector(4, n, 1, bits)) return false;
    const int sign = rightHandSign(basis, n, bits);
    if (sign == 0) return false;
    if (sign < 0) negateVector(4, n, 1);
    return true;
}

bool Plane3::computePointToWeights(int bits) {
    if (closedFormPointToWeights(bits)) return true;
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

// Row i of the inverse of [P0 P1 P2 n] is orthogonal to n and to the two
// other points, and gives 1 on P_i. Taken when the determinant is far enough
// from zero that the LU factorisation finds every pivot non-zero (with
// partial pivoting a pivot is at most 2^i times the largest entry).
bool Plane3::closedFormPointToWeights(int bits) {
    // The largest magnitude of the entries (a NaN passed over, as by
    // std::max after a number), column by column and then across: four
    // short chains of comparisons side by side instead of one long one.
    double columnLargest[4];
    for (int j = 0; j < 4; ++j) {
        double m = 0.0;
        for (const double x : {coefficients[j], basis[0][j], basis[1][j], basis[2][j]}) {
            const double magnitude = std::fabs(x);
            if (m < magnitude) m = magnitude;
        }
        columnLargest[j] = m;
    }
    const double largest =
        std::max(std::max(columnLargest[0], columnLargest[1]), std::max(columnLargest[2], columnLargest[3]));
    double rows[3][4];
    orthogonalToThree(basis[1], basis[2], coefficients, rows[0]);
    orthogonalToThree(basis[2], basis[0], coefficients, rows[1]);
    orthogonalToThree(basis[0], basis[1], coefficients, rows[2]);
    const double det = dotProduct(4, rows[0], 1, basis[0], 1);
    if (!(std::fabs(det) >= closedFormFloor(bits) * largest * largest * largest)) return false;
    for (int i = 0; i < 3; ++i) {
        const double onOwn = dotProduct(4, rows[i], 1, basis[i], 1);
        if (onOwn == 0.0) return false;
        for (int j = 0; j < 4; ++j) pointToWeights[i][j] = rows[i][j] / onOwn;
    }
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
