// ray_by_two_points3: the ray from an origin through a point.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

// The kernel writes into the line and the subset that belong to the output, so nothing is copied
// back afterwards. The order of the inputs counts: the origin is objects[0] and the point that
// gives the direction is objects[1].
Computed compute(ConstructionInputs& in) {
    DESubline3Info output{};
    sMKPoint3* origin = getPointHandle(in.objects[0]);
    sMKPoint3* through = getPointHandle(in.objects[1]);
    if (origin == nullptr || through == nullptr ||
        DEProcessMessage(in.output, DE_ID_GET_SUBLINE3_INFO, &output) < 0)
        return Computed::Undefined;
    const int made = MK(in.mk, MKGetRayByTwoPoints3)(origin, through, output.line, output.subset);
    // The ray's kind and its single end point, the origin, are stored even when the kernel made no
    // ray; whether the output is defined is decided separately on the next line.
    storeSublineInfo(in.output, DE_SUBLINE3_RAY, 1, &origin);
    return definedIf(made > 0);
}

// Declared ahead because kRow takes its address while its body, further down, uses kRow.
int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_RAY_BY_TWO_POINTS3);
    r.input(DE_ID_IN_ORIGIN, 1, InputKind::Point);
    r.input(DE_ID_IN_POINT, 1, InputKind::Point);
    r.output(DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3);
    r.prompts(u"rbtp3_ray_by_x_string", u"rbtp3_and_x_string");
    r.descriptionKey = u"rbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

// A line or plane through both points carries it; a ray is it when made
// from the same origin through the same point.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_LINE3) == 1 || DEIsA(other, DE_ID_PLANE3) == 1)
        return belongsThroughCommonObjects(
            other, input(relation, DE_ID_OUT_SUBLINE, 0, false),
            {input(relation, DE_ID_IN_ORIGIN, 0, false), input(relation, DE_ID_IN_POINT, 0, false)}, 2);
    // Order matters: the ray from A through B is not the ray from B through A, so the inputs are
    // compared in order.
    if (DEIsA(other, DE_ID_SUBLINE3) == 1)
        return isSameConstruction(kRow, relation, other, SameInputs::InOrder);
    return 0;
}

}  // namespace

bool register_ray_by_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
