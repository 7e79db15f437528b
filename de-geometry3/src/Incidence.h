// Incidence rules that constructions of several families share: an object
// lying on a carrier, two objects coinciding, a construction lying in a
// plane through its defining objects.
#ifndef OVX_GEOMETRY3_INCIDENCE_H
#define OVX_GEOMETRY3_INCIDENCE_H

#include "Construction.h"

namespace de::construction {

// 1 when the object answers does_belong_to the carrier with 1 or the carrier
// reports it among the objects on it; 0 when neither; -1 on failure.
int liesOn(sDEObject* object, sDEObject* carrier);
// 1 when both are the same object or the first answers does_belong_to the
// second with 1; 0 when not; -1 when one is missing or the query fails.
int coincides(sDEObject* a, sDEObject* b);
// 1 when both objects answer does_belong_to the carrier with 1, or both are
// among the objects the carrier reports; 0 when not; -1 on failure.
int bothLieOn(sDEObject* a, sDEObject* b, sDEObject* carrier);
// does_belong_to of a construction lying in every plane that holds its
// defining inputs (the roles' elements): 0 for an object that is not a
// plane3, else belongsThroughCommonObjects with the defined output.
int inPlaneThroughInputs(const ConstructionRow& row, unsigned roles, sDEObject* relation, sDEObject* other,
                         int minimum);

}  // namespace de::construction

#endif
