// The tview class: a text view. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int tview_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_tview() {
    return registerInterfaceClass(DE_ID_TVIEW, DE_ID_VIEW, 0, &tview_proc, &baseProc, u"tview.cpp", __LINE__);
}
