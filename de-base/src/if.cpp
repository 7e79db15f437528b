// The if class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int if_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerIfClass() {
    return registerBaseClass(DE_ID_IF, DE_ID_OBJECT, 0, &if_proc, &baseProc);
}
