// line_by_two_points3: the line through two points.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    return definedIf(makeFromTwoPoints(in, MK(in.mk, MKGetLineByTwoPoints3)));
}

// A line through two points of a plane lies in it; through two points of a
// line it is that line.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_PLANE3) != 1 && DEIsA(other, DE_ID_LINE3) != 1) return 0;
    return belongsThroughCommonObjects(
        other, input(relation, DE_ID_OUT_LINE, 0, true),
        {input(relation, DE_ID_IN_POINTS, 0, true), input(relation, DE_ID_IN_POINTS, 1, true)}, 2);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_LINE_BY_TWO_POINTS3);
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
    r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
    r.prompts(u"lbtp3_line_by_x_string", u"lbtp3_and_x_string");
    r.descriptionKey = u"lbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_line_by_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
