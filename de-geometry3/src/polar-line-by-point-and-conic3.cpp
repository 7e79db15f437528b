// polar_line_by_point_and_conic3: the polar line of a point with respect to
// a conic.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace construction;

// Computes the polar line straight into the output's handle and reports it as defined only if
// every step succeeds. The relation also answers which objects are known to lie on that line,
// naming the input point when it belongs to the conic.
Computed compute(ConstructionInputs& in) {
    auto* point = static_cast<sMKPoint3*>(handleOf(in.objects[0]));
    auto* output = static_cast<sMKLine3*>(handleOf(in.output));
    DEConic3Info conic{};
    // The chain runs left to right: the info is read before its conic handle is looked at, and the
    // kernel is called only with three non-null handles.
    return definedIf(point != nullptr && output != nullptr &&
                     DEProcessMessage(in.objects[1], DE_ID_GET_CONIC3_INFO, &conic) >= 0 &&
                     conic.conic != nullptr &&
                     MK(in.mk, MKGetPolarLineByPointAndConic3)(point, conic.conic, output) > 0);
}

int objectsOn(sDEObject* relation, DEGetObjectsOnInfo* os) {
    // The inputs are looked up whether or not they are defined at the moment.
    sDEObject* point = input(relation, DE_ID_IN_POINT, 0, false);
    sDEObject* conic = input(relation, DE_ID_IN_CONIC, 0, false);
    // A point lies on its own polar exactly when it is on the conic, where the polar is the
    // tangent.
    if (point != nullptr && DEProcessMessage(point, DE_ID_DOES_BELONG_TO, conic) > 0) report(os, point);
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLAR_LINE_BY_POINT_AND_CONIC3);
    r.input(DE_ID_IN_POINT, 1, InputKind::Point, u"plbpac3_polar_line_of_x_string", u"plbpac3_of_x_string");
    r.input(DE_ID_IN_CONIC, 1, InputKind::Conic, u"plbpac3_polar_line_wrt_x_string", u"plbpac3_wrt_x_string");
    r.output(DE_ID_OUT_LINE, DE_ID_LINE3);
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.getObjectsOn = &objectsOn;
    return r;
}();

}  // namespace

bool register_polar_line_by_point_and_conic3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
