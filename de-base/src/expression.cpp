// The expression class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int expression_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerExpressionClass() {
    return registerBaseClass(DE_ID_EXPRESSION, DE_ID_OBJECT, 0, &expression_proc, &baseProc);
}
