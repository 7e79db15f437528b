/*
 * Turns one parameter triangle of a plane into drawing commands for a graphic device. All corners
 * are evaluated, given a non-negative weight and made affine first; then up to three groups are
 * sent, for the filled triangle, its flagged edges and its flagged corners, depending on what the
 * device accepts. The edge flags are tied to the corner order, so they must be rearranged together
 * with the corners. Surfaces that are not planes are passed to their own drawing operation.
 */
#include "subsets/PlaneDiscretization.h"

#include <cmath>
#include <utility>

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"
#include "subsets/GraphicCommands.h"

namespace mk {

namespace {

// Swaps two bits of a flag word.
int swapBits(int flags, int a, int b) {
    // Both bits are read before either is cleared; otherwise the second would be lost.
    const bool hasA = (flags & a) != 0, hasB = (flags & b) != 0;
    flags &= ~(a | b);
    if (hasA) flags |= b;
    if (hasB) flags |= a;
    return flags;
}

}  // namespace

bool discretizePlaneTriangle(const LinearSystems::Plane3& plane, int chart, const double* uv0,
                             const double* uv1, const double* uv2, MKGraphicDevice* device, int edgeFlags,
                             int bits) {
    if (device == nullptr || device->callback == nullptr) return false;
    if (!plane.isValidChart(chart)) return false;
    const double* uv[3] = {uv0, uv1, uv2};
    double points[3][4];
    double planar[3][3];
    for (int i = 0; i < 3; ++i) {
        if (!plane.pointAndPlaneCoordinates(chart, &uv[i][0], &uv[i][1], points[i], planar[i], bits))
            return false;
        // Negating all four values keeps the same point and makes its weight positive, so the
        // later steps see one sign.
        if (toleranceSign(bits, points[i][3]) < 0) {
            negateVector(4, points[i], 1);
            if (i == 0) {
                // Keep the orientation: corners 1 and 2 change places.
                std::swap(uv[1], uv[2]);
                // With corners 1 and 2 exchanged, edge 0 is the former edge 2 and the reverse,
                // while edge 1 still joins the same pair. Flags 17 (edge 0, corner 1) become 36
                // (edge 2, corner 2). The exchange happens at corner 0, before the other two are
                // evaluated, so the loop picks up the new order.
                edgeFlags = swapBits(edgeFlags, kTriangleEdgeFlag[0], kTriangleEdgeFlag[2]);
                edgeFlags = swapBits(edgeFlags, kTriangleVertexFlag[1], kTriangleVertexFlag[2]);
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (toleranceSign(bits, points[i][3]) != 0) {
            // A copy is needed because the loop also divides the weight itself. Corners at
            // infinity skip this and stay directions.
            const double w = points[i][3];
            for (double& x : points[i]) x /= w;
        }
        if (toleranceSign(bits, planar[i][2]) != 0) {
            const double w = planar[i][2];
            for (double& x : planar[i]) x /= w;
        }
    }

    if (acceptsKind(device, MK_GRAPHIC_ACCEPT_TRIANGLES)) {
        sendCommand(device, MK_GRAPHIC_BEGIN, MK_PRIMITIVE_TRIANGLES);
        for (int i = 0; i < 3; ++i) sendCommand(device, MK_GRAPHIC_VERTEX, 0, points[i], planar[i]);
        sendCommand(device, MK_GRAPHIC_END, 0);
    }

    if (acceptsKind(device, MK_GRAPHIC_ACCEPT_LINES)) {
        sendCommand(device, MK_GRAPHIC_BEGIN, MK_PRIMITIVE_LINE_PIECES);
        for (int i = 0; i < 3; ++i) {
            if ((edgeFlags & kTriangleEdgeFlag[i]) == 0) continue;
            const double* p = points[i];
            const double* q = points[(i + 1) % 3];
            // Stays zero when an end is at infinity, and both edge parameters are then 0.
            double d[3] = {0.0, 0.0, 0.0};
            if (toleranceSign(bits, p[3]) != 0 && toleranceSign(bits, q[3]) != 0) {
                for (int k = 0; k < 3; ++k) d[k] = q[k] - p[k];
                normalizeVector(3, d, 1, bits);
                // Making the largest component positive gives an edge the same direction whichever
                // way it is traversed. From (3, 0, 0) to (1, 0, 0) the direction becomes (1, 0,
                // 0), and the ends get the parameters 3 and 1.
                if (d[indexOfMaxAbs(3, d, 1)] < 0.0) negateVector(3, d, 1);
            }
            const double atP = dotProduct(3, d, 1, p, 1);
            const double atQ = dotProduct(3, d, 1, q, 1);
            sendCommand(device, MK_GRAPHIC_VERTEX, MK_VERTEX_BOUNDARY_EDGE, p, &atP);
            sendCommand(device, MK_GRAPHIC_VERTEX, MK_VERTEX_BOUNDARY_EDGE, q, &atQ);
        }
        sendCommand(device, MK_GRAPHIC_END, 0);
    }

    if (acceptsKind(device, MK_GRAPHIC_ACCEPT_POINTS)) {
        // The group is opened at the first flagged corner, so no empty point group is sent; the
        // line group above is opened regardless.
        bool begun = false;
        for (int i = 0; i < 3; ++i) {
            if ((edgeFlags & kTriangleVertexFlag[i]) == 0) continue;
            if (!begun) sendCommand(device, MK_GRAPHIC_BEGIN, MK_PRIMITIVE_POINTS);
            begun = true;
            sendCommand(device, MK_GRAPHIC_VERTEX, 0, points[i]);
        }
        if (begun) sendCommand(device, MK_GRAPHIC_END, 0);
    }
    return true;
}

bool discretizeSurfaceTriangle(const Surface& surface, int chart, const double* uv0, const double* uv1,
                               const double* uv2, MKGraphicDevice* device, int edgeFlags, int bits) {
    // Planes are recognised by their dynamic type and bypass the virtual operation.
    if (const auto* plane = dynamic_cast<const LinearSystems::Plane3*>(&surface))
        return discretizePlaneTriangle(*plane, chart, uv0, uv1, uv2, device, edgeFlags, bits);
    return surface.discretizeTriangle(chart, uv0, uv1, uv2, device, edgeFlags, bits);
}

}  // namespace mk
