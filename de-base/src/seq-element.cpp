// The seq_element class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int seq_element_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerSeqElementClass() {
    return registerBaseClass(DE_ID_SEQ_ELEMENT, DE_ID_OBJECT, 0, &seq_element_proc, &baseProc);
}
