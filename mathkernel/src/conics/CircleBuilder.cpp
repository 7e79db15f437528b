/*
 * Builds circles in space from three points or from a point and an axis, and marks the arc between
 * given points on such a curve. Both builders reduce the circle to three control vectors: the two
 * ends of a diameter with weight 1, and a perpendicular direction as long as the radius with
 * weight 0. These become five points, from which the conic is set. Collinear points or an axis at
 * infinity lead to a double line of kind 2, whose frame is filled in directly. The work is done on
 * a copy of the caller's conic, which is assigned only after the last step that can fail.
 */
#include "conics/CircleBuilder.h"

#include <cmath>
#include <utility>

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"

namespace mk {
namespace QuadraticSystems {

namespace {

// Rejects NaN and infinite coordinates only; a point at infinity, with weight 0, passes here and
// is left to dehomogenize.
bool isFinitePoint(const double* p) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}

// The coordinate axis along which d has a component of least magnitude
// (the earlier axis on a tie).
int leastAxis(const double* d) {
    if (compareMagnitudes(d[0], d[1]) >= 0 && compareMagnitudes(d[0], d[2]) >= 0) return 0;
    if (compareMagnitudes(d[1], d[2]) >= 0) return 1;
    return 2;
}

bool doubleLine(const double* u1, const double* u2, const LinearSystems::Plane3* reference, Conic3& conic,
                int bits) {
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = u2[i] - u1[i];
    // Starting from a copy keeps the caller's conic intact if update fails, and carries over
    // whatever is not set here. That includes the normal when there is no reference or its normal
    // cannot be normalized.
    Conic3 result(conic);
    copyVector(4, u1, 1, result.frame[0], 1);
    copyVector(4, u2, 1, result.frame[1], 1);
    for (int i = 0; i < 4; ++i) result.frame[2][i] = 0.0;
    result.frame[2][leastAxis(d)] = 1.0;
    result.kind = 2;
    if (reference != nullptr) {
        double n[3];
        copyVector(3, reference->coefficients, 1, n, 1);
        if (normalizeVector(3, n, 1, bits)) copyVector(3, n, 1, result.normal, 1);
    }
    if (!result.update(bits)) return false;
    conic = result;
    return true;
}

// O solving the two bisector planes of P1P2 and P1P3, the plane n and w = 1.
bool circumcentre(const double* p1, const double* p2, const double* p3, const double* n, double* o,
                  int bits) {
    double a[16], norms[3];
    const double* p[3] = {p1, p2, p3};
    // A point o equally far from p1 and q satisfies (q - p1)·o = (|q|² - |p1|²)/2, which is linear
    // in o. The points must be affine with weight 1, since only three coordinates enter. For (0,
    // 0, 0), (2, 0, 0) and (0, 2, 0) the rows read 2x = 2 and 2y = 2; with the plane z = 0 the
    // centre is (1, 1, 0).
    for (int k = 0; k < 3; ++k) norms[k] = dotProduct(3, p[k], 1, p[k], 1);
    for (int k = 0; k < 2; ++k) {
        const double* q = p[k + 1];
        // The matrix is stored by columns: a[k + 4 * i] is row k, column i.
        for (int i = 0; i < 3; ++i) a[k + 4 * i] = q[i] - p1[i];
        a[k + 12] = 0.0;
        o[k] = (norms[k + 1] - norms[0]) / 2.0;
    }
    for (int i = 0; i < 4; ++i) a[2 + 4 * i] = n[i];
    o[2] = 0.0;
    for (int i = 0; i < 3; ++i) a[3 + 4 * i] = 0.0;
    a[15] = 1.0;
    o[3] = 1.0;
    int pivots[4];
    if (!factorLU(4, 4, a, 4, pivots, bits)) return false;
    // o holds the right-hand side on entry and the solution afterwards, so it must be complete
    // before this call.
    solveLU('N', 1, a, 4, 4, pivots, o, 4);
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(o[i])) return false;
    return true;
}

}  // namespace

bool circleByThreePoints(const double* p1, const double* p2, const double* p3,
                         const LinearSystems::Plane3* reference, Conic3& conic, int bits) {
    if (!isFinitePoint(p1) || !isFinitePoint(p2) || !isFinitePoint(p3)) return false;
    if (areProportional(4, p1, 1, p2, 1, bits) || areProportional(4, p1, 1, p3, 1, bits) ||
        areProportional(4, p2, 1, p3, 1, bits))
        return false;
    double unit[3][4], affine[3][4];
    const double* p[3] = {p1, p2, p3};
    for (int k = 0; k < 3; ++k) {
        // The unit vectors serve the double line, the affine ones the distances. Normalizing
        // before dehomogenize makes the test of the weight independent of how the caller scaled
        // the point.
        copyVector(4, p[k], 1, unit[k], 1);
        if (!normalizeVector(4, unit[k], 1, bits)) return false;
        copyVector(4, unit[k], 1, affine[k], 1);
        if (!dehomogenize(4, affine[k], 1, bits)) return false;
    }
    double rows[12], work[15], n[4];
    for (int k = 0; k < 3; ++k) copyVector(4, affine[k], 1, rows + 4 * k, 1);
    // Three points off a common line give rank 3, and n is the plane through them. Collinear
    // points give rank 2: (0,0,0,1), (1,0,0,1) and (2,0,0,1) are dependent, as the third is twice
    // the second minus the first.
    const int rank = solveNullSpace(4, rows, 4, n, 1, work, bits);
    if (rank < 2) return false;
    if (rank == 2) return doubleLine(unit[0], unit[1], reference, conic, bits);

    double e1[3], e2[3], cross[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = affine[1][i] - affine[0][i];
        e2[i] = affine[2][i] - affine[0][i];
    }
    crossProduct3(e1, 1, e2, 1, cross, 1);
    const double side = dotProduct(3, n, 1, cross, 1);
    // The null vector has an arbitrary sign. It is turned to the side of e1 × e2, so that P1, P2,
    // P3 run counterclockwise around it; negating all four coefficients leaves the plane the same.
    if (side < 0.0 && toleranceSign(bits, side) != 0) negateVector(4, n, 1);
    double o[4];
    if (!circumcentre(affine[0], affine[1], affine[2], n, o, bits)) return false;
    double radial[3];
    for (int i = 0; i < 3; ++i) radial[i] = o[i] - affine[0][i];
    const double r = vectorNorm(3, radial, 1);

    double vectors[12];
    copyVector(4, affine[0], 1, vectors, 1);
    for (int i = 0; i < 3; ++i) vectors[4 + i] = 2.0 * o[i] - affine[0][i];
    vectors[7] = 1.0;
    double* x2 = vectors + 8;
    crossProduct3(n, 1, radial, 1, x2, 1);
    if (!normalizeVector(3, x2, 1, bits)) return false;
    // The length r puts the centre plus x2 on the circle. With centre (1, 1, 0), P1 at the origin
    // and n = (0, 0, 1), x2 is (-1, 1, 0) and the sum is (0, 2, 0), at distance √2 like P1.
    scaleVector(3, r, x2, 1);
    x2[3] = 0.0;

    Conic3 result(conic);
    if (reference != nullptr) {
        double nu[3], turn[3];
        copyVector(3, reference->coefficients, 1, nu, 1);
        crossProduct3(nu, 1, radial, 1, turn, 1);
        // Reversing x2 reverses the sense in which the circle is run through. Only the sign of the
        // product counts, so nu need not be normalized yet.
        if (dotProduct(3, turn, 1, x2, 1) < 0.0) negateVector(3, x2, 1);
        if (!normalizeVector(3, nu, 1, bits)) return false;
        copyVector(3, nu, 1, result.normal, 1);
    } else {
        double m[3];
        // Since x2 is n × radial up to a positive factor, radial × x2 points along n again, so the
        // normal follows the order of the points.
        crossProduct3(radial, 1, x2, 1, m, 1);
        if (!normalizeVector(3, m, 1, bits)) return false;
        copyVector(3, m, 1, result.normal, 1);
    }
    double points[20];
    if (!fivePointsFromControlVectors(vectors, points, bits)) return false;
    if (result.setByFivePoints(points, bits) < 0) return false;
    conic = result;
    return true;
}

bool circleAroundAxis(const LinearSystems::Line3& l, const double* point, Conic3& conic, int bits) {
    if (!isFinitePoint(point)) return false;
    for (int i = 0; i < 6; ++i)
        if (!std::isfinite(l.pluecker[i])) return false;
    double q[4];
    copyVector(4, point, 1, q, 1);
    if (!dehomogenize(4, q, 1, bits)) return false;
    Conic3 work(conic);
    double u[3];
    copyVector(3, l.d(), 1, u, 1);
    if (!normalizeVector(3, u, 1, bits)) {
        // As in doubleLine, the first two rows span the line: the moment as a direction of weight
        // 0, and the point.
        copyVector(3, l.m(), 1, work.frame[0], 1);
        work.frame[0][3] = 0.0;
        copyVector(4, point, 1, work.frame[1], 1);
        copyVector(4, l.a, 1, work.frame[2], 1);
        work.kind = 2;
        if (!work.update(bits)) return false;
        conic = work;
        return true;
    }
    double o[4];
    // This row of the Plücker matrix is a point of the axis whose weight is, up to sign, the
    // chosen component of the direction. Taking the largest component keeps the divisor in
    // dehomogenize away from zero.
    pluckerMatrixRow(o, l.d(), indexOfMaxAbs(3, u, 1), l.m());
    if (!dehomogenize(4, o, 1, bits)) return false;
    double qo[3];
    for (int i = 0; i < 3; ++i) qo[i] = q[i] - o[i];
    const double along = dotProduct(3, u, 1, qo, 1);
    double c[3], r[3];
    for (int i = 0; i < 3; ++i) {
        // c is the foot of the perpendicular from q to the axis. For the z axis, o = (0, 0, 0) and
        // q = (3, 4, 5), along is 5, c is (0, 0, 5) and r is (3, 4, 0).
        c[i] = o[i] + along * u[i];
        r[i] = q[i] - c[i];
    }
    double vectors[12], points[20];
    for (int i = 0; i < 3; ++i) {
        vectors[i] = 2.0 * c[i] - q[i];
        vectors[4 + i] = q[i];
    }
    vectors[3] = vectors[7] = 1.0;
    // u has unit length and is perpendicular to r, so the product already has the radius as its
    // length and needs no scaling.
    crossProduct3(r, 1, u, 1, vectors + 8, 1);
    vectors[11] = 0.0;
    for (int i = 0; i < 3; ++i) work.normal[i] = -u[i];
    if (!fivePointsFromControlVectors(vectors, points, bits)) return false;
    if (work.setByFivePoints(points, bits) < 0) return false;
    conic = work;
    return true;
}

// The arc of the circle (or the piece of the double line) from A to B that
// contains C, the three given by their (chart, t); the two charts of a pair
// (0 and 1, 6 and 7) run into each other at t = 1.
void fillCircleArc(CurveSubset& subset, const int* chart, const double* t, int bits) {
    subset.fill(false);
    if (chart[0] == chart[1]) {
        const int c = chart[0];
        double lo = t[0], hi = t[1];
        if (compareRelative(lo, hi, bits) > 0) std::swap(lo, hi);
        // If C is not strictly between A and B in their own chart, the arc is the long way round:
        // from hi to the end, through the whole partner chart, and from the start to lo. The
        // partner differs in the lowest bit: 0 and 1, 6 and 7.
        if (chart[2] == c && compareRelative(lo, t[2], bits) < 0 && compareRelative(t[2], hi, bits) < 0) {
            subset.addInterval(c, lo, hi, bits);
        } else {
            subset.addInterval(c, hi, 1.0, bits);
            subset.addInterval(c % 2 == 0 ? c + 1 : c - 1, -1.0, 1.0, bits);
            subset.addInterval(c, -1.0, lo, bits);
        }
        return;
    }
    // With A and B in different charts the arc leaves A either upwards or downwards, and C
    // decides. For A at (0, 0.2) and B at (1, 0.3), C at (0, 0.6) gives [0.2, 1] and [-1, 0.3]; C
    // at (1, 0.8) gives [-1, 0.2] and [0.3, 1].
    const bool forward = (chart[2] == chart[0] && compareRelative(t[2], t[0], bits) > 0) ||
                         (chart[2] == chart[1] && compareRelative(t[1], t[2], bits) > 0);
    if (forward) {
        subset.addInterval(chart[0], t[0], 1.0, bits);
        subset.addInterval(chart[1], -1.0, t[1], bits);
    } else {
        subset.addInterval(chart[0], -1.0, t[0], bits);
        subset.addInterval(chart[1], t[1], 1.0, bits);
    }
}

}  // namespace QuadraticSystems
}  // namespace mk
