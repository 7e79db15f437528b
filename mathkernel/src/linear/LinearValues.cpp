// Exported functions of points, lines and planes: create, destroy, copy,
// coordinates and predicates.
#include <ovxmk/MKLinear.h>

#include <algorithm>
#include <iterator>

#include "algebra/DenseAlgebra.h"
#include "linear/Constructions.h"
#include "linear/ExportSupport.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"

using namespace mk;
using namespace mk::LinearSystems;

namespace {

// Implements the exported calls on homogeneous points, lines and planes. Most bodies run inside
// guarded, where checked turns a handle into its class, and the tolerance kBits is passed to the
// setters and predicates. Setters rescale what they store, and lines and planes do so through
// their own setCoordinates, while getters hand out the stored numbers and predicates combine them.
// What is read back can therefore differ from what was set by a common factor. A setter body gives
// 0 or -1, a predicate body 1 or 0.
constexpr int kBits = kExportBits;

template <class T>
int storePoint(T& point) {
    return normalizeVector(T::kSize, point.coords, 1, kBits) ? 0 : -1;
}

// Homogeneous coordinates name the same object when one set is a multiple of the other, hence the
// test for proportionality instead of entry by entry: (1, 2, 1) and (2, 4, 2) are one point.
template <class T>
int equalValues(const T& first, const T& second) {
    // The count must match the array that coordinatesOf returns for T, since both arrays are read
    // to that length.
    const int n = kCoordinateCount<T>;
    return areProportional(n, coordinatesOf(first), 1, coordinatesOf(second), 1, kBits) ? 1 : 0;
}

// Compares the norm of the whole vector with the tolerance, not each entry. The incidence tests
// below use it to recognise a join or a meet that degenerates.
int isZeroVector(int n, const double* x) {
    return toleranceSign(kBits, vectorNorm(n, x, 1)) == 0;
}

}  // namespace

// ---- Create, destroy, copy ----

MK_API sMKPoint1* MKCreatePoint1() {
    // The template arguments pair the public handle type with the class behind it. The destroy,
    // copy and checked calls for this handle must name the same class.
    return created<sMKPoint1, Point1>();
}
MK_API sMKPoint2* MKCreatePoint2() {
    return created<sMKPoint2, Point2>();
}
MK_API sMKPoint3* MKCreatePoint3() {
    return created<sMKPoint3, Point3>();
}
MK_API sMKLine2* MKCreateLine2() {
    return created<sMKLine2, Line2>();
}
MK_API sMKLine3* MKCreateLine3() {
    return created<sMKLine3, Line3>();
}
MK_API sMKPlane3* MKCreatePlane3() {
    return created<sMKPlane3, Plane3>();
}

MK_API int MKDestroyPoint1(sMKPoint1* point) {
    return destroyValue<Point1>(point);
}
MK_API int MKDestroyPoint2(sMKPoint2* point) {
    return destroyValue<Point2>(point);
}
MK_API int MKDestroyPoint3(sMKPoint3* point) {
    return destroyValue<Point3>(point);
}
MK_API int MKDestroyLine2(sMKLine2* line) {
    return destroyValue<Line2>(line);
}
MK_API int MKDestroyLine3(sMKLine3* line) {
    return destroyValue<Line3>(line);
}
MK_API int MKDestroyPlane3(sMKPlane3* plane) {
    return destroyValue<Plane3>(plane);
}

MK_API int MKCopyPoint1(sMKPoint1* source, sMKPoint1* destination) {
    // The source comes first and the destination second, and the destination must already exist as
    // a handle of the same kind.
    return copyValue<Point1>(source, destination);
}
MK_API int MKCopyPoint2(sMKPoint2* source, sMKPoint2* destination) {
    return copyValue<Point2>(source, destination);
}
MK_API int MKCopyPoint3(sMKPoint3* source, sMKPoint3* destination) {
    return copyValue<Point3>(source, destination);
}
MK_API int MKCopyLine2(sMKLine2* source, sMKLine2* destination) {
    return copyValue<Line2>(source, destination);
}
MK_API int MKCopyLine3(sMKLine3* source, sMKLine3* destination) {
    return copyValue<Line3>(source, destination);
}
MK_API int MKCopyPlane3(sMKPlane3* source, sMKPlane3* destination) {
    return copyValue<Plane3>(source, destination);
}

// ---- Predicates ----

MK_API int MKArePointsEqual1(sMKPoint1* first, sMKPoint1* second) {
    return guarded([&] { return equalValues(checked<Point1>(first), checked<Point1>(second)); });
}
MK_API int MKArePointsEqual2(sMKPoint2* first, sMKPoint2* second) {
    return guarded([&] { return equalValues(checked<Point2>(first), checked<Point2>(second)); });
}
MK_API int MKArePointsEqual3(sMKPoint3* first, sMKPoint3* second) {
    return guarded([&] { return equalValues(checked<Point3>(first), checked<Point3>(second)); });
}

MK_API int MKAreLinesEqual2(sMKLine2* first, sMKLine2* second) {
    return guarded([&] { return equalValues(checked<Line2>(first), checked<Line2>(second)); });
}

// Direction and moment scale together, so all six numbers take part: (1, 0, 0, 0, 0, 2) and (2, 0,
// 0, 0, 0, 4) are the same line.
MK_API int MKAreLinesEqual3(sMKLine3* first, sMKLine3* second) {
    return guarded([&] { return equalValues(checked<Line3>(first), checked<Line3>(second)); });
}

MK_API int MKArePlanesEqual3(sMKPlane3* first, sMKPlane3* second) {
    return guarded([&] { return equalValues(checked<Plane3>(first), checked<Plane3>(second)); });
}

MK_API int MKAreLinesCoplanar3(sMKLine3* first, sMKLine3* second) {
    return guarded(
        [&] { return areLinesCoplanar3(checked<Line3>(first), checked<Line3>(second), kBits) ? 1 : 0; });
}

MK_API int MKIsPointOnLine2(sMKPoint2* point, sMKLine2* line) {
    return guarded([&] {
        const Point2& p = checked<Point2>(point);
        const Line2& l = checked<Line2>(line);
        // The point satisfies a x + b y + c w = 0 when it is on the line. For the line (1, 0, -2)
        // and the point (2, 5, 1) the sum is 2 + 0 - 2 = 0, which gives 1.
        return toleranceSign(kBits, dotProduct(3, l.coefficients, 1, p.coords, 1)) == 0 ? 1 : 0;
    });
}

MK_API int MKIsPointOnLine3(sMKPoint3* point, sMKLine3* line) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Line3& l = checked<Line3>(line);
        double join[4];
        // A line and a point off it span exactly one plane. When the point is on the line no
        // single plane is determined and the four coefficients vanish, so a zero join means
        // incidence.
        joinPlane3(l, p.coords, join);
        return isZeroVector(4, join);
    });
}

MK_API int MKIsPointOnPlane3(sMKPoint3* point, sMKPlane3* plane) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Plane3& q = checked<Plane3>(plane);
        // The fourth term carries the weight of the point, so a point at infinity, with weight 0,
        // passes when its direction is parallel to the plane.
        return toleranceSign(kBits, dotProduct(4, q.coefficients, 1, p.coords, 1)) == 0 ? 1 : 0;
    });
}

MK_API int MKIsLineOnPlane3(sMKLine3* line, sMKPlane3* plane) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const Plane3& q = checked<Plane3>(plane);
        double meet[4];
        // A line lying in the plane has no single meeting point, so the meet vanishes. A parallel
        // line off the plane still meets it at infinity, which is a non-zero vector, and the
        // result is 0.
        meetPoint3(l, q, meet);
        return isZeroVector(4, meet);
    });
}

// ---- Coordinates as reals ----

MK_API int MKGetPointCoordinates1(sMKPoint1* point, sMKReal* x, sMKReal* w) {
    return guarded([&] {
        // The values are homogeneous, so the affine coordinate is x / w, and w is zero for a point
        // at infinity. The pointers must be listed in the order of the stored array.
        writeReals(checked<Point1>(point).coords, {x, w});
        return 0;
    });
}

MK_API int MKGetPointCoordinates2(sMKPoint2* point, sMKReal* x, sMKReal* y, sMKReal* w) {
    return guarded([&] {
        writeReals(checked<Point2>(point).coords, {x, y, w});
        return 0;
    });
}

MK_API int MKGetPointCoordinates3(sMKPoint3* point, sMKReal* x, sMKReal* y, sMKReal* z, sMKReal* w) {
    return guarded([&] {
        writeReals(checked<Point3>(point).coords, {x, y, z, w});
        return 0;
    });
}

MK_API int MKGetLineCoordinates2(sMKLine2* line, sMKReal* a, sMKReal* b, sMKReal* c) {
    return guarded([&] {
        writeReals(checked<Line2>(line).coefficients, {a, b, c});
        return 0;
    });
}

MK_API int MKGetLineCoordinates3(sMKLine3* line, sMKReal* dx, sMKReal* dy, sMKReal* dz, sMKReal* mx,
                                 sMKReal* my, sMKReal* mz) {
    return guarded([&] {
        // The direction comes before the moment, the same order that MKSetLineCoordinates3 reads.
        writeReals(checked<Line3>(line).pluecker, {dx, dy, dz, mx, my, mz});
        return 0;
    });
}

MK_API int MKGetPlaneCoordinates3(sMKPlane3* plane, sMKReal* n0, sMKReal* n1, sMKReal* n2, sMKReal* n3) {
    return guarded([&] {
        writeReals(checked<Plane3>(plane).coefficients, {n0, n1, n2, n3});
        return 0;
    });
}

MK_API int MKSetPointCoordinates1(sMKReal* x, sMKReal* w, sMKPoint1* point) {
    return guarded([&] {
        Point1& p = checked<Point1>(point);
        readReals({x, w}, p.coords);
        return storePoint(p);
    });
}

MK_API int MKSetPointCoordinates2(sMKReal* x, sMKReal* y, sMKReal* w, sMKPoint2* point) {
    return guarded([&] {
        Point2& p = checked<Point2>(point);
        readReals({x, y, w}, p.coords);
        return storePoint(p);
    });
}

MK_API int MKSetPointCoordinates3(sMKReal* x, sMKReal* y, sMKReal* z, sMKReal* w, sMKPoint3* point) {
    return guarded([&] {
        Point3& p = checked<Point3>(point);
        readReals({x, y, z, w}, p.coords);
        return storePoint(p);
    });
}

MK_API int MKSetPointAffineCoordinates3(sMKReal* x, sMKReal* y, sMKReal* z, sMKPoint3* point) {
    return guarded([&] {
        Point3& p = checked<Point3>(point);
        readReals({x, y, z}, p.coords);
        // The weight has to be set before storePoint scales all four numbers together. For x = y =
        // z = 1 the vector (1, 1, 1, 1) has length 2 and is stored as (0.5, 0.5, 0.5, 0.5), still
        // the affine point (1, 1, 1).
        p.coords[3] = 1.0;
        return storePoint(p);
    });
}

MK_API int MKSetLineCoordinates2(sMKReal* a, sMKReal* b, sMKReal* c, sMKLine2* line) {
    return guarded([&] {
        Line2& l = checked<Line2>(line);
        readReals({a, b, c}, l.coefficients);
        // The argument is the line's own array, so setCoordinates has to work when its input and
        // its destination are the same memory.
        return l.setCoordinates(l.coefficients, kBits) ? 0 : -1;
    });
}

MK_API int MKSetLineCoordinates3(sMKReal* dx, sMKReal* dy, sMKReal* dz, sMKReal* mx, sMKReal* my, sMKReal* mz,
                                 sMKLine3* line) {
    return guarded([&] {
        Line3& l = checked<Line3>(line);
        readReals({dx, dy, dz, mx, my, mz}, l.pluecker);
        return l.setCoordinates(l.pluecker, kBits) ? 0 : -1;
    });
}

MK_API int MKSetPlaneCoordinates3(sMKReal* n0, sMKReal* n1, sMKReal* n2, sMKReal* n3, sMKPlane3* plane) {
    return guarded([&] {
        Plane3& p = checked<Plane3>(plane);
        readReals({n0, n1, n2, n3}, p.coefficients);
        // Writing the coefficients is not enough, because the basis and the maps of the plane
        // derive from them; setCoordinates rebuilds these. It copies its input first, which allows
        // passing the plane's own array. For a null equation it returns false before the rebuild,
        // with the null values stored.
        return p.setCoordinates(p.coefficients, kBits) ? 0 : -1;
    });
}

// ---- Coordinates as doubles ----

namespace {

template <class T, class Handle>
int getDoubles(Handle* handle, double* out) {
    return guarded([&] {
        // The reference keeps the array type, from which std::begin and std::end take the length.
        // A plain auto would decay to a pointer and lose it.
        const auto& values = coordinatesOf(checked<T>(handle));
        requireArray(out);
        std::copy(std::begin(values), std::end(values), out);
        return 0;
    });
}

template <class T, class Handle>
int setPointDoubles(const double* in, Handle* handle) {
    return guarded([&] {
        T& point = checked<T>(handle);
        requireArray(in);
        return point.setNormalized(in, kBits) ? 0 : -1;
    });
}

// Lines and planes go through setCoordinates instead of the setNormalized of points. For a plane
// that call also refreshes the basis and maps derived from the equation.
template <class T, class Handle>
int setCarrierDoubles(const double* in, Handle* handle) {
    return guarded([&] {
        T& carrier = checked<T>(handle);
        requireArray(in);
        return carrier.setCoordinates(in, kBits) ? 0 : -1;
    });
}

}  // namespace

MK_API int MKGetPointDoubleCoordinates1(sMKPoint1* point, double* out) {
    return getDoubles<Point1>(point, out);
}
MK_API int MKGetPointDoubleCoordinates2(sMKPoint2* point, double* out) {
    return getDoubles<Point2>(point, out);
}
MK_API int MKGetPointDoubleCoordinates3(sMKPoint3* point, double* out) {
    return getDoubles<Point3>(point, out);
}
MK_API int MKGetLineDoubleCoordinates2(sMKLine2* line, double* out) {
    return getDoubles<Line2>(line, out);
}
// The caller's array must have room for six doubles, direction first; the plane variant below
// needs four.
MK_API int MKGetLineDoubleCoordinates3(sMKLine3* line, double* out) {
    return getDoubles<Line3>(line, out);
}
MK_API int MKGetPlaneDoubleCoordinates3(sMKPlane3* plane, double* out) {
    return getDoubles<Plane3>(plane, out);
}

MK_API int MKSetPointDoubleCoordinates1(const double* in, sMKPoint1* point) {
    return setPointDoubles<Point1>(in, point);
}
MK_API int MKSetPointDoubleCoordinates2(const double* in, sMKPoint2* point) {
    return setPointDoubles<Point2>(in, point);
}
MK_API int MKSetPointDoubleCoordinates3(const double* in, sMKPoint3* point) {
    return setPointDoubles<Point3>(in, point);
}
MK_API int MKSetLineDoubleCoordinates2(const double* in, sMKLine2* line) {
    return setCarrierDoubles<Line2>(in, line);
}
MK_API int MKSetLineDoubleCoordinates3(const double* in, sMKLine3* line) {
    return setCarrierDoubles<Line3>(in, line);
}
MK_API int MKSetPlaneDoubleCoordinates3(const double* in, sMKPlane3* plane) {
    return setCarrierDoubles<Plane3>(in, plane);
}
