// Exported linear constructions. Each checks all its handles first, then
// builds its result from the inputs; on 0 the output is left unchanged.
#include <ovxmk/MKLinear.h>

#include <vector>

#include "algebra/DenseAlgebra.h"
#include "algebra/Vectors.h"
#include "linear/Constructions.h"
#include "linear/ExportSupport.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"

using namespace mk;
using namespace mk::LinearSystems;
using mk::LinearAlgebra::Vector2;
using mk::LinearAlgebra::Vector3;

namespace {

// One threshold serves the constructions, the incidence tests and the ranks below, so that a value
// counted as zero by one export is not judged by another measure in the next.
constexpr int kBits = kExportBits;

// For constructions that are handed the result object itself: only their verdict is left to turn
// into the exported 1 or 0.
int answer(bool built) {
    return built ? 1 : 0;
}

// A point construction: the result is computed into a local array and
// stored only when built.
template <class T, class Build>
int buildPoint(T& result, Build&& build) {
    // The build callbacks read their inputs by reference, and result may be one of those inputs,
    // as when the middle of two points is stored into the first. The local array keeps the inputs
    // intact while the build runs and keeps a half-computed point out of result.
    double p[T::kSize];
    if (!build(p)) return 0;
    result.assign(p);
    return 1;
}

}  // namespace

// ---- Plane ----

MK_API int MKGetPointByTwoLines2(sMKLine2* first, sMKLine2* second, sMKPoint2* result) {
    return guarded([&] {
        const Line2& l = checked<Line2>(first);
        const Line2& k = checked<Line2>(second);
        Point2& p = checked<Point2>(result);
        return buildPoint(p, [&](double* out) { return pointByTwoLines2(l, k, out, kBits); });
    });
}

MK_API int MKGetLineByTwoPoints2(sMKPoint2* first, sMKPoint2* second, sMKLine2* result) {
    return guarded([&] {
        const Point2& p = checked<Point2>(first);
        const Point2& q = checked<Point2>(second);
        Line2& l = checked<Line2>(result);
        return answer(lineByTwoPoints2(p.coords, q.coords, l, kBits));
    });
}

MK_API int MKGetLineByPointAndVector2(sMKPoint2* point, sMKVector2* vector, sMKLine2* result) {
    return guarded([&] {
        const Point2& p = checked<Point2>(point);
        const Vector2& v = checked<Vector2>(vector);
        Line2& l = checked<Line2>(result);
        return answer(lineByPointAndVector2(p.coords, v.coords, l, kBits));
    });
}

MK_API int MKGetPointAtInfinity2(sMKLine2* line, sMKPoint2* result) {
    return guarded([&] {
        const Line2& l = checked<Line2>(line);
        Point2& p = checked<Point2>(result);
        return buildPoint(p, [&](double* out) { return pointAtInfinityOfLine2(l, out, kBits); });
    });
}

// Plane lines have no polar direction here: the handles are checked and the
// answer is always 0.
MK_API int MKGetPolarPointAtInfinity2(sMKLine2* line, sMKPoint2* result) {
    return guarded([&] {
        checked<Line2>(line);
        checked<Point2>(result);
        return 0;
    });
}

MK_API int MKGetMiddleOfTwoPoints2(sMKPoint2* first, sMKPoint2* second, sMKPoint2* result) {
    return guarded([&] {
        const Point2& p = checked<Point2>(first);
        const Point2& q = checked<Point2>(second);
        Point2& r = checked<Point2>(result);
        // The size 3 counts the homogeneous coordinates x, y and w; the space version passes 4 to
        // the same function.
        return buildPoint(r,
                          [&](double* out) { return middleOfTwoPoints(3, p.coords, q.coords, out, kBits); });
    });
}

MK_API int MKGetPointSumOfPointAndVector2(sMKPoint2* point, sMKVector2* vector, sMKPoint2* result) {
    return guarded([&] {
        const Point2& p = checked<Point2>(point);
        const Vector2& v = checked<Vector2>(vector);
        Point2& r = checked<Point2>(result);
        // The sum reports no failure, so it goes straight into the coordinates instead of through
        // buildPoint, and the answer is 1 once the three handles have passed.
        pointSumOfPointAndVector(3, p.coords, v.coords, r.coords);
        return 1;
    });
}

// The first two lines fix a candidate point and each further line is only tested against it. A
// negative n answers -1 before any handle is looked at; with n of 0 or 1 the handles are still
// checked, then the answer is 0.
MK_API int MKGetPointByLines2(int n, sMKLine2** lines, sMKPoint2* result) {
    return guarded([&] {
        if (n < 0) return -1;
        checkAll<Line2>(n, lines);
        Point2& p = checked<Point2>(result);
        if (n < 2) return 0;
        double common[3];
        if (!pointByTwoLines2(checked<Line2>(lines[0]), checked<Line2>(lines[1]), common, kBits)) return 0;
        for (int i = 2; i < n; ++i) {
            const Line2& l = checked<Line2>(lines[i]);
            // The point lies on the line when a x + b y + c w is zero under the threshold. The
            // line (1, 0, 0) and the point (0.6, 0, 0.8) give 0.6, so that line would end the call
            // with 0. With n = 2 the loop does not run.
            if (toleranceSign(kBits, dotProduct(3, l.coefficients, 1, common, 1)) != 0) return 0;
        }
        // Stored only after the last line has passed, so that a line that misses the point leaves
        // the result as it was.
        p.assign(common);
        return 1;
    });
}

// Works in two passes: the first looks for a partner that makes a line with points[0], the second
// tests the points against that line. The answers for a negative n and for n below 2 are those of
// MKGetPointByLines2.
MK_API int MKGetLineByPoints2(int n, sMKPoint2** points, sMKLine2* result) {
    return guarded([&] {
        if (n < 0) return -1;
        checkAll<Point2>(n, points);
        Line2& l = checked<Line2>(result);
        if (n < 2) return 0;
        const Point2& first = checked<Point2>(points[0]);
        // A local line takes the trial constructions, because the answer may still become 0 after
        // one of them has succeeded.
        Line2 line;
        bool found = false;
        // A pair that gives no line is passed over, so a repeat of the first point does not end
        // the search: for P, P, Q the line can still come from i = 2.
        for (int i = 1; i < n && !found; ++i)
            found = lineByTwoPoints2(first.coords, checked<Point2>(points[i]).coords, line, kBits);
        if (!found) return 0;
        // Starts again at 1, not after the partner found above: the points passed over by the
        // search must lie on the line too. The first point needs no test, as the line was built
        // through it.
        for (int i = 1; i < n; ++i) {
            const Point2& p = checked<Point2>(points[i]);
            if (toleranceSign(kBits, dotProduct(3, line.coefficients, 1, p.coords, 1)) != 0) return 0;
        }
        // Copies the basis points along with the coefficients, so the result needs no computeBasis
        // of its own.
        l = line;
        return 1;
    });
}

// ---- Space ----

MK_API int MKGetLineByPointAndVector3(sMKPoint3* point, sMKVector3* vector, sMKLine3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Vector3& v = checked<Vector3>(vector);
        Line3& l = checked<Line3>(result);
        return answer(lineByPointAndVector3(p.coords, v.coords, l, kBits));
    });
}

MK_API int MKGetLineByTwoPoints3(sMKPoint3* first, sMKPoint3* second, sMKLine3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(first);
        const Point3& q = checked<Point3>(second);
        Line3& l = checked<Line3>(result);
        return answer(lineByTwoPoints3(p.coords, q.coords, l, kBits));
    });
}

MK_API int MKGetLineByTwoPlanes3(sMKPlane3* first, sMKPlane3* second, sMKLine3* result) {
    return guarded([&] {
        const Plane3& p = checked<Plane3>(first);
        const Plane3& q = checked<Plane3>(second);
        Line3& l = checked<Line3>(result);
        return answer(lineByTwoPlanes3(p, q, l, kBits));
    });
}

MK_API int MKGetPlaneByThreePoints3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPlane3* result) {
    return guarded([&] {
        const Point3& a = checked<Point3>(p0);
        const Point3& b = checked<Point3>(p1);
        const Point3& c = checked<Point3>(p2);
        Plane3& plane = checked<Plane3>(result);
        return answer(planeByThreePoints3(a.coords, b.coords, c.coords, plane, kBits));
    });
}

MK_API int MKGetPlaneByLineAndPoint3(sMKPoint3* point, sMKLine3* line, sMKPlane3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Line3& l = checked<Line3>(line);
        Plane3& plane = checked<Plane3>(result);
        // The construction takes the line before the point, the reverse of the exported order.
        return answer(planeByLineAndPoint3(l, p.coords, plane, kBits));
    });
}

MK_API int MKGetPointByThreePlanes3(sMKPlane3* p0, sMKPlane3* p1, sMKPlane3* p2, sMKPoint3* result) {
    return guarded([&] {
        const Plane3& a = checked<Plane3>(p0);
        const Plane3& b = checked<Plane3>(p1);
        const Plane3& c = checked<Plane3>(p2);
        Point3& p = checked<Point3>(result);
        return buildPoint(p, [&](double* out) { return pointByThreePlanes3(a, b, c, out, kBits); });
    });
}

MK_API int MKGetPointByLineAndPlane3(sMKPlane3* plane, sMKLine3* line, sMKPoint3* result) {
    return guarded([&] {
        const Plane3& q = checked<Plane3>(plane);
        const Line3& l = checked<Line3>(line);
        Point3& p = checked<Point3>(result);
        // Here too the arguments change places: the export takes the plane first, the construction
        // the line.
        return buildPoint(p, [&](double* out) { return pointByLineAndPlane3(l, q, out, kBits); });
    });
}

MK_API int MKGetPointByTwoCoplanarLines3(sMKLine3* first, sMKLine3* second, sMKPoint3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(first);
        const Line3& k = checked<Line3>(second);
        Point3& p = checked<Point3>(result);
        // Two lines of space need not meet. A skew pair has no common point, so it is turned away
        // here, before buildPoint runs.
        if (!areLinesCoplanar3(l, k, kBits)) return 0;
        return buildPoint(p, [&](double* out) { return pointByTwoCoplanarLines3(l, k, out, kBits); });
    });
}

MK_API int MKGetPlaneByTwoCoplanarLines3(sMKLine3* first, sMKLine3* second, sMKPlane3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(first);
        const Line3& k = checked<Line3>(second);
        Plane3& plane = checked<Plane3>(result);
        // Passing this test does not settle the answer: the construction can still return false,
        // which gives 0 as well. Parallel lines share a plane, so being parallel is no reason to
        // be turned away here.
        if (!areLinesCoplanar3(l, k, kBits)) return 0;
        return answer(planeByTwoCoplanarLines3(l, k, plane, kBits));
    });
}

MK_API int MKGetBisectorPlaneByThreePoints3(sMKPoint3* a, sMKPoint3* vertex, sMKPoint3* c,
                                            sMKPlane3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(a);
        const Point3& b = checked<Point3>(vertex);
        const Point3& q = checked<Point3>(c);
        Plane3& plane = checked<Plane3>(result);
        // The vertex is the middle argument and must stay between the two outer points in this
        // call.
        return answer(bisectorPlaneByThreePoints3(p.coords, b.coords, q.coords, plane, kBits));
    });
}

MK_API int MKGetPlanePerpendicularToLineByPoint3(sMKLine3* line, sMKPoint3* point, sMKPlane3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const Point3& p = checked<Point3>(point);
        Plane3& plane = checked<Plane3>(result);
        return answer(planePerpendicularToLineByPoint3(l, p.coords, plane, kBits));
    });
}

MK_API int MKGetPointAtInfinity3(sMKLine3* line, sMKPoint3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        Point3& p = checked<Point3>(result);
        return buildPoint(p, [&](double* out) { return pointAtInfinityOfLine3(l, out, kBits); });
    });
}

MK_API int MKGetLineAtInfinity3(sMKPlane3* plane, sMKLine3* result) {
    return guarded([&] {
        const Plane3& q = checked<Plane3>(plane);
        Line3& l = checked<Line3>(result);
        return answer(lineAtInfinity3(q, l, kBits));
    });
}

MK_API int MKGetPolarPointAtInfinity3(sMKPlane3* plane, sMKPoint3* result) {
    return guarded([&] {
        const Plane3& q = checked<Plane3>(plane);
        Point3& p = checked<Point3>(result);
        // The result stands for a direction, that of the plane's normal, as a homogeneous point
        // whose last coordinate is zero. For the plane z = 0 it is (0, 0, 1, 0) up to scale.
        return buildPoint(p, [&](double* out) { return normalPointAtInfinity3(q, out, kBits); });
    });
}

MK_API int MKGetPolarPointAtInfinityOnPlane3(sMKPlane3* plane, sMKLine3* line, sMKPoint3* result) {
    return guarded([&] {
        const Plane3& q = checked<Plane3>(plane);
        const Line3& l = checked<Line3>(line);
        Point3& p = checked<Point3>(result);
        // The line comes first in the construction, although the export takes the plane first.
        return buildPoint(p, [&](double* out) { return crossPointAtInfinity3(l, q, out, kBits); });
    });
}

MK_API int MKGetPolarLineAtInfinity3(sMKLine3* source, sMKLine3* result) {
    return guarded([&] {
        const Line3& s = checked<Line3>(source);
        Line3& l = checked<Line3>(result);
        return answer(polarLineAtInfinity3(s, l, kBits));
    });
}

MK_API int MKGetMiddleOfTwoPoints3(sMKPoint3* first, sMKPoint3* second, sMKPoint3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(first);
        const Point3& q = checked<Point3>(second);
        Point3& r = checked<Point3>(result);
        // Size 4 for x, y, z and w: the weight belongs to the coordinates that are averaged.
        return buildPoint(r,
                          [&](double* out) { return middleOfTwoPoints(4, p.coords, q.coords, out, kBits); });
    });
}

MK_API int MKGetPointSumOfPointAndVector3(sMKPoint3* point, sMKVector3* vector, sMKPoint3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Vector3& v = checked<Vector3>(vector);
        Point3& r = checked<Point3>(result);
        // As in the plane, the coordinates are written directly and no failure is reported; 4 is
        // again the count with the weight.
        pointSumOfPointAndVector(4, p.coords, v.coords, r.coords);
        return 1;
    });
}

// ---- Ranks ----

namespace {

// The rank of the coordinate vectors of n handles; n itself up to
// `shortcut` without looking at them.
template <class T, class Handle>
int systemRank(int n, Handle** handles, int shortcut) {
    // The guard sits here, around the checks and the allocation of the vector, so that the three
    // exports below can simply forward to it.
    return guarded([&] {
        // Unlike the constructions from n objects, which answer 0 for an empty list, a rank query
        // answers -1 for n = 0 too.
        if (n < 1) return -1;
        checkAll<T>(n, handles);
        // Comes after checkAll, so a wrong handle is caught even when the rank is given without
        // computing it.
        if (n <= shortcut) return n;
        // Holds pointers into the objects' own coordinate arrays, not copies; they are used only
        // within this call.
        std::vector<const double*> vectors(n);
        for (int i = 0; i < n; ++i) vectors[i] = coordinatesOf(checked<T>(handles[i]));
        // The rank cannot exceed the number of coordinates: five lines of the plane have rank 3 at
        // most, 2 when they all pass through one point and are not all the same, and 1 when they
        // all coincide.
        return rankOfVectors(n, kCoordinateCount<T>, vectors.data(), kBits);
    });
}

}  // namespace

// Two points answer 2 even when they coincide. From three on the rank is computed: 3 in general
// position, 2 when they are collinear but not all equal.
MK_API int MKGetPointSystemRank2(int n, sMKPoint2** points) {
    return systemRank<Point2>(n, points, 2);
}

// The shortcut is 1 here, so two lines are already compared: a pair that coincides has rank 1, not
// 2.
MK_API int MKGetLineSystemRank2(int n, sMKLine2** lines) {
    return systemRank<Line2>(n, lines, 1);
}

// Up to three points the answer is n, even when they are collinear. Four points are computed: 4
// when they span space, 3 when they span only a plane, 2 when they span only a line.
MK_API int MKGetPointSystemRank3(int n, sMKPoint3** points) {
    return systemRank<Point3>(n, points, 3);
}
