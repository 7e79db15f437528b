// The task queue and the budgeted processing loop.
#include "TaskQueue.h"

#include <algorithm>
#include <chrono>

#include "Activity.h"
#include "Console.h"
#include "EngineHooks.h"
#include "Guard.h"
#include "Links.h"
#include "Object.h"
#include "Writers.h"

namespace de {

// The one queue of the engine, a list head set before any code runs (no
// order of static construction to mind, nothing to destroy).
TaskQueue TaskQueue::queue_;

bool TaskQueue::pending(const Object* object, int kind) const {
    return object->task(kind).pending();
}

void TaskQueue::remove(Object* object, int kind) {
    if (object->task(kind).pending()) unlink(&object->task(kind));
}

void TaskQueue::removeAll(Object* object) {
    for (int kind = 0; kind < kTaskKinds; ++kind) remove(object, kind);
}

void TaskQueue::clear() {
    while (!empty()) unlink(head_.next);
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

// A recomputation of a large figure runs relations spread over much more
// memory than the caches hold, each reading its node, its lines, its data,
// attributes and links, the flags of its inputs and outputs, their values
// and the observer links through which an output is told. While one task
// runs, the next five are asked for from memory in stages, each stage
// reading only what the stage before it asked for at the previous task: the
// node of the fifth, the object of the fourth, the data, attributes and
// links of the third, the inputs and outputs of the second with their
// observer links, and for the first their data, the observers an output
// schedules and the relation's longer attributes.
// Only objects of queued tasks are read (they are alive); the rest is only
// asked for.
__attribute__((always_inline)) inline void TaskQueue::prefetchAhead() const {
    constexpr int kStages = 4;
    constexpr size_t kObserversAsked = 8;
    const TaskNode* ahead[kStages] = {head_.next, nullptr, nullptr, nullptr};
    for (int i = 1; i < kStages && ahead[i - 1] != &head_; ++i) ahead[i] = ahead[i - 1]->next;
    const auto queued = [&](int i) { return ahead[i] != nullptr && ahead[i] != &head_; };
    if (queued(3)) {
        __builtin_prefetch(ahead[3]->next);
        const auto* bytes = reinterpret_cast<const char*>(ahead[3]->object);
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + kCacheLine);
        __builtin_prefetch(bytes + 2 * kCacheLine);
    }
    if (queued(2)) {
        const Object* object = ahead[2]->object;
        __builtin_prefetch(object->data.get());
        __builtin_prefetch(object->subjectLinks.firstLinks());
        if (!object->attributes.empty()) __builtin_prefetch(&*object->attributes.begin());
    }
    if (queued(1)) {
        const LinkList::Span subjects = ahead[1]->object->subjectLinks.span(0);
        for (const LinkInfo& link : subjects) {
            const auto* links = reinterpret_cast<const char*>(&link.target->observerLinks);
            __builtin_prefetch(link.target);
            __builtin_prefetch(links);
            __builtin_prefetch(links + sizeof(LinkList) - 1);
        }
    }
    if (queued(0)) {
        const Object* object = ahead[0]->object;
        const LinkList::Span subjects = object->subjectLinks.span(0);
        for (const LinkInfo& link : subjects) {
            const Object* target = link.target;
            if (target->data) {
                __builtin_prefetch(target->data.get());
                __builtin_prefetch(reinterpret_cast<const char*>(target) - 1);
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

// Taken once per task: inlined into the processing loop.
__attribute__((always_inline)) inline TaskNode* TaskQueue::takeNext() {
    while (!empty()) {
        TaskNode* node = head_.next;
        unlink(node);
        prefetchAhead();
        if (node->kind != kTaskOperate) return node;
        if (inputsUpToDate(node->object) && admitOperate(node->object)) return node;
    }
    return nullptr;
}

// The relation recomputes its outputs, unless it is inactive or redefined.
void TaskQueue::operate(Object* object) {
    if ((object->state & (DE_STATE_ACTIVE | DE_STATE_NO_OPERATE)) != DE_STATE_ACTIVE) return;
    OperateWatch watch(object);
    // Sent as send() does, without the call: the object is known here.
    const ClassRecord* record = object->classRecord.get();
    if (record->registered && record->procedure != nullptr) record->procedure(toHandle(object), kOperate, nullptr);
    // The relation may have been destroyed while operating, also by tasks
    // run from inside its operate.
    if (watch.get() != nullptr) markOutputsSynchronized(object);
}

// The tasks other than operates, which the processing loop runs itself.
void TaskQueue::run(TaskNode* node) {
    Object* object = node->object;
    switch (node->kind) {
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
    const double deadline = hasDeadline ? timeInMs() + budgetMs : 0.0;
    if (timedOut != nullptr) *timedOut = 0;
    struct Drain {
        unsigned& depth;
        explicit Drain(unsigned& d) : depth(d) { ++depth; }
        ~Drain() { --depth; }
    } drain(drainDepth_);
    if (drainDepth_ == 1) ++runEpoch_;
    int count = 0;
    for (;;) {
        TaskNode* node = takeNext();
        if (node == nullptr) break;
        if (node->kind == kTaskOperate)
            operate(node->object);
        else
            run(node);
        if (hasDeadline && timeInMs() >= deadline) {
            if (timedOut != nullptr) *timedOut = 1;
            break;
        }
        ++count;
    }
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
