// length_of_object3: the length of a curve or a segment; the measured object computes it.
#include "Geometry3Classes.h"
#include "MeasureConstructions.h"

namespace de {

namespace {

using namespace construction;

// Measures an object by sending it a message that carries the kernel number to fill, and returns
// the object's own status. The table below ties this function to the class ids and text keys of
// the measure, and the row built from it registers the construction.
int ask(sDEObject* object, int, sMKReal* real) {
    DEComputeLength3Info info{real};
    return DEProcessMessage(object, DE_ID_COMPUTE_LENGTH3, &info);
}

constexpr Quantity kQuantity{
    DE_ID_LENGTH_OF_OBJECT3,
    DE_ID_QUERY_LENGTH3_TARGET,
    &ask,
    false,
    {0, 1, 0},
    u"length3",
    u"length_of_object_label_string",
    {{u"length", u"loo3_length_of_x_string", u"loo3_length_description_string"},
     {u"circumference", u"loo3_circumference_of_x_string", u"loo3_circumference_description_string"},
     {u"perimeter", u"loo3_perimeter_of_x_string", u"loo3_perimeter_description_string"}},
};

constexpr ConstructionRow kRow = QuantityMeasure<kQuantity>::row();

}  // namespace

bool register_length_of_object3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
