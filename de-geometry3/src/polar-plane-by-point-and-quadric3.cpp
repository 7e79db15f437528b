// polar_plane_by_point_and_quadric3: the polar plane of a point with respect
// to a quadric.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Computes the polar plane into the output's handle, defined only if each lookup and the kernel
// call succeed. The same relation tells which objects lie on the plane, by asking whether the
// point belongs to the quadric.
Computed compute(ConstructionInputs& in) {
    sMKPlane3* plane = outputPlane(in);
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[0]));
    DEQuadric3Info quadric{};
    // Each test guards the next: the quadric handle means something only after the info message
    // has succeeded, and the kernel call comes last because it needs all three handles.
    return definedIf(plane != nullptr && point != nullptr &&
                     DEProcessMessage(in.objects[1], DE_ID_GET_QUADRIC3_INFO, &quadric) >= 0 &&
                     quadric.quadric != nullptr &&
                     MK(in.mk, MKGetPolarPlaneByPointAndQuadric3)(point, quadric.quadric, plane) > 0);
}

// A point on the quadric lies on its polar plane, the tangent plane there.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    sDEObject* point = input(relation, DE_ID_IN_POINT, 0, false);
    sDEObject* quadric = input(relation, DE_ID_IN_QUADRIC, 0, false);
    // Without both inputs the question cannot be put, so the answer is -1, not an empty result.
    if (point == nullptr || quadric == nullptr) return -1;
    const int on = DEProcessMessage(point, DE_ID_DOES_BELONG_TO, quadric);
    // Three outcomes are kept apart: a negative reply returns -1, 0 returns 0 with nothing
    // reported, and a positive one reports the point and returns 0.
    if (on < 0) return -1;
    if (on > 0) report(os, point);
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLAR_PLANE_BY_POINT_AND_QUADRIC3);
    // The point is declared first because compute reads it from objects[0] and the quadric from
    // objects[1].
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"pplbpaq3_polar_plane_wrt_x_string", u"pplbpaq3_of_x_string");
    r.input(DE_ID_IN_QUADRIC, 1, InputKind::Quadric, u"pplbpaq3_polar_plane_of_x_string",
            u"pplbpaq3_wrt_x_string");
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.descriptionKey = u"pplbpaq3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_polar_plane_by_point_and_quadric3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
