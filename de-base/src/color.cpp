// The color class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int color_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerColorClass() {
    return registerBaseClass(DE_ID_COLOR, DE_ID_OBJECT, 0, &color_proc, &baseProc);
}
