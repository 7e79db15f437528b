/*
 * Turns what an object answers about its own length, area or similar quantity into the state,
 * units and label of a real. computeQuantity first asks the object whether it has the quantity,
 * then lets it compute straight into the kernel handle of the output, and hands the resulting
 * state to measured. Fit, prompt and description go through quantityNameOf, so they rest on the
 * same query as the compute. The method that computationMethod reads from text into the data part
 * is what the next compute passes to the object.
 */
#include "MeasureConstructions.h"

#include <ovxbase/DEHelpers.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEValueText.h>

#include <string>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"

namespace de::construction {

// Returns Defined even for an undefined real, so that state shows only in defined[0]; an infinite
// real (state 1) still gets its units and counts as defined.
Computed measured(ConstructionInputs& in, int state, const DERealUnitsValueInfo& units) {
    DEProcessMessage(in.output, DE_ID_SET_REAL_STATE_VALUE, &state);
    if (state != kRealUndefined)
        DEProcessMessage(in.output, DE_ID_SET_REAL_UNITS_VALUE, const_cast<DERealUnitsValueInfo*>(&units));
    in.defined[0] = state != kRealUndefined;
    return Computed::Defined;
}

int placeValueLabel(Placement& placement, sDEObject* anchor, const DEWChar* labelKey) {
    const ValueLabelInfo label{placement.relation, placement.outputs[0], anchor, DEGetStringIndex(labelKey, 1)};
    return createValueLabel(label, placement.picks.pci) ? 2 : 0;
}

int isSameMeasure(const ConstructionRow& row, sDEObject* relation, sDEObject* other) {
    if (other == nullptr) return -1;
    if (DEIsA(other, DE_ID_REAL) != 1) return 0;
    // A negative answer from the comparison becomes 0 as well; -1 is kept for a null object.
    return isSameConstruction(row, relation, other, SameInputs::InOrder) == 1 ? 1 : 0;
}

int answerTypeFacet(int message, void* argument, const DEWChar* type) {
    if (message != DE_ID_GET_TEXT_FACET) return kUnhandled;
    auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
    if (G3_FAILS(gtf != 0)) return -1;
    // The null test must come first, since a string cannot be built from a null pointer.
    if (gtf->facet == nullptr || std::u16string(gtf->facet) != u"type") return kUnhandled;
    writeToOutStream(gtf->out, type);
    return 1;
}

int angleMessages(sDEObject*, int message, void* argument, DEMessageProc) {
    if (message == DE_ID_GET_OBJECTS_ON) return 0;
    return answerTypeFacet(message, argument, u"angle3");
}

bool affinePoint(const MKFunctionTable* mk, sMKPoint3* point, double xyz[3]) {
    double c[4];
    // xyz is written only after the division by the fourth coordinate succeeded, so on failure the
    // caller's array is unchanged.
    if (point == nullptr || MK(mk, MKGetPointDoubleCoordinates3)(point, c) != 0 || !dehomogenize(c)) return false;
    for (int k = 0; k < 3; ++k) xyz[k] = c[k];
    return true;
}

}  // namespace de::construction

namespace de::construction {

const QuantityName* quantityNameOf(const Quantity& quantity, sDEObject* object) {
    std::u16string name;
    sDEOutStream out{&appendTextCallback, &name};
    // The same query serves twice: with a stream the object also writes its name, with null (as in
    // computeQuantity) it only answers. An answer other than 1 means it lacks the quantity.
    if (object == nullptr || DEProcessMessage(object, quantity.query, &out) != 1) return nullptr;
    for (const QuantityName& known : quantity.names)
        if (known.name != nullptr && name == known.name) return &known;
    return &quantity.names[0];
}

bool hasQuantity(const Quantity& quantity, sDEObject* object) {
    return quantityNameOf(quantity, object) != nullptr;
}

Computed computeQuantity(ConstructionInputs& in, const Quantity& quantity) {
    const auto* rep = quantity.withMethod ? static_cast<const MethodRep*>(in.data()) : nullptr;
    if (quantity.withMethod && G3_FAILS(rep != 0)) return Computed::Failed;
    // Quantities without a method have no data part to read and ask with 0.
    const int method = rep != nullptr ? rep->method : 0;
    sDEObject* object = in.objects[0];
    auto* real = object != nullptr && DEProcessMessage(object, quantity.query, nullptr) == 1
                     ? static_cast<sMKReal*>(handleOf(in.output))
                     : nullptr;
    const int answer = real != nullptr ? quantity.ask(object, method, real) : -1;
    // Above 0 the real exists, 0 makes it infinite, below 0 undefined. With no input object, for
    // example, real stays null, answer is -1 and the state written is 2.
    return measured(in, answer > 0 ? kRealExists : answer == 0 ? kRealInfinite : kRealUndefined, quantity.units);
}

const DEWChar* quantityPrompt(const Quantity& quantity, const PickState& picks) {
    const QuantityName* name = quantityNameOf(quantity, picks.last());
    return name != nullptr ? name->prompt : nullptr;
}

const DEWChar* quantityDescription(const Quantity& quantity, sDEObject* relation) {
    const QuantityName* name = quantityNameOf(quantity, input(relation, DE_ID_IN_OBJECT, 0, false));
    // Falls back to the first name, so a relation whose input is gone or no longer has the
    // quantity can still be described.
    return (name != nullptr ? name : &quantity.names[0])->description;
}

int placeQuantityLabel(const Quantity& quantity, Placement& placement) {
    return placeValueLabel(placement, placement.picks.entries[0], quantity.labelKey);
}

int isSameQuantity(const Quantity& quantity, sDEObject* relation, sDEObject* other) {
    if (other == nullptr) return -1;
    sDEObject* controller = DEGetControllingRelation(other);
    // The controller's class keeps two quantities of one object apart: its length never matches
    // its area, though both are reals over the same input.
    if (DEIsA(other, DE_ID_REAL) != 1 || DEIsA(controller, quantity.classId) != 1) return 0;
    sDEObject* mine = input(relation, DE_ID_IN_OBJECT, 0, false);
    // Two relations that both lack their input do not match, hence the null test.
    return mine != nullptr && mine == input(controller, DE_ID_IN_OBJECT, 0, false) ? 1 : 0;
}

namespace {

int& methodOf(const ElementContext& c) {
    return *static_cast<int*>(c.field);
}

int parseMethod(const ElementContext& c, const DEWChar* text) {
    const bool geometric = text != nullptr && DEParseWord(text, nullptr, u"geometric") == 1;
    const bool algebraic = !geometric && text != nullptr && DEParseWord(text, nullptr, u"algebraic") == 1;
    if (geometric || algebraic) methodOf(c) = algebraic ? 1 : 0;
    // This works in both directions: a known word read later makes the relation defined again.
    setDefined(c.relation, geometric || algebraic);
    DENotifyObservers(c.relation, DE_EVENT_VALUE_CHANGED);
    // The element is read either way: an unknown word is kept out of the
    // method, not handed on to be read again as an attribute.
    return 1;
}

int writeMethod(const ElementContext& c, std::u16string& text) {
    const int method = methodOf(c);
    // A stored value outside 0 and 1 gives -1 and leaves text as it was.
    if (G3_FAILS(method == 0 || method == 1)) return -1;
    text = method == 1 ? u"algebraic" : u"geometric";
    return 1;
}

}  // namespace

const ElementCodec computationMethod{nullptr, nullptr, nullptr, &parseMethod, &writeMethod};

}  // namespace de::construction
