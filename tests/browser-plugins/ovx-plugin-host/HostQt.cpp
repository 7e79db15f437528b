// The test browser's Qt helper: with --with-qapplication the browser has a Qt
// application before any plug-in is loaded, as a host process with another
// Qt plug-in would.
#include <QApplication>

extern "C" __attribute__((visibility("default"))) int ovx_host_make_qapplication() {
    static int argc = 1;
    static char name[] = "ovx-plugin-host";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return application != nullptr ? 1 : 0;
}

extern "C" __attribute__((visibility("default"))) int ovx_host_qapplication_alive() {
    return QCoreApplication::instance() != nullptr ? 1 : 0;
}
