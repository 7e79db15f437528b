// The macro class: the container of a recorded construction.
#include "BaseClasses.h"
#include "GuardedProc.h"

namespace de {

namespace {

DEMessageProc baseProc = nullptr;

int macro_proc(sDEObject* object, int message, void* argument) {
    if (object != nullptr && message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    return baseProc(object, message, argument);
}

}  // namespace

int registerMacroClass() {
    return registerBaseClass(DE_ID_MACRO, DE_ID_OBJECT, 0, &guardedProc<&macro_proc>, &baseProc);
}

}  // namespace de
