#include "PointConstructions.h"

#include <algorithm>

#include "Geometry3Utils.h"

namespace de::construction {

void inputsOf(sDEObject* relation, int attribute, int count, sDEObject** out) {
    for (int i = 0; i < count; ++i) out[i] = input(relation, attribute, i, false);
}

bool madeFromSameInputs(sDEObject* y, int classId, int attribute, int count, sDEObject* const* objects) {
    if (DEIsA(y, DE_ID_POINT3) != 1) return false;
    sDEObject* controller = DEGetControllingRelation(y);
    if (DEIsA(controller, classId) != 1) return false;
    sDEObject* theirs[kMaxInputs];
    inputsOf(controller, attribute, count, theirs);
    std::vector<sDEObject*> a(objects, objects + count), b(theirs, theirs + count);
    if (std::find(a.begin(), a.end(), nullptr) != a.end()) return false;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return a == b;
}

int isOnBoth(sDEObject* object, sDEObject* a, sDEObject* b) {
    std::vector<sDEObject*> common;
    if (findObjectsOnBoth(common, a, b) < 0) return -1;
    return std::find(common.begin(), common.end(), object) != common.end() ? 1 : 0;
}

}  // namespace de::construction
