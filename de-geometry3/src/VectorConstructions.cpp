/*
 * Computes a vector from two others, places it at an origin and chooses the prompt for each pick.
 * The caller supplies the combining function, and the kernel's answer for the support segment
 * gives both the stored type and part of the decision whether the result is defined.
 */
#include "VectorConstructions.h"

#include "Geometry3Utils.h"

namespace de::construction {

int vectorType(int segmentAnswer) {
    if (segmentAnswer == 1) return DE_SUBLINE3_NULL_VECTOR;
    if (segmentAnswer == 2) return DE_SUBLINE3_VECTOR;
    // An answer of 3 stays 3, while 0 and -1 both give 0.
    return segmentAnswer > 2 ? segmentAnswer : 0;
}

Computed vectorOfTwoVectors(ConstructionInputs& in, CombineVectors combine) {
    DEVector3Info out{}, u{}, v{};
    sMKPoint3* origin = getPointHandle(in.byRole(0));
    if (origin == nullptr || DEProcessMessage(in.output, DE_ID_GET_VECTOR3_INFO, &out) < 0 ||
        DEProcessMessage(in.byRole(1, 0), DE_ID_GET_VECTOR3_INFO, &u) < 0 ||
        DEProcessMessage(in.byRole(1, 1), DE_ID_GET_VECTOR3_INFO, &v) < 0 || out.vec == nullptr ||
        u.vec == nullptr || v.vec == nullptr)
        return Computed::Undefined;
    const bool made = combine(u.vec, v.vec, out.vec) > 0;
    const bool placed = MK(in.mk, MKCopyPoint3)(origin, out.pt) >= 0;
    const int k = MK(in.mk, MKGetSegmentByPointAndVector3)(origin, out.vec, out.line, out.subset);
    // The type is stored even when combining or placing failed; only the return value needs all
    // three steps.
    storeVectorType(in.output, vectorType(k));
    return definedIf(made && placed && k > 0);
}

const DEWChar* twoVectorPrompt(const PickState& picks, const TwoVectorPrompts& keys) {
    const bool originLast = picks.lastRole() == 0;
    switch (picks.count()) {
        case 1:
            return originLast ? keys.firstOrigin : keys.firstVector;
        case 2:
            if (originLast) return keys.withOrigin;
            // Here the last pick is a vector, so a filled origin role means the origin came first.
            return picks.filled[0] == 1 ? keys.ofVector : keys.andVector;
        default:
            return originLast ? keys.withOrigin : keys.andVector;
    }
}

}  // namespace de::construction
