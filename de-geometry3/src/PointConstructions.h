// What the single-point constructions share: the incidence of a point made
// by a relation of the same class from the same inputs.
#ifndef OVX_GEOMETRY3_POINTCONSTRUCTIONS_H
#define OVX_GEOMETRY3_POINTCONSTRUCTIONS_H

#include "Construction.h"

namespace de::construction {

// The inputs of an attribute (count elements, looked up without requiring
// them defined).
void inputsOf(sDEObject* relation, int attribute, int count, sDEObject** out);
// True when Y is a point3 whose controlling relation is of the class and
// has, in `attribute`, the same objects as these (in any order).
bool madeFromSameInputs(sDEObject* y, int classId, int attribute, int count, sDEObject* const* objects);
// True when the object is among those on both a and b.
int isOnBoth(sDEObject* object, sDEObject* a, sDEObject* b);

}  // namespace de::construction

#endif
