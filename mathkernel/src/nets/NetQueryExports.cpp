// Exported queries, picks and measures of nets.
#include <ovxmk/MKNets.h>

#include <algorithm>
#include <new>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "library/Object.h"
#include "linear/Atlases.h"
#include "linear/ExportSupport.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "nets/Net.h"
#include "nets/NetGeometry.h"
#include "subsets/CurveSubset.h"
#include "subsets/PolygonalSurfaceSubset.h"
#include "subsets/SegmentConstructions.h"

using namespace mk;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;
using mk::Nets::Face;
using mk::Nets::Net;

namespace {

// The same precision constant the net text uses for its quaternions, passed here to
// normalizeVector and segmentOrRayByTwoPoints3.
constexpr int kBits = Nets::kNetBits;

// A pick ray must carry its origin and direction.
MKPickRay& requireRay(MKPickRay* ray) {
    // Checked before a pick call touches its output, so an incomplete ray leaves the caller's
    // array or info record as it was.
    if (ray == nullptr || ray->origin == nullptr || ray->direction == nullptr) throw std::bad_cast();
    return *ray;
}

}  // namespace

// Answers 1 when the point was written and 0 for an unknown face, a vertex the face does not have,
// or coordinates that cannot be normalized.
MK_API int MKGetNetVertex3(sMKNet3* net, int face, int vertex, sMKPoint3* point) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        Point3& p = checked<Point3>(point);
        const Face* f = n.face(face);
        const double* position = f != nullptr ? f->positionOf(vertex) : nullptr;
        if (position == nullptr) return 0;
        // Normalizing works on a copy, because position points into the net's own storage and the
        // caller's point must stay unchanged when normalizing is refused.
        double x[4];
        std::copy(position, position + 4, x);
        if (!normalizeVector(4, x, 1, kBits)) return 0;
        std::copy(x, x + 4, p.coords);
        return 1;
    });
}

// Gives the two ends in the direction of the half-edge. Unlike MKGetNetVertex3, it copies the four
// stored coordinates as they are, without normalizing them.
MK_API int MKGetNetEdgeVertices3(sMKNet3* net, int face, int edge, sMKPoint3* start, sMKPoint3* end) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        Point3& s = checked<Point3>(start);
        Point3& e = checked<Point3>(end);
        const Nets::HalfEdge* h = n.halfEdge(face, edge);
        // Vertex numbers are local to a face, so both ends are looked up through the face that
        // owns the half-edge.
        const double* a = h != nullptr ? h->face->positionOf(h->startVertex) : nullptr;
        const double* b = h != nullptr ? h->face->positionOf(h->endVertex()) : nullptr;
        // Both ends are tested before either is copied, so a failure changes neither point.
        if (a == nullptr || b == nullptr) return 0;
        std::copy(a, a + 4, s.coords);
        std::copy(b, b + 4, e.coords);
        return 1;
    });
}

MK_API int MKGetNetEdge3(sMKNet3* net, int face, int edge, sMKLine3* line, sMKLineSubset3* subset) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        Line3& l = checked<Line3>(line);
        CurveSubset& s = checked<CurveSubset>(subset);
        const Nets::HalfEdge* h = n.halfEdge(face, edge);
        const double* a = h != nullptr ? h->face->positionOf(h->startVertex) : nullptr;
        const double* b = h != nullptr ? h->face->positionOf(h->endVertex()) : nullptr;
        if (a == nullptr || b == nullptr) return 0;
        // Only a positive answer of the construction counts as success; zero and negative answers
        // both become 0.
        return segmentOrRayByTwoPoints3(a, b, false, l, s, kBits) > 0 ? 1 : 0;
    });
}

MK_API int MKGetNetFace3(sMKNet3* net, int face, sMKPlane3* plane, sMKPlaneSubset3* subset, int* result,
                         int* kind) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        Plane3& q = checked<Plane3>(plane);
        PolygonalSurfaceSubset& s = checked<PolygonalSurfaceSubset>(subset);
        // A missing result answers 0, like a face that yields no polygon, and not the -1 that the
        // queries with an out array give.
        if (result == nullptr) return 0;
        return n.getFacePolygon(face, q, s, result, kind) ? 1 : 0;
    });
}

MK_API int MKGetNetFaceSymbol(sMKNet3* net, int face, int* out) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        if (out == nullptr) return -1;
        const Face* f = n.face(face);
        if (f == nullptr) return 0;
        // Written before the sides are tested, so a face without a regular shape answers 0 but
        // still overwrites out. Only an unknown face leaves it alone. Sides 5 and step 2 give {5,
        // 2} and the answer 1.
        out[0] = f->regularSides;
        out[1] = f->regularStep;
        return f->regularSides > 0 ? 1 : 0;
    });
}

MK_API int MKGetNetUniqueVertices(sMKNet3* net, int count, sMKPoint3** points) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        // The array must be null exactly when count is 0. A null array with count 0 only asks for
        // the number; a null array with count 3, or an array with count 0, answers -1.
        if (count < 0 || (points == nullptr) != (count == 0)) return -1;
        std::vector<double*> targets(static_cast<size_t>(count));
        // Collects the addresses of the callers' coordinates, so the net can write straight into
        // the points. All handles are resolved before the net is asked.
        for (int i = 0; i < count; ++i) targets[static_cast<size_t>(i)] = checked<Point3>(points[i]).coords;
        return n.countUniqueVertices(count, targets.data());
    });
}

MK_API int MKGetNearestNetVertex3(sMKNet3* net, sMKPoint3* point, int* out) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        const Point3& p = checked<Point3>(point);
        if (out == nullptr) return -1;
        // The pair is found in a local array, so out changes only when a vertex was found.
        int found[2];
        if (!n.nearestVertex(p.coords, found)) return 0;
        out[0] = found[0];
        out[1] = found[1];
        return 1;
    });
}

MK_API int MKGetNearestNetEdge3(sMKNet3* net, sMKPoint3* first, sMKPoint3* second, int* out) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        const Point3& p = checked<Point3>(first);
        const Point3& q = checked<Point3>(second);
        if (out == nullptr) return -1;
        int found[2];
        if (!n.nearestEdge(p.coords, q.coords, found)) return 0;
        out[0] = found[0];
        out[1] = found[1];
        return 1;
    });
}

MK_API int MKPickNetElement3(sMKNet3* net, int mode, MKPickRay* ray, int* out) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        MKPickRay& r = requireRay(ray);
        if (out == nullptr) return -1;
        // Both entries start at -1, so numbers from an earlier pick cannot be mistaken for this
        // one's.
        out[0] = out[1] = -1;
        return n.pickElement(mode, r, out) ? 1 : 0;
    });
}

// Picks within one face only: inout[0] names the face on entry, and -1 there stands for the net's
// reference face.
MK_API int MKPickNetFaceElement3(sMKNet3* net, int mode, MKPickRay* ray, int* inout) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        MKPickRay& r = requireRay(ray);
        if (inout == nullptr) return -1;
        // The replacement goes into the caller's array, which then shows the face used. With
        // reference face 3, {-1, 7} becomes {3, -1} before the pick.
        if (inout[0] == -1) inout[0] = n.referenceFace;
        inout[1] = -1;
        const Face* f = inout[0] >= 0 ? n.face(inout[0]) : nullptr;
        // This test comes after the writes above, so an unknown face or a mode other than 1 and 2
        // answers 0 with inout already changed.
        if (f == nullptr || (mode != 1 && mode != 2)) return 0;
        return f->pick(mode, r, inout, false) ? 1 : 0;
    });
}

MK_API int MKPickNetFoldingEdge3(sMKNet3* net, MKPickRay* ray, MKNetFoldingEdgeInfo* info) {
    return guarded([&] {
        // Taken as a non-const net, unlike in the other queries here, so this call must not be
        // treated as read-only.
        Net& n = checked<Net>(net);
        MKPickRay& r = requireRay(ray);
        if (info == nullptr) return -1;
        info->face = info->edge = info->partnerFace = info->partnerEdge = -1;
        return n.pickFoldingEdge(r, *info) ? 1 : 0;
    });
}

MK_API int MKGetAreaOfPolynet3(sMKNet3* net, int flag, sMKReal* area) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        Real& r = checked<Real>(area);
        if (flag != 0) return -1;
        double value = 0.0;
        const int answer = n.computeArea(&value);
        // The caller's number is set only on the answer 1; other answers are passed on as
        // computeArea gives them.
        if (answer == 1) r.value = value;
        return answer;
    });
}

MK_API int MKGetVolumeOfPolynet3(sMKNet3* net, int mode, sMKReal* volume) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        Real& r = checked<Real>(volume);
        if (mode != 0 && mode != 1) return -1;
        // A negative storedVolume means that none is stored, as after Net::parse, which sets -1. A
        // stored 0 is valid and is returned. Mode 1 skips this step and always computes.
        if (mode == 0 && n.storedVolume >= 0.0) {
            r.value = n.storedVolume;
            return 1;
        }
        double value = 0.0;
        const int answer = n.computeVolume(&value);
        if (answer == 1) r.value = value;
        return answer;
    });
}
