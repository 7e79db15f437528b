// half_plane_by_three_points3: the half-plane bounded by the line of two
// points on the side of a third.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    DESubplane3Info region{};
    sMKPoint3* p[3];
    if (!pointHandlesOf(in, 0, 3, p) || !outputRegion(in, region)) return Computed::Undefined;
    ScratchLine bound(in.mk);
    if (!bound || MK(in.mk, MKGetLineByTwoPoints3)(p[0], p[1], bound.get()) <= 0) return Computed::Undefined;
    return storedRegion(in.output,
                        MK(in.mk, MKGetHalfPlaneByLineAndPoint3)(bound.get(), p[2], region.plane, region.subset));
}

// While the third point is sought, the line through the first two.
void feedback(const PickState& picks) {
    if (picks.count() == 2 && picks.pci->preview)
        makePreview(picks.pci, Preview::LineByTwoPoints, {picks.entries[0], picks.entries[1]});
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_HALF_PLANE_BY_THREE_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point);
    r.output(DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    r.prompts(u"hpbtp3_half_plane_by_x_string", u"hpbtp3_by_x_string", u"hpbtp3_and_by_x_string");
    r.descriptionKey = u"hpbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.tooManyAnswer = -1;
    r.feedback = &feedback;
    r.compute = &compute;
    r.doesBelongTo = &halfPlaneBelongsTo;
    r.objectsOn.roles = kAllRoles;
    return r;
}();

}  // namespace

bool register_half_plane_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
