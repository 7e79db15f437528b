// The menu class: a node of a menu tree. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int menu_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_menu() {
    return registerInterfaceClass(DE_ID_MENU, DE_ID_OBJECT, 0, &menu_proc, &baseProc, u"menu.cpp", __LINE__);
}
