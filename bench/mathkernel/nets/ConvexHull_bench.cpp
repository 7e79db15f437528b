// The 3D convex hull beside Qhull on the same arrays (uniform in the unit
// ball and on the unit sphere, fixed seeds), the hull export whole (computed
// again into its net, and into a new net), and prisms and pyramids over
// regular n-gons.
//
// Every case runs several times, the repetitions of all cases shuffled
// together, so that the load of the machine falls on both columns alike;
// the figures are medians, and the closing table gives the ratios to Qhull
// and the growth from 10^3 to 10^4 and from 10^4 to 10^5 points, all from
// the medians of this one run.
#include <benchmark/benchmark.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKSolids.h>
#include <ovxmk/MKVectors.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

extern "C" {
#include <libqhull_r/libqhull_r.h>
}

#include "linear/Atlases.h"
#include "nets/ConvexHull3D.h"

namespace {

// Cloud 0: uniform in the unit ball; 1: uniform on the unit sphere.
const std::vector<double>& cloud(int kind, int n) {
    // Kept for the whole program and keyed by kind and size, so the kernel, Qhull and export cases
    // read the very same numbers. Adding entries to a std::map does not move the others, so
    // references returned earlier stay valid.
    static std::map<std::pair<int, int>, std::vector<double>> cache;
    auto& c = cache[{kind, n}];
    // The lookup above creates an empty vector for a new key; a filled one means the cloud has
    // already been drawn.
    if (!c.empty()) return c;
    // The seed depends on the kind but not on n, so a smaller cloud is the beginning of a larger
    // one of the same kind: the 1000 points are the first 1000 of the 10000.
    std::mt19937_64 g(20261214u + static_cast<unsigned>(kind));
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    // The vector holds three doubles per point, so 1000 points are complete at 3000 values.
    while (static_cast<int>(c.size()) < 3 * n) {
        double p[3];
        if (kind == 0) {
            for (double& x : p) x = u(g);
            // Points are drawn in the cube and those outside the ball thrown away, which keeps the
            // rest uniform. About 52 in 100 draws stay, the ball's share of the cube.
            if (p[0] * p[0] + p[1] * p[1] + p[2] * p[2] > 1.0) continue;
        } else {
            // Three independent normal values have a density that depends only on the radius, so
            // scaling them to length 1 spreads the points evenly over the sphere. A draw too close
            // to the origin is repeated, because dividing by its length would be unreliable.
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
        // The hull is new in each iteration, so adding the points and destroying the hull are
        // timed along with the computation, as setup and cleanup are for Qhull.
        mk::ConvexHull3D hull;
        for (int i = 0; i < n; ++i) mk::ConvexHull3D::addInputPoint(hull, &pts[3 * static_cast<size_t>(i)]);
        if (mk::ConvexHull3D::compute(hull, 39) != 1) state.SkipWithError("hull failed");
        benchmark::DoNotOptimize(hull.polyhedron.faces);
    }
}

void BM_Qhull(benchmark::State& state) {
    const auto& source = cloud(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int n = static_cast<int>(state.range(1));
    // Qhull takes a pointer to mutable coordinates while the cached cloud is const. The copy is
    // made once, outside the timed loop.
    std::vector<coordT> pts(source.begin(), source.end());
    // Qhull expects its command string to begin with this word; nothing follows it, so no further
    // options are set. It is an array because the call takes a mutable char pointer.
    char flags[] = "qhull";
    for (auto _ : state) {
        qhT qh_qh;
        qhT* qh = &qh_qh;
        // The qhT lies uninitialized on the stack, and the reentrant library needs it cleared
        // before qh_new_qhull uses it.
        qh_zero(qh, stderr);
        const int code = qh_new_qhull(qh, 3, n, pts.data(), False, flags, nullptr, stderr);
        if (code != 0) state.SkipWithError("qhull failed");
        benchmark::DoNotOptimize(qh->num_facets);
        // Qhull frees in two steps: this call releases the long blocks, and qh_memfreeshort then
        // releases the short ones and the memory manager itself. Without both, each iteration
        // would leak.
        qh_freeqhull(qh, !qh_ALL);
        int curlong = 0, totlong = 0;
        qh_memfreeshort(qh, &curlong, &totlong);
    }
}

constexpr int kRepetitions = 5;

// The argument names become part of the run name, as in sphere:0/n:1000, and
// MedianReporter::median builds the same text to find a result. Rename them in both places or the
// table comes out empty.
void hullCase(benchmark::internal::Benchmark* b, int kind, int n) {
    b->Args({kind, n})
        ->ArgNames({"sphere", "n"})
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
}

// Owns the point handles. The vector is contiguous, so points.data() can be passed as the handle
// array that the exports take.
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

// The export as a construction recomputes it: into the net it computed
// before (computed once untimed first, and kept for every repetition of the
// case). BM_HullExportFirst: into a new net each time, as on the first
// computation after a document opens.
struct ExportCase {
    Handles handles;
    sMKNet3* net = nullptr;
    ~ExportCase() {
        if (net != nullptr) MKDestroyNet3(net);
    }
};

ExportCase& exportCase(int kind, int n) {
    static std::map<std::pair<int, int>, ExportCase> cases;
    ExportCase& c = cases[{kind, n}];
    // A null net marks a case not yet built. The points and the net are then made once and shared
    // by both export benchmarks, which call this before their timed loop and after creating the
    // topologies.
    if (c.net == nullptr) {
        const auto& pts = cloud(kind, n);
        for (int i = 0; i < n; ++i) c.handles.add(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
        c.net = MKCreateNet3();
        MKGetConvexHullByNPoints3(n, c.handles.points.data(), c.net);
    }
    return c;
}

void BM_HullExport(benchmark::State& state) {
    mk::createTopologies();
    const int n = static_cast<int>(state.range(1));
    ExportCase& c = exportCase(static_cast<int>(state.range(0)), n);
    for (auto _ : state) {
        // A result of 4 is the one taken as success; anything else marks the run as failed.
        if (MKGetConvexHullByNPoints3(n, c.handles.points.data(), c.net) != 4) state.SkipWithError("export failed");
    }
}

void BM_HullExportFirst(benchmark::State& state) {
    mk::createTopologies();
    const int n = static_cast<int>(state.range(1));
    ExportCase& c = exportCase(static_cast<int>(state.range(0)), n);
    for (auto _ : state) {
        sMKNet3* net = MKCreateNet3();
        if (MKGetConvexHullByNPoints3(n, c.handles.points.data(), net) != 4) state.SkipWithError("export failed");
        // Creating the net belongs to the first computation and is timed; destroying it does not,
        // so the clock stops for it.
        state.PauseTiming();
        MKDestroyNet3(net);
        state.ResumeTiming();
    }
}

// Regular n-gon in the plane z = 0.
void regularPolygon(Handles& h, int n) {
    // Goes counterclockwise from (1, 0, 0) without repeating the first vertex: n = 4 gives (1, 0),
    // (0, 1), (-1, 0) and (0, -1), up to rounding.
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
    // The prism rises by 1 along z. Its net is made once and recomputed in each iteration.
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
    // The apex is added last, so the vector holds n + 1 handles. The call passes n for the base
    // and takes the apex separately from points.back().
    h.add(0.0, 0.0, 1.0);
    sMKNet3* net = MKCreateNet3();
    for (auto _ : state) {
        if (MKGetPyramidByPolygonAndPoint3(n, h.points.data(), h.points.back(), 1, net) != 4)
            state.SkipWithError("pyramid failed");
    }
    MKDestroyNet3(net);
}

// The kernel and Qhull side by side on each cloud and size, then the export.
void registerHullCases() {
    // Registered while the program runs, under names that printSummary looks up as plain strings.
    // The two hull loops make 24 cases; the prisms and pyramids add 6, which are printed but do
    // not enter the closing table.
    for (int kind : {0, 1})
        for (int n : {1000, 10000, 100000}) {
            hullCase(benchmark::RegisterBenchmark("BM_KernelHull", BM_KernelHull), kind, n);
            hullCase(benchmark::RegisterBenchmark("BM_Qhull", BM_Qhull), kind, n);
        }
    for (int kind : {0, 1})
        for (int n : {1000, 10000, 100000}) {
            hullCase(benchmark::RegisterBenchmark("BM_HullExport", BM_HullExport), kind, n);
            hullCase(benchmark::RegisterBenchmark("BM_HullExportFirst", BM_HullExportFirst), kind, n);
        }
    for (auto* fn : {BM_Prism, BM_Pyramid}) {
        const char* name = fn == BM_Prism ? "BM_Prism" : "BM_Pyramid";
        for (int n : {10, 100, 1000})
            benchmark::RegisterBenchmark(name, fn)
                ->Arg(n)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
    }
}

// The console output, keeping the medians of the hull cases for the closing
// table.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : benchmark::ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& reports) override {
        // Keeps one figure per case, the median aggregate of its repetitions, and drops failed
        // runs. The key is the function name and its arguments, for instance
        // BM_KernelHull/sphere:0/n:1000. The time is real time in the unit of the case,
        // milliseconds here. The base class still gets every report, so the usual output is
        // unchanged.
        for (const Run& run : reports)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred)
                medians_[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
        benchmark::ConsoleReporter::ReportRuns(reports);
    }

    // Medians in ms; negative when the case did not run.
    double median(const char* function, int kind, int n) const {
        // Must match the key stored by ReportRuns character for character, including the argument
        // names set in hullCase.
        const std::string key =
            std::string(function) + "/sphere:" + std::to_string(kind) + "/n:" + std::to_string(n);
        const auto it = medians_.find(key);
        return it == medians_.end() ? -1.0 : it->second;
    }

    // To be called after the benchmarks have run, since it reads only the medians collected by
    // then. Cases left out by a filter have none and show as gaps.
    void printSummary() const {
        std::printf("\nMedians of %d repetitions (ms), ratios and growth from this run\n", kRepetitions);
        std::printf("%-7s %7s %10s %10s %8s %10s %8s %10s %8s %8s\n", "cloud", "n", "kernel", "Qhull", "k/Q",
                    "export", "e/k", "first", "growth k", "growth Q");
        for (int kind : {0, 1}) {
            for (int n : {1000, 10000, 100000}) {
                const double k = median("BM_KernelHull", kind, n);
                const double q = median("BM_Qhull", kind, n);
                const double e = median("BM_HullExport", kind, n);
                const double f = median("BM_HullExportFirst", kind, n);
                // A row is dropped only when none of its four cases has a median; with at least
                // one, it is printed and the missing figures appear as dashes.
                if (k < 0.0 && q < 0.0 && e < 0.0 && f < 0.0) continue;
                char growthK[16] = "", growthQ[16] = "";
                if (n > 1000) {
                    // Growth compares a size with the one ten times smaller, so the rows for 1000
                    // points have none. A kernel median of 18 ms at 10000 points against 1.5 ms at
                    // 1000 prints 12.0x.
                    const double k0 = median("BM_KernelHull", kind, n / 10);
                    const double q0 = median("BM_Qhull", kind, n / 10);
                    if (k > 0.0 && k0 > 0.0) std::snprintf(growthK, sizeof growthK, "%.1fx", k / k0);
                    if (q > 0.0 && q0 > 0.0) std::snprintf(growthQ, sizeof growthQ, "%.1fx", q / q0);
                }
                char ratio[16] = "-", kernel[16] = "-", qhull[16] = "-", hullExport[16] = "-", exportRatio[16] = "-",
                     first[16] = "-";
                if (e > 0.0 && k > 0.0) std::snprintf(exportRatio, sizeof exportRatio, "%.2f", e / k);
                if (f > 0.0) std::snprintf(first, sizeof first, "%.3f", f);
                // A ratio needs both medians. 3 ms for the kernel against 2 ms for Qhull prints
                // 1.50, so a value above 1 means the kernel is slower.
                if (k > 0.0 && q > 0.0) std::snprintf(ratio, sizeof ratio, "%.2f", k / q);
                if (k > 0.0) std::snprintf(kernel, sizeof kernel, "%.3f", k);
                if (q > 0.0) std::snprintf(qhull, sizeof qhull, "%.3f", q);
                if (e > 0.0) std::snprintf(hullExport, sizeof hullExport, "%.3f", e);
                std::printf("%-7s %7d %10s %10s %8s %10s %8s %10s %8s %8s\n", kind == 0 ? "ball" : "sphere", n,
                            kernel, qhull, ratio, hullExport, exportRatio, first, growthK, growthQ);
            }
        }
        // The targets are only printed for the reader; nothing compares the figures with them, and
        // the exit code does not depend on them.
        std::printf(
            "Targets: kernel/Qhull at most 2; growth 10^4 -> 10^5 at most 13x, or Qhull's if larger; export\n"
            "(computed again into its net) at most 1.3x the kernel.\n");
    }

private:
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of different cases interleave unless asked otherwise.
    std::vector<char*> args(argv, argv + argc);
    // Writable and static because argv entries are mutable char pointers, and the library may go
    // on using the text after parsing.
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    // Compares just the 38 characters of the option's name, so any value the user gives, such as
    // =false, counts as a choice and suppresses the default.
    for (int i = 1; i < argc; ++i)
        given = given || std::strncmp(argv[i], "--benchmark_enable_random_interleaving", 38) == 0;
    // Goes right after the program name, ahead of the user's own options.
    if (!given) args.insert(args.begin() + 1, interleave);
    // Taken before the null terminator is appended, so that the count leaves it out, as argc does.
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    // Initialize removes the options it knows and lowers the count, so whatever is left is a
    // mistake on the command line and ends the program before any case is registered.
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    registerHullCases();
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
