// The print class: a print job by tiles. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int print_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_print() {
    return registerInterfaceClass(DE_ID_PRINT, DE_ID_OBJECT, 0, &print_proc, &baseProc, u"print.cpp", __LINE__);
}
