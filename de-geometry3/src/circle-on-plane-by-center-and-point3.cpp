// circle_on_plane_by_center_and_point3: the circle in a plane around a
// centre through a point.
#include "CircleConstructions.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

// Draws a circle in a given plane from its centre and one point of it. compute turns the three
// inputs into kernel handles, gives Undefined if one is null, and otherwise leaves the kernel call
// to writeCircle. While picking, the role of the latest pick selects the prompt. Roles follow the
// order of the input calls in kRow (0 plane, 1 centre, 2 point), and compute, promptFor, the link
// order and the role bits all rely on these numbers.
Computed compute(ConstructionInputs& in) {
    sMKPlane3* plane = getPlaneHandle(in.objects[0]);
    sMKPoint3* centre = getPointHandle(in.objects[1]);
    sMKPoint3* point = getPointHandle(in.objects[2]);
    if (plane == nullptr || centre == nullptr || point == nullptr) return Computed::Undefined;
    return writeCircle(in, [&](sMKConic3* c) {
        return MK(in.mk, MKGetCircleOnPlaneByCenterAndPoint3)(plane, centre, point, c);
    });
}

const DEWChar* promptFor(const PickState& picks) {
    switch (picks.lastRole()) {
        case 0:
            return planePrompt(picks, u"copbcap3_circle_in_x_string",
                               u"copbcap3_circle_in_the_support_plane_of_x_string");
        case 1:
            return u"copbcap3_centered_on_x_string";
        default:
            return u"copbcap3_by_x_string";
    }
}

const DEWChar* describe(sDEObject* relation) {
    // The wording depends on the class of the plane input: a subplane has its own key, and
    // anything else takes the plain one.
    return DEIsA(input(relation, DE_ID_IN_PLANE, 0, false), DE_ID_SUBPLANE3) == 1
               ? u"cospbcap3_description_string"
               : u"copbcap3_description_string";
}

// Declared ahead of kRow because each needs the other: the row stores this function's address, and
// the body passes the row on.
int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_POINT3);
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike);
    r.input(DE_ID_IN_CENTER, 1, InputKind::Point);
    r.input(DE_ID_IN_POINT, 1, InputKind::Point);
    r.output(DE_ID_OUT_CONIC, DE_ID_CONIC3);
    r.linkInOrder({1, 2, 0});
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.roleOfPick = &roleInPlane;
    r.promptFor = &promptFor;
    r.describe = &describe;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    // Of the three inputs only the point, role 2, is known to lie on the circle, so the centre and
    // the plane are left out.
    r.objectsOn.roles = roleBit(2);
    r.roots = {roleBit(2) | roleBit(1), -1, false, true};
    r.queryFreeTranslateConstraints = &withinInputPlane;
    r.keys({u"copbcap3_circle_in_x_string", u"copbcap3_circle_in_the_support_plane_of_x_string",
            u"copbcap3_centered_on_x_string", u"copbcap3_by_x_string", u"copbcap3_description_string",
            u"cospbcap3_description_string"});
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return circleInPlaneBelongsTo(kRow, relation, other);
}

}  // namespace

bool register_circle_on_plane_by_center_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
