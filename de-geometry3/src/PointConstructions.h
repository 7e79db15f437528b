// What the single-point constructions share: incidence through the objects
// on two inputs, and the pole of a line or plane.
#ifndef OVX_GEOMETRY3_POINTCONSTRUCTIONS_H
#define OVX_GEOMETRY3_POINTCONSTRUCTIONS_H

#include "Construction.h"

namespace de::construction {

// True when the object is among those on both a and b.
int isOnBoth(sDEObject* object, sDEObject* a, sDEObject* b);
// The pole of the first input (a line or plane handle) with respect to the
// curve or surface of the second input's info record, into the output point;
// false when a part is missing or the kernel answers 0 or less.
template <class Carrier, class Info, class Quadratic>
bool makePolarPoint(ConstructionInputs& in, int infoMessage, Quadratic* Info::*quadratic,
                    int (*make)(Carrier*, Quadratic*, sMKPoint3*)) {
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    Carrier* carrier = nullptr;
    Info info{};
    return point != nullptr && DEProcessMessage(in.objects[0], DE_ID_GET_MK_HANDLE, &carrier) >= 0 &&
           carrier != nullptr && DEProcessMessage(in.objects[1], infoMessage, &info) >= 0 &&
           info.*quadratic != nullptr && make(carrier, info.*quadratic, point) > 0;
}

}  // namespace de::construction

#endif
