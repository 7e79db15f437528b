// point_by_line_and_plane3: the meeting point of a line and a plane.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PointConstructions.h"

namespace de {

namespace {

using namespace construction;

// Intersects the carriers of a line-like and a plane-like input, then keeps the point only if it
// lies within both actual shapes. Membership is answered from the two inputs, what belongs to
// them, and points built from the same pair; kRow binds both functions to the class.
Computed compute(ConstructionInputs& in) {
    DESubline3Info line{};
    DESubplane3Info plane{};
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    // The subset tests read the point the kernel has just written, so they must come last. A
    // segment from z = 1 to z = 3 and the plane z = 0 have carriers that may meet, yet the point
    // falls outside the segment and is not defined.
    return definedIf(point != nullptr && getSubline3Info(&line, in.objects[0]) &&
                     getSubplane3Info(&plane, in.objects[1]) &&
                     MK(in.mk, MKGetPointByLineAndPlane3)(plane.plane, line.line, point) > 0 &&
                     passesLineSubset(in.mk, point, line) && passesPlaneSubset(in.mk, point, plane));
}

int doesBelongTo(sDEObject* relation, sDEObject* y) {
    sDEObject* line = input(relation, DE_ID_IN_LINE, 0, false);
    sDEObject* plane = input(relation, DE_ID_IN_PLANE, 0, false);
    if (line == nullptr || plane == nullptr) return -1;
    if (y == line || y == plane) return 1;
    for (sDEObject* carrier : {line, plane}) {
        const int answer = DEProcessMessage(carrier, DE_ID_DOES_BELONG_TO, y);
        // An error from the line is returned at once, without asking the plane.
        if (answer < 0) return answer;
        if (answer == 1) return 1;
    }
    // Catches a second point built from the same line and plane. The inputs are compared as
    // objects, so equal geometry in other objects does not count.
    if (DEIsA(y, DE_ID_POINT3) == 1) {
        sDEObject* controller = DEGetControllingRelation(y);
        if (DEIsA(controller, DE_ID_POINT_BY_LINE_AND_PLANE3) == 1 &&
            input(controller, DE_ID_IN_LINE, 0, false) == line &&
            input(controller, DE_ID_IN_PLANE, 0, false) == plane)
            return 1;
    }
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POINT_BY_LINE_AND_PLANE3);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike);
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike);
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.prompts(u"pblp3_intersection_of_x_string", u"pblp3_with_x_string");
    r.descriptionKey = u"pbxx3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    return r;
}();

}  // namespace

bool register_point_by_line_and_plane3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
