// The label_relation class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int label_relation_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerLabelRelationClass() {
    return registerBaseClass(DE_ID_LABEL_RELATION, DE_ID_OBJECT, 0, &label_relation_proc, &baseProc);
}
