// The program run whole in a test: user folders of the test program's own
// and the environment of a display, the program started with arguments and
// driven from its first loop turn, its dialogs answered, and a child
// process (the program runs once per process) that reports its failures to
// the parent; the example's window, driven with the mouse and keys, and
// where its points are shown.
#ifndef OVX_TESTS_PROGRAMCHILD_H
#define OVX_TESTS_PROGRAMCHILD_H

#include <gtest/gtest.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

#include "RedBlobs.h"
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
[[noreturn]] inline void runChecksAndClose(const QStringList& arguments, const std::function<void(sDEObject*)>& checks) {
    bool ran = false;
    const int code = runProgram(arguments, [&ran, &checks](sDEObject* application) {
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

// What the example's window shows and how the mouse reaches it.
struct Window {
    QWidget* area = nullptr;

    Window() {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->inherits("deqt::DocumentRenderingArea") && widget->isVisible()) area = widget;
    }
    // Waits until the window has taken its final size (it is shown, then
    // maximised, and a loaded machine may take a while) and has been drawn
    // at it, so that pixels found in a frame are where the mouse will go.
    void settle() const {
        apptest::waitForSteadySize(area);
        frame();
        QCoreApplication::processEvents();
        DEProcessTasks(0);
    }
    // The program's window becomes the active one (the areas take input only
    // there) and settles; false when it never becomes active.
    bool activate() const {
        apptest::waitUntilActive(area);
        if (!area->isActiveWindow()) return false;
        settle();
        return true;
    }
    QImage frame() const { return apptest::viewFrame(area); }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        send(type, at, button, held, modifiers);
        QCoreApplication::processEvents();
        DEProcessTasks(0);
    }
    // The event alone, without running the event loop after it.
    void send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, held, modifiers);
        QApplication::sendEvent(area, &event);
    }
    // A press, moves in steps far enough to start a drag, and the release.
    void drag(QPoint from, QPoint to, Qt::MouseButton button) const {
        mouse(QEvent::MouseButtonPress, from, button, button);
        for (int step = 1; step <= 8; ++step)
            mouse(QEvent::MouseMove, from + (to - from) * step / 8, Qt::NoButton, button);
        mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    void hover(QPoint at) const { mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    // A press and a release at the same place, one right after the other as
    // a quick click's events come: the event loop does not run between them,
    // so a loaded machine cannot turn the click into a press held long
    // enough to start a drag.
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        send(QEvent::MouseButtonPress, at, button, button, modifiers);
        mouse(QEvent::MouseButtonRelease, at, button, Qt::NoButton, modifiers);
    }
    void key(int key, const QString& text = QString()) const {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(area, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(area, &release);
        QCoreApplication::processEvents();
        DEProcessTasks(0);
    }
    // Hovers there and waits until the hover shows (a pointer that comes
    // fast shows none for a moment).
    void rest(QPoint at) const {
        hover(at);
        while (DEGetTimeInMS() < area->property("hoverDeadline").toDouble())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
};

// The point's place in space.
inline std::array<double, 3> position(sDEObject* point) {
    std::array<double, 3> xyz{NAN, NAN, NAN};
    DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz.data());
    return xyz;
}

// Whether the two places are the same.
inline bool near(const std::array<double, 3>& p, const std::array<double, 3>& q) {
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) < 1e-9;
}

// The colour of the example's line as the view draws it.
inline bool isLineGreen(QRgb c) { return qGreen(c) > qRed(c) + 15 && qGreen(c) > qBlue(c) + 15; }

// The example's three points in the window: A (-2, 2, 0) and B (2, -2, 1)
// on the line, C the third; found by hovering each red blob.
struct ExamplePoints {
    QPoint a, b, c;
    sDEObject* pointC = nullptr;
};

inline ExamplePoints findExamplePoints(const Window& window, sDEObject* document) {
    ExamplePoints found;
    for (QPoint blob : ovxtest::redBlobs(window.frame())) {
        window.hover(blob);
        sDEObject* point = hovered(document);
        if (point == nullptr) continue;
        const std::array<double, 3> xyz = position(point);
        if (near(xyz, {-2, 2, 0})) found.a = blob;
        else if (near(xyz, {2, -2, 1})) found.b = blob;
        else found.c = blob, found.pointC = point;
    }
    return found;
}

// Waits until the program's window is the active one and shows its final size.
inline void waitUntilReady(const Window& window) {
    apptest::waitUntilActive(window.area);
    window.settle();
}

// The active document of the example, its window once ready, and where
// its points are shown.
struct ShownExample {
    explicit ShownExample(sDEObject* application) : document(app::applicationOf(application)->activeDocument()) {
        waitUntilReady(window);
        points = findExamplePoints(window, document);
    }
    sDEObject* document;
    const Window window;
    ExamplePoints points;
};

// The application's member of that name (a tool, a menu item).
inline sDEObject* applicationMember(sDEObject* application, const char16_t* name) {
    return DEGetMemberByID(application, DEGetStringIndex(name, 0));
}

// Runs the menu item of that name as its menu would.
inline int activateItem(sDEObject* application, const char16_t* name) {
    DEMenuActivationInfo info{applicationMember(application, name), 0};
    return DEProcessMessage(application, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
}

}  // namespace apptest

#endif
