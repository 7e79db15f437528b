// The object_copy_of_object class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int object_copy_of_object_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerObjectCopyOfObjectClass() {
    return registerBaseClass(DE_ID_OBJECT_COPY_OF_OBJECT, DE_ID_OBJECT, 0, &object_copy_of_object_proc, &baseProc);
}
