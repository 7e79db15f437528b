// The program run in-process, with its benchmarks run from its event loop:
// opening a generated document until its area has shown its first frame,
// and one step of a pointer drag of a free point (the move sent to the
// document area, the engine pump, the repaint, until the frame is shown).
// The program uses temporary user folders and the data files of the build
// folder. Run it under a display: xvfb-run -a.
#include <benchmark/benchmark.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>
#include <ovxinterfaceqt/DESurfaceFormat.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "AppUtils.h"
#include "GeneratedDocument.h"
#include "Startup.h"
#include "application.h"

#include "ProgramFrames.h"

namespace fs = std::filesystem;

namespace {

// What the benchmarks share: the running program and the folder of the
// user folders and generated documents.
struct Program {
    sDEObject* application = nullptr;
    fs::path root;
};

Program& program() {
    static Program p;
    return p;
}

fs::path generatedDocument(int objects) {
    const fs::path path = program().root / ("generated-" + std::to_string(objects) + ".ovx");
    if (!fs::exists(path) && !appbench::writeGeneratedDocument(path.string(), objects)) return {};
    return path;
}

using appbench::documentAreas;
using appbench::shownFrames;
using appbench::waitForFrame;

// Counts the paint events an area receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Loads the document; answers the new document's area, or null.
QWidget* loadDocument(const fs::path& path) {
    const std::vector<QWidget*> before = documentAreas();
    const std::u16string name = QString::fromStdString(path.string()).toStdU16String();
    if (DEProcessMessage(program().application, DE_ID_LOAD_DOCUMENT, const_cast<char16_t*>(name.c_str())) != 1)
        return nullptr;
    for (QWidget* area : documentAreas())
        if (std::find(before.begin(), before.end(), area) == before.end()) return area;
    return nullptr;
}

void closeActiveDocument() {
    app::Application* a = app::applicationOf(program().application);
    if (a != nullptr && a->activeDocument() != nullptr) a->closeDocument(a->activeDocument());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Opening a generated document of that many objects (half of them points,
// half lines) until its area has shown its first frame; closing it again is
// not timed.
void BM_OpenGeneratedToFirstFrame(benchmark::State& state) {
    const fs::path path = generatedDocument(static_cast<int>(state.range(0)));
    if (path.empty()) return state.SkipWithError("the document could not be written");
    // The times the area drew the whole document up to its first frame,
    // and the paint events it received (the ones it skipped included).
    int drawn = 0;
    PaintCounter counter;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QWidget* area = loadDocument(path);
        if (area != nullptr) area->installEventFilter(&counter);
        const bool shown = area != nullptr && waitForFrame(area);
        const auto end = std::chrono::steady_clock::now();
        if (area != nullptr) {
            area->removeEventFilter(&counter);
            drawn += area->property("drawnFrames").toInt();
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        closeActiveDocument();
        if (!shown) {
            state.SkipWithError(area == nullptr ? "the document did not open" : "no frame was shown");
            break;
        }
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
    state.counters["drawn_to_frame"] = benchmark::Counter(drawn, benchmark::Counter::kAvgIterations);
    state.counters["paint_events"] = benchmark::Counter(counter.paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OpenGeneratedToFirstFrame)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5);

std::array<double, 3> position(sDEObject* point) {
    std::array<double, 3> xyz{NAN, NAN, NAN};
    DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz.data());
    return xyz;
}

// The points of the document at the origin: the view's hidden centre of
// rotation and the generated document's point 0.
std::vector<sDEObject*> pointsAtOrigin(sDEObject* document) {
    std::vector<sDEObject*> points;
    DEObjectEnumerator collect{
        [](void* user, void* item) { static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item)); },
        &points};
    DEGetMembersMatchingClass(document, DE_ID_POINT3, &collect);
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](sDEObject* p) {
                                    const std::array<double, 3> xyz = position(p);
                                    return !(xyz[0] == 0 && xyz[1] == 0 && xyz[2] == 0);
                                }),
                 points.end());
    return points;
}

DEBoxHierarchy* findView(DEBoxHierarchy* box, int x, int y, QPoint* at) {
    for (; box != nullptr; box = box->next) {
        if (box->object != nullptr && DEIsA(box->object, DE_ID_GVIEW3) > 0) {
            *at = QPoint(x + box->x, y + box->y);
            return box;
        }
        if (DEBoxHierarchy* found = findView(box->children, x + box->x, y + box->y, at)) return found;
    }
    return nullptr;
}

// The pixels of the area where the view's centre may show, as the area lays
// its document out (with and without the proposed scroll offsets): the
// generated document's point 0 shows there.
std::vector<QPoint> viewCentres(sDEObject* document, QWidget* area) {
    DEDocumentValuesInfo values{};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &values);
    DEDocumentWorkspaceLayoutInfo request{};
    request.flags = values.flags;
    request.pixelsPerCmX = area->logicalDpiX() / 2.54;
    request.pixelsPerCmY = area->logicalDpiY() / 2.54;
    request.width = area->width();
    request.height = area->height();
    request.zoom = values.displayScale;
    bool number = false;
    const double margin = app::settingsString(program().application, QStringLiteral("app_settings/workspace_layout_margin"))
                              .toDouble(&number);
    if (number) request.margin = margin;
    request.page = values.page;
    request.view = values.view;
    std::vector<QPoint> centres;
    if (DEProcessMessage(document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &request) < 0 || request.root == nullptr) {
        if (request.root != nullptr) DEDestroyBoxHierarchy(request.root);
        return centres;
    }
    QPoint at;
    if (DEBoxHierarchy* view = findView(request.root, 0, 0, &at)) {
        const QPoint centre = at + QPoint(view->width / 2, view->height / 2);
        centres.push_back(centre - QPoint(request.xOffset, request.yOffset));
        centres.push_back(centre);
    }
    DEDestroyBoxHierarchy(request.root);
    return centres;
}

void sendMouse(QWidget* area, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), QPointF(area->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(area, &event);
}

// Presses on the pixel and moves the pointer far enough for a drag; true
// when one of the points moved, that is when the drag took the point.
bool startDrag(QWidget* area, const QPoint& at, const std::vector<sDEObject*>& points) {
    sendMouse(area, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    waitForFrame(area, 500);
    sendMouse(area, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(area, QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);  // the drag starts
    sendMouse(area, QEvent::MouseMove, at + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
    waitForFrame(area, 2000);
    for (sDEObject* p : points)
        if (position(p) != std::array<double, 3>{0, 0, 0}) return true;
    sendMouse(area, QEvent::MouseButtonRelease, at + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    return false;
}

// One step of a drag of the free point through which two lines pass, in a
// generated document of that many objects: the pointer move sent to the
// document area, then the event loop until the area has shown the frame
// (the engine pump runs the document's tasks, the area repaints). Counters:
// the median and the 95th percentile of the steps.
void BM_DragStep(benchmark::State& state) {
    const fs::path path = generatedDocument(static_cast<int>(state.range(0)));
    if (path.empty()) return state.SkipWithError("the document could not be written");
    QWidget* area = loadDocument(path);
    if (area == nullptr || !waitForFrame(area)) {
        if (area != nullptr) closeActiveDocument();
        return state.SkipWithError("the document did not show");
    }
    QWidget* window = area->window();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    app::Application* a = app::applicationOf(program().application);
    sDEObject* document = a->activeDocument();
    const std::vector<sDEObject*> points = pointsAtOrigin(document);

    QPoint grabbed;
    bool dragging = false;
    for (const QPoint& centre : viewCentres(document, area)) {
        for (const QPoint& nudge : {QPoint(0, 0), QPoint(1, 1), QPoint(-1, -1)}) {
            dragging = startDrag(area, centre + nudge, points);
            if (dragging) {
                grabbed = centre + nudge;
                break;
            }
        }
        if (dragging) break;
    }
    if (!dragging) {
        closeActiveDocument();
        return state.SkipWithError("the point at the view's centre could not be dragged");
    }

    // Every frame the area shows while the steps run: more than one a step
    // would be a wasted repaint.
    const int framesBefore = shownFrames(area);
    std::vector<double> steps;
    int i = 0;
    for (auto _ : state) {
        const QPoint to = grabbed + QPoint(40 + 15 * (i % 2), 10 * (i % 3));
        ++i;
        const auto start = std::chrono::steady_clock::now();
        sendMouse(area, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        const bool shown = waitForFrame(area, 5000);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        steps.push_back(seconds * 1e3);
        if (!shown) {
            state.SkipWithError("a drag step showed no frame");
            break;
        }
    }
    const int frames = shownFrames(area) - framesBefore;
    state.counters["frames_per_step"] = static_cast<double>(frames) / std::max<size_t>(steps.size(), 1);
    state.counters["area_width"] = area->width();
    state.counters["area_height"] = area->height();
    sendMouse(area, QEvent::MouseButtonRelease, grabbed + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    closeActiveDocument();  // the question to save is answered No
    if (!steps.empty()) {
        std::sort(steps.begin(), steps.end());
        state.counters["median_ms"] = steps[steps.size() / 2];
        state.counters["p95_ms"] = steps[std::min(steps.size() - 1, steps.size() * 95 / 100)];
    }
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_DragStep)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100)->Repetitions(3);

// Temporary user folders for the program (one instance per user), removed
// at the end.
class UserFolders {
public:
    UserFolders() {
        char pattern[] = "/tmp/ovx-appbench-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return;
        root_ = pattern;
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "run");
        fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
        setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
    }
    ~UserFolders() {
        std::error_code ignored;
        if (!root_.empty()) fs::remove_all(root_, ignored);
    }
    UserFolders(const UserFolders&) = delete;
    UserFolders& operator=(const UserFolders&) = delete;
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Without a display the document areas show no frame.
    if (getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "RunningProgram_bench needs a display: run it under xvfb-run -a\n");
        return 0;
    }
    UserFolders folders;
    if (folders.root().empty()) return 1;
    program().root = folders.root();
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    deqt::setDefaultSurfaceFormat();

    // Questions are answered No, file dialogs cancelled: nothing waits for a user.
    app::setMessageBoxRunner([](const DEMessageBoxDialogInfo&) { return 4u; });
    app::setFileDialogRunner([](int, const QString&) { return QString(); });
    bool ran = false;
    app::setStartedHook([&ran](sDEObject* application) {
        QTimer::singleShot(0, [&ran, application] {
            program().application = application;
            // The untitled document of the start is closed first.
            closeActiveDocument();
            benchmark::RunSpecifiedBenchmarks();
            ran = true;
            DEProcessMessage(application, DE_ID_CLOSE_APPLICATION, nullptr);
            QCoreApplication::quit();
        });
    });
    std::string name = "Orvel3D";
    char* arguments[] = {name.data(), nullptr};
    int count = 1;
    const int code = app::runProgram(count, arguments);
    benchmark::Shutdown();
    return ran ? code : 3;
}
