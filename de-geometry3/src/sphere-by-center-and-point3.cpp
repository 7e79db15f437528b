// sphere_by_center_and_point3: the sphere of a centre through a point.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// A centre or point at infinity gives the kernel a plane, which is no
// sphere: the output is then undefined.
Computed compute(ConstructionInputs& in) {
    DEQuadric3Info sphere{};
    sMKPoint3* p[2];
    return definedIf(pointHandlesOf(in, 0, 2, p) && outputQuadric(in, sphere) &&
                     MK(in.mk, MKGetSphereByCenterAndPoint3)(p[0], p[1], sphere.quadric) > 0 &&
                     storeQuadricType(in.output, 4) > 0);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_SPHERE_BY_CENTER_AND_POINT3);
    r.input(DE_ID_IN_CENTER, 1, InputKind::Point);
    r.input(DE_ID_IN_POINT, 1, InputKind::Point);
    r.output(DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    r.prompts(u"sbcap3_sphere_centered_on_x_string", u"sbcap3_and_by_x_string");
    r.descriptionKey = u"sbcap3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.sameConstruction = SameInputs::InOrder;
    r.objectsOn.roles = roleBit(1);
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_sphere_by_center_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
