// The task queue: order and move-to-end, dropped operates, draining, the
// budget and its time-out flag, and cycles of relations.
#include <ovxde/DEConsole.h>

#include <chrono>
#include <string>
#include <thread>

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
