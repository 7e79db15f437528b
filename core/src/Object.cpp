// Engine objects: creation, ownership, ids, state bits and destruction.
#include "Object.h"

#include <ovxde/DEIdentifiers.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <list>
#include <new>
#include <vector>

#include "Attributes.h"
#include "Guard.h"
#include "Links.h"
#include "ObjectPool.h"
#include "Writers.h"

namespace de {

const DEWChar* const kStateNames[kStateNameCount] = {
    u"defined",    u"active", u"selected",   u"highlighted",  u"grayed",     u"const_input",
    u"locked",     nullptr,   u"no_display", u"no_serialize", u"no_picking", u"inactivable",
    u"no_operate", nullptr,   nullptr,       nullptr,         u"macro_in",   u"macro_out",
    u"macro_opt",  nullptr,   nullptr,       nullptr,         nullptr,       nullptr,
};

Object::Object(std::shared_ptr<ClassRecord> record, unsigned char* dataBlock) : classRecord(record.get()) {
    ++classRecord->objects;
    operateTask.object = this;
    if (classRecord->dataEnd > 0) {
        data.bytes_ = dataBlock;
        std::memset(dataBlock, 0, static_cast<std::size_t>(classRecord->dataEnd));
    }
}

Object::~Object() {
    TaskQueue::instance().removeAll(this);
    if (outOfDate != 0) --TaskQueue::instance().flaggedObjects;
    --classRecord->objects;
}

std::size_t Object::dataSpan(int dataEnd) {
    const std::size_t bytes = static_cast<std::size_t>(dataEnd > 0 ? dataEnd : 0);
    return (bytes + alignof(Object) - 1) / alignof(Object) * alignof(Object);
}

Object* Object::make(std::shared_ptr<ClassRecord> record) {
    const std::size_t span = dataSpan(record->dataEnd);
    const std::size_t bytes = span + sizeof(Object);
    ObjectPool* pool = ObjectPool::engine();
    void* block = pool != nullptr ? pool->allocate(bytes)
                                  : ::operator new(bytes, std::align_val_t{alignof(Object)});
    unsigned char* dataBlock = static_cast<unsigned char*>(block);
    // Nothing below throws: the memory cannot be lost.
    return new (dataBlock + span) Object(std::move(record), dataBlock);
}

void Object::destroy(Object* object) noexcept {
    if (object == nullptr) return;
    const std::size_t span = dataSpan(object->classRecord->dataEnd);
    const std::size_t bytes = span + sizeof(Object);
    object->~Object();
    unsigned char* block = reinterpret_cast<unsigned char*>(object) - span;
    if (ObjectPool* pool = ObjectPool::engine())
        pool->release(block, bytes);
    else
        ::operator delete(block, std::align_val_t{alignof(Object)});
}

namespace {

bool ownsDirectlyOrIndirectly(const Object* ancestor, const Object* object) {
    for (const Object* o = object; o != nullptr; o = o->owner) {
        if (o == ancestor) return true;
    }
    return false;
}

int askToAcceptMember(Object* owner, int classId) {
    DEQueryAcceptMemberInfo info{classId};
    return send(owner, kQueryAcceptMember, &info);
}

// The owner's id map forgets the object's id, if it maps it to the object.
void unmapId(Object* owner, const Object* object) {
    if (object->id == 0) return;
    auto it = owner->idMap.find(object->id);
    if (it != owner->idMap.end() && it->second == object) owner->idMap.erase(it);
}

// The leaving step of a destruction: the object leaves its owner, keeping
// its id value.
void leaveOwner(Object* object) {
    Object* owner = object->owner;
    if (owner == nullptr) return;
    int id = object->id;
    unmapId(owner, object);
    object->id = 0;
    owner->members.erase(object);
    send(owner, kNotifyMemberRemoved, toHandle(object));
    object->owner = nullptr;
    object->id = id;
    send(object, kNotifyOwnerChanged, nullptr);
}

}  // namespace

// An owner destroyed while it is asked makes nothing, as a refusal does; one
// destroyed while the new object initialises leaves the object unowned.
Object* createObject(int classId, Object* owner, void* argument) {
    std::shared_ptr<ClassRecord> record = ClassRegistry::instance().find(classId);
    if (!record) return nullptr;
    const ObjectWatch ownerWatch(owner);
    if (owner != nullptr && askToAcceptMember(owner, classId) == 0) return nullptr;
    if (owner != nullptr && ownerWatch.get() == nullptr) return nullptr;
    Object* object = Object::make(std::move(record));
    send(object, kNotifyCreation, argument);
    if (ownerWatch.get() != nullptr) changeOwner(object, owner);
    return object;
}

void setId(Object* object, int id) {
    Object* owner = object->owner;
    if (owner == nullptr) {
        object->id = id;
        return;
    }
    unmapId(owner, object);
    object->id = (id != 0 && owner->idMap.count(id) != 0) ? 0 : id;
    if (object->id != 0) owner->idMap[object->id] = object;
}

// The old owner's notification may destroy the object or the new owner (the
// object then stays unowned), and the new owner's may destroy the new owner
// with its members: what is gone is not touched again.
void changeOwner(Object* object, Object* newOwner) {
    Object* oldOwner = object->owner;
    if (newOwner == oldOwner) return;
    const ObjectWatch watch(object);
    const ObjectWatch newOwnerWatch(newOwner);
    int id = object->id;
    if (oldOwner != nullptr) unmapId(oldOwner, object);
    object->id = 0;
    if (oldOwner != nullptr) {
        oldOwner->members.erase(object);
        send(oldOwner, kNotifyMemberRemoved, toHandle(object));
        if (watch.get() == nullptr) return;
        newOwner = newOwnerWatch.get();
    }
    object->owner = newOwner;
    if (newOwner != nullptr) {
        newOwner->members.insert(object);
        send(newOwner, kNotifyMemberAdded, toHandle(object));
        if (watch.get() == nullptr) return;
        newOwner = newOwnerWatch.get();
    }
    setId(object, id);
    send(object, kNotifyOwnerChanged, toHandle(newOwner));
}

Object* findMember(const Object* owner, int id) {
    auto it = owner->idMap.find(id);
    return it == owner->idMap.end() ? nullptr : it->second;
}

int nextLocalId(const Object* object) {
    if (object->idMap.empty()) return -1;
    const int lowest = object->idMap.begin()->first;
    if (lowest >= 0) return -1;
    return lowest == INT_MIN ? 0 : lowest - 1;
}

int nextLocalIdInSubtree(const Object* object) {
    int next = -1;
    std::vector<const Object*> pending{object};
    while (!pending.empty()) {
        const Object* o = pending.back();
        pending.pop_back();
        const int own = nextLocalId(o);
        if (own == 0) return 0;
        next = std::min(next, own);
        for (const Object* member : o->members) pending.push_back(member);
    }
    return next;
}

int takeLocalId(int& next) {
    const int id = next;
    next = (next == 0 || next == INT_MIN) ? 0 : next - 1;
    return id;
}

void destroyObject(Object* object) {
    // A destruction message may destroy the object again: the destruction
    // under way goes on and is the only one.
    if (TaskQueue::instance().dying(object)) return;
    const ObjectWatch dying(object, ObjectWatch::kDying);
    // 1. The object stops referring to what its attributes hold.
    for (auto& entry : object->attributes) {
        for (AttributeElement& element : entry.second) {
            if (element.object != nullptr) removeReferrer(element.object, object);
        }
    }
    // 2. Whatever refers to the object forgets it, then is told. A holder
    // may destroy other holders when it is told (a relation that goes with
    // its input, taking its outputs along): those are not told any more.
    std::list<ObjectWatch> holders;
    for (auto& entry : object->referrers) {
        Object* holder = entry.first;
        for (auto& attribute : holder->attributes) {
            for (AttributeElement& element : attribute.second) {
                if (element.object == object) element = AttributeElement{};
            }
        }
        holders.emplace_back(holder);
    }
    object->referrers.clear();
    for (const ObjectWatch& holder : holders) {
        if (holder.get() != nullptr) send(holder.get(), kNotifyAttributeDestroyed, toHandle(object));
    }
    // 3. Attributes go.
    object->attributes.clear();
    // 4. The object leaves its owner.
    leaveOwner(object);
    // 5. Members, lowest address first. A member whose own destruction is
    // under way (and destroyed this object from one of its messages) only
    // leaves it; its destruction ends as it began.
    while (!object->members.empty()) {
        Object* member = *object->members.begin();
        if (TaskQueue::instance().dying(member))
            leaveOwner(member);
        else
            destroyObject(member);
    }
    // 6. Links in which the object observes, without messages.
    removeSubjectLinks(object);
    // 7. Observers are disconnected, once per link.
    while (!object->observerLinks.empty()) {
        Object* observer = object->observerLinks.begin()->target;
        int links = 0;
        auto last = object->observerLinks.begin();
        for (; last != object->observerLinks.end() && last->target == observer; ++last, ++links)
            observer->subjectLinks.erase(LinkInfo(object, last->event, last->action));
        object->observerLinks.erase(object->observerLinks.begin(), last);
        // An observer that destroys itself on the first of its messages
        // hears no more.
        const ObjectWatch watch(observer);
        for (int i = 0; i < links && watch.get() != nullptr; ++i)
            send(observer, kNotifySubjectDisconnected, toHandle(object));
    }
    // 8. Pending tasks.
    TaskQueue::instance().removeAll(object);
    TaskQueue::instance().forget(object);
    // 9. Last message.
    send(object, kNotifyDestruction, nullptr);
    // 10. Data block and containers.
    Object::destroy(object);
}

void describeObject(const DEConsole& console, Object* object) {
    if (object == nullptr) {
        writeText(console, u"[object <null>]");
        return;
    }
    writeText(console, u"[object ");
    if (object->id < 0) {
        writeText(console, u"%");
        writeString(console, intText(-static_cast<long long>(object->id)));
        writeText(console, u" ");
    } else if (object->id > 0) {
        writeText(console, DEGetString(object->id));
        writeText(console, u" ");
    }
    writeText(console, u"(");
    writePointer(console, object);
    writeText(console, u")");
    writeText(console, u" of class '");
    writeText(console, DEGetString(object->classId()));
    writeText(console, u"' ");
    if (object->owner != nullptr)
        writePointer(console, object->owner);
    else
        writeText(console, u"not owned");
    writeText(console, u"]");
}

int enumerate(const std::vector<Object*>& objects, const DEObjectEnumerator* enumerator) {
    if (enumerator != nullptr && enumerator->callback != nullptr) {
        for (Object* object : objects) enumerator->callback(enumerator->user, toHandle(object));
    }
    return static_cast<int>(objects.size());
}

}  // namespace de

using de::fromHandle;
using de::Object;
using de::toHandle;

DE_API sDEObject* DECreateObject(int classId, sDEObject* owner, void* argument) {
    return de::guarded<sDEObject*>(nullptr, [&]() -> sDEObject* {
        return toHandle(de::createObject(classId, fromHandle(owner), argument));
    });
}

DE_API int DEDestroyObject(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        de::destroyObject(fromHandle(object));
        return 1;
    });
}

DE_API int DEDestroyObjectLater(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        de::changeOwner(fromHandle(object), nullptr);
        de::TaskQueue::instance().schedule(fromHandle(object), de::kTaskDestroy);
        return 0;
    });
}

DE_API int DEGetClass(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int { return object ? fromHandle(object)->classId() : 0; });
}

DE_API sDEObject* DEGetOwner(sDEObject* object) {
    return de::guarded<sDEObject*>(
        nullptr, [&]() -> sDEObject* { return object ? toHandle(fromHandle(object)->owner) : nullptr; });
}

// A refused owner leaves the object with the owner it had before the call.
// An owner that the object itself owns (or the object itself) is refused
// before anything changes, since it would cut the object off in an ownership
// cycle.
DE_API int DESetOwner(sDEObject* object, sDEObject* owner) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        Object* o = fromHandle(object);
        Object* newOwner = fromHandle(owner);
        if (newOwner != nullptr && de::ownsDirectlyOrIndirectly(o, newOwner)) return -1;
        // The messages may destroy the object, the new owner or the former
        // one, or move the new owner under the object. A new owner gone
        // before the object is attached, or owned by it by then, fails the
        // call as a refusal does.
        const de::ObjectWatch watch(o);
        const de::ObjectWatch newOwnerWatch(newOwner);
        const de::ObjectWatch formerOwner(o->owner);
        de::changeOwner(o, nullptr);
        if (newOwner == nullptr) return 0;
        if (watch.get() == nullptr) return -1;
        int answer = -1;
        if (newOwnerWatch.get() != nullptr) answer = de::askToAcceptMember(newOwner, o->classId());
        if (watch.get() == nullptr) return -1;
        if (newOwnerWatch.get() == nullptr || de::ownsDirectlyOrIndirectly(o, newOwner)) answer = -1;
        if (answer > 0) {
            de::changeOwner(o, newOwner);
            return 1;
        }
        Object* former = formerOwner.get();
        if (former != nullptr && !de::ownsDirectlyOrIndirectly(o, former)) de::changeOwner(o, former);
        return answer < 0 ? -1 : 0;
    });
}

DE_API int DEGetID(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int { return object ? fromHandle(object)->id : 0; });
}

DE_API int DEAssignID(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        Object* o = fromHandle(object);
        if (o->owner == nullptr || o->id != 0) return 0;
        const int id = de::nextLocalId(o->owner);
        if (id == 0) return 0;  // no local id left below the lowest one
        de::setId(o, id);
        return 1;
    });
}

DE_API int DEAssignIDToMembers(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        Object* o = fromHandle(object);
        int next = de::nextLocalId(o);
        std::vector<Object*> members(o->members.begin(), o->members.end());
        for (Object* member : members) {
            if (member->id == 0) de::setId(member, de::takeLocalId(next));
        }
        return 1;
    });
}

DE_API int DEAssignSpecificID(sDEObject* object, int id) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return 0;
        Object* o = fromHandle(object);
        if (o->owner == nullptr) return 0;
        if (id != 0) {
            if (id < 0) {
                if (de::findMember(o->owner, id) != nullptr) return 0;
            } else {
                for (const Object* owner = o->owner; owner != nullptr; owner = owner->owner) {
                    if (de::findMember(owner, id) != nullptr) return 0;
                }
            }
        }
        de::setId(o, id);
        return 1;
    });
}

DE_API sDEObject* DEGetMemberByID(sDEObject* owner, int id) {
    return de::guarded<sDEObject*>(nullptr, [&]() -> sDEObject* {
        if (owner == nullptr || id == 0) return nullptr;
        const Object* o = fromHandle(owner);
        if (id < 0) return toHandle(de::findMember(o, id));
        for (; o != nullptr; o = o->owner) {
            if (Object* member = de::findMember(o, id)) return toHandle(member);
        }
        return nullptr;
    });
}

DE_API int DEGetReplayID(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int { return object ? fromHandle(object)->replayId : 0; });
}

DE_API int DESetReplayID(sDEObject* object, int replayId) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return 0;
        int previous = fromHandle(object)->replayId;
        fromHandle(object)->replayId = replayId;
        return previous;
    });
}

DE_API int DECheckObjectStateBits(sDEObject* object, unsigned mask, unsigned bits) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        return (fromHandle(object)->state & mask) == (bits & mask) ? 1 : 0;
    });
}

DE_API int DEGetObjectStateBits(sDEObject* object, unsigned mask) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        return static_cast<int>(fromHandle(object)->state & mask);
    });
}

DE_API int DESetObjectStateBits(sDEObject* object, unsigned mask, unsigned bits) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        Object* o = fromHandle(object);
        uint32_t value = bits;
        if (((o->state | bits) & DE_STATE_INACTIVABLE) == 0) value |= DE_STATE_ACTIVE;
        uint32_t changed = (o->state ^ value) & mask & de::kSettableStateMask;
        if (changed == 0) return 0;
        o->state ^= changed;
        return 1;
    });
}

DE_API int DEGetMembersMatchingClass(sDEObject* owner, int classId, const DEObjectEnumerator* enumerator) {
    return de::guarded<int>(-1, [&]() -> int {
        if (owner == nullptr) return -1;
        if (classId != 0 && !de::ClassRegistry::instance().find(classId)) return -1;
        const de::MemberSet& members = fromHandle(owner)->members;
        if (classId == 0) return de::enumerate(std::vector<Object*>(members.begin(), members.end()), enumerator);
        return de::enumerate(members.ofClass(classId), enumerator);
    });
}

DE_API int DEGetMembersFor3DRendering(sDEObject* owner, const DEObjectEnumerator* enumerator) {
    return de::guarded<int>(-1, [&]() -> int {
        if (owner == nullptr) return -1;
        std::vector<Object*> matches;
        for (Object* member : fromHandle(owner)->members) {
            if (!member->hasState(DE_STATE_NO_DISPLAY)) matches.push_back(member);
        }
        return de::enumerate(matches, enumerator);
    });
}
