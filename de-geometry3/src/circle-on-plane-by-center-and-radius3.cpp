// circle_on_plane_by_center_and_radius3: the circle in a plane around a
// centre with a number or the length of a segment or vector as radius.
#include "CircleConstructions.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

// A radius to pick: a positive number, or a segment or vector.
bool isRadius(const PickState& picks, sDEObject* object) {
    // A number must already have a value above 0, so zero, a negative or an unreadable one is
    // refused, and so is any number while picks.mk is null. Other objects are left to acceptsKind.
    if (DEIsA(object, DE_ID_REAL) == 1) {
        sMKReal* real = existingReal(object);
        double value = 0;
        return real != nullptr && picks.mk != nullptr &&
               MK(picks.mk, MKGetRealDoubleValue)(real, &value) >= 0 && value > 0;
    }
    return acceptsKind(InputKind::SegmentLike, object);
}

// The first pick and every point go to roleInPlane, so a segment picked first is never tried as a
// radius. After that, an object that is not a point can only be the radius, role 2, or gets -1.
// The test is needed here because kRow declares the radius input as InputKind::Any.
int roleOfPick(const PickState& picks, sDEObject* object) {
    if (picks.count() == 0 || DEIsA(object, DE_ID_POINT3) == 1) return roleInPlane(picks, object);
    return isRadius(picks, object) ? 2 : -1;
}

// The radius: a number's value, or a segment's or vector's length (0 for
// one reduced to a point).
bool radiusOf(ConstructionInputs& in, sMKReal* radius) {
    // The result goes into a real that the caller created and still owns; false means that no
    // radius could be read.
    sDEObject* object = in.objects[2];
    if (DEIsA(object, DE_ID_REAL) == 1) {
        sMKReal* real = existingReal(object);
        return real != nullptr && MK(in.mk, MKCopyReal)(real, radius) >= 0;
    }
    DESubline3Info line{};
    if (!getSubline3Info(&line, object)) return false;
    // The two collapsed kinds are not measured but set to 0 and reported as a success. It is the
    // value > 0 test in compute that then makes the circle undefined.
    if (line.type == DE_SUBLINE3_POINT || line.type == DE_SUBLINE3_NULL_VECTOR)
        return MK(in.mk, MKSetRealDoubleValue)(0.0, radius) >= 0;
    return MK(in.mk, MKGetLengthOfSubline3)(line.line, line.subset, radius) > 0;
}

Computed compute(ConstructionInputs& in) {
    sMKPlane3* plane = getPlaneHandle(in.objects[0]);
    sMKPoint3* centre = getPointHandle(in.objects[1]);
    // This real belongs to compute. The function has a single exit so that the real is destroyed
    // on the undefined path too; an early return added in between would have to destroy it as
    // well.
    sMKReal* radius = MK(in.mk, MKCreateReal)();
    double value = 0;
    // A segment collapsed to a point leaves no circle.
    const bool ready = plane != nullptr && centre != nullptr && radius != nullptr && radiusOf(in, radius) &&
                       MK(in.mk, MKGetRealDoubleValue)(radius, &value) >= 0 && value > 0;
    const Computed result = ready ? writeCircle(in,
                                                [&](sMKConic3* c) {
                                                    // Any answer of 1 or more becomes 1 and everything
                                                    // else, negative failures included, becomes 0, so
                                                    // writeCircle sees just two outcomes.
                                                    return MK(in.mk, MKGetCircleOnPlaneByCenterAndRadius3)(
                                                               plane, centre, radius, c) >= 1
                                                               ? 1
                                                               : 0;
                                                })
                                  : Computed::Undefined;
    if (radius != nullptr) MK(in.mk, MKDestroyReal)(radius);
    return result;
}

const DEWChar* promptFor(const PickState& picks) {
    switch (picks.lastRole()) {
        case 0:
            return planePrompt(picks, u"copbcas3_circle_in_x_string",
                               u"copbcas3_circle_in_the_support_plane_of_x_string");
        case 1:
            return u"copbcas3_centered_on_x_string";
        default:
            // For the radius role the text follows the class of the pick itself: a number is named
            // by its value, a segment or vector by its length.
            return DEIsA(picks.last(), DE_ID_REAL) == 1 ? u"copbcas3_with_x_value_as_radius_string"
                                                        : u"copbcas3_with_x_length_as_radius_string";
    }
}

const DEWChar* describe(sDEObject* relation) {
    sDEObject* radius = input(relation, DE_ID_IN_RADIUS, 0, false);
    if (radius == nullptr) return nullptr;
    return DEIsA(radius, DE_ID_REAL) == 1 ? u"copbcar3_description_string" : u"copbcas3_description_string";
}

// When the radius is a segment in the plane from the centre, its other end
// lies on the circle.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    sDEObject* plane = input(relation, DE_ID_IN_PLANE, 0, false);
    sDEObject* centre = input(relation, DE_ID_IN_CENTER, 0, false);
    sDEObject* radius = input(relation, DE_ID_IN_RADIUS, 0, false);
    if (plane == nullptr || centre == nullptr || radius == nullptr) return -1;
    sDEObject* segment = DEGetControllingRelation(radius);
    // Just a radius controlled by a segment between two points has end points to look up, so a
    // number or any other kind of radius reports nothing. The segment must also lie in the plane,
    // otherwise its far end is at the right distance but off the circle.
    if (DEIsA(segment, DE_ID_SEGMENT_BY_TWO_POINTS3) != 1 ||
        DEProcessMessage(radius, DE_ID_DOES_BELONG_TO, plane) != 1)
        return 0;
    sDEObject* ends[2] = {input(segment, DE_ID_IN_POINTS, 0, false),
                          input(segment, DE_ID_IN_POINTS, 1, false)};
    // The centre may be either end. For a segment from A to the centre, ends[1] matches and
    // ends[0], which is A, is reported. If neither end is the centre, nothing is.
    for (int i = 0; i < 2; ++i)
        if (ends[i] == centre) report(os, ends[1 - i]);
    return 0;
}

// kRow stores the address of this function and the body needs kRow, hence the declaration before
// the row.
int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3);
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike);
    r.input(DE_ID_IN_CENTER, 1, InputKind::Point);
    r.input(DE_ID_IN_RADIUS, 1, InputKind::Any);
    r.output(DE_ID_OUT_CONIC, DE_ID_CONIC3);
    // The numbers are roles in the order of the input calls above, so this reads centre, radius,
    // plane.
    r.linkInOrder({1, 2, 0});
    r.acceptedEvents = 1921;
    r.roleOfPick = &roleOfPick;
    r.promptFor = &promptFor;
    r.describe = &describe;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    r.roots = {roleBit(1), -1, false, true};
    r.queryFreeTranslateConstraints = &withinInputPlane;
    // These are the keys that promptFor and describe choose between at run time; a key added to
    // either belongs here too.
    r.keys({u"copbcas3_circle_in_x_string", u"copbcas3_circle_in_the_support_plane_of_x_string",
            u"copbcas3_centered_on_x_string", u"copbcas3_with_x_value_as_radius_string",
            u"copbcas3_with_x_length_as_radius_string", u"copbcar3_description_string",
            u"copbcas3_description_string"});
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return circleInPlaneBelongsTo(kRow, relation, other);
}

}  // namespace

bool register_circle_on_plane_by_center_and_radius3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
