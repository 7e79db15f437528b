// The redefinition_tool class: redefines a constructed point as another
// object of its class, which the point then follows. The tool only proposes
// the redefinition (a copy relation from the new definition to the point,
// the point's relation taken out of operation); the document completes it.
#include <ovxbase/DEHelpers.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace {

DEMessageProc baseProc = nullptr;

constexpr int kAcceptedEvents = 1985;

// Kinds of pick naming an object as itself: any other kind offers an object
// the document made for the pick.
bool namesObjectItself(int kind) {
    return kind == 1 || kind == 2 || kind == 12 || kind == 20 || kind == 21 || kind == 28 || kind == 29;
}

// The pick being offered, or null when the call comes without one.
const DEPickInfo* offeredPick(const DEProcessConstructorInputInfo* pci) {
    const DEPickList* picks = pci->event != nullptr ? pci->event->picks : nullptr;
    if (picks == nullptr || picks->items == nullptr || pci->pickIndex < 0) return nullptr;
    if (pci->pickIndex >= picks->count || pci->pickIndex >= picks->capacity) return nullptr;
    return &picks->items[pci->pickIndex];
}

bool eventHasPicks(const DEProcessConstructorInputInfo* pci) {
    const DEPickList* picks = pci->event != nullptr ? pci->event->picks : nullptr;
    return picks != nullptr && picks->items != nullptr && picks->count > 0 && picks->capacity > 0;
}

// The point to redefine: a point3 defined by a relation, picked as itself.
int firstInput(DEProcessConstructorInputInfo* pci, sDEObject* redefined) {
    const DEPickInfo* pick = offeredPick(pci);
    if (DEIsA(redefined, DE_ID_POINT3) <= 0 || DEGetControllingRelation(redefined) == nullptr ||
        pick == nullptr || !namesObjectItself(pick->kind))
        return 0;
    pci->prompt = DEGetStringIndex(u"redef_x_string", 1);
    return 1;
}

// The new definition: an object of the same class that does not depend on
// the redefined one, made for the pick or defined by a relation.
int secondInput(DEProcessConstructorInputInfo* pci, sDEObject* redefined, sDEObject* definition) {
    sDEObject* relation = DEGetControllingRelation(redefined);
    const DEPickInfo* pick = offeredPick(pci);
    const bool madeForThePick = pick != nullptr && !namesObjectItself(pick->kind);
    if (definition == redefined || DEGetClass(definition) != DEGetClass(redefined) || relation == nullptr ||
        !eventHasPicks(pci) || !(madeForThePick || DEGetControllingRelation(definition) != nullptr) ||
        de::dependsOn(definition, redefined))
        return 0;
    sDEObject* copy = DECreateObject(DE_ID_OBJECT_COPY_OF_OBJECT, pci->owner, nullptr);
    if (copy == nullptr) return -1;
    DESetObjectStateBits(relation, DE_STATE_NO_OPERATE, DE_STATE_NO_OPERATE);
    de::report(pci->suspendedAdder, relation);
    sDEObject* pair[2] = {redefined, definition};
    DEProcessMessage(copy, DE_ID_SET_IO_ATTRIBUTES, pair);
    de::report(pci->adder, copy);
    pci->prompt = DEGetStringIndex(u"redef_to_x_string", 1);
    return 2;
}

int constructorInput(DEProcessConstructorInputInfo* pci) {
    if (pci == nullptr) return -1;
    pci->prompt = 0;
    if (pci->nInput != 1 && pci->nInput != 2) return 0;
    if (pci->input == nullptr) return -1;
    sDEObject* redefined = DEDereference(pci->input[0]);
    if (redefined == nullptr) return -1;
    if (pci->nInput == 1) return firstInput(pci, redefined);
    sDEObject* definition = DEDereference(pci->input[1]);
    if (definition == nullptr) return -1;
    return secondInput(pci, redefined, definition);
}

int redefinition_tool_proc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 0;
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return kAcceptedEvents;
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT:
            return constructorInput(static_cast<DEProcessConstructorInputInfo*>(argument));
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

bool de::register_redefinition_tool() {
    return registerInterfaceClass(DE_ID_REDEFINITION_TOOL, DE_ID_TOOL, 0, &redefinition_tool_proc, &baseProc,
                                  u"redefinition-tool.cpp", __LINE__);
}
