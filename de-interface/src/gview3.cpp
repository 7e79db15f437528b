// The gview3 class: a 3D view of the figure. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int gview3_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_gview3() {
    return registerInterfaceClass(DE_ID_GVIEW3, DE_ID_VIEW, 0, &gview3_proc, &baseProc, u"gview3.cpp", __LINE__);
}
