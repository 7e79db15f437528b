// The seq_element class: stands for element number index of the sequence of
// its target attribute. It observes the sequence and passes its value
// changes on to its own observers.
#include <ovxbase/DEHelpers.h>

#include "BaseClasses.h"
#include "BaseSupport.h"
#include "GuardedProc.h"

namespace {

DEMessageProc baseProc = nullptr;

// The target is dereferenced first, so it may also be an object that stands for a sequence.
// Anything that is not a sequence in the end counts as no target.
sDEObject* targetOf(sDEObject* object) {
    sDEObject* sequence = DEDereference(DEGetAttributeElement(object, DE_ID_TARGET, 0));
    return DEIsA(sequence, DE_ID_SEQ) == 1 ? sequence : nullptr;
}

// The result is cleared first, so every answer of 0 leaves null in it.
int getTarget(sDEObject* object, sDEObject** result) {
    *result = nullptr;
    sDEObject* sequence = targetOf(object);
    sDEObject* index = DELookupAttributeElement(object, DE_ID_INDEX, 0, 1, DE_ID_INT);
    int position = -1;
    if (sequence == nullptr || index == nullptr ||
        DEProcessMessage(index, DE_ID_GET_INT_VALUE, &position) < 0)
        return 0;
    // The index counts from zero: a sequence of three accepts 0 to 2. It is checked on each
    // request, because the index and the size may have changed since the last one.
    if (position < 0 || position >= DEGetAttributeSize(sequence, DE_ID_ELEMENTS)) return 0;
    *result = DEGetAttributeElement(sequence, DE_ID_ELEMENTS, position);
    return *result != nullptr ? 1 : 0;
}

int dispatch(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    int answer = 0;
    // Target link messages are tried first. The answer counts only when the helper reports the
    // message as handled.
    if (de::handleTargetLinks(object, message, argument, answer)) return answer;
    switch (message) {
        case DE_ID_GET_TARGET:
            if (argument == nullptr) return -1;
            return getTarget(object, static_cast<sDEObject**>(argument));
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
            // Target and index each take exactly one element; other attributes are left to the
            // base procedure.
            if (info != nullptr && (info->attributeId == DE_ID_TARGET || info->attributeId == DE_ID_INDEX))
                return info->size == 1 ? 1 : 0;
            break;
        }
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

int de::registerSeqElementClass() {
    return registerBaseClass(DE_ID_SEQ_ELEMENT, DE_ID_OBJECT, 0, &de::guardedProc<dispatch>, &baseProc);
}
