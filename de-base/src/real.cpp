// The real class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int real_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerRealClass() {
    return registerBaseClass(DE_ID_REAL, DE_ID_OBJECT, 0, &real_proc, &baseProc);
}
