// Exported functions of plane and quadric subsets: values, constructions,
// queries, clipping, drawing, picking and the parameters of points on
// planes and polygons.
#include <ovxmk/MKSurfaceSubsets.h>

#include <cstdint>
#include <new>
#include <vector>

#include "library/Object.h"
#include "linear/Atlases.h"
#include "linear/ExportSupport.h"
#include "linear/Line3.h"
#include "linear/Parameters.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "subsets/CurveSubset.h"
#include "subsets/PlanePicking.h"
#include "subsets/PolygonConstructions.h"
#include "subsets/PolygonParameters.h"
#include "subsets/PolygonalSurfaceSubset.h"
#include "subsets/RegularPolygon.h"
#include "subsets/SegmentConstructions.h"
#include "subsets/SurfaceClipping.h"
#include "transformations/ProjectiveTransformation3.h"

using namespace mk;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;
using mk::LinearSystems::PointInPolygonRep;
using mk::LinearSystems::PointOnPlaneRep;
using mk::ProjectiveTransformations::ProjectiveTransformation3;

namespace {

// One precision serves all the exports here, so a parameter written by one call and read back by
// another is judged with the same tolerance. It reaches the tests as toleranceSign(bits, x) or as
// a power of two such as 2^(2 - bits), so changing it moves the line between a degenerate figure
// and a valid one in every construction at once.
constexpr int kBits = kExportBits;

// Plane and quadric subsets are the same class underneath: the atlas passed in makes the
// difference, and Handle only sets the type the caller sees. The function is noexcept because
// nothing may be thrown across the exported boundary.
template <class Handle>
Handle* createSubset(const SurfaceTopology* atlas) noexcept {
    if (atlas == nullptr) return nullptr;  // the library is not initialised
    return created<Handle, PolygonalSurfaceSubset>(atlas, kBits);
}

// Both handles are checked before anything is copied, so a bad destination is found while both
// subsets are still untouched. Success is 0 here, as in the other calls that only change a subset,
// whereas the queries and constructions use 0 for "no result".
template <class Handle>
int copySubset(Handle* source, Handle* destination) {
    return guarded([&] {
        auto& from = checked<PolygonalSurfaceSubset>(source);
        auto& to = checked<PolygonalSurfaceSubset>(destination);
        // A refused copy is turned into the exception an allocation failure would raise, so that
        // guarded reports both in the same way.
        if (!to.copyFrom(from)) throw std::bad_alloc();
        return 0;
    });
}

template <class Handle>
int setSubsetToFull(Handle* subset) {
    return guarded([&] {
        checked<PolygonalSurfaceSubset>(subset).setToFull();
        return 0;
    });
}

void writeRep(const double* rep, PointOnPlaneRep& parameter) {
    parameter.r0 = rep[0];
    parameter.r1 = rep[1];
    parameter.r2 = rep[2];
}

// Prefetches the cache lines of an object about to be written (a hint: a
// null pointer is harmless).
void prefetchForWrite(const void* object, size_t size) {
    if (object == nullptr) return;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(object) & ~std::uintptr_t{63};
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(object) + size - 1) & ~std::uintptr_t{63};
    for (std::uintptr_t line = first; line <= last; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line), 1);
}

void readRep(const PointOnPlaneRep& parameter, double* rep) {
    rep[0] = parameter.r0;
    rep[1] = parameter.r1;
    rep[2] = parameter.r2;
}

}  // namespace

// ---- Values ----

MK_API sMKPlaneSubset3* MKCreatePlaneSubset3() {
    return createSubset<sMKPlaneSubset3>(planeTopology());
}
MK_API sMKQuadricSubset3* MKCreateQuadricSubset3() {
    return createSubset<sMKQuadricSubset3>(quadricTopology());
}
MK_API int MKDestroyPlaneSubset3(sMKPlaneSubset3* subset) {
    return destroyValue<PolygonalSurfaceSubset>(subset);
}
MK_API int MKDestroyQuadricSubset3(sMKQuadricSubset3* subset) {
    return destroyValue<PolygonalSurfaceSubset>(subset);
}
MK_API int MKCopyPlaneSubset3(sMKPlaneSubset3* source, sMKPlaneSubset3* destination) {
    return copySubset(source, destination);
}
MK_API int MKCopyQuadricSubset3(sMKQuadricSubset3* source, sMKQuadricSubset3* destination) {
    return copySubset(source, destination);
}
MK_API int MKSetToFullPlaneSubset3(sMKPlaneSubset3* subset) {
    return setSubsetToFull(subset);
}
MK_API int MKSetToFullQuadricSubset3(sMKQuadricSubset3* subset) {
    return setSubsetToFull(subset);
}

// ---- Constructions ----

MK_API int MKGetTriangleByThreePoints3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPlane3* plane,
                                       sMKPlaneSubset3* subset, int* symbol) {
    return guarded([&] {
        // The carrier and the region are written at the end, after the
        // arithmetic: their lines are asked for first, to arrive meanwhile.
        prefetchForWrite(objectOf(plane), sizeof(Plane3));
        prefetchForWrite(objectOf(subset), sizeof(PolygonalSurfaceSubset));
        // The real checks start here. The hints above accept a null object, but from this point a
        // bad handle ends the call before the plane or the region is written.
        const Point3* corners[3] = {&checked<Point3>(p0), &checked<Point3>(p1), &checked<Point3>(p2)};
        Plane3& carrier = checked<Plane3>(plane);
        auto& region = checked<PolygonalSurfaceSubset>(subset);
        region.prefetchKeptTriangle();
        double points[12];
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 4; ++k) points[4 * i + k] = corners[i]->coords[k];
        // The answer is 3 for a triangle and 0 when the points give none, for example when they
        // lie on one line. The symbol pointer may be null; otherwise it is filled only when the
        // answer is not 0, with {0, 0} for an irregular triangle and {3, 1} for an equilateral
        // one, whichever way round it runs.
        return polygonByPoints3(3, points, carrier, region, symbol, kBits);
    });
}

MK_API int MKGetSectorByThreePoints3(sMKPoint3* vertex, sMKPoint3* b, sMKPoint3* c, sMKPlane3* plane,
                                     sMKPlaneSubset3* subset) {
    return guarded([&] {
        const Point3& a = checked<Point3>(vertex);
        const Point3& pb = checked<Point3>(b);
        const Point3& pc = checked<Point3>(c);
        Plane3& carrier = checked<Plane3>(plane);
        auto& region = checked<PolygonalSurfaceSubset>(subset);
        // Copies: the plane's basis may not alias its inputs.
        const Point3 ca = a, cb = pb, cc = pc;
        // Answers 2 on success. All three basis vectors of the new plane must have a nonzero
        // weight, so a point at infinity gives 0. That test runs after the plane is set: on 0 the
        // carrier may already have changed, and plane and subset should not be used as a pair.
        return sectorByThreePoints3(ca.coords, cb.coords, cc.coords, carrier, region, kBits);
    });
}

MK_API int MKGetHalfPlaneByLineAndPoint3(sMKLine3* line, sMKPoint3* point, sMKPlane3* plane,
                                         sMKPlaneSubset3* subset) {
    return guarded([&] {
        const Line3 border = checked<Line3>(line);
        const Point3 side = checked<Point3>(point);
        Plane3& carrier = checked<Plane3>(plane);
        auto& region = checked<PolygonalSurfaceSubset>(subset);
        // Answers 1 on success, 0 when the first basis vector of the plane has weight zero or the
        // other two both have. The region kept is the part of each chart where the first plane
        // coordinate has the sign of the weight, so the border is where that coordinate vanishes.
        return halfPlaneByLineAndPoint3(border, side.coords, carrier, region, kBits);
    });
}

MK_API int MKGetPolygonByNPoints3(int n, sMKPoint3** points, sMKPlane3* plane, sMKPlaneSubset3* subset,
                                  int* symbol) {
    return guarded([&] {
        checkAll<Point3>(n, points);
        Plane3& carrier = checked<Plane3>(plane);
        auto& region = checked<PolygonalSurfaceSubset>(subset);
        // Tested after the handles, so a bad handle is reported even for a count that is too
        // small. It must stay ahead of the allocation: a negative n converted to size_t would ask
        // for an enormous array.
        if (n < 3) return 0;
        // The count is widened before it is multiplied, because 4 * n no longer fits an int from n
        // = 2^29 on.
        std::vector<double> coords(4 * static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const Point3& p = checked<Point3>(points[i]);
            for (int k = 0; k < 4; ++k) coords[4 * static_cast<size_t>(i) + k] = p.coords[k];
        }
        // Answers 3 for a triangle, 4 for a convex polygon, 5 for any other outline and 0 on
        // failure, so callers can tell the shapes apart without a second query.
        return polygonByPoints3(n, coords.data(), carrier, region, symbol, kBits);
    });
}

MK_API int MKGetRegularPolygonByAxisAndPoint3(const int* symbol, sMKLine3* axis, sMKPoint3* point,
                                              sMKPlane3* plane, sMKPlaneSubset3* subset) {
    return guarded([&] {
        const Line3& line = checked<Line3>(axis);
        const Point3 first = checked<Point3>(point);
        Plane3& carrier = checked<Plane3>(plane);
        auto& region = checked<PolygonalSurfaceSubset>(subset);
        // Here the symbol is an input and cannot be left out, unlike the optional output of the
        // constructions by points. A null one counts as a construction without result, not as a
        // bad handle.
        if (symbol == nullptr) return 0;
        return regularPolygonByAxisAndPoint3(symbol, line, first.coords, carrier, region, kBits);
    });
}

MK_API int MKGetRegularPolygonOnPlaneByCenterAndPoint3(const int* symbol, sMKPlane3* plane, sMKPoint3* centre,
                                                       sMKPoint3* point, sMKPlane3* result,
                                                       sMKPlaneSubset3* subset) {
    return guarded([&] {
        // Taken by value because plane and result may be the same object: writing the carrier
        // would otherwise change the given plane while it is still being read.
        const Plane3 given = checked<Plane3>(plane);
        const Point3 c = checked<Point3>(centre);
        const Point3 first = checked<Point3>(point);
        Plane3& carrier = checked<Plane3>(result);
        auto& region = checked<PolygonalSurfaceSubset>(subset);
        if (symbol == nullptr) return 0;
        return regularPolygonOnPlaneByCenterAndPoint3(symbol, given, c.coords, first.coords, carrier, region,
                                                      kBits);
    });
}

// ---- Queries ----

MK_API int MKIsParameterInPlaneSubset3(sMKPlaneParameter3* parameter, sMKPlane3* plane,
                                       sMKPlaneSubset3* subset) {
    return guarded([&] {
        const auto& rep = checked<PointOnPlaneRep>(parameter);
        const Plane3& carrier = checked<Plane3>(plane);
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        double r[3];
        readRep(rep, r);
        int chart = 0;
        double u = 0.0, v = 0.0;
        // A parameter that has no chart position is answered like one outside the region, so 0
        // does not tell the two apart.
        if (!chartFromPlaneRep(carrier, r, &chart, &u, &v, kBits)) return 0;
        return region.containsParameter(chart, u, v) ? 1 : 0;
    });
}

MK_API int MKProjectParameterOnPlaneSubset3(sMKPlaneParameter3* parameter, sMKPlaneSubset3* subset,
                                            sMKPlane3* plane) {
    return guarded([&] {
        auto& rep = checked<PointOnPlaneRep>(parameter);
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        const Plane3& carrier = checked<Plane3>(plane);
        double r[3];
        readRep(rep, r);
        int chart = 0;
        double u = 0.0, v = 0.0;
        if (!chartFromPlaneRep(carrier, r, &chart, &u, &v, kBits)) return 0;
        // The position is remembered because projectParameter overwrites chart, u and v in place.
        const int oldChart = chart;
        const double oldU = u, oldV = v;
        if (region.projectParameter(carrier, &chart, &u, &v) != 1) return 0;
        // An exact comparison is meant here. A point the projection left alone keeps its stored
        // values bit for bit; sending it through the chart and back could alter the last digits,
        // and repeated calls would let it drift.
        if (chart == oldChart && u == oldU && v == oldV) return 1;
        double moved[3];
        // Converted into a separate array, so the caller's parameter still holds its old value
        // when this step fails.
        if (!planeRepFromChart(carrier, chart, u, v, moved, kBits)) return 0;
        writeRep(moved, rep);
        return 1;
    });
}

MK_API int MKGetSubplaneVertex3(sMKPlane3* plane, sMKPlaneSubset3* subset, int index, sMKPoint3* point) {
    return guarded([&] {
        const Plane3& carrier = checked<Plane3>(plane);
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        Point3& out = checked<Point3>(point);
        // A local copy of the stored vertex: the conversion below takes u and v by address, and
        // the subset's own outline must not be exposed to it.
        PolygonVertex entry;
        if (!region.vertexEntry(index, &entry)) return 0;
        double p[4];
        if (!carrier.pointFromParameter(entry.chart, &entry.u, &entry.v, p, kBits)) return 0;
        out.assign(p);
        return 1;
    });
}

MK_API int MKGetSubplaneEdge3(sMKPlane3* plane, sMKPlaneSubset3* subset, int index, sMKLine3* line,
                              sMKLineSubset3* lineSubset) {
    return guarded([&] {
        const Plane3& carrier = checked<Plane3>(plane);
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        Line3& edgeLine = checked<Line3>(line);
        auto& edgeSubset = checked<CurveSubset>(lineSubset);
        const int count = region.vertices.count();
        // With no vertices, count is 0 and this test refuses every index, which also keeps the
        // modulo below from dividing by zero.
        if (!region.isPolygon() || index < 0 || index >= count) return 0;
        const PolygonVertex& a = region.vertices[index];
        // Edge i runs from vertex i to the next one and the last edge closes the outline: in a
        // triangle, edge 2 joins vertex 2 to vertex 0, since (2 + 1) % 3 is 0.
        const PolygonVertex& b = region.vertices[(index + 1) % count];
        double ua = a.u, va = a.v, ub = b.u, vb = b.v, p[4], q[4];
        // Both ends are evaluated in the chart of the first. This relies on the vertices of a
        // polygon sharing one chart, which polygonByPoints3 ensures by storing all of them in
        // kPolygonChart.
        if (!carrier.pointFromParameter(a.chart, &ua, &va, p, kBits) ||
            !carrier.pointFromParameter(a.chart, &ub, &vb, q, kBits))
            return 0;
        return segmentOrRayByTwoPoints3(p, q, false, edgeLine, edgeSubset, kBits);
    });
}

MK_API int MKGetNearestSubplaneVertex3(sMKPlane3* plane, sMKPlaneSubset3* subset, sMKPoint3* point,
                                       int* index) {
    return guarded([&] {
        const Plane3& carrier = checked<Plane3>(plane);
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        const Point3& p = checked<Point3>(point);
        // A missing index answers -1, apart from the 0 of a search without result. Once past this
        // test the index is preset to -1, so after a 0 it never holds a number from an earlier
        // call.
        if (index == nullptr) return -1;
        *index = -1;
        double w[3];
        int number = -1;
        if (!carrier.weightsFromPoint(p.coords, w, kBits) || !region.nearestVertex(w, &number)) return 0;
        *index = number;
        return 1;
    });
}

// Finds the edge from two points rather than one: each is replaced by its nearest vertex, and the
// edge is the one joining those two vertices. The points may come in either order.
MK_API int MKGetNearestSubplaneEdge3(sMKPlane3* plane, sMKPlaneSubset3* subset, sMKPoint3* first,
                                     sMKPoint3* second, int* index) {
    return guarded([&] {
        const Plane3& carrier = checked<Plane3>(plane);
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        const Point3& p = checked<Point3>(first);
        const Point3& q = checked<Point3>(second);
        if (index == nullptr) return -1;
        *index = -1;
        double wp[3], wq[3];
        int i = -1, j = -1;
        if (!carrier.weightsFromPoint(p.coords, wp, kBits) || !region.nearestVertex(wp, &i) ||
            !carrier.weightsFromPoint(q.coords, wq, kBits) || !region.nearestVertex(wq, &j))
            return 0;
        const int count = region.vertices.count();
        if (!region.isPolygon() || i < 0 || i >= count || j < 0 || j >= count) return 0;
        // The edge takes the number of the vertex it starts from, as MKGetSubplaneEdge3 expects.
        // With five vertices, nearest vertices 4 and 0 give edge 4, and 0 and 4 give the same edge
        // through the second test. Vertices 1 and 3 are not neighbours and fall through to 0, as
        // do two points nearest to the same vertex.
        if ((i + 1) % count == j) {
            *index = i;
            return 1;
        }
        if ((j + 1) % count == i) {
            *index = j;
            return 1;
        }
        return 0;
    });
}

MK_API int MKPickSubplaneElement3(sMKPlane3* plane, sMKPlaneSubset3* subset, int elementKind, MKPickRay* ray,
                                  int* index) {
    return guarded([&] {
        const Plane3& carrier = checked<Plane3>(plane);
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        // Called for its checks alone: a ray without origin or direction throws here, before the
        // pick reads through those pointers.
        checkedRay(ray);
        requireArray(index);
        return pickSubplaneElement(carrier, region, elementKind, ray, index, kBits);
    });
}

// ---- Clipping and drawing ----

MK_API int MKClipPlaneSubset3(sMKPlaneSubset3* subset, sMKPlane3* plane, sMKTransfo3* transformation) {
    return guarded([&] {
        auto& region = checked<PolygonalSurfaceSubset>(subset);
        const Plane3& carrier = checked<Plane3>(plane);
        const auto& view = checked<ProjectiveTransformation3>(transformation);
        // The subset itself is cut down, not a copy. A caller who still needs the whole region,
        // say for another view, copies it first.
        clipPlaneSubset(carrier, view.matrix, region, kBits);
        return 0;
    });
}

MK_API int MKDiscretizeGraphicPlane3(sMKPlaneSubset3* subset, sMKPlane3* plane, MKGraphicDevice* device) {
    // The device is a plain structure of the caller's, not a library handle, so it is tested by
    // hand. Without a callback there is nowhere to send the drawing, and the call stops before
    // looking at the handles.
    if (device == nullptr || device->callback == nullptr) return -1;
    return guarded([&] {
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        const Plane3& carrier = checked<Plane3>(plane);
        region.discretizeGraphic(carrier, device);
        return 0;
    });
}

// ---- Picking and parameters ----

MK_API int MKPickPointOnPlane3(sMKPlane3* plane, MKPickRay* ray, sMKPlaneParameter3* parameter) {
    return guarded([&] {
        const Plane3& carrier = checked<Plane3>(plane);
        auto& rep = checked<PointOnPlaneRep>(parameter);
        checkedRay(ray);
        // Kept because pickPlane3 writes the depth as soon as it finds a hit, while the conversion
        // after it can still fail. Restoring it makes a 0 leave the ray as it was; the distance
        // needs no such care, as pickPlane3 does not write it.
        const double depth = ray->depth;
        double w[3], r[3];
        if (!pickPlane3(carrier, ray, w, kBits)) return 0;
        if (!planeRepFromWeights(carrier, w, r, kBits)) {
            ray->depth = depth;
            return 0;
        }
        writeRep(r, rep);
        return 1;
    });
}

MK_API int MKGetPointFromPlaneParameter3(sMKPlaneParameter3* parameter, sMKPlane3* plane, sMKPoint3* point) {
    return guarded([&] {
        const auto& rep = checked<PointOnPlaneRep>(parameter);
        const Plane3& carrier = checked<Plane3>(plane);
        Point3& out = checked<Point3>(point);
        double r[3], p[4];
        readRep(rep, r);
        // The point is built in p and assigned only when complete, so a parameter that gives no
        // point leaves the caller's object alone.
        if (!pointFromPlaneRep(carrier, r, p, kBits)) return 0;
        out.assign(p);
        return 1;
    });
}

MK_API int MKGetParameterFromPlanePoint3(sMKPoint3* point, sMKPlane3* plane, sMKPlaneParameter3* parameter) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Plane3& carrier = checked<Plane3>(plane);
        auto& rep = checked<PointOnPlaneRep>(parameter);
        double r[3];
        // The way back from MKGetPointFromPlaneParameter3, for the same plane. The parameter is
        // written only on success.
        if (!planeRepFromPoint(carrier, p.coords, r, kBits)) return 0;
        writeRep(r, rep);
        return 1;
    });
}

MK_API int MKGetPointFromPolygonParameter3(sMKPolygonParameter3* parameter, sMKPlane3* plane,
                                           sMKPlaneSubset3* subset, sMKPoint3* point) {
    return guarded([&] {
        const auto& rep = checked<PointInPolygonRep>(parameter);
        const Plane3& carrier = checked<Plane3>(plane);
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        Point3& out = checked<Point3>(point);
        double p[4];
        // The stored values have a meaning only together with the plane and subset they were
        // computed on, so both are passed again here.
        if (!pointFromPolygonParameter3(rep, carrier, region, p, kBits)) return 0;
        out.assign(p);
        return 1;
    });
}

MK_API int MKGetParameterFromPolygonPoint3(sMKPlane3* plane, sMKPlaneSubset3* subset, sMKPoint3* point,
                                           sMKPolygonParameter3* parameter) {
    return guarded([&] {
        const Plane3& carrier = checked<Plane3>(plane);
        const auto& region = checked<PolygonalSurfaceSubset>(subset);
        const Point3& p = checked<Point3>(point);
        auto& rep = checked<PointInPolygonRep>(parameter);
        // The routine receives the caller's parameter directly, without the local array the plane
        // version goes through.
        return polygonParameterFromPoint3(carrier, region, p.coords, rep, kBits) ? 1 : 0;
    });
}

MK_API int MKResetPolygonParameter3(sMKPolygonParameter3* parameter) {
    return guarded([&] {
        auto& rep = checked<PointInPolygonRep>(parameter);
        // Needs neither plane nor subset, so a parameter can be reset before any polygon exists.
        // Success is 1 here, not the 0 of the calls that reset a subset.
        rep.index = -1;
        rep.s = 0.0;
        rep.t = 0.0;
        return 1;
    });
}
