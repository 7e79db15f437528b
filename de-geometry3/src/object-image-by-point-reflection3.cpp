// object_image_by_point_reflection3: the image of an object by the half turn about a point.
#include <algorithm>
#include <vector>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ImageConstructions.h"

namespace de {

namespace {

using namespace construction;

// Reflects an object in a point. On evaluation compute passes build to imageBy, and build makes
// the reflection from the handle of the centre, the first role of the row. Apart from that,
// objectsOn tells which input is known to lie on the image, asking the source in two ways.
constexpr int kMirror = 0;

bool build(const ConstructionInputs& in, sMKTransfo3* transfo) {
    sMKPoint3* center = getPointHandle(in.byRole(kMirror));
    return center != nullptr && MK(in.mk, MKGetPointReflectionByCenter3)(center, transfo) > 0;
}

Computed compute(ConstructionInputs& in) {
    return imageBy(in, &build);
}

// The centre lies on the image when it lies on the source.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    sDEObject* source = input(relation, DE_ID_IN_OBJECT, 0, true);
    sDEObject* center = input(relation, DE_ID_IN_CENTER, 0, true);
    if (source == nullptr || center == nullptr) return -1;
    // Asks the centre directly first: a negative answer ends the search with -1, while 0 still
    // leaves the list of the source to be tried.
    const int on = DEProcessMessage(center, DE_ID_DOES_BELONG_TO, source);
    if (on < 0) return -1;
    if (on > 0) report(os, center);
    std::vector<sDEObject*> collected;
    // A lambda without captures can serve as a plain callback, so the vector travels through the
    // user pointer and has to stay alive until the message returns.
    DEGetObjectsOnInfo collector{[](void* user, sDEObject* o) {
                                     static_cast<std::vector<sDEObject*>*>(user)->push_back(o);
                                 },
                                 &collected};
    if (DEProcessMessage(source, DE_ID_GET_OBJECTS_ON, &collector) < 0) return -1;
    // Only the centre is passed on. It is the one point the reflection leaves in place, so other
    // objects on the source need not lie on the image.
    if (std::find(collected.begin(), collected.end(), center) != collected.end()) report(os, center);
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_OBJECT_IMAGE_BY_POINT_REFLECTION3);
    r.input(DE_ID_IN_CENTER, 1, InputKind::Point, u"oibpr3_reflect_in_x_string", u"oibpr3_in_x_string");
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any, u"oibpr3_reflect_x_string", u"oibpr3_x_string").fits = &fitsTransfoTarget;
    r.output(DE_ID_OUT_OBJECT, 0);
    r.createdClassOf = &transformedClass;
    r.describeInOrder({1, 0});
    r.descriptionKey = u"oibpr3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_object_image_by_point_reflection3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
