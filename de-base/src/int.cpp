// The int class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int int_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerIntClass() {
    return registerBaseClass(DE_ID_INT, DE_ID_OBJECT, 0, &int_proc, &baseProc);
}
