// object_image_by_axis_and_points_rotation3: the image of an object turned
// about an axis by the turn that carries one point to another.
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "ImageConstructions.h"

namespace de {

namespace {

using namespace construction;

// Rotates an object about a line by the turn that carries a first point to a second. While
// picking, pointsOffTheAxis serves as the pick test of the row; on evaluation compute passes build
// to imageBy, and build needs the axis and both points before it asks the kernel for the rotation.
// kAxis and kPoints follow the order of the r.input calls.
constexpr int kAxis = 0;
constexpr int kPoints = 1;

bool build(const ConstructionInputs& in, sMKTransfo3* transfo) {
    sMKLine3* axis = getLineHandle(in.byRole(kAxis));
    // The order of the points sets the sense of the turn: exchanging them gives the inverse
    // rotation.
    sMKPoint3* from = getPointHandle(in.byRole(kPoints, 0));
    sMKPoint3* to = getPointHandle(in.byRole(kPoints, 1));
    return axis != nullptr && from != nullptr && to != nullptr &&
           MK(in.mk, MKGetRotationByAxisAndPoints3)(axis, from, to, transfo) > 0;
}

Computed compute(ConstructionInputs& in) {
    return imageBy(in, &build);
}

// A point on the axis turns nowhere: refused.
bool pointsOffTheAxis(const PickState& picks) {
    sDEObject* axis = picks.byRole(kAxis);
    // Without an axis there is nothing to test against, so points pass for now. The loop below
    // covers all points held so far, which catches those picked before the axis.
    if (axis == nullptr) return true;
    sMKLine3* line = getLineHandle(axis);
    if (line == nullptr) return false;
    for (int i = 0; i < picks.filled[kPoints]; ++i) {
        sDEObject* point = picks.byRole(kPoints, i);
        sMKPoint3* handle = nullptr;
        // The membership query must answer exactly 0, so an error refuses the point as well. The
        // kernel test then looks at the coordinates, which also finds a point that merely happens
        // to lie on the line.
        if (DEProcessMessage(point, DE_ID_DOES_BELONG_TO, axis) != 0 ||
            DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &handle) < 0 || handle == nullptr ||
            MK(picks.mk, MKIsPointOnLine3)(handle, line) != 0)
            return false;
    }
    return true;
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    return objectsOnAxisAndSource(relation, DE_ID_IN_AXIS, os);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_OBJECT_IMAGE_BY_AXIS_AND_POINTS_ROTATION3);
    r.input(DE_ID_IN_AXIS, 1, InputKind::LineLike, u"oibaapr3_rotate_around_x_string", u"oibaapr3_around_x_string");
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point, u"oibaapr3_rotate_with_x_as_first_point_string",
            u"oibaapr3_with_x_as_first_point_string")
        .secondPrompt = u"oibaapr3_with_x_as_second_point_string";
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any, u"oibaapr3_rotate_x_string", u"oibaapr3_x_string").fits =
        &fitsTransfoTarget;
    r.output(DE_ID_OUT_OBJECT, 0);
    r.createdClassOf = &transformedClass;
    r.describeInOrder({2, 0, 1});
    r.descriptionKey = u"oibaapr3_description_string";
    r.acceptedEvents = 1921;
    r.refusedPrompt = -1;
    r.pickTest = &pointsOffTheAxis;
    r.compute = &compute;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_object_image_by_axis_and_points_rotation3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
