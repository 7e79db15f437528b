// The task queue: one first-in first-out list of (object, kind) tasks.
// Every object carries its operate node; the nodes of the other kinds, which
// few objects need at a time, are made while such a task of the object is
// scheduled. Scheduling, the pending test and the removal of an object's
// tasks take constant time; scheduling a pending task again moves it to the
// end.
#ifndef OVXDE_TASKQUEUE_H
#define OVXDE_TASKQUEUE_H

namespace de {

class Object;

enum TaskKind : int {
    kTaskOperate = 0,
    kTaskUpdateActivity = 1,
    kTaskUpdateLinks = 2,
    kTaskDestroy = 3,
};
constexpr int kTaskKinds = 4;

// A queue node. Linked while the task is pending. The operate node lies in
// its object; the nodes of the other kinds are OtherTaskNodes.
struct TaskNode {
    TaskNode* prev = nullptr;
    TaskNode* next = nullptr;
    Object* object = nullptr;
    bool pending() const { return prev != nullptr; }
};
struct OtherTaskNode : TaskNode {
    int kind = 0;
};

// Follows an object across messages that may destroy it: get() answers null
// once the object has been destroyed. Watches may nest and end in any order.
// The destruction itself holds a dying watch of its object, which it keeps
// to the end, so that a destruction re-entered for the same object from one
// of its messages can tell that the object is already going.
class ObjectWatch {
public:
    enum Kind { kFollow, kDying };
    inline explicit ObjectWatch(Object* object, Kind kind = kFollow);
    inline ~ObjectWatch();
    ObjectWatch(const ObjectWatch&) = delete;
    ObjectWatch& operator=(const ObjectWatch&) = delete;

    Object* get() const { return object_; }

private:
    friend class TaskQueue;
    Object* object_;
    Kind kind_;
    ObjectWatch* previous_ = nullptr;
    ObjectWatch* next_ = nullptr;
};

// The same for the relation of a running operate. Such a watch ends before
// every watch made after it (it lives in the processing loop's frame), so the
// running operates are kept as a stack, which costs less on every operate.
class OperateWatch {
public:
    inline explicit OperateWatch(Object* object);
    inline ~OperateWatch();
    OperateWatch(const OperateWatch&) = delete;
    OperateWatch& operator=(const OperateWatch&) = delete;

    Object* get() const { return object_; }

private:
    friend class TaskQueue;
    Object* object_;
    OperateWatch* outer_;
};

class TaskQueue {
public:
    // The number of times one object may operate within one processing call
    // before its further operate tasks are taken for a cycle and dropped.
    static constexpr unsigned kMaxOperatesPerRun = 1000;

    static TaskQueue& instance() { return queue_; }

    // Built before any code runs: the queue is only a list head.
    constexpr TaskQueue() : head_{&head_, &head_, nullptr} {}
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Removes a pending equal task, then appends the task.
    inline void schedule(Object* object, int kind);
    bool pending(const Object* object, int kind) const;
    void remove(Object* object, int kind);
    void removeAll(Object* object);
    void clear();
    bool empty() const { return head_.next == &head_; }

    // Runs tasks within the budget (none for budget <= 0); the number run.
    // A drain started from inside a task (an operate that processes tasks
    // itself) belongs to the drain that runs that task: the operates of an
    // object are counted over the outermost drain.
    int process(double budgetMs, unsigned char* timedOut);

    // Told by the destruction of an object: every watch of it is cleared, so
    // a task or a notification whose object went away while it ran does not
    // touch it afterwards.
    void forget(Object* object);
    // The object's destruction has begun and has not ended.
    bool dying(const Object* object) const;

private:
    // A task taken from the queue.
    struct Task {
        Object* object;
        int kind;
    };
    // The nodes of the other kinds of one object.
    struct OtherTasks {
        OtherTaskNode nodes[kTaskKinds - 1];
    };
    // The other nodes by object, in memory of their own.
    struct OtherTaskStore;

    // The object's record of the other nodes, null when it has none.
    OtherTasks* recordOf(const Object* object) const;
    // The object's node of a kind other than operate, made if need be.
    TaskNode* otherNode(Object* object, int kind);
    // The same, null when it is not made.
    TaskNode* foundNode(const Object* object, int kind) const;
    // The other nodes of an object go once none of them is pending.
    void dropIdle(Object* object);
    // Those of every object at once, when none is pending (the queue is
    // empty): a drain leaves the nodes of the tasks it took in place and
    // drops them all together at its end, rather than looking each up as
    // its task is taken.
    void dropAllIdle();
    // Gives the store back once it is empty, when it held many nodes.
    void releaseEmptyStore();

    bool takeNext(Task* task);
    void prefetchAhead() const;
    void prefetchNear() const;
    static void prefetchFirstLines(const Object* object);
    static constexpr int kCacheLine = 64;
    // The full look-ahead costs instructions on every task; it pays when
    // tasks take long enough for what it asks for to arrive in time and to
    // matter beside the task (a relation computing a figure's values), not
    // over relations that take a few nanoseconds: those only have the next
    // two tasks asked for (prefetchNear). The tasks are timed in windows of
    // this many (a power of two), and the full look-ahead runs while the
    // last window took at least kLongTaskMs per task.
    static constexpr int kTimedTasks = 512;
    static constexpr double kLongTaskMs = 0.0002;
    void unlink(TaskNode* node) {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        node->prev = nullptr;
        node->next = nullptr;
    }
    void run(Task task);  // any task but an operate
    inline void operate(Object* object);

    // An object may operate at most kMaxOperatesPerRun times in one run.
    inline bool admitOperate(Object* object);
    bool refuseOperate(Object* object);

    friend class ObjectWatch;
    friend class OperateWatch;

    static TaskQueue queue_;

    TaskNode head_;
    // Made with the first such node; given back with the last when it once
    // held many (kKeptStoreSize), else kept for the next. When the process
    // ends with some left, it stays, as objects may be destroyed while the
    // process ends.
    OtherTaskStore* others_ = nullptr;
    // The mark of the objects that may have a record in the store (never
    // 0, which no object has then): dropping every record at once moves it
    // on, so that no object need be told.
    unsigned char otherTasksMark_ = 1;
    ObjectWatch* watches_ = nullptr;
    OperateWatch* operating_ = nullptr;  // innermost first
    unsigned runEpoch_ = 0;
    unsigned drainDepth_ = 0;
    bool lookAhead_ = false;

public:
    // The objects whose out-of-date flag is set (Activity.h): while there
    // are none, no relation waits for an input. (Behind the list head, which
    // the hot paths address.)
    unsigned flaggedObjects = 0;
};

ObjectWatch::ObjectWatch(Object* object, Kind kind) : object_(object), kind_(kind) {
    TaskQueue& queue = TaskQueue::instance();
    next_ = queue.watches_;
    if (next_ != nullptr) next_->previous_ = this;
    queue.watches_ = this;
}

ObjectWatch::~ObjectWatch() {
    if (previous_ != nullptr)
        previous_->next_ = next_;
    else
        TaskQueue::instance().watches_ = next_;
    if (next_ != nullptr) next_->previous_ = previous_;
}

OperateWatch::OperateWatch(Object* object) : object_(object) {
    TaskQueue& queue = TaskQueue::instance();
    outer_ = queue.operating_;
    queue.operating_ = this;
}

OperateWatch::~OperateWatch() {
    TaskQueue::instance().operating_ = outer_;
}

// Milliseconds of the monotonic clock.
double timeInMs();

// Engine stop.
void clearTaskQueue();

}  // namespace de

#endif
