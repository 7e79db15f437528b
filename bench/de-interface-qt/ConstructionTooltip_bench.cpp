// The construction tooltip's share of a hover: the pointer move of the
// interface module's PointerMove benchmark (a construction tool holding the
// line constructor, twelve picks of which the last, of nothing, makes the
// previewed free point), in a document without a tooltip view (0) and with
// one (1) whose text the Qt module's text kit lays out and measures.
#include <benchmark/benchmark.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEViews.h>

#include <map>

#include "HoverScene.h"
#include "TextKitEngine.h"

namespace {

void namedString(sDEObject* owner, const char16_t* name, const char16_t* value) {
    sDEObject* string = DECreateObject(DE_ID_STRING, owner, nullptr);
    DEAssignSpecificID(string, DEGetStringIndex(name, 1));
    DEProcessMessage(string, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(value));
}

// The scene, its prompts among the host's strings, with or without a
// tooltip view (null then).
struct Scene {
    ovxbench::HoverScene hover;
    sDEObject* tooltip = nullptr;
};

Scene makeScene(bool withTooltip) {
    Scene scene;
    if (!ovxbench::startTextKitEngine()) return scene;
    sDEObject* host = DECreateObject(ovxbench::kContainer, nullptr, nullptr);
    namedString(host, u"lbtp3_line_by_x_string", u"Line through ${0}");
    namedString(host, u"the_point3_string", u"the point");
    namedString(host, u"this_point3_string", u"this point");
    namedString(host, u"a_new_point3_string", u"a new point");
    scene.hover = ovxbench::makeHoverScene(host, 1000);
    if (withTooltip) {
        sDEObject* document = scene.hover.document;
        scene.tooltip = DECreateObject(DE_ID_TVIEW, nullptr, nullptr);
        DESetOwner(scene.tooltip, document);
        sDEObject* text = DECreateObject(DE_ID_TEXT, document, nullptr);
        DESetAttribute(scene.tooltip, DE_ID_IN_TEXT, 1, &text);
        DEAssignSpecificID(scene.tooltip, DEGetStringIndex(u"tooltip_view", 1));
    }
    return scene;
}

Scene& scene(bool withTooltip) {
    static std::map<bool, Scene> scenes;
    auto found = scenes.find(withTooltip);
    if (found == scenes.end()) found = scenes.emplace(withTooltip, makeScene(withTooltip)).first;
    return found->second;
}

void BM_HoverWithTooltip(benchmark::State& state) {
    Scene& s = scene(state.range(0) != 0);
    if (s.hover.document == nullptr) return state.SkipWithError("no engine");
    ovxbench::Hover hover(s.hover);
    if (hover() != 1) return state.SkipWithError("the move reached no constructor");
    if (s.tooltip != nullptr) {
        DEViewValuesInfo shown{};
        DEProcessMessage(s.tooltip, DE_ID_GET_VIEW_VALUES, &shown);
        if (!(shown.width > 0 && shown.height > 0)) return state.SkipWithError("no tooltip was shown");
    }
    for (auto _ : state) benchmark::DoNotOptimize(hover());
}

}  // namespace

BENCHMARK(BM_HoverWithTooltip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
