// Primitive commands written straight into a kernel graphic device by the
// objects that draw themselves (points, end points, hint glyphs).
#ifndef OVX_GEOMETRY3_GRAPHICCOMMANDS_H
#define OVX_GEOMETRY3_GRAPHICCOMMANDS_H

#include <ovxmk/MKGraphics.h>

namespace de {

inline bool deviceAccepts(const MKGraphicDevice& device, int kinds) {
    return (device.acceptedKinds & kinds) != 0 && device.callback != nullptr;
}

inline void sendBegin(const MKGraphicDevice& device, int primitive) {
    MKGraphicCommand c{MK_GRAPHIC_BEGIN, primitive, 0, nullptr, nullptr};
    device.callback(device.user, &c);
}

inline void sendEnd(const MKGraphicDevice& device) {
    MKGraphicCommand c{MK_GRAPHIC_END, 0, 0, nullptr, nullptr};
    device.callback(device.user, &c);
}

// One vertex: homogeneous position, flag and optional parameter values.
inline void sendVertex(const MKGraphicDevice& device, const double point[4], int flag = 0,
                       const double* parameters = nullptr) {
    MKGraphicCommand c{MK_GRAPHIC_VERTEX, flag, 0, point, parameters};
    device.callback(device.user, &c);
}

}  // namespace de

#endif
