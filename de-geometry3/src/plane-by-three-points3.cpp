// plane_by_three_points3: the plane through three points.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Incidence.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Hands three point handles to the kernel and receives the plane through them in the output's own
// handle. The row kRow ties the callbacks together: compute fills the plane, feedback previews a
// line while picking, and doesBelongTo answers membership queries. Registering
// ConstructionClass<kRow> puts that row to use.
Computed compute(ConstructionInputs& in) {
    sMKPoint3* p[3];
    sMKPlane3* plane = outputPlane(in);
    // The order of the tests matters: p holds nothing until pointHandlesOf has filled it, so the
    // kernel call must come last. A kernel result of 0 or less leaves the plane not defined.
    return definedIf(plane != nullptr && pointHandlesOf(in, 0, 3, p) &&
                     MK(in.mk, MKGetPlaneByThreePoints3)(p[0], p[1], p[2], plane) > 0);
}

// While the third point is sought, the line through the first two.
void feedback(const PickState& picks) {
    if (picks.count() == 2 && picks.pci->preview)
        makePreview(picks.pci, Preview::LineByTwoPoints, {picks.entries[0], picks.entries[1]});
}

// Declared ahead because kRow stores its address while its body reads kRow.
int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_PLANE_BY_THREE_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point);
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.prompts(u"plbtp3_plane_by_x_string", u"plbtp3_by_x_string", u"plbtp3_and_by_x_string");
    r.descriptionKey = u"plbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.feedback = &feedback;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn = {kAllRoles, -1, true, false};
    r.roots.roles = kAllRoles;
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return inPlaneThroughInputs(kRow, kAllRoles, relation, other, 3);
}

}  // namespace

bool register_plane_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
