// Sending drawing commands to a caller's graphic device.
#ifndef OVXMK_SUBSETS_GRAPHICCOMMANDS_H
#define OVXMK_SUBSETS_GRAPHICCOMMANDS_H

#include <ovxmk/MKGraphics.h>

namespace mk {

// Whether the device takes the primitives of an MK_GRAPHIC_ACCEPT_... bit
// (the low byte of its accepted kinds is tested).
inline bool acceptsKind(const MKGraphicDevice* device, int bit) {
    return (device->acceptedKinds & 0xFF & bit) != 0;
}

// One command to the device: the callback's answer, 0 without a callback.
inline unsigned char sendCommand(MKGraphicDevice* device, int command, int second,
                                 const double* point = nullptr, const double* attributes = nullptr) {
    MKGraphicCommand record{command, second, 0, point, attributes};
    if (device->callback == nullptr) return 0;
    return device->callback(device->user, &record);
}

}  // namespace mk

#endif
