// Dragging the selection and placing labels among many objects.
//
// BM_GroupDragStep: one drag step of 500 selected free points, with 500
// lines through pairs of them (0), or with the lines selected too (1), moved
// by free translation (the roots found again, the driver moved, every point
// translated, the figure recomputed);
// BM_TranslatePointsAlone: the same points translated directly by their
// relations and the figure recomputed, for comparison in the same run.
// BM_PlaceLabel: naming a point among 1,000 objects, its label placed at the
// first ray; BM_RefusedPlacement: the 5,000 tries of a label that finds no
// free place.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/InterfaceIds.h>

#include <cmath>
#include <vector>

#include "Document.h"
#include "FakeTextKit.h"
#include "FigureBuilders.h"
#include "InterfaceSupport.h"
#include "LabelStandIns.h"
#include "LabelTyping.h"
#include "SelectionMove.h"
#include "View3Scene.h"

// Times dragging and labelling by calling the interface's functions directly with made-up rays and
// key events. Each benchmark first fetches a scene built once and kept in a static, and a null
// document in it means that the engine did not start. The two drag benchmarks share one scene that
// is never put back, so the displacement of one run stays for the next. The label benchmarks share
// another, where each label made is destroyed again before the next round.
extern "C" int InitModule(void*);

namespace {

constexpr int kPoints = 500;
constexpr int kLabelScene = 1000;

bool start() {
    // The chain runs once and stops at the first failure, and the cached result is returned ever
    // after, so a failed start is not tried again. InitModule reports success with 0, where the
    // engine calls before it report 1.
    static const bool started = DEInitialize(u"h64", nullptr) == 1 &&
                                DELoadModule(u"base", nullptr, nullptr) == 1 && iftest::registerFakeTextKit() &&
                                DELoadModule(u"geometry3", nullptr, nullptr) == 1 && InitModule(nullptr) == 0 &&
                                iftest::registerRefusingLabels() && v3test::registerStandIns();
    return started;
}

void settle(sDEObject* document) {
    DEAssignIDToMembers(document);
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
}

// 500 selected points on a circle with the lines through neighbours.
struct DragScene {
    sDEObject* document = nullptr;
    std::vector<sDEObject*> points;
    std::vector<sDEObject*> lines;
    de::ObjectSet selection;
    de::ObjectSet withLines;  // the points and the lines
};

DragScene& dragScene() {
    static DragScene s;
    // A filled scene is returned as it is. After a failed start the document stays null, which the
    // callers must test before they use the points.
    if (s.document != nullptr || !start()) return s;
    s.document = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * M_PI * i / kPoints;
        s.points.push_back(iftest::freePoint(s.document, 5 * std::cos(a), 5 * std::sin(a), 0));
    }
    for (int i = 0; i < kPoints; ++i)
        s.lines.push_back(iftest::lineThrough(s.document, s.points[i], s.points[(i + 1) % kPoints]));
    settle(s.document);
    for (sDEObject* object : s.points) {
        s.selection.insert(object);
        s.withLines.insert(object);
    }
    for (sDEObject* object : s.lines) s.withLines.insert(object);
    return s;
}

// A vertical pick ray above (x, y).
struct Ray {
    // The three members point at one another: pmi holds the address of event, and event that of
    // picks. A copied Ray would still refer to the original's members, so use it in place and keep
    // it alive while the pointer from at() is in use.
    DEPickList picks{};
    DEProcessInputEventInfo event{};
    DEProcessManipulatorInputInfo pmi{};
    Ray(sDEObject* document, int type) {
        picks.hasRay = true;
        picks.rayDirection[2] = -1;
        event.type = type;
        event.picks = &picks;
        pmi = DEProcessManipulatorInputInfo{&event, nullptr, document, nullptr, 0, nullptr, 0, 0};
    }
    DEProcessManipulatorInputInfo* at(double x, double y) {
        picks.rayOrigin[0] = x;
        picks.rayOrigin[1] = y;
        // Starting at height 10 with direction (0, 0, -1), the ray meets the plane z = 0 of the
        // points at (x, y, 0). Each call overwrites the origin of the one before.
        picks.rayOrigin[2] = 10;
        return &pmi;
    }
};

// Arg 0: the points selected; 1: the lines too.
void BM_GroupDragStep(benchmark::State& state) {
    DragScene& s = dragScene();
    if (s.document == nullptr) return state.SkipWithError("no engine");
    sDEObjectSet* selection = state.range(0) != 0 ? s.withLines.get() : s.selection.get();
    de::SelectionMove move;
    Ray start(s.document, DE_EVENT_DRAG_START);
    // Point 0 was built at angle 0, that is at (5, 0, 0), right under this ray. What begins here
    // is kept in move, which every step and the closing call need.
    if (!de::beginSelectionMove(selection, s.points[0], move, start.at(5, 0)))
        return state.SkipWithError("the group did not start moving");
    Ray step(s.document, DE_EVENT_DRAG_MOVE);
    double x = 5;
    for (auto _ : state) {
        // The pointer goes on from its last place, so each step is a real move of 0.001; after
        // 1,000 steps x is about 6.
        x += 0.001;
        benchmark::DoNotOptimize(de::moveSelectionStep(selection, move, step.at(x, 0)));
        // Run inside the timed loop, so that every step pays for its own recomputation and no work
        // piles up for the next.
        DEProcessTasks(0);
    }
    Ray end(s.document, DE_EVENT_DRAG_END);
    de::endSelectionMove(end.at(x, 0), move);
}

void BM_TranslatePointsAlone(benchmark::State& state) {
    DragScene& s = dragScene();
    if (s.document == nullptr) return state.SkipWithError("no engine");
    // The same 0.001 along x as one drag step, which keeps the two timings comparable.
    double t[3] = {0.001, 0, 0};
    for (auto _ : state) {
        // The message goes to the relation that controls the point, not to the point itself. The
        // tasks run once after all 500 translations, not once for each.
        for (sDEObject* point : s.points)
            DEProcessMessage(DEGetControllingRelation(point), DE_ID_DO_FREE_TRANSLATE, t);
        DEProcessTasks(0);
    }
}

// 1,000 free points in a 3D view on a page whose default layer it shows.
struct LabelScene {
    sDEObject* document = nullptr;
    de::Document* state = nullptr;
    std::vector<sDEObject*> points;
    sDEObject* unlabelable = nullptr;
};

LabelScene& labelScene() {
    // On a failed start the lambda returns the scene with its document still null, and the static
    // keeps it so.
    static LabelScene scene = [] {
        LabelScene s;
        if (!start()) return s;
        s.document = DECreateObject(DE_ID_DOCUMENT, nullptr, nullptr);
        s.state = de::documentOf(s.document);
        v3test::View3 view =
            v3test::makeView3(s.document, 10, 8, v3test::identity(), v3test::diagonal(1, 1, -1.0 / 30));
        sDEObject* layer = DECreateObject(DE_ID_INT, s.document, nullptr);
        int one = 1;
        DEProcessMessage(layer, DE_ID_SET_INT_VALUE, &one);
        DESetObjectStateBits(layer, DE_STATE_DEFINED, DE_STATE_DEFINED);
        DEAssignSpecificID(layer, DEGetStringIndex(u"default_layer", 1));
        v3test::setOne(view.view, DE_ID_LAYERS, layer);
        sDEObject* page = DECreateObject(DE_ID_PAGE, s.document, nullptr);
        v3test::setOne(page, DE_ID_VIEWS, view.view);
        DESetAttribute(s.document, DE_ID_ACTIVE_PAGE, 1, &page);
        DESetAttribute(s.document, DE_ID_ACTIVE_VIEW, 1, &view.view);
        // The remainders spread the points over x from -4 to 4 and y from -3 to 3, inside the 10
        // by 8 view. For i = 30, 11.1 leaves 3.1 and 15.9 leaves 3.9, which gives (-0.9, 0.9).
        for (int i = 0; i < kLabelScene; ++i)
            s.points.push_back(iftest::freePoint(s.document, std::fmod(i * 0.37, 8) - 4, std::fmod(i * 0.53, 6) - 3, 0));
        // Kept out of points, so that the placement benchmark never comes to it.
        s.unlabelable = iftest::freePoint(s.document, 1, 1, 0, iftest::kUnlabelablePointClass);
        settle(s.document);
        return s;
    }();
    return scene;
}

bool name(LabelScene& s, sDEObject* object) {
    DEProcessInputEventInfo key{};
    key.keyKind = DE_KEY_CHARACTER;
    key.keyChar = u'A';
    // The document's state outlives the call, so the target is cleared to make each key press
    // start a new naming.
    s.state->labelTarget = nullptr;
    return de::processLabelInputEvent(object, *s.state, &key, false);
}

void BM_PlaceLabel(benchmark::State& state) {
    LabelScene& s = labelScene();
    if (s.document == nullptr) return state.SkipWithError("no engine");
    std::size_t next = 0;
    for (auto _ : state) {
        // Goes round the points: round 1,000 takes point 0 again, whose earlier label is gone by
        // then.
        sDEObject* point = s.points[next++ % s.points.size()];
        if (!name(s, point)) return state.SkipWithError("no label was made");
        // The clean-up is untimed. Without it labels would gather in the scene and later rounds
        // would meet a different figure.
        state.PauseTiming();
        sDEObject* label = de::getNameLabel(point);
        // The relation is reached through the label, so it has to be fetched and destroyed while
        // the label still exists.
        DEDestroyObject(DEGetControllingRelation(label));
        DEDestroyObject(label);
        state.ResumeTiming();
    }
}

void BM_RefusedPlacement(benchmark::State& state) {
    LabelScene& s = labelScene();
    if (s.document == nullptr) return state.SkipWithError("no engine");
    for (auto _ : state) {
        // Here a refusal is the expected result; a label that was placed would mean the full
        // search was not measured.
        if (name(s, s.unlabelable)) return state.SkipWithError("a label found a place");
    }
}

}  // namespace

BENCHMARK(BM_GroupDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TranslatePointsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceLabel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefusedPlacement)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
