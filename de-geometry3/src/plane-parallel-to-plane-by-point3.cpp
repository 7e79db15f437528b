// plane_parallel_to_plane_by_point3: the plane through a point parallel to a
// plane.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Incidence.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Finds the plane through a point parallel to a base plane by way of the base's line at infinity.
// Parallel planes share that line, so joining it to the point gives the result. The membership
// test in doesBelongTo works on how planes were constructed and on incidence, not on coordinates,
// and kRow binds both to the class.
Computed compute(ConstructionInputs& in) {
    void* handle = nullptr;
    const int status = DEProcessMessage(in.output, DE_ID_GET_MK_HANDLE, &handle);
    // An output that fails to answer the message is an error, while a null handle below only makes
    // the plane undefined.
    if (G3_FAILS(status >= 0)) return Computed::Failed;
    auto* plane = static_cast<sMKPlane3*>(handle);
    sMKPlane3* base = getPlaneHandle(in.objects[0]);
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    if (plane == nullptr || base == nullptr || point == nullptr) return Computed::Undefined;
    // The plane through the point and the base's line at infinity.
    ScratchLine aux(in.mk);
    if (G3_FAILS(aux)) return Computed::Failed;
    // The first call fills aux and the second reads it, so they cannot be swapped. With base z = 0
    // and point (1, 2, 5) the result is z = 5.
    return definedIf(MK(in.mk, MKGetLineAtInfinity3)(base, aux.get()) > 0 &&
                     MK(in.mk, MKGetPlaneByLineAndPoint3)(point, aux.get(), plane) > 0);
}

// The plane is the base plane, or a parallel of it, or its base is a
// parallel with this plane as base.
bool parallelRelated(sDEObject* plane, sDEObject* base) {
    if (plane == base) return true;
    sDEObject* controller = DEGetControllingRelation(plane);
    // Only one construction step is followed. If Q is built parallel to P and R parallel to Q,
    // then R is related to Q here but not to P.
    if (DEIsA(controller, DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3) == 1 &&
        input(controller, DE_ID_IN_PLANE, 0, false) == base)
        return true;
    // The same test with the roles exchanged, for a base that was itself built from this plane.
    sDEObject* baseController = DEGetControllingRelation(base);
    return DEIsA(baseController, DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3) == 1 &&
           input(baseController, DE_ID_IN_PLANE, 0, false) == plane;
}

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    sDEObject* base = input(relation, DE_ID_IN_PLANE, 0, true);
    sDEObject* point = input(relation, DE_ID_IN_POINT, 0, true);
    if (base == nullptr || point == nullptr || DEIsA(other, DE_ID_PLANE3) != 1) return 0;
    if (!parallelRelated(other, base)) return 0;
    // Being parallel is settled by now, so the point decides: just one plane of a parallel family
    // passes through it.
    return liesOn(point, other);
}

// Dragged, the plane moves along the base plane's normal.
int alongBaseNormal(sDEObject* relation, DEQueryFreeTranslateConstraintsInfo* out) {
    return setPlaneNormalConstraint(input(relation, DE_ID_IN_PLANE, 0, true), out);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3);
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike, u"plptplbp3_plane_parallel_to_x_string",
            u"plptplbp3_to_x_string");
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"plptplbp3_plane_parallel_by_x_string",
            u"plptplbp3_by_x_string");
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.descriptionKey = u"plptplbp3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    // Bit 1 is the point, the second input declared above; the base plane is left out because it
    // does not lie on the result.
    r.objectsOn.roles = roleBit(1);
    r.roots = {roleBit(1), -1, false, true};
    r.queryFreeTranslateConstraints = &alongBaseNormal;
    return r;
}();

}  // namespace

bool register_plane_parallel_to_plane_by_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
