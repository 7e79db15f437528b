// The task queue and the budgeted processing loop.
#include "TaskQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "Activity.h"
#include "AddressTable.h"
#include "Console.h"
#include "EngineHooks.h"
#include "Guard.h"
#include "Links.h"
#include "Object.h"
#include "Pages.h"
#include "Writers.h"

namespace de {

// The one queue of the engine, a list head set before any code runs (no
// order of static construction to mind, nothing to destroy).
TaskQueue TaskQueue::queue_;

namespace {

// A store that held no more nodes than this at a time stays when it empties,
// so that a task scheduled now and then does not take pages each time.
constexpr std::size_t kKeptStoreSize = 256;
// The first run of records; each further run is twice the one before.
constexpr std::size_t kFirstRunBytes = std::size_t{1} << 20;

}  // namespace

// The nodes of the other task kinds: a figure's first recompute makes them
// for most of its objects and drops them again; taken from the heap they
// would leave it full of holes among the figure's own blocks. They come from
// pages of their own instead, which go back to the system once the last
// node has gone. The pages are taken in large runs (few calls to the system,
// each of which costs most in giving them back).
//
// The records of the nodes, handed out in order from the runs and reused
// once dropped, and the table of the objects that have one. Records never
// move: their nodes are linked into the queue.
struct TaskQueue::OtherTaskStore {
    struct Run {
        OtherTasks* records;
        std::size_t capacity;
    };

    AddressTable<OtherTasks> table;
    std::vector<Run> runs;
    std::size_t runsUsed = 0;  // runs handed out from: all full but the last
    std::size_t lastUsed = 0;  // records handed out from the last of those
    std::vector<OtherTasks*> dropped;
    std::size_t largest = 0;  // the most records held at a time

    OtherTaskStore() = default;
    ~OtherTaskStore() {
        for (const Run& run : runs) unmapPages(run.records, run.capacity * sizeof(OtherTasks));
    }
    OtherTaskStore(const OtherTaskStore&) = delete;
    OtherTaskStore& operator=(const OtherTaskStore&) = delete;

    // Whether the store stays once it is empty: it never held many records.
    bool keptWhenEmpty() const { return largest <= kKeptStoreSize; }
    OtherTasks* find(const Object* object) const { return table.find(object); }
    // A record for an object that has none, its nodes idle.
    OtherTasks* make(Object* object) {
        OtherTasks* record = takeRecord();
        try {
            table.insert(object, record);
        } catch (...) {
            dropped.push_back(record);
            throw;
        }
        for (int k = 1; k < kTaskKinds; ++k) {
            OtherTaskNode& node = record->nodes[k - 1];
            node.prev = node.next = nullptr;
            node.object = object;
            node.kind = k;
        }
        largest = std::max(largest, table.size());
        return record;
    }
    void drop(const Object* object) { dropped.push_back(table.erase(object)); }
    // Every record dropped at once.
    void dropAll() {
        table.clear();
        runsUsed = 0;
        lastUsed = 0;
        dropped.clear();
    }

private:
    OtherTasks* takeRecord() {
        if (!dropped.empty()) {
            OtherTasks* record = dropped.back();
            dropped.pop_back();
            return record;
        }
        if (runsUsed == 0 || lastUsed == runs[runsUsed - 1].capacity) {
            if (runsUsed == runs.size()) {
                const std::size_t bytes =
                    runs.empty() ? kFirstRunBytes : 2 * runs.back().capacity * sizeof(OtherTasks);
                runs.reserve(runs.size() + 1);
                runs.push_back(Run{static_cast<OtherTasks*>(mapPages(bytes)), bytes / sizeof(OtherTasks)});
            }
            ++runsUsed;
            lastUsed = 0;
        }
        return &runs[runsUsed - 1].records[lastUsed++];
    }
};

TaskQueue::OtherTasks* TaskQueue::recordOf(const Object* object) const {
    return object->otherTasksMark == otherTasksMark_ && others_ != nullptr ? others_->find(object) : nullptr;
}

TaskNode* TaskQueue::otherNode(Object* object, int kind) {
    OtherTasks* record = recordOf(object);
    if (record == nullptr) {
        if (others_ == nullptr) others_ = new OtherTaskStore;
        record = others_->make(object);
        object->otherTasksMark = otherTasksMark_;
    }
    return &record->nodes[kind - 1];
}

TaskNode* TaskQueue::foundNode(const Object* object, int kind) const {
    OtherTasks* record = recordOf(object);
    return record != nullptr ? &record->nodes[kind - 1] : nullptr;
}

void TaskQueue::dropIdle(Object* object) {
    const OtherTasks* record = recordOf(object);
    if (record == nullptr) return;
    for (const OtherTaskNode& node : record->nodes) {
        if (node.pending()) return;
    }
    others_->drop(object);
    object->otherTasksMark = 0;
    releaseEmptyStore();
}

void TaskQueue::dropAllIdle() {
    if (others_ == nullptr || others_->table.size() == 0) return;
    // A store given back is not emptied first.
    if (others_->keptWhenEmpty()) {
        others_->dropAll();
    } else {
        delete others_;
        others_ = nullptr;
    }
    // The objects keep the old mark, which no longer names a record.
    otherTasksMark_ = static_cast<unsigned char>(otherTasksMark_ == 255 ? 1 : otherTasksMark_ + 1);
}

void TaskQueue::releaseEmptyStore() {
    if (others_->table.size() == 0 && !others_->keptWhenEmpty()) {
        delete others_;
        others_ = nullptr;
    }
}

bool TaskQueue::pending(const Object* object, int kind) const {
    if (kind == kTaskOperate) return object->operateTask.pending();
    const TaskNode* node = foundNode(object, kind);
    return node != nullptr && node->pending();
}

void TaskQueue::remove(Object* object, int kind) {
    if (kind == kTaskOperate) {
        if (object->operateTask.pending()) unlink(&object->operateTask);
        return;
    }
    TaskNode* node = foundNode(object, kind);
    if (node == nullptr) return;
    if (node->pending()) unlink(node);
    dropIdle(object);
}

void TaskQueue::removeAll(Object* object) {
    if (object->operateTask.pending()) unlink(&object->operateTask);
    OtherTasks* record = recordOf(object);
    if (record == nullptr) return;
    for (OtherTaskNode& node : record->nodes) {
        if (node.pending()) unlink(&node);
    }
    dropIdle(object);
}

void TaskQueue::clear() {
    while (!empty()) unlink(head_.next);
    // With nothing pending, the other nodes of every object go at once.
    dropAllIdle();
}

void TaskQueue::forget(Object* object) {
    for (ObjectWatch* watch = watches_; watch != nullptr; watch = watch->next_) {
        if (watch->object_ == object && watch->kind_ == ObjectWatch::kFollow) watch->object_ = nullptr;
    }
    for (OperateWatch* watch = operating_; watch != nullptr; watch = watch->outer_) {
        if (watch->object_ == object) watch->object_ = nullptr;
    }
}

bool TaskQueue::dying(const Object* object) const {
    for (const ObjectWatch* watch = watches_; watch != nullptr; watch = watch->next_) {
        if (watch->object_ == object && watch->kind_ == ObjectWatch::kDying) return true;
    }
    return false;
}

// An object that keeps operating within one run belongs to a cycle of
// relations (each operate notifies the next): its further operates are
// dropped with a warning, which ends the cycle.
__attribute__((noinline, cold)) bool TaskQueue::refuseOperate(Object* object) {
    if (object->operatesInRun == kMaxOperatesPerRun + 1) {
        const DEConsole& console = de::console();
        console.marker(console.user, DEWarning);
        writeText(console, u"Operate stopped: cycle of relations through ");
        describeObject(console, object);
        console.marker(console.user, DEEnd);
    }
    return false;
}

// The lines of a queued object that a recompute reads first: the class,
// state and node; the subject links; the attributes (a relation's observer
// links, in the third line, are seldom read).
__attribute__((always_inline)) inline void TaskQueue::prefetchFirstLines(const Object* object) {
    const auto* bytes = reinterpret_cast<const char*>(object);
    __builtin_prefetch(bytes);
    __builtin_prefetch(bytes + kCacheLine);
    __builtin_prefetch(bytes + 3 * kCacheLine);
}

// A recomputation of a large figure runs relations spread over much more
// memory than the caches hold, each reading its node, its lines, its data,
// attributes and links, the flags of its inputs and outputs, their values
// and the observer links through which an output is told. While one task
// runs, the next five are asked for from memory in stages, each stage
// reading only what the stage before it asked for at the previous task: the
// node of the fifth, the object of the fourth, the data, attributes and
// links of the third, the inputs and outputs of the second with their
// observer links and data lines, and for the first the values behind
// their data, the observers an output schedules, the controlling relations
// of the computed inputs and the relation's longer attributes.
// Only objects of queued tasks are read (they are alive); the rest is only
// asked for. It runs while the tasks are long (process).
__attribute__((always_inline)) inline void TaskQueue::prefetchAhead() const {
    constexpr int kStages = 4;
    constexpr size_t kObserversAsked = 8;
    constexpr size_t kControllersAsked = 4;
    const TaskNode* ahead[kStages] = {head_.next, nullptr, nullptr, nullptr};
    for (int i = 1; i < kStages && ahead[i - 1] != &head_; ++i) ahead[i] = ahead[i - 1]->next;
    const auto queued = [&](int i) { return ahead[i] != nullptr && ahead[i] != &head_; };
    if (queued(3)) {
        __builtin_prefetch(ahead[3]->next);
        prefetchFirstLines(ahead[3]->object);
    }
    if (queued(2)) {
        const Object* object = ahead[2]->object;
        __builtin_prefetch(object->data.get());
        __builtin_prefetch(object->subjectLinks.firstLinks());
        prefetchAttributes(object);
    }
    if (queued(1)) {
        const LinkList::Span subjects = ahead[1]->object->subjectLinks.span(0);
        for (const LinkInfo& link : subjects) {
            __builtin_prefetch(link.target);
            __builtin_prefetch(&link.target->observerLinks);
            __builtin_prefetch(reinterpret_cast<const char*>(link.target) - 1);
        }
    }
    if (queued(0)) {
        const Object* object = ahead[0]->object;
        const LinkList::Span subjects = object->subjectLinks.span(0);
        for (const LinkInfo& link : subjects) {
            const Object* target = link.target;
            if (target->data) {
                const unsigned char* data = target->data.get();
                __builtin_prefetch(data);
                // A class whose own data is one pointer mostly keeps there
                // the handle of its value, which the operate reads or
                // writes: the value's first two lines (the data's line was
                // asked for with the object at the task before). The bytes
                // may be anything else: they are only asked for, and the
                // address is reckoned as a number.
                const ClassRecord* record = target->classRecord;
                if (record->dataEnd - record->dataOffset == static_cast<int>(sizeof(void*))) {
                    std::uintptr_t value = 0;
                    std::memcpy(&value, data + record->dataOffset, sizeof value);
                    if (value != 0) {
                        __builtin_prefetch(reinterpret_cast<const void*>(value));
                        __builtin_prefetch(reinterpret_cast<const void*>(value + kCacheLine));
                    }
                }
            }
            // A computed input's controlling relation, which an operate
            // asks about its inputs (the objects they lie on): its state
            // and its attributes. Found in a short observer list only.
            if (link.is(DE_EVENT_VALUE_CHANGED, DE_ACTION_OPERATE)) {
                const LinkList& uses = target->observerLinks;
                if (uses.spanCount() != 1 || uses.size() > kControllersAsked) continue;
                for (const LinkInfo& use : uses.span(0)) {
                    if (use.event != DE_EVENT_CONTROLLED_OUTPUT) continue;
                    const auto* bytes = reinterpret_cast<const char*>(use.target);
                    __builtin_prefetch(bytes);
                    __builtin_prefetch(bytes + 3 * kCacheLine);
                }
                continue;
            }
            // An output told of its new value schedules its observers (the
            // notification itself asks ahead along a long list).
            if (link.event != DE_EVENT_CONTROLLED_OUTPUT) continue;
            const LinkList::Span uses = target->observerLinks.span(0);
            const size_t count = std::min<size_t>(uses.size, kObserversAsked);
            for (size_t i = 0; i < count; ++i) {
                const LinkInfo& use = uses.data[i];
                if (use.event != DE_EVENT_VALUE_CHANGED) continue;
                __builtin_prefetch(use.target);
                __builtin_prefetch(&use.target->operateTask);
            }
        }
        for (const auto& entry : object->attributes) {
            if (entry.second.size() > 1) __builtin_prefetch(entry.second.data());
        }
    }
}

// While the tasks are short, a fuller look-ahead costs more than it saves:
// only the next two are asked for. The object after next: its first lines;
// the next one: its attributes, which its fourth line names (an operate
// finds its inputs and outputs there).
__attribute__((always_inline)) inline void TaskQueue::prefetchNear() const {
    const TaskNode* next = head_.next;
    if (next == &head_) return;
    if (const TaskNode* afterNext = next->next; afterNext != &head_) prefetchFirstLines(afterNext->object);
    prefetchAttributes(next->object);
}

// Taken once per task: inlined into the processing loop.
__attribute__((always_inline)) inline bool TaskQueue::takeNext(Task* task) {
    while (!empty()) {
        TaskNode* node = head_.next;
        Object* object = node->object;
        unlink(node);
        if (lookAhead_)
            prefetchAhead();
        else
            prefetchNear();
        if (node != &object->operateTask) {
            // Its nodes stay until the drain ends (dropAllIdle).
            *task = Task{object, static_cast<OtherTaskNode*>(node)->kind};
            return true;
        }
        if (inputsUpToDate(object) && admitOperate(object)) {
            *task = Task{object, kTaskOperate};
            return true;
        }
    }
    return false;
}

// The relation recomputes its outputs, unless it is inactive or redefined.
void TaskQueue::operate(Object* object) {
    if ((object->state & (DE_STATE_ACTIVE | DE_STATE_NO_OPERATE)) != DE_STATE_ACTIVE) return;
    OperateWatch watch(object);
    // Sent as send() does, without the call: the object is known here.
    const ClassRecord* record = object->classRecord;
    if (record->registered && record->procedure != nullptr) record->procedure(toHandle(object), kOperate, nullptr);
    // The relation may have been destroyed while operating, also by tasks
    // run from inside its operate.
    if (watch.get() != nullptr) markOutputsSynchronized(object);
}

// The tasks other than operates, which the processing loop runs itself.
void TaskQueue::run(Task task) {
    Object* object = task.object;
    switch (task.kind) {
        case kTaskUpdateActivity:
            send(object, kUpdateActivity, nullptr);
            break;
        case kTaskUpdateLinks:
            updateLinks(object);
            break;
        case kTaskDestroy:
            destroyObject(object);
            break;
        default:
            break;
    }
}

int TaskQueue::process(double budgetMs, unsigned char* timedOut) {
    const bool hasDeadline = budgetMs > 0;
    // The start of the run is also the start of the first timed window.
    double windowStart = timeInMs();
    const double deadline = hasDeadline ? windowStart + budgetMs : 0.0;
    if (timedOut != nullptr) *timedOut = 0;
    struct Drain {
        unsigned& depth;
        explicit Drain(unsigned& d) : depth(d) { ++depth; }
        ~Drain() { --depth; }
    } drain(drainDepth_);
    if (drainDepth_ == 1) ++runEpoch_;
    int count = 0;
    // Tasks until the clock is read: after each with a deadline, else at the
    // end of each timed window.
    const unsigned checkEvery = hasDeadline ? 1 : kTimedTasks;
    unsigned untilCheck = checkEvery;
    for (;;) {
        Task task;
        if (!takeNext(&task)) break;
        if (task.kind == kTaskOperate)
            operate(task.object);
        else
            run(task);
        if (--untilCheck == 0) {
            untilCheck = checkEvery;
            const double now = timeInMs();
            if (hasDeadline && now >= deadline) {
                if (timedOut != nullptr) *timedOut = 1;
                break;
            }
            if (((count + 1) & (kTimedTasks - 1)) == 0) {
                lookAhead_ = now - windowStart >= kTimedTasks * kLongTaskMs;
                windowStart = now;
            }
        }
        ++count;
    }
    if (drainDepth_ == 1 && empty()) dropAllIdle();
    return count;
}

double timeInMs() {
    using Clock = std::chrono::steady_clock;
    return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

void clearTaskQueue() {
    TaskQueue::instance().clear();
}

}  // namespace de

using de::fromHandle;
using de::TaskQueue;

DE_API int DEScheduleOperate(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        de::scheduleOperate(fromHandle(object));
        return 0;
    });
}

DE_API int DEOperateScheduled(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        return TaskQueue::instance().pending(fromHandle(object), de::kTaskOperate) ? 1 : 0;
    });
}

DE_API int DEScheduleUpdateActivity(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        TaskQueue::instance().schedule(fromHandle(object), de::kTaskUpdateActivity);
        return 0;
    });
}

DE_API int DEScheduleUpdateLinks(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        de::Object* o = fromHandle(object);
        if (o->hasState(DE_STATE_NO_SCHEDULE)) {
            TaskQueue::instance().removeAll(o);
            de::updateLinks(o);
        } else {
            TaskQueue::instance().schedule(o, de::kTaskUpdateLinks);
        }
        return 0;
    });
}

DE_API int DEProcessTasks(double budgetMs) {
    return DEProcessTasksEx(budgetMs, nullptr);
}

DE_API int DEProcessTasksEx(double budgetMs, unsigned char* timedOut) {
    return de::guarded<int>(-1, [&]() -> int { return TaskQueue::instance().process(budgetMs, timedOut); });
}

DE_API double DEGetTimeInMS(void) {
    return de::timeInMs();
}
