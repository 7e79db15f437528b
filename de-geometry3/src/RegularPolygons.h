// What the two regular-polygon constructions share: the symbol p/q of the
// polygon (p vertices, each joined to the q-th next) as a data element,
// the name of a polygon kind, the picks of a point of a plane under a ray
// and the hand-over of a drag to a hidden polygon in a plane.
#ifndef OVX_GEOMETRY3_REGULARPOLYGONS_H
#define OVX_GEOMETRY3_REGULARPOLYGONS_H

#include <ovxbase/DELabels.h>

#include "ClassSupport.h"
#include "Construction.h"

struct DEPickList;
struct DEProcessManipulatorInputInfo;

namespace de::rgon {

// The most vertices a polygon may have: one element must not exhaust memory.
constexpr int kMaxVertices = 1000;

// A symbol the constructions take: 3 <= p <= 1000 and 1 <= q <= p / 2.
bool isValidSymbol(const int* symbol);

// The symbol element: {3} at creation, or the creation argument's pair
// (p, q) when it is valid; read and written with the kernel's text form. A
// text that does not parse, or names an invalid symbol, answers 0 and
// keeps the symbol.
extern const ElementCodec symbol;

// The string key naming the kind of polygon ("out_5/2_rgon3_string"), 0
// when it is not interned.
int nameKeyOf(const int* symbol);

// The prototype's symbol (the step's tool member) copied into the symbol of
// a new relation, and the name of its kind given to the step.
void copyPrototypeSymbol(const Placement& placement, int* symbol);
// The name of the prototype's kind given to the step; Continue.
Step nameTheKind(PickState& picks, const int* symbol);

// The pick list of an event when it carries a ray with finite numbers.
const DEPickList* finiteRayOf(const DEProcessInputEventInfo* event);

// The point of the plane under the ray of the list: 1 with the parameter
// set, 0 when there is none (no hit, or a hit behind the eye or beyond the
// depth of 1000), -1 on failure.
int pickPlanePoint(const MKFunctionTable* mk, sMKPlane3* plane, const DEPickList* list,
                   sMKPlaneParameter3* parameter);

// The drag messages of a polygon: process_manipulator_input goes to its
// manipulator, query_manipulator_accepted_events answers 2 (drags);
// construction::kUnhandled for any other message.
int dragMessages(sDEObject* object, int message, void* argument,
                 int (*manipulatorInput)(sDEObject* relation, DEProcessManipulatorInputInfo* pmi));

// The drag end of a manipulator: releases its record and clears it; 1, or
// -1 without a record.
template <class Record, class Release>
int endDrag(DEProcessManipulatorInputInfo* pmi, Release release) {
    auto* record = static_cast<Record*>(pmi->manipulationData);
    if (G3_FAILS(record != 0)) return -1;
    release(record);
    pmi->manipulationData = nullptr;
    return 1;
}

// Marks a plane-form polygon as the hidden delegate of an axis-form drag:
// its drag then only asks for a free vertex point.
void markAxisDelegate(sDEObject* relation);

}  // namespace de::rgon

#endif
