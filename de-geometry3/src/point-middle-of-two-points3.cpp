// point_middle_of_two_points3: the middle of two points.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PointConstructions.h"

namespace de {

namespace {

using namespace construction;

// Computes a midpoint by handing the kernel's midpoint function to makeFromTwoPoints, which
// returns whether the point is defined. The row declares two point inputs with the distinctPoints
// flag and links both callbacks to the construction class. Incidence is answered by comparing
// constructions, not coordinates.
Computed compute(ConstructionInputs& in) {
    return definedIf(makeFromTwoPoints(in, MK(in.mk, MKGetMiddleOfTwoPoints3)));
}

int doesBelongTo(sDEObject* relation, sDEObject* y);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3);
    r.input(DE_ID_IN_POINTS, 2, InputKind::Point);
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.prompts(u"pmotp3_midpoint_of_x_string", u"pmotp3_and_x_string");
    r.descriptionKey = u"pmotp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    return r;
}();

// Only the middle of the same two points, in either order.
int doesBelongTo(sDEObject* relation, sDEObject* y) {
    // Comparing with 1 folds a negative answer into 0, so this callback does not report a failure.
    return isSameConstruction(kRow, relation, y, SameInputs::AnyOrder) == 1 ? 1 : 0;
}

}  // namespace

bool register_point_middle_of_two_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
