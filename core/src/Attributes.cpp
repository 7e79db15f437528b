// Attributes and referrer counts.
#include "Attributes.h"

#include <vector>

#include "Guard.h"

namespace de {

void addReferrer(Object* target, Object* holder) {
    ++target->referrers.insert(Referrer{holder, 0}).first->second;
}

void removeReferrer(Object* target, Object* holder) {
    auto it = target->referrers.find(holder);
    if (it == target->referrers.end()) return;
    if (--it->second <= 0) target->referrers.erase(holder);
}

Object* resolveElement(Object* holder, AttributeElement& element) {
    if (element.object != nullptr) return element.object;
    if (element.id == 0) return nullptr;
    for (Object* owner = holder->owner; owner != nullptr; owner = owner->owner) {
        if (Object* hit = findMember(owner, element.id)) {
            element.object = hit;
            addReferrer(hit, holder);
            return hit;
        }
    }
    return nullptr;
}

int removeAttribute(Object* holder, int attributeId, bool queueLinkUpdate) {
    auto it = holder->attributes.find(attributeId);
    if (it == holder->attributes.end()) return 0;
    for (const AttributeElement& element : it->second) {
        if (element.object != nullptr) removeReferrer(element.object, holder);
    }
    holder->attributes.erase(it);
    if (queueLinkUpdate) TaskQueue::instance().schedule(holder, kTaskUpdateLinks);
    return 1;
}

void storeAttribute(Object* holder, int attributeId, Attribute elements) {
    removeAttribute(holder, attributeId, false);
    for (const AttributeElement& element : elements) {
        if (element.object != nullptr) addReferrer(element.object, holder);
    }
    holder->attributes[attributeId] = std::move(elements);
}

namespace {

// The element's object in every case, also where it has to be resolved or
// the holder has many attributes: kept out of line, so that reading a
// resolved element of a few attributes stays a leaf call.
__attribute__((noinline)) sDEObject* elementObject(Object* holder, int attributeId, int index) noexcept {
    AttributeElement* element = holder->attributes.element(attributeId, index);
    if (element == nullptr) return nullptr;
    if (element->object != nullptr) return toHandle(element->object);
    return guarded<sDEObject*>(nullptr, [&]() -> sDEObject* { return toHandle(resolveElement(holder, *element)); });
}

// The object when a base of its class is the class (or derives from it).
__attribute__((noinline)) sDEObject* checkBaseClasses(sDEObject* object, const ClassRecord* record,
                                                      int classId) noexcept {
    return derivesFrom(record->base.get(), classId) ? object : nullptr;
}

}  // namespace

}  // namespace de

using de::fromHandle;
using de::Object;
using de::toHandle;

// The holder is asked to accept the new value before the old one is
// removed, so a refused attribute leaves the previous value in place.
DE_API int DESetAttribute(sDEObject* object, int attributeId, int count, sDEObject* const* objects) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr || count < 0) return -1;
        Object* holder = fromHandle(object);
        if (count == 0) return de::removeAttribute(holder, attributeId, true);
        if (objects == nullptr || attributeId <= 0) return -1;

        auto it = holder->attributes.find(attributeId);
        if (it != holder->attributes.end() && it->second.size() == static_cast<size_t>(count)) {
            bool same = true;
            for (int i = 0; i < count && same; ++i) same = it->second[i].object == fromHandle(objects[i]);
            if (same) return 0;
        }

        DEQueryAcceptAttributeInfo info{count, attributeId};
        if (de::send(holder, de::kQueryAcceptAttribute, &info) <= 0) return -1;

        de::Attribute elements(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Object* target = fromHandle(objects[i]);
            if (target != nullptr) elements[i] = de::AttributeElement{target->id, target};
        }
        de::storeAttribute(holder, attributeId, std::move(elements));
        de::TaskQueue::instance().schedule(holder, de::kTaskUpdateLinks);
        return 1;
    });
}

DE_API int DEClearAttribute(sDEObject* object, int attributeId) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        return de::removeAttribute(fromHandle(object), attributeId, true);
    });
}

DE_API int DEGetAttributeSize(sDEObject* object, int attributeId) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        const Object* holder = fromHandle(object);
        auto it = holder->attributes.find(attributeId);
        return it == holder->attributes.end() ? 0 : static_cast<int>(it->second.size());
    });
}

// Read by every operate: a resolved element of a holder of a few
// attributes is answered here, without a search of its id (nothing on that
// path can throw).
DE_API sDEObject* DEGetAttributeElement(sDEObject* object, int attributeId, int index) {
    if (object == nullptr) return nullptr;
    Object* holder = fromHandle(object);
    const de::AttributeElement* element = holder->attributes.scannedElement(attributeId, index);
    if (element != nullptr && element->object != nullptr) return toHandle(element->object);
    return de::elementObject(holder, attributeId, index);
}

// Read by every operate on its inputs: the object's own class is tried
// before its bases (nothing on this path can throw).
DE_API sDEObject* DECheckAttribute(sDEObject* object, int requireDefined, int classId) {
    if (object == nullptr) return nullptr;
    const Object* o = fromHandle(object);
    if (requireDefined != 0 && !o->hasState(DE_STATE_DEFINED)) return nullptr;
    if (classId <= 0) return object;
    const de::ClassRecord* record = o->classRecord;
    if (record->id == classId) return record->registered ? object : nullptr;
    return de::checkBaseClasses(object, record, classId);
}

DE_API int DEGetAttributeNames(sDEObject* object, const DEObjectEnumerator* enumerator) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr || enumerator == nullptr) return -1;
        std::vector<int> ids;
        for (const auto& entry : fromHandle(object)->attributes) ids.push_back(entry.first);
        if (enumerator->callback != nullptr) {
            for (int id : ids)
                enumerator->callback(enumerator->user, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
        }
        return static_cast<int>(ids.size());
    });
}
