// Undo steps of a document of 10,000 objects: recording the step after one
// object changed, undoing it and redoing it.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <vector>

extern "C" int InitModule(void*);

namespace {

struct Engine {
    Engine() {
        DEInitialize(u"h64", nullptr);
        DELoadModule(u"base", nullptr, nullptr);
        DELoadModule(u"geometry3", nullptr, nullptr);
        InitModule(nullptr);
        document = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
        for (int i = 0; i < 10000; ++i) {
            sDEObject* real = DECreateObject(DE_ID_REAL, document, nullptr);
            DEAssignID(real);
            double value = i;
            DEProcessMessage(real, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
            objects.push_back(real);
        }
        DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    }
    sDEObject* document = nullptr;
    std::vector<sDEObject*> objects;
};

Engine& engine() {
    static Engine instance;
    return instance;
}

// One object changes (its label stands for a moved point's position).
void change(sDEObject* object, int step) {
    const char16_t labels[2][3] = {u"p1", u"p2"};
    DEProcessMessage(object, DE_ID_SET_OBJECT_LABEL, const_cast<char16_t*>(labels[step & 1]));
}

void BM_RecordStep(benchmark::State& state) {
    Engine& e = engine();
    int step = 0;
    for (auto _ : state) {
        change(e.objects[5000], ++step);
        benchmark::DoNotOptimize(DEProcessMessage(e.document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr));
    }
}

void BM_UndoThenRedo(benchmark::State& state) {
    Engine& e = engine();
    change(e.objects[5000], 7);
    DEProcessMessage(e.document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    const int stack = static_cast<int>(state.range(0));
    if (stack == 2) {
        DEOperateDocumentStackInfo undo{1, 1};
        DEProcessMessage(e.document, DE_ID_OPERATE_DOCUMENT_STACK, &undo);
    }
    for (auto _ : state) {
        DEOperateDocumentStackInfo info{stack, 1};
        benchmark::DoNotOptimize(DEProcessMessage(e.document, DE_ID_OPERATE_DOCUMENT_STACK, &info));
        state.PauseTiming();
        DEOperateDocumentStackInfo back{3 - stack, 1};
        DEProcessMessage(e.document, DE_ID_OPERATE_DOCUMENT_STACK, &back);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_RecordStep)->Unit(benchmark::kMillisecond);
// Argument 1 times undo, 2 times redo.
BENCHMARK(BM_UndoThenRedo)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
