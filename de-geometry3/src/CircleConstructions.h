// What the circle constructions share: a circle written into a conic3
// output with its plane and type, and the picks of a circle in a plane (the
// plane first, then points lying in it).
#ifndef OVX_GEOMETRY3_CIRCLECONSTRUCTIONS_H
#define OVX_GEOMETRY3_CIRCLECONSTRUCTIONS_H

#include "Construction.h"

namespace de::construction {

// The conic the kernel function writes into the output, its plane and the
// type 7 (a circle); defined when every step answered above 0.
template <class Make>
Computed writeCircle(ConstructionInputs& in, Make make) {
    DEConic3Info out{};
    if (DEProcessMessage(in.output, DE_ID_GET_CONIC3_INFO, &out) < 0 || out.conic == nullptr ||
        out.plane == nullptr)
        return Computed::Undefined;
    const bool made = make(out.conic) > 0 && MK(in.mk, MKGetPlaneOfConic3)(out.conic, out.plane) > 0;
    return definedIf(made && storeConicType(in.output, 7) > 0);
}

// A circle in a plane: the plane is the first pick (a plane3 or subplane3),
// then points lying in it.
int roleInPlane(const PickState& picks, sDEObject* object);
// Whether a point lies in the plane picked first.
bool liesInPickedPlane(const PickState& picks, sDEObject* point);
// The prompt after the plane: its own key for a region's support plane.
const DEWChar* planePrompt(const PickState& picks, const DEWChar* inPlane, const DEWChar* inSupport);
// does_belong_to of a circle in a plane: the plane or what it lies on, or a
// circle of the same construction.
int circleInPlaneBelongsTo(const ConstructionRow& row, sDEObject* relation, sDEObject* other);
// The constraint of dragging it: within its plane.
int withinInputPlane(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out);

}  // namespace de::construction

#endif
