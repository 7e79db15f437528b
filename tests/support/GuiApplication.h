// The Qt application of a GUI test or benchmark program, made once: the xcb
// platform of the virtual display, software OpenGL, no session bus (the
// programs need none, and its client leaks a buffer), and a compatibility-
// profile default surface format set before the application exists.
#ifndef OVX_TESTS_GUIAPPLICATION_H
#define OVX_TESTS_GUIAPPLICATION_H

#include <ovxinterfaceqt/DESurfaceFormat.h>

#include <QApplication>
#include <cstdlib>

namespace ovxtest {

inline QApplication* guiApplication() {
    static QApplication* app = [] {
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
