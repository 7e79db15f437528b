// Starting and stopping the engine from the shared core.
#include <gtest/gtest.h>
#include <ovxde/DEConsole.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>

#include "LoadingSupport.h"
#include "WideText.h"

namespace engine_test {

namespace {

using ovxtest::u8;

// With no start before it, a stop returns -1 and there is no math kernel table, while the version
// can be read all the same.
TEST(Engine, StopsOnlyWhatWasStartedAndReportsItsVersion) {
    EXPECT_EQ(DEGetLibraryVersion(), 65854);
    EXPECT_EQ(DETerminate(), -1);
    EXPECT_EQ(DEGetMathKernelInstance(), nullptr);
}

// Starts and stops are counted: 1 marks the first start or the last stop, 0 a nested one, and -1 a
// stop with nothing running. Here the count goes 1, 2, 1, 0.
TEST(Engine, NestedStartsAndStopsOnlyCount) {
    EXPECT_EQ(DEInitialize(u"h64", nullptr), 1);
    const MKFunctionTable* table = DEGetMathKernelInstance();
    ASSERT_NE(table, nullptr);
    void* kernel = table->slots[MK_SLOT_LIBRARY];

    // A nested start succeeds even with a variant and folder that would fail on a stopped engine,
    // and the kernel already loaded stays in place.
    EXPECT_EQ(DEInitialize(u"not-built", "/nonexistent"), 0);
    EXPECT_EQ(DEGetMathKernelInstance(), table);
    EXPECT_EQ(table->slots[MK_SLOT_LIBRARY], kernel);
    EXPECT_EQ(DETerminate(), 0);
    EXPECT_EQ(DEGetMathKernelInstance(), table);
    EXPECT_EQ(u8(DEGetString(1000)), "copy_value");

    EXPECT_EQ(DETerminate(), 1);
    EXPECT_EQ(DEGetMathKernelInstance(), nullptr);
    EXPECT_EQ(DETerminate(), -1);
}

// Run-time names are numbered from 1029, right after the last core identifier, 1028. A full stop
// empties the table, so 1029 is handed out again to a different name.
TEST(Engine, BindsTheCoreIdentifiersAgainAfterAFullStop) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    EXPECT_EQ(u8(DEGetString(1000)), "copy_value");
    EXPECT_EQ(u8(DEGetString(1020)), "object");
    EXPECT_EQ(u8(DEGetString(1028)), "update_activity");
    EXPECT_EQ(DEGetStringIndex(u"state", 0), 1027);
    EXPECT_EQ(DEGetStringIndex(u"first_run_time_name", 1), 1029);
    ASSERT_EQ(DETerminate(), 1);

    EXPECT_EQ(DEGetString(1000), nullptr);
    // With 0 as second argument an unknown name is only looked up and gives 0; with 1 it is added.
    EXPECT_EQ(DEGetStringIndex(u"first_run_time_name", 0), 0);
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    EXPECT_EQ(u8(DEGetString(1000)), "copy_value");
    EXPECT_EQ(DEGetStringIndex(u"another_name", 1), 1029);
    ASSERT_EQ(DETerminate(), 1);
}

// The recorder is installed before the start, so an empty call list after DEFails shows that the
// start replaced it.
TEST(Engine, StartingInstallsTheNoOpConsole) {
    ovxtest::RecordingConsole console;
    console.install();
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    DEConsole current{};
    DEGetConsole(&current);
    EXPECT_NE(current.user, &console);
    EXPECT_EQ(DEFails(0), 1);
    EXPECT_TRUE(console.calls.empty());
    ASSERT_EQ(DETerminate(), 1);
}

TEST(Engine, AFailedStartLeavesTheEngineStoppedAndCanBeRepeated) {
    const std::string folder = ovxtest::programFolder();
    struct Case {
        const DEWChar* variant;
        const char* folder;
    };
    const Case failing[] = {
        {u"not-built", nullptr},  {nullptr, nullptr},   {u"", nullptr},      {u"h64", "/nonexistent"},
        {u"../bin/h64", nullptr}, {u"h64/..", nullptr}, {u"h6..4", nullptr}, {u"/h64", nullptr},
    };
    // Each failure must leave the count at zero, hence the -1 from the stop that follows it.
    for (const Case& c : failing) {
        EXPECT_EQ(DEInitialize(c.variant, c.folder), -1) << u8(c.variant);
        EXPECT_EQ(DEGetMathKernelInstance(), nullptr) << u8(c.variant);
        EXPECT_EQ(DETerminate(), -1) << u8(c.variant);
    }
    // The core identifiers bound by the failed starts are accepted again.
    ASSERT_EQ(DEInitialize(u"h64", folder.c_str()), 1);
    EXPECT_NE(DEGetMathKernelInstance(), nullptr);
    ASSERT_EQ(DETerminate(), 1);
}

constexpr int kTestClass = 9100;
constexpr int kOperate = 1021;
int operateCalls = 0;
DEMessageProc rootProc = nullptr;

// Counts operate messages, then forwards everything to the root class, so rootProc must be set
// before an object of this class is created.
int testProc(sDEObject* object, int message, void* argument) {
    if (message == kOperate) ++operateCalls;
    return rootProc(object, message, argument);
}

TEST(Engine, StoppingDropsQueuedTasksAndTheClassesTheyWouldReach) {
    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    rootProc = DEGetClassMessageProc(1020);
    ASSERT_NE(rootProc, nullptr);
    ASSERT_EQ(DERegisterClass(kTestClass, 1020, 0, testProc), 1);
    sDEObject* object = DECreateObject(kTestClass, nullptr, nullptr);
    ASSERT_NE(object, nullptr);
    DESetObjectStateBits(object, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DEScheduleOperate(object);
    EXPECT_EQ(DEOperateScheduled(object), 1);

    ASSERT_EQ(DETerminate(), 1);
    // The object itself outlives the stop, but its queued task and its class are gone.
    EXPECT_EQ(DEOperateScheduled(object), 0);
    EXPECT_EQ(DEProcessMessage(object, kOperate, nullptr), -1);

    ASSERT_EQ(DEInitialize(u"h64", nullptr), 1);
    // A task that survived the restart would be delivered here and raise operateCalls.
    DEProcessTasks(0);
    EXPECT_EQ(operateCalls, 0);
    // The class is registered again before the object is destroyed, because messages to an object
    // without a registered class return -1.
    ASSERT_EQ(DERegisterClass(kTestClass, 1020, 0, testProc), 1);
    DEDestroyObject(object);
    ASSERT_EQ(DETerminate(), 1);
}

}  // namespace

}  // namespace engine_test
