// plane_perpendicular_bisector_of_two_points3: the plane of the points at the
// same distance from two points.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SurfaceConstructions.h"

namespace de {

namespace {

using namespace construction;

// Builds the plane equidistant from two points out of their middle and the line joining them, both
// kept in scratch objects. The kernel then takes the plane perpendicular to that line through the
// middle, and kRow registers the computation.
Computed compute(ConstructionInputs& in) {
    sMKPoint3* p[2];
    sMKPlane3* plane = outputPlane(in);
    if (plane == nullptr || !pointHandlesOf(in, 0, 2, p)) return Computed::Undefined;
    ScratchPoint middle(in.mk);
    ScratchLine line(in.mk);
    // A scratch object that could not be made is a failure, unlike unusable inputs, which merely
    // leave the plane undefined.
    if (G3_FAILS(middle) || G3_FAILS(line)) return Computed::Failed;
    // Middle and line must both exist before the last call reads them. Points (0, 0, 1) and (0, 0,
    // 5) give the middle (0, 0, 3) and the plane z = 3.
    return definedIf(MK(in.mk, MKGetMiddleOfTwoPoints3)(p[0], p[1], middle.get()) > 0 &&
                     MK(in.mk, MKGetLineByTwoPoints3)(p[0], p[1], line.get()) > 0 &&
                     MK(in.mk, MKGetPlanePerpendicularToLineByPoint3)(line.get(), middle.get(), plane) > 0);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3);
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
    r.output(DE_ID_OUT_PLANE, DE_ID_PLANE3);
    r.prompts(u"ppbotp_bisector_of_x_string", u"ppbotp_and_of_x_string");
    r.descriptionKey = u"ppbotp_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    return r;
}();

}  // namespace

bool register_plane_perpendicular_bisector_of_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
