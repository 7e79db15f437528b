// The online engine and document instances, in-process, with the build tree
// as the installation (its libraries in bin, its data files in etc):
// - a fresh engine acquired, the example shown in a host widget until its
//   first frame, the document destroyed and the engine released, against the
//   desktop program's cold start (ColdStart_bench, in the same run);
// - a second acquire while the engine runs;
// - the XML value of a 10 MB document against the core's serialisation of
//   it into bytes, and the compressed form's decoder against Qt's own
//   decompression of the same bytes.
// Run it under a display: xvfb-run -a.
#include <benchmark/benchmark.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEValueText.h>
#include <ovxde/DEXml.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <memory>
#include <string>

#include "GeneratedDocument.h"
#include "OnlineBench.h"
#include "document-rendering-area.h"

namespace {

using onlinebench::buildFolder;
using onlinebench::Host;

void BM_OnlineExampleToFirstFrame(benchmark::State& state) {
    if (getenv("DISPLAY") == nullptr) return state.SkipWithError("needs a display: run it under xvfb-run -a");
    onlinebench::application();
    const QString example = buildFolder() + QStringLiteral("/examples/points-and-line.ovx");
    for (auto _ : state) {
        if (!app::acquireEngineInstance()) return state.SkipWithError("the engine did not start");
        auto host = std::make_unique<Host>();
        host->resize(640, 480);
        host->show();
        Orvel3Document* document = app::createDocumentInstanceFromUrl(example, host.get());
        if (document == nullptr) return state.SkipWithError("the example did not load");
        document->updateLayout();
        QElapsedTimer waited;
        waited.start();
        while (document->renderingArea()->drawnFrames() == 0 && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (document->renderingArea()->drawnFrames() == 0) return state.SkipWithError("no frame was drawn");
        app::destroyDocumentInstance(document);
        host.reset();
        app::releaseEngineInstance();
    }
}
BENCHMARK(BM_OnlineExampleToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

// Each iteration is an acquire and its release: the release of a reference
// that is not the last does as little as the acquire.
void BM_OnlineSecondAcquire(benchmark::State& state) {
    onlinebench::application();
    if (!app::acquireEngineInstance()) return state.SkipWithError("the engine did not start");
    for (auto _ : state) {
        benchmark::DoNotOptimize(app::acquireEngineInstance());
        app::releaseEngineInstance();
    }
    app::releaseEngineInstance();
}
BENCHMARK(BM_OnlineSecondAcquire)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// One engine with the generated document shown, for the value benchmarks.
struct LargeDocument {
    std::unique_ptr<Host> host;
    Orvel3Document* document = nullptr;
    QByteArray xml;
    QString compressed;

    LargeDocument() {
        onlinebench::application();
        if (!app::acquireEngineInstance()) return;
        host = std::make_unique<Host>();
        host->resize(640, 480);
        const std::string text = appbench::generatedDocument(32000);
        document = app::createDocumentInstanceFromBytes(text.data(), static_cast<int>(text.size()), host.get());
        if (document == nullptr) return;
        DEProcessTasks(0);
        app::serializeDocumentInstance(document, xml);
        compressed = document->getValue(QStringLiteral("orvelmlz"));
    }
};

LargeDocument& largeDocument() {
    static LargeDocument d;
    return d;
}

void BM_OrvelmlValue(benchmark::State& state) {
    LargeDocument& d = largeDocument();
    if (d.document == nullptr) return state.SkipWithError("the document did not load");
    for (auto _ : state) benchmark::DoNotOptimize(d.document->getValue(QStringLiteral("orvelml")));
    state.counters["bytes"] = static_cast<double>(d.xml.size());
}
BENCHMARK(BM_OrvelmlValue)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The core's own work: the object tree, then its text into bytes.
void BM_SerializeObjectIntoBytes(benchmark::State& state) {
    LargeDocument& d = largeDocument();
    if (d.document == nullptr) return state.SkipWithError("the document did not load");
    for (auto _ : state) {
        std::string bytes;
        bytes.reserve(static_cast<size_t>(d.xml.size()));
        sDEOutStream out{[](void* user, const DEWChar* text, int count) {
                             auto* s = static_cast<std::string*>(user);
                             for (int i = 0; i < count; ++i) s->push_back(static_cast<char>(text[i]));
                         },
                         &bytes};
        sDETreeRep* tree = DESerializeObject(d.document->document());
        DESerializeTreeRep(tree, &out);
        DEDestroyTreeRep(tree);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_SerializeObjectIntoBytes)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_DecodeCompressedDocument(benchmark::State& state) {
    LargeDocument& d = largeDocument();
    if (d.compressed.isEmpty()) return state.SkipWithError("no compressed form");
    for (auto _ : state) benchmark::DoNotOptimize(app::decodeCompressedDocument(d.compressed));
    state.counters["characters"] = static_cast<double>(d.compressed.size());
}
BENCHMARK(BM_DecodeCompressedDocument)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same Base64 reading followed by Qt's unbounded decompression.
void BM_Base64ThenQUncompress(benchmark::State& state) {
    LargeDocument& d = largeDocument();
    if (d.compressed.isEmpty()) return state.SkipWithError("no compressed form");
    const auto* wide = reinterpret_cast<const DEWChar*>(d.compressed.utf16());
    for (auto _ : state) {
        const int length = DECheckBase64Data(wide);
        QByteArray bytes(length, Qt::Uninitialized);
        DEReadBase64Data(wide, length, reinterpret_cast<unsigned char*>(bytes.data()), nullptr);
        benchmark::DoNotOptimize(qUncompress(bytes));
    }
}
BENCHMARK(BM_Base64ThenQUncompress)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The inflation steps alone, on the same bytes.
void BM_UncompressDocumentBytes(benchmark::State& state) {
    LargeDocument& d = largeDocument();
    const QByteArray bytes = QByteArray::fromBase64(d.compressed.toLatin1());
    if (bytes.isEmpty()) return state.SkipWithError("no compressed form");
    for (auto _ : state) benchmark::DoNotOptimize(app::uncompressDocumentBytes(bytes));
}
BENCHMARK(BM_UncompressDocumentBytes)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_QUncompress(benchmark::State& state) {
    LargeDocument& d = largeDocument();
    const QByteArray bytes = QByteArray::fromBase64(d.compressed.toLatin1());
    if (bytes.isEmpty()) return state.SkipWithError("no compressed form");
    for (auto _ : state) benchmark::DoNotOptimize(qUncompress(bytes));
}
BENCHMARK(BM_QUncompress)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
