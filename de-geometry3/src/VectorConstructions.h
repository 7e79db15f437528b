// What the vector constructions share: the type a vector gets from the
// segment construction of its support, and the vector of two vectors
// placed at an origin with the prompts of its picks.
#ifndef OVX_GEOMETRY3_VECTORCONSTRUCTIONS_H
#define OVX_GEOMETRY3_VECTORCONSTRUCTIONS_H

#include "Construction.h"

namespace de::construction {

// 6 a zero vector (the support is one point), 5 a proper vector, the
// answer itself above 2, 0 without a support.
int vectorType(int segmentAnswer);

// The vector of the two input vectors by `combine`, placed at the origin,
// with its support and type.
using CombineVectors = int (*)(sMKVector3*, sMKVector3*, sMKVector3*);
Computed vectorOfTwoVectors(ConstructionInputs& in, CombineVectors combine);

// The prompts of picking two vectors and an origin in any order.
struct TwoVectorPrompts {
    const DEWChar* firstVector;  // one pick, a vector
    const DEWChar* firstOrigin;  // one pick, the origin
    const DEWChar* withOrigin;   // the origin picked last
    const DEWChar* ofVector;     // a vector after the origin
    const DEWChar* andVector;    // a vector after a vector
};
const DEWChar* twoVectorPrompt(const PickState& picks, const TwoVectorPrompts& keys);

// The row of a vector of two vectors at an origin: the origin, then the
// two vectors picked in any order.
constexpr ConstructionRow twoVectorRow(int classId, const TwoVectorPrompts& keys, const DEWChar* description,
                                       bool repeatsAllowed, SameInputs same,
                                       Computed (*compute)(ConstructionInputs&),
                                       const DEWChar* (*promptFor)(const PickState&)) {
    ConstructionRow r(classId);
    r.input(DE_ID_IN_ORIGIN, 1, InputKind::Point);
    r.input(DE_ID_IN_VECTORS, 2, InputKind::Vector);
    r.output(DE_ID_OUT_VECTOR, DE_ID_VECTOR3);
    r.describeInOrder({1, 0});
    r.descriptionKey = description;
    r.acceptedEvents = 1921;
    r.repeatsAllowed = repeatsAllowed;
    r.promptFor = promptFor;
    r.compute = compute;
    r.sameConstruction = same;
    r.objectsOn.roles = roleBit(0);
    r.keys({keys.firstVector, keys.firstOrigin, keys.withOrigin, keys.ofVector, keys.andVector});
    return r;
}

}  // namespace de::construction

#endif
