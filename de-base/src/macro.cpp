// The macro class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int macro_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerMacroClass() {
    return registerBaseClass(DE_ID_MACRO, DE_ID_OBJECT, 0, &macro_proc, &baseProc);
}
