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
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DETreeRep.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "document-rendering-area.h"

extern "C" int InitModule(void*);

#ifndef OVX_SOURCE_DIR
#error "OVX_SOURCE_DIR must name the source tree"
#endif

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// The area with its paint reachable from here.
class MeasuredArea : public deqt::DocumentRenderingArea {
public:
    MeasuredArea() : DocumentRenderingArea(nullptr, false) {}
    using DocumentRenderingArea::paintGL;
};

int parseValue(sDEObject* object, const std::u16string& text) {
    sDETreeRep* node = DECreateTreeRep(DE_ID_VALUE, text.c_str());
    const int answer = DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node);
    DEDestroyTreeRep(node);
    return answer;
}

std::u16string number(double x) {
    const std::string text = std::to_string(x);
    return std::u16string(text.begin(), text.end());
}

std::u16string place(double x, double y, double z) {
    return u"(" + number(x) + u"," + number(y) + u"," + number(z) + u",1)";
}

// A pseudo-random spread of the figure over the view, the same every run.
double spread(int i, int salt, double range) {
    const double t = std::sin(12.9898 * i + 78.233 * salt) * 43758.5453;
    return (t - std::floor(t) - 0.5) * range;
}

struct Scene {
    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    MeasuredArea* area = nullptr;
    int objects = 0;
    bool ready = false;
};

void addFigure(Scene& s) {
    std::vector<sDEObject*> points;
    for (int i = 0; i < 500; ++i) {
        const double at[4] = {spread(i, 1, 8), spread(i, 2, 8), spread(i, 3, 6), 1};
        sDEObject* point = DECreateObject(DE_ID_POINT3, s.document, nullptr);
        sDEObject* free = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, s.document, const_cast<double*>(at));
        DESetAttribute(free, DE_ID_OUT_POINT, 1, &point);
        DEProcessMessage(free, DE_ID_CREATE_LINKS, nullptr);
        points.push_back(point);
    }
    for (int i = 0; i < 200; ++i) {
        sDEObject* ends[2] = {points[2 * i], points[2 * i + 1]};
        sDEObject* through = DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, s.document, nullptr);
        DESetAttribute(through, DE_ID_IN_POINTS, 2, ends);
        sDEObject* line = DECreateObject(DE_ID_LINE3, s.document, nullptr);
        DESetAttribute(through, DE_ID_OUT_LINE, 1, &line);
        DEProcessMessage(through, DE_ID_CREATE_LINKS, nullptr);
    }
    for (int i = 0; i < 250; ++i) {
        sDEObject* segment = DECreateObject(DE_ID_SUBLINE3, s.document, nullptr);
        parseValue(segment, place(spread(i, 4, 8), spread(i, 5, 8), spread(i, 6, 6)) +
                                place(spread(i, 7, 8), spread(i, 8, 8), spread(i, 9, 6)));
        DESetObjectStateBits(segment, DE_STATE_DEFINED, DE_STATE_DEFINED);
    }
    sDEObject* filled = DECreateObject(DE_ID_INT, s.document, nullptr);
    int one = 1;
    DEProcessMessage(filled, DE_ID_SET_INT_VALUE, &one);
    DESetObjectStateBits(filled, DE_STATE_DEFINED, DE_STATE_DEFINED);
    for (int i = 0; i < 50; ++i) {
        sDEObject* plane = DECreateObject(DE_ID_PLANE3, s.document, nullptr);
        parseValue(plane, u"(" + number(spread(i, 10, 2)) + u"," + number(spread(i, 11, 2)) + u",1," +
                              number(spread(i, 12, 6)) + u")");
        DESetAttribute(plane, DE_ID_SURFACE_STYLE, 1, &filled);
        DESetObjectStateBits(plane, DE_STATE_DEFINED, DE_STATE_DEFINED);
    }
    s.objects = 500 + 200 + 250 + 50;
}

bool build(Scene& s) {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    static int argc = 1;
    static char name[] = "rendering-area-bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);

    if (DEInitialize(u"h64", nullptr) != 1) return false;
    for (const char16_t* module : {u"base", u"geometry3", u"interface"})
        if (DELoadModule(module, nullptr, nullptr) != 1) return false;
    if (InitModule(nullptr) != 0) return false;
    if (DERegisterClass(DE_ID_APPLICATION, DE_ID_SETTINGS, 0, DEGetClassMessageProc(DE_ID_SETTINGS)) <= 0)
        return false;
    s.application = DECreateObject(DE_ID_APPLICATION, nullptr, nullptr);

    const std::string path = std::string(OVX_SOURCE_DIR) + "/etc/examples/points-and-line.ovx";
    const std::u16string wide(path.begin(), path.end());
    sDETreeRep* tree = DEParseTreeRepFromLocalFile(wide.c_str());
    if (tree == nullptr) return false;
    int problems = 0;
    s.document = DEParseObjectChecked(tree, s.application, nullptr, &problems);
    DEDestroyTreeRep(tree);
    if (s.document == nullptr || problems != 0) return false;
    addFigure(s);
    DEAssignIDToMembers(s.document);
    DEProcessMessage(s.document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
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

// Runs the program again under a virtual display when there is none. When
// that cannot be done the program goes on, and the benchmarks report that
// they had no display.
void needDisplay(char** argv) {
    if (std::getenv("DISPLAY") != nullptr || std::getenv("OVX_BENCH_VIRTUAL_DISPLAY") != nullptr) return;
    setenv("OVX_BENCH_VIRTUAL_DISPLAY", "1", 1);
    std::vector<char> self(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0) return;
    static char xvfb[] = "xvfb-run", automatic[] = "-a", server[] = "-s";
    static char screen[] = "-screen 0 1280x1024x24";
    std::vector<char*> command{xvfb, automatic, server, screen, self.data()};
    for (char** a = argv + 1; *a != nullptr; ++a) command.push_back(*a);
    command.push_back(nullptr);
    execvp(command[0], command.data());
}

}  // namespace

int main(int argc, char** argv) {
    needDisplay(argv);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
