// The toolset class: a group of tools in a tool bar. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int toolset_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_toolset() {
    return registerInterfaceClass(DE_ID_TOOLSET, DE_ID_OBJECT, 0, &toolset_proc, &baseProc, u"toolset.cpp", __LINE__);
}
