// The int_sum class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int int_sum_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerIntSumClass() {
    return registerBaseClass(DE_ID_INT_SUM, DE_ID_OBJECT, 0, &int_sum_proc, &baseProc);
}
