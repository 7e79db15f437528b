// point_middle_of_two_points3: the middle of two points.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PointConstructions.h"

namespace de {

namespace {

using namespace construction;

bool compute(ConstructionInputs& in) {
    return makeFromTwoPoints(in, MK(in.mk, MKGetMiddleOfTwoPoints3));
}

bool pickTest(const ConstructionInputs& in) {
    if (in.count < 2) return true;
    return areOutputsEqual(in.objects[0], in.objects[1]) != 1 &&
           arePointsEqual(in.objects[0], in.objects[1]) != 1;
}

int doesBelongTo(sDEObject* relation, sDEObject* y) {
    sDEObject* points[2];
    inputsOf(relation, DE_ID_IN_POINTS, 2, points);
    return madeFromSameInputs(y, DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, DE_ID_IN_POINTS, 2, points) ? 1 : 0;
}

const ConstructionRow kRow{
    DE_ID_POINT_MIDDLE_OF_TWO_POINTS3,
    {{DE_ID_IN_POINTS, 2, InputKind::Point, nullptr, nullptr}},
    1,
    DE_ID_OUT_POINT,
    DE_ID_POINT3,
    DE_ID_POINT3,
    {u"pmotp3_midpoint_of_x_string", u"pmotp3_and_x_string"},
    u"pmotp3_description_string",
    false,
    1921,
    ToolFlagRule::None,
    0,
    &compute,
    &pickTest,
    &doesBelongTo,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

bool register_point_middle_of_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
