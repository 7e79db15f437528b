/*
 * Sorts the picks for a circle drawn in a plane and answers belonging and dragging questions about
 * the finished circle. The plane must come first, since roleInPlane takes its count of zero as the
 * plane's turn and liesInPickedPlane later reads the plane from role 0.
 */
#include "CircleConstructions.h"

#include "Geometry3Utils.h"

namespace de::construction {

int roleInPlane(const PickState& picks, sDEObject* object) {
    if (picks.count() == 0) return getPlaneHandle(object) != nullptr ? 0 : -1;
    if (DEIsA(object, DE_ID_POINT3) != 1) return -1;
    // Role 0 is the plane's, so the search starts at 1. A point role counts as free only while it
    // holds no pick.
    for (int r = 1; r < picks.row->roleCount; ++r)
        if (picks.filled[r] == 0 && picks.row->roles[r].kind == InputKind::Point &&
            liesInPickedPlane(picks, object))
            return r;
    return -1;
}

bool liesInPickedPlane(const PickState& picks, sDEObject* point) {
    sDEObject* plane = picks.entryByRole(0);
    if (DEProcessMessage(point, DE_ID_DOES_BELONG_TO, plane) == 1) return true;
    sMKPoint3* p = getPointHandle(point);
    sMKPlane3* h = getPlaneHandle(DEDereference(plane));
    // Reached when the point does not itself report belonging to the plane; a missing handle or
    // kernel table then means no.
    return p != nullptr && h != nullptr && picks.mk != nullptr && MK(picks.mk, MKIsPointOnPlane3)(p, h) >= 1;
}

const DEWChar* planePrompt(const PickState& picks, const DEWChar* inPlane, const DEWChar* inSupport) {
    return DEIsA(picks.byRole(0), DE_ID_SUBPLANE3) == 1 ? inSupport : inPlane;
}

int circleInPlaneBelongsTo(const ConstructionRow& row, sDEObject* relation, sDEObject* other) {
    sDEObject* plane = input(relation, DE_ID_IN_PLANE, 0, true);
    if (plane == nullptr) return -1;
    if (other == plane || DEProcessMessage(plane, DE_ID_DOES_BELONG_TO, other) == 1) return 1;
    return DEIsA(other, DE_ID_CONIC3) == 1 &&
                   isSameConstruction(row, relation, other, SameInputs::InOrder) == 1
               ? 1
               : 0;
}

int withinInputPlane(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out) {
    return setPlaneConstraint(input(relation, DE_ID_IN_PLANE, 0, true), out, nullptr);
}

}  // namespace de::construction
