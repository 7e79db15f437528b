// The string class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int string_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerStringClass() {
    return registerBaseClass(DE_ID_STRING, DE_ID_OBJECT, 0, &string_proc, &baseProc);
}
