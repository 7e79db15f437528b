// The 3D convex hull beside Qhull on the same arrays (uniform in the unit
// ball and on the unit sphere, fixed seeds), the hull export whole, and
// prisms and pyramids over regular n-gons.
#include <benchmark/benchmark.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKSolids.h>
#include <ovxmk/MKVectors.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <vector>

extern "C" {
#include <libqhull_r/libqhull_r.h>
}

#include "linear/Atlases.h"
#include "nets/ConvexHull3D.h"

namespace {

// Cloud 0: uniform in the unit ball; 1: uniform on the unit sphere.
const std::vector<double>& cloud(int kind, int n) {
    static std::map<std::pair<int, int>, std::vector<double>> cache;
    auto& c = cache[{kind, n}];
    if (!c.empty()) return c;
    std::mt19937_64 g(20261214u + static_cast<unsigned>(kind));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    while (static_cast<int>(c.size()) < 3 * n) {
        double p[3];
        if (kind == 0) {
            for (double& x : p) x = u(g);
            if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 1.0) continue;
        } else {
            for (double& x : p) x = gauss(g);
            const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (r < 1e-6) continue;
            for (double& x : p) x /= r;
        }
        c.insert(c.end(), p, p + 3);
    }
    return c;
}

void BM_KernelHull(benchmark::State& state) {
    const auto& pts = cloud(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int n = static_cast<int>(state.range(1));
    for (auto _ : state) {
        mk::ConvexHull3D hull;
        for (int i = 0; i < n; ++i) mk::ConvexHull3D::addInputPoint(hull, &pts[3 * static_cast<size_t>(i)]);
        if (mk::ConvexHull3D::compute(hull, 39) != 1) state.SkipWithError("hull failed");
        benchmark::DoNotOptimize(hull.polyhedron.faces);
    }
}

void BM_Qhull(benchmark::State& state) {
    const auto& source = cloud(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int n = static_cast<int>(state.range(1));
    std::vector<coordT> pts(source.begin(), source.end());
    char flags[] = "qhull";
    for (auto _ : state) {
        qhT qh_qh;
        qhT* qh = &qh_qh;
        qh_zero(qh, stderr);
        const int code = qh_new_qhull(qh, 3, n, pts.data(), False, flags, nullptr, stderr);
        if (code != 0) state.SkipWithError("qhull failed");
        benchmark::DoNotOptimize(qh->num_facets);
        qh_freeqhull(qh, !qh_ALL);
        int curlong = 0, totlong = 0;
        qh_memfreeshort(qh, &curlong, &totlong);
    }
}

void hullArguments(benchmark::internal::Benchmark* b) {
    for (int kind : {0, 1})
        for (int n : {1000, 10000, 100000}) b->Args({kind, n});
    b->ArgNames({"sphere", "n"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_KernelHull)->Apply(hullArguments);
BENCHMARK(BM_Qhull)->Apply(hullArguments);

struct Handles {
    std::vector<sMKPoint3*> points;
    ~Handles() {
        for (auto* p : points) MKDestroyPoint3(p);
    }
    void add(double x, double y, double z) {
        sMKPoint3* p = MKCreatePoint3();
        const double c[4] = {x, y, z, 1.0};
        MKSetPointDoubleCoordinates3(c, p);
        points.push_back(p);
    }
};

void BM_HullExport(benchmark::State& state) {
    mk::createTopologies();
    const int n = static_cast<int>(state.range(1));
    const auto& pts = cloud(static_cast<int>(state.range(0)), n);
    Handles h;
    for (int i = 0; i < n; ++i) h.add(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
    sMKNet3* net = MKCreateNet3();
    for (auto _ : state) {
        if (MKGetConvexHullByNPoints3(n, h.points.data(), net) != 4) state.SkipWithError("export failed");
    }
    MKDestroyNet3(net);
}
BENCHMARK(BM_HullExport)->Apply(hullArguments);

// Regular n-gon in the plane z = 0.
void regularPolygon(Handles& h, int n) {
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / n;
        h.add(std::cos(a), std::sin(a), 0.0);
    }
}

void BM_Prism(benchmark::State& state) {
    mk::createTopologies();
    const int n = static_cast<int>(state.range(0));
    Handles h;
    regularPolygon(h, n);
    sMKVector3* v = MKCreateVector3();
    const double up[3] = {0.0, 0.0, 1.0};
    MKSetVectorDoubleCoordinates3(up, v);
    sMKNet3* net = MKCreateNet3();
    for (auto _ : state) {
        if (MKGetPrismByPolygonAndVector3(n, h.points.data(), v, net) != 4)
            state.SkipWithError("prism failed");
    }
    MKDestroyNet3(net);
    MKDestroyVector3(v);
}

void BM_Pyramid(benchmark::State& state) {
    mk::createTopologies();
    const int n = static_cast<int>(state.range(0));
    Handles h;
    regularPolygon(h, n);
    h.add(0.0, 0.0, 1.0);
    sMKNet3* net = MKCreateNet3();
    for (auto _ : state) {
        if (MKGetPyramidByPolygonAndPoint3(n, h.points.data(), h.points.back(), 1, net) != 4)
            state.SkipWithError("pyramid failed");
    }
    MKDestroyNet3(net);
}

BENCHMARK(BM_Prism)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pyramid)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
