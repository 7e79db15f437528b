// The document rendering area of a 1024 x 768 window on the software
// rasterizer, with the real modules: the shipped example's page and 3D view
// holding 1,000 more objects (500 free points, 200 lines through two of them,
// 250 segments and 50 filled planes). Measured: the area's paint (the
// workspace drawn and finished), a whole frame grabbed from the widget, and
// a pointer move over the view with the pointer tool active (its pick pass
// and the tool's answer).
//
// The area needs a display: without one the program runs itself again under
// a virtual display (xvfb-run).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "ExampleFigure.h"
#include "document-rendering-area.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The area with its paint reachable from here.
class MeasuredArea : public deqt::DocumentRenderingArea {
public:
    MeasuredArea() : DocumentRenderingArea(nullptr, false) {}
    using DocumentRenderingArea::paintGL;
};

struct Scene {
    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    MeasuredArea* area = nullptr;
    int objects = 0;
    bool ready = false;
};

bool build(Scene& s) {
    if (!benchfigure::startWithExample("rendering-area-bench", &s.application, &s.document, &s.objects)) return false;
    sDEObject* arrow = DECreateObject(DE_ID_ARROW_TOOL, s.document, nullptr);
    if (DEProcessMessage(s.document, DE_ID_NOTIFY_TOOL_ACTIVATED, arrow) < 0) return false;

    s.area = new MeasuredArea;
    s.area->resize(kWidth, kHeight);
    s.area->attachDocument(s.document);
    s.area->show();
    s.area->activateWindow();
    for (int i = 0; i < 500 && !(s.area->isActiveWindow() && s.area->context()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!s.area->isActiveWindow() || !s.area->context()) return false;
    s.area->setFocus(Qt::MouseFocusReason);
    s.area->updateLayout(s.area->width(), s.area->height());
    return s.area->hasLayout();
}

Scene& scene() {
    static Scene s;
    static const bool built = build(s);
    s.ready = built;
    return s;
}

// The area's paint: the workspace drawn into the widget's framebuffer and
// finished by the rasterizer.
void BM_AreaPaint(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no scene, display or OpenGL context");
        return;
    }
    s.area->makeCurrent();
    QOpenGLFunctions* gl = s.area->context()->functions();
    for (int i = 0; i < 2; ++i) s.area->paintGL();  // the rasterizer compiles its shaders
    gl->glFinish();
    for (auto _ : state) {
        s.area->paintGL();
        gl->glFinish();
    }
    s.area->doneCurrent();
    state.counters["objects"] = s.objects;
}

// A whole frame as a grab renders it: paint, then the pixels read back.
void BM_AreaGrabbedFrame(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no scene, display or OpenGL context");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(s.area->grabFramebuffer());
}

// A pointer move without buttons over the 3D view: the area's pick pass of
// 5 x 5 pixels and the pointer tool's hover over the picked objects.
void BM_AreaPointerMovePick(benchmark::State& state) {
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no scene, display or OpenGL context");
        return;
    }
    const QPoint centre(kWidth / 2, kHeight / 2);
    int i = 0;
    for (auto _ : state) {
        const QPoint at = centre + QPoint(i % 7 - 3, i % 5 - 2);
        ++i;
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(s.area->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(s.area, &move);
    }
}

BENCHMARK(BM_AreaPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaGrabbedFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaPointerMovePick)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchfigure::setUpEnvironment(argv);
    const int answer = benchfigure::runBenchmarks(argc, argv);
    return answer;
}
