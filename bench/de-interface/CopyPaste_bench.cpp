// Copy and paste of 1,000 lines with the points they pass through in a
// document of 10,000 objects, through the copy and paste commands (with the
// paste's undo step), beside the floor of the same run: parsing the copied
// text and cloning its objects into the document.
#include <benchmark/benchmark.h>

#include "ClipboardBench.h"

namespace {

struct Scene {
    Scene() : document(clipbench::makeDocument(program)) {
        std::vector<sDEObject*> lines;
        for (int k = 0; k < 1000; ++k) lines.push_back(DEGetMemberByID(document, -(10001 + k)));
        clipbench::select(document, lines);
    }
    int activate(const char16_t* name) {
        DEMenuActivationInfo info{program.item(name), 0};
        return DEProcessMessage(document, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
    }
    void undo() {
        DEOperateDocumentStackInfo info{1, 1};
        DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &info);
    }

    clipbench::Program program;
    sDEObject* document;
};

Scene& scene() {
    static Scene instance;
    return instance;
}

void BM_CopyAndPaste(benchmark::State& state) {
    Scene& s = scene();
    std::vector<sDEObject*> lines;
    for (int k = 0; k < 1000; ++k) lines.push_back(DEGetMemberByID(s.document, -(10001 + k)));
    for (auto _ : state) {
        if (s.activate(u"edit_copy_menu") != 1 || s.activate(u"edit_paste_menu") != 1) {
            state.SkipWithError("copy or paste failed");
            break;
        }
        state.PauseTiming();
        s.undo();
        clipbench::select(s.document, lines);
        state.ResumeTiming();
    }
}

void BM_ParseAndCloneFloor(benchmark::State& state) {
    Scene& s = scene();
    if (s.activate(u"edit_copy_menu") != 1) {
        state.SkipWithError("copy failed");
        return;
    }
    DEClipboardData data{DE_CLIPBOARD_INTERNAL, nullptr};
    DEProcessMessage(s.program.clipboard, DE_ID_GET_CLIPBOARD_DATA, &data);
    const std::string text = data.data != nullptr ? data.data : "";
    for (auto _ : state) {
        sDETreeRep* tree = DEParseTreeRepFromString(text.c_str(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(DEParseAndCloneObjectElements(tree, s.document));
        DEDestroyTreeRep(tree);
        state.PauseTiming();
        // The clones go with the undo state the document had.
        DEProcessMessage(s.document, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

}  // namespace

BENCHMARK(BM_CopyAndPaste)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ParseAndCloneFloor)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
