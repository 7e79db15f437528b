// circle_arc_by_three_points3: the arc of a circle from a first point
// through a second to a third.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    DESubconic3Info out{};
    sMKPoint3* p[3] = {getPointHandle(in.objects[0]), getPointHandle(in.objects[1]),
                       getPointHandle(in.objects[2])};
    if (p[0] == nullptr || p[1] == nullptr || p[2] == nullptr ||
        DEProcessMessage(in.output, DE_ID_GET_SUBCONIC3_INFO, &out) < 0)
        return Computed::Undefined;
    // The kernel takes the ends first and the point passed through last.
    const int made =
        MK(in.mk, MKGetCircleArcByThreePoints3)(p[0], p[2], p[1], nullptr, out.conic, out.subset);
    storeSubconicInfo(in.output, 7, 1, 3, p);
    return definedIf(made > 0);
}

// A circle or a plane through the three points carries it.
int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point);
    r.output(DE_ID_OUT_SUBCONIC, DE_ID_SUBCONIC3);
    r.prompts(u"cabtp3_circle_arc_from_x_string", u"cabtp3_through_x_string", u"cabtp3_to_x_string");
    r.descriptionKey = u"cabtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_CONIC3) == 1 || DEIsA(other, DE_ID_SUBCONIC3) == 1) {
        DESubconic3Info info{};
        if (DEProcessMessage(other, DE_ID_GET_SUBCONIC3_INFO, &info) < 0) return -1;
        if (info.conicType != 7 && info.conicType != 1) return 0;
    } else if (DEIsA(other, DE_ID_PLANE3) != 1) {
        return 0;
    }
    std::vector<sDEObject*> points;
    inputsOf(relation, kRow, kAllRoles, points);
    return belongsThroughCommonObjects(other, input(relation, DE_ID_OUT_SUBCONIC, 0, true), points, 2);
}

}  // namespace

bool register_circle_arc_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
