// The int_lt class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int int_lt_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerIntLtClass() {
    return registerBaseClass(DE_ID_INT_LT, DE_ID_OBJECT, 0, &int_lt_proc, &baseProc);
}
