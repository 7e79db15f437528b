// circle_by_axis_and_point3: the circle a point describes around an axis.
#include "CircleConstructions.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    sMKLine3* axis = getLineHandle(in.objects[0]);
    sMKPoint3* point = getPointHandle(in.objects[1]);
    if (axis == nullptr || point == nullptr) return Computed::Undefined;
    // The kernel call is passed as a function because writeCircle supplies the conic to fill. Both
    // handles were tested first, so the call never receives a null axis or point.
    return writeCircle(in,
                       [&](sMKConic3* c) { return MK(in.mk, MKGetCircleByAxisAndPoint3)(axis, point, c); });
}

// The order of the input calls sets the indices compute relies on: the axis is object 0 and the
// point object 1.
constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CIRCLE_BY_AXIS_AND_POINT3);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike, u"cbaap3_circle_around_x_string",
            u"cbaap3_around_x_string");
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"cbaap3_circle_by_x_string", u"cbaap3_by_x_string");
    r.output(DE_ID_OUT_CONIC, DE_ID_CONIC3);
    r.descriptionKey = u"cbaap3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.sameConstruction = SameInputs::InOrder;
    // Bit 1 selects the second input, the point. It lies on the circle, while the axis does not.
    r.objectsOn.roles = roleBit(1);
    return r;
}();

}  // namespace

bool register_circle_by_axis_and_point3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
