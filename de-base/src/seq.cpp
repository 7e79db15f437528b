// The seq class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int seq_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerSeqClass() {
    return registerBaseClass(DE_ID_SEQ, DE_ID_OBJECT, 0, &seq_proc, &baseProc);
}
