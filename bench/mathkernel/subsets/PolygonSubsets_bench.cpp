// Kernel work of polygons: one frame of 200 ten-vertex polygons (copy,
// clip, discretize into a counting device), projecting a point onto
// polygons of growing size, and building a polygon of n points.
#include <benchmark/benchmark.h>
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKSurfaceSubsets.h>
#include <ovxmk/MKTransformations.h>

#include <cmath>
#include <vector>

#include "linear/Atlases.h"

namespace {

// Times three uses of polygon subsets: drawing a frame, projecting a point and building from
// corners. The corners come from polygonPoints, and makePolygon turns them into a plane with its
// subset and releases them at once. The frame and the projection both work on a copy that is
// renewed before every use, since the timed calls change their argument. Building is timed on
// corners made beforehand, and its last result is checked. Each benchmark creates the topologies
// before any other kernel object.
constexpr double kPi = 3.141592653589793;

// The totals run over all iterations of a benchmark, so a value per frame needs a division by the
// iteration count.
struct Counter {
    long long commands = 0;
    long long vertices = 0;
};

unsigned char count(void* user, const MKGraphicCommand* command) {
    auto* counter = static_cast<Counter*>(user);
    ++counter->commands;
    if (command->command == MK_GRAPHIC_VERTEX) ++counter->vertices;
    return 1;
}

// Points of a polygon with n corners on a circle of radius r about c in a
// tilted plane; every other corner pulled in by `dent` (0 for a convex one).
std::vector<sMKPoint3*> polygonPoints(int n, double r, const double* c, double tilt, double dent) {
    std::vector<sMKPoint3*> points;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * kPi * k / n;
        // Only odd corners move: with r = 1 and dent = 0.2 the radii alternate between 1 and 0.8.
        // An even n keeps the alternation intact where the outline closes; with an odd n, the
        // first and last corners would both stay out.
        const double radius = k % 2 == 1 ? r * (1.0 - dent) : r;
        const double x = radius * std::cos(a), y = radius * std::sin(a);
        // Turns the circle about the x direction through c. Lengths are kept, because y is split
        // into its cosine and sine parts.
        const double coords[4] = {c[0] + x, c[1] + y * std::cos(tilt), c[2] + y * std::sin(tilt), 1.0};
        sMKPoint3* p = MKCreatePoint3();
        MKSetPointDoubleCoordinates3(coords, p);
        points.push_back(p);
    }
    return points;
}

void destroyPoints(std::vector<sMKPoint3*>& points) {
    for (sMKPoint3* p : points) MKDestroyPoint3(p);
    points.clear();
}

// A plain pair of handles without a destructor, so it can be returned and moved within a vector
// freely. Each value must go through destroyPolygon once.
struct PolygonValue {
    sMKPlane3* plane = nullptr;
    sMKPlaneSubset3* subset = nullptr;
};

PolygonValue makePolygon(int n, double r, const double* c, double tilt, double dent) {
    PolygonValue value{MKCreatePlane3(), MKCreatePlaneSubset3()};
    std::vector<sMKPoint3*> points = polygonPoints(n, r, c, tilt, dent);
    // The corners are needed for this call only; the plane and the subset are used long after they
    // are gone.
    MKGetPolygonByNPoints3(n, points.data(), value.plane, value.subset, nullptr);
    destroyPoints(points);
    return value;
}

void destroyPolygon(PolygonValue& value) {
    MKDestroyPlane3(value.plane);
    MKDestroyPlaneSubset3(value.subset);
}

// One frame: every polygon's subset copied, clipped to the view box of a
// view that shows part of them, and discretized.
void PolygonFrame(benchmark::State& state) {
    mk::createTopologies();
    const int polygons = static_cast<int>(state.range(0));
    std::vector<PolygonValue> values;
    for (int i = 0; i < polygons; ++i) {
        // Multiplying by 37 and 61 modulo 100 scatters the centres: i = 0 gives x = y = -1.2, and
        // i = 1 gives x = -0.312, y = 0.264. The pattern repeats after 100 polygons, but i and i +
        // 100 differ in radius.
        const double c[3] = {-1.2 + 2.4 * ((i * 37) % 100) / 100.0, -1.2 + 2.4 * ((i * 61) % 100) / 100.0,
                             -0.5 + (i % 10) / 10.0};
        values.push_back(makePolygon(10, 0.1 + 0.3 * (i % 7) / 7.0, c, 0.3 * (i % 5), 0.3));
    }
    sMKTransfo3* view = MKCreateTransfo3();
    const double m[16] = {0.9, 0.1, 0, 0, -0.1, 0.9, 0.05, 0, 0, -0.05, 0.9, 0, 0.02, 0, 0, 1};
    MKSetTransfoDoubleMatrix3(m, view);
    sMKPlaneSubset3* work = MKCreatePlaneSubset3();
    Counter counter;
    MKGraphicDevice device{800,
                           600,
                           20.0,
                           2.0,
                           MK_GRAPHIC_ACCEPT_POINTS | MK_GRAPHIC_ACCEPT_LINES | MK_GRAPHIC_ACCEPT_TRIANGLES,
                           &count,
                           &counter};
    for (auto _ : state) {
        for (PolygonValue& value : values) {
            // Clipping cuts the subset in place. Without a new copy, later iterations would clip
            // polygons that are already cut and measure less work.
            MKCopyPlaneSubset3(value.subset, work);
            MKClipPlaneSubset3(work, value.plane, view);
            MKDiscretizeGraphicPlane3(work, value.plane, &device);
        }
    }
    state.counters["commands/frame"] =
        static_cast<double>(counter.commands) / static_cast<double>(state.iterations());
    // kIsRate divides by the elapsed time: 200 polygons at 1 ms a frame show as 200000 per second.
    state.counters["polygons/s"] = benchmark::Counter(
        static_cast<double>(polygons) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    MKDestroyPlaneSubset3(work);
    MKDestroyTransfo3(view);
    for (PolygonValue& value : values) destroyPolygon(value);
}
BENCHMARK(PolygonFrame)->Arg(200)->Unit(benchmark::kMillisecond);

// A point outside a polygon of n vertices moved onto it.
void PolygonProjectPoint(benchmark::State& state) {
    mk::createTopologies();
    const int n = static_cast<int>(state.range(0));
    const double c[3] = {0, 0, 0};
    PolygonValue value = makePolygon(n, 1.0, c, 0.2, 0.0);
    sMKPoint3* outside = MKCreatePoint3();
    // Over 3 from the centre of a polygon of radius 1, so outside for every n, and slightly off
    // its plane.
    const double coords[4] = {3.0, 0.4, 0.1, 1.0};
    MKSetPointDoubleCoordinates3(coords, outside);
    sMKPlaneParameter3* start = MKCreatePlaneParameter3();
    MKGetParameterFromPlanePoint3(outside, value.plane, start);
    sMKPlaneParameter3* parameter = MKCreatePlaneParameter3();
    for (auto _ : state) {
        // The projection moves the parameter itself, so it has to restart from the outside
        // position; otherwise only the first iteration would have a point to move. The copy is
        // part of the measured time.
        MKCopyPlaneParameter3(start, parameter);
        benchmark::DoNotOptimize(MKProjectParameterOnPlaneSubset3(parameter, value.subset, value.plane));
    }
    state.SetComplexityN(n);
    MKDestroyPlaneParameter3(parameter);
    MKDestroyPlaneParameter3(start);
    MKDestroyPoint3(outside);
    destroyPolygon(value);
}
BENCHMARK(PolygonProjectPoint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->Complexity();

// Building the subset of a polygon of n points: convex, and with every
// other corner pulled in.
void buildPolygon(benchmark::State& state, double dent) {
    mk::createTopologies();
    const int n = static_cast<int>(state.range(0));
    const double c[3] = {1, 2, 3};
    std::vector<sMKPoint3*> points = polygonPoints(n, 1.0, c, 0.4, dent);
    sMKPlane3* plane = MKCreatePlane3();
    sMKPlaneSubset3* subset = MKCreatePlaneSubset3();
    int kind = 0;
    for (auto _ : state) {
        kind = MKGetPolygonByNPoints3(n, points.data(), plane, subset, nullptr);
        benchmark::DoNotOptimize(kind);
    }
    // Tests the result of the last iteration, so that a refused polygon is reported as an error
    // and not as a fast time.
    if (kind == 0) state.SkipWithError("the polygon was not built");
    state.SetComplexityN(n);
    MKDestroyPlaneSubset3(subset);
    MKDestroyPlane3(plane);
    destroyPoints(points);
}
void PolygonBuildConvex(benchmark::State& state) {
    buildPolygon(state, 0.0);
}
void PolygonBuildStarShaped(benchmark::State& state) {
    // At n = 8 this dent still leaves the outline convex, since 0.8 exceeds cos(45 degrees) =
    // 0.707, the distance of the chord between the neighbouring corners. From n = 16 on, where
    // that distance is 0.924, the odd corners are reentrant.
    buildPolygon(state, 0.2);
}
// The range gives the powers of two from 8 to 2048; 2000 is added as a size of its own.
BENCHMARK(PolygonBuildConvex)
    ->RangeMultiplier(2)
    ->Range(8, 2048)
    ->Arg(2000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();
BENCHMARK(PolygonBuildStarShaped)
    ->RangeMultiplier(2)
    ->Range(8, 2048)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
