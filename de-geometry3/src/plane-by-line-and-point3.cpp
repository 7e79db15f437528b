// plane_by_line_and_point3: the plane through a line and a point.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Incidence.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Builds the plane through a line and a point. compute takes the line from the first input and the
// point from the second, and the kernel fills the output plane; the result is undefined if a
// handle is missing or the kernel answers 0 or less. Membership questions go to doesBelongTo,
// which works from the same row.
Computed compute(ConstructionInputs& in) {
    sMKPlane3* plane = outputPlane(in);
    sMKLine3* line = getLineHandle(in.objects[0]);
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    // The kernel takes the point before the line, the reverse of the input order.
    return definedIf(plane != nullptr && line != nullptr && point != nullptr &&
                     MK(in.mk, MKGetPlaneByLineAndPoint3)(point, line, plane) > 0);
}

// Declared ahead because kRow needs its address, while its body needs kRow.
int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_PLANE_BY_LINE_AND_POINT3);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike);
    r.input(DE_ID_IN_POINT, 1, InputKind::Point);
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.prompts(u"plblap3_plane_by_x_string", u"plblap3_and_by_x_string");
    r.descriptionKey = u"plblap3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn = {kAllRoles, 0, false, false};
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return inPlaneThroughInputs(kRow, kAllRoles, relation, other, 2);
}

}  // namespace

bool register_plane_by_line_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
