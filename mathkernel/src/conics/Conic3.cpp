/*
 * Represents a conic in space by three homogeneous points E0, E1, E2 that span its plane and by a
 * symmetric matrix with zero diagonal in the coordinates over them, so that a proper conic passes
 * through all three. Constructions write the frame, the kind and the coefficients, then factor the
 * frame; the factors turn space points into frame coordinates and must be renewed whenever the
 * frame changes. Polars come from the matrix, poles from two polars, and the centre is the pole of
 * the line at infinity. Line intersection and centre together decide the affine kind, on which
 * control vectors and perimeter branch.
 */
#include "conics/Conic3.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "algebra/Vectors.h"
#include "conics/QuadraticSolver.h"
#include "linear/Constructions.h"
#include "reals/Tolerance.h"
#include "subsets/LineParameterMaps.h"

namespace mk {
namespace QuadraticSystems {

using LinearSystems::Line2;
using LinearSystems::Line3;
using LinearSystems::Plane3;

namespace {

// The test sees x alone and no size to compare it with, so its outcome depends on scale; that is
// why vectors are often normalized before their entries come here.
bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

bool isNull(int n, const double* x, int bits) {
    return isZero(bits, vectorNorm(n, x, 1));
}

// The null vector of three points of 4 coordinates; the rank found.
int nullVectorOfThree(const double* p0, const double* p1, const double* p2, double* n, int bits) {
    // The points are the rows of the system, so at rank 3 the null vector satisfies n . p = 0 for
    // the three of them and is the coefficient vector of their plane. At a lower rank the plane is
    // not unique, so callers that need it compare the answer with 3.
    double rows[12], work[15];
    copyVector(4, p0, 1, rows, 1);
    copyVector(4, p1, 1, rows + 4, 1);
    copyVector(4, p2, 1, rows + 8, 1);
    return solveNullSpace(4, rows, 4, n, 1, work, bits);
}

// x E0 + y E1 + z E2.
void spacePoint(const double (&frame)[3][4], const double* q, double* x) {
    // For points of the plane this undoes frameCoordinates. Three entries of q are read; a fourth,
    // the share along the plane vector, would be ignored.
    for (int i = 0; i < 4; ++i) x[i] = q[0] * frame[0][i] + q[1] * frame[1][i] + q[2] * frame[2][i];
}

// The matrix is symmetric, so p and q may change places. Just three entries of each are used,
// which lets callers pass frame coordinates of length 4.
double quadraticForm(const double* m, const double* p, const double* q) {
    double mq[3];
    multiplySymmetricMatrixVector(3, m, 3, q, 1, mq, 1);
    return dotProduct(3, p, 1, mq, 1);
}

// The line at infinity of the planes with normal n (d = 0, m = n).
bool lineAtInfinityOfNormal(const double* n, Line3& line, int bits) {
    const double dm[6] = {0.0, 0.0, 0.0, n[0], n[1], n[2]};
    return line.setCoordinates(dm, bits);
}

// The point where a line meets the plane with coefficients p:
// (delta d + m x n, -d.n).
void meetWithPlane(const Line3& line, const double* p, double* x) {
    // For the x axis, d = (1, 0, 0) and m = 0, and the plane x = 5, p = (1, 0, 0, -5), the result
    // is (-5, 0, 0, -1), the point (5, 0, 0). A parallel line gives weight 0, and a line inside
    // the plane gives the zero vector, which the caller has to reject.
    double mn[3];
    crossProduct3(line.m(), 1, p, 1, mn, 1);
    for (int i = 0; i < 3; ++i) x[i] = p[3] * line.d()[i] + mn[i];
    x[3] = -dotProduct(3, line.d(), 1, p, 1);
}

// The affine distance between two homogeneous points of 4 coordinates.
bool affineDistance(const double* p, const double* q, double* distance, int bits) {
    double v[3];
    if (!vectorBetweenHomogeneousPoints(4, p, q, v, bits)) return false;
    *distance = vectorNorm(3, v, 1);
    return true;
}

// Frame update steps 4 and 5 on given frame rows.
bool factorFrame(const double (&frame)[3][4], double* factors, int* pivots, int bits) {
    double n[4];
    const int rank = nullVectorOfThree(frame[0], frame[1], frame[2], n, bits);
    // The factored matrix has the columns E0, E1, E2 and n. The plane vector is orthogonal to the
    // three points, so as fourth column it completes them to a basis of the 4-space when they are
    // independent. The factors are written at a lower rank too; the answer tells the caller about
    // the rank.
    for (int j = 0; j < 3; ++j) copyVector(4, frame[j], 1, factors + 4 * j, 1);
    copyVector(4, n, 1, factors + 12, 1);
    factorLU(4, 4, factors, 4, pivots, bits);
    return rank == 3;
}

}  // namespace

bool Conic3::fillFrameFactors(int bits) {
    return factorFrame(frame, factors, pivots, bits);
}

// Rebuilds what is derived from kind, frame, a, b and c. For kinds other than 0 the coefficients
// are cleared first, so matrix and dual come out zero. When the frame points have no unique plane
// the answer is false, with matrix and dual already rewritten.
bool Conic3::update(int bits) {
    if (kind != 0) {
        std::fill(matrix, matrix + 9, 0.0);
        std::fill(dual, dual + 9, 0.0);
        a = b = c = 0.0;
        std::fill(factors, factors + 16, 0.0);
        std::fill(pivots, pivots + 4, 0);
    }
    const double m[9] = {0.0, a, b, a, 0.0, c, b, c, 0.0};
    std::copy(m, m + 9, matrix);
    adjugateSymmetric3(matrix, dual);
    double n[4];
    if (nullVectorOfThree(frame[0], frame[1], frame[2], n, bits) != 3) return false;
    fillFrameFactors(bits);
    return true;
}

// Solves point = x E0 + y E1 + z E2 + s n with the stored factors, which must belong to the
// current frame. Four numbers are written, so q needs room for 4 although the conic uses three; s
// is zero for a point of the plane.
void Conic3::frameCoordinates(const double* point, double* q) const {
    double x[4];
    copyVector(4, point, 1, x, 1);
    solveLU('N', 1, factors, 4, 4, pivots, x, 4);
    copyVector(4, x, 1, q, 1);
}

// The five points lie one after another with 4 coordinates each. The answer is the new kind, 0 or
// 1, or a negative code. The conic is unchanged by the returns that come before the frame is
// written.
int Conic3::setByFivePoints(const double* points, int bits) {
    const double* columns[5] = {points, points + 4, points + 8, points + 12, points + 16};
    // Rank 4 means the points share no plane and rank 2 that they lie on one line. Three quarters
    // of the bits make the test coarser, 30 in place of 40 for example, so slightly uneven points
    // still count as coplanar.
    if (rankOfVectors(5, 4, columns, (3 * bits) / 4) != 3) return -1;
    int i = 0, j = 0, k = 0;
    const int triple = findCollinearTriple(points, 5, &i, &j, &k, bits);
    if (triple < 0) return -2;
    const double* p[5] = {points, points + 4, points + 8, points + 12, points + 16};
    const double* r = nullptr;
    const double* s = nullptr;
    int newKind = 0;
    double e0[4];
    const double* e1 = nullptr;
    const double* e2 = nullptr;
    // Without a collinear triple the first three points become the frame, and the remaining two, r
    // and s, fix the ratio a : b : c.
    if (triple == 0) {
        copyVector(4, p[0], 1, e0, 1);
        e1 = p[1];
        e2 = p[2];
        r = p[3];
        s = p[4];
    } else {
        int others[2], n = 0;
        for (int m = 0; m < 5; ++m)
            if (m != i && m != j && m != k) others[n++] = m;
        const double* u = p[others[0]];
        const double* v = p[others[1]];
        // Two equal points among the three would make them collinear without telling which line is
        // meant.
        if (areProportional(4, p[i], 1, p[j], 1, bits) || areProportional(4, p[i], 1, p[k], 1, bits) ||
            areProportional(4, p[j], 1, p[k], 1, bits))
            return -3;
        Line3 l1, l2;
        if (!l1.setByTwoPoints(p[i], p[j], bits)) return -4;
        // The join plane of a line and a point is null when the point lies on the line. With four
        // points on l1 the second line of the pair would be undetermined, so u and v must both be
        // off it.
        double join[4];
        joinPlane3(l1, u, join);
        if (isNull(4, join, bits)) return -4;
        joinPlane3(l1, v, join);
        if (isNull(4, join, bits)) return -4;
        if (!l2.setByTwoPoints(u, v, bits)) return -4;
        // e0 is the double point of the pair. Each line then gives one more frame point, p[i] and
        // u, and one point to fit, p[k] and v.
        if (!pointByTwoCoplanarLines3(l1, l2, e0, bits)) return -4;
        e1 = p[i];
        e2 = u;
        r = p[k];
        s = v;
        newKind = 1;
    }
    double rr[4], ss[4];
    copyVector(4, r, 1, rr, 1);
    copyVector(4, s, 1, ss, 1);
    copyVector(4, e0, 1, frame[0], 1);
    copyVector(4, e1, 1, frame[1], 1);
    copyVector(4, e2, 1, frame[2], 1);
    kind = newKind;
    // This must follow the frame copies and precede the two frameCoordinates calls, which solve
    // with these factors.
    fillFrameFactors(bits);
    double q3[4], q4[4];
    frameCoordinates(rr, q3);
    frameCoordinates(ss, q4);
    // Divided by xyz, the equation a xy + b xz + c yz = 0 reads a / z + b / y + c / x = 0, linear
    // in the coefficients. The cross product h = q3 x q4 solves it for both points without a
    // division, so zero coordinates do no harm. For q3 = (1, 1, 1) and q4 = (1, 2, 3), h = (1, -2,
    // 1) and a, b, c = 3, -4, 1 before scaling; at q4 this gives 6 - 12 + 6 = 0.
    double h[3] = {q3[1] * q4[2] - q3[2] * q4[1], q3[2] * q4[0] - q3[0] * q4[2],
                   q3[0] * q4[1] - q3[1] * q4[0]};
    const double norm = vectorNorm(3, h, 1);
    // A vanishing cross product means that r and s are the same point in the plane, which leaves
    // the conic open.
    if (norm == 0.0 || binaryExponent(norm) <= -bits) return -1;
    scaleVector(3, 1.0 / norm, h, 1);
    // For a line pair r has z = 0 and s has y = 0, so a and b vanish and c yz = 0 remains: the
    // lines E0E1 and E0E2.
    a = q3[2] * q4[2] * h[2];
    b = q3[1] * q4[1] * h[1];
    c = q3[0] * q4[0] * h[0];
    const double m[9] = {0.0, a, b, a, 0.0, c, b, c, 0.0};
    std::copy(m, m + 9, matrix);
    adjugateSymmetric3(matrix, dual);
    return kind;
}

// The vectors describe the curve X(t) = X0 + 2t X2 + t^2 X1. The points are taken at t = 0,
// infinity, 1, -1 and 1/2, the last one multiplied by 4. With X0 = (1, 0, 0, 1), X1 = (-1, 0, 0,
// 1) and X2 = (0, 1, 0, 0) the last is (3, 4, 0, 5), the point (3/5, 4/5) of the unit circle.
bool fivePointsFromControlVectors(const double* vectors, double* points, int bits) {
    std::fill(points, points + 20, 0.0);
    const double* x0 = vectors;
    const double* x1 = vectors + 4;
    const double* x2 = vectors + 8;
    for (int i = 0; i < 4; ++i) {
        points[i] = x0[i];
        points[4 + i] = x1[i];
        points[8 + i] = x0[i] + x1[i] + 2.0 * x2[i];
        points[12 + i] = x0[i] + x1[i] - 2.0 * x2[i];
        points[16 + i] = 4.0 * x0[i] + x1[i] + 4.0 * x2[i];
    }
    // X0 and X1 stay as given; the three combined points must be finite.
    for (int p = 2; p < 5; ++p)
        if (!dehomogenize(4, points + 4 * p, 1, bits)) return false;
    return true;
}

bool Conic3::controlVectors(double* vectors, int bits) const {
    double x0[4], x1[4], x2[4], centrePoint[4];
    copyVector(4, frame[0], 1, x0, 1);
    if (!dehomogenize(4, x0, 1, bits)) return false;
    bool hasCentre = false;
    const int affine = affineKindAndCentre(centrePoint, &hasCentre, bits);
    // Line pairs and double lines come back without a centre and end here, so the rest deals with
    // proper conics.
    if (!hasCentre) return false;
    const double w0 = x0[3];
    const double wc = centrePoint[3];
    // X1 is X0 reflected in the centre, 2C - X0, multiplied through by both weights so that a
    // centre at infinity needs no division. In that case X1 becomes the direction of the centre
    // with weight 0.
    for (int i = 0; i < 3; ++i) x1[i] = 2.0 * w0 * centrePoint[i] - wc * x0[i];
    x1[3] = wc * w0;
    Line3 tangent;
    // X0 lies on the conic, so its polar is the tangent there.
    if (!polarLine(x0, tangent, bits)) return false;
    switch (affine) {
        case kEllipse:
        case kCircle: {
            double cc[4], d[4];
            copyVector(4, centrePoint, 1, cc, 1);
            if (!dehomogenize(4, cc, 1, bits) || !dehomogenize(4, x1, 1, bits)) return false;
            double direction[4];
            copyVector(3, tangent.d(), 1, direction, 1);
            direction[3] = 0.0;
            if (!oppositePointAtInfinity3(direction, d, bits)) return false;
            // The diameter parallel to the tangent at X0 is conjugate to the one through X0 and
            // X1. X2 takes its direction and its half length, measured from the centre to one end,
            // so that t = 1 and t = -1 reach the two ends.
            Line3 diameter;
            if (!diameter.setByTwoPoints(cc, d, bits)) return false;
            double q1[4], q2[4];
            if (intersectLine(diameter, q1, q2, bits) != 2) return false;
            if (!dehomogenize(4, q1, 1, bits)) return false;
            double distance = 0.0;
            if (!affineDistance(cc, q1, &distance, bits)) return false;
            for (int i = 0; i < 4; ++i) x2[i] = d[i] * distance;
            break;
        }
        case kParabola: {
            if (!isZero(bits, wc)) return false;
            const double* qp = nullptr;
            // The second tangent is taken at a finite frame point, and E1 or E2 may be at
            // infinity.
            for (int e = 1; e <= 2 && qp == nullptr; ++e)
                if (!isZero(bits, frame[e][3])) qp = frame[e];
            if (qp == nullptr) return false;
            double qa[4];
            copyVector(4, qp, 1, qa, 1);
            dehomogenize(4, qa, 1, bits);
            Line3 polar;
            if (!polarLine(qa, polar, bits)) return false;
            double t[4];
            if (!pointByTwoCoplanarLines3(tangent, polar, t, bits)) return false;
            if (!dehomogenize(4, t, 1, bits)) return false;
            if (!vectorBetweenHomogeneousPoints(4, x0, t, x2, bits)) return false;
            x2[3] = 0.0;
            // The tangents at X0 and Q meet in T, and X0 + 2s (T - X0) + s^2 (Q + X0 - 2T) runs
            // from X0 to Q. For y = x^2 with X0 = (0, 0) and Q = (2, 4), T is (1, 0), X2 is (1, 0)
            // and X1 is (0, 4).
            for (int i = 0; i < 3; ++i) x1[i] = qa[i] + x0[i] - 2.0 * t[i];
            x1[3] = 0.0;
            const double r = vectorNorm(3, x1, 1);
            if (isZero(bits, r)) return false;
            // Replacing s by t / sqrt(r) leaves the curve as it is and makes X1 a unit vector: in
            // the example r = 4, so X1 = (0, 1) and X2 = (0.5, 0), whichever point Q was used.
            scaleVector(3, 1.0 / r, x1, 1);
            scaleVector(3, 1.0 / std::sqrt(r), x2, 1);
            break;
        }
        case kHyperbola: {
            double cc[4];
            copyVector(4, centrePoint, 1, cc, 1);
            if (!dehomogenize(4, cc, 1, bits) || !dehomogenize(4, x1, 1, bits)) return false;
            // Weight -1 makes the weight of X(t) equal to 1 - t^2, so the curve goes to infinity
            // at t = 1 and t = -1, along the asymptotes.
            negateVector(4, x1, 1);
            double u[4], v[4];
            for (int i = 0; i < 3; ++i) {
                // The weighted differences are the directions from E0 to E1 and E2 with weight 0.
                // They stay usable when a frame point is at infinity, and the line through them is
                // the plane's line at infinity, whose common points with the conic are the
                // asymptote directions.
                u[i] = frame[0][3] * frame[1][i] - frame[1][3] * frame[0][i];
                v[i] = frame[0][3] * frame[2][i] - frame[2][3] * frame[0][i];
            }
            u[3] = v[3] = 0.0;
            Line3 infinity;
            if (!infinity.setByTwoPoints(u, v, bits)) return false;
            double a1[4], a2[4];
            if (intersectLine(infinity, a1, a2, bits) != 2) return false;
            Line3 asymptote;
            if (!asymptote.setByTwoPoints(cc, a1, bits)) return false;
            double t[4];
            if (!pointByTwoCoplanarLines3(asymptote, tangent, t, bits)) return false;
            if (!vectorBetweenHomogeneousPoints(4, x0, t, x2, bits)) return false;
            x2[3] = 0.0;
            break;
        }
        default:
            return false;
    }
    double chord[3], turn[3];
    // The sign of X2 sets the sense in which growing t runs. For the unit circle with X0 = (1, 0,
    // 0) and X1 = (-1, 0, 0), the chord is (-2, 0, 0); X2 = (0, 1, 0) gives the turn (0, 0, -2)
    // and is kept for the normal (0, 0, 1), so t runs counterclockwise about it.
    for (int i = 0; i < 3; ++i) chord[i] = x1[i] - x0[i];
    crossProduct3(chord, 1, x2, 1, turn, 1);
    if (dotProduct(3, turn, 1, normal, 1) > 0.0) negateVector(4, x2, 1);
    copyVector(4, x0, 1, vectors, 1);
    copyVector(4, x1, 1, vectors + 4, 1);
    copyVector(4, x2, 1, vectors + 8, 1);
    return true;
}

// The point is taken to lie in the plane: the form does not look at q[3]. Its value grows with the
// square of the point's scale, so the coordinates should be normalized.
bool Conic3::containsPoint(const double* point, int bits) const {
    double q[4];
    frameCoordinates(point, q);
    const double value = quadraticForm(matrix, q, q);
    return value == 0.0 || binaryExponent(value) <= -bits;
}

bool Conic3::planeVector(double* n, int bits) const {
    return nullVectorOfThree(frame[0], frame[1], frame[2], n, bits) == 3;
}

bool Conic3::plane(Plane3& result, int bits) const {
    double n[4];
    if (!planeVector(n, bits)) return false;
    // The sign of a null vector carries no meaning, so it is turned to the side of the stored
    // normal.
    if (dotProduct(3, n, 1, normal, 1) < 0.0) negateVector(4, n, 1);
    return result.setCoordinates(n, bits);
}

bool Conic3::lineAtInfinity(Line3& line, int bits) const {
    double n[4];
    if (!planeVector(n, bits)) return false;
    return lineAtInfinityOfNormal(n, line, bits);
}

bool Conic3::polarLine(const double* point, Line3& line, int bits) const {
    double n[4];
    if (kind != 0 || !planeVector(n, bits)) return false;
    return polarLineIn(n, point, line, bits);
}

// Takes the plane vector from the caller, which lets poleOfLineIn and centreIn use one null vector
// for several polars.
bool Conic3::polarLineIn(const double* n, const double* point, Line3& line, int bits) const {
    if (kind != 0) return false;
    if (!isZero(bits, dotProduct(4, n, 1, point, 1))) return false;
    double q[4], l[3];
    frameCoordinates(point, q);
    // The product l = M q holds the coefficients of the polar in frame coordinates. It vanishes at
    // a point that has no polar, and the normalization then fails.
    multiplySymmetricMatrixVector(3, matrix, 3, q, 1, l, 1);
    if (!normalizeVector(3, l, 1, bits)) return false;
    Line2 planeLine;
    std::copy(l, l + 3, planeLine.coefficients);
    // Two points of the plane line are carried into space through the frame and span the space
    // line. They are stored as its basis along with the coordinates computed from them, so the two
    // descriptions agree; line is written after the last test.
    planeLine.computeBasis(bits);
    double pa[4], pb[4];
    spacePoint(frame, planeLine.a, pa);
    spacePoint(frame, planeLine.b, pb);
    if (!normalizeVector(4, pa, 1, bits) || !normalizeVector(4, pb, 1, bits)) return false;
    double dm[6];
    pluckerFromTwoPoints(dm, dm + 3, pa, pb);
    if (!normalizeVector(6, dm, 1, bits)) return false;
    std::copy(pa, pa + 4, line.a);
    std::copy(pb, pb + 4, line.b);
    std::copy(dm, dm + 6, line.pluecker);
    return true;
}

bool Conic3::poleOfLine(const Line3& line, double* point, int bits) const {
    double n[4];
    if (kind != 0 || !planeVector(n, bits)) return false;
    return poleOfLineIn(n, line, point, bits);
}

bool Conic3::poleOfLineIn(const double* n, const Line3& line, double* point, int bits) const {
    if (kind != 0) return false;
    if (!isZero(bits, dotProduct(4, n, 1, line.a, 1)) || !isZero(bits, dotProduct(4, n, 1, line.b, 1)))
        return false;
    Line3 first, second;
    // The polars of two points of a line meet in its pole. For the unit circle and the line x = 2,
    // the points (2, 0) and (2, 1) have the polars x = 1/2 and 2x + y = 1, which meet in (1/2, 0).
    if (!polarLineIn(n, line.a, first, bits) || !polarLineIn(n, line.b, second, bits)) return false;
    return pointByTwoCoplanarLines3(first, second, point, bits);
}

bool Conic3::centre(double* point, int bits) const {
    // For a line pair the double point takes the place of the centre. A double line has none and
    // answers false.
    if (kind == 1) {
        copyVector(4, frame[0], 1, point, 1);
        return true;
    }
    double n[4];
    if (kind != 0 || !planeVector(n, bits)) return false;
    return centreIn(n, point, bits);
}

// The line at infinity touches a parabola, so the centre of a parabola comes out as a point at
// infinity, with weight 0.
bool Conic3::centreIn(const double* n, double* point, int bits) const {
    Line3 infinity;
    if (!lineAtInfinityOfNormal(n, infinity, bits)) return false;
    return poleOfLineIn(n, infinity, point, bits);
}

bool orderAlongLine(const Line3& line, double* first, double* second, int bits) {
    double s[2][2];
    bool defined[2];
    double* points[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        double w[2];
        if (!line.weightsFromPoint(points[i], w, bits)) return false;
        if (!lineRepFromWeights(line, w, s[i], bits)) return false;
        defined[i] = dehomogenize(2, s[i], 1, bits);
    }
    // A point without a finite parameter goes last. Parameters 3 and 1 are swapped, as are an
    // undefined one and 5; equal parameters keep their order.
    if (defined[1] && (!defined[0] || compareAbsolute(s[1][0], bits, s[0][0]) < 0)) {
        double tmp[4];
        copyVector(4, first, 1, tmp, 1);
        copyVector(4, second, 1, first, 1);
        copyVector(4, tmp, 1, second, 1);
    }
    return true;
}

// Answers the number of common points, 0 to 2, or a negative code. Two points come back in order
// along the line.
int Conic3::intersectLine(const Line3& line, double* first, double* second, int bits) const {
    if (kind == 2) {
        Line3 l2;
        if (!l2.setByTwoPoints(frame[0], frame[1], bits)) return -1;
        return pointByTwoCoplanarLines3(l2, line, first, bits) && areLinesCoplanar3(l2, line, bits) ? 1 : 0;
    }
    if (kind == 1) {
        Line3 l1, l2;
        if (!l1.setByTwoPoints(frame[0], frame[1], bits) || !l2.setByTwoPoints(frame[0], frame[2], bits))
            return -1;
        double x1[4], x2[4];
        // Being coplanar is what makes two space lines meet, so the lines of the pair are tried
        // one by one. A line through the double point meets both, and that point is then found
        // twice.
        const bool meets1 = areLinesCoplanar3(l1, line, bits) && pointByTwoCoplanarLines3(l1, line, x1, bits);
        const bool meets2 = areLinesCoplanar3(l2, line, bits) && pointByTwoCoplanarLines3(l2, line, x2, bits);
        if (meets1) {
            copyVector(4, x1, 1, first, 1);
            if (!meets2) return 1;
            copyVector(4, x2, 1, second, 1);
            return orderAlongLine(line, first, second, bits) ? 2 : -88;
        }
        if (meets2) {
            copyVector(4, x2, 1, first, 1);
            return 1;
        }
        return 0;
    }
    if (kind != 0) return -888;
    double qa[4], qb[4];
    frameCoordinates(line.a, qa);
    frameCoordinates(line.b, qb);
    if (!normalizeVector(4, qa, 1, bits)) return -2;
    if (!normalizeVector(4, qb, 1, bits)) return -3;
    for (int i = 0; i < 4; ++i) {
        // Rounding dust becomes exact zero, so that the comparison of the fourth entries below can
        // decide whether the line lies in the plane.
        if (isZero(bits, qa[i])) qa[i] = 0.0;
        if (isZero(bits, qb[i])) qb[i] = 0.0;
    }
    // A fourth entry that is not zero puts a basis point off the plane, so the line meets the
    // plane in a single point, which is on the conic or not. It is written to first in both cases.
    if (qa[3] != 0.0 || qb[3] != 0.0) {
        double n[4];
        if (!planeVector(n, bits)) return -4;
        double x[4];
        meetWithPlane(line, n, x);
        if (!normalizeVector(4, x, 1, bits)) return -5;
        copyVector(4, x, 1, first, 1);
        return containsPoint(x, bits) ? 1 : 0;
    }
    // These are the coefficients of the form on lambda qa + mu qb, the middle one being half the
    // factor of lambda mu.
    double coefficients[3] = {quadraticForm(matrix, qa, qa), quadraticForm(matrix, qb, qa),
                              quadraticForm(matrix, qb, qb)};
    // Coefficients within rounding of zero beside the largest one are zero:
    // a line through a point of the conic along its tangent leaves a middle
    // coefficient of rounding size, which would split the double root.
    if (scaleToUnitExponent(3, coefficients, 1))
        for (double& k : coefficients)
            if (isZero(bits, k)) k = 0.0;
    const double ca = coefficients[0], cb = coefficients[1], cc = coefficients[2];
    double roots[2][2];
    const int count = solveHomogeneousQuadratic(ca, cb, cc, roots[0], roots[1], bits);
    if (count < 0) return -7;
    if (count == 0) return 0;
    double* outputs[2] = {first, second};
    for (int r = 0; r < count; ++r) {
        double lambda = roots[r][0], mu = roots[r][1];
        if (isZero(bits, lambda)) lambda = 0.0;
        if (isZero(bits, mu)) mu = 0.0;
        double q[3], x[4];
        // The roots belong to the normalized qa and qb, not to line.a and line.b, whose scale was
        // lost, so the point is built from frame coordinates.
        for (int i = 0; i < 3; ++i) q[i] = lambda * qa[i] + mu * qb[i];
        spacePoint(frame, q, x);
        if (!normalizeVector(4, x, 1, bits)) return -9;
        copyVector(4, x, 1, outputs[r], 1);
    }
    if (count == 1) return 1;
    return orderAlongLine(line, first, second, bits) ? 2 : -88;
}

int Conic3::intersectPlane(const Plane3& other, double* first, double* second, int bits) const {
    Plane3 own;
    if (!plane(own, bits)) return -1;
    // Equal planes have no single common line and answer 0, even though the whole conic lies in
    // the other plane.
    if (areProportional(4, own.coefficients, 1, other.coefficients, 1, bits)) return 0;
    Line3 meet;
    if (!lineByTwoPlanes3(own, other, meet, bits)) return 0;
    return intersectLine(meet, first, second, bits);
}

int Conic3::affineKind(int bits) const {
    double centrePoint[4];
    bool hasCentre = false;
    return affineKindAndCentre(centrePoint, &hasCentre, bits);
}

// Answers the affine kind or a negative code and hands out the centre found on the way.
// centrePoint may be read when hasCentre is true, and its weight can still be zero, as for a
// parabola.
int Conic3::affineKindAndCentre(double* centrePoint, bool* hasCentre, int bits) const {
    *hasCentre = false;
    if (kind == 1) return kLinePair;
    if (kind == 2) return kDoubleLine;
    double n[4];
    const bool hasPlane = kind == 0 && planeVector(n, bits);
    *hasCentre = hasPlane && centreIn(n, centrePoint, bits);
    if (*hasCentre && isZero(bits, centrePoint[3])) return kParabola;
    Line3 infinity;
    if (!hasPlane || !lineAtInfinityOfNormal(n, infinity, bits)) return -1;
    double p1[4], p2[4];
    // The real points at infinity tell the kinds apart: two for a hyperbola, one for a parabola,
    // none for an ellipse.
    const int r = intersectLine(infinity, p1, p2, bits);
    if (r < 0) return -2;
    if (r == 2) {
        double cross[3];
        crossProduct3(p1, 1, p2, 1, cross, 1);
        // An error of size e in a double root splits it by about sqrt(e), so two directions that
        // agree to half the bits count as the single one of a parabola.
        return isZero(bits / 2, vectorNorm(3, cross, 1)) ? kParabola : kHyperbola;
    }
    if (r == 1) return kParabola;
    if (r != 0) return -4;
    if (!*hasCentre) return kEllipse;
    return isCircleByFramePoints(bits) ? kCircle : kEllipse;
}

// The centre found from the conic matrix is only as good as the frame is
// well conditioned, which it is not for a small circle far from the origin
// (its frame points are nearly proportional as 4-vectors). The circle test
// stays with points: a fourth point of the conic, combined from the frame
// points, must lie as far from the circumcentre of the three as they do, in
// world units against the size of the coordinates involved (a circle is
// known no better than its place).
bool Conic3::isCircleByFramePoints(int bits) const {
    // The point with inverse frame coordinates (u, v, w) lies on
    // a xy + b xz + c yz = 0 when c u + b v + a w = 0: the cross products of
    // (c, b, a) with (1, +-1, +-1) give such triples; the most balanced one
    // is taken.
    const double abc[3] = {c, b, a};
    const double signs[4][3] = {{1, 1, 1}, {1, -1, 1}, {1, 1, -1}, {-1, 1, 1}};
    double best[3] = {0.0, 0.0, 0.0};
    double bestShare = 0.0;
    for (const auto& sign : signs) {
        double uvw[3];
        crossProduct3(abc, 1, sign, 1, uvw, 1);
        const double norm = vectorNorm(3, uvw, 1);
        if (norm == 0.0) continue;
        // The entries become divisors below, so the triple whose smallest entry is largest beside
        // its norm wins. For a, b, c = 3, 2, 1 the sign row (1, 1, 1) gives (-1, 2, -1) with share
        // 0.41, the best of the four.
        const double share = std::min({std::fabs(uvw[0]), std::fabs(uvw[1]), std::fabs(uvw[2])}) / norm;
        if (share > bestShare) {
            bestShare = share;
            copyVector(3, uvw, 1, best, 1);
        }
    }
    if (bestShare == 0.0) return false;
    double points[4][4];
    // In the example the coordinates are (-1, 1/2, -1), and 3 (-1/2) + 2 (1) + 1 (-1/2) = 0. The
    // stored rows are used, since a, b and c hold for their scale and not for that of the
    // dehomogenized copies.
    for (int i = 0; i < 4; ++i)
        points[3][i] = frame[0][i] / best[0] + frame[1][i] / best[1] + frame[2][i] / best[2];
    double size = 0.0;
    for (int k = 0; k < 4; ++k) {
        if (k < 3) copyVector(4, frame[k], 1, points[k], 1);
        if (!dehomogenize(4, points[k], 1, bits)) return false;
        for (int i = 0; i < 3; ++i) size = std::max(size, std::fabs(points[k][i]));
    }
    double e1[3], e2[3], cross[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = points[1][i] - points[0][i];
        e2[i] = points[2][i] - points[0][i];
    }
    crossProduct3(e1, 1, e2, 1, cross, 1);
    const double area2 = dotProduct(3, cross, 1, cross, 1);
    if (area2 == 0.0) return false;
    // The circumcentre O = E0 + ((|e1|^2 e2 - |e2|^2 e1) x (e1 x e2)) / (2 |e1 x e2|^2).
    const double l1 = dotProduct(3, e1, 1, e1, 1), l2 = dotProduct(3, e2, 1, e2, 1);
    double m[3], offset[3];
    // For e1 = (2, 0, 0) and e2 = (0, 2, 0), m is (-8, 8, 0), the product with (0, 0, 4) is (32,
    // 32, 0), and divided by 2 * 16 the offset is (1, 1, 0). It starts at E0, so its length is the
    // radius.
    for (int i = 0; i < 3; ++i) m[i] = l1 * e2[i] - l2 * e1[i];
    crossProduct3(m, 1, cross, 1, offset, 1);
    double toFourth[3];
    for (int i = 0; i < 3; ++i) {
        offset[i] /= 2.0 * area2;
        toFourth[i] = points[3][i] - points[0][i] - offset[i];
    }
    const double radius = vectorNorm(3, offset, 1);
    const double difference = std::fabs(vectorNorm(3, toFourth, 1) - radius);
    // With size 1000, radius 1 and 20 bits the allowed difference is 1001 / 2^20, about 0.00095.
    return std::isfinite(difference) && difference <= std::ldexp(size + radius, -bits);
}

bool Conic3::semiAxes(double* first, double* second, int bits) const {
    Plane3 own;
    if (!plane(own, bits)) return false;
    double centrePoint[4];
    if (!centre(centrePoint, bits) || !dehomogenize(4, centrePoint, 1, bits)) return false;
    double e1[3], e2[3];
    // e1 is the direction from E0 to E1, and e2 completes it to an orthonormal basis of the plane,
    // so lengths measured along them are true lengths.
    for (int i = 0; i < 3; ++i) e1[i] = frame[0][3] * frame[1][i] - frame[1][3] * frame[0][i];
    if (!normalizeVector(3, e1, 1, bits)) return false;
    double unitNormal[3];
    copyVector(3, own.coefficients, 1, unitNormal, 1);
    if (!normalizeVector(3, unitNormal, 1, bits)) return false;
    crossProduct3(unitNormal, 1, e1, 1, e2, 1);
    if (!normalizeVector(3, e2, 1, bits)) return false;
    double g[3][4];
    const double v1[4] = {e1[0], e1[1], e1[2], 0.0};
    const double v2[4] = {e2[0], e2[1], e2[2], 0.0};
    frameCoordinates(v1, g[0]);
    frameCoordinates(v2, g[1]);
    frameCoordinates(centrePoint, g[2]);
    // Seen from the centre the linear terms vanish, and the conic is alpha u^2 + 2 beta uv + gamma
    // v^2 + delta = 0 in the coordinates along e1 and e2.
    double alpha = quadraticForm(matrix, g[0], g[0]);
    double beta = quadraticForm(matrix, g[0], g[1]);
    double gamma = quadraticForm(matrix, g[1], g[1]);
    double delta = quadraticForm(matrix, g[2], g[2]);
    // Changing the sign of the four numbers leaves the curve alone. For an ellipse it makes both
    // eigenvalues positive and delta negative, so the roots below are real.
    if (toleranceSign(bits, alpha + gamma) < 0) {
        alpha = -alpha;
        beta = -beta;
        gamma = -gamma;
        delta = -delta;
    }
    // The eigenvalues are (sigma - r) / 2 and (sigma + r) / 2, and a half axis is sqrt(-delta /
    // eigenvalue), so first is the longer one for an ellipse. With alpha = 1, beta = 0, gamma = 4
    // and delta = -4, r is 3 and sigma 5, which gives 2 and 1.
    const double r = std::sqrt((alpha - gamma) * (alpha - gamma) + (2.0 * beta) * (2.0 * beta));
    const double sigma = alpha + gamma;
    *first = std::sqrt(2.0 * (-delta / (sigma - r)));
    *second = std::sqrt(2.0 * (-delta / (sigma + r)));
    return true;
}

// Answers 1 with a length, 0 for a curve without a finite length and -1 when a step fails.
int Conic3::perimeter(int bits, double* length) const {
    *length = 0.0;
    double centrePoint[4];
    bool hasCentre = false;
    const int affine = affineKindAndCentre(centrePoint, &hasCentre, bits);
    if (affine < 0) return -1;
    switch (affine) {
        case kEllipse: {
            double sa = 0.0, sb = 0.0;
            if (!semiAxes(&sa, &sb, bits)) return -1;
            sa = std::fabs(sa);
            sb = std::fabs(sb);
            // A closed formula approximates the ellipse. Half axes 1 and 1 give m = 1 and 8 -
            // 1.71681 = 6.28319, as for the unit circle; as one half axis shrinks to 0, m does too
            // and the length tends to four times the other.
            const double m =
                std::pow((std::pow(sa, -0.825) + std::pow(sb, -0.825)) / 2.0, -1.2121212121212122);
            *length = 4.0 * (sa + sb) + 2.0 * (-0.8584073464102069) * m;
            return std::isfinite(*length) ? 1 : -1;
        }
        case kCircle: {
            if (!hasCentre) return -1;
            double radius = 0.0;
            if (!affineDistance(frame[0], centrePoint, &radius, bits)) return -1;
            *length = 2.0 * M_PI * radius;
            return 1;
        }
        // Parabolas, hyperbolas and lines end here; the answer 0 tells the caller not to take the
        // huge number for a measured length.
        default:
            *length = 1.7976931348623157e308;
            return 0;
    }
}

bool Conic3::setCircleOnPlane(const Plane3& onPlane, const double* centrePoint, const double* point,
                              int bits) {
    const double* pi = onPlane.coefficients;
    if (!isZero(bits, dotProduct(4, pi, 1, centrePoint, 1)) || !isZero(bits, dotProduct(4, pi, 1, point, 1)))
        return false;
    double n[3];
    copyVector(3, pi, 1, n, 1);
    if (!normalizeVector(3, n, 1, bits)) return false;
    double p[4], cc[4];
    copyVector(4, point, 1, p, 1);
    if (!dehomogenize(4, p, 1, bits)) return false;
    copyVector(4, centrePoint, 1, cc, 1);
    // At half the bits a centre with a very small weight already counts as infinitely far, before
    // the radius grows too large to compute with.
    if (dehomogenize(4, cc, 1, bits / 2)) {
        double u[3], vectors[12], points[20];
        // The control vectors are P, its opposite 2C - P and the radius vector turned by a quarter
        // turn in the plane. With C = 0, P = (1, 0, 0) and n = (0, 0, 1), X2 is (0, -1, 0) and the
        // fitted points include (0, -1, 0) and (3/5, -4/5, 0). If P equals C, the five points
        // coincide and the fit fails.
        for (int i = 0; i < 3; ++i) u[i] = p[i] - cc[i];
        copyVector(4, p, 1, vectors, 1);
        for (int i = 0; i < 3; ++i) vectors[4 + i] = p[i] - 2.0 * u[i];
        vectors[7] = 1.0;
        crossProduct3(u, 1, n, 1, vectors + 8, 1);
        vectors[11] = 0.0;
        if (!fivePointsFromControlVectors(vectors, points, bits)) return false;
        if (setByFivePoints(points, bits) < 0) return false;
        std::copy(n, n + 3, normal);
        return true;
    }
    Line3 l1, l2;
    if (!l1.setByTwoPoints(centrePoint, p, bits)) return false;
    double q[4];
    if (!crossPointAtInfinity3(l1, onPlane, q, bits)) return false;
    if (!l2.setByTwoPoints(p, q, bits)) return false;
    // A circle about an infinitely far centre is a line through P, stored as a double line. The
    // first two frame rows span that line; the centre as third row gives update the plane.
    copyVector(4, l2.a, 1, frame[0], 1);
    copyVector(4, l2.b, 1, frame[1], 1);
    copyVector(4, centrePoint, 1, frame[2], 1);
    kind = 2;
    return update(bits);
}

ConicChartRecord Conic3::chartRecord(bool withFactors) const {
    ConicChartRecord record;
    record.dimension = 4;
    record.kind = kind;
    record.a = a;
    record.b = b;
    record.c = c;
    // The record points into this conic, so the conic must outlive it, and a later change of the
    // frame shows through.
    record.rows = &frame[0][0];
    if (withFactors) {
        record.matrix = matrix;
        record.factors = factors;
        record.pivots = pivots;
    }
    return record;
}

}  // namespace QuadraticSystems
}  // namespace mk
