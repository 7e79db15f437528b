// The running program's document drawing areas and their frames, for the
// benchmarks that run the program in-process.
#ifndef OVX_BENCH_PROGRAM_FRAMES_H
#define OVX_BENCH_PROGRAM_FRAMES_H

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QOpenGLWidget>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace appbench {

// Every document's drawing area, in the order of the application's widgets.
inline std::vector<QOpenGLWidget*> documentAreas() {
    std::vector<QOpenGLWidget*> areas;
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("deqt::DocumentRenderingArea"))
            if (auto* area = qobject_cast<QOpenGLWidget*>(w)) areas.push_back(area);
    return areas;
}

// Runs the event loop as the program does until the area has shown a frame;
// false after the time-out.
inline bool waitForFrame(QOpenGLWidget* area, int timeoutMs = 30000) {
    bool swapped = false, late = false;
    QPointer<QOpenGLWidget> watched(area);
    const QMetaObject::Connection c = QObject::connect(area, &QOpenGLWidget::frameSwapped, [&swapped] { swapped = true; });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [&late] { late = true; });
    timeout.start(timeoutMs);
    while (!swapped && !late && !watched.isNull()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(c);
    return swapped;
}

}  // namespace appbench

#endif
