// vector_crossprod_of_two_vectors3: the cross product of two different
// vectors placed at an origin.
#include "Geometry3Classes.h"
#include "VectorConstructions.h"

namespace de {

namespace {

using namespace construction;

// Passes the kernel's cross product to the computation shared by the two-vector constructions, and
// uses their common row and prompts for the rest.
Computed compute(ConstructionInputs& in) {
    return vectorOfTwoVectors(in, MK(in.mk, MKGetVectorCrossProductOfTwoVectors3));
}

constexpr TwoVectorPrompts kPrompts{
    u"vcpotv3_vector_crossprod_of_x_string", u"vcpotv3_vector_crossprod_with_x_as_origin_string",
    u"vcpotv3_with_x_as_origin_string", u"vcpotv3_of_x_string", u"vcpotv3_and_x_string"};

const DEWChar* promptFor(const PickState& picks) {
    return twoVectorPrompt(picks, kPrompts);
}

// Inputs are compared in order because swapping the factors reverses the result: x cross y is z,
// but y cross x is -z. Two vectors built from swapped inputs must therefore not count as the same.
constexpr ConstructionRow kRow =
    twoVectorRow(DE_ID_VECTOR_CROSSPROD_OF_TWO_VECTORS3, kPrompts, u"vcpotv3_description_string", false,
                 SameInputs::InOrder, &compute, &promptFor);

}  // namespace

bool register_vector_crossprod_of_two_vectors3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
