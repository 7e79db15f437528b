// Triangulating polygon outlines: cover the rectangle, insert every outline
// edge as a constraint, classify the regions. Beside each case, when the
// geometry library is installed, the same outline through its constrained
// triangulation (with Delaunay restoration: Constrained_Delaunay_triangulation_2,
// without: Constrained_triangulation_2; exact predicates, inexact
// constructions) and the usual marking of the inside by nesting level.
// Project and peer run interleaved, case by case.
#include "triangulation/Triangulation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifdef OVX_BENCH_PEER
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#endif

namespace {

using Tri = mk::Triangulation;
using Outline = std::vector<std::pair<double, double>>;

constexpr double kPi = 3.14159265358979323846;

// Runs counterclockwise from (1, 0) without repeating the first corner: n = 4 gives (1, 0), (0,
// 1), (-1, 0), (0, -1) up to rounding. The users close the outline with an index modulo n.
Outline regularOutline(int n) {
    Outline points;
    for (int k = 0; k < n; ++k) points.push_back({std::cos(2 * kPi * k / n), std::sin(2 * kPi * k / n)});
    return points;
}

// A random star-shaped polygon: random radii at evenly spread, jittered angles.
Outline randomOutline(int n) {
    // The fixed seed yields the same outline in every run for a given n.
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> radius(0.2, 1.0);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    Outline points;
    for (int k = 0; k < n; ++k) {
        // The jitter stays within 0.4 of a step, so neighbouring angles keep at least 0.2 of a
        // step between them. The corners thus remain in angular order, and the outline cannot
        // cross itself whatever the radii.
        double angle = 2 * kPi * (k + jitter(random)) / n;
        double r = radius(random);
        points.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return points;
}

// Builds each outline once and hands the same one to both contenders. The reference points into a
// vector, and adding a new outline may move the stored ones, so it must not be kept beyond the
// benchmark that asked for it.
const Outline& outline(bool regular, int n) {
    static std::vector<std::pair<std::pair<bool, int>, Outline>> made;
    for (const auto& entry : made)
        if (entry.first == std::make_pair(regular, n)) return entry.second;
    made.push_back({{regular, n}, regular ? regularOutline(n) : randomOutline(n)});
    return made.back().second;
}

void project(benchmark::State& state, bool regular, int delaunay) {
    const Outline& points = outline(regular, static_cast<int>(state.range(0)));
    const int n = static_cast<int>(points.size());
    for (auto _ : state) {
        // A fresh triangulation for every iteration; its construction and destruction are part of
        // the measured time.
        Tri tri;
        tri.delaunay = delaunay;
        // Both kinds of outline stay within the unit circle, so this rectangle encloses them with
        // room to spare.
        if (Tri::initBoundingBox(39, &tri, -2, -2, 2, 2) != 1) state.SkipWithError("cover");
        for (int i = 0; i < n; ++i) {
            const auto& p = points[i];
            const auto& q = points[(i + 1) % n];
            // Start corner, end corner and edge index. The closing edge of a square, i = 3, gives
            // {3, 0, 3}.
            int triple[3] = {i, (i + 1) % n, i};
            if (Tri::insertConstraint(&tri, p.first, p.second, q.first, q.second, triple, 39) != 1) {
                state.SkipWithError("constraint refused");
                break;
            }
        }
        if (Tri::classifyRegions(&tri) != 1) state.SkipWithError("classification");
        benchmark::DoNotOptimize(tri.triangles);
        // Read inside the loop because the triangulation dies with the iteration; the values of
        // the last one remain.
        state.counters["triangles"] = static_cast<double>(tri.trianglePool.size());
        state.counters["edges"] = static_cast<double>(tri.edgePool.size());
    }
    state.SetComplexityN(n);
}

#ifdef OVX_BENCH_PEER
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
struct FaceInfo {
    // -1 means not yet visited, and both markDomains functions rely on it; real levels start at 0.
    int nesting = -1;
    bool inside() const { return nesting % 2 == 1; }
};
using Vb = CGAL::Triangulation_vertex_base_2<K>;
using Fbb = CGAL::Triangulation_face_base_with_info_2<FaceInfo, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbb>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
using Ct = CGAL::Constrained_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

// Marks the faces by nesting level: 0 outside, then one more across each
// constrained edge (the usual flood fill from the infinite face).
template <class T>
void markDomains(T& t, typename T::Face_handle start, int index, std::list<typename T::Edge>& border) {
    // Another border edge may already have led into this region.
    if (start->info().nesting != -1) return;
    std::list<typename T::Face_handle> queue;
    queue.push_back(start);
    while (!queue.empty()) {
        typename T::Face_handle fh = queue.front();
        queue.pop_front();
        // Two neighbours can queue the same face before it gets its level, so the test is repeated
        // when the face is taken out.
        if (fh->info().nesting != -1) continue;
        fh->info().nesting = index;
        for (int i = 0; i < 3; ++i) {
            // In CGAL, edge i of a face lies opposite vertex i and is the one shared with
            // neighbor(i).
            typename T::Edge e(fh, i);
            typename T::Face_handle n = fh->neighbor(i);
            if (n->info().nesting == -1) {
                // The fill stops at a constrained edge and leaves it for the caller, so all faces
                // reached in one call share one level.
                if (t.is_constrained(e))
                    border.push_back(e);
                else
                    queue.push_back(n);
            }
        }
    }
}

template <class T>
void markDomains(T& t) {
    // The fill takes any value other than -1 as visited, so every face, the infinite ones
    // included, must be reset first.
    for (auto it = t.all_faces_begin(); it != t.all_faces_end(); ++it) it->info().nesting = -1;
    std::list<typename T::Edge> border;
    markDomains(t, t.infinite_face(), 0, border);
    while (!border.empty()) {
        typename T::Edge e = border.front();
        border.pop_front();
        typename T::Face_handle n = e.first->neighbor(e.second);
        // The face stored in the edge already has its level, and the one across gets one more. For
        // a simple polygon the outside is 0, the first border edge floods the whole inside with 1,
        // and the remaining border edges find their neighbour marked.
        if (n->info().nesting == -1) markDomains(t, n, e.first->info().nesting + 1, border);
    }
}

template <class T>
void peer(benchmark::State& state, bool regular) {
    const Outline& points = outline(regular, static_cast<int>(state.range(0)));
    const int n = static_cast<int>(points.size());
    for (auto _ : state) {
        T t;
        // Inserts the same edges in the same order as project, but with no covering rectangle
        // around them.
        for (int i = 0; i < n; ++i) {
            const auto& p = points[i];
            const auto& q = points[(i + 1) % n];
            t.insert_constraint(typename K::Point_2(p.first, p.second), typename K::Point_2(q.first, q.second));
        }
        markDomains(t);
        benchmark::DoNotOptimize(t.number_of_faces());
        state.counters["triangles"] = static_cast<double>(t.number_of_faces());
    }
    state.SetComplexityN(n);
}
#endif

// Registers, for each outline, mode and size, the project's case followed
// by the peer's, so that the two run side by side.
int registerCases() {
    // Two outlines, two modes and four sizes make 16 project cases, and as many again for the peer
    // when it is compiled in.
    const long sizes[] = {1000, 10000, 100000, 1000000};
    for (bool regular : {true, false}) {
        for (int delaunay : {0, 1}) {
            for (long n : sizes) {
                const std::string name = std::string(regular ? "RegularPolygon" : "RandomStarPolygon") +
                                         (delaunay ? "/Delaunay" : "/Plain");
                // The flags are captured by value because the lambda runs long after registerCases
                // has returned. The outline itself is not built until then.
                benchmark::RegisterBenchmark((name + "/Project").c_str(),
                                             [regular, delaunay](benchmark::State& s) {
                                                 project(s, regular, delaunay);
                                             })
                    ->Arg(n)
                    ->Unit(benchmark::kMillisecond);
#ifdef OVX_BENCH_PEER
                // The peer's mode is a matter of type, not of a flag, so the branch picks the
                // class that matches the project's setting.
                if (delaunay)
                    benchmark::RegisterBenchmark((name + "/Peer").c_str(),
                                                 [regular](benchmark::State& s) { peer<Cdt>(s, regular); })
                        ->Arg(n)
                        ->Unit(benchmark::kMillisecond);
                else
                    benchmark::RegisterBenchmark((name + "/Peer").c_str(),
                                                 [regular](benchmark::State& s) { peer<Ct>(s, regular); })
                        ->Arg(n)
                        ->Unit(benchmark::kMillisecond);
#endif
            }
        }
    }
    return 0;
}
// Exists for the side effect of its initializer: the cases are registered during static
// initialization, before main looks for them.
const int registered = registerCases();

}  // namespace

BENCHMARK_MAIN();
