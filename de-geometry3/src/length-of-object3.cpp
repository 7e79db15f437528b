// length_of_object3: the length of a curve or a segment; the measured object computes it.
#include <cstddef>

#include "Geometry3Classes.h"
#include "MeasureConstructions.h"

namespace de {

namespace {

using namespace construction;

int ask(sDEObject* object, int, sMKReal* real) {
    DEComputeLength3Info info{real};
    return DEProcessMessage(object, DE_ID_COMPUTE_LENGTH3, &info);
}

const Quantity kQuantity{
    DE_ID_QUERY_LENGTH3_TARGET,
    &ask,
    {0, 1, 0},
    u"length3",
    u"length_of_object_label_string",
    {{u"length", u"loo3_length_of_x_string", u"loo3_length_description_string"},
      {u"circumference", u"loo3_circumference_of_x_string", u"loo3_circumference_description_string"},
      {u"perimeter", u"loo3_perimeter_of_x_string", u"loo3_perimeter_description_string"}},
};

Computed compute(ConstructionInputs& in) {
    return computeQuantity(in, kQuantity, 0);
}

bool fits(const PickState&, sDEObject* object) {
    return hasQuantity(kQuantity, object);
}
const DEWChar* prompt(const PickState& picks) {
    return quantityPrompt(kQuantity, picks);
}
const DEWChar* description(sDEObject* relation) {
    return quantityDescription(kQuantity, relation);
}
int place(Placement& placement) {
    return placeQuantityLabel(kQuantity, placement);
}
int messages(sDEObject*, int message, void* argument, DEMessageProc) {
    return quantityMessages(kQuantity, message, argument);
}
int belongsTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_LENGTH_OF_OBJECT3);
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any).fits = &fits;
    r.output(DE_ID_OUT_REAL, 0, DE_ID_REAL);
    r.promptFor = &prompt;
    r.describe = &description;
    r.keys({u"loo3_length_of_x_string", u"loo3_length_description_string", u"loo3_circumference_of_x_string", u"loo3_circumference_description_string", u"loo3_perimeter_of_x_string", u"loo3_perimeter_description_string"});
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.computeIncomplete = true;
    r.place = &place;
    r.doesBelongTo = &belongsTo;
    r.messages = &messages;
    return r;
}();

int belongsTo(sDEObject* relation, sDEObject* other) {
    return isSameMeasure(kRow, relation, other);
}

}  // namespace

bool register_length_of_object3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
