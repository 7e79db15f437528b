// The bitmap class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int bitmap_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerBitmapClass() {
    return registerBaseClass(DE_ID_BITMAP, DE_ID_OBJECT, 0, &bitmap_proc, &baseProc);
}
