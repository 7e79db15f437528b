/*
 * Sends vertices, vector arrows and plane regions to a graphic device, testing or clipping them
 * against the view's clipping transformations. Points and arrows are written directly as
 * primitives, each opened by sendBegin and closed by sendEnd. Regions go through the kernel's
 * discretizer, either straight from the source subset or by way of a clipped copy in the caller's
 * scratch subset.
 */
#include "ValueDrawing.h"

#include <cmath>

#include "GraphicCommands.h"

namespace de {

namespace {

// Polygons whose bounding box lies within this bound of the origin are drawn
// without clipping.
constexpr double kUnclippedBound = 60.0;

// The range test relies on the polygon types being consecutive, triangle first and polygon last.
bool isPolygon(int type) {
    return type >= DE_SUBPLANE3_TRIANGLE && type <= DE_SUBPLANE3_POLYGON;
}

bool nearTheOrigin(const MKFunctionTable* mk, sMKPlane3* plane, sMKPlaneSubset3* subset, int type) {
    if (!isPolygon(type)) return false;
    double low[3], high[3];
    // Without a usable bounding box the answer is false, which sends the region down the clipped
    // path.
    if (MK(mk, MKGetSubplaneXYZBoundingBox)(plane, subset, low, high) != 1) return false;
    // The bound is strict: 59.9 passes and 60 does not. Written as a negated "less than", the test
    // also turns down NaN.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(low[i]) < kUnclippedBound && std::fabs(high[i]) < kUnclippedBound)) return false;
    return true;
}

}  // namespace

int drawVisibleVertices(const MKFunctionTable* mk, int count, sMKPoint3* const* vertices,
                        const DEGraphicDevice& dev) {
    const MKGraphicDevice& device = dev.mkDevice;
    if (count <= 0 || !deviceAccepts(device, MK_GRAPHIC_ACCEPT_POINTS)) return 0;
    sendBegin(device, MK_PRIMITIVE_POINTS);
    int answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        const int inside = MK(mk, MKClipPoint3)(vertices[i], dev.clippingTransfo);
        double p[4];
        if (inside < 0 || (inside > 0 && MK(mk, MKGetPointDoubleCoordinates3)(vertices[i], p) < 0))
            answer = -1;
        else if (inside > 0)
            sendVertex(device, p);
    }
    // Reached after a failure as well, so the primitive is closed in either case; points sent
    // before the failure stay sent.
    sendEnd(device);
    return answer;
}

int drawVectorArrow(const MKFunctionTable* mk, sMKPoint3* origin, sMKVector3* vector, const DEGraphicDevice& dev) {
    const MKGraphicDevice& device = dev.mkDevice;
    if (device.callback == nullptr) return 0;
    const int inside = MK(mk, MKClipPoint3)(origin, dev.clippingTransfo);
    if (inside <= 0) return 0;
    double o[4], v[3];
    if (MK(mk, MKGetPointDoubleCoordinates3)(origin, o) < 0 || MK(mk, MKGetVectorDoubleCoordinates3)(vector, v) < 0)
        return -1;
    // Coordinates are homogeneous, so the vector is scaled by the weight o[3] before it is added.
    // Origin (2, 4, 6, 2), the point (1, 2, 3), plus (1, 0, 0) gives (4, 4, 6, 2), the point (2,
    // 2, 3).
    const double q[4] = {o[0] + o[3] * v[0], o[1] + o[3] * v[1], o[2] + o[3] * v[2], o[3]};
    const double start = 0.0;
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    sendBegin(device, MK_PRIMITIVE_LINE_PIECES);
    sendVertex(device, o, 0, &start);
    sendVertex(device, q, 2, &length);
    sendEnd(device);
    sendBegin(device, MK_PRIMITIVE_POINTS);
    sendVertex(device, o);
    sendVertex(device, q);
    sendEnd(device);
    return 0;
}

int drawPlaneRegion(const MKFunctionTable* mk, sMKPlane3* plane, sMKPlaneSubset3* subset, int type,
                    const DEGraphicDevice& dev, sMKPlaneSubset3*& scratch) {
    // A local copy, because the discretizer takes a non-const device while dev is const.
    MKGraphicDevice device = dev.mkDevice;
    // This path reads the source subset directly and leaves scratch as it is, possibly still null.
    if (nearTheOrigin(mk, plane, subset, type))
        return MK(mk, MKDiscretizeGraphicPlane3)(subset, plane, &device) >= 0 ? 0 : -1;
    sMKTransfo3* clip =
        type >= DE_SUBPLANE3_SECTOR && type <= DE_SUBPLANE3_POLYGON ? dev.clippingTransfo : dev.surfaceClippingTransfo;
    return drawClippedCopy<sMKPlaneSubset3, sMKPlane3, MK_SLOT_MKCreatePlaneSubset3, MK_SLOT_MKCopyPlaneSubset3,
                           MK_SLOT_MKClipPlaneSubset3, MK_SLOT_MKDiscretizeGraphicPlane3>(mk, subset, plane, clip,
                                                                                        &device, scratch);
}

}  // namespace de
