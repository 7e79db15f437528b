// object_image_by_center_and_factor_inversion3: the image of an object by
// the inversion of a centre and a power; a line's image is a conic, a
// plane's a quadric.
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ImageConstructions.h"

namespace de {

namespace {

using namespace construction;

constexpr int kCenter = 0;
constexpr int kFactor = 1;

Computed compute(ConstructionInputs& in) {
    sMKReal* power = nullptr;
    if (DEProcessMessage(in.byRole(kFactor), DE_ID_GET_MK_HANDLE, &power) != 1) return Computed::Undefined;
    return inversionImage(in, getPointHandle(in.byRole(kCenter)), power);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_OBJECT_IMAGE_BY_CENTER_AND_FACTOR_INVERSION3);
    r.input(DE_ID_IN_CENTER, 1, InputKind::Point, u"oibcfi3_inverse_from_x_string", u"oibcfi3_from_x_string");
    r.input(DE_ID_IN_FACTOR, 1, InputKind::Real, u"oibcfi3_inverse_by_x_string", u"oibcfi3_by_x_string");
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any, u"oibcfi3_inverse_x_string", u"oibcfi3_x_string").fits =
        &fitsInversionTarget;
    r.output(DE_ID_OUT_OBJECT, 0);
    r.createdClassOf = &invertedClass;
    r.linkInOrder({1, 0, 2});
    r.describeInOrder({2, 0, 1});
    r.descriptionKey = u"oibcfi3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    return r;
}();

}  // namespace

bool register_object_image_by_center_and_factor_inversion3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
