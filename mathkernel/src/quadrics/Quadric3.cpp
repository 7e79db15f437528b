/*
 * Keeps quadrics as a four-column frame with a kind and coefficients, and derives the symmetric
 * matrix, the factored frame and the bounding planes from them. The update step does this
 * derivation and must succeed before normal coordinates or line intersections are asked for, as
 * those read its results. Plane sections work from the frame instead and hand back a conic with
 * its own frame. Since a failed update can leave derived fields half changed, the sphere
 * construction fills a copy and assigns it only on success.
 */
#include "quadrics/Quadric3.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/QuadraticSolver.h"
#include "linear/Constructions.h"
#include "reals/Tolerance.h"

namespace mk {
namespace QuadraticSystems {

using LinearSystems::Line3;
using LinearSystems::Plane3;

namespace {

bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// Returns the rank of the three points. At 3 they are independent and n is the plane through them,
// up to scale; callers compare with 3 to rule out collinear points.
int nullVectorOfThree(const double* p0, const double* p1, const double* p2, double* n, int bits) {
    double rows[12], work[15];
    copyVector(4, p0, 1, rows, 1);
    copyVector(4, p1, 1, rows + 4, 1);
    copyVector(4, p2, 1, rows + 8, 1);
    return solveNullSpace(4, rows, 4, n, 1, work, bits);
}

// Q := F^-T D F^-1 for a symmetric D, through the factors of F.
bool congruence(const double* f, const double* d, double* q, int bits) {
    double lu[16];
    int pivots[4];
    copyVector(16, f, 1, lu, 1);
    if (!factorLU(4, 4, lu, 4, pivots, bits)) return false;
    double inverse[16];
    // Solving against the identity gives the inverse of F. A point X = F y satisfies the form of D
    // in y exactly when it satisfies Q in X, and a singular frame has no such Q.
    setIdentityMatrix(inverse, 4, 4, 4);
    solveLU('N', 4, lu, 4, 4, pivots, inverse, 4);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) sum += inverse[i + 4 * r] * d[i + 4 * j] * inverse[j + 4 * c];
            q[r + 4 * c] = sum;
        }
    }
    return true;
}

// The resulting form is the square of n . x, so it vanishes just on the plane n. For n = (0, 0, 1,
// -2), the point z = 5 gives 9 and z = 2 gives 0.
void outerProduct(const double* n, double* q) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) q[r + 4 * c] = n[r] * n[c];
}

double symmetricForm(const double* q, const double* x, const double* y) {
    double qy[4];
    multiplySymmetricMatrixVector(4, q, 4, y, 1, qy, 1);
    return dotProduct(4, x, 1, qy, 1);
}

// A conic given by its frame and kind, refreshed, taking the plane's normal.
bool finishSection(Conic3& conic, const Plane3& plane, int bits) {
    if (!conic.update(bits)) return false;
    std::copy(plane.coefficients, plane.coefficients + 3, conic.normal);
    return true;
}

// The first basis point of the plane off the line E0 E1 of the conic, as E2.
bool thirdFramePoint(Conic3& conic, const Plane3& plane, int bits) {
    for (int i = 0; i < 3; ++i) {
        double n[4];
        // Rank 3 shows that the basis point is not on the line through the first two frame points,
        // so the three can serve as a frame.
        if (nullVectorOfThree(conic.frame[0], conic.frame[1], plane.basis[i], n, bits) == 3) {
            copyVector(4, plane.basis[i], 1, conic.frame[2], 1);
            return true;
        }
    }
    return false;
}

}  // namespace

// Recomputes the derived fields from kind, frame and coefficients. Fields are written as it goes,
// so after a false return they must not be relied on.
bool Quadric3::update(int bits) {
    flat = false;
    switch (kind) {
        case 0: {
            const double d[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1};
            // This also rejects a singular frame. The assignments below then replace the diagonal
            // and the border by the plain sphere equation; with centre (1, 2, 3) and radius 2 the
            // last entry is 14 - 4 = 10.
            if (!congruence(frame, d, matrix, bits)) return false;
            double c[4];
            copyVector(4, column(3), 1, c, 1);
            if (!dehomogenize(4, c, 1, bits)) return false;
            const double r = coefficients[0];
            matrix[0] = matrix[5] = matrix[10] = 1.0;
            matrix[15] = c[0] * c[0] + c[1] * c[1] + c[2] * c[2] - r * r;
            for (int i = 0; i < 3; ++i) matrix[12 + i] = matrix[3 + 4 * i] = -c[i];
            break;
        }
        case 2:
        case 3: {
            double n[4];
            if (nullVectorOfThree(column(0), column(1), column(2), n, bits) != 3) return false;
            // Tests whether the apex in column 3 lies off the plane of the other three columns. If
            // it does, there is a real cone; if not, the surface collapses into the plane of its
            // base.
            if (!isZero(bits, dotProduct(4, n, 1, column(3), 1))) {
                const double a = coefficients[0], b = coefficients[1], c = coefficients[2];
                // In frame coordinates the form is 2 (a xy + b xz + c yz). The fourth row and
                // column are zero, so moving towards the apex does not change it, which makes
                // column 3 the vertex.
                const double cone[16] = {0, a, b, 0, a, 0, c, 0, b, c, 0, 0, 0, 0, 0, 0};
                if (!congruence(frame, cone, matrix, bits)) return false;
            } else {
                Conic3 base;
                Plane3 plane;
                if (!baseConic(base, bits) || !base.plane(plane, bits)) return false;
                outerProduct(plane.coefficients, matrix);
                flat = true;
            }
            break;
        }
        case 5:
            // For this kind, column 3 holds the plane's coefficients, not a point.
            outerProduct(column(3), matrix);
            break;
        default:
            return false;
    }
    if (flat) {
        // The frame of a flat surface is singular and cannot be factored. Identity factors without
        // row swaps make normalCoordinates return the point unchanged.
        setIdentityMatrix(factors, 4, 4, 4);
        for (int i = 0; i < 4; ++i) pivots[i] = i;
    } else {
        copyVector(16, frame, 1, factors, 1);
        if (!factorLU(4, 4, factors, 4, pivots, bits)) return false;
    }
    if ((kind == 2 || kind == 3) && bounded) {
        Conic3 base;
        double centre[4];
        // The centre itself is not used further; the call refuses a base for which none can be
        // computed.
        if (!baseConic(base, bits) || !base.centre(centre, bits)) return false;
        double n[4];
        if (!base.planeVector(n, bits)) return false;
        copyVector(4, n, 1, plane1, 1);
        if (flat) {
            copyVector(4, plane1, 1, plane2, 1);
        } else {
            Line3 infinity;
            // A line with zero direction lies at infinity, and with the base normal as its other
            // half it is the one shared by the planes parallel to the base. Joined with the apex
            // it gives plane2, the parallel to plane1 through column 3.
            const double dm[6] = {0.0, 0.0, 0.0, plane1[0], plane1[1], plane1[2]};
            if (!infinity.setCoordinates(dm, bits)) return false;
            Plane3 through;
            if (!through.setByThreePoints(infinity.a, infinity.b, column(3), bits)) return false;
            copyVector(4, through.coefficients, 1, plane2, 1);
        }
    }
    return true;
}

// Solves frame times y = point with the factors stored by update. Working in y allows point and x
// to be the same array.
void Quadric3::normalCoordinates(const double* point, double* x) const {
    double y[4];
    copyVector(4, point, 1, y, 1);
    solveLU('N', 1, factors, 4, 4, pivots, y, 4);
    copyVector(4, y, 1, x, 1);
}

// Returns 1 for a proper sphere, 0 when the sphere degenerates into a plane of kind 5, and -1 for
// input that is not finite, coincides or has both points at infinity. The object changes only when
// the result is 1 or 0.
int Quadric3::setSphereByCentreAndPoint(const double* centre, const double* point, int bits) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(centre[i]) || !std::isfinite(point[i])) return -1;
    if (areProportional(4, centre, 1, point, 1, bits)) return -1;
    double c[4], p[4];
    copyVector(4, centre, 1, c, 1);
    copyVector(4, point, 1, p, 1);
    const bool centreFinite = dehomogenize(4, c, 1, bits);
    const bool pointFinite = dehomogenize(4, p, 1, bits);
    Quadric3 result(*this);
    if (centreFinite && pointFinite) {
        double v[3];
        for (int i = 0; i < 3; ++i) v[i] = c[i] - p[i];
        const double r = vectorNorm(3, v, 1);
        const double w = centre[3];
        std::fill(result.frame, result.frame + 16, 0.0);
        // The centre keeps its weight w in column 3, so the axis columns are scaled by w too. With
        // centre (2, 0, 0, 2) and r = 3, column 0 plus column 3 is (8, 0, 0, 2), that is x = 4 = 1
        // + 3.
        for (int i = 0; i < 3; ++i) result.frame[5 * i] = r * w;
        copyVector(4, centre, 1, result.column(3), 1);
        result.coefficients[0] = r;
        result.coefficients[1] = result.coefficients[2] = 0.0;
        result.kind = 0;
        if (!result.update(bits)) return -1;
        *this = result;
        return 1;
    }
    if (centreFinite) {
        // A finite centre with a point at infinity means an infinite radius. The identity frame
        // has (0, 0, 0, 1) in column 3, the plane at infinity, and the first three columns are
        // points on it.
        setIdentityMatrix(result.frame, 4, 4, 4);
        result.kind = 5;
        if (!result.update(bits)) return -1;
        *this = result;
        return 0;
    }
    if (!pointFinite) return -1;
    double work[6], q[9];
    if (householderRankAndBasis(work, 3, 1, centre, 3, q, 3, bits) != 1) return -1;
    double u[3];
    copyVector(3, centre, 1, u, 1);
    if (!normalizeVector(3, u, 1, bits)) return -1;
    // With the centre at infinity the sphere flattens into the plane through the point across the
    // centre's direction. The frame takes the point, two directions in that plane and the plane's
    // own coefficients.
    copyVector(4, p, 1, result.column(0), 1);
    for (int k = 1; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) result.column(k)[i] = q[k + 3 * i];
        result.column(k)[3] = 0.0;
    }
    for (int i = 0; i < 3; ++i) result.column(3)[i] = u[i];
    // This offset makes the plane pass through p, whose weight is 1 by now. For u = (0, 0, 1) and
    // p at z = 5 the column is (0, 0, 1, -5).
    result.column(3)[3] = -dotProduct(3, u, 1, p, 1);
    result.kind = 5;
    if (!result.update(bits)) return -1;
    *this = result;
    return 0;
}

// Passes on the first three columns as the conic's frame, with the same coefficients that update
// puts into the cone matrix. The apex plays no part.
bool Quadric3::baseConic(Conic3& conic, int bits) const {
    if (kind != 2) return false;
    for (int i = 0; i < 3; ++i) copyVector(4, column(i), 1, conic.frame[i], 1);
    conic.a = coefficients[0];
    conic.b = coefficients[1];
    conic.c = coefficients[2];
    conic.kind = 0;
    return conic.update(bits);
}

bool Quadric3::planeSection(const Plane3& plane, Conic3& conic, int bits) const {
    const double* s = plane.coefficients;
    switch (kind) {
        case 0: {
            Line3 axis;
            double normalPoint[4], g[4], c[4];
            if (!normalPointAtInfinity3(plane, normalPoint, bits)) return false;
            // The line through the centre along the plane's normal meets the plane in g, the
            // centre of the circle.
            if (!lineByTwoPoints3(column(3), normalPoint, axis, bits)) return false;
            if (!pointByLineAndPlane3(axis, plane, g, bits)) return false;
            copyVector(4, column(3), 1, c, 1);
            if (!dehomogenize(4, g, 1, bits) || !dehomogenize(4, c, 1, bits)) return false;
            double cg[3];
            for (int i = 0; i < 3; ++i) cg[i] = c[i] - g[i];
            const double r = coefficients[0];
            // Pythagoras gives the circle's radius: r = 5 and a distance of 3 leave 16, so rho is
            // 4. A plane that only touches the sphere leaves 0 and is refused as well.
            const double squared = r * r - dotProduct(3, cg, 1, cg, 1);
            // A plane that misses the sphere has no section.
            if (toleranceSign(bits, squared) <= 0) return false;
            const double rho = std::sqrt(squared);
            double u[4] = {};
            bool found = false;
            for (int i = 0; i < 3 && !found; ++i) {
                if (isZero(bits, plane.basis[i][3])) {
                    copyVector(4, plane.basis[i], 1, u, 1);
                    found = true;
                }
            }
            if (!found)
                for (int i = 0; i < 3; ++i)
                    u[i] = plane.basis[0][3] * plane.basis[1][i] - plane.basis[1][3] * plane.basis[0][i];
            u[3] = 0.0;
            if (!normalizeVector(3, u, 1, bits)) return false;
            double q[4];
            for (int i = 0; i < 3; ++i) q[i] = g[i] + rho * u[i];
            q[3] = 1.0;
            if (!normalizeVector(4, q, 1, bits)) return false;
            return conic.setCircleOnPlane(plane, g, q, bits);
        }
        case 2: {
            double n[4];
            if (nullVectorOfThree(column(0), column(1), column(2), n, bits) != 3) return false;
            const double* apex = column(3);
            if (isZero(bits, dotProduct(4, n, 1, apex, 1))) {
                Conic3 base;
                // A flat cone has a section only with its own plane, and that section is the base
                // conic itself.
                if (!areProportional(4, s, 1, n, 1, bits) || !baseConic(base, bits)) return false;
                conic = base;
                return true;
            }
            const double sa = dotProduct(4, s, 1, apex, 1);
            if (!isZero(bits / 2, sa)) {
                Conic3 result(conic);
                for (int i = 0; i < 3; ++i) {
                    const double si = dotProduct(4, s, 1, column(i), 1);
                    // Projects the frame point from the apex onto the plane: the product of s with
                    // the result is sa si - si sa = 0. Points of one generator share their first
                    // three frame coordinates, so the base coefficients hold for the section too.
                    // A zero result cannot serve as a frame point.
                    for (int k = 0; k < 4; ++k) result.frame[i][k] = sa * column(i)[k] - si * apex[k];
                    if (isZero(bits, vectorNorm(4, result.frame[i], 1))) return false;
                }
                result.a = coefficients[0];
                result.b = coefficients[1];
                result.c = coefficients[2];
                result.kind = 0;
                if (!finishSection(result, plane, bits)) return false;
                conic = result;
                return true;
            }
            // A plane through the apex: the generators over the base conic's
            // points on it.
            Conic3 base;
            if (!baseConic(base, bits)) return false;
            double p1[4], p2[4];
            const int count = base.intersectPlane(plane, p1, p2, bits);
            if (count <= 0) return false;
            Conic3 result(conic);
            copyVector(4, apex, 1, result.frame[0], 1);
            if (!normalizeVector(4, result.frame[0], 1, bits)) return false;
            const double wa = apex[3];
            if (count == 2) {
                const double* points[2] = {p1, p2};
                for (int k = 0; k < 2; ++k) {
                    double* e = result.frame[k + 1];
                    if (!isZero(bits / 2, wa)) {
                        // The weights cancel, leaving the generator's direction. Apex (0, 0, 4, 1)
                        // and base point (3, 0, 0, 1) give (-3, 0, 4, 0). For an apex at infinity
                        // the base point itself is taken, as the direction is already in frame[0].
                        for (int i = 0; i < 4; ++i) e[i] = points[k][3] * apex[i] - wa * points[k][i];
                    } else {
                        copyVector(4, points[k], 1, e, 1);
                    }
                    if (!normalizeVector(4, e, 1, bits)) return false;
                    if (isZero(bits / 2, wa) && e[3] < 0.0) negateVector(4, e, 1);
                }
                result.kind = 1;
            } else {
                // With one common point the section is a single line, from the apex through that
                // point; the third frame point only has to lie off it.
                copyVector(4, p1, 1, result.frame[1], 1);
                result.kind = 2;
                if (!thirdFramePoint(result, plane, bits)) return false;
            }
            if (!finishSection(result, plane, bits)) return false;
            conic = result;
            return true;
        }
        case 4: {
            Plane3 first, second;
            // The two planes share the line through columns 0 and 1. The cutting plane meets them
            // in two lines, whose common point becomes the first frame point.
            if (!first.setByThreePoints(column(0), column(1), column(2), bits)) return false;
            if (!second.setByThreePoints(column(0), column(1), column(3), bits)) return false;
            Line3 l1, l2;
            if (!lineByTwoPlanes3(first, plane, l1, bits) || !lineByTwoPlanes3(second, plane, l2, bits))
                return false;
            Conic3 result(conic);
            if (!pointByTwoCoplanarLines3(l1, l2, result.frame[0], bits)) return false;
            const Line3* lines[2] = {&l1, &l2};
            for (int k = 0; k < 2; ++k) {
                const double* pick =
                    !areProportional(4, lines[k]->a, 1, result.frame[0], 1, bits) ? lines[k]->a : lines[k]->b;
                copyVector(4, pick, 1, result.frame[k + 1], 1);
            }
            result.kind = 0;  // the pair yz = 0: a = b = 0
            result.a = result.b = 0.0;
            result.c = 1.0 / std::sqrt(3.0);
            if (!result.update(bits)) return false;
            // The kind changes only after update has run on the coefficients as kind 0.
            result.kind = 1;
            std::copy(s, s + 3, result.normal);
            conic = result;
            return true;
        }
        case 5: {
            Plane3 own;
            Line3 meet;
            if (!own.setByThreePoints(column(0), column(1), column(2), bits)) return false;
            if (!lineByTwoPlanes3(own, plane, meet, bits)) return false;
            Conic3 result(conic);
            copyVector(4, meet.a, 1, result.frame[0], 1);
            copyVector(4, meet.b, 1, result.frame[1], 1);
            result.kind = 2;
            if (!thirdFramePoint(result, plane, bits) || !finishSection(result, plane, bits)) return false;
            conic = result;
            return true;
        }
        default:
            return false;
    }
}

// Puts the points u a + v b of the line into the quadric's matrix and solves for the ratio u : v.
// Returns the number of points written, -1 when the solver reports failure and -88 when two points
// cannot be put in order along the line.
int Quadric3::intersectLine(const Line3& line, double* first, double* second, int bits) const {
    const double qa = symmetricForm(matrix, line.a, line.a);
    // The mixed product occurs twice in the expansion, so qb is half the coefficient of uv. For
    // the unit sphere with a the origin and b the x direction, the values are -1, 0 and 1, and the
    // points are x = 1 and x = -1.
    const double qb = symmetricForm(matrix, line.b, line.a);
    const double qc = symmetricForm(matrix, line.b, line.b);
    double roots[2][2];
    const int count = solveHomogeneousQuadratic(qa, qb, qc, roots[0], roots[1], bits);
    if (count < 0) return -1;
    double* outputs[2] = {first, second};
    int kept = 0;
    for (int r = 0; r < count; ++r) {
        double x[4];
        for (int i = 0; i < 4; ++i) x[i] = roots[r][0] * line.a[i] + roots[r][1] * line.b[i];
        // A root that yields no usable point is skipped, and kept moves on only for stored ones,
        // so a lone result ends up in first.
        if (!normalizeVector(4, x, 1, bits)) continue;
        copyVector(4, x, 1, outputs[kept++], 1);
    }
    if (kept == 2 && !orderAlongLine(line, first, second, bits)) return -88;
    return kept;
}

}  // namespace QuadraticSystems
}  // namespace mk
