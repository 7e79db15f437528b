// plane_bisector_by_three_points3: the plane bisecting the angle of three
// points at the second one.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Builds the plane that bisects the angle at the second of three points. compute gathers the point
// handles and the handle of the output plane, into which the kernel writes; a missing handle or an
// answer of 0 or less makes the result undefined. The middle point is the vertex, so the order of
// the inputs carries meaning.
Computed compute(ConstructionInputs& in) {
    sMKPoint3* p[3];
    sMKPlane3* plane = outputPlane(in);
    return definedIf(plane != nullptr && pointHandlesOf(in, 0, 3, p) &&
                     MK(in.mk, MKGetBisectorPlaneByThreePoints3)(p[0], p[1], p[2], plane) > 0);
}

// Only the vertex of the angle lies on the bisector.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    // Index 1 is the second point, counted from 0.
    sDEObject* vertex = input(relation, DE_ID_IN_POINTS, 1, false);
    if (vertex == nullptr) return -1;
    report(os, vertex);
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point);
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.prompts(u"pbbtp3_plane_by_x_string", u"pbbtp3_by_x_string", u"pbbtp3_and_by_x_string");
    r.descriptionKey = u"pbbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    // Order matters: A, B, C has its angle at B, while B, A, C has it at A.
    r.sameConstruction = SameInputs::InOrder;
    r.getObjectsOn = &objectsOn;
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_plane_bisector_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
