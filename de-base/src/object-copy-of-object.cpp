// The object_copy_of_object relation: copies the value of one object into
// another, which keeps its own state.
#include "BaseClasses.h"
#include "GuardedProc.h"
#include "RelationSupport.h"

namespace de {

namespace {

// Registration receives the address of this pointer, and each fallback path below calls through
// it, so the class has to be registered before its procedure gets a message.
DEMessageProc baseProc = nullptr;

// The state bits a copy keeps: everything an object may set.
constexpr unsigned kKeptState = 0x1F1F7Fu;

int operate(sDEObject* relation) {
    sDEObject* out = attributeObject(relation, DE_ID_OUT_OBJECT);
    if (out == nullptr) return baseProc(relation, DE_ID_OPERATE, nullptr);
    // The lookup asks for the class of the output, because the copy message below goes to the
    // output and needs an input whose data it can read.
    sDEObject* input = DELookupAttributeElement(relation, DE_ID_IN_OBJECT, 0, 1, DEGetClass(out));
    if (input != nullptr) {
        // Copying may overwrite state bits of the output, so they are saved before the copy and
        // written back after it. Reading them later would save the copied bits instead.
        const int state = DEGetObjectStateBits(out, kKeptState);
        const int copied = DEProcessMessage(out, DE_ID_COPY_VALUE, input);
        DESetObjectStateBits(out, kKeptState, static_cast<unsigned>(state));
        // Set after the restore, so that the result of this copy decides the bit and not the saved
        // state: an answer of 0 or 1 gives defined, -1 gives undefined.
        DESetObjectStateBits(out, DE_STATE_DEFINED, copied >= 0 ? DE_STATE_DEFINED : 0u);
    } else {
        DESetObjectStateBits(out, DE_STATE_DEFINED, 0u);
    }
    // Sent on both paths, so observers also hear that the output lost its value when there is no
    // input.
    DENotifyObservers(out, DE_EVENT_VALUE_CHANGED);
    return baseProc(relation, DE_ID_OPERATE, nullptr);
}

int getObjectsOn(sDEObject* relation, DEGetObjectsOnInfo* info) {
    if (info == nullptr || info->report == nullptr) return -1;
    sDEObject* input = attributeObject(relation, DE_ID_IN_OBJECT);
    if (input == nullptr) return -1;
    info->report(info->user, input);
    return 0;
}

// The pair holds the output first and the input second. Both are set or both are cleared: one null
// entry is enough to empty the two attributes, and the answer is still 1.
int setIoAttributes(sDEObject* relation, sDEObject** pair) {
    if (pair == nullptr) return -1;
    sDEObject* output = DEDereference(pair[0]);
    sDEObject* input = DEDereference(pair[1]);
    if (output != nullptr && input != nullptr) {
        DESetAttribute(relation, DE_ID_OUT_OBJECT, 1, &output);
        DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &input);
    } else {
        DEClearAttribute(relation, DE_ID_OUT_OBJECT);
        DEClearAttribute(relation, DE_ID_IN_OBJECT);
    }
    return 1;
}

int object_copy_of_object_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_OBJECT);
            DELinkInputAttribute(object, DE_ID_IN_OBJECT);
            return baseProc(object, message, argument);
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            // A negative answer means that the table does not settle the question, which then goes
            // to the base procedure.
            const int answer = acceptsAttribute(argument, {{DE_ID_IN_OBJECT, 1}, {DE_ID_OUT_OBJECT, 1}});
            return answer >= 0 ? answer : baseProc(object, message, argument);
        }
        case DE_ID_OPERATE:
            return operate(object);
        case DE_ID_GET_OBJECTS_ON:
            return getObjectsOn(object, static_cast<DEGetObjectsOnInfo*>(argument));
        case DE_ID_SET_IO_ATTRIBUTES:
            return setIoAttributes(object, static_cast<sDEObject**>(argument));
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

int registerObjectCopyOfObjectClass() {
    return registerBaseClass(DE_ID_OBJECT_COPY_OF_OBJECT, DE_ID_OBJECT, 0,
                             &guardedProc<&object_copy_of_object_proc>, &baseProc);
}

}  // namespace de
