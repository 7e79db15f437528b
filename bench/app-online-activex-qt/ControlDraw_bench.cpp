// The control drawing the example for its container on a letter page at 300
// dots per inch with 2 x 2 oversampling (a container asking at 2540 to the
// inch, the screen at 96), against the document's picture of the printing
// code at the same size and quality (the print job into a bitmap, as
// print_to_bitmap makes it). In-process, with the build tree as the
// installation; run it under a display: xvfb-run -a.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <QImage>
#include <QPainter>
#include <QUrl>
#include <memory>

#include "OnlineBench.h"
#include "print-job.h"
#include "tav-activex-widget.h"

namespace {

using onlinebench::buildFolder;

constexpr int kLetterWidth = 2550;  // 8.5 x 11 inches at 300 dots per inch
constexpr int kLetterHeight = 3300;

struct Setup {
    std::unique_ptr<Orvel3OnlineActiveX> control;
    bool ready = false;
    Setup() {
        // The engine of the build tree first: the control only adds a reference.
        onlinebench::application();
        if (!app::acquireEngineInstance()) return;
        control = std::make_unique<Orvel3OnlineActiveX>();
        control->resize(640, 480);
        control->setUrl(QUrl::fromLocalFile(buildFolder() + QStringLiteral("/examples/points-and-line.ovx")).toString());
        ready = control->document() != nullptr;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_ControlDrawLetterAt300Dpi(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) return state.SkipWithError("no document");
    // A container draws on a page it already has: its memory is touched
    // once here, so that the first touch of fresh memory (a third of a
    // second on a loaded machine) is not counted as the control's drawing.
    QImage page(kLetterWidth, kLetterHeight, QImage::Format_ARGB32);
    page.fill(Qt::white);
    for (auto _ : state) {
        QPainter painter(&page);
        if (!s.control->draw(&painter, QRect(0, 0, 21590, 27940), 2540)) return state.SkipWithError("not drawn");
    }
}
BENCHMARK(BM_ControlDrawLetterAt300Dpi)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// What print_to_bitmap does for the same page: the print job with the
// document's display values into a bitmap.
void BM_PrintToBitmapLetterAt300Dpi(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) return state.SkipWithError("no document");
    sDEObject* document = s.control->document()->document();
    for (auto _ : state) {
        DEDocumentValuesInfo values{};
        DEProcessMessage(document, DE_ID_GET_DOCUMENT_VALUES, &values);
        DEDocumentWorkspaceLayoutInfo request{};
        request.flags = values.flags;
        request.zoom = values.displayScale;
        request.page = values.page;
        request.view = values.view;
        request.pixelsPerCmX = request.pixelsPerCmY = 300 * 0.3937007874015748;
        request.width = kLetterWidth;
        request.height = kLetterHeight;
        deqt::PrintJobRequest job;
        job.layout = &request;
        job.oversampling = 2;
        deqt::PrintJob print(document, job, s.control.get());
        sDEObject* bitmap = DECreateObject(DE_ID_BITMAP, nullptr, nullptr);
        const int answer = print.valid() ? print.toBitmap(bitmap, false) : -1;
        DEDestroyObject(bitmap);
        if (answer != 1) return state.SkipWithError("not printed");
    }
}
BENCHMARK(BM_PrintToBitmapLetterAt300Dpi)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
