// Exported intersections with quadrics: a line and a quadric, the section of
// a quadric by a plane, two coplanar circles and the circle of two spheres.
// A point intersection answers how many points it wrote (2, 1 or 0; the
// second output only with 2) and -1 for a wrong handle or a failed
// computation.
#include <ovxmk/MKQuadrics.h>

#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/Conic3.h"
#include "linear/Constructions.h"
#include "linear/ExportSupport.h"
#include "linear/Points.h"
#include "quadrics/Quadric3.h"
#include "reals/Tolerance.h"

using namespace mk;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::Quadric3;

namespace {

// Computes intersections in local buffers and hands them to the output handles once they are
// complete. Points pass through storePoints, which turns a count and two buffers into the exported
// answer. Coplanar circles and pairs of spheres share one method: compare the radii with the
// distance of the centres, find the point m where the radical line or plane crosses the line of
// centres, then cut there. Conics of kind 2 are treated as lines before the circle computation is
// reached.
constexpr int kBits = kExportBits;

// Checks the counted points before it writes the first, so a non-finite second point gives -1 and
// leaves both outputs alone.
int storePoints(int count, const double* first, const double* second, Point3& p, Point3& q) {
    if (count < 0) return -1;
    if (count >= 1 && !allFinite(4, first)) return -1;
    if (count == 2 && !allFinite(4, second)) return -1;
    if (count >= 1) p.assign(first);
    if (count == 2) q.assign(second);
    return count;
}

// Reads three coordinates and ignores the fourth, so both points must be dehomogenized beforehand.
double distance3(const double* p, const double* q) {
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = p[i] - q[i];
    return vectorNorm(3, v, 1);
}

// The tangency point a O1 + b O2 (affine centres) scaled to unit length.
int tangencyPoint(const double* o1, double a, const double* o2, double b, double* x, int bits) {
    // For circles touching from outside the weights are the opposite radii: r1 = 1 at x = 0 and r2
    // = 2 at x = 3 give (2 * 0 + 1 * 3) / 3 = 1.
    for (int i = 0; i < 3; ++i) x[i] = a * o1[i] + b * o2[i];
    x[3] = a + b;
    // The answer doubles as the number of points, so callers can return it directly.
    return normalizeVector(4, x, 1, bits) ? 1 : -1;
}

// Two proper conics taken as circles of one plane.
int meetCircles(const Conic3& k1, const Conic3& k2, double* first, double* second, int bits) {
    double n1[4], n2[4];
    if (!k1.planeVector(n1, bits) || !k2.planeVector(n2, bits)) return -1;
    // Circles in different planes count as having no common point, and this is decided before the
    // kinds are looked at.
    if (!areProportional(4, n1, 1, n2, 1, bits)) return 0;
    if (k1.kind == 2 || k2.kind == 2) return -1;
    double o1[4], o2[4];
    if (!k1.centre(o1, bits) || !k2.centre(o2, bits)) return -1;
    if (!dehomogenize(4, o1, 1, bits) || !dehomogenize(4, o2, 1, bits)) return -1;
    if (k1.kind != 0 || k2.kind != 0) return -1;
    double p1[4], p2[4];
    const double zero = 0.0;
    // The radius is measured to the curve point at parameter 0 of chart 0. That suits a circle,
    // where the choice of point does not matter; nothing here tests that the conic is one.
    if (!k1.pointFromParameter(0, &zero, p1, bits) || !k2.pointFromParameter(0, &zero, p2, bits)) return -1;
    if (!dehomogenize(4, p1, 1, bits) || !dehomogenize(4, p2, 1, bits)) return -1;
    const double r1 = distance3(o1, p1), r2 = distance3(o2, p2);
    const double d = distance3(o1, o2);
    // Concentric circles answer 0, equal ones included. This also keeps the division by d * d
    // further down away from zero.
    if (toleranceSign(bits, d) == 0) return 0;
    const int outer = compareAbsolute(r1 + r2, bits, d);
    if (outer < 0) return 0;
    if (outer == 0) return tangencyPoint(o1, r2, o2, r1, first, bits);
    // The second centre lies inside the first circle, so the second circle may lie wholly within
    // it (no point) or touch it from inside (one point).
    if (compareAbsolute(d, bits, r1) < 0) {
        const int inner = compareAbsolute(r2, bits, r1 - d);
        if (inner < 0) return 0;
        // The negative weight puts the point beyond the centres: r1 = 3 at x = 0 and r2 = 1 at x =
        // 2 give (0 - 6) / (1 - 3) = 3.
        if (inner == 0) return tangencyPoint(o1, r2, o2, -r1, first, bits);
    }
    if (compareAbsolute(d, bits, r2) < 0) {
        const int inner = compareAbsolute(r1, bits, r2 - d);
        if (inner < 0) return 0;
        if (inner == 0) return tangencyPoint(o1, r2, o2, -r1, first, bits);
    }
    // m is the foot of the common chord on the line of centres and h half the chord. For r1 = 3,
    // r2 = 4, d = 5: k = 7 / 25 = 0.28, so m lies 0.36 * 5 = 1.8 from o1 and h = sqrt(9 - 3.24) =
    // 2.4.
    const double k = (r2 * r2 - r1 * r1) / (d * d);
    double m[4];
    for (int i = 0; i < 3; ++i) m[i] = (1.0 + k) / 2.0 * o1[i] + (1.0 - k) / 2.0 * o2[i];
    m[3] = 1.0;
    const double fromO1 = distance3(m, o1);
    // Near tangency rounding can push the difference slightly below zero; the clamp keeps the root
    // from becoming NaN.
    const double h = std::sqrt(std::fmax(r1 * r1 - fromO1 * fromO1, 0.0));
    Line3 centres, infinity, radical;
    Plane3 perpendicular, own;
    if (!centres.setByTwoPoints(o1, o2, bits)) return -1;
    if (!polarLineAtInfinity3(centres, infinity, bits)) return -1;
    if (!perpendicular.setByLineAndPoint(infinity, m, bits)) return -1;
    if (!own.setCoordinates(n1, bits)) return -1;
    // The chord's line is the meet of the circles' plane with the plane through m perpendicular to
    // the line of centres.
    if (!lineByTwoPlanes3(perpendicular, own, radical, bits)) return -1;
    Quadric3 sphere;
    const double onSphere[4] = {m[0] + h, m[1], m[2], 1.0};
    // The sphere of radius h around m cuts that line at the two wanted points. An h of 0 makes
    // centre and point coincide, which ends in -1.
    if (sphere.setSphereByCentreAndPoint(m, onSphere, bits) != 1) return -1;
    const int count = sphere.intersectLine(radical, first, second, bits);
    if (count == 2) {
        double uv[3];
        crossProduct3(radical.d(), 1, centres.d(), 1, uv, 1);
        // Settles which point comes first by the turn from the radical line to the line of
        // centres, seen along the normal of k1. The order of the outputs therefore depends on the
        // orientation of the first conic.
        if (dotProduct(3, k1.normal, 1, uv, 1) > 0.0) {
            double swap[4];
            copyVector(4, first, 1, swap, 1);
            copyVector(4, second, 1, first, 1);
            copyVector(4, swap, 1, second, 1);
        }
    }
    return count < 0 ? -1 : count;
}

// Sorts the pair by kind: a kind 2 conic is replaced by the line through its first two frame
// points. Line and circle can give two points, two lines at most one, and the remaining pairs go
// to meetCircles.
int meetTwoCircles(const Conic3& k1, const Conic3& k2, double* first, double* second, int bits) {
    if (k1.kind == 2 && k2.kind == 0) {
        Line3 line;
        if (!line.setByTwoPoints(k1.frame[0], k1.frame[1], bits)) return -1;
        return k2.intersectLine(line, first, second, bits);
    }
    if (k2.kind == 2 && k1.kind == 0) {
        Line3 line;
        if (!line.setByTwoPoints(k2.frame[0], k2.frame[1], bits)) return -1;
        return k1.intersectLine(line, first, second, bits);
    }
    if (k1.kind == 2 && k2.kind == 2) {
        Line3 l1, l2;
        if (!l1.setByTwoPoints(k1.frame[0], k1.frame[1], bits) ||
            !l2.setByTwoPoints(k2.frame[0], k2.frame[1], bits))
            return -1;
        if (!areLinesCoplanar3(l1, l2, bits)) return 0;
        // Coplanar lines for which no common point can be computed answer 0, not -1.
        return pointByTwoCoplanarLines3(l1, l2, first, bits) ? 1 : 0;
    }
    return meetCircles(k1, k2, first, second, bits);
}

// The circle common to two spheres, as the section of the first by their
// radical plane.
bool circleOfSpheres(const Quadric3& s1, const Quadric3& s2, Conic3& conic, int bits) {
    if (s1.kind != 0 || s2.kind != 0) return false;
    double c1[4], c2[4];
    // F3 of a sphere's frame is its centre.
    copyVector(4, s1.column(3), 1, c1, 1);
    copyVector(4, s2.column(3), 1, c2, 1);
    if (!allFinite(4, c1) || !allFinite(4, c2)) return false;
    if (!dehomogenize(4, c1, 1, bits) || !dehomogenize(4, c2, 1, bits)) return false;
    const double r1 = s1.coefficients[0], r2 = s2.coefficients[0];
    const double d = distance3(c1, c2);
    if (toleranceSign(bits, d) == 0) return false;
    // Touching spheres are refused as well, unlike touching circles above, because their common
    // part is a point and not a circle: radii 2 and 3 at distance 5 give false. The two tests
    // below do the same for contact from inside.
    if (compareAbsolute(r1 + r2, bits, d) <= 0) return false;
    if (compareAbsolute(d, bits, r1) < 0 && compareAbsolute(r2, bits, r1 - d) <= 0) return false;
    if (compareAbsolute(d, bits, r2) < 0 && compareAbsolute(r1, bits, r2 - d) <= 0) return false;
    const double k = (r2 * r2 - r1 * r1) / (d * d);
    double m[4];
    // The weights are those of meetCircles, with m now in the radical plane, so cutting the first
    // sphere by that plane gives the common circle.
    for (int i = 0; i < 3; ++i) m[i] = (1.0 + k) / 2.0 * c1[i] + (1.0 - k) / 2.0 * c2[i];
    m[3] = 1.0;
    Line3 centres, infinity;
    Plane3 radical;
    if (!centres.setByTwoPoints(c1, c2, bits)) return false;
    if (!polarLineAtInfinity3(centres, infinity, bits)) return false;
    if (!radical.setByLineAndPoint(infinity, m, bits)) return false;
    Conic3 section(conic);
    if (!s1.planeSection(radical, section, bits)) return false;
    conic = section;
    return true;
}

}  // namespace

MK_API int MKGetPointsByLineAndQuadric3(sMKLine3* line, sMKQuadric3* quadric, sMKPoint3* first,
                                        sMKPoint3* second) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const Quadric3& q = checked<Quadric3>(quadric);
        Point3& p = checked<Point3>(first);
        Point3& r = checked<Point3>(second);
        // Non-finite input is a failed computation (-1), kept apart from a line that misses the
        // quadric (0).
        if (!allFinite(6, l.pluecker) || !allFinite(16, q.matrix)) return -1;
        // A new quadric has no surface yet.
        if (q.kind == 1) return 0;
        double x[4] = {}, y[4] = {};
        return storePoints(q.intersectLine(l, x, y, kBits), x, y, p, r);
    });
}

MK_API int MKGetPointsByTwoCoplanarCircles3(sMKConic3* firstCircle, sMKConic3* secondCircle, sMKPoint3* first,
                                            sMKPoint3* second) {
    return guarded([&] {
        const Conic3& k1 = checked<Conic3>(firstCircle);
        const Conic3& k2 = checked<Conic3>(secondCircle);
        Point3& p = checked<Point3>(first);
        Point3& q = checked<Point3>(second);
        double x[4] = {}, y[4] = {};
        return storePoints(meetTwoCircles(k1, k2, x, y, kBits), x, y, p, q);
    });
}

MK_API int MKGetConicByQuadricAndPlane3(sMKQuadric3* quadric, sMKPlane3* plane, sMKConic3* result) {
    return guarded([&] {
        const Quadric3& q = checked<Quadric3>(quadric);
        const Plane3& pl = checked<Plane3>(plane);
        Conic3& conic = checked<Conic3>(result);
        if (!allFinite(4, pl.coefficients)) return 0;
        // The section is built in a copy, so a plane that yields no conic leaves the caller's
        // conic unchanged.
        Conic3 section(conic);
        if (!q.planeSection(pl, section, kBits)) return 0;
        conic = section;
        return 1;
    });
}

MK_API int MKGetCircleByTwoSpheres3(sMKQuadric3* firstSphere, sMKQuadric3* secondSphere, sMKConic3* result) {
    return guarded([&] {
        const Quadric3& s1 = checked<Quadric3>(firstSphere);
        const Quadric3& s2 = checked<Quadric3>(secondSphere);
        Conic3& conic = checked<Conic3>(result);
        return circleOfSpheres(s1, s2, conic, kBits) ? 1 : 0;
    });
}
