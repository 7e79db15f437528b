// The toolbar class: a tool bar. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int toolbar_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_toolbar() {
    return registerInterfaceClass(DE_ID_TOOLBAR, DE_ID_OBJECT, 0, &toolbar_proc, &baseProc, u"toolbar.cpp", __LINE__);
}
