// The if relation: points its ref at one of three objects by a condition.
#include "BaseClasses.h"
#include "GuardedProc.h"
#include "RelationSupport.h"

namespace de {

namespace {

// Selects one of three input objects and makes it the target of the output ref. if_proc leaves
// message handling to relationProc, which gets the attributes, their sizes and operate as the
// computing step. baseProc stays null until registration passes its address on.
DEMessageProc baseProc = nullptr;

int operate(sDEObject* relation) {
    // The ref itself, not what it stands for.
    sDEObject* out = DEGetAttributeElement(relation, DE_ID_OUT_REF, 0);
    if (out == nullptr || DEIsA(out, DE_ID_REF) <= 0) return 0;
    // Stays selected when no defined condition is found, so a missing and an undefined condition
    // act alike.
    int selected = DE_ID_IN_UNDEF_OBJECT;
    if (sDEObject* condition = DELookupAttributeElement(relation, DE_ID_IN_CONDITION, 0, 1, DE_ID_BOOL)) {
        int value = 0;
        if (DEProcessMessage(condition, DE_ID_GET_BOOL_VALUE, &value) < 0) return -1;
        selected = value != 0 ? DE_ID_IN_TRUE_OBJECT : DE_ID_IN_FALSE_OBJECT;
    }
    sDEObject* target = DEGetAttributeElement(relation, selected, 0);
    // An empty selected attribute clears the target, otherwise the ref would keep pointing at the
    // object of an earlier run.
    if (target != nullptr)
        DESetAttribute(out, DE_ID_TARGET, 1, &target);
    else
        DEClearAttribute(out, DE_ID_TARGET);
    return 0;
}

int if_proc(sDEObject* object, int message, void* argument) {
    return relationProc(
        baseProc, object, message, argument, DE_ID_OUT_REF,
        {DE_ID_IN_CONDITION, DE_ID_IN_TRUE_OBJECT, DE_ID_IN_FALSE_OBJECT, DE_ID_IN_UNDEF_OBJECT},
        {{DE_ID_IN_CONDITION, 1},
         {DE_ID_IN_TRUE_OBJECT, 1},
         {DE_ID_IN_FALSE_OBJECT, 1},
         {DE_ID_IN_UNDEF_OBJECT, 1},
         {DE_ID_OUT_REF, 1}},
        &operate);
}

}  // namespace

int registerIfClass() {
    return registerBaseClass(DE_ID_IF, DE_ID_OBJECT, 0, &guardedProc<&if_proc>, &baseProc);
}

}  // namespace de
