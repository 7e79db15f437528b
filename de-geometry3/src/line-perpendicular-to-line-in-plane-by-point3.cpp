// line_perpendicular_to_line_in_plane_by_point3: the line through a point of
// a plane perpendicular to a line of that plane.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PerpendicularLines.h"

namespace de {

namespace {

using namespace construction;

// Draws the perpendicular inside a plane by joining the point to the point at infinity that is
// perpendicular to the line within that plane. No foot is needed, so the point may lie on the line
// itself. The result makes sense only while line and point both lie in the plane: pickTest checks
// this during selection, and compute checks it again on every run.
Computed compute(ConstructionInputs& in) {
    auto* output = static_cast<sMKLine3*>(handleOf(in.output));
    sMKLine3* line = getLineHandle(in.objects[0]);
    sMKPlane3* plane = getPlaneHandle(in.objects[1]);
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[2]));
    if (output == nullptr || line == nullptr || plane == nullptr || point == nullptr)
        return Computed::Undefined;
    // Inputs can move after they were picked, so the incidences are tested on the present
    // coordinates; an error status counts as not lying in the plane.
    if (MK(in.mk, MKIsPointOnPlane3)(point, plane) <= 0 || MK(in.mk, MKIsLineOnPlane3)(line, plane) <= 0)
        return Computed::Undefined;
    sMKPoint3* direction = MK(in.mk, MKCreatePoint3)();
    if (G3_FAILS(direction != 0)) return Computed::Undefined;
    // The direction has to exist before the join can use it, and it is released below in either
    // case.
    const bool ok = MK(in.mk, MKGetPolarPointAtInfinityOnPlane3)(plane, line, direction) > 0 &&
                    MK(in.mk, MKGetLineByTwoPoints3)(point, direction, output) > 0;
    MK(in.mk, MKDestroyPoint3)(direction);
    return definedIf(ok);
}

// The point and the line must lie in the plane.
bool pickTest(const PickState& in) {
    sDEObject* byRole[3] = {in.byRole(0), in.byRole(1), in.byRole(2)};
    sDEObject* plane = byRole[1];
    // Without a plane there is nothing to test against, so line and point may be picked in any
    // order before it.
    if (plane == nullptr || in.mk == nullptr) return true;
    sMKPlane3* p = getPlaneHandle(plane);
    // The coordinates are consulted only if the point is not already known to belong to the plane.
    // Here a missing handle refuses the pick.
    if (byRole[2] != nullptr && DEProcessMessage(byRole[2], DE_ID_DOES_BELONG_TO, plane) != 1) {
        auto* point = static_cast<sMKPoint3*>(handleOf(byRole[2]));
        if (point == nullptr || p == nullptr || MK(in.mk, MKIsPointOnPlane3)(point, p) < 1) return false;
    }
    // The same two-stage test for the line; a missing point or line is skipped, so a partial
    // selection can pass.
    if (byRole[0] != nullptr && DEProcessMessage(byRole[0], DE_ID_DOES_BELONG_TO, plane) != 1) {
        sMKLine3* line = getLineHandle(byRole[0]);
        if (line == nullptr || p == nullptr || MK(in.mk, MKIsLineOnPlane3)(line, p) < 1) return false;
    }
    return true;
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    sDEObject* plane = input(relation, DE_ID_IN_PLANE, 0, false);
    if (plane == nullptr) return -1;
    // The conditional covers the whole or-expression: the result is 1 if other is the plane itself
    // or something the plane belongs to. The constructed line lies in the plane and so shares
    // both.
    return other == plane || DEProcessMessage(plane, DE_ID_DOES_BELONG_TO, other) == 1 ? 1 : 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_LINE_PERPENDICULAR_TO_LINE_IN_PLANE_BY_POINT3);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike, u"lptlipbp3_perpendicular_line_to_x_string",
            u"lptlipbp3_to_x_string");
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike, u"lptlipbp3_perpendicular_line_in_x_string",
            u"lptlipbp3_in_x_string");
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"lptlipbp3_perpendicular_line_by_x_string",
            u"lptlipbp3_by_x_string");
    r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
    r.descriptionKey = u"lptlipbp3_description_string";
    r.acceptedEvents = 1921;
    r.dataSize(sizeof(ToolFlagRep));
    r.element(DE_ID_TOOL_DISABLED_UNLESS_CTRL, offsetof(ToolFlagRep, flag), 1, codec::toolFlag);
    r.toolFlag = {ToolFlagRule::RefuseUnlessControlBelowThree, DE_ID_TOOL_DISABLED_UNLESS_CTRL};
    r.compute = &compute;
    r.pickTest = &pickTest;
    r.doesBelongTo = &doesBelongTo;
    // Roles count the inputs in the order declared above, so role 2 is the point; reordering the
    // inputs would change its meaning here and in compute and pickTest.
    r.objectsOn.roles = roleBit(2);
    r.roots.roles = roleBit(2);
    r.roots.constrainer = true;
    r.queryFreeTranslateConstraints = &alongInputLine;
    return r;
}();

}  // namespace

bool register_line_perpendicular_to_line_in_plane_by_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
