// Exported constructions of space conics: through five coplanar points or
// tangent to five coplanar lines, circles through three points, around an
// axis or on a plane, circle arcs, and the polars, centre, plane and radius
// of a conic. Each checks all its handles first and writes its result only
// when it answers 1.
#include <ovxmk/MKConics.h>

#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/CircleBuilder.h"
#include "conics/Conic3.h"
#include "linear/Constructions.h"
#include "linear/ExportSupport.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"
#include "subsets/CurveSubset.h"

using namespace mk;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;
using mk::QuadraticSystems::circleAroundAxis;
using mk::QuadraticSystems::circleByThreePoints;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::fivePointsFromControlVectors;

namespace {

constexpr int kBits = kExportBits;

// The plane's (a, b, c) at unit length.
bool unitNormal(const Plane3& plane, double* n, int bits) {
    // The fourth coefficient must be finite too although it is not used. The plane at infinity (0,
    // 0, 0, 1) has no direction to normalise and gives no normal.
    if (!allFinite(4, plane.coefficients)) return false;
    copyVector(3, plane.coefficients, 1, n, 1);
    return normalizeVector(3, n, 1, bits);
}

// Sets the conic again through the five points of its own control vectors;
// a proper conic only. The conic is kept as it was when that fails; the
// answer is the second fit's kind, or 0 when no refit was made.
int refit(Conic3& conic, int bits) {
    double vectors[12], points[20];
    // The first fit gives three control vectors, and five new points are derived from them. The
    // second fit therefore no longer depends on how unevenly the caller's points were spread over
    // the conic.
    if (conic.kind != 0 || !conic.controlVectors(vectors, bits)) return 0;
    if (!fivePointsFromControlVectors(vectors, points, bits)) return 0;
    // The second fit runs on a copy, so a negative kind leaves the first fit in place. The caller
    // decides whether that counts as a failure.
    Conic3 again(conic);
    const int kind = again.setByFivePoints(points, bits);
    if (kind >= 0) conic = again;
    return kind;
}

int conicByFivePoints(sMKPoint3* const handles[5], sMKPlane3* planeHandle, sMKConic3* result) {
    return guarded([&] {
        // The handles are resolved before anything is computed. The plane is optional here: a null
        // plane handle means that the normal is to be found from the points.
        const Point3* p[5];
        for (int i = 0; i < 5; ++i) p[i] = &checked<Point3>(handles[i]);
        const Plane3* plane = planeHandle != nullptr ? &checked<Plane3>(planeHandle) : nullptr;
        Conic3& conic = checked<Conic3>(result);
        double points[20];
        for (int i = 0; i < 5; ++i) copyVector(4, p[i]->coords, 1, points + 4 * i, 1);
        // One value that is not finite would spread through the whole fit, so all 20 coordinates
        // are tested before the working copy is made.
        if (!allFinite(20, points)) return 0;
        Conic3 work(conic);
        double n[3];
        if (plane != nullptr) {
            if (!unitNormal(*plane, n, kBits)) return 0;
        } else {
            bool found = false;
            // The triples are tried in the order (0, 1, 2), (0, 1, 3) and so on, at most 10 of
            // them, until one spans a plane. Points that coincide or lie on a line just move the
            // search on, so the order of the points can decide which way the normal faces.
            for (int i = 0; i < 5 && !found; ++i)
                for (int j = i + 1; j < 5 && !found; ++j)
                    for (int k = j + 1; k < 5 && !found; ++k) {
                        Plane3 spanned;
                        if (!planeByThreePoints3(points + 4 * i, points + 4 * j, points + 4 * k, spanned,
                                                 kBits))
                            continue;
                        if (!unitNormal(spanned, n, kBits)) return 0;
                        found = true;
                    }
            // No triple spans a plane when all five points lie on one line; the caller must then
            // give the plane.
            if (!found) return 0;
        }
        // The normal is stored before the fit, so it is already in the working conic when
        // setByFivePoints and the refit's copy run.
        copyVector(3, n, 1, work.normal, 1);
        if (work.setByFivePoints(points, kBits) < 0) return 0;
        // The answer is ignored on purpose of the flow here: a failed refit leaves the first fit,
        // which is already a valid result for the given points.
        refit(work, kBits);
        conic = work;
        return 1;
    });
}

bool meet(const Line3& first, const Line3& second, double* point) {
    return pointByTwoCoplanarLines3(first, second, point, kBits);
}

bool join(const double* first, const double* second, Line3& line) {
    return line.setByTwoPoints(first, second, kBits);
}

int conicByFiveLines(sMKLine3* const handles[5], sMKPlane3* planeHandle, sMKConic3* result) {
    return guarded([&] {
        const Line3* l[5];
        for (int i = 0; i < 5; ++i) l[i] = &checked<Line3>(handles[i]);
        const Plane3* plane = planeHandle != nullptr ? &checked<Plane3>(planeHandle) : nullptr;
        Conic3& conic = checked<Conic3>(result);
        for (int i = 0; i < 5; ++i)
            if (!allFinite(6, l[i]->pluecker)) return 0;
        // v[m] is the meet of the tangents m and m + 1, counted round, so tangent m runs through
        // v[m - 1] and v[m]. The lines are used in the order given, as the sides of a pentagon.
        double v[5][4];
        for (int m = 0; m < 5; ++m)
            if (!meet(*l[m], *l[(m + 1) % 5], v[m])) return 0;
        double points[20];
        // Brianchon's theorem for a hexagon in which tangent m counts twice: its point of contact
        // is then a corner, and the three diagonals joining opposite corners meet in one point.
        // For m = 0 the diagonals v3 v0 and v4 v1 meet in x, and the line from v2 through x cuts
        // tangent 0 at its point of contact.
        for (int m = 0; m < 5; ++m) {
            Line3 d1, d2, through;
            double x[4];
            if (!join(v[(m + 3) % 5], v[m], d1) || !join(v[(m + 4) % 5], v[(m + 1) % 5], d2)) return 0;
            if (!meet(d1, d2, x)) return 0;
            if (!join(v[(m + 2) % 5], x, through)) return 0;
            if (!meet(through, *l[m], points + 4 * m)) return 0;
        }
        double n[3];
        // Without a plane the first two lines give it, so they must span one. There is no search
        // over other pairs as there is over point triples.
        if (plane != nullptr) {
            if (!unitNormal(*plane, n, kBits)) return 0;
        } else {
            Plane3 spanned;
            if (!planeByTwoCoplanarLines3(*l[0], *l[1], spanned, kBits)) return 0;
            if (!unitNormal(spanned, n, kBits)) return 0;
        }
        Conic3 work(conic);
        copyVector(3, n, 1, work.normal, 1);
        if (work.setByFivePoints(points, kBits) < 0) return 0;
        // Stricter than the fit through given points: a second fit that fails rejects the whole
        // construction. An answer of 0, when no refit was made, is accepted.
        if (refit(work, kBits) < 0) return 0;
        conic = work;
        return 1;
    });
}

int circleByPoints(sMKPoint3* first, sMKPoint3* second, sMKPoint3* third, sMKPlane3* planeHandle,
                   sMKConic3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(first);
        const Point3& q = checked<Point3>(second);
        const Point3& r = checked<Point3>(third);
        const Plane3* plane = planeHandle != nullptr ? &checked<Plane3>(planeHandle) : nullptr;
        Conic3& conic = checked<Conic3>(result);
        // Only the plane is tested for finite values here; the points go to circleByThreePoints as
        // they are.
        if (plane != nullptr && !allFinite(4, plane->coefficients)) return 0;
        return circleByThreePoints(p.coords, q.coords, r.coords, plane, conic, kBits) ? 1 : 0;
    });
}

}  // namespace

MK_API int MKGetConicByFiveCoplanarPoints3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPoint3* p3,
                                           sMKPoint3* p4, sMKConic3* result) {
    // The null plane asks for the normal to be taken from the points themselves.
    sMKPoint3* const points[5] = {p0, p1, p2, p3, p4};
    return conicByFivePoints(points, nullptr, result);
}

MK_API int MKGetConicByFiveCoplanarPointsSP3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPoint3* p3,
                                             sMKPoint3* p4, sMKPlane3* plane, sMKConic3* result) {
    // The shared routine reads a null plane as no plane given and would search for one, so the
    // missing argument has to be refused here. The other entry points with a required plane do the
    // same.
    if (plane == nullptr) return -1;
    sMKPoint3* const points[5] = {p0, p1, p2, p3, p4};
    return conicByFivePoints(points, plane, result);
}

MK_API int MKGetConicByFiveCoplanarLines3(sMKLine3* l0, sMKLine3* l1, sMKLine3* l2, sMKLine3* l3,
                                          sMKLine3* l4, sMKConic3* result) {
    sMKLine3* const lines[5] = {l0, l1, l2, l3, l4};
    return conicByFiveLines(lines, nullptr, result);
}

MK_API int MKGetConicByFiveCoplanarLinesSP3(sMKLine3* l0, sMKLine3* l1, sMKLine3* l2, sMKLine3* l3,
                                            sMKLine3* l4, sMKPlane3* plane, sMKConic3* result) {
    if (plane == nullptr) return -1;
    sMKLine3* const lines[5] = {l0, l1, l2, l3, l4};
    return conicByFiveLines(lines, plane, result);
}

MK_API int MKGetCircleByThreePoints3(sMKPoint3* first, sMKPoint3* second, sMKPoint3* third,
                                     sMKConic3* result) {
    return circleByPoints(first, second, third, nullptr, result);
}

MK_API int MKGetCircleByThreePointsSP3(sMKPoint3* first, sMKPoint3* second, sMKPoint3* third,
                                       sMKPlane3* plane, sMKConic3* result) {
    if (plane == nullptr) return -1;
    return circleByPoints(first, second, third, plane, result);
}

MK_API int MKGetCircleArcByThreePoints3(sMKPoint3* first, sMKPoint3* second, sMKPoint3* third,
                                        sMKPlane3* plane, sMKConic3* result, sMKConicSubset3* arc) {
    return guarded([&] {
        const Point3* p[3] = {&checked<Point3>(first), &checked<Point3>(second), &checked<Point3>(third)};
        // Unlike in the SP3 variants, a null plane is allowed here and simply means that there is
        // no reference.
        const Plane3* reference = plane != nullptr ? &checked<Plane3>(plane) : nullptr;
        Conic3& conic = checked<Conic3>(result);
        CurveSubset& subset = checked<CurveSubset>(arc);
        // A circle is covered by charts 0 and 1, so the subset needs room for both.
        if (subset.chartCount() < 2) return 0;
        if (reference != nullptr && !allFinite(4, reference->coefficients)) return 0;
        // The circle is built on a copy because the parameter search below can still fail; conic
        // and arc are changed together at the end or not at all.
        Conic3 work(conic);
        if (!circleByThreePoints(p[0]->coords, p[1]->coords, p[2]->coords, reference, work, kBits)) return 0;
        int charts[3];
        double t[3];
        // One view serves all three points, and it is taken from the new circle rather than from
        // the caller's old conic.
        const QuadraticSystems::ConicPickView view = work.pickView(kBits);
        for (int i = 0; i < 3; ++i)
            if (!work.parameterFromPointIn(view, p[i]->coords, &charts[i], &t[i], kBits)) return 0;
        conic = work;
        // The parameters go in the order of the arguments, first, second, third, so swapping
        // points in a call changes what the arc is built from.
        QuadraticSystems::fillCircleArc(subset, charts, t, kBits);
        return 1;
    });
}

MK_API int MKGetCircleByAxisAndPoint3(sMKLine3* axis, sMKPoint3* point, sMKConic3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(axis);
        const Point3& p = checked<Point3>(point);
        Conic3& conic = checked<Conic3>(result);
        return circleAroundAxis(l, p.coords, conic, kBits) ? 1 : 0;
    });
}

MK_API int MKGetCircleOnPlaneByCenterAndPoint3(sMKPlane3* plane, sMKPoint3* centre, sMKPoint3* point,
                                               sMKConic3* result) {
    return guarded([&] {
        const Plane3& pl = checked<Plane3>(plane);
        const Point3& c = checked<Point3>(centre);
        const Point3& p = checked<Point3>(point);
        Conic3& conic = checked<Conic3>(result);
        if (!allFinite(4, pl.coefficients) || !allFinite(4, c.coords) || !allFinite(4, p.coords)) return 0;
        // Homogeneous coordinates are compared up to a factor, so (1, 2, 3, 1) and (2, 4, 6, 2)
        // count as the same point. A centre equal to the point would give a circle of radius 0.
        if (areProportional(4, c.coords, 1, p.coords, 1, kBits)) return 0;
        Conic3 work(conic);
        if (!work.setCircleOnPlane(pl, c.coords, p.coords, kBits)) return 0;
        conic = work;
        return 1;
    });
}

MK_API int MKGetCircleOnPlaneByCenterAndRadius3(sMKPlane3* plane, sMKPoint3* centre, sMKReal* radius,
                                                sMKConic3* result) {
    return guarded([&] {
        const Plane3& pl = checked<Plane3>(plane);
        const Point3& centrePoint = checked<Point3>(centre);
        const double r = checked<Real>(radius).value;
        Conic3& conic = checked<Conic3>(result);
        if (!allFinite(4, pl.coefficients) || !allFinite(4, centrePoint.coords) || !std::isfinite(r))
            return 0;
        // The product vanishes when the centre lies on the plane. A centre off the plane is
        // refused, not projected onto it.
        if (toleranceSign(kBits, dotProduct(4, pl.coefficients, 1, centrePoint.coords, 1)) != 0) return 0;
        // A radius that is zero within the tolerance is refused along with the negative ones.
        if (toleranceSign(kBits, r) <= 0) return 0;
        double n[3], c[4];
        if (!unitNormal(pl, n, kBits)) return 0;
        copyVector(4, centrePoint.coords, 1, c, 1);
        // The centre must be finite, and its weight must be 1 before r u is added, or the radius
        // would be scaled by that weight.
        if (!dehomogenize(4, c, 1, kBits)) return 0;
        double work[6], q[9];
        // The basis is orthogonal with its first direction along n, so the other two, u and v, are
        // unit vectors that span the plane's directions.
        householderRankAndBasis(work, 3, 1, n, 3, q, 3, kBits);
        double vectors[12], points[20];
        for (int i = 0; i < 3; ++i) {
            const double u = q[1 + 3 * i];
            const double v = q[2 + 3 * i];
            // The control vectors are the two ends of a diameter and the meet of the tangents
            // there. Those tangents are parallel, so they meet at infinity in the direction v,
            // with weight 0. For the centre (0, 0, 0), r = 2, u = (1, 0, 0) and v = (0, 1, 0) they
            // are (2, 0, 0, 1), (-2, 0, 0, 1) and (0, 2, 0, 0).
            vectors[i] = c[i] + r * u;
            vectors[4 + i] = c[i] - r * u;
            vectors[8 + i] = r * v;
        }
        vectors[3] = vectors[7] = 1.0;
        vectors[11] = 0.0;
        if (!fivePointsFromControlVectors(vectors, points, kBits)) return 0;
        Conic3 built(conic);
        if (built.setByFivePoints(points, kBits) < 0) return 0;
        // Written after the fit, so the result holds the given plane's own unit normal whatever
        // the fit left there.
        copyVector(3, n, 1, built.normal, 1);
        conic = built;
        return 1;
    });
}

MK_API int MKGetPolarLineByPointAndConic3(sMKPoint3* point, sMKConic3* conic, sMKLine3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Conic3& c = checked<Conic3>(conic);
        Line3& line = checked<Line3>(result);
        if (!allFinite(4, p.coords)) return 0;
        // The polar is formed in a local line, so the caller's line stays as it was when polarLine
        // fails.
        Line3 polar;
        if (!c.polarLine(p.coords, polar, kBits)) return 0;
        line = polar;
        return 1;
    });
}

MK_API int MKGetPolarPointByLineAndConic3(sMKLine3* line, sMKConic3* conic, sMKPoint3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const Conic3& c = checked<Conic3>(conic);
        Point3& point = checked<Point3>(result);
        if (!allFinite(6, l.pluecker)) return 0;
        double pole[4];
        // The pole is tested again after it is formed, because finite input can still overflow on
        // the way.
        if (!c.poleOfLine(l, pole, kBits) || !allFinite(4, pole)) return 0;
        point.assign(pole);
        return 1;
    });
}

MK_API int MKGetCenterOfConic3(sMKConic3* conic, sMKPoint3* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        Point3& point = checked<Point3>(result);
        double centre[4];
        if (!c.centre(centre, kBits) || !allFinite(4, centre)) return 0;
        // The centre is passed on as four homogeneous values; it is not divided by its weight
        // here.
        point.assign(centre);
        return 1;
    });
}

MK_API int MKGetPlaneOfConic3(sMKConic3* conic, sMKPlane3* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        Plane3& plane = checked<Plane3>(result);
        Plane3 own;
        if (!c.plane(own, kBits)) return 0;
        plane = own;
        return 1;
    });
}

MK_API int MKGetRadiusOfCircle3(sMKConic3* conic, sMKReal* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        Real& radius = checked<Real>(result);
        // Other conics have no single radius, so they answer 0 and the caller's number is left
        // alone.
        if (c.affineKind(kBits) != QuadraticSystems::kCircle) return 0;
        double first = 0.0, second = 0.0;
        if (!c.semiAxes(&first, &second, kBits) || !std::isfinite(first)) return 0;
        // Both semi-axes of a circle have the same length, so the first one serves; the absolute
        // value drops whatever sign it carries.
        radius.value = std::fabs(first);
        return 1;
    });
}
