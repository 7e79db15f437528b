// Small pieces shared by the base module's relations.
#ifndef OVXBASE_SRC_RELATIONSUPPORT_H
#define OVXBASE_SRC_RELATIONSUPPORT_H

#include <ovxbase/DEHelpers.h>
#include <ovxde/DEObject.h>

#include <initializer_list>

namespace de {

inline bool isDefinedObject(sDEObject* object) {
    return object != nullptr && DEGetObjectStateBits(object, DE_STATE_DEFINED) > 0;
}

// Sets or clears the defined bit, then notifies the object's observers.
inline int setDefinedAndNotify(sDEObject* object, bool defined) {
    DESetObjectStateBits(object, DE_STATE_DEFINED, defined ? DE_STATE_DEFINED : 0u);
    return DENotifyObservers(object, DE_EVENT_VALUE_CHANGED);
}

// One attribute of query_accept_attribute: its id and its element count
// (-1: any count).
struct AcceptedAttribute {
    int id;
    int count;
};

// 1 when the record names one of the attributes with its count, 0 when it
// names one of them with another count, -1 when it names none.
inline int acceptsAttribute(const void* argument, std::initializer_list<AcceptedAttribute> attributes) {
    const auto* info = static_cast<const DEQueryAcceptAttributeInfo*>(argument);
    if (info == nullptr) return -1;
    for (const AcceptedAttribute& a : attributes) {
        if (a.id == info->attributeId) return a.count < 0 || a.count == info->size ? 1 : 0;
    }
    return -1;
}

// The messages of a relation with one output attribute: create_links links
// the output and then the inputs in order, query_accept_attribute answers for
// the accepted attributes, operate runs operate; every other message, and an
// attribute not accepted here, goes to the base procedure.
inline int relationProc(DEMessageProc baseProc, sDEObject* object, int message, void* argument, int output,
                        std::initializer_list<int> inputs, std::initializer_list<AcceptedAttribute> accepted,
                        int (*operate)(sDEObject* relation)) {
    if (object == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, output);
            for (int input : inputs) DELinkInputAttribute(object, input);
            return baseProc(object, message, argument);
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            const int answer = acceptsAttribute(argument, accepted);
            return answer >= 0 ? answer : baseProc(object, message, argument);
        }
        case DE_ID_OPERATE:
            return operate(object);
        default:
            return baseProc(object, message, argument);
    }
}

// The element of an attribute, dereferenced, with no condition.
inline sDEObject* attributeObject(sDEObject* object, int attribute, int index = 0) {
    return DEDereference(DEGetAttributeElement(object, attribute, index));
}

}  // namespace de

#endif
