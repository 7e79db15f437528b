// The convex hull of 1,000 and 10,000 free points: the relation's operate
// (reading the points, the kernel's hull, storing the type) beside the
// kernel's hull alone on the same points, in the same run.
#include <benchmark/benchmark.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKSolids.h>

#include <cmath>
#include <vector>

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

BENCHMARK(BM_HullOperate)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HullKernel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
