// Constructor input shared by the measures: the pick entry test and the
// label that shows a construction's value.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabelPlacement.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <string>

#include "ClassSupport.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

void add(DEObjectEnumerator* adder, sDEObject* object) {
    if (adder != nullptr && adder->callback != nullptr) adder->callback(adder->user, object);
}

}  // namespace

// Compares the object of the pick entry at pickIndex with that entry's first implicit object.
// False is also the answer for a missing event or pick list and for an index outside 0 to count -
// 1, so false alone does not prove that the two are the same.
bool pickEntryObjectsDiffer(const DEProcessConstructorInputInfo* pci) {
    const DEProcessInputEventInfo* ev = pci != nullptr ? pci->event : nullptr;
    if (G3_FAILS(ev != 0)) return false;
    const DEPickList* pv = ev->picks;
    if (G3_FAILS(pv != 0)) return false;
    const int ix = pci->pickIndex;
    if (G3_FAILS((ix >= 0) && (ix < pv->count)) || pv->items == nullptr) return false;
    return pv->items[ix].object != pv->items[ix].implicit[0];
}

// Works in two stages: everything up to the class lookup only checks the input, and objects are
// created after that. The caller must already have set the inputs and outputs of info.relation,
// because it is operated here.
bool createValueLabel(const ValueLabelInfo& info, DEProcessConstructorInputInfo* pci) {
    if (G3_FAILS(pci != 0)) return false;
    DEProcessInputEventInfo* event = pci->event;
    if (G3_FAILS(event != 0)) return false;
    DEBoxHierarchy* box = event->box;
    if (G3_FAILS(box != 0)) return false;
    sDEObject* view = box->object;
    const int viewClass = DEGetStringIndex(u"gview3", 0);
    if (G3_FAILS(view != 0) || viewClass <= 0 || DEIsA(view, viewClass) != 1) return false;
    DEPickList* pv = event->picks;
    if (G3_FAILS(pv != 0)) return false;
    // The anchor itself names the relation class for its labels; without an anchor the label is a
    // free one. An answer of 0 or less ends the call before anything is created.
    const int labelRelationClassID =
        info.anchor != nullptr ? DEProcessMessage(info.anchor, DE_ID_GET_LABEL_RELATION_CLASS, nullptr)
                               : DE_ID_FREE_LABEL;
    if (G3_FAILS(labelRelationClassID > 0)) return false;
    // The measure is linked and operated first, so that it has been computed before the label
    // relation that targets its output operates.
    DEProcessMessage(info.relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(info.relation, DE_ID_OPERATE, nullptr);

    sDEObject* lr = DECreateObject(labelRelationClassID, pci->owner, nullptr);
    sDEObject* lo = DECreateObject(DE_ID_GLABEL, pci->owner, nullptr);
    // Neither object has gone to the adder yet, so if just one was created it must be destroyed
    // here.
    if (G3_FAILS(lr != 0 && lo != 0)) {
        if (lr) DEDestroyObject(lr);
        if (lo) DEDestroyObject(lo);
        return false;
    }
    sDEObject* anchor = info.anchor;
    if (anchor != nullptr)
        DESetAttribute(lr, DE_ID_IN_OBJECT, 1, &anchor);
    else
        DESetAttribute(lr, DE_ID_IN_VIEW, 1, &view);
    sDEObject* target = info.target;
    DESetAttribute(lr, DE_ID_IN_TARGET, 1, &target);
    DESetAttribute(lr, DE_ID_OUT_LABEL, 1, &lo);
    // Once handed to the adder, the two objects are no longer destroyed here, and the later false
    // returns leave them as they are.
    add(pci->adder, lr);
    add(pci->adder, lo);

    DEProcessMessage(lr, DE_ID_MOVE_LABEL_ANCHOR, pv);
    DEProcessMessage(lr, DE_ID_CREATE_LINKS, nullptr);
    if (DEProcessMessage(lr, DE_ID_OPERATE, nullptr) < 0) return false;
    // Only a free label takes its offset from the event.
    if (anchor == nullptr) {
        DELabelOffsetInfo offset{0.0, 0.0};
        pinnedLabelOffsetAt(event, &offset.dx, &offset.dy);
        DEProcessMessage(lo, DE_ID_SET_LABEL_OFFSET, &offset);
    }
    sTKHandle* text = getTextHandle(lo);
    if (text == nullptr) return false;
    std::u16string markup;
    sDEObject* member = DEGetMemberByID(pci->owner, info.stringId);
    // The assignment also replaces whatever a failed append may have left in markup.
    if (member == nullptr || !appendStringValue(member, markup))
        markup = u"<zkobject index=0 facet=x></zkobject>";
    TKTextParse(text, markup.c_str());
    return true;
}

// The first input serves twice, as the measured object and as the label's anchor. False can also
// come from the label step, when the measure and its real have already gone to the adder.
bool createMeasureWithLabel(DEProcessConstructorInputInfo* pci, int measureClass, int stringId) {
    if (G3_FAILS(pci != 0) || pci->nInput < 1 || pci->input == nullptr) return false;
    sDEObject* relation = DECreateObject(measureClass, pci->owner, nullptr);
    sDEObject* real = DECreateObject(DE_ID_REAL, pci->owner, nullptr);
    if (relation == nullptr || real == nullptr) {
        if (relation) DEDestroyObject(relation);
        if (real) DEDestroyObject(real);
        return false;
    }
    sDEObject* measured = pci->input[0];
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &measured);
    DESetAttribute(relation, DE_ID_OUT_REAL, 1, &real);
    add(pci->adder, relation);
    add(pci->adder, real);
    return createValueLabel({relation, real, measured, stringId}, pci);
}

}  // namespace de
