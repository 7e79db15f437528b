// The convex hull of 1,000 and 10,000 free points: the relation's operate
// (reading the points, the kernel's hull, storing the type) beside the
// kernel's hull alone on the same points, in the same run. The free folding
// of an icosidodecahedron: one drag move of a face, and hovering a hinge.
#include <benchmark/benchmark.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKSolids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxbase/DELabels.h>

#include <cmath>
#include <vector>

#include "Folding.h"
#include "Geometry3Utils.h"
#include "GeometryBench.h"
#include "Kernel.h"

namespace {

using g3bench::Engine;
using g3bench::freePoint;
using g3bench::kFigureClass;
using g3bench::relationWith;

// Points spread over a sphere and inside it, none repeated.
std::vector<sDEObject*> scatter(sDEObject* figure, int n) {
    std::vector<sDEObject*> points;
    for (int i = 0; i < n; ++i) {
        const double t = std::acos(1 - 2.0 * (i + 0.5) / n);
        const double f = M_PI * (1 + std::sqrt(5.0)) * i;
        const double r = i % 3 == 0 ? 10.0 : 3.0 + (i % 7);
        points.push_back(freePoint(figure, r * std::sin(t) * std::cos(f), r * std::sin(t) * std::sin(f),
                                   r * std::cos(t)));
    }
    return points;
}

void BM_HullOperate(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    std::vector<sDEObject*> points = scatter(figure, static_cast<int>(state.range(0)));
    sDEObject* hull = nullptr;
    sDEObject* relation = relationWith(figure, DE_ID_POLYNET_CONVEX_BY_N_POINTS3, nullptr, DE_ID_IN_OBJECTS,
                                       static_cast<int>(points.size()), points.data(), DE_ID_OUT_POLYNET,
                                       DE_ID_POLYNET3, &hull);
    for (auto _ : state) benchmark::DoNotOptimize(DEProcessMessage(relation, DE_ID_OPERATE, nullptr));
    if (!de::isDefined(hull)) state.SkipWithError("the hull is undefined");
    DEDestroyObject(figure);
}

void BM_HullKernel(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    std::vector<sDEObject*> points = scatter(figure, static_cast<int>(state.range(0)));
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    std::vector<sMKPoint3*> handles;
    for (sDEObject* p : points) handles.push_back(de::getPointHandle(p));
    sMKNet3* net = MK(mk, MKCreateNet3)();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MK(mk, MKGetConvexHullByNPoints3)(static_cast<int>(handles.size()), handles.data(), net));
    MK(mk, MKDestroyNet3)(net);
    DEDestroyObject(figure);
}


// The engine and a figure with a folding of the kernel's icosidodecahedron
// as a tool makes it (every hinge nearly closed), and a pick ray just off
// the middle of one of its hinges, on the face the hinge turns, found by
// looking along the axes. The figure goes first.
struct FoldedIcosidodecahedron {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* relation = nullptr;
    sDEObject* folded = nullptr;
    de::FoldingHinge hinge{};
    double origin[3] = {0, 0, 0};
    double direction[3] = {0, 0, 0};

    ~FoldedIcosidodecahedron() { DEDestroyObject(figure); }
    FoldedIcosidodecahedron(const FoldedIcosidodecahedron&) = delete;
    FoldedIcosidodecahedron& operator=(const FoldedIcosidodecahedron&) = delete;

    FoldedIcosidodecahedron() {
        std::vector<sDEObject*> created;
        g3bench::construct(figure, DE_ID_POLYNET_FREE_FOLDING_FROM_POLYNET3,
                           {g3bench::referenceSolid(figure, 18, 4)}, &created);
        if (created.size() < 2) return;
        relation = created[0];
        folded = created[1];
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        DEPolynet3Info info{};
        DEProcessMessage(folded, DE_ID_GET_POLYNET3_INFO, &info);
        sMKPoint3* a = MK(mk, MKCreatePoint3)();
        sMKPoint3* b = MK(mk, MKCreatePoint3)();
        DEPickInfo entry{};
        entry.kind = 17;
        entry.object = folded;
        DEPickList list{};
        list.count = list.capacity = 1;
        list.items = &entry;
        list.hasRay = true;
        const int faces = MK(mk, MKGetNetNFaces)(info.net);
        const int fixed = MK(mk, MKGetNetReferenceFace3)(info.net);
        bool found = false;
        for (int f = 0; f < faces && !found; ++f)
            for (int e = 0; e < 5 && !found && MK(mk, MKGetNetEdgeVertices3)(info.net, f, e, a, b) >= 1; ++e) {
                double pa[4], pb[4];
                MK(mk, MKGetPointDoubleCoordinates3)(a, pa);
                MK(mk, MKGetPointDoubleCoordinates3)(b, pb);
                for (int axis = 0; axis < 3 && !found; ++axis) {
                    for (int i = 0; i < 3; ++i) {
                        const double middle = (pa[i] / pa[3] + pb[i] / pb[3]) / 2;
                        list.rayDirection[i] = i == axis ? -1 : 0;
                        list.rayOrigin[i] = middle + (i == axis ? 10 : 0.05);
                    }
                    found = de::pickFoldingHinge(&list, hinge) == folded && hinge.edge.face != fixed &&
                            std::fabs(M_PI - hinge.edge.foldedAngle) > 0.1;
                }
            }
        MK(mk, MKDestroyPoint3)(a);
        MK(mk, MKDestroyPoint3)(b);
        if (!found) folded = nullptr;
        for (int i = 0; i < 3; ++i) {
            origin[i] = list.rayOrigin[i];
            direction[i] = list.rayDirection[i];
        }
    }

    bool picked(benchmark::State& state) const {
        if (folded == nullptr) state.SkipWithError("no hinge of the folded icosidodecahedron was picked");
        return folded != nullptr;
    }

    // A ray along the hinge that the drag turns to the angle (radians,
    // measured as the hinge angle of a drag is).
    void aimAt(double angle, double rayOrigin[3], double rayDirection[3]) const {
        const MKNetFoldingEdgeInfo& edge = hinge.edge;
        double e[3], n[3], k[3], p[3];
        for (int i = 0; i < 3; ++i) {
            e[i] = edge.end[i] - edge.start[i];
            n[i] = edge.partnerNormal[i];
            p[i] = (1 - edge.parameter) * edge.start[i] + edge.parameter * edge.end[i];
        }
        const double le = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
        const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int i = 0; i < 3; ++i) e[i] /= le, n[i] /= ln;
        k[0] = e[1] * n[2] - e[2] * n[1];
        k[1] = e[2] * n[0] - e[0] * n[2];
        k[2] = e[0] * n[1] - e[1] * n[0];
        for (int i = 0; i < 3; ++i) {
            rayDirection[i] = e[i];
            rayOrigin[i] = p[i] + std::cos(angle) * k[i] - std::sin(angle) * n[i] - 3 * e[i];
        }
    }
};

// One folding drag move: the grabbed hinge's angle from the ray, every
// hinge set to its fraction, and the folded net laid out again by the task
// queue. The angle walks between nearly closed and nearly flat, never
// within the snapping distance of flat.
void BM_FoldingDragMove(benchmark::State& state) {
    const FoldedIcosidodecahedron folding;
    if (!folding.picked(state)) return;
    const double closed = folding.hinge.edge.foldedAngle;
    {
        g3bench::DragSession moving(folding.relation, folding.origin, folding.direction, folding.folded);
        if (!moving.started()) state.SkipWithError("the folding did not take the drag");
        long step = 0, moved = 0;
        double origin[3], direction[3];
        for (auto _ : state) {
            folding.aimAt(closed + (0.1 + 0.15 * (step++ % 5)) * (M_PI - closed - 0.1), origin, direction);
            moved += moving.moveAlong(origin, direction) == 1;
            g3bench::drainTasks();
        }
        if (moved != step) state.SkipWithError("a drag move was refused");
    }
    if (!de::isDefined(folding.folded)) state.SkipWithError("the folded net is undefined");
}

// Hovering a hinge of the folded icosidodecahedron: the hinge pick alone,
// and the whole hover event (the pick and the hints shown, then dropped).
void BM_FoldingHingePick(benchmark::State& state) {
    const FoldedIcosidodecahedron folding;
    if (!folding.picked(state)) return;
    DEPickInfo entry{};
    entry.kind = 17;
    entry.object = folding.folded;
    DEPickList list{};
    list.count = list.capacity = 1;
    list.items = &entry;
    list.hasRay = true;
    for (int i = 0; i < 3; ++i) {
        list.rayOrigin[i] = folding.origin[i];
        list.rayDirection[i] = folding.direction[i];
    }
    const bool wholeEvent = state.range(0) == 1;
    std::vector<sDEObject*> hints;
    DEObjectEnumerator adder{&g3bench::collect, &hints};
    DEProcessInputEventInfo event{};
    event.type = DE_EVENT_MOVE;
    event.picks = &list;
    long hits = 0, tries = 0;
    for (auto _ : state) {
        ++tries;
        if (!wholeEvent) {
            de::FoldingHinge hinge{};
            hits += de::pickFoldingHinge(&list, hinge) == folding.folded;
            continue;
        }
        DEProcessManipulatorInputInfo pmi{};
        pmi.event = &event;
        pmi.owner = folding.figure;
        pmi.hover = 1;
        pmi.feedbackAdder = &adder;
        hits += DEProcessMessage(folding.relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi) == 1 && hints.size() == 3;
        for (sDEObject* hint : hints) DEDestroyObject(hint);
        hints.clear();
    }
    if (hits != tries) state.SkipWithError("the hinge was missed");
}

BENCHMARK(BM_HullOperate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HullKernel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldingDragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FoldingHingePick)->ArgName("event")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
