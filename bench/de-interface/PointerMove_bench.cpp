// One pointer move over a document through a construction tool holding the
// line constructor: twelve picks, eleven of numbers the line refuses and the
// last of nothing, which makes the free point in space that is previewed.
#include <benchmark/benchmark.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>

#include <map>

#include "HoverScene.h"

extern "C" int InitModule(void*);

namespace {

ovxbench::HoverScene& scene(int size) {
    static const bool started = [] {
        DEInitialize(u"h64", nullptr);
        DELoadModule(u"base", nullptr, nullptr);
        DELoadModule(u"geometry3", nullptr, nullptr);
        InitModule(nullptr);
        return true;
    }();
    (void)started;
    static std::map<int, ovxbench::HoverScene> scenes;
    auto found = scenes.find(size);
    if (found == scenes.end()) found = scenes.emplace(size, ovxbench::makeHoverScene(nullptr, size)).first;
    return found->second;
}

void BM_PointerMove(benchmark::State& state) {
    ovxbench::Hover hover(scene(static_cast<int>(state.range(0))));
    // The free point of the last pick is previewed: the move is handled.
    if (hover() != 1) {
        state.SkipWithError("the move reached no constructor");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(hover());
}

}  // namespace

BENCHMARK(BM_PointerMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
