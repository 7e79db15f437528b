// Drawing a net: each face's triangles, edges and corners as commands for
// the caller's graphic device, in space, without clipping.
#include <ovxmk/MKGraphics.h>

#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "nets/Net.h"
#include "nets/NetGeometry.h"

namespace mk {
namespace Nets {

namespace {

// The command record lives on this stack frame and points to the caller's coordinates and
// attributes, so a callback must copy whatever it wants to keep.
void send(const MKGraphicDevice* device, int command, int second, const double* point,
          const double* attributes) {
    MKGraphicCommand c{command, second, 0, point, attributes};
    device->callback(device->user, &c);
}

void begin(const MKGraphicDevice* device, int kind, int value) {
    MKGraphicCommand c{MK_GRAPHIC_BEGIN, kind, value, nullptr, nullptr};
    device->callback(device->user, &c);
}

void end(const MKGraphicDevice* device) {
    send(device, MK_GRAPHIC_END, 0, nullptr, nullptr);
}

// Whether a half-edge draws its edge: a glued pair is drawn by the half-edge
// of the smaller face, then edge, index.
bool drawsEdge(const HalfEdge& h) {
    const HalfEdge* p = h.partner;
    if (p == nullptr || p->face == nullptr) return true;
    // When faces 2 and 5 are glued, the half-edge on face 2 draws and the one on face 5 stays
    // silent.
    if (p->face->index != h.face->index) return h.face->index < p->face->index;
    // Here a face is glued to itself, so the edge index decides between its two half-edges.
    return h.edgeIndex <= p->edgeIndex;
}

}  // namespace

void Face::discretizeGraphic(MKGraphicDevice* device, bool removeDuplicates, long long walkBound) const {
    // Only the low eight bits are read as primitive kinds. Each accepted kind is sent as its own
    // begin and end group.
    const int accepted = device->acceptedKinds & 0xFF;
    if (accepted & MK_GRAPHIC_ACCEPT_TRIANGLES) {
        begin(device, MK_PRIMITIVE_TRIANGLES, tag);
        // The axis where the normal is largest is dropped for the attributes, since projecting
        // along it never flattens the face to a line. For c = 2 they are x and y, for c = 0 they
        // are y and z.
        const int c = indexOfMaxAbs(3, placement.normal(), 1);
        for (const Triangle& t : triangles)
            for (int corner : t.corners) {
                const double* p = positionOf(corner);
                if (p == nullptr) continue;
                const double attributes[2] = {p[(c + 1) % 3], p[(c + 2) % 3]};
                send(device, MK_GRAPHIC_VERTEX, 0, p, attributes);
            }
        end(device);
    }
    if (accepted & MK_GRAPHIC_ACCEPT_LINES) {
        begin(device, MK_PRIMITIVE_LINE_PIECES, 0);
        for (const auto& h : halfEdges) {
            if (removeDuplicates && !drawsEdge(*h)) continue;
            const int s = h->startVertex, e = h->endVertex();
            if (!hasVertex(s) || !hasVertex(e)) continue;
            const Vertex& a = vertices[static_cast<size_t>(s)];
            const Vertex& b = vertices[static_cast<size_t>(e)];
            const int flag = h->partner == nullptr ? MK_VERTEX_NET_BOUNDARY_EDGE : 0;
            const double zero = 0.0;
            // Measured between the corners in the face's own plane and multiplied by the
            // placement's scale. The first end carries 0 and the second this length, so the
            // attribute runs along the edge.
            const double length = placement.scale * length2(b.u - a.u, b.v - a.v);
            send(device, MK_GRAPHIC_VERTEX, flag, a.position, &zero);
            send(device, MK_GRAPHIC_VERTEX, flag, b.position, &length);
        }
        end(device);
    }
    if (accepted & MK_GRAPHIC_ACCEPT_POINTS) {
        begin(device, MK_PRIMITIVE_POINTS, 0);
        for (const auto& h : halfEdges) {
            if (!hasVertex(h->startVertex)) continue;
            const Vertex& v = vertices[static_cast<size_t>(h->startVertex)];
            // Auxiliary vertices are never sent as points, even when duplicates are kept.
            if (v.auxiliary) continue;
            // Glued faces each have their own copy of a shared corner; this test lets one
            // half-edge around it send the point.
            if (removeDuplicates && !Net::isFirstAroundCorner(h, walkBound)) continue;
            send(device, MK_GRAPHIC_VERTEX, 0, v.position, nullptr);
        }
        end(device);
    }
}

}  // namespace Nets
}  // namespace mk
