// The task queue: order and move-to-end, dropped operates, draining, the
// budget and its time-out flag, and cycles of relations.
#include <ovxde/DEConsole.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "Object.h"
#include "ObjectTesting.h"
#include "WideText.h"

namespace taskqueue_test {

using namespace ovxtest;

namespace {

using TaskQueueTest = ObjectTest;

std::vector<sDEObject*> operated() {
    std::vector<sDEObject*> out;
    for (const Message& m : journal())
        if (m.message == de::kOperate) out.push_back(m.object);
    return out;
}

sDEObject* activeThing() {
    sDEObject* o = DECreateObject(kThing, nullptr, nullptr);
    DESetObjectStateBits(o, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    return o;
}

TEST_F(TaskQueueTest, SchedulingAPendingTaskAgainMovesItToTheEnd) {
    sDEObject* a = activeThing();
    sDEObject* b = activeThing();
    sDEObject* c = activeThing();
    DEScheduleOperate(a);
    DEScheduleOperate(b);
    DEScheduleOperate(c);
    DEScheduleUpdateActivity(a);  // another kind: a task of its own
    DEScheduleOperate(a);
    EXPECT_EQ(DEOperateScheduled(a), 1);
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), 4);
    std::vector<Message> expected = {{b, de::kOperate, nullptr},
                                     {c, de::kOperate, nullptr},
                                     {a, de::kUpdateActivity, nullptr},
                                     {a, de::kOperate, nullptr}};
    EXPECT_EQ(journal(), expected);
    EXPECT_EQ(DEOperateScheduled(a), 0);
    EXPECT_EQ(DEScheduleOperate(nullptr), -1);
    EXPECT_EQ(DEOperateScheduled(nullptr), -1);
    EXPECT_EQ(DEScheduleUpdateActivity(nullptr), -1);
    EXPECT_EQ(DEScheduleUpdateLinks(nullptr), -1);
}

// Tasks of the kinds other than operate, of several objects at once: they
// keep the order of scheduling (one scheduled again moves to the end), go
// with their object, and can be scheduled again once run.
TEST_F(TaskQueueTest, TasksOfEveryKindKeepTheirOrderAndGoWithTheirObject) {
    sDEObject* a = activeThing();
    sDEObject* b = activeThing();
    sDEObject* c = activeThing();
    DEScheduleUpdateLinks(a);
    DEScheduleUpdateActivity(b);
    DEScheduleOperate(a);
    DEScheduleUpdateActivity(a);
    DEScheduleUpdateLinks(b);
    DEScheduleUpdateLinks(a);  // moves to the end
    DEScheduleUpdateActivity(c);
    DEScheduleUpdateLinks(c);
    DEDestroyObject(c);  // c's tasks go with it
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), 5);
    std::vector<Message> expected = {{b, de::kUpdateActivity, nullptr},
                                     {a, de::kOperate, nullptr},
                                     {a, de::kUpdateActivity, nullptr},
                                     {b, de::kCreateLinks, nullptr},
                                     {a, de::kCreateLinks, nullptr}};
    EXPECT_EQ(journal(), expected);
    DEScheduleUpdateActivity(a);
    DEDestroyObjectLater(b);
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), 2);
    ASSERT_FALSE(journal().empty());
    EXPECT_EQ(journal().front(), (Message{a, de::kUpdateActivity, nullptr}));
    DEDestroyObject(a);
}

// Tasks of the other kinds on thousands of objects, so that their store
// grows and is given back: objects go in a scattered order, some while
// their tasks are pending, some after they ran in a drain that stopped half
// way. Every task runs once, in the order of scheduling, its pending state
// reads right all along, and every kind can be scheduled again afterwards.
TEST_F(TaskQueueTest, ThousandsOfObjectsWithTasksOfTheOtherKinds) {
    constexpr int kCount = 3000;
    constexpr int kStopAfter = 1000;  // the update-activity task the first drain stops after
    const auto pending = [](sDEObject* o, int kind) { return de::fromHandle(o)->task(kind).pending(); };
    std::vector<sDEObject*> objects;
    for (int i = 0; i < kCount; ++i) objects.push_back(activeThing());
    for (sDEObject* o : objects) DEScheduleUpdateActivity(o);
    for (int i = 0; i < kCount; i += 2) DEScheduleUpdateLinks(objects[static_cast<size_t>(i)]);
    // Every seventh object goes with its pending tasks.
    std::vector<bool> gone(kCount, false);
    for (int i = 0; i < kCount; i += 7) {
        DEDestroyObject(objects[static_cast<size_t>(i)]);
        gone[static_cast<size_t>(i)] = true;
    }
    std::vector<Message> expected;
    for (int i = 0; i < kCount; ++i)
        if (!gone[static_cast<size_t>(i)]) expected.push_back({objects[static_cast<size_t>(i)], de::kUpdateActivity, nullptr});
    for (int i = 0; i < kCount; i += 2)
        if (!gone[static_cast<size_t>(i)]) expected.push_back({objects[static_cast<size_t>(i)], de::kCreateLinks, nullptr});

    // The first drain stops after the task that passes its deadline.
    sDEObject* slow = objects[kStopAfter];
    onMessage() = [slow](const Message& m) {
        if (m.object == slow && m.message == de::kUpdateActivity)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
    };
    journal().clear();
    unsigned char timedOut = 0;
    const int first = DEProcessTasksEx(50, &timedOut);
    onMessage() = nullptr;
    ASSERT_EQ(timedOut, 1);
    const size_t ran = journal().size();
    ASSERT_GT(ran, 0u);
    ASSERT_LT(ran, expected.size());
    EXPECT_EQ(static_cast<size_t>(first) + 1, ran);  // the last one passed the deadline
    EXPECT_EQ(journal(), std::vector<Message>(expected.begin(), expected.begin() + static_cast<long>(ran)));
    for (size_t k = 0; k < expected.size(); ++k) {
        const Message& m = expected[k];
        const int kind = m.message == de::kUpdateActivity ? de::kTaskUpdateActivity : de::kTaskUpdateLinks;
        EXPECT_EQ(pending(m.object, kind), k >= ran) << k;
    }
    // Objects go whose tasks ran, and others whose tasks wait.
    std::vector<Message> rest;
    for (size_t k = ran; k < expected.size(); ++k) {
        const Message& m = expected[k];
        const size_t i = static_cast<size_t>(std::find(objects.begin(), objects.end(), m.object) - objects.begin());
        if (i % 5 != 1) rest.push_back(m);
    }
    for (int i = 1; i < kCount; i += 5) {
        if (gone[static_cast<size_t>(i)]) continue;
        DEDestroyObject(objects[static_cast<size_t>(i)]);
        gone[static_cast<size_t>(i)] = true;
    }
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), static_cast<int>(rest.size()));
    EXPECT_EQ(journal(), rest);

    // Every kind again, on every object left, in a new order.
    std::vector<sDEObject*> left;
    for (int i = kCount - 1; i >= 0; --i)
        if (!gone[static_cast<size_t>(i)]) left.push_back(objects[static_cast<size_t>(i)]);
    std::vector<Message> again;
    for (sDEObject* o : left) {
        EXPECT_FALSE(pending(o, de::kTaskUpdateActivity));
        EXPECT_FALSE(pending(o, de::kTaskUpdateLinks));
        DEScheduleUpdateLinks(o);
        DEScheduleUpdateActivity(o);
        again.push_back({o, de::kCreateLinks, nullptr});
        again.push_back({o, de::kUpdateActivity, nullptr});
    }
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), static_cast<int>(again.size()));
    EXPECT_EQ(journal(), again);
    for (sDEObject* o : left) {
        EXPECT_FALSE(pending(o, de::kTaskUpdateLinks));
        DEDestroyObject(o);
    }
}

// An object whose task of another kind ran long ago, while many drains ran
// such tasks of another object: it has no task left at any point, its
// tasks can be removed and scheduled again, and the new one runs once.
TEST_F(TaskQueueTest, AnObjectWhoseOtherTaskRanLongAgoHasNoneLeft) {
    sDEObject* early = activeThing();
    sDEObject* busy = activeThing();
    de::Object* object = de::fromHandle(early);
    DEScheduleUpdateActivity(early);
    EXPECT_EQ(DEProcessTasks(0), 1);
    for (int drain = 0; drain < 600; ++drain) {
        DEScheduleUpdateLinks(busy);
        EXPECT_FALSE(object->task(de::kTaskUpdateActivity).pending()) << drain;
        de::TaskQueue::instance().removeAll(object);
        EXPECT_EQ(DEProcessTasks(0), 1) << drain;
    }
    DEScheduleUpdateActivity(early);
    EXPECT_TRUE(object->task(de::kTaskUpdateActivity).pending());
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), 1);
    EXPECT_EQ(journal(), (std::vector<Message>{{early, de::kUpdateActivity, nullptr}}));
    EXPECT_FALSE(object->task(de::kTaskUpdateActivity).pending());
}

TEST_F(TaskQueueTest, ObjectsThatAreNotScheduled) {
    sDEObject* o = activeThing();
    DEScheduleOperate(o);
    DEDestroyObjectLater(o);
    DESetObjectStateBits(o, DE_STATE_NO_SCHEDULE, DE_STATE_NO_SCHEDULE);
    EXPECT_EQ(DEScheduleOperate(o), 0);
    EXPECT_EQ(DEOperateScheduled(o), 1);  // the earlier task is still there
    journal().clear();
    // The link update runs at once, and every pending task of the object goes.
    EXPECT_EQ(DEScheduleUpdateLinks(o), 0);
    EXPECT_EQ(messageIds(journal()), std::vector<int>{de::kCreateLinks});
    EXPECT_EQ(DEOperateScheduled(o), 0);
    EXPECT_EQ(DEProcessTasks(0), 0);
    EXPECT_EQ(DEScheduleOperate(o), 0);
    EXPECT_EQ(DEOperateScheduled(o), 0);
    // Update-activity tasks do not look at the bit.
    DEScheduleUpdateActivity(o);
    EXPECT_EQ(DEProcessTasks(0), 1);
    DEDestroyObject(o);
}

TEST_F(TaskQueueTest, DrainingRunsTasksQueuedMeanwhile) {
    for (double budget : {0.0, -5.0}) {
        sDEObject* a = activeThing();
        sDEObject* b = activeThing();
        onOperate() = nullptr;
        onMessage() = [&](const Message& m) {
            if (m.object == a && m.message == de::kOperate) DEScheduleOperate(b);
        };
        DEScheduleOperate(a);
        unsigned char timedOut = 7;
        journal().clear();
        EXPECT_EQ(DEProcessTasksEx(budget, &timedOut), 2) << budget;
        EXPECT_EQ(timedOut, 0);
        EXPECT_EQ(operated(), (std::vector<sDEObject*>{a, b}));
        onMessage() = nullptr;
    }
    EXPECT_EQ(DEProcessTasks(0), 0);
}

// Tasks of 100 ms against a budget of 150 ms: the first ends before the
// deadline and counts, the second ends after it and does not.
TEST_F(TaskQueueTest, TheBudgetStopsAfterTheTaskThatPassedTheDeadline) {
    sDEObject* a = activeThing();
    sDEObject* b = activeThing();
    sDEObject* c = activeThing();
    onMessage() = [](const Message& m) {
        if (m.message == de::kOperate) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    for (sDEObject* o : {a, b, c}) DEScheduleOperate(o);
    unsigned char timedOut = 0;
    double start = DEGetTimeInMS();
    EXPECT_EQ(DEProcessTasksEx(150, &timedOut), 1);
    EXPECT_GE(DEGetTimeInMS() - start, 150.0);
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(operated(), (std::vector<sDEObject*>{a, b}));
    EXPECT_EQ(DEOperateScheduled(c), 1);

    // The last task ends after the deadline: the flag is set on an empty queue.
    journal().clear();
    EXPECT_EQ(DEProcessTasksEx(30, &timedOut), 0);
    EXPECT_EQ(timedOut, 1);
    EXPECT_EQ(operated(), std::vector<sDEObject*>{c});
    EXPECT_EQ(DEProcessTasksEx(30, &timedOut), 0);
    EXPECT_EQ(timedOut, 0);
}

TEST_F(TaskQueueTest, OperateOfAnObjectWithNoOperateIsConsumedAndCounted) {
    sDEObject* o = activeThing();
    DESetObjectStateBits(o, DE_STATE_NO_OPERATE, DE_STATE_NO_OPERATE);
    DEScheduleOperate(o);
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), 1);
    EXPECT_TRUE(journal().empty());
}

TEST_F(TaskQueueTest, ARelationMayDestroyItselfWhileOperating) {
    sDEObject* in = make();
    sDEObject* out = make();
    sDEObject* r = relation({in}, {out});
    onOperate() = [](sDEObject* self) { DEDestroyObject(self); };
    DENotifyObservers(in, 1);
    EXPECT_EQ(DEProcessTasks(0), 1);
    EXPECT_EQ(DEGetControllingRelation(out), nullptr);
    (void)r;
}

// A relation whose operate drains the queue itself, where a task destroys
// the relation: nothing touches the relation after its operate returns.
TEST_F(TaskQueueTest, ARelationMayBeDestroyedByTasksRunInsideItsOperate) {
    sDEObject* in = make();
    sDEObject* out = make();
    sDEObject* r = relation({in}, {out});
    DESetObjectStateBits(r, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    onOperate() = [](sDEObject* self) {
        onOperate() = nullptr;
        DEDestroyObjectLater(self);
        EXPECT_EQ(DEProcessTasks(0), 1);
    };
    DEScheduleOperate(r);
    EXPECT_EQ(DEProcessTasks(0), 1);
    EXPECT_EQ(liveObjects().count(r), 0u);
    EXPECT_EQ(DEGetControllingRelation(out), nullptr);
}

// Two relations computing each other's input: each operate notifies the
// other. The run ends, says so on the console, and the queue is empty.
TEST_F(TaskQueueTest, ACycleOfRelationsCannotHangADrain) {
    for (double budget : {0.0, 10000.0}) {
        sDEObject* x = make();
        sDEObject* y = make();
        relation({x}, {y});
        relation({y}, {x});
        onOperate() = [](sDEObject* r) { DENotifyObservers(DEGetAttributeElement(r, kOut, 0), 1); };

        ConsoleRecorder warnings;
        DENotifyObservers(x, 1);
        unsigned char timedOut = 0;
        int count = DEProcessTasksEx(budget, &timedOut);
        warnings.stop();

        EXPECT_EQ(timedOut, 0) << budget;
        EXPECT_GT(count, 0);
        EXPECT_EQ(DEProcessTasks(0), 0);
        ASSERT_GE(warnings.markers.size(), 2u);
        EXPECT_EQ(warnings.markers[0], DEWarning);
        EXPECT_NE(ovxtest::u8(warnings.text).find("cycle"), std::string::npos);
        onOperate() = nullptr;
    }
}

// A relation whose operate queues itself again and drains the queue at once:
// the nested drains belong to the outer one, so the cap still ends the cycle
// there; the next drain counts afresh.
TEST_F(TaskQueueTest, ACycleThroughNestedDrainsIsCountedOverTheOutermostDrain) {
    sDEObject* r = relation({}, {});
    DESetObjectStateBits(r, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    onOperate() = [](sDEObject* self) {
        DEScheduleOperate(self);
        DEProcessTasks(0);
    };
    ConsoleRecorder warnings;
    DEScheduleOperate(r);
    journal().clear();
    DEProcessTasks(0);
    warnings.stop();
    onOperate() = nullptr;

    EXPECT_EQ(operated().size(), static_cast<size_t>(de::TaskQueue::kMaxOperatesPerRun));
    EXPECT_EQ(warnings.markers, (std::vector<int>{DEWarning, DEEnd}));
    EXPECT_NE(ovxtest::u8(warnings.text).find("cycle"), std::string::npos);
    DEScheduleOperate(r);
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), 1);
    EXPECT_EQ(operated(), std::vector<sDEObject*>{r});
}

TEST_F(TaskQueueTest, TheClockMovesForward) {
    double first = DEGetTimeInMS();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    double second = DEGetTimeInMS();
    EXPECT_GE(second - first, 4.0);
    EXPECT_LT(second - first, 5000.0);
}

}  // namespace

}  // namespace taskqueue_test
