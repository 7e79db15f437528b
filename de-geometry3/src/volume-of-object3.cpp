// volume_of_object3: the volume of a solid, by a computation method; the measured object computes it.
#include "Geometry3Classes.h"
#include "MeasureConstructions.h"

namespace de {

namespace {

using namespace construction;

int ask(sDEObject* object, int method, sMKReal* real) {
    DEComputeVolume3Info info{method, real};
    return DEProcessMessage(object, DE_ID_COMPUTE_VOLUME3, &info);
}

constexpr Quantity kQuantity{
    DE_ID_VOLUME_OF_OBJECT3,
    DE_ID_QUERY_VOLUME3_TARGET,
    &ask,
    true,
    {0, 3, 0},
    u"volume3",
    u"volume_of_object_label_string",
    {{u"volume", u"voo3_volume_of_x_string", u"voo3_volume_description_string"}},
};

constexpr ConstructionRow kRow = QuantityMeasure<kQuantity>::row();

}  // namespace

bool register_volume_of_object3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
