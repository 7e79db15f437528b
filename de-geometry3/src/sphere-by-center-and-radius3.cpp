// sphere_by_center_and_radius3: the sphere of a centre whose radius is a
// number or the length of a segment.
#include <ovxbase/DEValues.h>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// These role numbers follow the order of the input calls in kRow, centre first and radius second;
// reordering those calls means changing them too.
constexpr int kCenter = 0;
constexpr int kRadius = 1;

// The kernel real of a number that exists (state 0); null otherwise.
sMKReal* existingNumber(sDEObject* number) {
    // Starts at a value other than 0, so a state the message leaves unset is not read as an
    // existing number.
    int state = 2;
    sMKReal* real = nullptr;
    if (DEIsA(number, DE_ID_REAL) != 1 || DEProcessMessage(number, DE_ID_GET_REAL_STATE_VALUE, &state) < 0 ||
        state != 0 || DEProcessMessage(number, DE_ID_GET_MK_HANDLE, &real) < 1)
        return nullptr;
    // The real is only lent: callers read or copy it and do not destroy it.
    return real;
}

// The radius into r: the length of a segment (0 for a point or a null
// vector), or the value of a number that exists.
bool radiusOf(const MKFunctionTable* mk, sDEObject* radius, sMKReal* r) {
    DESubline3Info segment{};
    // Segments are tried first; whatever gives no subline info must then be an existing number, or
    // the radius fails.
    if (getSubline3Info(&segment, radius)) {
        if (segment.type == DE_SUBLINE3_POINT || segment.type == DE_SUBLINE3_NULL_VECTOR)
            return MK(mk, MKSetRealDoubleValue)(0.0, r) >= 0;
        return MK(mk, MKGetLengthOfSubline3)(segment.line, segment.subset, r) >= 1;
    }
    sMKReal* number = existingNumber(radius);
    return number != nullptr && MK(mk, MKCopyReal)(number, r) >= 0;
}

Computed compute(ConstructionInputs& in) {
    DEQuadric3Info sphere{};
    auto* center = static_cast<sMKPoint3*>(handleOf(in.byRole(kCenter)));
    if (center == nullptr) return Computed::Undefined;
    ScratchReal r(in.mk);
    // The chain stops at the first failure, so the quadric type is stored only once the kernel has
    // built the sphere. The sign of the radius is not tested here: a number that was positive when
    // picked may have changed since, and the kernel's answer decides.
    return definedIf(r && radiusOf(in.mk, in.byRole(kRadius), r.get()) && outputQuadric(in, sphere) &&
                     MK(in.mk, MKGetSphereByCenterAndRadius3)(center, r.get(), sphere.quadric) >= 1 &&
                     storeQuadricType(in.output, 4) >= 0);
}

bool isPositiveNumber(const MKFunctionTable* mk, sDEObject* object) {
    sMKReal* real = existingNumber(object);
    double value = -1.0;
    // The test is strict: 0.5 passes, 0 does not, and neither does a number that no longer exists.
    return real != nullptr && mk != nullptr && MK(mk, MKGetRealDoubleValue)(real, &value) >= 0 && value > 0.0;
}

// A number above 0, or a segment.
bool fitsRadius(const PickState& picks, sDEObject* radius) {
    // A segment's length is not tested at this stage.
    return isPositiveNumber(picks.mk, radius) || isSegment(radius);
}

const DEWChar* prompt(const PickState& picks) {
    const bool number = DEIsA(picks.byRole(kRadius), DE_ID_REAL) == 1;
    // The inputs may be picked in either order, so the wording depends on both the pick count and
    // the last role. Centre then segment gives the "centered on" text, then the "and with length"
    // one.
    if (picks.count() == 1) {
        if (picks.lastRole() == kCenter) return u"sbcar3_sphere_centered_on_x_string";
        return number ? u"sbcar3_sphere_with_x_value_as_radius_string"
                      : u"sbcar3_sphere_with_x_length_as_radius_string";
    }
    if (picks.lastRole() == kCenter) return u"sbcar3_and_centered_on_x_string";
    return number ? u"sbcar3_and_with_x_value_as_radius_string" : u"sbcar3_and_with_x_length_as_radius_string";
}

const DEWChar* description(sDEObject* relation) {
    sDEObject* radius = input(relation, DE_ID_IN_RADIUS, 0, true);
    if (radius == nullptr) return nullptr;
    return DEIsA(radius, DE_ID_REAL) == 1 ? u"sbcar3_description_string" : u"sbcas3_description_string";
}

// The far end of a segment radius drawn from the centre lies on the sphere.
int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    sDEObject* center = input(relation, DE_ID_IN_CENTER, 0, false);
    sDEObject* radius = input(relation, DE_ID_IN_RADIUS, 0, false);
    if (center == nullptr || radius == nullptr) return -1;
    sDEObject* segment = DEGetControllingRelation(radius);
    // A number, or a segment built in another way, reports nothing and is no error.
    if (DEIsA(segment, DE_ID_SEGMENT_BY_TWO_POINTS3) != 1) return 0;
    sDEObject* ends[2] = {input(segment, DE_ID_IN_POINTS, 0, false), input(segment, DE_ID_IN_POINTS, 1, false)};
    if (ends[0] == nullptr || ends[1] == nullptr) return -1;
    // Ends are matched as objects, not by position. With segment AB and centre A, i is 0 and
    // ends[1], B, is reported; a separate point lying at A would not match.
    for (int i = 0; i < 2; ++i)
        if (ends[i] == center) report(os, ends[1 - i]);
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3);
    r.input(DE_ID_IN_CENTER, 1, InputKind::Point);
    // The kind alone cannot express "number or segment", so fitsRadius does the filtering.
    r.input(DE_ID_IN_RADIUS, 1, InputKind::Any).fits = &fitsRadius;
    r.output(DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    r.promptFor = &prompt;
    r.describe = &description;
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.sameConstruction = SameInputs::InOrder;
    r.getObjectsOn = &objectsOn;
    r.roots.roles = roleBit(kCenter);
    return r;
}();

}  // namespace

bool register_sphere_by_center_and_radius3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
