// The ref class: stands for the object of its target attribute. It observes
// that object and passes its value changes on to its own observers.
#include <ovxbase/DEHelpers.h>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"

namespace {

DEMessageProc baseProc = nullptr;

int dispatch(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    int answer = 0;
    if (de::handleTargetLinks(object, message, argument, answer)) return answer;
    switch (message) {
        case DE_ID_GET_TARGET: {
            if (argument == nullptr) return -1;
            sDEObject* target = DEGetAttributeElement(object, DE_ID_TARGET, 0);
            *static_cast<sDEObject**>(argument) = target;
            return target != nullptr ? 1 : 0;
        }
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            if (info != nullptr && info->attributeId == DE_ID_TARGET) return info->size == 1 ? 1 : 0;
            break;
        }
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerRefClass() {
    return registerBaseClass(DE_ID_REF, DE_ID_OBJECT, 0, &de::guardedProc<dispatch>, &baseProc);
}
