// Exported conversions between points and parameters on space conics:
// chart parameters, subsets, moves along a circle by an arc length, and the
// relative position of a point on a circle arc.
#include <ovxmk/MKConics.h>

#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/Conic3.h"
#include "conics/LengthAndAngleOfCircleArcProcessor.h"
#include "linear/ExportSupport.h"
#include "linear/Parameters.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"
#include "subsets/CurveProcessors.h"
#include "subsets/CurveSubset.h"

using namespace mk;
using mk::LinearSystems::Point3;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::ConicPickView;
using mk::QuadraticSystems::PointOnCircleArcRep;

namespace {

// Converts between points, chart parameters and arc positions at this one precision. Helpers bring
// homogeneous points to weight 1 with affineCopy, measure or turn them in three coordinates, and
// hand results back through local arrays. The exports assign those arrays only after success, so a
// failed call leaves the caller's output as it was. relativePosition and pointAtRelativePosition
// are the two directions of the circle-arc parameter.
constexpr int kBits = kExportBits;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = M_PI / 180.0;

// Brings a homogeneous point to weight 1 in x. Callers may pass the same array twice to do this in
// place. On false, x has already been overwritten and must not be used.
bool affineCopy(const double* p, double* x, int bits) {
    copyVector(4, p, 1, x, 1);
    return allFinite(4, x) && dehomogenize(4, x, 1, bits);
}

// Only the first three coordinates are read, so both points must already have weight 1.
double distance3(const double* p, const double* q) {
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = p[i] - q[i];
    return vectorNorm(3, v, 1);
}

// O + R (P - O), R the right-handed turn by `degrees` about the unit axis
// k; scaled to unit length.
bool turnAbout(const double* o, const double* k, double degrees, const double* p, double* result, int bits) {
    // This is Rodrigues' rotation formula, and it holds only for a k of unit length. With o at the
    // origin, k = (0,0,1), p = (1,0,0) and 90 degrees, v is (1,0,0), kv is (0,1,0) and along is 0,
    // so the point becomes (0,1,0).
    const double theta = degrees * kDegreesToRadians;
    const double c = std::cos(theta), s = std::sin(theta);
    double v[3], kv[3];
    for (int i = 0; i < 3; ++i) v[i] = p[i] - o[i];
    crossProduct3(k, 1, v, 1, kv, 1);
    const double along = dotProduct(3, k, 1, v, 1);
    // The last term restores the part of v along the axis, which the turn must not change; without
    // it a point outside the plane through o would be shifted along k.
    for (int i = 0; i < 3; ++i) result[i] = o[i] + v[i] * c + kv[i] * s + k[i] * along * (1.0 - c);
    result[3] = 1.0;
    // After this scaling the weight is in general no longer 1, so a caller that needs affine
    // coordinates has to dehomogenize the result again.
    return allFinite(4, result) && normalizeVector(4, result, 1, bits);
}

// The affine point P of a circle moved along it by the arc length.
bool moveAlongCircle(const Conic3& conic, const double* point, double length, double* result, int bits) {
    if (conic.affineKind(bits) != QuadraticSystems::kCircle || !std::isfinite(length)) return false;
    double o[4], s[4], p[4], k[3];
    // The radius is taken from the conic's own frame point and not from the moved point, so the
    // turn depends on the circle alone.
    if (!conic.centre(o, bits) || !affineCopy(o, o, bits) || !affineCopy(conic.frame[0], s, bits))
        return false;
    if (!affineCopy(point, p, bits)) return false;
    const double r = distance3(s, o);
    // Guards the division by r below.
    if (toleranceSign(bits, r) == 0) return false;
    // The direction of the normal fixes which way a positive length runs; a negative length runs
    // the other way.
    copyVector(3, conic.normal, 1, k, 1);
    if (!normalizeVector(3, k, 1, bits)) return false;
    // Arc length over radius is the angle in radians: radius 2 and length pi give pi / 2, passed
    // on as 90 degrees. Lengths beyond the circumference simply go round more than once.
    return turnAbout(o, k, length / r * kRadiansToDegrees, p, result, bits);
}

// The length of a circle arc, or of a double line's segment.
bool arcLength(const Conic3& conic, const CurveSubset& subset, double* length, int bits) {
    if (conic.kind == 2) {
        // A piece through infinity has no finite length, and the distance of its ends would hide
        // that.
        if (subset.containsParameter(6, -1.0, bits)) return false;
        EndpointsProcessor ends(conic, bits, 4);
        subset.forEachInterval(ends);
        double a[4], b[4];
        if (!ends.endpoints(a, b) || !dehomogenize(4, a, 1, bits) || !dehomogenize(4, b, 1, bits))
            return false;
        *length = distance3(a, b);
        return true;
    }
    // Only circles are left, so any other conic makes arcLength and the positions built on it
    // fail.
    if (conic.affineKind(bits) != QuadraticSystems::kCircle) return false;
    QuadraticSystems::LengthAndAngleOfCircleArcProcessor processor(conic, bits);
    if (!processor.setUp()) return false;
    subset.forEachInterval(processor);
    if (!processor.valid()) return false;
    *length = processor.length();
    return true;
}

// Evaluates a parameter and leaves the point with weight 1, ready for distance3.
bool pointAt(const Conic3& conic, int chart, double t, double* x, int bits) {
    return conic.pointFromParameter(chart, &t, x, bits) && dehomogenize(4, x, 1, bits);
}

// The parameter tM of a point between A and X on A's chart; false when
// two of the parameters on one chart coincide or A and B share a parameter.
bool middleParameter(int cA, double tA, int cB, double tB, int cX, double tX, double* tM) {
    if (cA == cB && cB == cX) {
        // The comparisons are exact; points that merely lie close together have to be caught by
        // the caller beforehand.
        if (tA == tB || tA == tX || tB == tX) return false;
        // With A = 0.2, X = 0.4 and B = 0.8, M is the midpoint 0.3. With A = 0.2, B = 0.5 and X =
        // 0.8, the midpoint would lie on the side of B, so M becomes -1.
        const bool between = (tA < tB && tB < tX) || (tX < tB && tB < tA);
        *tM = between ? -1.0 : (tA + tX) / 2.0;
        return true;
    }
    if (cA == cB) {
        // X is on another chart, so M goes to the side of A that faces away from B: A = 0.6 and B
        // = 0.1 give 1, the reverse gives -1.
        if (tA == tB) return false;
        *tM = tA > tB ? 1.0 : -1.0;
        return true;
    }
    // B is on another chart and cannot lie between A and X, so the midpoint serves.
    if (cA == cX) {
        *tM = (tA + tX) / 2.0;
        return true;
    }
    // A has its chart to itself, so the order of B and X decides: B = 0.7 and X = 0.2 give 1.
    if (tB == tX) return false;
    *tM = tB > tX ? 1.0 : -1.0;
    return true;
}

// The turn from u to v about the unit axis n, in [0, 2 pi).
double turnAngle(const double* u, const double* v, const double* n) {
    // The two atan2 arguments are the sine and cosine of the turn, both multiplied by |u||v|, so u
    // and v need not be normalized. The sign comes from n: u = (1,0,0), v = (0,-1,0) and n =
    // (0,0,1) give -pi / 2, returned as 3 pi / 2.
    double c[3];
    crossProduct3(u, 1, v, 1, c, 1);
    const double angle = std::atan2(dotProduct(3, c, 1, n, 1), dotProduct(3, u, 1, v, 1));
    return angle < 0.0 ? angle + 2.0 * M_PI : angle;
}

// The length of the arc of the circle from A to X through M (affine points
// of the circle).
bool arcThrough(const Conic3& conic, const ConicPickView& view, const double* a, const double* x,
                const double* m, double* length, int bits) {
    double o[4], n[3], u[3], v[3], w[3];
    // A centre already held by the view is reused; otherwise it is computed. Either way it still
    // has to be brought to weight 1.
    if (view.hasCentre)
        copyVector(4, view.centre, 1, o, 1);
    else if (!conic.centre(o, bits))
        return false;
    if (!affineCopy(o, o, bits)) return false;
    copyVector(3, conic.normal, 1, n, 1);
    if (!normalizeVector(3, n, 1, bits)) return false;
    for (int i = 0; i < 3; ++i) {
        u[i] = a[i] - o[i];
        v[i] = x[i] - o[i];
        w[i] = m[i] - o[i];
    }
    const double r = vectorNorm(3, u, 1);
    // Both turns start at A and run the same way. If M is met before X, the arc through M is the
    // turn to X, otherwise it is the rest of the circle. With r = 2 and X at pi / 2, M at pi / 4
    // gives length pi, and M at pi gives 3 pi.
    const double toX = turnAngle(u, v, n), toM = turnAngle(u, w, n);
    *length = r * (toM < toX ? toX : 2.0 * M_PI - toX);
    return std::isfinite(*length);
}

// Gives the position of a point as a fraction of the arc, 0 at the end nearer to frame[0] and 1 at
// the other. Answers 1 with s written, or 0 when the point or the arc cannot be used.
int relativePosition(const Conic3& conic, const CurveSubset& subset, const double* point, double* s,
                     int bits) {
    int cX = 0;
    double tX = 0.0, x[4];
    if (!allFinite(4, point)) return 0;
    // One view of the conic serves the three points it locates.
    const ConicPickView view = conic.pickView(bits);
    if (!conic.parameterFromPointIn(view, point, &cX, &tX, bits)) return 0;
    // From here on x is the point belonging to the found parameter and not the input, so all
    // distances are measured from a point of the conic.
    if (!pointAt(conic, cX, tX, x, bits)) return 0;
    EndpointsProcessor ends(conic, bits, 4);
    subset.forEachInterval(ends);
    double a[4], b[4], e[4];
    if (!ends.endpoints(a, b) || !dehomogenize(4, a, 1, bits) || !dehomogenize(4, b, 1, bits)) return 0;
    if (!affineCopy(conic.frame[0], e, bits)) return 0;
    // The ends are ordered by their distance from the frame's first point, not by the direction of
    // the interval. A tie keeps the processor's order.
    if (compareMagnitudesAbsolute(distance3(a, e), bits, distance3(b, e)) > 0) {
        double swap[4];
        copyVector(4, a, 1, swap, 1);
        copyVector(4, b, 1, a, 1);
        copyVector(4, swap, 1, b, 1);
    }
    // The ends are settled before the general case, since X equal to A or B would give
    // middleParameter coinciding parameters. The comparison uses half the precision bits. It also
    // comes before the length, so the ends get 0 and 1 even on a conic whose arcs are not
    // measured.
    const int half = bits / 2;
    if (toleranceSign(half, distance3(a, x)) == 0) {
        *s = 0.0;
        return 1;
    }
    if (toleranceSign(half, distance3(b, x)) == 0) {
        *s = 1.0;
        return 1;
    }
    // On a line the position is a quotient of distances: ends 4 apart and x at distance 1 from A
    // give 0.25.
    if (conic.kind == 2) {
        const double whole = distance3(a, b);
        if (toleranceSign(bits, whole) == 0) return 0;
        *s = distance3(x, a) / whole;
        return 1;
    }
    double lambda = 0.0;
    // lambda is the length of the whole subset and the divisor of the final quotient.
    if (!arcLength(conic, subset, &lambda, bits)) return 0;
    int cA = 0, cB = 0;
    double tA = 0.0, tB = 0.0, tM = 0.0, m[4];
    // A and B are located through the same view as X, so the charts and parameters compared next
    // belong together.
    if (!conic.parameterFromPointIn(view, a, &cA, &tA, bits) ||
        !conic.parameterFromPointIn(view, b, &cB, &tB, bits))
        return 0;
    // M is needed only to say which of the two arcs from A to X is meant; its exact place does not
    // enter the length.
    if (!middleParameter(cA, tA, cB, tB, cX, tX, &tM)) return 0;
    if (!pointAt(conic, cA, tM, m, bits)) return 0;
    // The length of the arc from A to X that contains M, measured on the
    // circle itself: r times the turn from A to X in the sense that meets M.
    double ell = 0.0;
    // With ell = pi and lambda = 2 pi the position is 0.5. A subset of zero length gets 0 and
    // avoids the division.
    if (!arcThrough(conic, view, a, x, m, &ell, bits)) return 0;
    *s = toleranceSign(bits, lambda) == 0 ? 0.0 : ell / lambda;
    return 1;
}

// Goes from a position back to a point, starting at p1. relativePosition counts from the end
// nearer to frame[0], so p1 has to be that end for the two to undo each other.
int pointAtRelativePosition(double s, const Conic3& conic, const CurveSubset& subset, const double* p1,
                            const double* p2, const double* p3, double* result, int bits) {
    double a[4], b[4], c[4];
    if (!std::isfinite(s)) return 0;
    // On a line the point is interpolated from p1 to p3 and p2 is not read: s = 0.25 between x = 0
    // and x = 4 gives x = 1. The position is not limited to the range 0 to 1.
    if (conic.kind == 2) {
        if (!affineCopy(p1, a, bits) || !affineCopy(p3, c, bits)) return 0;
        for (int i = 0; i < 3; ++i) result[i] = a[i] + s * (c[i] - a[i]);
        result[3] = 1.0;
        return normalizeVector(4, result, 1, bits) ? 1 : 0;
    }
    double lambda = 0.0, o[4];
    if (!arcLength(conic, subset, &lambda, bits)) return 0;
    if (!affineCopy(p1, a, bits) || !conic.centre(o, bits) || !affineCopy(o, o, bits)) return 0;
    // The radius is measured from p1, the point that is turned.
    const double r = distance3(a, o);
    if (!affineCopy(p2, b, bits) || !affineCopy(p3, c, bits)) return 0;
    // The cross product of p2 - p1 and p3 - p1 gives an axis about which the turn from p1 meets p2
    // before p3. So the order of the three points sets the direction, not the conic's normal.
    double u[3], v[3], n[3];
    for (int i = 0; i < 3; ++i) {
        u[i] = b[i] - a[i];
        v[i] = c[i] - a[i];
    }
    // Scaling both edges first makes the test on n depend on their angle and not on the size of
    // the triangle. Coinciding or collinear points give no axis and fail.
    if (!normalizeVector(3, u, 1, bits) || !normalizeVector(3, v, 1, bits)) return 0;
    crossProduct3(u, 1, v, 1, n, 1);
    if (!normalizeVector(3, n, 1, bits) || toleranceSign(bits, r) == 0) return 0;
    // On a unit circle with lambda = pi and s = 0.5 the turn is pi / 2, so p1 = (1,0,0) with p2 =
    // (0,1,0) and p3 = (-1,0,0) moves to (0,1,0).
    return turnAbout(o, n, lambda * s / r * kRadiansToDegrees, a, result, bits) ? 1 : 0;
}

}  // namespace

MK_API int MKGetPointFromConicParameter3(sMKConicParameter3* parameter, sMKConic3* conic, sMKPoint3* result) {
    return guarded([&] {
        const CurveParameter& p = checked<CurveParameter>(parameter);
        const Conic3& c = checked<Conic3>(conic);
        Point3& point = checked<Point3>(result);
        double x[4];
        // The order matters: the parameter and its chart are checked before the conic evaluates
        // them, and x is inspected only once it has been filled.
        if (!std::isfinite(p.t) || !c.isValidChart(p.chart) ||
            !c.pointFromParameter(p.chart, &p.t, x, kBits) || !allFinite(4, x))
            return 0;
        point.assign(x);
        return 1;
    });
}

MK_API int MKGetParameterFromConicPoint3(sMKPoint3* point, sMKConic3* conic, sMKConicParameter3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Conic3& c = checked<Conic3>(conic);
        CurveParameter& parameter = checked<CurveParameter>(result);
        int chart = 0;
        double t = 0.0;
        if (!allFinite(4, p.coords) || !c.parameterFromPoint(p.coords, &chart, &t, kBits)) return 0;
        parameter.chart = chart;
        parameter.t = t;
        return 1;
    });
}

MK_API int MKIsParameterInConicSubset3(sMKConicParameter3* parameter, sMKConic3* conic,
                                       sMKConicSubset3* subset) {
    return guarded([&] {
        const CurveParameter& p = checked<CurveParameter>(parameter);
        // The conic takes no part in the answer; the call only makes a wrong handle fail.
        checked<Conic3>(conic);
        const CurveSubset& s = checked<CurveSubset>(subset);
        if (!std::isfinite(p.t)) return 0;
        // containment can answer with several nonzero values, which are all reported as 1.
        return s.containment(p.chart, p.t, kBits) != 0 ? 1 : 0;
    });
}

MK_API int MKProjectParameterOnConicSubset3(sMKConicParameter3* parameter, sMKConicSubset3* subset,
                                            sMKConic3* conic) {
    return guarded([&] {
        CurveParameter& p = checked<CurveParameter>(parameter);
        const CurveSubset& s = checked<CurveSubset>(subset);
        const Conic3& c = checked<Conic3>(conic);
        if (!std::isfinite(p.t)) return 0;
        // The projection changes chart and t through pointers, so it works on copies, and the
        // caller's parameter keeps its value if it fails.
        int chart = p.chart;
        double t = p.t;
        if (!s.projectParameter(&chart, &t, c, kBits, 3)) return 0;
        p.chart = chart;
        p.t = t;
        return 1;
    });
}

MK_API int MKGetPointOnConicFromPointAndArcLength3(sMKConic3* conic, sMKPoint3* point, sMKReal* length,
                                                   sMKPoint3* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        const Point3& p = checked<Point3>(point);
        const double l = checked<Real>(length).value;
        Point3& out = checked<Point3>(result);
        double x[4];
        // x is separate from both points, so the result may be the same handle as the starting
        // point.
        if (!moveAlongCircle(c, p.coords, l, x, kBits)) return 0;
        out.assign(x);
        return 1;
    });
}

MK_API int MKGetThreePointsOnCircleConic3(sMKConic3* conic, sMKPoint3* first, sMKPoint3* second,
                                          sMKPoint3* third) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        Point3& q0 = checked<Point3>(first);
        Point3& q1 = checked<Point3>(second);
        Point3& q2 = checked<Point3>(third);
        if (c.affineKind(kBits) != QuadraticSystems::kCircle) return 0;
        double length = 0.0;
        // A conic that is no circle was answered with 0 above; a circle that cannot be measured is
        // a failure and gives -1.
        if (c.perimeter(kBits, &length) != 1 || !std::isfinite(length)) return -1;
        // A third of the circumference turns by 120 degrees for any radius: with radius 1 the step
        // is about 2.094.
        const double step = length * 0.3333333333333333;
        double x1[4], x2[4];
        // The second move starts from the first result, which is scaled to unit length;
        // moveAlongCircle brings it back to weight 1 itself.
        if (!moveAlongCircle(c, c.frame[0], step, x1, kBits) || !moveAlongCircle(c, x1, step, x2, kBits))
            return -1;
        // The three outputs are written only after both moves have succeeded, so a failure changes
        // none of them.
        q0.assign(c.frame[0]);
        q1.assign(x1);
        q2.assign(x2);
        return 1;
    });
}

MK_API int MKGetParameterFromCircleArcPoint3(sMKConic3* conic, sMKConicSubset3* subset, sMKPoint3* point,
                                             sMKCircleArcParameter3* result) {
    return guarded([&] {
        const Conic3& c = checked<Conic3>(conic);
        const CurveSubset& s = checked<CurveSubset>(subset);
        const Point3& p = checked<Point3>(point);
        PointOnCircleArcRep& out = checked<PointOnCircleArcRep>(result);
        double position = 0.0;
        // The position is checked for a finite value before it is stored, since it comes from a
        // quotient.
        if (relativePosition(c, s, p.coords, &position, kBits) != 1 || !std::isfinite(position)) return 0;
        out.position = position;
        return 1;
    });
}

MK_API int MKGetPointFromCircleArcParameter3(sMKCircleArcParameter3* parameter, sMKConic3* conic,
                                             sMKConicSubset3* subset, sMKPoint3* first, sMKPoint3* second,
                                             sMKPoint3* third, sMKPoint3* result) {
    return guarded([&] {
        const PointOnCircleArcRep& s = checked<PointOnCircleArcRep>(parameter);
        const Conic3& c = checked<Conic3>(conic);
        const CurveSubset& arc = checked<CurveSubset>(subset);
        const Point3& p1 = checked<Point3>(first);
        const Point3& p2 = checked<Point3>(second);
        const Point3& p3 = checked<Point3>(third);
        Point3& out = checked<Point3>(result);
        double x[4];
        // The three points are only read, and the result is assigned afterwards, so it may share a
        // handle with one of them.
        if (pointAtRelativePosition(s.position, c, arc, p1.coords, p2.coords, p3.coords, x, kBits) != 1)
            return 0;
        out.assign(x);
        return 1;
    });
}
