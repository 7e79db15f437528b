// Reading a net: distinct corners, face polygons, nearest corners and
// edges, picking of corners, edges, faces and folding edges, area and volume.
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKNets.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "algebra/Vectors.h"
#include "linear/Atlases.h"
#include "linear/Plane3.h"
#include "nets/FoldingContext.h"
#include "nets/Net.h"
#include "nets/NetGeometry.h"
#include "reals/Tolerance.h"
#include "subsets/PolygonConstructions.h"
#include "subsets/PolygonalSurfaceSubset.h"

namespace mk {
namespace Nets {

namespace {

// The Euclidean distance of two homogeneous points; false when one lies at
// infinity.
bool distanceBetween(const double* p, const double* q, double* distance) {
    // On false the caller's distance is left unwritten, so it must not be read.
    double r[3];
    if (!vectorBetweenHomogeneousPoints(4, p, q, r, kNetBits)) return false;
    *distance = length3(r);
    return true;
}

}  // namespace

// ---- Corners ----

int Net::countUniqueVertices(int count, double* const* points) const {
    const long long bound = halfEdgeTotal() + 1;
    int found = 0;
    for (const auto& f : faces)
        for (const auto& h : f->halfEdges) {
            const double* position = f->positionOf(h->startVertex);
            // A corner is met once for each face around it, and the test lets a single one of
            // these through: a cube has 24 half-edges but 8 corners. The bound limits the walk
            // around the corner.
            if (position == nullptr || !isFirstAroundCorner(h, bound)) continue;
            // Counting goes on after the array is full, so a caller can pass count 0 to learn the
            // size needed and call again.
            if (found < count) std::copy(position, position + 4, points[found]);
            ++found;
        }
    return found;
}

bool Net::getFacePolygon(int faceIndex, LinearSystems::Plane3& plane, PolygonalSurfaceSubset& subset,
                         int* result, int kind[2]) const {
    *result = 0;
    // Cleared before the first test, so a false return leaves zeros instead of old values. Here
    // kind may be null, but result may not.
    if (kind != nullptr) kind[0] = kind[1] = 0;
    const Face* f = face(faceIndex);
    if (f == nullptr || f->halfEdges.empty()) return false;
    const int n = f->halfEdgeCount();
    std::vector<double> points(4 * static_cast<size_t>(n));
    const HalfEdge* h = f->halfEdges.front();
    for (int i = 0; i < n; ++i) {
        // The corners are taken in the order of the next links, not of the list, because the
        // polygon needs them around the boundary. A chain that breaks off early makes the call
        // fail at the next round.
        const double* p = h != nullptr ? f->positionOf(h->startVertex) : nullptr;
        if (p == nullptr) return false;
        std::copy(p, p + 4, &points[4 * static_cast<size_t>(i)]);
        h = h->next;
    }
    const int answer = polygonByPoints3(n, points.data(), plane, subset, kind, kNetBits);
    if (answer <= 0) return false;
    *result = answer;
    return true;
}

bool Net::nearestVertex(const double point[4], int out[2]) const {
    double best = DBL_MAX;
    bool found = false;
    for (const auto& f : faces)
        for (int j = 0; j < f->vertexCount(); ++j) {
            const Vertex& v = f->vertices[static_cast<size_t>(j)];
            double d;
            if (v.auxiliary || !distanceBetween(point, v.position, &d)) continue;
            // A later vertex must be nearer by more than the tolerance. Corners shared by several
            // faces are thus reported for the first of them, and out keeps its old value when
            // nothing is found.
            if (compareAbsolute(d, kNetBits, best) < 0) {
                best = d;
                out[0] = f->index;
                out[1] = j;
                found = true;
            }
        }
    return found;
}

bool Net::nearestEdge(const double p[4], const double q[4], int out[2]) const {
    double best = DBL_MAX;
    bool found = false;
    for (const auto& f : faces)
        for (const auto& h : f->halfEdges) {
            const double* a = f->positionOf(h->startVertex);
            const double* b = f->positionOf(h->endVertex());
            double pa, qb, pb, qa;
            if (a == nullptr || b == nullptr || !distanceBetween(p, a, &pa) || !distanceBetween(q, b, &qb) ||
                !distanceBetween(p, b, &pb) || !distanceBetween(q, a, &qa))
                continue;
            // The edge is compared in both directions, so the order of p and q does not matter:
            // with p on b and q on a, d1 is twice the length of the edge but d2 is 0. Its partner
            // gives the same two sums exchanged and so does not replace it.
            const double d1 = pa + qb, d2 = pb + qa;
            if (compareAbsolute(d1, kNetBits, best) < 0 || compareAbsolute(d2, kNetBits, best) < 0) {
                best = std::min(d1, d2);
                out[0] = f->index;
                out[1] = h->edgeIndex;
                found = true;
            }
        }
    return found;
}

// ---- Picking ----

bool Face::intersectRay(const MKPickRay& ray, double hit[2], double* depth) const {
    // The scale divides below, so a face shrunk to nothing cannot be hit.
    const double d = placement.scale;
    if (toleranceSign(kNetBits, d) == 0) return false;
    double o[3];
    difference3(ray.origin, placement.position, o);
    // The ray's origin in the coordinates of the face: projected on the three axes and divided by
    // the scale, so that the hit can be compared directly with the u and v of the vertices.
    const double a[3] = {dot3(placement.e1(), o) / d, dot3(placement.e2(), o) / d,
                         dot3(placement.normal(), o) / d};
    const double u[3] = {dot3(placement.e1(), ray.direction), dot3(placement.e2(), ray.direction),
                         dot3(placement.normal(), ray.direction)};
    // A ray parallel to the face has no single meeting point, and u[2] is a divisor next.
    if (toleranceSign(kNetBits, u[2]) == 0) return false;
    // The direction was not divided by the scale, so t is in face units and the depth needs the
    // factor d. With scale 2 and an origin 6 above the face looking straight down, a[2] = 3, u[2]
    // = -1, t = 3 and the depth is 6.
    const double t = -a[2] / u[2];
    hit[0] = a[0] + t * u[0];
    hit[1] = a[1] + t * u[1];
    *depth = t * d;
    // A face behind the origin is refused, one passing through it is accepted at depth 0.
    return !(*depth < 0.0);
}

// Tests one face and improves on what ray and out already hold, so calls for several faces build
// on one another. Modes 1 and 2 look for corners and edges near the hit, 3 and 4 for the nearest
// and the farthest face containing it. The distance in ray serves as the pick radius in mode 1,
// and in mode 2 when duplicates are removed.
bool Face::pick(int mode, MKPickRay& ray, int out[2], bool removeDuplicates) const {
    if (mode < 1 || mode > 4) return false;
    double hit[2], depth;
    if (!intersectRay(ray, hit, &depth)) return false;
    const double d = placement.scale;
    bool picked = false;
    if (mode == 1) {
        for (int j = 0; j < vertexCount(); ++j) {
            const Vertex& v = vertices[static_cast<size_t>(j)];
            if (v.auxiliary) continue;
            // The difference is in face units; the scale turns it into the unit of ray.distance.
            // Corners are ranked by this distance alone, and of two equal ones the later wins.
            const double g = d * length2(hit[0] - v.u, hit[1] - v.v);
            if (!(g <= ray.distance)) continue;
            // The representative: the face of smallest index around the corner.
            int bestFace = index, bestVertex = j;
            const HalfEdge* first = nullptr;
            for (const auto& h : halfEdges)
                if (h->startVertex == j) {
                    first = h;
                    break;
                }
            if (first != nullptr) {
                const HalfEdge* h = first;
                for (long long step = 0; step < 4 * kMaxNetVertices; ++step) {
                    // partner->next starts at the same corner in the neighbouring face. The turn
                    // ends at an open edge or on returning to first, and the step count bounds it
                    // on a net with damaged links.
                    if (h->partner == nullptr || h->partner->next == nullptr || h->partner->next == first)
                        break;
                    h = h->partner->next;
                    if (h->face != nullptr && h->face->index < bestFace) {
                        // Set together, since a vertex index has a meaning just within its own
                        // face.
                        bestFace = h->face->index;
                        bestVertex = h->startVertex;
                    }
                }
            }
            out[0] = bestFace;
            out[1] = bestVertex;
            ray.distance = g;
            ray.depth = depth;
            picked = true;
        }
    } else if (mode == 2) {
        for (const auto& h : halfEdges) {
            // When the other half of this edge is the current pick, the edge is not reported
            // again, so it stays under the face that was tested first. This reads out before
            // writing it.
            if (removeDuplicates && h->partner != nullptr && h->partner->face != nullptr &&
                h->partner->face->index == out[0] && h->partner->edgeIndex == out[1])
                continue;
            if (!hasVertex(h->startVertex) || !hasVertex(h->endVertex())) continue;
            const Vertex& a = vertices[static_cast<size_t>(h->startVertex)];
            const Vertex& b = vertices[static_cast<size_t>(h->endVertex())];
            const double l = length2(b.u - a.u, b.v - a.v);
            if (!(l > 0.0)) continue;
            const double dir[2] = {(b.u - a.u) / l, (b.v - a.v) / l};
            const double rel[2] = {hit[0] - a.u, hit[1] - a.v};
            // The foot of the perpendicular along the edge and, below, its length from the cross
            // product. For an edge from (0, 0) to (4, 0) and a hit at (1, 2), t is 1 and w is 2
            // times the scale. A foot beyond either end is refused.
            const double t = rel[0] * dir[0] + rel[1] * dir[1];
            if (toleranceSign(kNetBits, t) < 0 || compareAbsolute(t, kNetBits, l) > 0) continue;
            const double w = d * std::fabs(dir[0] * rel[1] - dir[1] * rel[0]);
            // Without duplicate removal the first edge within reach of its foot is taken at
            // whatever distance, and the ones after it must be closer.
            if ((removeDuplicates || picked) && !(w < ray.distance)) continue;
            if (!(depth < ray.depth)) continue;
            out[0] = index;
            out[1] = h->edgeIndex;
            ray.distance = w;
            picked = true;
        }
        // Stored after the loop: the edges of a face share one depth, and storing it earlier would
        // make the strict depth test refuse a closer edge of the same face.
        if (picked) ray.depth = depth;
    } else {
        // Mode 3 wants a depth no greater than the best so far, mode 4 one no smaller. Equal
        // depths pass, so the later face wins.
        if (mode == 3 ? !(depth <= ray.depth) : !(depth >= ray.depth)) return false;
        for (const Triangle& t : triangles) {
            if (!hasVertex(t.corners[0]) || !hasVertex(t.corners[1]) || !hasVertex(t.corners[2])) continue;
            const Vertex& va = vertices[static_cast<size_t>(t.corners[0])];
            const Vertex& vb = vertices[static_cast<size_t>(t.corners[1])];
            const Vertex& vc = vertices[static_cast<size_t>(t.corners[2])];
            const double a[2] = {va.u, va.v}, b[2] = {vb.u, vb.v}, c[2] = {vc.u, vc.v};
            const int o = toleranceSign(kNetBits, orientation2(a, b, c));
            if (o == 0) continue;  // a flat triangle holds nothing
            // Each corner in turn is replaced by the hit. Inside, the three signs agree with o, so
            // triangles of either turning sense are handled alike.
            const int o1 = toleranceSign(kNetBits, orientation2(hit, b, c));
            const int o2 = toleranceSign(kNetBits, orientation2(a, hit, c));
            const int o3 = toleranceSign(kNetBits, orientation2(a, b, hit));
            // Closed triangles: a hit on an edge or a corner is inside.
            if ((o1 != 0 && o1 != o) || (o2 != 0 && o2 != o) || (o3 != 0 && o3 != o)) continue;
            out[0] = index;
            out[1] = -1;
            ray.depth = depth;
            ray.distance = 0.0;
            // The first triangle that holds the hit settles it, because the whole face has one
            // depth along the ray.
            return true;
        }
    }
    return picked;
}

bool Net::pickElement(int mode, MKPickRay& ray, int out[2]) const {
    // The faces share one ray and one out, so the last face to report a pick has the best one. In
    // mode 2 out is read as well, so it must be initialised before the call.
    bool picked = false;
    for (const auto& f : faces)
        if (f->pick(mode, ray, out, true)) picked = true;
    return picked;
}

bool Face::pickFoldingEdge(MKPickRay& ray, const HalfEdge* remembered, MKNetFoldingEdgeInfo& info) const {
    double hit[2], depth;
    if (!intersectRay(ray, hit, &depth)) return false;
    // Starting from 0 with a test of w >= ray.distance selects the edge farthest from the hit: for
    // distances 1, 3 and 2, the first two are taken and the last is not. When a remembered
    // half-edge is given, just the edge whose partner it is counts and distance plays no part.
    ray.distance = 0.0;
    const double d = placement.scale;
    bool picked = false;
    for (const auto& h : halfEdges) {
        const HalfEdge* p = h->partner;
        // An open edge has no second face to fold against.
        if (p == nullptr || p->face == nullptr) continue;
        if (!hasVertex(h->startVertex) || !hasVertex(h->endVertex())) continue;
        const Vertex& a = vertices[static_cast<size_t>(h->startVertex)];
        const Vertex& b = vertices[static_cast<size_t>(h->endVertex())];
        const double l = length2(b.u - a.u, b.v - a.v);
        if (!(l > 0.0)) continue;
        const double dir[2] = {(b.u - a.u) / l, (b.v - a.v) / l};
        const double rel[2] = {hit[0] - a.u, hit[1] - a.v};
        const double w = d * std::fabs(dir[0] * rel[1] - dir[1] * rel[0]);
        const bool taken = remembered != nullptr ? p == remembered : w >= ray.distance;
        if (!taken) continue;
        info.face = index;
        info.edge = h->edgeIndex;
        info.partnerFace = p->face->index;
        info.partnerEdge = p->edgeIndex;
        info.currentAngle = h->currentAngle;
        info.foldedAngle = h->foldedAngle;
        // The foot of the hit along the edge as a fraction: 0 at the start, 1 at the end. It is
        // not clamped, so a foot beyond an end lies outside that range.
        info.parameter = (rel[0] * dir[0] + rel[1] * dir[1]) / l;
        info.distance = w;
        std::copy(a.position, a.position + 4, info.start);
        std::copy(b.position, b.position + 4, info.end);
        for (int k = 0; k < 3; ++k)
            info.partnerNormal[k] = p->face->placement.normal()[k] * p->face->placement.scale;
        ray.distance = w;
        ray.depth = depth;
        picked = true;
    }
    return picked;
}

bool Net::pickFoldingEdge(MKPickRay& ray, MKNetFoldingEdgeInfo& info) {
    int out[2] = {-1, -1};
    // The nearest face under the ray is found first; its edges are then the candidates. When no
    // face is hit, info is left unwritten.
    if (!pickElement(3, ray, out)) return false;
    Face* picked = face(out[0]);
    if (picked == nullptr) return false;
    // The walk over the spanning edges, begun at the reference face, may leave a half-edge in the
    // processor. If it leaves none, the picked face falls back to its farthest edge.
    PickFoldingEdgeNEP processor(picked);
    forEachSpanningEdge(face(-1), processor);
    return picked->pickFoldingEdge(ray, processor.remembered, info);
}

// ---- Measures ----

int Net::computeArea(double* area) const {
    *area = 0.0;
    const PlaneTopology* atlas = planeTopology();
    // Without an atlas an empty net still has a valid area of 0; one with faces cannot be
    // measured.
    if (atlas == nullptr) return faces.empty() ? 1 : -1;
    double total = 0.0;
    for (const auto& f : faces) {
        LinearSystems::Plane3 plane;
        PolygonalSurfaceSubset subset(atlas, kNetBits);
        int result = 0;
        if (!getFacePolygon(f->index, plane, subset, &result, nullptr)) return -1;
        double a = 0.0;
        const int answer = subset.computeArea(plane, &a);
        if (answer < 0) return -1;
        // One face with the answer 0 settles the whole net. The sum is stored after the last face,
        // so an early return leaves area at 0 and not at a partial total.
        if (answer == 0) return 0;
        total += a;
    }
    *area = total;
    return 1;
}

int Net::computeVolume(double* volume) const {
    const double* origin = nullptr;
    double sum = 0.0;
    for (const auto& f : faces)
        for (const Triangle& t : f->triangles) {
            const double* a = f->positionOf(t.corners[0]);
            const double* b = f->positionOf(t.corners[1]);
            const double* c = f->positionOf(t.corners[2]);
            if (a == nullptr || b == nullptr || c == nullptr) return -1;
            // The first corner met serves as common apex for the tetrahedra. It stays valid
            // because the loop does not change the net.
            if (origin == nullptr) origin = a;
            double oa[3], ba[3], ca[3];
            difference3(origin, a, oa);
            difference3(b, a, ba);
            difference3(c, a, ca);
            double r[3];
            cross3(ba, ca, r);
            // Adds six times the signed volume of the tetrahedron between the apex and the
            // triangle. For corners (0, 0, 0), (1, 0, 0), (0, 1, 0), (0, 0, 1) and the first as
            // apex, its three faces add 0 and the fourth adds -1, so the volume is 1/6. The sum
            // means a volume just for a closed net whose triangles turn consistently; the absolute
            // value then makes inward or outward turning equal.
            sum += dot3(oa, r);
        }
    *volume = std::fabs(sum) / 6.0;
    return 1;
}

}  // namespace Nets
}  // namespace mk
