// polynet_intersection_with_half_space3: the part of a solid on the side of
// a plane that holds a point.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SolidConstructions.h"

namespace de {

namespace {

using namespace construction;

// Cuts a solid by a plane and keeps the part on the side of a given point. Picks are first sifted
// one by one through fitsSolid and then together through pickTest; compute and objectsOn hand the
// work to the shared cutSolid and cutObjectsOn. The role constants must follow the order of the
// input calls in kRow.
constexpr int kPoint = 0;
constexpr int kPlane = 1;
constexpr int kSolid = 2;

Computed compute(ConstructionInputs& in) {
    return cutSolid(in, in.byRole(kSolid), getPlaneHandle(in.byRole(kPlane)),
                    static_cast<sMKPoint3*>(handleOf(in.byRole(kPoint))));
}

bool fitsSolid(const PickState&, sDEObject* object) {
    return isCuttableSolid(object);
}

// A point on the plane keeps no side.
bool pickTest(const PickState& picks) {
    sDEObject* point = picks.byRole(kPoint);
    sDEObject* plane = picks.byRole(kPlane);
    // Picks may come in any order, so nothing is refused until both point and plane are there.
    if (point == nullptr || plane == nullptr) return true;
    sMKPoint3* p = getPointHandle(point);
    sMKPlane3* q = getPlaneHandle(plane);
    // Only an exact 0 passes, so an error answer from the kernel refuses the pick just as a point
    // on the plane does.
    return p != nullptr && q != nullptr && picks.mk != nullptr && MK(picks.mk, MKIsPointOnPlane3)(p, q) == 0;
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    // The flag is true here, where the point is picked by the user; the visible half-space cut,
    // whose point is hidden, passes false.
    return cutObjectsOn(relation, os, true);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLYNET_INTERSECTION_WITH_HALF_SPACE3);
    const DEWChar* point = u"piwhs3_cut_by_half_space_containing_x_string";
    const DEWChar* plane = u"piwhs3_cut_by_half_space_defined_by_x_string";
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, point, point);
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike, plane, plane);
    r.input(DE_ID_IN_POLYNET, 1, InputKind::Polynet, u"piwhs3_cut_x_string", u"piwhs3_cut_x_string").fits =
        &fitsSolid;
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    // The description names the solid first, although it is the last role.
    r.describeInOrder({kSolid, kPlane, kPoint});
    r.descriptionKey = u"piwhs3_cut_description_string";
    r.acceptedEvents = 1921;
    r.pickTest = &pickTest;
    r.compute = &compute;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_polynet_intersection_with_half_space3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
