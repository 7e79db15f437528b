// The int_lt relation: whether the first of two ints is below the second.
#include "BaseClasses.h"
#include "GuardedProc.h"
#include "RelationSupport.h"

namespace de {

namespace {

// Compares two ints and writes the answer to a bool, which becomes undefined when an input is
// missing or undefined. relationProc drives operate through int_lt_proc, and baseProc is null
// until registration hands out its address.
DEMessageProc baseProc = nullptr;

int operate(sDEObject* relation) {
    sDEObject* out = DELookupAttributeElement(relation, DE_ID_OUT_BOOL, 0, 0, DE_ID_BOOL);
    if (out == nullptr) return 0;
    // Any size other than 2 counts as missing input, so a half-filled list gives an undefined
    // result instead of an error.
    sDEObject* first = DEGetAttributeSize(relation, DE_ID_IN_INTS) == 2
                           ? DELookupAttributeElement(relation, DE_ID_IN_INTS, 0, 1, DE_ID_INT)
                           : nullptr;
    sDEObject* second = first ? DELookupAttributeElement(relation, DE_ID_IN_INTS, 1, 1, DE_ID_INT) : nullptr;
    if (first == nullptr || second == nullptr) {
        setDefinedAndNotify(out, false);
        return 0;
    }
    int a = 0;
    int b = 0;
    // A failed query leaves before the output is touched, so its old value and state remain.
    if (DEProcessMessage(first, DE_ID_GET_INT_VALUE, &a) < 0 ||
        DEProcessMessage(second, DE_ID_GET_INT_VALUE, &b) < 0)
        return -1;
    int less = a < b ? 1 : 0;
    DEProcessMessage(out, DE_ID_SET_BOOL_VALUE, &less);
    setDefinedAndNotify(out, true);
    return 0;
}

int int_lt_proc(sDEObject* object, int message, void* argument) {
    return relationProc(baseProc, object, message, argument, DE_ID_OUT_BOOL, {DE_ID_IN_INTS},
                        {{DE_ID_IN_INTS, 2}, {DE_ID_OUT_BOOL, 1}}, &operate);
}

}  // namespace

int registerIntLtClass() {
    return registerBaseClass(DE_ID_INT_LT, DE_ID_OBJECT, 0, &guardedProc<&int_lt_proc>, &baseProc);
}

}  // namespace de
