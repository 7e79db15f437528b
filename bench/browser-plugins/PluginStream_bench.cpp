// A 10 MB document arriving as a plug-in's stream in writes of 64 KiB: the
// layer's stream collector, then the document made from its bytes, against
// the document made from the same bytes at once (createDocumentInstanceFromBytes).
// In-process, with the build tree as the installation; run it under a
// display: xvfb-run -a.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GeneratedDocument.h"
#include "OnlineBench.h"
#include "qnp.h"

// The layer's plug-in object is never asked for here.
QNPlugin* app::createPluginObject() { return nullptr; }
const char* app::pluginMutexName() { return "Orvel3D.bench.stream"; }

namespace {

using onlinebench::Host;

struct Setup {
    std::unique_ptr<Host> host;
    QByteArray bytes;
    bool ready = false;
    Setup() {
        onlinebench::application();
        if (!app::acquireEngineInstance()) return;
        host = std::make_unique<Host>();
        host->resize(640, 480);
        // About 190 bytes an object: the first guess grown to at least 10 MiB.
        constexpr double kDocumentBytes = 10.0 * 1024 * 1024;
        std::string text = appbench::generatedDocument(32000);
        if (text.size() < kDocumentBytes)
            text = appbench::generatedDocument(static_cast<int>(32000 * kDocumentBytes / text.size()) + 1000);
        bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        ready = true;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

void BM_DocumentFromStreamOf64KiBWrites(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) return state.SkipWithError("the engine did not start");
    constexpr int kPiece = 64 * 1024;
    for (auto _ : state) {
        NPStream record{};
        record.end = static_cast<uint32_t>(s.bytes.size());
        PluginStream stream(nullptr, &record, QStringLiteral("application/ovonline3d"), false);
        DocumentStream collected;
        bool whole = false;
        for (qsizetype at = 0; at < s.bytes.size(); at += kPiece) {
            const int length = static_cast<int>(std::min<qsizetype>(kPiece, s.bytes.size() - at));
            whole = collected.write(&stream, static_cast<int>(at), length, s.bytes.constData() + at);
        }
        if (!whole) return state.SkipWithError("the stream did not end");
        const QByteArray bytes = collected.take();
        Orvel3Document* document =
            app::createDocumentInstanceFromBytes(bytes.constData(), static_cast<int>(bytes.size()), s.host.get());
        if (document == nullptr) return state.SkipWithError("no document");
        app::destroyDocumentInstance(document);
    }
    state.counters["bytes"] = static_cast<double>(s.bytes.size());
}
BENCHMARK(BM_DocumentFromStreamOf64KiBWrites)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_DocumentFromBytes(benchmark::State& state) {
    Setup& s = setup();
    if (!s.ready) return state.SkipWithError("the engine did not start");
    for (auto _ : state) {
        Orvel3Document* document =
            app::createDocumentInstanceFromBytes(s.bytes.constData(), static_cast<int>(s.bytes.size()), s.host.get());
        if (document == nullptr) return state.SkipWithError("no document");
        app::destroyDocumentInstance(document);
    }
}
BENCHMARK(BM_DocumentFromBytes)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

BENCHMARK_MAIN();
