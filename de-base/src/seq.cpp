// The seq class: a sequence of the objects of its elements attribute. It is
// defined from creation, observes its elements and passes their value
// changes on to its own observers.
#include <ovxbase/DEHelpers.h>

#include "BaseClasses.h"
#include "BaseSupport.h"

namespace {

// Implements a class whose value is just its list of elements. While links are created the object
// subscribes to the value changes of its elements; such a change comes back as a notification,
// which seq_proc turns into a change of the object itself. What it does not finish goes on to
// baseProc, whose address registration passes along, so the class must be registered before it
// receives messages.
DEMessageProc baseProc = nullptr;

// Compares by pointer identity, so the caller rules out a null candidate before asking.
bool isElement(sDEObject* object, sDEObject* candidate) {
    int count = DEGetAttributeSize(object, DE_ID_ELEMENTS);
    for (int i = 0; i < count; ++i)
        if (DEGetAttributeElement(object, DE_ID_ELEMENTS, i) == candidate) return true;
    return false;
}

int seq_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            de::setDefined(object, true);
            break;
        case DE_ID_CREATE_LINKS: {
            int count = DEGetAttributeSize(object, DE_ID_ELEMENTS);
            for (int i = 0; i < count; ++i)
                if (sDEObject* element = DEGetAttributeElement(object, DE_ID_ELEMENTS, i))
                    DERegisterObserverInSubject(object, element, DE_EVENT_VALUE_CHANGED, DE_ACTION_NOTIFY);
            break;
        }
        case DE_ID_NOTIFY_SUBJECT_VALUE_CHANGED:
            // A change of some other subject falls through to the base class; a change of an
            // element ends here.
            if (argument != nullptr && isElement(object, static_cast<sDEObject*>(argument))) {
                de::notifyValueChanged(object);
                return 0;
            }
            break;
        case DE_ID_NOTIFY_ACTIVITY_CHANGED: {
            int count = DEGetAttributeSize(object, DE_ID_ELEMENTS);
            for (int i = 0; i < count; ++i)
                if (sDEObject* element = DEGetAttributeElement(object, DE_ID_ELEMENTS, i))
                    DEUpdatePrimitiveActivity(element);
            break;
        }
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            // Only elements is accepted here; the base class decides on other attributes.
            if (info != nullptr && info->attributeId == DE_ID_ELEMENTS) return 1;
            break;
        }
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerSeqClass() {
    return registerBaseClass(DE_ID_SEQ, DE_ID_OBJECT, 0, &seq_proc, &baseProc);
}
