// One pointer move over a document through a construction tool holding the
// line constructor: twelve picks, eleven of numbers the line refuses and the
// last of nothing, which makes the free point in space that is previewed.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/InterfaceIds.h>

#include <map>
#include <vector>

extern "C" int InitModule(void*);

namespace {

struct Scene {
    sDEObject* document = nullptr;
    std::vector<sDEObject*> reals;
};

Scene makeScene(int size) {
    static const bool started = [] {
        DEInitialize(u"h64", nullptr);
        DELoadModule(u"base", nullptr, nullptr);
        DELoadModule(u"geometry3", nullptr, nullptr);
        InitModule(nullptr);
        return true;
    }();
    (void)started;
    Scene scene;
    scene.document = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
    sDEObject* view = DECreateObject(DE_ID_GVIEW3, scene.document, nullptr);
    DESetAttribute(scene.document, DE_ID_ACTIVE_VIEW, 1, &view);
    sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, scene.document, nullptr);
    DECreateObject(DE_ID_LINE_BY_TWO_POINTS3, tool, nullptr);
    DEProcessMessage(scene.document, DE_ID_NOTIFY_TOOL_ACTIVATED, tool);
    for (int i = 0; i < size; ++i) {
        sDEObject* real = DECreateObject(DE_ID_REAL, scene.document, nullptr);
        DEAssignID(real);
        scene.reals.push_back(real);
    }
    DEProcessMessage(scene.document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    return scene;
}

Scene& scene(int size) {
    static std::map<int, Scene> scenes;
    auto found = scenes.find(size);
    if (found == scenes.end()) found = scenes.emplace(size, makeScene(size)).first;
    return found->second;
}

void BM_PointerMove(benchmark::State& state) {
    Scene& s = scene(static_cast<int>(state.range(0)));
    DEPickInfo items[12] = {};
    for (int i = 0; i < 11; ++i) {
        items[i].kind = 12;
        items[i].object = s.reals[static_cast<std::size_t>(i) * 37 % s.reals.size()];
    }
    items[11].kind = 30;
    DEPickList picks{};
    picks.capacity = 12;
    picks.items = items;
    picks.hasRay = true;
    picks.rayOrigin[2] = 10;
    picks.rayDirection[2] = -1;
    {
        // The free point of the last pick is previewed: the move is handled.
        picks.count = 12;
        DEProcessInputEventInfo event{};
        event.type = 3;
        event.keyKind = -1;
        event.picks = &picks;
        if (DEProcessMessage(s.document, DE_ID_PROCESS_INPUT_EVENT, &event) != 1) {
            state.SkipWithError("the move reached no constructor");
            return;
        }
    }
    double x = 0;
    for (auto _ : state) {
        picks.count = 12;
        picks.rayOrigin[0] = x;
        x += 0.01;
        DEProcessInputEventInfo event{};
        event.type = 3;
        event.keyKind = -1;
        event.picks = &picks;
        benchmark::DoNotOptimize(DEProcessMessage(s.document, DE_ID_PROCESS_INPUT_EVENT, &event));
    }
}

}  // namespace

BENCHMARK(BM_PointerMove)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
