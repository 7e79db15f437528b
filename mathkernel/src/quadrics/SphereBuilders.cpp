/*
 * Builds quadrics of kind 0 from four points or from a centre and radius, and finds the polar
 * plane of a point. Four points are first tested for a common plane, which gives a plane quadric;
 * otherwise the centre is the meeting point of three bisecting planes and the radius is measured
 * from it. Each builder fills a local copy and assigns it to the caller's object last, so a
 * failure leaves the caller's object as it was.
 */
#include "quadrics/SphereBuilders.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "algebra/GeometricFits.h"
#include "linear/Constructions.h"
#include "reals/Tolerance.h"

namespace mk {
namespace QuadraticSystems {

using LinearSystems::Line3;
using LinearSystems::Plane3;

namespace {

// The plane through the middle of A B perpendicular to the line A B.
bool bisectorPlane(const double* a, const double* b, Plane3& plane, int bits) {
    Line3 line;
    double middle[4];
    if (!lineByTwoPoints3(a, b, line, bits)) return false;
    if (!middleOfTwoPoints3(a, b, middle, bits)) return false;
    return planePerpendicularToLineByPoint3(line, middle, plane, bits);
}

int planeOfFourPoints(const double* c, const double* u, const double* w, Quadric3& quadric, int bits) {
    Quadric3 result(quadric);
    std::fill(result.frame, result.frame + 16, 0.0);
    copyVector(3, c, 1, result.column(0), 1);
    result.column(0)[3] = 1.0;
    copyVector(3, u, 1, result.column(1), 1);
    copyVector(3, w, 1, result.column(2), 1);
    double n[3];
    crossProduct3(u, 1, w, 1, n, 1);
    if (!normalizeVector(3, n, 1, bits)) return -1;
    copyVector(3, n, 1, result.column(3), 1);
    // Column 3 holds the plane's coordinates, with the offset chosen so that the plane passes
    // through c: for n = (0, 0, 1) and c = (0, 0, 5) it is -5.
    result.column(3)[3] = -dotProduct(3, n, 1, c, 1);
    result.kind = 5;
    if (!result.update(bits)) return -1;
    quadric = result;
    return 0;
}

}  // namespace

int sphereByFourPoints(const double* const points[4], Quadric3& quadric, int bits) {
    double q[16];
    for (int k = 0; k < 4; ++k) {
        if (!allFinite(4, points[k])) return -1;
        copyVector(4, points[k], 1, q + 4 * k, 1);
        if (!dehomogenize(4, q + 4 * k, 1, bits)) return -1;
    }
    double fit[16], c[3], u[3], w[3];
    // The fit gets its own copy, because q is read again below for the bisectors and the radius.
    copyVector(16, q, 1, fit, 1);
    if (fitPlaneToPoints(4, fit, 4, c, u, w, bits)) return planeOfFourPoints(c, u, w, quadric, bits);

    Plane3 bisectors[3];
    // All three bisectors share the first point, so their common point is equally far from all
    // four.
    for (int k = 0; k < 3; ++k)
        if (!bisectorPlane(q, q + 4 * (k + 1), bisectors[k], bits)) return -1;
    double o[4];
    if (!pointByThreePlanes3(bisectors[0], bisectors[1], bisectors[2], o, bits)) return -1;
    if (!dehomogenize(4, o, 1, bits)) return -1;
    double r = 0.0;
    // Averaging the four distances spreads the rounding error of the centre instead of favouring
    // one point.
    for (int k = 0; k < 4; ++k) {
        double v[3];
        for (int i = 0; i < 3; ++i) v[i] = q[4 * k + i] - o[i];
        r += vectorNorm(3, v, 1);
    }
    r /= 4.0;
    Quadric3 result(quadric);
    std::fill(result.frame, result.frame + 16, 0.0);
    for (int i = 0; i < 3; ++i) result.frame[5 * i] = r * o[3];
    copyVector(4, o, 1, result.column(3), 1);
    result.coefficients[0] = r;
    result.coefficients[1] = result.coefficients[2] = 0.0;
    result.kind = 0;
    if (!result.update(bits)) return -1;
    quadric = result;
    return 1;
}

bool sphereByCentreAndRadius(const double* centre, double radius, Quadric3& quadric, int bits) {
    if (!allFinite(4, centre) || !std::isfinite(radius)) return false;
    if (toleranceSign(bits, radius) <= 0 || toleranceSign(bits, centre[3]) == 0) return false;
    Quadric3 result(quadric);
    std::fill(result.frame, result.frame + 16, 0.0);
    // The diagonal carries the weight of the centre, so that it agrees with column 3, which is
    // copied unscaled. Centre (2, 4, 6, 2) with radius 3 gives diagonal 6; divided by the weight 2
    // that is radius 3 about (1, 2, 3).
    for (int i = 0; i < 3; ++i) result.frame[5 * i] = radius * centre[3];
    copyVector(4, centre, 1, result.column(3), 1);
    result.coefficients[0] = radius;
    result.coefficients[1] = result.coefficients[2] = 0.0;
    result.kind = 0;
    if (!result.update(bits)) return false;
    quadric = result;
    return true;
}

bool polarPlaneOfPoint(const Quadric3& quadric, const double* point, Plane3& plane, int bits) {
    if (quadric.kind != 0 && quadric.kind != 2) return false;
    if (!allFinite(4, point)) return false;
    double p[4];
    // With the matrix diag(1, 1, 1, -1) of a unit sphere, the point (2, 0, 0, 1) gives (2, 0, 0,
    // -1), the plane x = 1/2.
    multiplySymmetricMatrixVector(4, quadric.matrix, 4, point, 1, p, 1);
    if (!normalizeVector(4, p, 1, bits)) return false;
    Plane3 result;
    if (!result.setCoordinates(p, bits)) return false;
    plane = result;
    return true;
}

}  // namespace QuadraticSystems
}  // namespace mk
