// vector_by_two_points3: the vector from an origin to an end point; typed
// coordinates move its end point.
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"
#include "VectorConstructions.h"

namespace de {

namespace {

using namespace construction;

// Computes the vector between two points, together with the origin and segment that the output
// vector keeps beside its components. The output's info supplies the kernel objects, and the
// results are written through them. Typed coordinates take the reverse path: they move the end
// point and schedule the relation, so the vector is always derived from its points and never
// edited directly. That works only while the end is a free point in space.
Computed compute(ConstructionInputs& in) {
    DEVector3Info out{};
    sMKPoint3* origin = getPointHandle(in.objects[0]);
    sMKPoint3* end = getPointHandle(in.objects[1]);
    if (origin == nullptr || end == nullptr ||
        DEProcessMessage(in.output, DE_ID_GET_VECTOR3_INFO, &out) < 0 || out.vec == nullptr ||
        out.pt == nullptr)
        return Computed::Undefined;
    const bool made = MK(in.mk, MKGetVectorByTwoPoints3)(origin, end, out.vec) > 0;
    const bool placed = MK(in.mk, MKCopyPoint3)(origin, out.pt) >= 0;
    // The segment is made and its type stored even when an earlier call failed; only the returned
    // state depends on all three results.
    const int k = MK(in.mk, MKGetSegmentByTwoPoints3)(origin, end, out.line, out.subset);
    storeVectorType(in.output, vectorType(k));
    return definedIf(made && placed && k > 0);
}

// Each of the two points lies on the carrier; or the vector is made from
// the same points.
int doesBelongTo(sDEObject* relation, sDEObject* other);

// The end point, when it is a free point in space.
sDEObject* freeEnd(sDEObject* relation) {
    sDEObject* end = input(relation, DE_ID_IN_END, 0, true, DE_ID_POINT3);
    return end != nullptr && DEIsA(DEGetControllingRelation(end), DE_ID_FREE_POINT_IN_SPACE3) == 1 ? end
                                                                                                   : nullptr;
}

// Coordinates of the vector: the end point goes to origin + (x, y, z).
int setCoordinates(sDEObject* relation, const double* xyz) {
    if (G3_FAILS(xyz != 0)) return -1;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    sDEObject* end = freeEnd(relation);
    sMKPoint3* origin = nullptr;
    double p[4];
    // The origin is read as four homogeneous coordinates and has to be brought to affine form
    // before anything can be added to it. With origin (1, 2, 3) and typed (4, 0, -1), the end
    // point goes to (5, 2, 2).
    if (G3_FAILS(mk != 0) || end == nullptr ||
        DEProcessMessage(input(relation, DE_ID_IN_ORIGIN, 0, true, DE_ID_POINT3), DE_ID_GET_MK_HANDLE,
                         &origin) != 1 ||
        origin == nullptr || MK(mk, MKGetPointDoubleCoordinates3)(origin, p) != 0 || !dehomogenize(p))
        return -1;
    double moved[3] = {p[0] + xyz[0], p[1] + xyz[1], p[2] + xyz[2]};
    if (DEProcessMessage(end, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, moved) != 1) return -1;
    // Comes after the end point has moved, so that the recomputation finds the new position.
    DEScheduleOperate(relation);
    return 1;
}

int messages(sDEObject* object, int message, void* argument, DEMessageProc) {
    switch (message) {
        // The query goes on to the end point because that is what a later set will move; without a
        // free end the answer is -1, matching the refusal in setCoordinates.
        case DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET: {
            sDEObject* end = freeEnd(object);
            return end != nullptr ? DEProcessMessage(end, message, argument) : -1;
        }
        case DE_ID_SET_AFFINE_DOUBLE_COORDINATES:
            return setCoordinates(object, static_cast<const double*>(argument));
        default:
            return kUnhandled;
    }
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_VECTOR_BY_TWO_POINTS3);
    r.input(DE_ID_IN_ORIGIN, 1, InputKind::Point);
    r.input(DE_ID_IN_END, 1, InputKind::Point);
    r.output(DE_ID_OUT_VECTOR, DE_ID_VECTOR3);
    r.prompts(u"vbtp3_vector_by_x_string", u"vbtp3_and_x_string");
    r.descriptionKey = u"vbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    r.messages = &messages;
    return r;
}();

// Defined after kRow because it compares against that row, while the row needs its address; the
// earlier declaration breaks the circle.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (isConvexCarrier(other) == 1) {
        bool both = true;
        for (int attribute : {DE_ID_IN_ORIGIN, DE_ID_IN_END}) {
            sDEObject* point = input(relation, attribute, 0, false);
            const int answer = point != nullptr ? DEProcessMessage(point, DE_ID_DOES_BELONG_TO, other) : -1;
            if (answer < 0) return -1;
            // The loop goes on after a 0, so an error at the second point still counts: answers 0
            // and -1 give -1, not 0.
            both = both && answer == 1;
        }
        if (both) return 1;
    }
    // Order matters in this comparison, since the vector from A to B is the opposite of the one
    // from B to A.
    return DEIsA(other, DE_ID_VECTOR3) == 1 ? isSameConstruction(kRow, relation, other, SameInputs::InOrder)
                                            : 0;
}

}  // namespace

bool register_vector_by_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
