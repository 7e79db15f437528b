// volume_of_object3: the volume of a solid, by a computation method; the measured object computes it.
#include <cstddef>

#include "Geometry3Classes.h"
#include "MeasureConstructions.h"

namespace de {

namespace {

using namespace construction;

// The data part: the computation method handed to the measured object.
struct Rep {
    int method;
};

int ask(sDEObject* object, int method, sMKReal* real) {
    DEComputeVolume3Info info{method, real};
    return DEProcessMessage(object, DE_ID_COMPUTE_VOLUME3, &info);
}

const Quantity kQuantity{
    DE_ID_QUERY_VOLUME3_TARGET,
    &ask,
    {0, 3, 0},
    u"volume3",
    u"volume_of_object_label_string",
    {{u"volume", u"voo3_volume_of_x_string", u"voo3_volume_description_string"}},
};

Computed compute(ConstructionInputs& in) {
    return computeQuantity(in, kQuantity, static_cast<const Rep*>(in.data())->method);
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
    ConstructionRow r(DE_ID_VOLUME_OF_OBJECT3);
    r.input(DE_ID_IN_OBJECT, 1, InputKind::Any).fits = &fits;
    r.output(DE_ID_OUT_REAL, 0, DE_ID_REAL);
    r.promptFor = &prompt;
    r.describe = &description;
    r.keys({u"voo3_volume_of_x_string", u"voo3_volume_description_string"});
    r.acceptedEvents = 1921;
    r.dataSize(sizeof(Rep));
    r.element(DE_ID_COMPUTATION_METHOD, offsetof(Rep, method), sizeof(Rep::method), computationMethod);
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

bool register_volume_of_object3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
