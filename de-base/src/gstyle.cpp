// The gstyle class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int gstyle_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerGstyleClass() {
    return registerBaseClass(DE_ID_GSTYLE, DE_ID_GOBJECT, 0, &gstyle_proc, &baseProc);
}
