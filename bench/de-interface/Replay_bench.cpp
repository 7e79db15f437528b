// Construction replay of a figure of 10,000 drawn objects (a closed chain of
// 5,000 free points and the 5,000 segments between neighbours).
//
// BM_ReplayEnter: replay_construction_enter, numbering every drawn object
// after the objects its construction uses (the replay ended between rounds,
// untimed);
// BM_ReplayDrawingFilter: the drawing filter asked for every one of the
// 10,000 objects, the replay at its middle step, as a view's pass asks it.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/InterfaceIds.h>

#include <cmath>
#include <vector>

#include "FigureBuilders.h"

extern "C" int InitModule(void*);

namespace {

constexpr int kPoints = 5000;

struct Figure {
    Figure() {
        if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1 ||
            DELoadModule(u"geometry3", nullptr, nullptr) != 1 || InitModule(nullptr) != 0)
            return;
        document = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
        std::vector<sDEObject*> points;
        for (int i = 0; i < kPoints; ++i) {
            const double angle = 2 * M_PI * i / kPoints;
            points.push_back(iftest::freePoint(document, 10 * std::cos(angle), 10 * std::sin(angle), i % 3));
        }
        drawn = points;
        for (int i = 0; i < kPoints; ++i)
            drawn.push_back(iftest::segmentThrough(document, points[i], points[(i + 1) % kPoints]));
        DEAssignIDToMembers(document);
    }
    DEReplayConstructionInfo info() const {
        DEReplayConstructionInfo replay{};
        DEProcessMessage(document, DE_ID_GET_DOCUMENT_REPLAY_CONSTRUCTION_INFO, &replay);
        return replay;
    }
    sDEObject* document = nullptr;
    std::vector<sDEObject*> drawn;
};

Figure& figure() {
    static Figure instance;
    return instance;
}

void BM_ReplayEnter(benchmark::State& state) {
    Figure& f = figure();
    if (f.document == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(DEProcessMessage(f.document, DE_ID_REPLAY_CONSTRUCTION_ENTER, nullptr));
        state.PauseTiming();
        const DEReplayConstructionInfo replay = f.info();
        if (!replay.active || replay.size != static_cast<int>(f.drawn.size()) + 1) {
            state.SkipWithError("the replay does not number the figure");
            return;
        }
        DEProcessMessage(f.document, DE_ID_REPLAY_CONSTRUCTION_QUIT, nullptr);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(f.drawn.size());
}

void BM_ReplayDrawingFilter(benchmark::State& state) {
    Figure& f = figure();
    if (f.document == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    DEProcessMessage(f.document, DE_ID_REPLAY_CONSTRUCTION_ENTER, nullptr);
    DEReplayConstructionActionInfo middle{4, f.info().size / 2};
    DEProcessMessage(f.document, DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION, &middle);
    int shown = 0;
    for (auto _ : state) {
        shown = 0;
        for (sDEObject* object : f.drawn)
            shown += DEProcessMessage(f.document, DE_ID_REPLAY_CONSTRUCTION_RENDERING_OBJECT_FILTER, object);
        benchmark::DoNotOptimize(shown);
    }
    DEProcessMessage(f.document, DE_ID_REPLAY_CONSTRUCTION_QUIT, nullptr);
    // About half of the figure is drawn at the middle step.
    state.counters["shown"] = shown;
}

}  // namespace

BENCHMARK(BM_ReplayEnter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayDrawingFilter)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
