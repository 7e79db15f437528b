/*
 * Wires expression instances and free labels to the objects they depend on and computes them at
 * once. Both functions keep the same order: attributes first, then the links made from them, then
 * the scheduled activity update, and last the operate message that produces the result. The caller
 * chooses the objects to connect and, for a label, the owner that holds the new pair.
 */
#include "ExpressionObjects.h"

#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace de {

void linkExpressionInstance(sDEObject* instance, sDEObject* expression, const std::vector<sDEObject*>& inputs,
                            sDEObject* real) {
    DESetAttribute(instance, DE_ID_IN_EXPRESSION, 1, &expression);
    // An empty vector may have no data pointer, so the attribute is cleared instead of set with a
    // count of 0.
    if (inputs.empty())
        DEClearAttribute(instance, DE_ID_IN_OBJECTS);
    else
        DESetAttribute(instance, DE_ID_IN_OBJECTS, static_cast<int>(inputs.size()),
                       const_cast<sDEObject**>(inputs.data()));
    DESetAttribute(instance, DE_ID_OUT_REAL, 1, &real);
    // Inputs dropped since the last wiring are no longer observed.
    DEUnregisterObserverInAllSubjects(instance);
    DEProcessMessage(instance, DE_ID_CREATE_LINKS, nullptr);
    DEScheduleUpdateActivity(instance);
    DEProcessMessage(instance, DE_ID_OPERATE, nullptr);
}

FreeLabel makeFreeLabel(sDEObject* owner, sDEObject* target, sDEObject* view, const DEWChar* markup, double dx,
                        double dy, DEObjectEnumerator* adder) {
    FreeLabel made;
    made.relation = DECreateObject(DE_ID_FREE_LABEL, owner, nullptr);
    // The label is tried only when the relation exists, so the null test on the label covers both
    // failures, and a relation left alone is destroyed.
    made.label = made.relation != nullptr ? DECreateObject(DE_ID_GLABEL, owner, nullptr) : nullptr;
    if (made.label == nullptr) {
        if (made.relation != nullptr) DEDestroyObject(made.relation);
        return FreeLabel{};
    }
    DESetAttribute(made.relation, DE_ID_IN_TARGET, 1, &target);
    DESetAttribute(made.relation, DE_ID_IN_VIEW, 1, &view);
    DESetAttribute(made.relation, DE_ID_OUT_LABEL, 1, &made.label);
    report(adder, made.relation);
    report(adder, made.label);
    DEProcessMessage(made.relation, DE_ID_CREATE_LINKS, nullptr);
    DEScheduleUpdateActivity(made.relation);
    DEProcessMessage(made.relation, DE_ID_OPERATE, nullptr);
    // A null markup leaves the label's text as it is; the offset below is set either way.
    if (sTKHandle* text = getTextHandle(made.label); text != nullptr && markup != nullptr) TKTextParse(text, markup);
    DELabelOffsetInfo offset{dx, dy};
    DEProcessMessage(made.label, DE_ID_SET_LABEL_OFFSET, &offset);
    return made;
}

}  // namespace de
