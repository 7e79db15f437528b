// The clipboard class: the engine clipboard. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int clipboard_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_clipboard() {
    return registerInterfaceClass(DE_ID_CLIPBOARD, DE_ID_OBJECT, 0, &clipboard_proc, &baseProc, u"clipboard.cpp", __LINE__);
}
