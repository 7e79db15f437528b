// The free_label class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int free_label_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerFreeLabelClass() {
    return registerBaseClass(DE_ID_FREE_LABEL, DE_ID_LABEL_RELATION, 0, &free_label_proc, &baseProc);
}
