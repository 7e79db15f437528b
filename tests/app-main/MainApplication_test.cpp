// The engine pump: input asks for a run and at most one engine update waits
// at a time, the engine timer re-arms at 20 ms (0 ms after a slow run it
// started itself) while the application is busy and stops when idle.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/InterfaceIds.h>

#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "MainApplication.h"

namespace mainapplication_test {

namespace {

constexpr int kFakeApplication = 0x7A000;
int busyAnswer = 0;   // the active window moves by itself (a pulse, a caret)
int rotateAnswer = 0; // a view turns by itself: engine work
int slowMs = 0;
int refreshes = 0;
int lastOnlyClock = -1;  // the refresh's argument: 1 when only the clock moved

int fakeApplicationProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_REFRESH_ACTIVE_DOCUMENT_WINDOW) {
        ++refreshes;
        lastOnlyClock = argument != nullptr ? *static_cast<const int*>(argument) : -1;
        if (slowMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(slowMs));
        return busyAnswer;
    }
    if (message == DE_ID_PERFORM_AUTO_ROTATE) return rotateAnswer;
    return object_proc(object, message, argument);
}

MainApplication* qtApp() {
    static MainApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "pump-test";
        static char* argv[] = {name, nullptr};
        return new MainApplication(argc, argv);
    }();
    return app;
}

class Pump : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qtApp();
        ASSERT_GE(DEInitialize(u"h64", nullptr), 0);
        ASSERT_GT(DESetStringIndex(u"pump_test_application", kFakeApplication), 0);
        ASSERT_GT(DERegisterClass(kFakeApplication, DE_ID_OBJECT, 0, &fakeApplicationProc), 0);
        application = DECreateObject(kFakeApplication, nullptr, nullptr);
        ASSERT_NE(application, nullptr);
        window = new QWidget;
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        qtApp()->attach(application);
    }
    static void TearDownTestSuite() {
        delete window;
        DEDestroyObject(application);
        DETerminate();
    }
    void SetUp() override {
        busyAnswer = 0;
        rotateAnswer = 0;
        slowMs = 0;
        refreshes = 0;
        QApplication::processEvents();
    }
    static sDEObject* application;
    static QWidget* window;
};
sDEObject* Pump::application = nullptr;
QWidget* Pump::window = nullptr;

// The user's input asks for an engine run (painting and other events do
// not): at once when the last run is more than 50 ms old, at most one engine
// update waiting; sooner input is not dropped but run by the engine timer
// once the 50 ms are over.
TEST_F(Pump, InputAsksForOneEngineRunPaintingDoesNot) {
    const auto key = [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier); };
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // more than 50 ms since the last run
    QCoreApplication::postEvent(window, new QEvent(QEvent::UpdateRequest));
    QCoreApplication::postEvent(window, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(window, 0);
    EXPECT_EQ(qtApp()->pendingUpdates(), 0);
    QCoreApplication::postEvent(window, key());
    QCoreApplication::postEvent(window, key());
    QCoreApplication::sendPostedEvents(window, QEvent::KeyPress);
    EXPECT_EQ(qtApp()->pendingUpdates(), 1);
    QCoreApplication::sendPostedEvents(qtApp(), kEngineUpdateEvent);
    EXPECT_EQ(qtApp()->pendingUpdates(), 0);
    EXPECT_GE(refreshes, 1);

    const int before = refreshes;
    QCoreApplication::postEvent(window, key());
    QCoreApplication::sendPostedEvents(window, QEvent::KeyPress);
    EXPECT_EQ(qtApp()->pendingUpdates(), 0);
    ASSERT_TRUE(qtApp()->engineTimer()->isActive());
    EXPECT_LE(qtApp()->engineTimer()->interval(), 51);
    while (refreshes == before) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

// The refresh says whether only the render clock moved since the run
// before: not after input, not while the engine works; then again once a
// run follows one without either.
TEST_F(Pump, TheRefreshSaysWhetherOnlyTheClockMoved) {
    busyAnswer = 1;
    const auto run = [] {
        QCoreApplication::postEvent(qtApp(), new QEvent(kEngineUpdateEvent));
        QCoreApplication::sendPostedEvents(qtApp(), kEngineUpdateEvent);
    };
    run();
    run();
    EXPECT_EQ(lastOnlyClock, 1);
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier));
    QCoreApplication::sendPostedEvents(window, QEvent::KeyPress);
    run();
    EXPECT_EQ(lastOnlyClock, 0) << "after input";
    run();
    EXPECT_EQ(lastOnlyClock, 1);
    rotateAnswer = 1;
    run();
    EXPECT_EQ(lastOnlyClock, 0) << "while a view turns";
    rotateAnswer = 0;
    busyAnswer = 0;
    run();
    qtApp()->engineTimer()->stop();
}

// Engine work (here a turning view) rearms the pump at 20 ms, at once after
// a slow run of its own; a window that only pulses or blinks at 40 ms; a
// resting one stops it.
TEST_F(Pump, EngineWorkRearmsAt20MsAPulseAt40MsAndIdleStops) {
    const auto runFromEvent = [] {
        QCoreApplication::postEvent(qtApp(), new QEvent(kEngineUpdateEvent));
        QCoreApplication::sendPostedEvents(qtApp(), kEngineUpdateEvent);
    };
    busyAnswer = 1;
    runFromEvent();
    EXPECT_TRUE(qtApp()->engineTimer()->isActive());
    EXPECT_EQ(qtApp()->engineTimer()->interval(), 40);

    rotateAnswer = 1;
    runFromEvent();
    EXPECT_TRUE(qtApp()->engineTimer()->isActive());
    EXPECT_EQ(qtApp()->engineTimer()->interval(), 20);

    // A slow run started by the timer itself is followed at once.
    slowMs = 25;
    const int before = refreshes;
    qtApp()->engineTimer()->start(0);
    while (refreshes == before) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_TRUE(qtApp()->engineTimer()->isActive());
    EXPECT_EQ(qtApp()->engineTimer()->interval(), 0);

    // Pulsing only, even slowly: the pulse's pace.
    rotateAnswer = 0;
    const int pulsed = refreshes;
    qtApp()->engineTimer()->start(0);
    while (refreshes == pulsed) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(qtApp()->engineTimer()->interval(), 40);

    busyAnswer = 0;
    slowMs = 0;
    runFromEvent();
    EXPECT_FALSE(qtApp()->engineTimer()->isActive());
}

}  // namespace

}  // namespace mainapplication_test
