// object_image_by_reference_sphere_inversion3: the image of an object by the
// inversion in a sphere: about its centre, of power the square of its radius.
#include <cmath>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ImageConstructions.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

constexpr int kSphere = 0;

Computed compute(ConstructionInputs& in) {
    DEQuadric3Info sphere{};
    double c[5] = {};
    if (DEProcessMessage(in.byRole(kSphere), DE_ID_GET_QUADRIC3_INFO, &sphere) < 0 || sphere.type != 4 ||
        sphere.quadric == nullptr)
        return Computed::Undefined;
    // A sphere of radius 0 or a plane (the kernel answers 0) inverts nothing.
    if (MK(in.mk, MKGetSphereDoubleCoordinates3)(sphere.quadric, c) != 1 || !std::isfinite(c[4]) ||
        std::fabs(c[4]) < std::ldexp(1.0, -40))
        return Computed::Undefined;
    ScratchPoint center(in.mk);
    ScratchReal power(in.mk);
    if (G3_FAILS(center) || G3_FAILS(power) || MK(in.mk, MKSetPointDoubleCoordinates3)(c, center.get()) < 0 ||
        MK(in.mk, MKSetRealDoubleValue)(c[4] * c[4], power.get()) < 0)
        return Computed::Undefined;
    return inversionImage(in, center.get(), power.get());
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_OBJECT_IMAGE_BY_REFERENCE_SPHERE_INVERSION3);
    r.input(DE_ID_IN_SPHERE, 1, InputKind::Sphere, u"oibrsi3_inverse_by_x_string", u"oibrsi3_by_x_string");
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any, u"oibrsi3_inverse_x_string", u"oibrsi3_x_string").fits =
        &fitsInversionTarget;
    r.output(DE_ID_OUT_OBJECT, 0);
    r.createdClassOf = &invertedClass;
    r.describeInOrder({1, 0});
    r.descriptionKey = u"oibrsi3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    return r;
}();

}  // namespace

bool register_object_image_by_reference_sphere_inversion3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
