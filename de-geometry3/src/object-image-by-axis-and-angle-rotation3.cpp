// object_image_by_axis_and_angle_rotation3: the image of an object turned
// about an axis by an angle, in the sense its orientation chooses.
#include <cstddef>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ImageConstructions.h"

namespace de {

namespace {

using namespace construction;

// Turns an object about a line by a real angle, in the sense kept in Rep. When the picks are
// complete, place stores that sense; compute then hands build to imageBy, which uses the rotation
// it makes to produce the image. The description reads the same stored sense to choose its
// wording. kAxis and kAngle are positions in the order of the r.input calls in kRow, so the two
// must be changed together.
constexpr int kAxis = 0;
constexpr int kAngle = 1;

// The data part: 1 or -1 the sense of the turn, 0 not set (no image).
struct Rep {
    int orientation;
};

bool build(const ConstructionInputs& in, sMKTransfo3* transfo) {
    const int orientation = static_cast<const Rep*>(in.data())->orientation;
    sMKLine3* axis = getLineHandle(in.byRole(kAxis));
    sMKReal* angle = existingReal(in.byRole(kAngle));
    // An orientation of 0 ends here without an image. Otherwise only its sign counts: -1 passes 1
    // to the kernel, and 1 passes 0.
    return orientation != 0 && axis != nullptr && angle != nullptr &&
           MK(in.mk, MKGetRotationByAxisAndAngle3)(axis, angle, orientation < 0 ? 1 : 0, transfo) > 0;
}

Computed compute(ConstructionInputs& in) {
    return imageBy(in, &build);
}

const DEWChar* description(sDEObject* relation);
int place(Placement& placement);

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    return objectsOnAxisAndSource(relation, DE_ID_IN_AXIS, os);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3);
    r.input(DE_ID_IN_AXIS, 1, InputKind::LineLike, u"oibaaar3_rotate_around_x_string", u"oibaaar3_around_x_string");
    r.input(DE_ID_IN_ANGLE, 1, InputKind::Real, u"oibaaar3_rotate_with_x_as_angle_string",
            u"oibaaar3_with_x_as_angle_string");
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any, u"oibaaar3_rotate_x_string", u"oibaaar3_x_string").fits =
        &fitsTransfoTarget;
    r.output(DE_ID_OUT_OBJECT, 0);
    r.createdClassOf = &transformedClass;
    // The numbers are role positions: the object (2) is named first, then the axis (0) and the
    // angle (1).
    r.describeInOrder({2, 0, 1});
    r.describe = &description;
    r.keys({u"oibaaar3_description_string", u"oibaaair3_description_string"});
    r.acceptedEvents = 1921;
    r.refusedPrompt = -1;
    r.dataSize(sizeof(Rep));
    r.element(DE_ID_ORIENTATION, offsetof(Rep, orientation), sizeof(Rep::orientation), codec::integer);
    r.compute = &compute;
    r.place = &place;
    r.getObjectsOn = &objectsOn;
    return r;
}();

const DEWChar* description(sDEObject* relation) {
    const auto* rep = static_cast<const Rep*>(dataOf(relation, kRow));
    // A relation without data, or with orientation 0, gets the same key as a positive turn.
    return rep != nullptr && rep->orientation < 0 ? u"oibaaair3_description_string" : u"oibaaar3_description_string";
}

// Control held at the completing pick turns the other way.
int place(Placement& placement) {
    auto* rep = static_cast<Rep*>(dataOf(placement.relation, kRow));
    if (G3_FAILS(rep != 0)) return -1;
    // Either value is nonzero, so the orientation that build refuses does not outlast a placement.
    rep->orientation = placement.picks.control() ? -1 : 1;
    return 2;
}

}  // namespace

bool register_object_image_by_axis_and_angle_rotation3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
