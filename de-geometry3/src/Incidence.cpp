/*
 * Settles incidence by asking the objects themselves, with no coordinates compared here. In liesOn
 * and bothLieOn a does_belong_to query comes first, and the carrier's own list is gathered only
 * when that leaves the question open. Failure is -1, which is non-zero, so callers must compare
 * the answer with 1.
 */
#include "Incidence.h"

#include <algorithm>

#include "Geometry3Utils.h"

namespace de::construction {

namespace {

// The objects the carrier reports through get_objects_on; false on failure.
bool objectsOn(sDEObject* carrier, std::vector<sDEObject*>& on) {
    // Appends without clearing, so a failed call can leave a partial list behind.
    DEGetObjectsOnInfo os{
        [](void* user, sDEObject* o) { static_cast<std::vector<sDEObject*>*>(user)->push_back(o); }, &on};
    return DEProcessMessage(carrier, DE_ID_GET_OBJECTS_ON, &os) >= 0;
}

bool contains(const std::vector<sDEObject*>& objects, sDEObject* object) {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

}  // namespace

int liesOn(sDEObject* object, sDEObject* carrier) {
    const int answer = DEProcessMessage(object, DE_ID_DOES_BELONG_TO, carrier);
    if (answer < 0) return -1;
    if (answer == 1) return 1;
    std::vector<sDEObject*> on;
    if (!objectsOn(carrier, on)) return -1;
    return contains(on, object) ? 1 : 0;
}

int coincides(sDEObject* a, sDEObject* b) {
    if (a == nullptr || b == nullptr) return -1;
    if (a == b) return 1;
    // Only a is asked, so swapping the arguments may change the answer.
    const int answer = DEProcessMessage(a, DE_ID_DOES_BELONG_TO, b);
    return answer < 0 ? -1 : answer == 1 ? 1 : 0;
}

int bothLieOn(sDEObject* a, sDEObject* b, sDEObject* carrier) {
    if (a == nullptr || b == nullptr || carrier == nullptr) return -1;
    const int first = DEProcessMessage(a, DE_ID_DOES_BELONG_TO, carrier);
    const int second = DEProcessMessage(b, DE_ID_DOES_BELONG_TO, carrier);
    if (first < 0 || second < 0) return -1;
    // A single yes is not carried over to the list check: with answers 1 and 0, the list must hold
    // both a and b.
    if (first == 1 && second == 1) return 1;
    std::vector<sDEObject*> on;
    if (!objectsOn(carrier, on)) return -1;
    return contains(on, a) && contains(on, b) ? 1 : 0;
}

int inPlaneThroughInputs(const ConstructionRow& row, unsigned roles, sDEObject* relation, sDEObject* other,
                         int minimum) {
    if (DEIsA(other, DE_ID_PLANE3) != 1) return 0;
    std::vector<sDEObject*> defining;
    inputsOf(relation, row, roles, defining);
    // The row needs at least one output, since the first one's element 0 is compared.
    return belongsThroughCommonObjects(other, input(relation, row.outputs[0].attribute, 0, true), defining,
                                       minimum);
}

}  // namespace de::construction
