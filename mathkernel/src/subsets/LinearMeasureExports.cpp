// Exported linear measures: distances, angles and the measures of line
// subsets. Every handle is checked before anything is computed; a real
// output is written only with the answer 1.
#include <ovxmk/MKSubsets.h>

#include "linear/ExportSupport.h"
#include "linear/Line2.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "subsets/CurveSubset.h"
#include "subsets/LinearMeasures.h"
#include "subsets/PolygonalSurfaceSubset.h"

using namespace mk;
using mk::LinearSystems::Line2;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point2;
using mk::LinearSystems::Point3;

namespace {

// One tolerance serves the whole set of exports: each measure called below takes it as its last
// argument.
constexpr int kBits = kExportBits;

// The optional subset of a measure: null stays null, anything else must be
// a subset of the expected class.
template <class T, class Handle>
T* optional(Handle* handle) {
    // A null handle skips the check and comes back as a null pointer, so the caller must either
    // test the result or hand it to a routine that accepts null. Any other handle goes through the
    // same check as a required one.
    return handle == nullptr ? nullptr : &checked<T>(handle);
}

// Runs the measure, then writes the real only when it was computed.
template <class Measure>
int writeMeasure(Real& real, Measure&& measure) {
    // The measure fills a local, so one that fails halfway leaves the caller's real as it was.
    // Foot points are not covered by this: each export decides for itself when to store them.
    double value = 0.0;
    if (!measure(&value)) return 0;
    real.value = value;
    return 1;
}

}  // namespace

MK_API int MKGetDistanceBetweenTwoPoints2(sMKPoint2* first, sMKPoint2* second, sMKReal* distance) {
    return guarded([&] {
        const Point2& p = checked<Point2>(first);
        const Point2& q = checked<Point2>(second);
        Real& r = checked<Real>(distance);
        // The count is of homogeneous values, weight included: 3 for a point of the plane, 4 for a
        // point of space. A point at infinity makes the measure fail, which gives the answer 0.
        return writeMeasure(
            r, [&](double* d) { return distanceBetweenTwoPoints(3, p.coords, q.coords, d, kBits); });
    });
}

MK_API int MKGetDistanceBetweenTwoPoints3(sMKPoint3* first, sMKPoint3* second, sMKReal* distance) {
    return guarded([&] {
        const Point3& p = checked<Point3>(first);
        const Point3& q = checked<Point3>(second);
        Real& r = checked<Real>(distance);
        return writeMeasure(
            r, [&](double* d) { return distanceBetweenTwoPoints(4, p.coords, q.coords, d, kBits); });
    });
}

MK_API int MKGetDistanceBetweenPointAndLine3(sMKPoint3* point, sMKLine3* line, sMKLineSubset3* subset,
                                             sMKPoint3* foot, sMKReal* distance) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Line3& l = checked<Line3>(line);
        // A null subset is passed on as it is and means the whole line.
        const CurveSubset* s = optional<CurveSubset>(subset);
        Point3& f = checked<Point3>(foot);
        Real& r = checked<Real>(distance);
        // Starts as a copy of the foot's present values, because the foot is stored back below
        // whatever the answer is. If the measure fails before it finds a foot, these old values
        // are what gets stored.
        double x[4] = {f.coords[0], f.coords[1], f.coords[2], f.coords[3]};
        const double source[4] = {p.coords[0], p.coords[1], p.coords[2], p.coords[3]};
        const int answer = writeMeasure(
            r, [&](double* d) { return distanceBetweenPointAndLine3(source, l, s, x, d, kBits); });
        // Runs for the answer 0 too. When the projection into the subset fails, the foot already
        // holds the nearest point of the whole line, and the caller receives it although the real
        // is unchanged.
        f.assign(x);
        return answer;
    });
}

MK_API int MKGetDistanceBetweenPointAndPlane3(sMKPoint3* point, sMKPlane3* plane, sMKPlaneSubset3* subset,
                                              sMKPoint3* foot, sMKReal* distance) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Plane3& q = checked<Plane3>(plane);
        const PolygonalSurfaceSubset* s = optional<PolygonalSurfaceSubset>(subset);
        Point3& f = checked<Point3>(foot);
        Real& r = checked<Real>(distance);
        // Adapts the region's projection to the callback the measure expects; only the result 1
        // counts as success. The body dereferences s, so the callback may be handed on only when a
        // subset was given, which the call below ensures by passing null otherwise.
        PlaneParameterProjection projection = [&](int* chart, double* u, double* v) {
            return s->projectParameter(q, chart, u, v) == 1;
        };
        // Same scheme as for the line: old foot values go in, and whatever the measure leaves
        // there is stored, even with the answer 0.
        double x[4] = {f.coords[0], f.coords[1], f.coords[2], f.coords[3]};
        const double source[4] = {p.coords[0], p.coords[1], p.coords[2], p.coords[3]};
        const int answer = writeMeasure(r, [&](double* d) {
            return distanceBetweenPointAndPlane3(source, q, s != nullptr ? &projection : nullptr, x, d,
                                                 kBits);
        });
        f.assign(x);
        return answer;
    });
}

MK_API int MKGetDistanceBetweenTwoLines3(sMKLine3* first, sMKLineSubset3* firstSubset, sMKLine3* second,
                                         sMKLineSubset3* secondSubset, sMKPoint3* firstFoot,
                                         sMKPoint3* secondFoot, sMKReal* distance) {
    return guarded([&] {
        const Line3& l1 = checked<Line3>(first);
        // Called for its check alone and the pointer is dropped. The subset has no influence on
        // the result, which is the distance between the two whole lines.
        optional<CurveSubset>(firstSubset);
        const Line3& l2 = checked<Line3>(second);
        optional<CurveSubset>(secondSubset);
        Point3& f1 = checked<Point3>(firstFoot);
        Point3& f2 = checked<Point3>(secondFoot);
        Real& r = checked<Real>(distance);
        // Unlike the point distances, this one stores the feet inside the measure and only on
        // success, so the answer 0 leaves both feet and the real untouched. The local arrays start
        // uninitialised, which is why the failure must return before the assignments.
        return writeMeasure(r, [&](double* d) {
            double x1[4], x2[4];
            if (!distanceBetweenTwoLines3(l1, l2, x1, x2, d, kBits)) return false;
            f1.assign(x1);
            f2.assign(x2);
            return true;
        });
    });
}

MK_API int MKGetAngleByThreePoints3(sMKPoint3* vertex, sMKPoint3* p, sMKPoint3* q, int degrees,
                                    sMKReal* angle) {
    return guarded([&] {
        const Point3& v = checked<Point3>(vertex);
        const Point3& a = checked<Point3>(p);
        const Point3& b = checked<Point3>(q);
        Real& r = checked<Real>(angle);
        // Only the low byte of the flag counts: 1 selects degrees, while 256 has a zero low byte
        // and selects radians.
        const bool inDegrees = (degrees & 0xFF) != 0;
        // The lambda's parameter hides the handle of the same name; inside the body, angle is the
        // local double supplied by writeMeasure.
        return writeMeasure(r, [&](double* angle) {
            return angleAtVertex3(v.coords, a.coords, b.coords, inDegrees, angle, kBits);
        });
    });
}

MK_API int MKGetAngleByLineAndPlane3(sMKLine3* line, sMKPlane3* plane, int degrees, sMKReal* angle) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const Plane3& q = checked<Plane3>(plane);
        Real& r = checked<Real>(angle);
        // The low byte decides here as well, so both angle exports read the flag alike.
        const bool inDegrees = (degrees & 0xFF) != 0;
        return writeMeasure(
            r, [&](double* angle) { return angleOfLineAndPlane3(l, q, inDegrees, angle, kBits); });
    });
}

MK_API int MKGetLengthOfSubline3(sMKLine3* line, sMKLineSubset3* subset, sMKReal* length) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const CurveSubset* s = optional<CurveSubset>(subset);
        Real& r = checked<Real>(length);
        // Without a subset there is no length to report, since a whole line is infinite. The test
        // comes after the check of the length handle, so a wrong handle is still noticed when the
        // subset is null.
        if (s == nullptr) return 0;
        // The 3 is the number of affine coordinates, not of homogeneous values; the endpoint
        // measures below take the latter and get 4 for the same kind of line.
        return writeMeasure(r, [&](double* length) { return lengthOfSubline(l, *s, 3, length, kBits); });
    });
}

MK_API int MKGetIsobarycenterOfSubline3(sMKLine3* line, sMKLineSubset3* subset, sMKPoint3* point) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        // The subset is required here, so it goes straight to checked without the null case of
        // optional.
        const CurveSubset& s = checked<CurveSubset>(subset);
        Point3& p = checked<Point3>(point);
        // Room for three coordinates and a weight. Nothing is written to it on failure, so the
        // early return must come before the assignment.
        double x[4];
        if (!isobarycenterOfSubline(l, s, 3, x, kBits)) return 0;
        p.assign(x);
        return 1;
    });
}

MK_API int MKGetEndpointsOfSubline2(sMKLine2* line, sMKLineSubset2* subset, sMKPoint2* first,
                                    sMKPoint2* second) {
    return guarded([&] {
        const Line2& l = checked<Line2>(line);
        const CurveSubset& s = checked<CurveSubset>(subset);
        Point2& p = checked<Point2>(first);
        Point2& q = checked<Point2>(second);
        double x[3], y[3];
        // A line of the plane has points of three homogeneous values, hence the size 3. Both ends
        // are computed before either point is stored, so a failure changes neither.
        if (!endpointsOfSubline(l, s, 3, x, y, kBits)) return 0;
        p.assign(x);
        q.assign(y);
        return 1;
    });
}

MK_API int MKGetEndpointsOfSubline3(sMKLine3* line, sMKLineSubset3* subset, sMKPoint3* first,
                                    sMKPoint3* second) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const CurveSubset& s = checked<CurveSubset>(subset);
        Point3& p = checked<Point3>(first);
        Point3& q = checked<Point3>(second);
        double x[4], y[4];
        // Size 4 for points of space, with the same rule that both points are stored or neither
        // is.
        if (!endpointsOfSubline(l, s, 4, x, y, kBits)) return 0;
        p.assign(x);
        q.assign(y);
        return 1;
    });
}

MK_API int MKGetOriginOfSubline3(sMKLine3* line, sMKLineSubset3* subset, sMKPoint3* origin) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const CurveSubset& s = checked<CurveSubset>(subset);
        Point3& p = checked<Point3>(origin);
        // Preloaded with the point's own values, because the assignment below runs whether or not
        // an origin is found. If the subset has no ends to offer, the point gets its old values
        // back.
        double x[4] = {p.coords[0], p.coords[1], p.coords[2], p.coords[3]};
        const bool found = originOfSubline(l, s, 4, x, kBits);
        // With the answer 0 this may still change the point: for a bounded segment it receives the
        // first end, although a segment has no single origin.
        p.assign(x);
        return found ? 1 : 0;
    });
}
