// Activity of primitives and relations, and the out-of-date flags.
#include "Activity.h"

#include <cstdint>
#include <deque>
#include <list>
#include <unordered_set>
#include <vector>

#include "Guard.h"

namespace de {

namespace {

// The activity an object should have: active unless it is inactivable, and
// then active while the target of one of its links with this event is.
bool activityFrom(const Object* object, const LinkSet& links, int event) {
    if (!object->hasState(DE_STATE_INACTIVABLE)) return true;
    return links.anyOf(
        [event](const LinkInfo& link) { return link.event == event && link.target->hasState(DE_STATE_ACTIVE); });
}

// Flips the active bit, then tells the object and its observers. Their
// handlers may destroy the object: false then, and it is not touched again.
bool flipActivity(Object* object) {
    const ObjectWatch watch(object);
    object->state ^= DE_STATE_ACTIVE;
    send(object, kNotifyActivityChanged, nullptr);
    if (watch.get() == nullptr) return false;
    DENotifyObservers(toHandle(object), DE_EVENT_ACTIVITY_CHANGED);
    return watch.get() != nullptr;
}

// A stack that keeps its first entries in place and takes memory only when
// it grows deeper, as the flagging walk rarely does.
class ObjectStack {
public:
    bool empty() const { return size_ == 0; }
    size_t size() const { return size_; }
    void push(Object* object) {
        if (size_ < kInline)
            inline_[size_] = object;
        else
            spill_.push_back(object);
        ++size_;
    }
    Object* pop() {
        --size_;
        if (size_ < kInline) return inline_[size_];
        Object* top = spill_.back();
        spill_.pop_back();
        return top;
    }
    // The entry this many below the top (0: the top), or null.
    Object* below(size_t depth) const {
        if (depth >= size_) return nullptr;
        const size_t at = size_ - 1 - depth;
        return at < kInline ? inline_[at] : spill_[at - kInline];
    }

private:
    static constexpr size_t kInline = 32;
    Object* inline_[kInline];
    size_t size_ = 0;
    std::vector<Object*> spill_;
};

}  // namespace

int updatePrimitiveActivity(Object* object) {
    const bool active = activityFrom(object, object->observerLinks, DE_EVENT_VALUE_CHANGED);
    if (object->hasState(DE_STATE_ACTIVE) == active) return 0;
    flipActivity(object);
    return 1;
}

int updateRelationActivity(Object* relation) {
    const bool active = activityFrom(relation, relation->subjectLinks, DE_EVENT_ACTIVITY_CHANGED);
    if (relation->hasState(DE_STATE_ACTIVE) == active) return 0;
    const ObjectWatch watch(relation);
    if (!flipActivity(relation)) return 1;
    if (!active) {
        // An input told of its new activity may destroy another input, or
        // the relation.
        std::list<ObjectWatch> inputs;
        for (const LinkInfo& link : relation->subjectLinks) {
            if (link.event == DE_EVENT_VALUE_CHANGED) inputs.emplace_back(link.target);
        }
        for (const ObjectWatch& input : inputs) {
            if (input.get() != nullptr) updatePrimitiveActivity(input.get());
        }
        if (watch.get() == nullptr) return 1;
    }
    TaskQueue::instance().schedule(relation, kTaskOperate);
    return 1;
}

// The flagging walk reads, for each object, its observer links, the subject
// links of every relation that recomputes from it, and the flags of that
// relation's outputs: objects spread over the heap,
// each read after the one that names it. In a large figure every read would
// wait for memory in turn, so the walk asks for what it reads a few objects
// ahead, in stages: a stage reads only what an earlier stage asked for. Only
// addresses are asked for, and reading links changes nothing.
namespace ahead {

constexpr size_t kUses = 20;    // observer links ahead, first stage
constexpr size_t kOutputs = 10;  // observer links ahead, second stage

inline bool recomputes(const LinkInfo& use) {
    return use.is(DE_EVENT_VALUE_CHANGED, DE_ACTION_OPERATE);
}

// The list with its links kept in place.
inline void list(const LinkList& links) {
    const char* bytes = reinterpret_cast<const char*>(&links);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + sizeof(LinkList) - 1);
}

// A relation's links, where its outputs are named, and its first line,
// where the walk marks its outputs flagged.
inline void subjects(const LinkInfo& use) {
    if (!recomputes(use)) return;
    __builtin_prefetch(use.target, 1);
    list(use.target->subjectLinks);
}

// The flags of a relation's outputs.
inline void outputs(const LinkInfo& use) {
    if (!recomputes(use)) return;
    for (const LinkInfo& link : use.target->subjectLinks) {
        if (link.event == DE_EVENT_CONTROLLED_OUTPUT) __builtin_prefetch(&link.target->outOfDate);
    }
}

// An object waiting on the stack, walked after the ones above it. Each
// stage reads what the stage before it asked for (kStageDepth[stage]
// entries below the top, the deepest first): its first line and its
// observer list; where that list keeps its links; the relations that
// recompute from it; where those keep their links; the flags of their
// outputs.
constexpr size_t kStages = 5;
constexpr size_t kStageDepth[kStages] = {15, 12, 9, 6, 3};

inline void waiting(const Object* object, size_t stage) {
    if (object == nullptr) return;
    if (stage == 0) {
        __builtin_prefetch(object);
        list(object->observerLinks);
        return;
    }
    if (!mayBeObserved(object, DE_EVENT_VALUE_CHANGED)) return;
    if (stage == 1) {
        __builtin_prefetch(object->observerLinks.firstLinks());
        return;
    }
    for (const LinkInfo& use : object->observerLinks) {
        if (!recomputes(use)) continue;
        if (stage == 2)
            subjects(use);
        else if (stage == 3)
            __builtin_prefetch(use.target->subjectLinks.firstLinks());
        else
            outputs(use);
    }
}

}  // namespace ahead

// Iterative, so a long chain of relations cannot exhaust the stack. An
// output is flagged when it is found, so each is taken once; the first found
// from an object is walked next without going through the stack, as in a
// chain of relations.
void flagDependentsOutOfDate(Object* object) {
    ObjectStack pending;
    // Counted once at the end, also when the stack cannot grow.
    struct Count {
        unsigned flagged = 0;
        ~Count() { TaskQueue::instance().flaggedObjects += flagged; }
    } count;
    size_t aheadAt = SIZE_MAX;  // the stack's size when the stages last ran
    while (object != nullptr) {
        Object* next = nullptr;
        // An object never observed for its value (an end of the walk) keeps
        // its links unread.
        const bool observed = mayBeObserved(object, DE_EVENT_VALUE_CHANGED);
        const size_t spans = observed ? object->observerLinks.spanCount() : 0;
        for (size_t s = 0; s < spans; ++s) {
            const LinkList::Span run = object->observerLinks.span(s);
            const LinkInfo* uses = run.data;
            const size_t useCount = run.size;
            for (size_t i = 0; i < useCount; ++i) {
                if (i + ahead::kUses < useCount) ahead::subjects(uses[i + ahead::kUses]);
                if (i + ahead::kOutputs < useCount) ahead::outputs(uses[i + ahead::kOutputs]);
                const LinkInfo& use = uses[i];
                if (!use.is(DE_EVENT_VALUE_CHANGED, DE_ACTION_OPERATE)) continue;
                for (const LinkInfo& link : use.target->subjectLinks) {
                    if (link.event != DE_EVENT_CONTROLLED_OUTPUT || link.target->outOfDate != 0) continue;
                    link.target->outOfDate = 1;
                    ++count.flagged;
                    if (next == nullptr)
                        next = link.target;
                    else
                        pending.push(link.target);
                }
                use.target->outputsFlagged = true;
            }
        }
        if (next == nullptr && !pending.empty()) {
            next = pending.pop();
            // Back at the depth where the stages last ran, after objects
            // pushed and taken since: the entries below are the same.
            if (pending.size() != aheadAt) {
                aheadAt = pending.size();
                for (size_t stage = 0; stage < ahead::kStages; ++stage)
                    ahead::waiting(pending.below(ahead::kStageDepth[stage]), stage);
            }
        }
        object = next;
    }
}

}  // namespace de

using de::fromHandle;
using de::Object;

DE_API int DEUpdatePrimitiveActivity(sDEObject* object) {
    return de::guarded<int>(
        -1, [&]() -> int { return object ? de::updatePrimitiveActivity(fromHandle(object)) : -1; });
}

DE_API int DEUpdateRelationActivity(sDEObject* object) {
    return de::guarded<int>(
        -1, [&]() -> int { return object ? de::updateRelationActivity(fromHandle(object)) : -1; });
}

DE_API int DECheckPrimitiveSynchronized(sDEObject* object, int deep) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        Object* start = fromHandle(object);
        if (start->outOfDate != 0) return 0;
        if (deep == 0) return 1;
        std::unordered_set<const Object*> visited;
        std::deque<const Object*> work{start};
        while (!work.empty()) {
            const Object* o = work.front();
            work.pop_front();
            if (!visited.insert(o).second) continue;
            if (o->outOfDate != 0) return 0;
            for (const de::LinkInfo& link : o->subjectLinks) {
                if (link.event == DE_EVENT_CONTROLLED_OUTPUT && link.action == DE_ACTION_NONE)
                    work.push_back(link.target);
            }
            for (const de::LinkInfo& link : o->observerLinks) {
                if (link.event == DE_EVENT_VALUE_CHANGED && link.action == DE_ACTION_OPERATE)
                    work.push_back(link.target);
            }
        }
        return 1;
    });
}

DE_API int DECheckRelationInputSynchronized(sDEObject* relation) {
    return de::guarded<int>(-1, [&]() -> int {
        if (relation == nullptr) return -1;
        return de::inputsUpToDate(fromHandle(relation)) ? 1 : 0;
    });
}

DE_API int DEUpdateRelationOutputSynchronized(sDEObject* relation) {
    return de::guarded<int>(-1, [&]() -> int {
        if (relation == nullptr) return -1;
        de::markOutputsSynchronized(fromHandle(relation));
        return 1;
    });
}
