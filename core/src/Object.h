// Engine objects: the de::Object behind every sDEObject handle, its state
// bits, owner, members, ids, attributes, links and queue nodes.
#ifndef OVXDE_OBJECT_H
#define OVXDE_OBJECT_H

#include <ovxde/DEConsole.h>
#include <ovxde/DEObject.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AttributeMap.h"
#include "ChunkedSet.h"
#include "ClassRegistry.h"
#include "LazyMap.h"
#include "LinkList.h"
#include "MemberSet.h"
#include "TaskQueue.h"

namespace de {

class Object;

// Bits that DESetObjectStateBits may change.
constexpr uint32_t kSettableStateMask = 0x1F1F7F;
// Bits written into documents by the root class's state element.
constexpr uint32_t kSerializableStateMask = 0x70740;
// Names of the state bits 0 to 23 in texts (NULL where a bit has no name).
constexpr int kStateNameCount = 24;
extern const DEWChar* const kStateNames[kStateNameCount];

using LinkSet = LinkList;

// One object whose attributes refer to an object, and how many elements do.
struct Referrer {
    Object* first;
    int second;
};
struct ReferrerKey {
    Object* operator()(const Referrer& referrer) const { return referrer.first; }
};
// The referrers of an object, by address: most objects have one or two, and
// a single one is kept in place.
using ReferrerSet = ChunkedSet<Referrer, ReferrerKey, true>;

// An object's data block, which lies right before the object in the same
// memory, so that a value's data and its first line are neighbours (null
// when the class has no data).
class DataBlock {
public:
    unsigned char* get() const { return bytes_; }
    explicit operator bool() const { return bytes_ != nullptr; }

private:
    friend class Object;
    unsigned char* bytes_ = nullptr;
};

class alignas(64) Object {
public:
    // Makes an object of the class, its data block zero-filled, in the
    // engine's object memory; destroy gives the memory back.
    static Object* make(std::shared_ptr<ClassRecord> record);
    static void destroy(Object* object) noexcept;

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int classId() const { return classRecord->id; }
    bool hasState(uint32_t bits) const { return (state & bits) != 0; }

    // Whether the object's task of this kind is scheduled.
    struct TaskState {
        bool scheduled;
        bool pending() const { return scheduled; }
    };
    TaskState task(int kind) const { return {TaskQueue::instance().pending(this, kind)}; }

    // What a recomputation reads lies in the first three cache lines: the
    // class, data block, state and flags, the operate node and the owner in
    // the first, the subject links (a relation's inputs and outputs) in the
    // second, the observer links (the relations a value notifies) in the
    // third, the first links of each side inside the lists. The fourth holds
    // the attributes, which an operate reads through their array, and what
    // a recomputation does not read: label, ids, members, id map, referrers.
    // The nodes of the other task kinds are made while such a task is
    // scheduled (TaskQueue). The data block lies right before the object.
    ClassRecord* classRecord;  // kept by its objects (ClassRecord::objects)
    DataBlock data;            // zero-filled, classRecord->dataEnd bytes
    uint32_t state = 0;
    unsigned char outOfDate = 0;
    // Events for which the object has had observers (observedEventBit of
    // each): a notification of an event without observers ends here. Bits
    // are only ever set, so a bit may outlive its links.
    unsigned char observedEvents = 0;
    // The task queue holds nodes of the other task kinds for it only while
    // this is the queue's current mark (its store tells).
    unsigned char otherTasksMark = 0;
    // For a relation: every object it controls (its subject links with the
    // controlled-output event) is flagged out of date. False whenever one
    // may not be, so that a relation's outputs need only be read when it is
    // false (Activity.h keeps it).
    bool outputsFlagged = false;
    unsigned runEpoch = 0;
    unsigned operatesInRun = 0;
    TaskNode operateTask;
    Object* owner = nullptr;
    LinkSet subjectLinks;   // links in which this object observes
    LinkSet observerLinks;  // links in which this object is observed

    AttributeMap attributes;
    Label label;
    MemberSet members;
    LazyMap<std::map<int, Object*>> idMap;
    ReferrerSet referrers;
    int id = 0;
    int replayId = 0;

private:
    Object(std::shared_ptr<ClassRecord> record, unsigned char* dataBlock);
    ~Object();
    // The bytes of the data block in front of the object, in whole lines.
    static std::size_t dataSpan(int dataEnd);
};
static_assert(sizeof(Object) == 4 * 64, "an object is four cache lines");

void TaskQueue::schedule(Object* object, int kind) {
    TaskNode* node = kind == kTaskOperate ? &object->operateTask : otherNode(object, kind);
    if (node->pending()) unlink(node);
    node->prev = head_.prev;
    node->next = &head_;
    head_.prev->next = node;
    head_.prev = node;
}

bool TaskQueue::admitOperate(Object* object) {
    if (object->runEpoch != runEpoch_) {
        object->runEpoch = runEpoch_;
        object->operatesInRun = 1;
        return true;
    }
    return ++object->operatesInRun <= kMaxOperatesPerRun || refuseOperate(object);
}

// Asks for the block of the object's attributes, where an operate finds
// its inputs and outputs (the object's fourth line names it).
inline void prefetchAttributes(const Object* object) {
    if (!object->attributes.empty()) __builtin_prefetch(&*object->attributes.begin());
}

// Schedules an operate of the object unless it takes no scheduled tasks.
inline void scheduleOperate(Object* object) {
    if (!object->hasState(DE_STATE_NO_SCHEDULE)) TaskQueue::instance().schedule(object, kTaskOperate);
}

// The bit of an event in Object::observedEvents; events 1 to 7 have one
// each, every other event shares bit 0.
inline unsigned observedEventBit(int event) {
    return static_cast<unsigned>(event) < 8 ? 1u << event : 1u;
}
inline bool mayBeObserved(const Object* object, int event) {
    const unsigned bit = static_cast<unsigned>(event) < 8 ? static_cast<unsigned>(event) : 0u;
    return ((object->observedEvents >> bit) & 1u) != 0;
}
// Called on every link added to the object's observers.
inline void noteObserved(Object* object, int event) {
    object->observedEvents = static_cast<unsigned char>(object->observedEvents | observedEventBit(event));
}

inline Object* fromHandle(sDEObject* handle) {
    return reinterpret_cast<Object*>(handle);
}
inline sDEObject* toHandle(Object* object) {
    return reinterpret_cast<sDEObject*>(object);
}

// Creates an object as DECreateObject does (NULL when the class is not
// registered or the owner refuses it).
Object* createObject(int classId, Object* owner, void* argument);
// Moves an object to a new owner (none for NULL) with its notifications.
void changeOwner(Object* object, Object* newOwner);
// Gives the object an id; under an owner that already maps the id to another
// member, the object ends without id.
void setId(Object* object, int id);
// Destroys an object and everything it owns.
void destroyObject(Object* object);
// The member of owner with this id, in the owner's own id map only.
Object* findMember(const Object* owner, int id);
// One below the object's lowest local id, or -1; 0 when the lowest local id
// is already the smallest int, so that no local id is left below it.
int nextLocalId(const Object* object);
// The same over the object and, recursively, all its members (0 when any of
// them has no local id left).
int nextLocalIdInSubtree(const Object* object);
// Hands out next and moves it one down; once the smallest int is handed out,
// next becomes 0 and every later call hands out 0 (no id).
int takeLocalId(int& next);

// Writes the debug description of an object on the console.
void describeObject(const DEConsole& console, Object* object);

// Reports each object through the enumerator; the count.
int enumerate(const std::vector<Object*>& objects, const DEObjectEnumerator* enumerator);

}  // namespace de

#endif
