// Printing by tiles on the software rasterizer, with the real modules: the
// shipped example's page and 3D view holding 1,000 more objects. Measured:
// - a full frame of the view laid out alone over 1024 x 1024 pixels (the
//   workspace drawn and finished), and one tile of the same view at the same
//   size made by a print object (created, rendered, read back and averaged
//   n = 2), in one off-screen context;
// - the A4 page printed into a bitmap at 150 dots per inch (12 tiles) and at
//   300 (35 tiles), each job with its own off-screen context;
// - the page printed through a PDF printer at 150 and 300 dots per inch, one
//   page and eight, with the heap's peak above its level before the job;
// - the view exported as a 300-dot PNG file (picture and file).
//
// The off-screen context needs a display: without one the program runs
// itself again under a virtual display (xvfb-run).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <ovxbase/DEBitmaps.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEValueText.h>
#include <ovxinterface/DERendering.h>
#include <ovxinterface/DESettings.h>
#include <ovxinterfaceqt/DEDialogs.h>
#include <ovxinterfaceqt/DEWindows.h>

#include <QApplication>
#include <QDir>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "ExampleFigure.h"
#include "offscreen-gl-context.h"
#include "print-job.h"
#include "printer-interface.h"

namespace {

constexpr double kInchesPerCentimetre = 0.3937007874015748;

struct Scene {
    sDEObject* application = nullptr;
    sDEObject* document = nullptr;
    sDEObject* page = nullptr;
    sDEObject* view = nullptr;
    sDEObject* printerObject = nullptr;
    std::unique_ptr<deqt::OffscreenGLContext> context;
    int objects = 0;
    bool ready = false;
};

sDEObject* firstMember(sDEObject* owner, int classId) {
    sDEObject* found = nullptr;
    DEObjectEnumerator first{[](void* user, void* item) {
                                 auto** f = static_cast<sDEObject**>(user);
                                 if (*f == nullptr) *f = static_cast<sDEObject*>(item);
                             },
                             &found};
    DEGetMembersMatchingClass(owner, classId, &first);
    return found;
}

QString pdfPath() { return QDir::tempPath() + QStringLiteral("/printing-bench.pdf"); }

bool build(Scene& s) {
    if (!benchfigure::startWithExample("printing-bench", &s.application, &s.document, &s.objects)) return false;
    s.page = firstMember(s.document, DE_ID_PAGE);
    s.view = firstMember(s.document, DE_ID_GVIEW3);
    if (s.page == nullptr || s.view == nullptr) return false;
    // Seven more pages showing the same view, for the jobs of eight pages.
    for (int i = 0; i < 7; ++i) {
        sDEObject* more = DECreateObject(DE_ID_PAGE, s.document, nullptr);
        DESetAttribute(more, DE_ID_VIEWS, 1, &s.view);
    }
    sDEObject* window = DECreateObject(DE_ID_DOCUMENT_WINDOW, s.document, nullptr);
    s.printerObject = DECreateObject(DE_ID_PRINTER_INTERFACE, s.application, window);
    s.context.reset(deqt::createOffscreenGLContext(1024, 1024, nullptr));
    return s.printerObject != nullptr && s.context != nullptr;
}

bool sceneMade = false;

Scene& scene() {
    static Scene s;
    static const bool built = build(s);
    s.ready = built;
    sceneMade = true;
    return s;
}

Scene* ready(benchmark::State& state) {
    Scene& s = scene();
    if (s.ready) return &s;
    state.SkipWithError("no scene, display or OpenGL context");
    return nullptr;
}

// The view alone, fitted into width x height pixels.
DEDocumentWorkspaceLayoutInfo viewAlone(const Scene& s, int width, int height) {
    DEDocumentWorkspaceLayoutInfo r{};
    r.flags = DE_LAYOUT_FIT_WIDTH | DE_LAYOUT_FIT_HEIGHT | DE_LAYOUT_SINGLE;
    r.pixelsPerCmX = r.pixelsPerCmY = 100 * kInchesPerCentimetre;
    r.width = width;
    r.height = height;
    r.zoom = 1.0;
    r.view = s.view;
    return r;
}

// The page alone at the resolution, as the document window asks for it.
DEDocumentWorkspaceLayoutInfo pageAlone(const Scene& s, int dpi) {
    DEDocumentWorkspaceLayoutInfo r{};
    r.flags = DE_LAYOUT_SINGLE;
    r.pixelsPerCmX = r.pixelsPerCmY = dpi * kInchesPerCentimetre;
    r.zoom = 1.0;
    r.page = s.page;
    return r;
}

void BM_ViewFullFrame1024(benchmark::State& state) {
    Scene* s = ready(state);
    if (s == nullptr) return;
    DEDocumentWorkspaceLayoutInfo layout = viewAlone(*s, 1024, 1024);
    if (DEProcessMessage(s->document, DE_ID_GET_DOCUMENT_WORKSPACE_LAYOUT, &layout) != 0 || layout.root == nullptr) {
        state.SkipWithError("no layout");
        return;
    }
    DEGlrenderDocumentWorkspaceInfo w{};
    w.box = layout.root;
    w.scale = layout.zoom * layout.pixelsPerCmX * 0.026458333333333334;
    w.clipWidth = w.clipHeight = w.windowHeight = 1024;
    w.flags = 0xF7;
    s->context->makeCurrent();
    QOpenGLFunctions* gl = s->context->context()->functions();
    for (int i = 0; i < 2; ++i) DEProcessMessage(s->document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &w);
    gl->glFinish();
    for (auto _ : state) {
        DEProcessMessage(s->document, DE_ID_GLRENDER_DOCUMENT_WORKSPACE, &w);
        gl->glFinish();
    }
    s->context->doneCurrent();
    DEDestroyBoxHierarchy(layout.root);
    state.counters["objects"] = s->objects;
}

void BM_ViewTile1024(benchmark::State& state) {
    Scene* s = ready(state);
    if (s == nullptr) return;
    // 512 x 512 output pixels, rendered at n = 2 over 1024 x 1024.
    DEDocumentWorkspaceLayoutInfo layout = viewAlone(*s, 512, 512);
    s->context->makeCurrent();
    for (int i = 0; i < 2; ++i) {
        DEPrintInitInfo init{s->document, &layout, 1024, 2, true, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr};
        sDEObject* warm = DECreateObject(DE_ID_PRINT, s->document, &init);
        DEProcessMessage(warm, DE_ID_PRINT_NEXT_TILE, nullptr);
        DEDestroyObject(warm);
    }
    for (auto _ : state) {
        DEPrintInitInfo init{s->document, &layout, 1024, 2, true, {0, 0, 0, 0}, 0, 0, 0, 0, nullptr};
        sDEObject* print = DECreateObject(DE_ID_PRINT, s->document, &init);
        DEPrintNextTileInfo tile{};
        if (DEProcessMessage(print, DE_ID_PRINT_NEXT_TILE, &tile) != 1 || tile.width != 512) {
            state.SkipWithError("not one tile of 512 pixels");
            DEDestroyObject(print);
            break;
        }
        DEDestroyObject(print);
    }
    s->context->doneCurrent();
}

void BM_PageToBitmap(benchmark::State& state) {
    Scene* s = ready(state);
    if (s == nullptr) return;
    const int dpi = static_cast<int>(state.range(0));
    int tiles = 0;
    for (auto _ : state) {
        DEDocumentWorkspaceLayoutInfo layout = pageAlone(*s, dpi);
        deqt::PrintJobRequest request;
        request.layout = &layout;
        request.oversampling = 2;
        deqt::PrintJob job(s->document, request, nullptr);
        tiles = job.state().tileCount;
        std::unique_ptr<sDEObject, int (*)(sDEObject*)> bitmap(DECreateObject(DE_ID_BITMAP, nullptr, nullptr),
                                                               &DEDestroyObject);
        if (job.toBitmap(bitmap.get(), false) != 1) {
            state.SkipWithError("the page was not printed");
            break;
        }
    }
    state.counters["tiles"] = tiles;
}

// The heap in use: allocated blocks and mapped regions.
size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void setQuality(const Scene& s, int dpi) {
    const std::u16string key = u"app_settings/print_quality", value = u"bench_quality";
    DESettingsStringValueInfo quality{key.c_str(), value.c_str()};
    DEProcessMessage(s.application, DE_ID_SET_SETTINGS_STRING_VALUE, &quality);
    const std::u16string dpiKey = u"app_settings/bench_quality";
    DESettingsIntValueInfo resolution{dpiKey.c_str(), dpi};
    DEProcessMessage(s.application, DE_ID_SET_SETTINGS_INT_VALUE, &resolution);
}

void BM_PdfJob(benchmark::State& state) {
    Scene* s = ready(state);
    if (s == nullptr) return;
    const int dpi = static_cast<int>(state.range(0));
    const int pages = static_cast<int>(state.range(1));
    setQuality(*s, dpi);
    deqt::setPrintDialogRunner([pages](QPrinter* p, int, int, QWidget*) {
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(pdfPath());
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPrintRange(QPrinter::PageRange);
        p->setFromTo(1, pages);
        return true;
    });
    size_t peak = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        size_t highest = before;
        // Sampled whenever printing lets events through: after every tile.
        QTimer sample;
        QObject::connect(&sample, &QTimer::timeout, [&highest] { highest = std::max(highest, heapInUse()); });
        sample.start(0);
        DEPrintDialogInfo info{s->document, s->page, s->view};
        if (DEProcessMessage(s->printerObject, DE_ID_RUN_PRINT_DIALOG, &info) != 1) {
            state.SkipWithError("the job failed");
            break;
        }
        peak = std::max(peak, highest - before);
    }
    state.counters["peakHeapMiB"] = static_cast<double>(peak) / (1 << 20);
}

void BM_ViewPng300(benchmark::State& state) {
    Scene* s = ready(state);
    if (s == nullptr) return;
    const QString path = QDir::tempPath() + QStringLiteral("/printing-bench.png");
    const std::u16string wide = path.toStdU16String();
    int width = 0;
    for (auto _ : state) {
        DEDocumentWorkspaceLayoutInfo layout{};
        layout.flags = DE_LAYOUT_SINGLE;
        layout.pixelsPerCmX = layout.pixelsPerCmY = 300 * kInchesPerCentimetre;
        layout.zoom = 1.0;
        layout.view = s->view;
        deqt::PrintJobRequest request;
        request.layout = &layout;
        request.oversampling = 2;
        deqt::PrintJob job(s->document, request, nullptr);
        std::unique_ptr<sDEObject, int (*)(sDEObject*)> bitmap(DECreateObject(DE_ID_BITMAP, nullptr, nullptr),
                                                               &DEDestroyObject);
        sDEByteStream* stream = nullptr;
        if (job.toBitmap(bitmap.get(), false) != 1 || (stream = DEGetByteStreamToLocalFile(wide.c_str())) == nullptr ||
            DEProcessMessage(bitmap.get(), DE_ID_SAVE_BITMAP_TO_FILE, stream) != 1 ||
            DEDestroyByteStreamToLocalFile(stream) != 1) {
            state.SkipWithError("the picture was not exported");
            break;
        }
        DEBitmapInfo info{};
        DEProcessMessage(bitmap.get(), DE_ID_GET_BITMAP_INFO, &info);
        width = info.width;
    }
    state.counters["width"] = width;
}

BENCHMARK(BM_ViewFullFrame1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewTile1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageToBitmap)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PdfJob)->Args({150, 1})->Args({150, 8})->Args({300, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ViewPng300)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchfigure::setUpEnvironment(argv);
    const int answer = benchfigure::runBenchmarks(argc, argv);
    // The context goes while Qt is still there.
    if (sceneMade) scene().context.reset();
    return answer;
}
