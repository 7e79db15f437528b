// point_by_three_numbers3: the point whose affine coordinates are three
// numbers.
#include "Construction.h"
#include "Geometry3Classes.h"

namespace de {

namespace {

using namespace construction;

// Sets the output point's affine coordinates from three existing real numbers, taken in input
// order as x, y and z. The constant row describes the inputs, output and prompts to the shared
// construction class and hands it compute as a callback. The && chain keeps a null handle from
// reaching the kernel, and a missing handle or a negative kernel answer leaves the point
// undefined.
Computed compute(ConstructionInputs& in) {
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    sMKReal* x = existingReal(in.objects[0]);
    sMKReal* y = existingReal(in.objects[1]);
    sMKReal* z = existingReal(in.objects[2]);
    return definedIf(point && x && y && z && MK(in.mk, MKSetPointAffineCoordinates3)(x, y, z, point) >= 0);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POINT_BY_THREE_NUMBERS3);
    r.input(DE_ID_IN_COORDS, 3, InputKind::Real);
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.prompts(u"pbtn3_point_with_first_coord_x_string", u"pbtn3_second_coord_x_string",
              u"pbtn3_third_coord_x_string");
    r.descriptionKey = u"pbtn3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    return r;
}();

}  // namespace

bool register_point_by_three_numbers3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
