// The ref class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int ref_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerRefClass() {
    return registerBaseClass(DE_ID_REF, DE_ID_OBJECT, 0, &ref_proc, &baseProc);
}
