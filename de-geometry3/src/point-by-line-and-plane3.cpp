// point_by_line_and_plane3: the meeting point of a line and a plane.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PointConstructions.h"

namespace de {

namespace {

using namespace construction;

bool compute(ConstructionInputs& in) {
    DESubline3Info line{};
    DESubplane3Info plane{};
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    return point != nullptr && getSubline3Info(&line, in.objects[0]) &&
           getSubplane3Info(&plane, in.objects[1]) &&
           MK(in.mk, MKGetPointByLineAndPlane3)(plane.plane, line.line, point) > 0 &&
           passesLineSubset(in.mk, point, line) && passesPlaneSubset(in.mk, point, plane);
}

int doesBelongTo(sDEObject* relation, sDEObject* y) {
    sDEObject* line = input(relation, DE_ID_IN_LINE, 0, false);
    sDEObject* plane = input(relation, DE_ID_IN_PLANE, 0, false);
    if (line == nullptr || plane == nullptr) return -1;
    if (y == line || y == plane) return 1;
    for (sDEObject* carrier : {line, plane}) {
        const int answer = DEProcessMessage(carrier, DE_ID_DOES_BELONG_TO, y);
        if (answer < 0) return answer;
        if (answer == 1) return 1;
    }
    if (DEIsA(y, DE_ID_POINT3) == 1) {
        sDEObject* controller = DEGetControllingRelation(y);
        if (DEIsA(controller, DE_ID_POINT_BY_LINE_AND_PLANE3) == 1 &&
            input(controller, DE_ID_IN_LINE, 0, false) == line &&
            input(controller, DE_ID_IN_PLANE, 0, false) == plane)
            return 1;
    }
    return 0;
}

const ConstructionRow kRow{
    DE_ID_POINT_BY_LINE_AND_PLANE3,
    {{DE_ID_IN_LINE, 1, InputKind::LineLike, nullptr, nullptr},
     {DE_ID_IN_PLANE, 1, InputKind::PlaneLike, nullptr, nullptr}},
    2,
    DE_ID_OUT_POINT,
    DE_ID_POINT3,
    DE_ID_POINT3,
    {u"pblp3_intersection_of_x_string", u"pblp3_with_x_string"},
    u"pbxx3_description_string",
    false,
    1921,
    ToolFlagRule::None,
    0,
    &compute,
    nullptr,
    &doesBelongTo,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

bool register_point_by_line_and_plane3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
