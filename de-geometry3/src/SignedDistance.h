// What the two points at a signed distance along a curve share: the walk
// of their picks (a number, the curve and an origin on it), the arrow shown
// from the origin in the direction of measure, the switch `invert` and the
// incidence of a point made the same way.
#ifndef OVX_GEOMETRY3_SIGNEDDISTANCE_H
#define OVX_GEOMETRY3_SIGNEDDISTANCE_H

#include "Construction.h"

namespace de::distance {

// The data part: measure the other way.
struct DistanceRep {
    unsigned char invert;
};

// What differs between the line and the circle.
struct DistanceCurve {
    int classId;
    int curveAttribute;
    // A (dereferenced) pick that can be the curve; needsOrigin when an origin
    // must be picked on it (a circle always needs one).
    bool (*isCurve)(sDEObject* object, bool& needsOrigin);
    // Whether a point lies on the curve.
    bool (*liesOn)(const MKFunctionTable* mk, sDEObject* point, sDEObject* curve);
    // The end of the unit arrow from the origin, in the direction of
    // measure (reversed under Control); homogeneous coordinates.
    bool (*arrowEnd)(const MKFunctionTable* mk, sDEObject* curve, sMKPoint3* origin, bool reverse,
                     double end[4]);
};

// process_constructor_input of both classes.
int constructorInput(const DistanceCurve& curve, DEProcessConstructorInputInfo* pci);
// does_belong_to: only a point made by the same class from the same curve,
// number and origin with the same switch.
int doesBelongTo(const ConstructionRow& row, sDEObject* relation, sDEObject* other);
// The number's kernel real, negated into `negated` when the switch is set;
// null when the number does not exist or a step fails.
sMKReal* signedLength(const ConstructionInputs& in, sDEObject* number, sMKReal* negated);

}  // namespace de::distance

#endif
