// polar_point_by_plane_and_quadric3: the pole of a plane with respect to a
// quadric.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "PointConstructions.h"

namespace de {

namespace {

using namespace construction;

// Leaves the work to makePolarPoint, giving it what is particular to quadrics: the info message,
// the record member that holds the handle, and the kernel function for a plane's pole. Its result
// decides whether the output point is defined.
Computed compute(ConstructionInputs& in) {
    return definedIf(makePolarPoint(in, DE_ID_GET_QUADRIC3_INFO, &DEQuadric3Info::quadric,
                                    MK(in.mk, MKGetPolarPointByPlaneAndQuadric3)));
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLAR_POINT_BY_PLANE_AND_QUADRIC3);
    // The plane is declared first and so becomes role 0, with the quadric as role 1.
    r.input(DE_ID_IN_PLANE, 1, InputKind::Plane, u"pppq3_pole_of_x_string", u"pppq3_of_x_string");
    r.input(DE_ID_IN_QUADRIC, 1, InputKind::Quadric, u"pppq3_pole_with_respect_to_x_string",
            u"pppq3_with_respect_to_x_string");
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.descriptionKey = u"pppq3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    return r;
}();

}  // namespace

bool register_polar_point_by_plane_and_quadric3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
