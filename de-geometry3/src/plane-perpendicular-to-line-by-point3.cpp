// plane_perpendicular_to_line_by_point3: the plane through a point
// perpendicular to a line.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PerpendicularLines.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Passes a line and a point straight to the kernel, which writes the plane through the point
// perpendicular to the line into the output's handle. The input order set in kRow fixes the
// indices used here: object 0 is the line and object 1 the point. A null handle or a kernel result
// of 0 or less leaves the plane not defined.
Computed compute(ConstructionInputs& in) {
    sMKPlane3* plane = outputPlane(in);
    sMKLine3* line = getLineHandle(in.objects[0]);
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    return definedIf(plane != nullptr && line != nullptr && point != nullptr &&
                     MK(in.mk, MKGetPlanePerpendicularToLineByPoint3)(line, point, plane) > 0);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike, u"plptlbp3_plane_perpendicular_to_x_string",
            u"plptlbp3_to_x_string");
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"plptlbp3_plane_perpendicular_by_x_string",
            u"plptlbp3_by_x_string");
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.descriptionKey = u"plptlbp3_description_string";
    r.acceptedEvents = 1921;
    r.dataSize(sizeof(ToolFlagRep));
    // Ties the element to the flag's byte inside ToolFlagRep. The tool rule below names the same
    // element id, so the two must change together.
    r.element(DE_ID_TOOL_DISABLED_IF_CTRL, offsetof(ToolFlagRep, flag), 1, codec::toolFlag);
    r.toolFlag = {ToolFlagRule::RefuseWithControl, DE_ID_TOOL_DISABLED_IF_CTRL};
    r.compute = &compute;
    // Bit 1 is the point; the line is perpendicular to the plane and so does not lie in it.
    r.objectsOn.roles = roleBit(1);
    r.roots = {roleBit(1), -1, false, true};
    r.queryFreeTranslateConstraints = &alongInputLine;
    return r;
}();

}  // namespace

bool register_plane_perpendicular_to_line_by_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
