// object_image_by_plane_reflection3: the mirror image of an object in a plane.
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ImageConstructions.h"

namespace de {

namespace {

using namespace construction;

// Mirrors an object in a plane. The row takes the mirror first and the object second; compute
// passes build to imageBy, and build has the kernel make the reflection from the plane's handle.
// kMirror must remain the position of the DE_ID_IN_PLANE input.
constexpr int kMirror = 0;

bool build(const ConstructionInputs& in, sMKTransfo3* transfo) {
    sMKPlane3* mirror = getPlaneHandle(in.byRole(kMirror));
    // A missing plane and a kernel answer of 0 or less both mean that there is no transformation.
    return mirror != nullptr && MK(in.mk, MKGetPlaneReflectionByPlane3)(mirror, transfo) > 0;
}

Computed compute(ConstructionInputs& in) {
    return imageBy(in, &build);
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    // The mirror can stand in for an axis here, since a reflection leaves the points of its plane
    // where they are.
    return objectsOnAxisAndSource(relation, DE_ID_IN_PLANE, os);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_OBJECT_IMAGE_BY_PLANE_REFLECTION3);
    r.input(DE_ID_IN_PLANE, 1, InputKind::Any, u"oibplr3_reflect_in_x_string", u"oibplr3_in_x_string").fits = &fitsMirrorPlane;
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any, u"oibplr3_reflect_x_string", u"oibplr3_x_string").fits = &fitsTransfoTarget;
    r.output(DE_ID_OUT_OBJECT, 0);
    r.createdClassOf = &transformedClass;
    r.describeInOrder({1, 0});
    r.descriptionKey = u"oibplr3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_object_image_by_plane_reflection3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
