// Exported constructions of quadrics: cones and cylinders on conics,
// circular cylinders bounded along an axis, spheres, polars and the simple
// readings of a quadric. Each checks all its handles first.
#include <ovxmk/MKQuadrics.h>

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "algebra/Vectors.h"
#include "conics/CircleBuilder.h"
#include "conics/Conic3.h"
#include "linear/Atlases.h"
#include "linear/Constructions.h"
#include "linear/ExportSupport.h"
#include "linear/Points.h"
#include "quadrics/AxisSegments.h"
#include "quadrics/Quadric3.h"
#include "quadrics/SphereBuilders.h"
#include "reals/Tolerance.h"
#include "subsets/CurveSubset.h"
#include "subsets/PolygonalSurfaceSubset.h"

using namespace mk;
using mk::LinearAlgebra::Vector3;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;
using mk::QuadraticSystems::ClipAxisSegmentProcessor;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::Quadric3;

namespace {

// Builds cones, cylinders and spheres from checked handles and reads poles, polar planes,
// barycentres and coordinates back from finished quadrics. Cones and cylinders go through
// coneOnConic, which fills the frame, brings the coefficients to a fixed sign pattern and runs
// update(). The cylinder functions then write both bounding planes and settle the sign of Q; that
// order matters, because update() derives the same fields. These constructions fill a copy of the
// result and assign it as the last step, so a failure halfway leaves the caller's quadric as it
// was.
constexpr int kBits = kExportBits;

// Evaluates x^T Q x. Scaling x by s multiplies the value by s * s, so its sign does not depend on
// how the homogeneous point is scaled, while negating Q flips it; the cylinder constructions use
// that sign to orient Q.
double symmetricForm(const double* q, const double* x) {
    double qx[4];
    multiplySymmetricMatrixVector(4, q, 4, x, 1, qx, 1);
    return dotProduct(4, x, 1, qx, 1);
}

// Renames the three conic points cyclically without moving the conic: columns and coefficients
// shift together, F3 stays. The argument must be 1 or 2, since every other value takes the
// coefficient branch for 2. With 1, (2, -1, 3) becomes (3, 2, -1); with 2, (-1, 2, 3) becomes (2,
// 3, -1). update() has to follow, as the derived fields still belong to the old order.
void rotateFrame(Quadric3& q, int first) {
    double columns[12], coefficients[3];
    copyVector(12, q.frame, 1, columns, 1);
    copyVector(3, q.coefficients, 1, coefficients, 1);
    for (int i = 0; i < 3; ++i) {
        // Reads from the saved copy because the columns of q are overwritten in turn: with first =
        // 1, F0 is already replaced when F2 needs its old value.
        copyVector(4, columns + 4 * ((first + i) % 3), 1, q.column(i), 1);
    }
    // (F0, F1, F2) := (F1, F2, F0) goes with (a, b, c) := (c, a, b), and
    // (F2, F0, F1) with (b, c, a).
    if (first == 1) {
        q.coefficients[0] = coefficients[2];
        q.coefficients[1] = coefficients[0];
        q.coefficients[2] = coefficients[1];
    } else {
        q.coefficients[0] = coefficients[1];
        q.coefficients[1] = coefficients[2];
        q.coefficients[2] = coefficients[0];
    }
}

// The cone from a proper conic to the vertex v (a cylinder for v at
// infinity) into q, bounded by the update when `bounded`.
bool coneOnConic(const Conic3& conic, const double* v, bool bounded, Quadric3& q, int bits) {
    double n[4];
    // The plane vector serves as a test that the conic spans a plane; its value is not used
    // further. From the next line on q is being changed, so callers pass a working copy.
    if (conic.kind != 0 || !conic.planeVector(n, bits) || !allFinite(4, v)) return false;
    for (int i = 0; i < 3; ++i) copyVector(4, conic.frame[i], 1, q.column(i), 1);
    copyVector(4, v, 1, q.column(3), 1);
    q.coefficients[0] = conic.a;
    q.coefficients[1] = conic.b;
    q.coefficients[2] = conic.c;
    int positive = 0, negative = 0;
    for (double x : q.coefficients) {
        positive += x > 0.0;
        negative += x < 0.0;
    }
    // Negating a, b and c leaves the conic as it is, so two negative coefficients serve as well as
    // two positive ones: (-1, -2, 3) becomes (1, 2, -3). With fewer than two of either sign, as in
    // (1, 0, -2), the conic is refused.
    if (positive < 2) {
        if (negative < 2) return false;
        negateVector(3, q.coefficients, 1);
    }
    const double a = q.coefficients[0], b = q.coefficients[1], c = q.coefficients[2];
    // Moves a non-positive a or b to the last place, so that the first two coefficients come out
    // positive; a non-positive c is there already.
    if (a > 0.0 && b <= 0.0 && c > 0.0)
        rotateFrame(q, 1);
    else if (a <= 0.0 && b > 0.0 && c > 0.0)
        rotateFrame(q, 2);
    // Written as negated comparisons so that a NaN fails: (1, NaN, 1) counts two positive entries,
    // meets neither rotation and stops here.
    if (!(q.coefficients[0] > 0.0) || !(q.coefficients[1] > 0.0)) return false;
    q.kind = 2;
    // Has to be set before update(), which derives the two planes of a bounded cone.
    q.bounded = bounded;
    return q.update(bits);
}

// Bounds a cylinder by the planes perpendicular to the axis at the ends of
// the piece, and makes Q non-positive at the first end.
bool boundAlongAxis(const Line3& axis, const CurveSubset& piece, Quadric3& q, int bits) {
    // The processor is fed the intervals of the piece and answers with its two ends as chart and
    // parameter, which the axis then turns into points.
    ClipAxisSegmentProcessor processor;
    piece.forEachInterval(processor);
    int chart1 = -1, chart2 = -1;
    double t1 = 0.0, t2 = 0.0;
    if (!processor.endParameters(&chart1, &t1, &chart2, &t2, bits)) return false;
    double e1[4], e2[4];
    if (!axis.pointFromParameter(chart1, &t1, e1, bits) || !axis.pointFromParameter(chart2, &t2, e2, bits))
        return false;
    Line3 infinity;
    Plane3 first, second;
    // Planes perpendicular to the axis share its polar line at infinity, so one line serves both
    // ends and the end point picks the plane. For the z axis, an end at height 3 gives the plane z
    // = 3.
    if (!polarLineAtInfinity3(axis, infinity, bits)) return false;
    if (!planeByLineAndPoint3(infinity, e1, first, bits) || !planeByLineAndPoint3(infinity, e2, second, bits))
        return false;
    copyVector(4, first.coefficients, 1, q.plane1, 1);
    copyVector(4, second.coefficients, 1, q.plane2, 1);
    // The planes now come from the piece, so the quadric no longer counts as one whose planes
    // update() derives.
    q.bounded = false;
    // Turns down a first end at infinity. The scaling itself cannot change the sign tested next.
    // The planes are already written at this point, another reason to pass a working copy.
    if (!dehomogenize(4, e1, 1, bits)) return false;
    if (symmetricForm(q.matrix, e1) > 0.0) negateVector(16, q.matrix, 1);
    return true;
}

// The whole axis cut to the box of half-width 8 around its point nearest
// the origin.
bool clipWholeAxis(const Line3& axis, CurveSubset& piece, int bits) {
    Line3 infinity;
    Plane3 plane;
    const double origin[4] = {0.0, 0.0, 0.0, 1.0};
    double f[4], box[16];
    if (!polarLineAtInfinity3(axis, infinity, bits)) return false;
    if (!planeByLineAndPoint3(infinity, origin, plane, bits)) return false;
    // The plane through the origin perpendicular to the axis cuts it at its point nearest the
    // origin: for the axis through (5, 0, 2) along z, f is (5, 0, 0).
    if (!pointByLineAndPlane3(axis, plane, f, bits)) return false;
    QuadraticSystems::boxAroundPoint(f, box, bits);
    piece.clip(axis, box, bits);
    return true;
}

// Tells boundedCylinder where the extent comes from. The whole axis is cut by clipWholeAxis and
// needs no subset, so its caller passes null; a segment brings its own subset, which must not be
// null.
enum AxisPiece { kWholeAxis = 0, kRay = 1, kSegment = 2 };

// The circular cylinder around the axis through the point, bounded along
// the chosen piece of the axis.
bool boundedCylinder(int selector, const Line3& axis, const CurveSubset* subset, const double* point,
                     Quadric3& quadric, int bits) {
    if (selector == kRay) return false;
    Conic3 circle;
    if (!QuadraticSystems::circleAroundAxis(axis, point, circle, bits)) return false;
    double direction[4];
    // The axis direction, taken as a point at infinity, becomes the vertex, which makes the cone
    // over the circle a cylinder.
    if (!pointAtInfinityOfLine3(axis, direction, bits)) return false;
    Quadric3 result(quadric);
    // The planes that update() derives here are temporary: boundAlongAxis replaces them.
    if (!coneOnConic(circle, direction, true, result, bits)) return false;
    CurveSubset piece(lineTopology());
    if (selector == kWholeAxis) {
        if (!clipWholeAxis(axis, piece, bits)) return false;
    } else {
        piece.copyFrom(*subset);
    }
    if (!boundAlongAxis(axis, piece, result, bits)) return false;
    quadric = result;
    return true;
}

}  // namespace

// An apex whose fourth coordinate is 0 gives a cylinder here too, but its bounding planes are then
// those of update().
MK_API int MKGetConeByConicAndPoint3(sMKConic3* conic, sMKPoint3* apex, sMKQuadric3* result) {
    return guarded([&] {
        const Conic3& k = checked<Conic3>(conic);
        const Point3& v = checked<Point3>(apex);
        Quadric3& q = checked<Quadric3>(result);
        Quadric3 work(q);
        if (!coneOnConic(k, v.coords, true, work, kBits)) return 0;
        q = work;
        return 1;
    });
}

MK_API int MKGetCylinderProductOfConicByVector3(sMKConic3* conic, sMKVector3* vector, sMKQuadric3* result) {
    return guarded([&] {
        const Conic3& k = checked<Conic3>(conic);
        const Vector3& v = checked<Vector3>(vector);
        Quadric3& q = checked<Quadric3>(result);
        // The vector becomes a point at infinity, so its length is lost to the cone; it comes back
        // below as the distance between the bounding planes.
        const double apex[4] = {v.coords[0], v.coords[1], v.coords[2], 0.0};
        Quadric3 work(q);
        if (!coneOnConic(k, apex, true, work, kBits)) return 0;
        Plane3 base;
        double centre[4];
        if (!k.plane(base, kBits) || !k.centre(centre, kBits) || !dehomogenize(4, centre, 1, kBits)) return 0;
        copyVector(4, base.coefficients, 1, work.plane1, 1);
        copyVector(4, base.coefficients, 1, work.plane2, 1);
        // Shifts the base plane by v: n.x + d = 0 becomes n.x + d - n.v = 0. With the base z = 0,
        // (0, 0, 1, 0), and v = (0, 0, 5) this gives (0, 0, 1, -5), the plane z = 5.
        work.plane2[3] -= dotProduct(3, base.coefficients, 1, v.coords, 1);
        work.bounded = false;
        // Leaves Q non-negative at the conic's centre. This has to come after update(), which
        // derives Q.
        if (symmetricForm(work.matrix, centre) < 0.0) negateVector(16, work.matrix, 1);
        q = work;
        return 1;
    });
}

// The line gives the direction and also the extent: the planes stand where the line leaves the box
// around its point nearest the origin. The conic gives the cross-section and has no say in where
// the cylinder ends, and nothing here requires the line to pass through it.
MK_API int MKGetCylinderProductOfConicByLine3(sMKConic3* conic, sMKLine3* line, sMKQuadric3* result) {
    return guarded([&] {
        const Conic3& k = checked<Conic3>(conic);
        const Line3& l = checked<Line3>(line);
        Quadric3& q = checked<Quadric3>(result);
        if (!allFinite(6, l.pluecker)) return 0;
        // The minus sign does not matter to the result, since a point at infinity and its negative
        // are the same projective point.
        double apex[4] = {-l.d()[0], -l.d()[1], -l.d()[2], 0.0};
        if (!normalizeVector(4, apex, 1, kBits)) return 0;
        Quadric3 work(q);
        if (!coneOnConic(k, apex, true, work, kBits)) return 0;
        CurveSubset piece(lineTopology());
        if (!clipWholeAxis(l, piece, kBits)) return 0;
        if (!boundAlongAxis(l, piece, work, kBits)) return 0;
        q = work;
        return 1;
    });
}

MK_API int MKGetCylinderByAxisAndPoint3(sMKLine3* axis, sMKPoint3* point, sMKQuadric3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(axis);
        const Point3& p = checked<Point3>(point);
        Quadric3& q = checked<Quadric3>(result);
        return boundedCylinder(kWholeAxis, l, nullptr, p.coords, q, kBits) ? 1 : 0;
    });
}

MK_API int MKGetCylinderByRayAndPoint3(sMKLine3* axis, sMKLineSubset3* ray, sMKPoint3* point,
                                       sMKQuadric3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(axis);
        const CurveSubset& s = checked<CurveSubset>(ray);
        const Point3& p = checked<Point3>(point);
        Quadric3& q = checked<Quadric3>(result);
        return boundedCylinder(kRay, l, &s, p.coords, q, kBits) ? 1 : 0;
    });
}

MK_API int MKGetCylinderBySegmentAndPoint3(sMKLine3* axis, sMKLineSubset3* segment, sMKPoint3* point,
                                           sMKQuadric3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(axis);
        const CurveSubset& s = checked<CurveSubset>(segment);
        const Point3& p = checked<Point3>(point);
        Quadric3& q = checked<Quadric3>(result);
        if (s.chartCount() != 2) return 0;
        return boundedCylinder(kSegment, l, &s, p.coords, q, kBits) ? 1 : 0;
    });
}

// An answer of 0 is not a plain failure: the result has then become a plane (kind 5), which
// MKGetPlaneOfDegeneratedQuadric3 can read.
MK_API int MKGetSphereByCenterAndPoint3(sMKPoint3* centre, sMKPoint3* point, sMKQuadric3* result) {
    return guarded([&] {
        const Point3& c = checked<Point3>(centre);
        const Point3& p = checked<Point3>(point);
        Quadric3& q = checked<Quadric3>(result);
        return q.setSphereByCentreAndPoint(c.coords, p.coords, kBits);
    });
}

MK_API int MKGetSphereByCenterAndRadius3(sMKPoint3* centre, sMKReal* radius, sMKQuadric3* result) {
    return guarded([&] {
        const Point3& c = checked<Point3>(centre);
        const double r = checked<Real>(radius).value;
        Quadric3& q = checked<Quadric3>(result);
        return QuadraticSystems::sphereByCentreAndRadius(c.coords, r, q, kBits) ? 1 : 0;
    });
}

MK_API int MKGetSphereByFourPoints3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPoint3* p3,
                                    sMKQuadric3* result) {
    return guarded([&] {
        // The braces evaluate from left to right, so the handles are checked in the order p0 to
        // p3, and before the result's.
        const double* const points[4] = {checked<Point3>(p0).coords, checked<Point3>(p1).coords,
                                         checked<Point3>(p2).coords, checked<Point3>(p3).coords};
        Quadric3& q = checked<Quadric3>(result);
        return QuadraticSystems::sphereByFourPoints(points, q, kBits);
    });
}

MK_API int MKGetPolarPlaneByPointAndQuadric3(sMKPoint3* point, sMKQuadric3* quadric, sMKPlane3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Quadric3& q = checked<Quadric3>(quadric);
        Plane3& plane = checked<Plane3>(result);
        return QuadraticSystems::polarPlaneOfPoint(q, p.coords, plane, kBits) ? 1 : 0;
    });
}

// Finds the pole by solving Q x = plane. For the unit sphere, Q = diag(1, 1, 1, -1), the plane z =
// 0.5 is (0, 0, 1, -0.5) and gives x = (0, 0, 1, 0.5), the point (0, 0, 2). A plane through the
// centre has its pole at infinity, which is stored like any other point.
MK_API int MKGetPolarPointByPlaneAndQuadric3(sMKPlane3* plane, sMKQuadric3* quadric, sMKPoint3* result) {
    return guarded([&] {
        const Plane3& pl = checked<Plane3>(plane);
        const Quadric3& q = checked<Quadric3>(quadric);
        Point3& point = checked<Point3>(result);
        // A cone is refused because its matrix is singular: Q maps the apex to zero, so the system
        // has no unique solution.
        if (q.kind != 0 || !allFinite(4, pl.coefficients)) return 0;
        double lu[16], x[4];
        int pivots[4];
        // The factorisation overwrites its input, and the quadric's own matrix must stay as it is.
        copyVector(16, q.matrix, 1, lu, 1);
        if (!factorLU(4, 4, lu, 4, pivots, kBits)) return 0;
        copyVector(4, pl.coefficients, 1, x, 1);
        solveLU('N', 1, lu, 4, 4, pivots, x, 4);
        if (!allFinite(4, x) || !normalizeVector(4, x, 1, kBits)) return 0;
        point.assign(x);
        return 1;
    });
}

MK_API int MKGetQuadricBarycenter(sMKQuadric3* quadric, sMKQuadricSubset3* subset, sMKPoint3* result) {
    return guarded([&] {
        const Quadric3& q = checked<Quadric3>(quadric);
        // The subset is optional and checked just as a handle; the barycentre is computed from the
        // quadric alone.
        if (subset != nullptr) checked<PolygonalSurfaceSubset>(subset);
        Point3& point = checked<Point3>(result);
        double x[4];
        if (q.kind == 0) {
            // A sphere's matrix has the negated centre in its last column, as |x - c|^2 contains
            // -2 c.x.
            x[0] = -q.matrix[12];
            x[1] = -q.matrix[13];
            x[2] = -q.matrix[14];
            x[3] = 1.0;
        } else if (q.kind == 2) {
            Conic3 base;
            double o[4];
            if (!q.baseConic(base, kBits) || !base.centre(o, kBits) || !dehomogenize(4, o, 1, kBits))
                return 0;
            double apex[4];
            copyVector(4, q.column(3), 1, apex, 1);
            if (dehomogenize(4, apex, 1, kBits)) {
                // The centroid of a solid cone lies a quarter of the way from the base centre to
                // the apex: base centre (0, 0, 0) and apex (0, 0, 8) give (0, 0, 2).
                for (int i = 0; i < 3; ++i) x[i] = o[i] + (apex[i] - o[i]) / 4.0;
                x[3] = 1.0;
            } else {
                Line3 axis;
                Plane3 top;
                double t[4];
                // With the apex at infinity F3 is the axis direction. The line from the base
                // centre along it meets plane2 in t, and the midpoint of the two is taken.
                if (!lineByPointAndVector3(o, q.column(3), axis, kBits)) return 0;
                if (!top.setCoordinates(q.plane2, kBits)) return 0;
                if (!pointByLineAndPlane3(axis, top, t, kBits)) return 0;
                if (!middleOfTwoPoints3(o, t, x, kBits)) return 0;
            }
        } else {
            return 0;
        }
        if (!allFinite(4, x) || !normalizeVector(4, x, 1, kBits)) return 0;
        point.assign(x);
        return 1;
    });
}

// Fills five doubles: centre, 1 and radius for a sphere, answering 1. A plane also fills all five
// but answers 0, and for other kinds -1 comes back with the array untouched.
MK_API int MKGetSphereDoubleCoordinates3(sMKQuadric3* quadric, double* out) {
    return guarded([&] {
        const Quadric3& q = checked<Quadric3>(quadric);
        requireArray(out);
        if (q.kind == 0) {
            const double values[5] = {-q.matrix[12], -q.matrix[13], -q.matrix[14], 1.0, q.coefficients[0]};
            std::copy(values, values + 5, out);
            return 1;
        }
        if (q.kind == 5) {
            copyVector(4, q.column(3), 1, out, 1);
            out[4] = 0.0;
            return 0;
        }
        return -1;
    });
}

MK_API int MKGetPlaneOfDegeneratedQuadric3(sMKQuadric3* quadric, sMKPlane3* result) {
    return guarded([&] {
        const Quadric3& q = checked<Quadric3>(quadric);
        Plane3& plane = checked<Plane3>(result);
        if (q.kind != 5) return 0;
        // Goes through a local plane, so that coefficients refused by setCoordinates leave the
        // caller's plane unchanged.
        Plane3 own;
        if (!own.setCoordinates(q.column(3), kBits)) return 0;
        plane = own;
        return 1;
    });
}
