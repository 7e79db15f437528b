// Time per call of the constructions a dragged point recomputes most.
#include <benchmark/benchmark.h>
#include <ovxmk/MKLinear.h>

#include <initializer_list>

#include "linear/Atlases.h"

namespace {

// Makes a finite point, its last homogeneous coordinate being 1. The caller owns the handle and
// must destroy it.
sMKPoint3* point(double x, double y, double z) {
    sMKPoint3* p = MKCreatePoint3();
    const double c[4] = {x, y, z, 1.0};
    MKSetPointDoubleCoordinates3(c, p);
    return p;
}

// The points the constructions are built from, for the length of one run.
struct Points {
    // a, b and c are not on one line, so they fix a plane, and d lies off that plane.
    sMKPoint3* a = point(1, 2, 3);
    sMKPoint3* b = point(-2, 0.5, 4);
    sMKPoint3* c = point(0.25, -3, 1);
    sMKPoint3* d = point(5, 5, -5);
    ~Points() {
        for (sMKPoint3* p : {a, b, c, d}) MKDestroyPoint3(p);
    }
};

void lineByTwoPoints(benchmark::State& state) {
    mk::createTopologies();
    const Points p;
    sMKLine3* line = MKCreateLine3();
    // The same line handle is overwritten each time, so creating and destroying it stays out of
    // the measurement.
    for (auto _ : state) benchmark::DoNotOptimize(MKGetLineByTwoPoints3(p.a, p.b, line));
    MKDestroyLine3(line);
}
BENCHMARK(lineByTwoPoints);

void planeByThreePoints(benchmark::State& state) {
    const Points p;
    sMKPlane3* plane = MKCreatePlane3();
    for (auto _ : state) benchmark::DoNotOptimize(MKGetPlaneByThreePoints3(p.a, p.b, p.c, plane));
    MKDestroyPlane3(plane);
}
BENCHMARK(planeByThreePoints);

void pointByLineAndPlane(benchmark::State& state) {
    const Points p;
    sMKLine3* line = MKCreateLine3();
    sMKPlane3* plane = MKCreatePlane3();
    // The line a-d leaves the plane a, b, c at a, since a lies on both and d does not. The
    // intersection computed below is therefore the single point (1, 2, 3).
    MKGetLineByTwoPoints3(p.a, p.d, line);
    MKGetPlaneByThreePoints3(p.a, p.b, p.c, plane);
    sMKPoint3* result = MKCreatePoint3();
    for (auto _ : state) benchmark::DoNotOptimize(MKGetPointByLineAndPlane3(plane, line, result));
    MKDestroyPoint3(result);
    MKDestroyPlane3(plane);
    MKDestroyLine3(line);
}
BENCHMARK(pointByLineAndPlane);

}  // namespace

BENCHMARK_MAIN();
