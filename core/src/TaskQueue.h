// The task queue: one first-in first-out list of (object, kind) tasks.
// Every object carries one queue node per task kind, so scheduling, the
// pending test and the removal of an object's tasks take constant time;
// scheduling a pending task again moves it to the end.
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

// A queue node, embedded in its object. Linked while the task is pending.
struct TaskNode {
    TaskNode* prev = nullptr;
    TaskNode* next = nullptr;
    Object* object = nullptr;
    int kind = 0;
    bool pending() const { return prev != nullptr; }
};

// Follows an object across messages that may destroy it: get() answers null
// once the object has been destroyed. Watches may nest and end in any order.
class ObjectWatch {
public:
    explicit ObjectWatch(Object* object);
    ~ObjectWatch();
    ObjectWatch(const ObjectWatch&) = delete;
    ObjectWatch& operator=(const ObjectWatch&) = delete;

    Object* get() const { return object_; }

private:
    friend class TaskQueue;
    Object* object_;
    ObjectWatch* previous_ = nullptr;
    ObjectWatch* next_ = nullptr;
};

class TaskQueue {
public:
    // The number of times one object may operate within one processing call
    // before its further operate tasks are taken for a cycle and dropped.
    static constexpr unsigned kMaxOperatesPerRun = 1000;

    static TaskQueue& instance();

    TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    // Removes a pending equal task, then appends the task.
    void schedule(Object* object, int kind);
    bool pending(const Object* object, int kind) const;
    void remove(Object* object, int kind);
    void removeAll(Object* object);
    void clear();
    bool empty() const { return head_.next == &head_; }

    // Runs tasks within the budget (none for budget <= 0); the number run.
    int process(double budgetMs, unsigned char* timedOut);

    // Told by the destruction of an object: every watch of it is cleared, so
    // a task or a notification whose object went away while it ran does not
    // touch it afterwards.
    void forget(Object* object);

private:
    TaskNode* takeNext();
    void unlink(TaskNode* node);
    void run(TaskNode* node);
    bool admitOperate(Object* object);

    friend class ObjectWatch;

    TaskNode head_;
    ObjectWatch* watches_ = nullptr;
    unsigned runEpoch_ = 0;
};

// Milliseconds of the monotonic clock.
double timeInMs();

// Engine stop.
void clearTaskQueue();

}  // namespace de

#endif
