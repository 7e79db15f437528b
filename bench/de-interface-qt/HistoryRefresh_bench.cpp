// A history refresh of a figure of 100, 1,000 and 5,000 entries: the
// history text rebuilt from the figure (update_history_data, which parses it
// into the text kit), then converted for display and laid out at the pane's
// width, as the history pane does on every change. The figure is a closed
// chain of free points and the segments between neighbours on the active
// page's default layer (half of the entries each), listed with every filter
// on (synthetic and hidden), the full descriptions and the program's English
// words. BM_HistoryRefresh changes every entry on each round (an option of
// the history); BM_HistoryRefreshAfterEdit changes one entry, as an edit of
// the figure does (a segment half-way along the chain becomes undefined,
// then defined again; its entry is among the last tenth of the list).
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DETextKit.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEHistory.h>
#include <ovxinterface/InterfaceIds.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "FigureBuilders.h"
#include "ObjectText.h"
#include "TextKitEngine.h"

namespace {

struct Scene {
    sDEObject* document = nullptr;
    sDEObject* history = nullptr;
    sTKHandle* text = nullptr;
    sTKRenderDevice* device = nullptr;
    sDEObject* middle = nullptr;  // a segment half-way along the chain
};

// The program's English words, read once into the owner of the documents.
sDEObject* application() {
    static sDEObject* owner = [] {
        sDEObject* made = DECreateObject(ovxbench::kContainer, nullptr, nullptr);
        ovxtest::readProgramFile(OVX_SOURCE_DIR, "etc/strings_en_us.ovx", made);
        return made;
    }();
    return owner;
}

// The document as the program shows it: an active page whose view shows the
// default layer, where the figure's objects are.
sDEObject* shownDocument() {
    sDEObject* document = DECreateObject(DE_ID_DOCUMENT, application(), nullptr);
    sDEObject* page = DECreateObject(DE_ID_PAGE, document, nullptr);
    sDEObject* view = DECreateObject(DE_ID_GVIEW3, document, nullptr);
    DESetAttribute(document, DE_ID_ACTIVE_VIEW, 1, &view);
    DESetAttribute(document, DE_ID_ACTIVE_PAGE, 1, &page);
    sDEObject* layer = DECreateObject(DE_ID_INT, document, nullptr);
    int one = 1;
    DEProcessMessage(layer, DE_ID_SET_INT_VALUE, &one);
    DEAssignSpecificID(layer, DEGetStringIndex(u"default_layer", 1));
    DESetAttribute(view, DE_ID_LAYERS, 1, &layer);
    return document;
}

// The number of entries of the history's text.
int entriesOf(sTKHandle* text) {
    std::u16string all;
    sDEOutStream out{[](void* user, const DEWChar* chars, int count) {
                         static_cast<std::u16string*>(user)->append(chars, chars + count);
                     },
                     &all};
    if (TKTextSerialize(text, &out) < 0) return 0;
    int count = 0;
    for (std::size_t at = all.find(u"<rxmli>"); at != std::u16string::npos; at = all.find(u"<rxmli>", at + 1)) ++count;
    return count;
}

Scene makeScene(int entries) {
    Scene scene;
    if (!ovxbench::startTextKitEngine()) return scene;
    scene.document = shownDocument();
    const int points = entries / 2;
    std::vector<sDEObject*> chain;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * M_PI * i / points;
        chain.push_back(iftest::freePoint(scene.document, 5 * std::cos(angle), 5 * std::sin(angle), 0));
    }
    for (int i = 0; i < points; ++i) {
        sDEObject* segment = iftest::segmentThrough(scene.document, chain[i], chain[(i + 1) % points]);
        if (i == points / 2) scene.middle = segment;
    }
    DEAssignIDToMembers(scene.document);
    scene.history = DECreateObject(DE_ID_HISTORY, scene.document, nullptr);
    DEAssignID(scene.history);
    char16_t family[] = u"Helvetica";
    DEHistoryValuesInfo values{1, 1, 0, {family, 10, 0}, 1};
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
    if (!rebuild(s) || entriesOf(s.text) != state.range(0)) {
        state.SkipWithError("the history does not list the figure");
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

// The option flipped, the text rebuilt and laid out at the pane's width. Out
// of line, so that a profiler can take one round alone.
[[gnu::noinline]] bool refreshAll(Scene& s, int* height) {
    if (!rebuild(s)) return false;
    int width = 220;
    return TKGetTextBoundingRect(s.text, s.device, &width, height) == 1;
}

void BM_HistoryRefresh(benchmark::State& state) {
    Scene& s = scene(static_cast<int>(state.range(0)));
    if (s.text == nullptr || s.device == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    if (!rebuild(s) || entriesOf(s.text) != state.range(0)) {
        state.SkipWithError("the history does not list the figure");
        return;
    }
    // The text of this option laid out first: every round then lays out
    // the other one, whatever the number of rounds of the last run. One
    // round before the timed ones loads the fonts and makes what the kit
    // keeps between refreshes.
    int width = 220, height = 0;
    TKGetTextBoundingRect(s.text, s.device, &width, &height);
    refreshAll(s, &height);
    for (auto _ : state) {
        if (!refreshAll(s, &height)) {
            state.SkipWithError("history unchanged");
            return;
        }
        benchmark::DoNotOptimize(height);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_HistoryRefresh)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

// The middle segment switches between defined and undefined (struck out in
// the history), so that each round rebuilds the text with that entry changed,
// then lays it out at the pane's width. Out of line, so that a profiler can
// take one round alone (valgrind --toggle-collect).
[[gnu::noinline]] bool refreshAfterEdit(Scene& s, int* height) {
    const bool defined = DECheckObjectStateBits(s.middle, DE_STATE_DEFINED, DE_STATE_DEFINED) == 1;
    DESetObjectStateBits(s.middle, DE_STATE_DEFINED, defined ? 0u : DE_STATE_DEFINED);
    if (DEProcessMessage(s.history, DE_ID_UPDATE_HISTORY_DATA, nullptr) != 1) return false;
    int width = 220;
    return TKGetTextBoundingRect(s.text, s.device, &width, height) == 1;
}

void BM_HistoryRefreshAfterEdit(benchmark::State& state) {
    Scene& s = scene(static_cast<int>(state.range(0)));
    if (s.text == nullptr || s.device == nullptr || s.middle == nullptr) {
        state.SkipWithError("no engine");
        return;
    }
    if (!rebuild(s) || entriesOf(s.text) != state.range(0)) {
        state.SkipWithError("the history does not list the figure");
        return;
    }
    int width = 220, height = 0;
    TKGetTextBoundingRect(s.text, s.device, &width, &height);
    refreshAfterEdit(s, &height);  // as in BM_HistoryRefresh
    for (auto _ : state) {
        if (!refreshAfterEdit(s, &height)) {
            state.SkipWithError("history unchanged");
            return;
        }
        benchmark::DoNotOptimize(height);
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_HistoryRefreshAfterEdit)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
