// The program run whole in a test: user folders of the test program's own
// and the environment of a display, the program started with arguments and
// driven from its first loop turn, its dialogs answered, and a child
// process (the program runs once per process) that reports its failures to
// the parent.
#ifndef OVX_TESTS_PROGRAMCHILD_H
#define OVX_TESTS_PROGRAMCHILD_H

#include <gtest/gtest.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

#include "Startup.h"
#include "application.h"

namespace apptest {

// The folder under which the program keeps its configuration ("config")
// and its runtime files ("run"), removed when the test program ends.
inline QTemporaryDir& userFolders() {
    static QTemporaryDir dir;
    return dir;
}

// Which OpenGL the program gets: the software renderer, or the one the
// display gives (as in a user's session).
enum class OpenGL { Software, Display };
// Which platform it shows on: the X display when there is one (else
// offscreen), or the X display always.
enum class Platform { XcbWhenDisplayed, Xcb };

// Makes the user folders and points the program at them; no session bus.
inline void prepareProgramEnvironment(OpenGL gl = OpenGL::Software, Platform platform = Platform::XcbWhenDisplayed) {
    ASSERT_TRUE(userFolders().isValid());
    QDir(userFolders().path()).mkpath(QStringLiteral("config"));
    QDir(userFolders().path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(userFolders().filePath(QStringLiteral("run")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("XDG_CONFIG_HOME", qPrintable(userFolders().filePath(QStringLiteral("config"))), 1);
    setenv("XDG_RUNTIME_DIR", qPrintable(userFolders().filePath(QStringLiteral("run"))), 1);
    if (gl == OpenGL::Software)
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    else
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // A rendering area needs a real display; the suites run in a virtual one.
    const bool xcb = platform == Platform::Xcb || getenv("DISPLAY") != nullptr;
    setenv("QT_QPA_PLATFORM", xcb ? "xcb" : "offscreen", 1);
}

// Runs the program with the arguments; the hook runs once its event loop
// turns. Answers the exit code.
inline int runProgram(QStringList arguments, std::function<void(sDEObject*)> inLoop) {
    app::setStartedHook([inLoop](sDEObject* application) {
        QTimer::singleShot(0, [inLoop, application] { inLoop(application); });
    });
    arguments.prepend(QStringLiteral("Orvel3D"));
    std::vector<QByteArray> bytes;
    for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(bytes.size());
    return app::runProgram(argc, argv.data());
}

// Closes the program as its close box would, answering No to a save question.
inline void closeProgram(sDEObject* application) {
    app::setMessageBoxRunner([](const DEMessageBoxDialogInfo&) { return 4u; });
    DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr);
    QCoreApplication::quit();
}

// A child's failures reach the parent only through its standard error.
inline void reportFailuresOnStderr() {
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result->GetTestPartResult(i);
        if (part.failed())
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                         part.message());
    }
}

// Ends the child with the program's exit code, or 100 when a check failed.
[[noreturn]] inline void endChild(int code) {
    reportFailuresOnStderr();
    std::fflush(nullptr);
    std::_Exit(::testing::Test::HasFailure() ? 100 : code);
}

// In the child: runs the program with the arguments, the checks once its
// loop turns, then closes it, and ends the child.
[[noreturn]] inline void runChecksAndClose(const QStringList& arguments, void (*checks)(sDEObject*)) {
    bool ran = false;
    const int code = runProgram(arguments, [&ran, checks](sDEObject* application) {
        ran = true;
        checks(application);
        closeProgram(application);
    });
    EXPECT_TRUE(ran);
    endChild(code);
}

// Acts on the next modal dialog once it is on the screen.
inline void answerNextDialog(std::function<void(QWidget*)> act) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible() || modal->windowHandle() == nullptr ||
            !modal->windowHandle()->isExposed())
            return;
        poll->stop();
        poll->deleteLater();
        act(modal);
    });
    poll->start(20);
}

// Runs events until the condition holds or the time is out; answers it.
inline bool eventually(const std::function<bool()>& condition, int ms = 20000) {
    QDeadlineTimer bound(ms);
    while (!condition() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return condition();
}

// True once the widget's window is shown and exposed on the screen.
inline bool exposed(QWidget* widget) {
    return widget != nullptr && widget->isVisible() && widget->windowHandle() != nullptr &&
           widget->windowHandle()->isExposed();
}

// The program's main window, or null.
inline QMainWindow* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("deqt::ApplicationWindow")) return qobject_cast<QMainWindow*>(w);
    return nullptr;
}

// Waits a bounded while for the widget's window to become the active one.
inline void waitUntilActive(QWidget* widget) {
    for (int i = 0; i < 500 && !widget->isActiveWindow(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        usleep(10000);
    }
}

// Runs rounds (by default: events for a moment) until the widget has kept
// its size for five of them: a window is shown, then maximised, and a loaded
// machine may take a while.
inline void waitForSteadySize(QWidget* widget, const std::function<void()>& round = [] {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    usleep(20000);
}) {
    QSize last;
    for (int stable = 0, i = 0; stable < 5 && i < 300; ++i) {
        round();
        stable = widget->size() == last ? stable + 1 : 0;
        last = widget->size();
    }
}

// The view's frame as it draws it now.
inline QImage viewFrame(QWidget* area) {
    area->update();
    QCoreApplication::processEvents();
    // The area's class lives in the interface module: it is asked by name.
    QImage frame;
    QMetaObject::invokeMethod(area, "grabFramebuffer", Qt::DirectConnection, Q_RETURN_ARG(QImage, frame));
    return frame.convertToFormat(QImage::Format_RGB32);
}

// The object the pointer rests on: the first of the document's hover set.
inline sDEObject* hovered(sDEObject* document) {
    sDEObject* found = nullptr;
    DEObjectEnumerator first{[](void* user, void* item) {
                                 auto** slot = static_cast<sDEObject**>(user);
                                 if (*slot == nullptr) *slot = static_cast<sDEObject*>(item);
                             },
                             &found};
    DEDocumentSetInfo info{0, 0, nullptr, &first};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &info);
    return found;
}

}  // namespace apptest

#endif
