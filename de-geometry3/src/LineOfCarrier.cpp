/*
 * Answers incidence for a line that a relation derives from a carrier object, its input, mostly by
 * passing the question on to that carrier.
 */
#include "LineOfCarrier.h"

#include "Geometry3Utils.h"

namespace de::construction {

int supportingLineBelongsTo(sDEObject* relation, int attribute, int sameRelationClass, sDEObject* other) {
    if (DEIsA(other, DE_ID_PLANE3) != 1 && DEIsA(other, DE_ID_LINE3) != 1) return 0;
    sDEObject* carrier = input(relation, attribute, 0, false);
    if (carrier == nullptr) return -1;
    // Relations of one class sharing a carrier count as the same line; a class of 0 or less skips
    // this shortcut.
    if (sameRelationClass > 0 && DEIsA(other, DE_ID_LINE3) == 1) {
        sDEObject* controller = DEGetControllingRelation(other);
        if (DEIsA(controller, sameRelationClass) == 1 && input(controller, attribute, 0, false) == carrier)
            return 1;
    }
    const int answer = DEProcessMessage(carrier, DE_ID_DOES_BELONG_TO, other);
    // Passes on both a yes and a failure; only 0 goes on to the common objects.
    if (answer != 0) return answer;
    std::vector<sDEObject*> common;
    if (findObjectsOnBoth(common, other, input(relation, DE_ID_OUT_LINE, 0, true)) < 0) return -1;
    for (sDEObject* c : common)
        if (c == carrier) return 1;
    return 0;
}

int supportingLineObjectsOn(sDEObject* relation, int attribute, DEGetObjectsOnInfo* os) {
    sDEObject* carrier = input(relation, attribute, 0, false);
    if (carrier == nullptr) return -1;
    // Reported first, so it stays listed even if the carrier's query then fails.
    report(os, carrier);
    return DEProcessMessage(carrier, DE_ID_GET_OBJECTS_ON, os) < 0 ? -1 : 0;
}

}  // namespace de::construction
