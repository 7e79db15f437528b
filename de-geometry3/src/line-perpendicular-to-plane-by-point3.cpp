// line_perpendicular_to_plane_by_point3: the normal of a plane through a
// point.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PerpendicularLines.h"

namespace de {

namespace {

using namespace construction;

// Raises the normal of a plane by joining the given point to the point at infinity perpendicular
// to the plane. It works for points on the plane as well as off it, since no foot is computed. The
// result goes straight into the output's line, and the helper point lives only for the length of
// the call.
Computed compute(ConstructionInputs& in) {
    DESubline3Info output{};
    sMKPlane3* plane = getPlaneHandle(in.objects[0]);
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    if (DEProcessMessage(in.output, DE_ID_GET_SUBLINE3_INFO, &output) < 0 || output.line == nullptr ||
        plane == nullptr || point == nullptr)
        return Computed::Undefined;
    sMKPoint3* normal = MK(in.mk, MKCreatePoint3)();
    if (normal == nullptr) return Computed::Undefined;
    // The join runs only if the normal direction was found; the helper is released after either
    // outcome.
    const bool ok = MK(in.mk, MKGetPolarPointAtInfinity3)(plane, normal) > 0 &&
                    MK(in.mk, MKGetLineByTwoPoints3)(point, normal, output.line) > 0;
    MK(in.mk, MKDestroyPoint3)(normal);
    return definedIf(ok);
}

// Shifting the line along its own direction leaves it unchanged, so motion within the input plane
// is enough to reach all its parallels.
int inInputPlane(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out) {
    return setPlaneConstraint(input(relation, DE_ID_IN_PLANE, 0, true), out, nullptr);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_LINE_PERPENDICULAR_TO_PLANE_BY_POINT3);
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike, u"lptpbp3_perpendicular_to_x_string",
            u"lptpbp3_to_x_string");
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"lptpbp3_perpendicular_by_x_string",
            u"lptpbp3_by_x_string");
    r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
    r.descriptionKey = u"lptpbp3_description_string";
    r.acceptedEvents = 1921;
    r.dataSize(sizeof(ToolFlagRep));
    r.element(DE_ID_TOOL_DISABLED_IF_CTRL, offsetof(ToolFlagRep, flag), 1, codec::toolFlag);
    r.toolFlag = {ToolFlagRule::RefuseWithControl, DE_ID_TOOL_DISABLED_IF_CTRL};
    r.compute = &compute;
    // Role 1 is the point, which lies on the line by construction; the plane, role 0, does not.
    r.objectsOn.roles = roleBit(1);
    r.roots.roles = roleBit(1);
    r.roots.constrainer = true;
    r.queryFreeTranslateConstraints = &inInputPlane;
    return r;
}();

}  // namespace

bool register_line_perpendicular_to_plane_by_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
