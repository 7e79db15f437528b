// The Qt application of a GUI test or benchmark program, made once: the xcb
// platform of the virtual display, software OpenGL, no session bus (the
// programs need none, and its client leaks a buffer), and a compatibility-
// profile default surface format set before the application exists.
//
// Qt's accessibility bridge reaches for the session bus the first time a
// widget changes state, and that starts Qt's D-Bus thread even though the bus
// is disabled. At exit the thread is told to quit and waited for, but its
// per-thread data is freed a moment later, while the kernel thread ends; the
// leak checker, running right after, could see that block as lost. The
// program therefore waits at exit until the thread is really gone.
#ifndef OVX_TESTS_GUIAPPLICATION_H
#define OVX_TESTS_GUIAPPLICATION_H

#include <ovxinterfaceqt/DESurfaceFormat.h>

#include <QApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace ovxtest {

// True while a thread of this process carries Qt's D-Bus thread name (the
// kernel keeps 15 characters of it).
inline bool dbusThreadAlive() {
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("QDBusConnection", 0) == 0)
            return true;
    }
    return false;
}

// Registered before the application (and so before Qt's D-Bus manager)
// exists: exit handlers run in reverse order, so this one runs after the
// manager has stopped its thread, and waits (two seconds at most) for the
// thread to end.
inline void waitForTheDBusThreadAtExit() {
    std::atexit([] {
        for (int i = 0; i < 2000 && dbusThreadAlive(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

inline QApplication* guiApplication() {
    static QApplication* app = [] {
        waitForTheDBusThreadAtExit();
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        deqt::setDefaultSurfaceFormat();
        static int argc = 1;
        static char name[] = "ovx-gui-program";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}

}  // namespace ovxtest

#endif
