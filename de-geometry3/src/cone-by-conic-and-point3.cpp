// cone_by_conic_and_point3: the cone over an ellipse or circle with its
// vertex at a point.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Builds the cone that joins a vertex point to an ellipse or circle, filling the output's quadric,
// vertex, axis, subset and plane. compute gives Undefined when an input does not fit or a kernel
// step fails. kVertex and kBase must match the order of the input calls in kRow, because byRole
// and the role lists there use them as indices.
constexpr int kVertex = 0;
constexpr int kBase = 1;

// The order of the kernel calls matters: the axis is drawn from the vertex to cone.vertex while
// that slot still holds the base's centre. Copying the real vertex in earlier would make both ends
// of the axis the same point.
Computed compute(ConstructionInputs& in) {
    DEQuadric3Info cone{};
    DEConic3Info base{};
    auto* vertex = static_cast<sMKPoint3*>(handleOf(in.byRole(kVertex)));
    if (vertex == nullptr || !outputQuadric(in, cone) || !isQuadricBase(in.byRole(kBase), &base))
        return Computed::Undefined;
    // The vertex slot first holds the base's centre, the axis's far end.
    if (MK(in.mk, MKGetConeByConicAndPoint3)(base.conic, vertex, cone.quadric) < 1 ||
        MK(in.mk, MKGetCenterOfConic3)(base.conic, cone.vertex) < 1 ||
        MK(in.mk, MKGetSegmentByTwoPoints3)(vertex, cone.vertex, cone.axis, cone.subset) < 1 ||
        MK(in.mk, MKCopyPlane3)(base.plane, cone.plane) < 0 || MK(in.mk, MKCopyPoint3)(vertex, cone.vertex) < 0)
        return Computed::Undefined;
    // Reached only after every kernel call has succeeded, so a failed computation does not touch
    // the stored type.
    storeQuadricType(in.output, 1);
    return Computed::Defined;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CONE_BY_CONIC_AND_POINT3);
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"cbcap3_cone_with_vertex_x_string",
            u"cbcap3_with_vertex_x_string");
    r.input(DE_ID_IN_CONIC, 1, InputKind::Conic, u"cbcap3_cone_by_x_string", u"cbcap3_by_x_string").fits =
        &fitsQuadricBase;
    r.output(DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    // Base first, then vertex: the reverse of the input order.
    r.linkInOrder({kBase, kVertex});
    r.describeInOrder({kBase, kVertex});
    r.descriptionKey = u"cbcap3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.sameConstruction = SameInputs::InOrder;
    r.objectsOn = {kAllRoles, kBase, false, false};
    r.roots = {roleBit(kVertex), kBase, false, false};
    return r;
}();

}  // namespace

bool register_cone_by_conic_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
