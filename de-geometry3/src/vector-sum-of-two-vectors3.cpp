// vector_sum_of_two_vectors3: the sum of two vectors placed at an origin; a
// vector may be added to itself.
#include "Geometry3Classes.h"
#include "VectorConstructions.h"

namespace de {

namespace {

using namespace construction;

Computed compute(ConstructionInputs& in) {
    return vectorOfTwoVectors(in, MK(in.mk, MKGetVectorSumOfTwoVectors3));
}

constexpr TwoVectorPrompts kPrompts{
    u"vsotv3_vector_sum_of_x_string", u"vsotv3_vector_sum_with_x_as_origin_string",
    u"vsotv3_with_x_as_origin_string", u"vsotv3_of_x_string", u"vsotv3_and_x_string"};

const DEWChar* promptFor(const PickState& picks) {
    return twoVectorPrompt(picks, kPrompts);
}

constexpr ConstructionRow kRow =
    twoVectorRow(DE_ID_VECTOR_SUM_OF_TWO_VECTORS3, kPrompts, u"vsotv3_description_string", true,
                 SameInputs::AnyOrder, &compute, &promptFor);

}  // namespace

bool register_vector_sum_of_two_vectors3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
