// The macro_instance class: one use of a macro, which clones the macro's
// members into itself the first time it becomes active.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <new>
#include <vector>

#include "BaseClasses.h"
#include "GuardedProc.h"
#include "RelationSupport.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

// The state record an instance owns.
struct MacroInstanceState {
    sDEObject* instance;
    bool cloned;   // the macro was cloned into the instance
    bool cloning;  // members arriving now are the instance's own clones
};

struct MacroInstanceRep {
    MacroInstanceState* state;
};

MacroInstanceRep* rep(sDEObject* object) {
    return static_cast<MacroInstanceRep*>(DEGetRep(object, DE_ID_MACRO_INSTANCE));
}

void collectId(void* user, void* item) {
    static_cast<std::vector<int>*>(user)->push_back(static_cast<int>(reinterpret_cast<intptr_t>(item)));
}

void collectObject(void* user, void* item) {
    DEInsertObjectInSet(static_cast<sDEObjectSet*>(user), static_cast<sDEObject*>(item));
}

// Visits, in ascending id order, each attribute other than in_macro with its
// macro member and the instance's element 0 (empty attributes are skipped).
// False when an attribute has no macro member of its id.
template <class Visit>
bool walkAttributes(sDEObject* instance, sDEObject* macro, Visit visit) {
    std::vector<int> ids;
    DEObjectEnumerator enumerator{collectId, &ids};
    DEGetAttributeNames(instance, &enumerator);
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        if (id == DE_ID_IN_MACRO) continue;
        sDEObject* member = DEGetMemberByID(macro, id);
        if (member == nullptr) return false;
        sDEObject* element = DEGetAttributeElement(instance, id, 0);
        if (element == nullptr) continue;
        visit(member, element);
    }
    return true;
}

sDEObject* macroOf(sDEObject* instance) {
    sDEObject* macro = attributeObject(instance, DE_ID_IN_MACRO);
    return macro != nullptr && DEIsA(macro, DE_ID_MACRO) > 0 ? macro : nullptr;
}

int createLinks(sDEObject* instance) {
    sDEObject* macro = macroOf(instance);
    if (macro == nullptr) return 0;
    const bool walked = walkAttributes(instance, macro, [&](sDEObject* member, sDEObject* element) {
        if (DEGetObjectStateBits(member, DE_STATE_MACRO_OUT) > 0)
            DERegisterObserverInSubject(instance, element, DE_EVENT_ACTIVITY_CHANGED,
                                        DE_ACTION_UPDATE_ACTIVITY);
    });
    return walked ? 1 : -1;
}

void cloneMacro(sDEObject* instance, MacroInstanceState* state) {
    sDEObject* macro = macroOf(instance);
    if (macro == nullptr) return;
    sDECloneTable* table = DECreateCloneTable();
    if (table == nullptr) return;
    const bool walked = walkAttributes(
        instance, macro, [&](sDEObject* member, sDEObject* element) { DESetClone(table, member, element); });
    if (walked) {
        if (sDEObjectSet* set = DECreateObjectSet()) {
            DEObjectEnumerator enumerator{collectObject, set};
            DEGetMembersMatchingClass(macro, 0, &enumerator);
            state->cloning = true;
            if (DECloneObjects(set, table, instance, 1) >= 0) state->cloned = true;
            state->cloning = false;
            DEDestroyObjectSet(set);
        }
    }
    DEDestroyCloneTable(table);
}

// An instance read from a document already holds its members: it counts as
// cloned.
bool hasMembers(sDEObject* instance) {
    DEObjectEnumerator none{nullptr, nullptr};
    return DEGetMembersMatchingClass(instance, 0, &none) > 0;
}

int macro_instance_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    MacroInstanceRep* data = rep(object);
    if (data == nullptr) return -1;
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            data->state = new (std::nothrow) MacroInstanceState{object, false, false};
            if (data->state == nullptr) return -1;
            return baseProc(object, message, argument);
        case DE_ID_NOTIFY_DESTRUCTION: {
            const int answer = baseProc(object, message, argument);
            delete data->state;
            data->state = nullptr;
            return answer;
        }
        case DE_ID_CREATE_LINKS: {
            const int answer = createLinks(object);
            if (answer < 0) return -1;
            return baseProc(object, message, argument);
        }
        case DE_ID_NOTIFY_ACTIVITY_CHANGED:
            if (data->state != nullptr && !data->state->cloned &&
                DEGetObjectStateBits(object, DE_STATE_ACTIVE) > 0) {
                if (hasMembers(object))
                    data->state->cloned = true;
                else
                    cloneMacro(object, data->state);
            }
            return 0;
        case DE_ID_NOTIFY_MEMBER_ADDED:
            if (data->state != nullptr && !data->state->cloning) {
                if (!data->state->cloned && DEGetObjectStateBits(object, DE_STATE_ACTIVE) == 0) {
                    // Members arriving before the first activation are those a
                    // document holds: the instance was cloned when it was saved.
                    data->state->cloned = true;
                } else {
                    DESetObjectStateBits(object, DE_STATE_INACTIVABLE | DE_STATE_ACTIVE,
                                         DE_STATE_INACTIVABLE);
                    std::cerr << "Member added in macro instance" << std::endl;
                }
            }
            return baseProc(object, message, argument);
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE:
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

int registerMacroInstanceClass() {
    return registerBaseClass(DE_ID_MACRO_INSTANCE, DE_ID_OBJECT, sizeof(MacroInstanceRep),
                             &guardedProc<&macro_instance_proc>, &baseProc);
}

}  // namespace de
