// The text class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int text_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerTextClass() {
    return registerBaseClass(DE_ID_TEXT, DE_ID_OBJECT, 0, &text_proc, &baseProc);
}
