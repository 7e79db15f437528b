// Triangulating polygon outlines: cover the rectangle, insert every outline
// edge as a constraint, classify the regions.
#include "triangulation/Triangulation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

using Tri = mk::Triangulation;
using Outline = std::vector<std::pair<double, double>>;

constexpr double kPi = 3.14159265358979323846;

Outline regularOutline(int n) {
    Outline points;
    for (int k = 0; k < n; ++k)
        points.push_back({std::cos(2 * kPi * k / n), std::sin(2 * kPi * k / n)});
    return points;
}

// A random simple polygon: random radii at evenly spread, jittered angles.
Outline randomOutline(int n) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> radius(0.2, 1.0);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    Outline points;
    for (int k = 0; k < n; ++k) {
        double angle = 2 * kPi * (k + jitter(random)) / n;
        double r = radius(random);
        points.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return points;
}

void triangulate(benchmark::State& state, const Outline& points, int delaunay) {
    const int n = static_cast<int>(points.size());
    for (auto _ : state) {
        Tri tri;
        tri.delaunay = delaunay;
        if (Tri::initBoundingBox(39, &tri, -2, -2, 2, 2) != 1) state.SkipWithError("cover");
        for (int i = 0; i < n; ++i) {
            const auto& p = points[i];
            const auto& q = points[(i + 1) % n];
            int triple[3] = {i, (i + 1) % n, i};
            if (Tri::insertConstraint(&tri, p.first, p.second, q.first, q.second, triple, 39) != 1) {
                state.SkipWithError("constraint refused");
                break;
            }
        }
        if (Tri::classifyRegions(&tri) != 1) state.SkipWithError("classification");
        benchmark::DoNotOptimize(tri.triangles);
    }
    state.SetComplexityN(n);
}

// The template argument is the triangulation's delaunay field: 0 as the
// polygons by points use it, 1 as the regular-polygon builder does.
template <int Delaunay>
void BM_RegularPolygonOutline(benchmark::State& state) {
    triangulate(state, regularOutline(static_cast<int>(state.range(0))), Delaunay);
}

template <int Delaunay>
void BM_RandomSimplePolygonOutline(benchmark::State& state) {
    triangulate(state, randomOutline(static_cast<int>(state.range(0))), Delaunay);
}

BENCHMARK_TEMPLATE(BM_RegularPolygonOutline, 0)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_RegularPolygonOutline, 1)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_RandomSimplePolygonOutline, 0)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);
BENCHMARK_TEMPLATE(BM_RandomSimplePolygonOutline, 1)
    ->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN);

}  // namespace

BENCHMARK_MAIN();
