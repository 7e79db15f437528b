// sphere_by_four_points3: the sphere through four points.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Four coplanar points give the kernel their plane, which is no sphere: the
// output is then undefined.
Computed compute(ConstructionInputs& in) {
    DEQuadric3Info sphere{};
    sMKPoint3* p[4];
    return definedIf(pointHandlesOf(in, 0, 4, p) && outputQuadric(in, sphere) &&
                     MK(in.mk, MKGetSphereByFourPoints3)(p[0], p[1], p[2], p[3], sphere.quadric) > 0 &&
                     storeQuadricType(in.output, 4) > 0);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_SPHERE_BY_FOUR_POINTS3);
    r.input(DE_ID_IN_POINTS, 4, InputKind::Point);
    r.output(DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    r.prompts(u"sbfp3_sphere_by_x_string", u"sbfp3_by_x_string", u"sbfp3_by_x_string", u"sbfp3_and_by_x_string");
    r.descriptionKey = u"sbfp3_description_string";
    r.describeInOrder({-1});
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.sameConstruction = SameInputs::AnyOrder;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_sphere_by_four_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
