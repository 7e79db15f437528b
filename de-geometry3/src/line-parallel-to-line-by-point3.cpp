// line_parallel_to_line_by_point3: the parallel to a line through a point.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Incidence.h"

namespace de {

namespace {

using namespace construction;

// Constructs the parallel by joining the given point to the base line's point at infinity, which
// all parallels of that line share. The incidence test works from the inputs instead of
// coordinates: it asks whether planes contain both inputs and whether other lines are parallel
// relatives through the same point.
Computed compute(ConstructionInputs& in) {
    DESubline3Info output{};
    sMKLine3* base = getLineHandle(in.objects[0]);
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    if (DEProcessMessage(in.output, DE_ID_GET_SUBLINE3_INFO, &output) < 1 || base == nullptr ||
        point == nullptr)
        return Computed::Undefined;
    sMKPoint3* direction = MK(in.mk, MKCreatePoint3)();
    if (direction == nullptr) return Computed::Undefined;
    // Short-circuiting keeps the join from using a direction that was not computed.
    const bool ok = MK(in.mk, MKGetPointAtInfinity3)(base, direction) > 0 &&
                    MK(in.mk, MKGetLineByTwoPoints3)(point, direction, output.line) > 0;
    // The helper point belongs to this function and is released whether or not the join succeeded.
    MK(in.mk, MKDestroyPoint3)(direction);
    return definedIf(ok);
}

// The line is the base line, or a parallel of it, or its base is a parallel
// with this line as base.
bool parallelRelated(sDEObject* line, sDEObject* base) {
    if (line == base) return true;
    // Looks one construction step in each direction and follows no chains. If m is made parallel
    // to l and n parallel to m, then m and l are related, but n and l are not.
    sDEObject* controller = DEGetControllingRelation(line);
    if (DEIsA(controller, DE_ID_LINE_PARALLEL_TO_LINE_BY_POINT3) == 1 &&
        input(controller, DE_ID_IN_LINE, 0, false) == base)
        return true;
    sDEObject* baseController = DEGetControllingRelation(base);
    return DEIsA(baseController, DE_ID_LINE_PARALLEL_TO_LINE_BY_POINT3) == 1 &&
           input(baseController, DE_ID_IN_LINE, 0, false) == line;
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    sDEObject* base = input(relation, DE_ID_IN_LINE, 0, false);
    sDEObject* point = input(relation, DE_ID_IN_POINT, 0, false);
    if (base == nullptr || point == nullptr) return 0;
    if (DEIsA(other, DE_ID_PLANE3) == 1) {
        // A plane that holds the base line and the point also holds the parallel through that
        // point. A negative answer to either question is an error and is passed on as -1, not
        // taken for a no.
        const int a = liesOn(base, other);
        const int b = liesOn(point, other);
        if (a < 0 || b < 0) return -1;
        return a == 1 && b == 1 ? 1 : 0;
    }
    if (DEIsA(other, DE_ID_LINE3) == 1 && parallelRelated(other, base)) {
        // Through one point there is only one parallel to the base, so a related line that holds
        // the point is this very line.
        const int on = liesOn(point, other);
        return on < 0 ? -1 : on;
    }
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_LINE_PARALLEL_TO_LINE_BY_POINT3);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike, u"lpatlbp3_line_parallel_to_x_string",
            u"lpatlbp3_to_x_string");
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"lpatlbp3_line_parallel_by_x_string",
            u"lpatlbp3_by_x_string");
    r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
    r.descriptionKey = u"lpatlbp3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    // Role 1 is the point, the second input declared above; the base line is left out because the
    // parallel does not generally meet it.
    r.objectsOn.roles = roleBit(1);
    r.roots.roles = roleBit(1);
    return r;
}();

}  // namespace

bool register_line_parallel_to_line_by_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
