// What the conic constructions share: the conic type stored from the
// kernel's affine kind, and a conic made from five inputs in the plane of
// the figure that carries the output, or in the inputs' own plane.
#ifndef OVX_GEOMETRY3_CONICCONSTRUCTIONS_H
#define OVX_GEOMETRY3_CONICCONSTRUCTIONS_H

#include "Construction.h"
#include "Geometry3Utils.h"

namespace de::construction {

// The conic type of a computed conic: the kernel's affine kind, a circle
// (7) kept as a circular conic (1), 0 when the kernel cannot tell.
int affineConicType(const MKFunctionTable* mk, sMKConic3* conic);

// A refused pick of the five-input conics: the prompt is cleared (the
// shared input has already set the next pick's prompt), and the answer 0.
inline Step refusePick(PickState& picks) {
    picks.pci->prompt = 0;
    return Step::Refuse;
}

// Writes the conic of five inputs into the output: in the plane of the
// figure that carries the output when there is one (inPlane, 1 or more),
// else by the free function (above 0) and the conic's own plane; then
// stores its type. Defined when the conic was made.
template <class Handle>
Computed writeConicOfFive(ConstructionInputs& in,
                          int (*inPlane)(Handle*, Handle*, Handle*, Handle*, Handle*, sMKPlane3*, sMKConic3*),
                          int (*inOwnPlane)(Handle*, Handle*, Handle*, Handle*, Handle*, sMKConic3*)) {
    DEConic3Info out{};
    Handle* h[5] = {};
    for (int i = 0; i < 5; ++i) {
        h[i] = static_cast<Handle*>(handleOf(in.objects[i]));
        if (h[i] == nullptr) return Computed::Undefined;
    }
    if (DEProcessMessage(in.output, DE_ID_GET_CONIC3_INFO, &out) < 0 || out.conic == nullptr ||
        out.plane == nullptr)
        return Computed::Undefined;
    auto* carrier = static_cast<sMKPlane3*>(handleOf(findPlaneContainingObject(in.output)));
    bool made = false;
    if (carrier != nullptr && MK(in.mk, MKCopyPlane3)(carrier, out.plane) >= 0)
        made = inPlane(h[0], h[1], h[2], h[3], h[4], out.plane, out.conic) >= 1;
    else
        made = inOwnPlane(h[0], h[1], h[2], h[3], h[4], out.conic) > 0 &&
               MK(in.mk, MKGetPlaneOfConic3)(out.conic, out.plane) > 0;
    if (!made) return Computed::Undefined;
    storeConicType(in.output, affineConicType(in.mk, out.conic));
    return Computed::Defined;
}

}  // namespace de::construction

#endif
