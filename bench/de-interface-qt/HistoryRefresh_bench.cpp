// A history refresh of a document of 100, 1,000 and 5,000 points: the
// history text rebuilt from the figure (update_history_data, which parses it
// into the text kit), then converted for display and laid out at the pane's
// width, as the history pane does on every change.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEHistory.h>
#include <ovxinterface/InterfaceIds.h>

#include <map>

#include "TextKitEngine.h"

namespace {

struct Scene {
    sDEObject* document = nullptr;
    sDEObject* history = nullptr;
    sTKHandle* text = nullptr;
    sTKRenderDevice* device = nullptr;
};

Scene makeScene(int entries) {
    Scene scene;
    if (!ovxbench::startTextKitEngine()) return scene;
    scene.document = DECreateObject(ovxbench::kContainer, nullptr, nullptr);
    for (int i = 0; i < entries; ++i) DEAssignID(DECreateObject(DE_ID_POINT3, scene.document, nullptr));
    scene.history = DECreateObject(DE_ID_HISTORY, scene.document, nullptr);
    char16_t family[] = u"Helvetica";
    DEHistoryValuesInfo values{0, 0, 0, {family, 10, 0}, 1};
    DEProcessMessage(scene.history, DE_ID_SET_HISTORY_VALUES, &values);
    scene.text = de::getTextHandle(scene.history);
    scene.device = TKCreateBitmapDevice(220, 16, nullptr);
    TKSetFont(scene.device, &values.font, 1.0);
    return scene;
}

Scene& scene(int entries) {
    static std::map<int, Scene> scenes;
    auto found = scenes.find(entries);
    if (found == scenes.end()) found = scenes.emplace(entries, makeScene(entries)).first;
    return found->second;
}

// A changed option changes the text, so that every round rebuilds it.
bool rebuild(Scene& s) {
    DEHistoryValuesInfo values{};
    DEProcessMessage(s.history, DE_ID_GET_HISTORY_VALUES, &values);
    values.wordwrap = 1 - values.wordwrap;
    DEProcessMessage(s.history, DE_ID_SET_HISTORY_VALUES, &values);
    return DEProcessMessage(s.history, DE_ID_UPDATE_HISTORY_DATA, nullptr) == 1;
}

// The history text alone, without the display conversion and layout.
void BM_HistoryText(benchmark::State& state) {
    Scene& s = scene(static_cast<int>(state.range(0)));
    if (s.text == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        if (!rebuild(s)) {
            state.SkipWithError("history unchanged");
            return;
        }
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_HistoryText)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_HistoryRefresh(benchmark::State& state) {
    Scene& s = scene(static_cast<int>(state.range(0)));
    if (s.text == nullptr || s.device == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    for (auto _ : state) {
        if (!rebuild(s)) {
            state.SkipWithError("history unchanged");
            return;
        }
        int width = 220, height = 0;
        TKGetTextBoundingRect(s.text, s.device, &width, &height);
        benchmark::DoNotOptimize(height);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_HistoryRefresh)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
