// What the measures share: the state and units of the real they write, the
// value label made with them, their incidence rule and their type facet.
#ifndef OVX_GEOMETRY3_MEASURECONSTRUCTIONS_H
#define OVX_GEOMETRY3_MEASURECONSTRUCTIONS_H

#include <ovxbase/DEValues.h>

#include "Construction.h"

namespace de::construction {

// The state of a real: 0 it exists, 1 infinite, 2 undefined.
constexpr int kRealExists = 0;
constexpr int kRealInfinite = 1;
constexpr int kRealUndefined = 2;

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
    int query;  // query_..._target
    // Sends the compute message with the method and the real; its answer.
    int (*ask)(sDEObject* object, int method, sMKReal* real);
    DERealUnitsValueInfo units;
    const DEWChar* type;      // the "type" facet
    const DEWChar* labelKey;  // the value label's string
    QuantityName names[kMaxQuantityNames];
};

// The object's name of the quantity (the default when it writes none or
// one not in the table); null when it has no such quantity.
const QuantityName* quantityNameOf(const Quantity& quantity, sDEObject* object);
// The computation: the state of the real by the object's answer.
Computed computeQuantity(ConstructionInputs& in, const Quantity& quantity, int method);
// The role test, prompt, description, label and messages of such a measure.
bool hasQuantity(const Quantity& quantity, sDEObject* object);
const DEWChar* quantityPrompt(const Quantity& quantity, const PickState& picks);
const DEWChar* quantityDescription(const Quantity& quantity, sDEObject* relation);
int placeQuantityLabel(const Quantity& quantity, Placement& placement);
int quantityMessages(const Quantity& quantity, int message, void* argument);

// The computation method of areas and volumes (value element
// computation_method): 0 "geometric", 1 "algebraic". Reading another word
// keeps the method, makes the relation undefined and answers 0.
extern const ElementCodec computationMethod;

}  // namespace de::construction

#endif
