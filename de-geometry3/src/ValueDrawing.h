// Drawing steps shared by the value kinds and the traces that hold copies of
// their values: a subset copied, clipped to the view box and discretized, the
// end points inside the view box, a vector's arrow and a plane region.
// A scratch subset is made on first need and left to the caller, who may
// reuse it for many values of one pass and destroys it at the end.
#ifndef OVX_GEOMETRY3_VALUEDRAWING_H
#define OVX_GEOMETRY3_VALUEDRAWING_H

#include <ovxgeometry3/DEValues3.h>
#include <ovxinterface/DEGraphicDevice.h>

#include "ClassSupport.h"
#include "Kernel.h"

namespace de {

// The source subset copied into the scratch subset, clipped on the carrier
// and discretized into the device: 0, or -1 when a step fails.
template <class Subset, class Carrier, int CreateSlot, int CopySlot, int ClipSlot, int DiscretizeSlot>
int drawClippedCopy(const MKFunctionTable* mk, Subset* source, Carrier* carrier, sMKTransfo3* clip,
                    MKGraphicDevice* device, Subset*& scratch) {
    if (scratch == nullptr) scratch = DEMathKernelFunction<Subset* (*)()>(mk, CreateSlot)();
    if (G3_FAILS(scratch != 0)) return -1;
    const bool drawn =
        DEMathKernelFunction<int (*)(Subset*, Subset*)>(mk, CopySlot)(source, scratch) >= 0 &&
        DEMathKernelFunction<int (*)(Subset*, Carrier*, sMKTransfo3*)>(mk, ClipSlot)(scratch, carrier, clip) >=
            0 &&
        DEMathKernelFunction<int (*)(Subset*, Carrier*, MKGraphicDevice*)>(mk, DiscretizeSlot)(scratch, carrier,
                                                                                            device) >= 0;
    return drawn ? 0 : -1;
}

inline int drawClippedLine(const MKFunctionTable* mk, sMKLineSubset3* source, sMKLine3* line,
                           const DEGraphicDevice& dev, sMKLineSubset3*& scratch) {
    MKGraphicDevice device = dev.mkDevice;
    return drawClippedCopy<sMKLineSubset3, sMKLine3, MK_SLOT_MKCreateLineSubset3, MK_SLOT_MKCopyLineSubset3,
                           MK_SLOT_MKClipLineSubset3, MK_SLOT_MKDiscretizeGraphicLine3>(
        mk, source, line, dev.clippingTransfo, &device, scratch);
}

inline int drawClippedConic(const MKFunctionTable* mk, sMKConicSubset3* source, sMKConic3* conic,
                            const DEGraphicDevice& dev, sMKConicSubset3*& scratch) {
    MKGraphicDevice device = dev.mkDevice;
    return drawClippedCopy<sMKConicSubset3, sMKConic3, MK_SLOT_MKCreateConicSubset3,
                           MK_SLOT_MKCopyConicSubset3, MK_SLOT_MKClipConicSubset3,
                           MK_SLOT_MKDiscretizeGraphicConic3>(mk, source, conic, dev.clippingTransfo, &device,
                                                              scratch);
}

// One points primitive of the vertices inside the view box, when the device
// accepts points: 0, or -1 when the kernel fails.
int drawVisibleVertices(const MKFunctionTable* mk, int count, sMKPoint3* const* vertices,
                        const DEGraphicDevice& dev);

// The arrow of a vector from its origin O to the tip O + w V, with the
// length of V as the tip's parameter, then both ends as points; nothing when
// the origin is outside the view box. 0, or -1 when the kernel fails.
int drawVectorArrow(const MKFunctionTable* mk, sMKPoint3* origin, sMKVector3* vector, const DEGraphicDevice& dev);

// A plane region of a type: polygons near the origin whole, other regions
// clipped, the sectors and polygons by the curve clip, every other region by
// the surface clip. 0, or -1 when a step fails.
int drawPlaneRegion(const MKFunctionTable* mk, sMKPlane3* plane, sMKPlaneSubset3* subset, int type,
                    const DEGraphicDevice& dev, sMKPlaneSubset3*& scratch);

}  // namespace de

#endif
