// The implicit_tool class: turns an implicit object the document made for a
// pick (a point on a curve, an intersection point) into an object of the
// figure. Its members are prototypes whose classes say which implicit
// objects it takes.
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <algorithm>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace {

DEMessageProc baseProc = nullptr;

constexpr int kAcceptedEvents = 897;
// A pick whose implicit object was replaced by an existing double.
constexpr int kKindExistingDouble = 29;

// The pick list of the event names o as an existing double.
bool pickedAsExistingDouble(const DEProcessConstructorInputInfo* pci, sDEObject* o) {
    const DEPickList* picks = pci->event != nullptr ? pci->event->picks : nullptr;
    if (picks == nullptr || picks->items == nullptr) return false;
    const int count = std::min(picks->count, picks->capacity);
    for (int i = 0; i < count; ++i)
        if (picks->items[i].kind == kKindExistingDouble && picks->items[i].implicit[0] == o) return true;
    return false;
}

// A prototype member of the candidate's class that takes it, or of the class
// of its controlling relation.
bool takenByAMember(sDEObject* tool, sDEObject* o) {
    const int objectClass = DEGetClass(o);
    sDEObject* relation = DEGetControllingRelation(o);
    const int relationClass = relation != nullptr ? DEGetClass(relation) : 0;
    for (sDEObject* member : de::membersOfClass(tool, 0)) {
        const int memberClass = DEGetClass(member);
        if (memberClass == objectClass && DEProcessMessage(member, DE_ID_CHECK_SUBTYPE, &o) > 0) return true;
        if (relationClass != 0 && memberClass == relationClass) return true;
    }
    return false;
}

int constructorInput(sDEObject* tool, DEProcessConstructorInputInfo* pci) {
    if (pci == nullptr) return -1;
    pci->prompt = DEGetStringIndex(u"implicit_object_string", 1);
    if (pci->nInput <= 0) return 1;
    if (pci->nInput > 1 || pci->input == nullptr || pci->input[0] == nullptr) return 0;
    sDEObject* o = pci->input[0];
    const bool existing = DEGetID(o) != 0;
    if (existing) {
        if (!pickedAsExistingDouble(pci, o)) return 0;
        pci->prompt = DEGetStringIndex(u"existing_implicit_object_string", 1);
    }
    if (!takenByAMember(tool, o)) return 0;
    if (existing) de::report(pci->coincidentAdder, o);
    return 2;
}

int implicit_tool_proc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return kAcceptedEvents;
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT:
            return constructorInput(object, static_cast<DEProcessConstructorInputInfo*>(argument));
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

bool de::register_implicit_tool() {
    return registerInterfaceClass(DE_ID_IMPLICIT_TOOL, DE_ID_TOOL, 0, &implicit_tool_proc, &baseProc,
                                  u"implicit-tool.cpp", __LINE__);
}
