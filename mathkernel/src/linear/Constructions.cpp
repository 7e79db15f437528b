/*
 * Builds points, lines and planes from one another in homogeneous coordinates, where a weight near
 * zero marks a direction rather than a place. The join and meet forms turn null on degenerate
 * input, so failure is found by testing a norm or a rank against the threshold that bits selects.
 * Line and plane results are prepared in a copy of the output object and assigned last, which
 * keeps the output intact on failure and lets inputs point into it. The larger constructions chain
 * the smaller ones, as the bisector plane does with chords, joins and perpendiculars.
 */
#include "linear/Constructions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"

namespace mk {

namespace {

// The test sees only bits and the value, so its outcome depends on how the caller scaled the
// value.
bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

bool isNull(int n, const double* x, int bits) {
    return isZero(bits, vectorNorm(n, x, 1));
}

// The point where a line (d, m) meets a plane (n, delta):
// (delta d + m x n, -d.n).
void meetLineWithPlane(const double* d, const double* m, const double* plane, double* point) {
    double mn[3];
    crossProduct3(m, 1, plane, 1, mn, 1);
    for (int i = 0; i < 3; ++i) point[i] = plane[3] * d[i] + mn[i];
    point[3] = -dotProduct(3, d, 1, plane, 1);
}

// Stores a unit point of `size` coordinates.
bool storeNormalized(int size, double* values, double* point, int bits) {
    // Scaling happens in place on the caller's scratch array; point is written only after it
    // succeeds.
    if (!normalizeVector(size, values, 1, bits)) return false;
    std::copy(values, values + size, point);
    return true;
}

// The common point of two lines: the meet of the second with the planes
// joining the first to the four unit points, the meet of largest norm.
bool commonPointOfLines(const Line3& first, const Line3& second, double* point, int bits) {
    double best[4] = {};
    double bestNorm = 0.0;
    bool found = false;
    for (int i = 0; i < 4; ++i) {
        double unit[4] = {};
        unit[i] = 1.0;
        double plane[4], meet[4];
        joinLineAndPoint(plane, unit, first.d(), first.m());
        meetLineWithPlane(second.d(), second.m(), plane, meet);
        const double norm = vectorNorm(4, meet, 1);
        // The meet is null when the unit point lies on the first line or the second line lies in
        // the joining plane. For the x axis, d = (1, 0, 0) and m = 0, and the y axis, d = (0, 1,
        // 0) and m = 0, only the unit point (0, 0, 1, 0) survives: its plane is (0, -1, 0, 0) and
        // the meet (0, 0, 0, 1), the origin.
        if (isZero(bits, norm)) continue;
        if (!found || norm > bestNorm) {
            std::copy(meet, meet + 4, best);
            bestNorm = norm;
            found = true;
        }
    }
    // Equal lines leave no candidate and fail. Skew lines can still give a point, one on the
    // second line only, so the caller must know that the lines are coplanar.
    return found && storeNormalized(4, best, point, bits);
}

}  // namespace

// ---- Incidence forms ----

void joinPlane3(const Line3& line, const double* point, double* plane) {
    joinLineAndPoint(plane, point, line.d(), line.m());
}

void meetPoint3(const Line3& line, const Plane3& plane, double* point) {
    meetLineWithPlane(line.d(), line.m(), plane.coefficients, point);
}

// For the x axis, d = (1, 0, 0) and m = 0, and the parallel to the y axis through (0, 0, 1), d =
// (0, 1, 0) and m = (-1, 0, 0), the form gives -1: the lines are skew.
bool areLinesCoplanar3(const Line3& first, const Line3& second, int bits) {
    const double s = dotProduct(3, first.d(), 1, second.m(), 1) + dotProduct(3, second.d(), 1, first.m(), 1);
    return isZero(bits, s);
}

// ---- Plane ----

bool pointByTwoLines2(const Line2& first, const Line2& second, double* point, int bits) {
    double rows[2][3];
    std::copy(first.coefficients, first.coefficients + 3, rows[0]);
    std::copy(second.coefficients, second.coefficients + 3, rows[1]);
    double work[3 * 2 + 2], p[3];
    // The point is the vector orthogonal to both coefficient rows. It is unique only at rank 2;
    // equal lines share a whole line of points and are refused.
    if (solveNullSpace(3, &rows[0][0], 3, p, 1, work, bits) != 2) return false;
    std::copy(p, p + 3, point);
    return true;
}

bool lineByTwoPoints2(const double* first, const double* second, Line2& line, int bits) {
    Line2 result = line;
    std::copy(first, first + 3, result.a);
    std::copy(second, second + 3, result.b);
    // A sign change does not move a homogeneous point, so (-2, -4, -2) is stored as (2, 4, 2). A
    // point at infinity keeps the sign it came with.
    if (result.a[2] < 0.0) negateVector(3, result.a, 1);
    if (result.b[2] < 0.0) negateVector(3, result.b, 1);
    double rows[2][3];
    std::copy(result.a, result.a + 3, rows[0]);
    std::copy(result.b, result.b + 3, rows[1]);
    double work[3 * 2 + 2];
    if (solveNullSpace(3, &rows[0][0], 3, result.coefficients, 1, work, bits) != 2) return false;
    line = result;
    return true;
}

bool lineByPointAndVector2(const double* point, const double* vector, Line2& line, int bits) {
    if (isZero(bits, point[2]) || isNull(2, vector, bits)) return false;
    // The vector is in affine units, so the point is divided by its weight first: (2, 4, 2) with
    // vector (1, 0) gives the second point (2, 2, 1). This is why a point at infinity is refused
    // above.
    const double second[3] = {point[0] / point[2] + vector[0], point[1] / point[2] + vector[1], 1.0};
    return lineByTwoPoints2(point, second, line, bits);
}

bool pointAtInfinityOfLine2(const Line2& line, double* point, int bits) {
    // The line at infinity has a = b = 0, which leaves no direction to scale.
    double p[3] = {-line.coefficients[1], line.coefficients[0], 0.0};
    return storeNormalized(3, p, point, bits);
}

bool middleOfTwoPoints(int size, const double* first, const double* second, double* point, int bits) {
    const double alpha = first[size - 1];
    const double beta = second[size - 1];
    double p[4];
    // With both weights zero the general formula below would multiply everything by zero, so this
    // case needs its own sum. The longer of two unequal direction vectors weighs more in it.
    if (isZero(bits, alpha) && isZero(bits, beta)) {
        // Two directions: their sum (nothing for opposite directions).
        for (int i = 0; i + 1 < size; ++i) p[i] = first[i] + second[i];
        p[size - 1] = 0.0;
    } else {
        // Cross-multiplying by the weights avoids a division: (0, 0, 1) and (2, 4, 2) give (2, 4,
        // 4), the point (0.5, 1). If only one weight is zero, the term of the finite point drops
        // out and the direction remains.
        for (int i = 0; i + 1 < size; ++i) p[i] = beta * first[i] + alpha * second[i];
        p[size - 1] = 2.0 * alpha * beta;
    }
    return storeNormalized(size, p, point, bits);
}

void pointSumOfPointAndVector(int size, const double* point, const double* vector, double* result) {
    double p[4];
    const double xi = point[size - 1];
    // The vector is scaled by the weight to match the point's coordinates: (2, 4, 2) plus (1, 0)
    // is (4, 4, 2), the point (2, 2). A point at infinity comes back unchanged.
    for (int i = 0; i + 1 < size; ++i) p[i] = point[i] + xi * vector[i];
    p[size - 1] = xi;
    std::copy(p, p + size, result);
}

// ---- Space ----

bool lineByTwoPoints3(const double* first, const double* second, Line3& line, int bits) {
    Line3 result = line;
    if (!result.setByTwoPoints(first, second, bits)) return false;
    line = result;
    return true;
}

bool lineByPointAndVector3(const double* point, const double* vector, Line3& line, int bits) {
    // The vector enters as a point at infinity, so the point need not be finite, unlike in
    // lineByPointAndVector2.
    const double direction[4] = {vector[0], vector[1], vector[2], 0.0};
    return lineByTwoPoints3(point, direction, line, bits);
}

bool lineByTwoPlanes3(const Plane3& first, const Plane3& second, Line3& line, int bits) {
    // d = e x f, m = epsilon f - phi e.
    const double* e = first.coefficients;
    const double* f = second.coefficients;
    double dm[6];
    crossProduct3(e, 1, f, 1, dm, 1);
    for (int i = 0; i < 3; ++i) dm[3 + i] = e[3] * f[i] - f[3] * e[i];
    // Parallel planes pass this test: (0, 0, 1, 0) and (0, 0, 1, -1) give d = 0 but m = (0, 0, 1),
    // their common line at infinity. Only planes that coincide make all six values vanish.
    if (isNull(6, dm, bits)) return false;
    Line3 result = line;
    if (!result.setCoordinates(dm, bits)) return false;
    line = result;
    return true;
}

bool planeByThreePoints3(const double* p0, const double* p1, const double* p2, Plane3& plane, int bits) {
    Plane3 result = plane;
    if (!result.setByThreePoints(p0, p1, p2, bits)) return false;
    plane = result;
    return true;
}

bool planeByLineAndPoint3(const Line3& line, const double* point, Plane3& plane, int bits) {
    Plane3 result = plane;
    if (!result.setByLineAndPoint(line, point, bits)) return false;
    plane = result;
    return true;
}

bool pointByThreePlanes3(const Plane3& p0, const Plane3& p1, const Plane3& p2, double* point, int bits) {
    double rows[3][4];
    std::copy(p0.coefficients, p0.coefficients + 4, rows[0]);
    std::copy(p1.coefficients, p1.coefficients + 4, rows[1]);
    std::copy(p2.coefficients, p2.coefficients + 4, rows[2]);
    double work[4 * 3 + 3], p[4];
    // Rank 3 leaves one point, which may be at infinity: x = 0, y = 0 and x + y = 1 meet in the
    // direction (0, 0, 1, 0). Planes sharing a line have a lower rank and are refused.
    if (solveNullSpace(4, &rows[0][0], 4, p, 1, work, bits) != 3) return false;
    std::copy(p, p + 4, point);
    return true;
}

bool pointByLineAndPlane3(const Line3& line, const Plane3& plane, double* point, int bits) {
    double p[4];
    meetPoint3(line, plane, p);
    return storeNormalized(4, p, point, bits);
}

bool pointByTwoCoplanarLines3(const Line3& first, const Line3& second, double* point, int bits) {
    return commonPointOfLines(first, second, point, bits);
}

bool planeByTwoCoplanarLines3(const Line3& first, const Line3& second, Plane3& plane, int bits) {
    Plane3 result = plane;
    std::copy(second.a, second.a + 4, result.basis[0]);
    std::copy(second.b, second.b + 4, result.basis[1]);
    // Join the second line with the points where the first meets the
    // coordinate planes; keep the join of largest norm.
    double bestJoin[4] = {}, bestPoint[4] = {};
    double bestNorm = 0.0;
    bool found = false;
    for (int i = 0; i < 4; ++i) {
        double trace[4], join[4];
        pluckerMatrixRow(trace, first.d(), i, first.m());
        joinPlane3(second, trace, join);
        const double norm = vectorNorm(4, join, 1);
        // The join is null when the first line lies in coordinate plane i, which makes the trace
        // null, or when the trace falls on the second line. Equal lines fail for each i, so
        // nothing is found.
        if (isZero(bits, norm)) continue;
        if (!found || norm > bestNorm) {
            std::copy(join, join + 4, bestJoin);
            std::copy(trace, trace + 4, bestPoint);
            bestNorm = norm;
            found = true;
        }
    }
    if (!found) return false;
    if (!normalizeVector(4, bestJoin, 1, bits) || !normalizeVector(4, bestPoint, 1, bits)) return false;
    std::copy(bestJoin, bestJoin + 4, result.coefficients);
    std::copy(bestPoint, bestPoint + 4, result.basis[2]);
    // Crossing at a finite point: that point and the two directions.
    double x[4];
    // This replaces the whole basis set above, which stays in use for parallel lines and for lines
    // meeting at infinity. The directions are -d, the same sense as pointAtInfinityOfLine3.
    if (commonPointOfLines(first, second, x, bits) && !isZero(bits, x[3])) {
        std::copy(x, x + 4, result.basis[0]);
        for (int i = 0; i < 3; ++i) {
            result.basis[1][i] = -first.d()[i];
            result.basis[2][i] = -second.d()[i];
        }
        result.basis[1][3] = 0.0;
        result.basis[2][3] = 0.0;
    }
    // The basis was written directly into the copy, so the frame has to be derived from it before
    // the plane is handed out.
    if (!result.update(LinearSystems::kFrameFromBasis, bits)) return false;
    plane = result;
    return true;
}

bool planePerpendicularToLineByPoint3(const Line3& line, const double* point, Plane3& plane, int bits) {
    // The other two points used below are at infinity; a third one there would give the plane at
    // infinity instead.
    if (isZero(bits, point[3])) return false;
    // c = -d, the line's direction; two directions perpendicular to it.
    double c[3];
    for (int i = 0; i < 3; ++i) c[i] = -line.d()[i];
    // Pivoting on the largest component keeps p1 and p2 independent, since each holds c[k] in a
    // slot where the other has zero. For c = (1, 0, -2), k is 2, p1 is (-2, 0, -1) and p2 is (0,
    // -2, 0), both orthogonal to c.
    const int k = indexOfMaxAbs(3, c, 1);
    const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
    double p1[4] = {}, p2[4] = {};
    p1[k] = -c[k1];
    p1[k1] = c[k];
    p2[k] = -c[k2];
    p2[k2] = c[k];
    return planeByThreePoints3(point, p1, p2, plane, bits);
}

bool bisectorPlaneByThreePoints3(const double* a, const double* b, const double* c, Plane3& plane, int bits) {
    // Two coinciding points leave no angle to halve.
    if (areProportional(4, a, 1, b, 1, bits) || areProportional(4, a, 1, c, 1, bits) ||
        areProportional(4, b, 1, c, 1, bits))
        return false;
    if (!isZero(bits, b[3])) {
        // The points at distance 1 from the vertex on the two rays.
        double vertex[4];
        std::copy(b, b + 4, vertex);
        dehomogenize(4, vertex, 1, bits);
        double ends[2][4];
        const double* targets[2] = {a, c};
        for (int r = 0; r < 2; ++r) {
            const double* t = targets[r];
            double direction[3];
            // A target at infinity is already a direction, and its sign selects the ray; a finite
            // one gives the difference from the vertex.
            for (int i = 0; i < 3; ++i) direction[i] = isZero(bits, t[3]) ? t[i] : t[i] / t[3] - vertex[i];
            if (!normalizeVector(3, direction, 1, bits)) return false;
            for (int i = 0; i < 3; ++i) ends[r][i] = vertex[i] + direction[i];
            ends[r][3] = 1.0;
        }
        double middle[4];
        // Adding two points of weight 1 gives weight 2, hence their midpoint. The vertex is
        // equally far from both ends, so the plane perpendicular to the chord there passes through
        // it. With the vertex at the origin, A = (5, 0, 0, 1) and C = (0, 2, 0, 1), the ends are
        // (1, 0, 0) and (0, 1, 0), the middle is (1, 1, 0, 2) and the plane is x = y.
        for (int i = 0; i < 4; ++i) middle[i] = ends[0][i] + ends[1][i];
        if (!normalizeVector(4, middle, 1, bits) || !normalizeVector(4, ends[0], 1, bits) ||
            !normalizeVector(4, ends[1], 1, bits))
            return false;
        Line3 chord;
        if (!lineByTwoPoints3(ends[0], ends[1], chord, bits)) return false;
        return planePerpendicularToLineByPoint3(chord, middle, plane, bits);
    }
    // A vertex at infinity: the plane through its direction, the normal of
    // the plane of the two parallels and the midpoint of A and C.
    if (isZero(bits, a[3]) || isZero(bits, c[3])) return false;
    double middle[4];
    for (int i = 0; i < 3; ++i) middle[i] = 0.5 * (a[i] / a[3] + c[i] / c[3]);
    middle[3] = 1.0;
    Line3 first, second, axis;
    Plane3 parallels;
    if (!lineByTwoPoints3(a, b, first, bits) || !lineByTwoPoints3(c, b, second, bits)) return false;
    if (!areLinesCoplanar3(first, second, bits) || !planeByTwoCoplanarLines3(first, second, parallels, bits))
        return false;
    const double normal[4] = {parallels.coefficients[0], parallels.coefficients[1], parallels.coefficients[2],
                              0.0};
    if (!lineByTwoPoints3(normal, middle, axis, bits)) return false;
    // With B = (0, 0, 1, 0), A at the origin and C = (2, 0, 0, 1), the parallels span y = 0, the
    // axis runs along y through (1, 0, 0), and the result is x = 1.
    return planeByThreePoints3(b, axis.a, axis.b, plane, bits);
}

bool pointAtInfinityOfLine3(const Line3& line, double* point, int bits) {
    return oppositePointAtInfinity3(line.d(), point, bits);
}

bool lineAtInfinity3(const Plane3& plane, Line3& line, int bits) {
    const auto& p = plane.basis;
    bool infinite[3];
    int infiniteCount = 0;
    for (int i = 0; i < 3; ++i) {
        // The basis points at infinity already are directions of the plane; the finite ones supply
        // the rest through their differences.
        infinite[i] = isZero(bits, p[i][3]);
        if (infinite[i]) ++infiniteCount;
    }
    double a[4] = {}, b[4] = {};
    switch (infiniteCount) {
        case 0: {
            // The directions of the plane's two edges from P0.
            const double w0 = p[0][3], w1 = p[1][3], w2 = p[2][3];
            // The factor cancels the divisions up to rounding: a becomes w2 (w0 P1 - w1 P0). A
            // negative f reverses a and b together, which leaves the line they span the same.
            const double f = w0 * w1 * w2;
            for (int i = 0; i < 3; ++i) {
                a[i] = f * (p[1][i] / w1 - p[0][i] / w0);
                b[i] = f * (p[2][i] / w2 - p[0][i] / w0);
            }
            break;
        }
        case 1: {
            const int g = infinite[0] ? 0 : infinite[1] ? 1 : 2;
            // Taking the indices cyclically keeps a and b in the turning sense of P0, P1, P2 when
            // the weights are positive. For g = 1, a is P0 - P2 and b is P1.
            const int t = (g + 1) % 3, v = (g + 2) % 3;
            for (int i = 0; i < 3; ++i) {
                a[i] = p[v][i] / p[v][3] - p[t][i] / p[t][3];
                b[i] = p[g][i];
            }
            normalizeVector(3, b, 1, bits);
            break;
        }
        case 2: {
            const int f = !infinite[0] ? 0 : !infinite[1] ? 1 : 2;
            for (int i = 0; i < 3; ++i) {
                a[i] = p[(f + 1) % 3][i];
                b[i] = p[(f + 2) % 3][i];
            }
            normalizeVector(3, a, 1, bits);
            normalizeVector(3, b, 1, bits);
            break;
        }
        default: {
            // The plane at infinity: its meet with itself.
            Plane3 atInfinity;
            // Both planes then have a zero normal, so d and m vanish and lineByTwoPlanes3 answers
            // false: no single line is determined.
            const double w[4] = {0.0, 0.0, 0.0, 1.0};
            if (!atInfinity.setCoordinates(w, bits)) return false;
            return lineByTwoPlanes3(plane, atInfinity, line, bits);
        }
    }
    return lineByTwoPoints3(a, b, line, bits);
}

bool oppositePointAtInfinity3(const double* x, double* point, int bits) {
    double p[4] = {-x[0], -x[1], -x[2], 0.0};
    return storeNormalized(4, p, point, bits);
}

bool normalPointAtInfinity3(const Plane3& plane, double* point, int bits) {
    const double* n = plane.coefficients;
    double p[4] = {n[0], n[1], n[2], 0.0};
    return storeNormalized(4, p, point, bits);
}

bool crossPointAtInfinity3(const Line3& line, const Plane3& plane, double* point, int bits) {
    double p[4] = {};
    // The product vanishes when the line is perpendicular to the plane, as no single direction is
    // then singled out, and when either element is at infinity.
    crossProduct3(line.d(), 1, plane.coefficients, 1, p, 1);
    return storeNormalized(4, p, point, bits);
}

bool polarLineAtInfinity3(const Line3& source, Line3& line, int bits) {
    // With d = 0, the points on the line are the directions orthogonal to m, here those
    // perpendicular to the source. A source at infinity has d = 0 itself and is refused.
    double dm[6] = {0.0, 0.0, 0.0, source.d()[0], source.d()[1], source.d()[2]};
    if (isNull(6, dm, bits)) return false;
    Line3 result = line;
    if (!result.setCoordinates(dm, bits)) return false;
    line = result;
    return true;
}

bool pointAtDistanceOnLine3(const double* point, const Line3& line, double distance, double* result,
                            int bits) {
    double p[4];
    std::copy(point, point + 4, p);
    if (!dehomogenize(4, p, 1, bits)) return false;
    double u[4];
    if (!oppositePointAtInfinity3(line.d(), u, bits)) return false;
    // A positive distance moves along -d. Point (2, 0, 0, 2), d = (-3, 0, 0) and distance 4 give
    // (1, 0, 0) + 4 (1, 0, 0) = (5, 0, 0). The point is not projected, so one off the line moves
    // parallel to it.
    for (int i = 0; i < 3; ++i) p[i] += distance * u[i];
    std::copy(p, p + 4, result);
    return true;
}

bool middleOfTwoPoints3(const double* first, const double* second, double* point, int bits) {
    return middleOfTwoPoints(4, first, second, point, bits);
}

// ---- Ranks ----

int rankOfVectors(int count, int size, const double* const* vectors, int bits) {
    // Gram-Schmidt with pivoting: take the largest remaining residual,
    // remove its direction from the others, until every residual vanishes.
    std::vector<double> residuals(static_cast<size_t>(count) * size);
    for (int i = 0; i < count; ++i)
        std::copy(vectors[i], vectors[i] + size, residuals.begin() + static_cast<size_t>(i) * size);
    std::vector<bool> used(count, false);
    int rank = 0;
    while (rank < size && rank < count) {
        int pivot = -1;
        double pivotNorm = 0.0;
        for (int i = 0; i < count; ++i) {
            if (used[i]) continue;
            const double norm = vectorNorm(size, &residuals[static_cast<size_t>(i) * size], 1);
            // Testing pivot < 0 accepts the first unused vector even when its norm is zero.
            if (pivot < 0 || norm > pivotNorm) {
                pivot = i;
                pivotNorm = norm;
            }
        }
        // The largest residual vanishing means that the others do too. Stopping here also keeps
        // the division by pivotNorm away from zero.
        if (pivot < 0 || isZero(bits, pivotNorm)) break;
        used[pivot] = true;
        ++rank;
        double* q = &residuals[static_cast<size_t>(pivot) * size];
        scaleVector(size, 1.0 / pivotNorm, q, 1);
        for (int i = 0; i < count; ++i) {
            if (used[i]) continue;
            double* r = &residuals[static_cast<size_t>(i) * size];
            // As q has unit length, this removes exactly the part of r along it. For (1, 0, 0),
            // (2, 0, 0), (0, 1, 0) the second is taken first and clears the first, the third is
            // taken next, and the zero left over ends the loop at rank 2.
            addScaledVector(size, -dotProduct(size, q, 1, r, 1), q, 1, r, 1);
        }
    }
    return rank;
}

}  // namespace mk
