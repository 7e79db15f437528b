// The gnetview3 class: a view of a polyhedron net. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int gnetview3_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_gnetview3() {
    return registerInterfaceClass(DE_ID_GNETVIEW3, DE_ID_VIEW, 0, &gnetview3_proc, &baseProc, u"gnetview3.cpp", __LINE__);
}
