#include "PerpendicularLines.h"

#include "Geometry3Utils.h"

namespace de::construction {

int perpendicularObjectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    sDEObject* point = input(relation, DE_ID_IN_POINT, 0, false);
    if (point == nullptr) return -1;
    report(os, point);
    return 0;
}

int perpendicularRoots(sDEObject* relation, DEGetFreeTranslateRootsInfo* ftr) {
    sDEObject* point = input(relation, DE_ID_IN_POINT, 0, false);
    if (point == nullptr) return -1;
    report(ftr->roots, point);
    report(ftr->constrainers, relation);
    return 1;
}

int alongInputLine(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out) {
    return setLineDirectionConstraint(input(relation, DE_ID_IN_LINE, 0, true), nullptr, out);
}

}  // namespace de::construction
