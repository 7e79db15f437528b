// The bool class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int bool_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerBoolClass() {
    return registerBaseClass(DE_ID_BOOL, DE_ID_OBJECT, 0, &bool_proc, &baseProc);
}
