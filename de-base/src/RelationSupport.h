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

// The element of an attribute, dereferenced, with no condition.
inline sDEObject* attributeObject(sDEObject* object, int attribute, int index = 0) {
    return DEDereference(DEGetAttributeElement(object, attribute, index));
}

}  // namespace de

#endif
