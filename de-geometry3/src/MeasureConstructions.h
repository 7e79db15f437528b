// What the measures share: the state and units of the real they write, the
// value label made with them, their incidence rule and their type facet.
#ifndef OVX_GEOMETRY3_MEASURECONSTRUCTIONS_H
#define OVX_GEOMETRY3_MEASURECONSTRUCTIONS_H

#include <ovxbase/DEValues.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <cstddef>

#include "Construction.h"

namespace de::construction {

// The state of a real: 0 it exists, 1 infinite, 2 undefined.
constexpr int kRealExists = 0;
constexpr int kRealInfinite = 1;
constexpr int kRealUndefined = 2;

// The outputs of a measure with a mark: the real, then the mark, which may
// be missing and is not notified (its record shows at the next drawing).
constexpr void realAndMarkOutputs(ConstructionRow& r, int markAttribute, int markClass) {
    r.output(DE_ID_OUT_REAL, DE_ID_REAL);
    OutputRole& mark = r.output(markAttribute, markClass);
    mark.optional = true;
    mark.quiet = true;
}

// Sets the state of the measure's real (output 0) and, unless undefined, its
// units; the real is defined unless the state is undefined.
Computed measured(ConstructionInputs& in, int state, const DERealUnitsValueInfo& units);

// The value label of a new measure: anchored on `anchor` (null: fixed in the
// view at the pointer), its markup the string member of the key. 2 when it
// was made, else 0 (the place hook's answer).
int placeValueLabel(Placement& placement, sDEObject* anchor, const DEWChar* labelKey);

// does_belong_to of a measure: 1 when the other object is a real whose
// controlling relation is the same measure over the same inputs, 0 when
// not, -1 for no object.
int isSameMeasure(const ConstructionRow& row, sDEObject* relation, sDEObject* other);

// The "type" text facet: writes the type and answers 1; kUnhandled for the
// other facets and messages.
int answerTypeFacet(int message, void* argument, const DEWChar* type);

// The messages hook of the angle measures: nothing lies on them, their
// type is "angle3".
int angleMessages(sDEObject* relation, int message, void* argument, DEMessageProc base);

// The kernel point's affine coordinates; false at infinity or on failure.
bool affinePoint(const MKFunctionTable* mk, sMKPoint3* point, double xyz[3]);

// The measures of one quantity of an object (length, area, volume): the
// object is asked whether it has the quantity and what it calls it, then to
// compute it into the real.
struct QuantityName {
    const DEWChar* name;         // as the object writes it; the first of a table is the default
    const DEWChar* prompt;       // prefix, name, "_of_x_string"
    const DEWChar* description;  // prefix, name, "_description_string"
};
constexpr int kMaxQuantityNames = 3;

struct Quantity {
    int classId;
    int query;  // query_..._target
    // Sends the compute message with the method and the real; its answer.
    int (*ask)(sDEObject* object, int method, sMKReal* real);
    bool withMethod;  // the data part is a MethodRep
    DERealUnitsValueInfo units;
    const DEWChar* type;      // the "type" facet
    const DEWChar* labelKey;  // the value label's string
    QuantityName names[kMaxQuantityNames];
};

// The data part of the measures with a computation method.
struct MethodRep {
    int method;
};

// The object's name of the quantity (the default when it writes none or
// one not in the table); null when it has no such quantity.
const QuantityName* quantityNameOf(const Quantity& quantity, sDEObject* object);
bool hasQuantity(const Quantity& quantity, sDEObject* object);
Computed computeQuantity(ConstructionInputs& in, const Quantity& quantity);
const DEWChar* quantityPrompt(const Quantity& quantity, const PickState& picks);
const DEWChar* quantityDescription(const Quantity& quantity, sDEObject* relation);
int placeQuantityLabel(const Quantity& quantity, Placement& placement);
// The same measure of the same object: its real.
int isSameQuantity(const Quantity& quantity, sDEObject* relation, sDEObject* other);

// The computation method of areas and volumes (value element
// computation_method): 0 "geometric", 1 "algebraic". Reading another word
// keeps the method and makes the relation undefined; the element is read
// (answer 1) either way.
extern const ElementCodec computationMethod;

// The row of a quantity measure and its hooks.
template <const Quantity& Q>
struct QuantityMeasure {
    static bool fits(const PickState&, sDEObject* object) { return hasQuantity(Q, object); }
    static const DEWChar* prompt(const PickState& picks) { return quantityPrompt(Q, picks); }
    static const DEWChar* description(sDEObject* relation) { return quantityDescription(Q, relation); }
    static Computed compute(ConstructionInputs& in) { return computeQuantity(in, Q); }
    static int place(Placement& placement) { return placeQuantityLabel(Q, placement); }
    static int belongsTo(sDEObject* relation, sDEObject* other) { return isSameQuantity(Q, relation, other); }
    static int messages(sDEObject*, int message, void* argument, DEMessageProc) {
        return answerTypeFacet(message, argument, Q.type);
    }

    static constexpr ConstructionRow row() {
        ConstructionRow r(Q.classId);
        r.input(DE_ID_IN_OBJECT, 1, InputKind::Any).fits = &fits;
        r.output(DE_ID_OUT_REAL, 0, DE_ID_REAL);
        r.promptFor = &prompt;
        r.describe = &description;
        int k = 0;
        for (const QuantityName& name : Q.names) {
            if (name.name == nullptr) continue;
            r.otherKeys[k++] = name.prompt;
            r.otherKeys[k++] = name.description;
        }
        r.acceptedEvents = 1921;
        if (Q.withMethod) {
            r.dataSize(sizeof(MethodRep));
            r.element(DE_ID_COMPUTATION_METHOD, offsetof(MethodRep, method), sizeof(MethodRep::method),
                      computationMethod);
        }
        r.compute = &compute;
        r.computeIncomplete = true;
        r.place = &place;
        r.doesBelongTo = &belongsTo;
        r.messages = &messages;
        return r;
    }
};

}  // namespace de::construction

#endif
