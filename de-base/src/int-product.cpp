// The int_product class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int int_product_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerIntProductClass() {
    return registerBaseClass(DE_ID_INT_PRODUCT, DE_ID_OBJECT, 0, &int_product_proc, &baseProc);
}
