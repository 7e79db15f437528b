// The size_handle class: a handle that resizes a view on its page. Until its behaviour is built, every
// message goes to its base class.
#include "InterfaceClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int size_handle_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_size_handle() {
    return registerInterfaceClass(DE_ID_SIZE_HANDLE, DE_ID_OBJECT, 0, &size_handle_proc, &baseProc, u"size-handle.cpp", __LINE__);
}
