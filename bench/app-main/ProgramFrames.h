// The running program's document drawing areas and their frames, for the
// benchmarks that run the program in-process.
#ifndef OVX_BENCH_PROGRAM_FRAMES_H
#define OVX_BENCH_PROGRAM_FRAMES_H

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace appbench {

// Every document's drawing area, in the order of the application's widgets.
inline std::vector<QWidget*> documentAreas() {
    std::vector<QWidget*> areas;
    for (QWidget* w : QApplication::allWidgets())
        if (w->inherits("deqt::DocumentRenderingArea")) areas.push_back(w);
    return areas;
}

// How many frames the area has put on the screen (the area's class lives in
// the interface module: it is asked by name).
inline int shownFrames(QWidget* area) {
    return area->property("shownFrames").toInt();
}

// Runs the event loop as the program does until the area has shown a frame;
// false after the time-out.
inline bool waitForFrame(QWidget* area, int timeoutMs = 30000) {
    QPointer<QWidget> watched(area);
    const int before = shownFrames(area);
    QElapsedTimer clock;
    clock.start();
    QTimer wake;  // the wait looks at the clock at least this often
    wake.start(20);
    while (!watched.isNull() && shownFrames(area) == before) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return !watched.isNull();
}

}  // namespace appbench

#endif
