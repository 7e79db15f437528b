// polynet_by_polygon_and_point3: the pyramid on a polygon with its apex at
// a point.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SolidConstructions.h"

namespace de {

namespace {

using namespace construction;

// Builds a pyramid by letting solidOnBase deal with the base polygon and supplying only the kernel
// call that joins its corners to the apex. Questions of belonging go to the shared solid-on-base
// test, told that the point role is what completes the base.
constexpr int kBase = 0;
constexpr int kApex = 1;

Computed compute(ConstructionInputs& in) {
    auto* apex = static_cast<sMKPoint3*>(handleOf(in.byRole(kApex)));
    // The apex is checked here because the callback below passes it on without a test of its own.
    if (apex == nullptr) return Computed::Undefined;
    return solidOnBase(
        in, in.byRole(kBase),
        [&](int n, sMKPoint3** corners, int convex, sMKNet3* net) {
            return MK(in.mk, MKGetPyramidByPolygonAndPoint3)(n, corners, apex, convex, net);
        },
        {1, 2, 4, 5});
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return solidOnBaseBelongsTo(relation, other, DE_ID_IN_POINT);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLYNET_BY_POLYGON_AND_POINT3);
    // The base must be declared before the point, to match kBase = 0 and kApex = 1.
    r.input(DE_ID_IN_SUBPLANE, 1, InputKind::Subplane, u"pbpap_pyramid_with_base_x_string",
            u"pbpap_with_base_x_string")
        .fits = &fitsPolygonBase;
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"pbpap_pyramid_with_vertex_x_string",
            u"pbpap_with_vertex_x_string");
    r.output(DE_ID_OUT_POLYNET, DE_ID_POLYNET3);
    // The linking order is the reverse of the role order: apex first, then base.
    r.linkInOrder({kApex, kBase});
    r.descriptionKey = u"pbpap_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn = {kAllRoles, kBase, false, false};
    // Unlike objectsOn, which covers all roles, the roots take just the apex by role and name the
    // base separately.
    r.roots = {roleBit(kApex), kBase, false, false};
    return r;
}();

}  // namespace

bool register_polynet_by_polygon_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
