// half_plane_by_line_and_point3: the half-plane bounded by a line on the side
// of a point.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    DESubplane3Info region{};
    sMKLine3* line = getLineHandle(in.objects[0]);
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[1]));
    if (line == nullptr || point == nullptr || !outputRegion(in, region)) return Computed::Undefined;
    // The type is stored whatever the kernel answered.
    const int t = MK(in.mk, MKGetHalfPlaneByLineAndPoint3)(line, point, region.plane, region.subset);
    storeSubplaneType(in.output, t);
    return definedIf(t > 0);
}

// While the pointer moves, a segment or vector bounding the half-plane shows
// the whole line carrying it.
Step showCarrier(PickState& picks) {
    sDEObject* bound = picks.byRole(0);
    sDEObject* entry = picks.entryByRole(0);
    if (bound != nullptr && picks.pci->preview) {
        if (DEIsA(bound, DE_ID_SUBLINE3) == 1)
            makePreview(picks.pci, Preview::LineOfSubline, {entry});
        else if (DEIsA(bound, DE_ID_VECTOR3) == 1)
            makePreview(picks.pci, Preview::LineOfVector, {entry});
    }
    return Step::Continue;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_HALF_PLANE_BY_LINE_AND_POINT3);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike, u"hpblap3_half_plane_limited_by_x_string",
            u"hpblap3_and_limited_by_x_string");
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"hpblap3_half_plane_by_x_string", u"hpblap3_and_by_x_string");
    r.output(DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    r.descriptionKey = u"hpblap3_description_string";
    r.acceptedEvents = 1921;
    r.step = &showCarrier;
    r.compute = &compute;
    r.doesBelongTo = &halfPlaneBelongsTo;
    r.objectsOn = {kAllRoles, 0, false, false};
    return r;
}();

}  // namespace

bool register_half_plane_by_line_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
