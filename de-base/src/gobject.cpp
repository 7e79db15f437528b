// The gobject class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int gobject_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerGobjectClass() {
    return registerBaseClass(DE_ID_GOBJECT, DE_ID_OBJECT, 0, &gobject_proc, &baseProc);
}
