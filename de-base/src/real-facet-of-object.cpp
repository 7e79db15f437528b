// The real_facet_of_object class. Until it is built, every message goes to its base class.
#include "BaseClasses.h"

namespace {

DEMessageProc baseProc = nullptr;

int real_facet_of_object_proc(sDEObject* object, int message, void* argument) {
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerRealFacetOfObjectClass() {
    return registerBaseClass(DE_ID_REAL_FACET_OF_OBJECT, DE_ID_OBJECT, 0, &real_facet_of_object_proc, &baseProc);
}
