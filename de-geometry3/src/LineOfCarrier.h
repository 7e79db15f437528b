// What the supporting-line constructions of a segment and of a vector share:
// their incidence answers and the objects they report as lying on the line.
#ifndef OVX_GEOMETRY3_LINEOFCARRIER_H
#define OVX_GEOMETRY3_LINEOFCARRIER_H

#include "Construction.h"

namespace de::construction {

// does_belong_to of a supporting line whose input is in `attribute`;
// sameRelationClass > 0 also answers 1 for a line made by a relation of
// that class from the same input.
int supportingLineBelongsTo(sDEObject* relation, int attribute, int sameRelationClass, sDEObject* other);
// Reports the input, then forwards the record to it.
int supportingLineObjectsOn(sDEObject* relation, int attribute, DEGetObjectsOnInfo* os);

}  // namespace de::construction

#endif
