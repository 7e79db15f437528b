// The expression_instance class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int expression_instance_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerExpressionInstanceClass() {
    return registerBaseClass(DE_ID_EXPRESSION_INSTANCE, DE_ID_OBJECT, 0, &expression_instance_proc, &baseProc);
}
