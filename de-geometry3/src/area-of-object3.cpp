// area_of_object3: the area of a surface or a closed curve, by a computation method; the measured object computes it.
#include "Geometry3Classes.h"
#include "MeasureConstructions.h"

namespace de {

namespace {

using namespace construction;

int ask(sDEObject* object, int method, sMKReal* real) {
    DEComputeArea3Info info{method, real};
    return DEProcessMessage(object, DE_ID_COMPUTE_AREA3, &info);
}

constexpr Quantity kQuantity{
    DE_ID_AREA_OF_OBJECT3,
    DE_ID_QUERY_AREA3_TARGET,
    &ask,
    true,
    {0, 2, 0},
    u"area3",
    u"area_of_object_label_string",
    {{u"area", u"aoo3_area_of_x_string", u"aoo3_area_description_string"},
     {u"enclosed_area", u"aoo3_enclosed_area_of_x_string", u"aoo3_enclosed_area_description_string"},
     {u"surface_area", u"aoo3_surface_area_of_x_string", u"aoo3_surface_area_description_string"}},
};

constexpr ConstructionRow kRow = QuantityMeasure<kQuantity>::row();

}  // namespace

bool register_area_of_object3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
