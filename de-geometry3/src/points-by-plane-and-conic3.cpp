// points_by_plane_and_conic3: where a plane meets a conic.
#include "Geometry3Classes.h"
#include "PointPairs.h"

namespace de {

namespace {

using namespace construction;

// Intersects the supporting plane with the whole conic first, then drops the candidates that fall
// outside the picked part of the plane or of the conic, and hands what is left to finishPair. The
// row at the end ties this to a plane role and a conic role and adds a pick test, so a conic
// reported to lie in the plane is turned down while picking.
Computed compute(ConstructionInputs& in) {
    const MKFunctionTable* mk = in.mk;
    PointPair pair;
    DESubplane3Info plane{};
    DESubconic3Info conic{};
    sMKPlane3* support = getPlaneHandle(in.objects[0]);
    sMKConic3* curve = getConicHandle(in.objects[1]);
    if (support == nullptr || curve == nullptr || !readOutputs(in, pair) ||
        DEProcessMessage(in.objects[0], DE_ID_GET_SUBPLANE3_INFO, &plane) < 0 ||
        DEProcessMessage(in.objects[1], DE_ID_GET_SUBCONIC3_INFO, &conic) < 0)
        return Computed::Undefined;
    const int n = MK(mk, MKGetPointsByPlaneAndConic3)(support, curve, pair.points[0], pair.points[1]);
    if (n <= 0) return Computed::Undefined;
    pair.presentFirst(n);
    // A failing parameter step leaves nothing stale: both outputs become undefined.
    if (!filterCandidates(pair,
                          [&](sMKPoint3* p) { return planeSubsetTest(mk, p, support, plane.subset); }) ||
        !filterCandidates(pair, [&](sMKPoint3* p) {
            return conicSubsetTest(mk, p, curve, conic.subset, NoParameter::Outside);
        }))
        return Computed::Failed;
    return finishPair(in, pair);
}

// A conic lying in the picked plane meets it everywhere: refused.
bool crossesThePlane(const PickState& picks) {
    // With fewer than two picks there is nothing to compare yet, so the pick is accepted.
    if (picks.count() < 2) return true;
    sDEObject* plane = picks.entryByRole(0);
    sDEObject* conic = picks.byRole(1);
    // The question is put only to a plane3; another plane-like pick passes here and is left to
    // compute.
    if (plane == nullptr || conic == nullptr || DEIsA(plane, DE_ID_PLANE3) != 1) return true;
    const int on = DEProcessMessage(conic, DE_ID_DOES_BELONG_TO, plane);
    // A failed query refuses the pick too: a reply of 0 gives true, while 1 and -1 give false.
    return on != 1 && on >= 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r = pairRow(DE_ID_POINTS_BY_PLANE_AND_CONIC3, u"pbpc3_intersection_of_x_string",
                                u"pbpc3_with_x_string", &compute, &pairMessages<OutputMatch::SameOrder>);
    // The order of these two calls sets the role numbers: compute and crossesThePlane both take
    // the plane as 0 and the conic as 1.
    r.input(DE_ID_IN_PLANE, 1, InputKind::PlaneLike);
    r.input(DE_ID_IN_CONIC, 1, InputKind::ConicLike);
    r.pickTest = &crossesThePlane;
    return r;
}();

}  // namespace

bool register_points_by_plane_and_conic3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
