// The view class: the base class of the views placed on pages. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int view_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_view() {
    return registerInterfaceClass(DE_ID_VIEW, DE_ID_OBJECT, 0, &view_proc, &baseProc, u"view.cpp", __LINE__);
}
