// The glabel class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int glabel_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerGlabelClass() {
    return registerBaseClass(DE_ID_GLABEL, DE_ID_GOBJECT, 0, &glabel_proc, &baseProc);
}
