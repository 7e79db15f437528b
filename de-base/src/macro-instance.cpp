// The macro_instance class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int macro_instance_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerMacroInstanceClass() {
    return registerBaseClass(DE_ID_MACRO_INSTANCE, DE_ID_OBJECT, 0, &macro_instance_proc, &baseProc);
}
