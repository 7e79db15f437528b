// line_perpendicular_to_line_by_point3: the perpendicular from a point to a
// line.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PerpendicularLines.h"

namespace de {

namespace {

using namespace construction;

// Drops a perpendicular by cutting the line with the plane through the point at right angles to
// it, then joining the cut, the foot, to the point. If the point lies on the line, foot and point
// coincide and fix no direction, so pickTest refuses such a choice beforehand. The row below links
// both functions to the construction.
Computed compute(ConstructionInputs& in) {
    DESubline3Info output{};
    sMKLine3* line = getLineHandle(in.objects[0]);
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    if (DEProcessMessage(in.output, DE_ID_GET_SUBLINE3_INFO, &output) < 1 || line == nullptr ||
        point == nullptr)
        return Computed::Undefined;
    sMKPlane3* plane = MK(in.mk, MKCreatePlane3)();
    sMKPoint3* foot = MK(in.mk, MKCreatePoint3)();
    // Each kernel call needs the result of the one before it, so the chain stops at the first
    // failure. Both helpers are tested here because either creation may have failed.
    const bool ok = plane != nullptr && foot != nullptr &&
                    MK(in.mk, MKGetPlanePerpendicularToLineByPoint3)(line, point, plane) > 0 &&
                    MK(in.mk, MKGetPointByLineAndPlane3)(plane, line, foot) > 0 &&
                    MK(in.mk, MKGetLineByTwoPoints3)(foot, point, output.line) > 0;
    // Released one by one, since one helper can exist without the other.
    if (plane) MK(in.mk, MKDestroyPlane3)(plane);
    if (foot) MK(in.mk, MKDestroyPoint3)(foot);
    return definedIf(ok);
}

// The point may not lie on the line.
bool pickTest(const PickState& in) {
    sDEObject* line = in.byRole(0);
    sDEObject* point = in.byRole(1);
    // With only one input chosen there is nothing to compare yet, so the pick is allowed.
    if (line == nullptr || point == nullptr) return true;
    // Known incidence is asked first and settles the matter without coordinates; the kernel test
    // below catches a point that merely happens to lie on the line.
    if (DEProcessMessage(point, DE_ID_DOES_BELONG_TO, line) == 1) return false;
    DESubline3Info info{};
    auto* p = static_cast<sMKPoint3*>(handleOf(point));
    if (p == nullptr || DEProcessMessage(line, DE_ID_GET_SUBLINE3_INFO, &info) < 0 || in.mk == nullptr)
        return false;
    // Only an exact 0 accepts the pick, so an error status refuses it just as a point on the line
    // does.
    return MK(in.mk, MKIsPointOnLine3)(p, info.line) == 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike, u"lpetlbp3_perpendicular_line_to_x_string",
            u"lpetlbp3_to_x_string");
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"lpetlbp3_perpendicular_line_by_x_string",
            u"lpetlbp3_by_x_string");
    r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
    r.descriptionKey = u"lpetlbp3_description_string";
    r.acceptedEvents = 1921;
    // The flag element below is addressed by its offset in ToolFlagRep, so the data must have room
    // for that struct.
    r.dataSize(sizeof(ToolFlagRep));
    r.element(DE_ID_TOOL_DISABLED_UNLESS_CTRL, offsetof(ToolFlagRep, flag), 1, codec::toolFlag);
    r.toolFlag = {ToolFlagRule::RefuseUnlessControl, DE_ID_TOOL_DISABLED_UNLESS_CTRL};
    r.compute = &compute;
    r.pickTest = &pickTest;
    r.objectsOn.roles = roleBit(1);
    r.roots.roles = roleBit(1);
    r.roots.constrainer = true;
    r.queryFreeTranslateConstraints = &alongInputLine;
    return r;
}();

}  // namespace

bool register_line_perpendicular_to_line_by_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
