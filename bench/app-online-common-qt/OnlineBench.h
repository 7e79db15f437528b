// What the benchmarks of the online edition share: the build tree as the
// installation (its libraries in bin, its data files in etc), the Qt
// application with numbers read with ".", and a bare host widget.
#ifndef OVX_BENCH_ONLINEBENCH_H
#define OVX_BENCH_ONLINEBENCH_H

#include <QApplication>
#include <QString>
#include <QWidget>
#include <climits>
#include <clocale>
#include <cstdint>
#include <unistd.h>

#include "GuiApplication.h"
#include "tav-app-instance.h"
#include "tav-doc-instance.h"

namespace onlinebench {

// The build folder: the one above the program's bin.
inline QString buildFolder() {
    char self[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return QString();
    QString path = QString::fromLocal8Bit(self, static_cast<int>(n));
    path.truncate(path.lastIndexOf(QLatin1Char('/')));  // bin
    path.truncate(path.lastIndexOf(QLatin1Char('/')));
    return path;
}

// The Qt application, made once, with the build tree as the engine's
// installation.
inline QApplication* application() {
    static QApplication* app = [] {
        QApplication* qt = ovxtest::guiApplication();
        setlocale(LC_NUMERIC, "C");
        app::setInstanceDirectory(buildFolder());
        return qt;
    }();
    return app;
}

class Host : public QWidget, public Orvel3Host {
public:
    bool getURL(const char*) override { return false; }
    QWidget* widget() override { return this; }
    void notifyHost(std::intptr_t, std::intptr_t) override {}
};

}  // namespace onlinebench

#endif
