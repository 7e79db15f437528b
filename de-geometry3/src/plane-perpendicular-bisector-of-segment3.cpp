// plane_perpendicular_bisector_of_segment3: the plane through the middle of
// a segment perpendicular to it.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Turns a segment or vector into its perpendicular bisecting plane in three kernel steps:
// endpoints, middle, then the plane through the middle perpendicular to the carrying line. The
// scratch points hold the values in between, and kRow registers the computation.
Computed compute(ConstructionInputs& in) {
    sMKPlane3* plane = outputPlane(in);
    DESubline3Info segment{};
    // The info is filled by getSubline3Info before its type is read. Rays and whole lines are
    // turned away, as they lack two endpoints to halve.
    if (plane == nullptr || !getSubline3Info(&segment, in.objects[0]) ||
        (segment.type != DE_SUBLINE3_SEGMENT && segment.type != DE_SUBLINE3_VECTOR))
        return Computed::Undefined;
    ScratchPoint first(in.mk), second(in.mk), middle(in.mk);
    // Each step reads what the one before it wrote, and the first failure stops the chain. Ends
    // (0, 0, 0) and (4, 0, 0) give the middle (2, 0, 0) and the plane x = 2.
    return definedIf(
        first && second && middle &&
        MK(in.mk, MKGetEndpointsOfSubline3)(segment.line, segment.subset, first.get(), second.get()) > 0 &&
        MK(in.mk, MKGetMiddleOfTwoPoints3)(first.get(), second.get(), middle.get()) > 0 &&
        MK(in.mk, MKGetPlanePerpendicularToLineByPoint3)(segment.line, middle.get(), plane) > 0);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3);
    r.input(DE_ID_IN_SEGMENT, 1, InputKind::SegmentLike);
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.prompts(u"ppbos_bisector_of_x_string");
    r.descriptionKey = u"ppbos_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    return r;
}();

}  // namespace

bool register_plane_perpendicular_bisector_of_segment3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
