// polar_point_by_line_and_conic3: the pole of a line with respect to a conic.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "PointConstructions.h"

namespace de {

namespace {

using namespace construction;

// Leaves the work to makePolarPoint, giving it what is particular to conics: the message that
// fetches the info record, the member holding the handle, and the kernel function to call. Its
// result decides whether the output point is defined.
Computed compute(ConstructionInputs& in) {
    return definedIf(makePolarPoint(in, DE_ID_GET_CONIC3_INFO, &DEConic3Info::conic,
                                    MK(in.mk, MKGetPolarPointByLineAndConic3)));
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POLAR_POINT_BY_LINE_AND_CONIC3);
    // Only a full line and a conic are asked for, the line as role 0.
    r.input(DE_ID_IN_LINE, 1, InputKind::Line, u"pplc3_pole_of_x_string", u"pplc3_of_x_string");
    r.input(DE_ID_IN_CONIC, 1, InputKind::Conic, u"pplc3_pole_with_respect_to_x_string",
            u"pplc3_with_respect_to_x_string");
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.descriptionKey = u"pplc3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    return r;
}();

}  // namespace

bool register_polar_point_by_line_and_conic3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
