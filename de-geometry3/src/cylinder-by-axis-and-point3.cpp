// cylinder_by_axis_and_point3: the cylinder around an axis through a point,
// bounded by the planes at the ends of a segment axis.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Builds a cylinder from a point on its surface and an axis that is a segment, a vector or a whole
// line. While picking, fitsAxis filters the kind of axis and pickTest refuses a point on the axis
// line. compute then fills the output's cylinder record: plane, axis and subset first, the quadric
// through makeCylinder last, and a type once these have succeeded. The two role numbers follow the
// order in which kRow declares its inputs.
constexpr int kPoint = 0;
constexpr int kAxis = 1;

// The cylinder of the axis's kind; false for another subline type.
bool makeCylinder(const MKFunctionTable* mk, const DESubline3Info& axis, sMKPoint3* point, sMKQuadric3* cylinder) {
    // A whole line has no ends, so its call takes no subset; the other kinds hand theirs to the
    // kernel along with the line.
    switch (axis.type) {
        case DE_SUBLINE3_RAY:
            return MK(mk, MKGetCylinderByRayAndPoint3)(axis.line, axis.subset, point, cylinder) > 0;
        case DE_SUBLINE3_GENERAL:
            return MK(mk, MKGetCylinderByAxisAndPoint3)(axis.line, point, cylinder) > 0;
        case DE_SUBLINE3_SEGMENT:
        case DE_SUBLINE3_VECTOR:
            return MK(mk, MKGetCylinderBySegmentAndPoint3)(axis.line, axis.subset, point, cylinder) > 0;
        default:
            return false;
    }
}

Computed compute(ConstructionInputs& in) {
    DEQuadric3Info cylinder{};
    DESubline3Info axis{};
    auto* point = static_cast<sMKPoint3*>(handleOf(in.byRole(kPoint)));
    if (point == nullptr || !getSubline3Info(&axis, in.byRole(kAxis)) || !outputQuadric(in, cylinder))
        return Computed::Undefined;
    // Read from the subset, not from the type. It decides below which subset the cylinder gets and
    // whether type 3 or 2 is stored.
    const bool bounded = axis.subset != nullptr;
    // This plane passes through the given point, at right angles to the axis.
    if (MK(in.mk, MKGetPlanePerpendicularToLineByPoint3)(axis.line, point, cylinder.plane) <= 0 ||
        MK(in.mk, MKCopyLine3)(axis.line, cylinder.axis) < 0)
        return Computed::Undefined;
    // The two calls are tested differently: the copy fails below 0, the full subset on anything
    // but 0.
    if (bounded ? MK(in.mk, MKCopyLineSubset3)(axis.subset, cylinder.subset) < 0
                : MK(in.mk, MKSetToFullLineSubset3)(cylinder.subset) != 0)
        return Computed::Undefined;
    // The && keeps a type from being stored when the kernel made no cylinder.
    return definedIf(makeCylinder(in.mk, axis, point, cylinder.quadric) &&
                     storeQuadricType(in.output, bounded ? 3 : 2) > 0);
}

// A segment, vector or whole line: a ray is no axis here.
bool fitsAxis(const PickState&, sDEObject* axis) {
    DESubline3Info info{};
    return getSubline3Info(&info, axis) && (info.type == DE_SUBLINE3_SEGMENT || info.type == DE_SUBLINE3_GENERAL ||
                                            info.type == DE_SUBLINE3_VECTOR);
}

// The point may not lie on the axis line.
bool pickTest(const PickState& picks) {
    sDEObject* point = picks.byRole(kPoint);
    sMKLine3* axis = getLineHandle(picks.byRole(kAxis));
    // With one of the two still unpicked there is nothing to compare, so the pick passes.
    if (point == nullptr || axis == nullptr) return true;
    auto* p = static_cast<sMKPoint3*>(handleOf(point));
    // A point on the axis would give radius 0. Any result other than 0, an error included, refuses
    // the pick.
    return p != nullptr && picks.mk != nullptr && MK(picks.mk, MKIsPointOnLine3)(p, axis) == 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CYLINDER_BY_AXIS_AND_POINT3);
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"cybaap3_cylinder_by_x_string", u"cybaap3_by_x_string");
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike, u"cybaap3_cylinder_around_x_string", u"cybaap3_around_x_string")
        .fits = &fitsAxis;
    r.output(DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    r.describeInOrder({kAxis, kPoint});
    r.descriptionKey = u"cybaap3_description_string";
    r.acceptedEvents = 1921;
    r.pickTest = &pickTest;
    r.compute = &compute;
    r.sameConstruction = SameInputs::InOrder;
    // The point lies on the surface; the axis does not.
    r.objectsOn.roles = roleBit(kPoint);
    return r;
}();

}  // namespace

bool register_cylinder_by_axis_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
