// One drag step of a free point that 1,000 lines depend on: the free point
// P, 1,000 free points Qi, the lines PQi and their meeting points with one
// plane. A step is one drag move of P followed by the task queue until it is
// empty. The same step with points carried by segments and circles through
// P, one drag move of a point on a circle, and the step with n lines PQi
// each meeting one circle twice and a conic through P, its step at 1,000
// and 10,000 lines stepped in turn, and
// the first recomputation of that figure. Placing a vertex and
// an edge of a 10,000-face net by a pick.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryBench.h"
#include "Kernel.h"

namespace {

constexpr int kLines = 1000;

using g3bench::drainTasks;
using g3bench::Engine;
using g3bench::kFigureClass;
using g3bench::freePoint;
using g3bench::relationOn;
using g3bench::relationWith;

void BM_DragFreePointWithThousandLines(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    const double origin[4] = {0, 0, 5, 1};
    sDEObject* p = nullptr;
    sDEObject* drag = relationWith(figure, DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(origin), 0, 0,
                                   nullptr, DE_ID_OUT_POINT, DE_ID_POINT3, &p);
    DEProcessMessage(drag, DE_ID_OPERATE, nullptr);
    // The plane z = 1.
    sDEObject* ground = g3bench::horizontalPlane(figure, 1);

    int defined = 0;
    std::vector<sDEObject*> meets;
    for (int i = 0; i < kLines; ++i) {
        const double angle = 2.0 * M_PI * i / kLines;
        const double q[4] = {10 * std::cos(angle), 10 * std::sin(angle), -2.0 - (i % 7), 1};
        sDEObject* qi = nullptr;
        sDEObject* free = relationWith(figure, DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(q), 0, 0,
                                       nullptr, DE_ID_OUT_POINT, DE_ID_POINT3, &qi);
        DEProcessMessage(free, DE_ID_OPERATE, nullptr);
        sDEObject* ends[2] = {p, qi};
        sDEObject* line = nullptr;
        relationWith(figure, DE_ID_LINE_BY_TWO_POINTS3, nullptr, DE_ID_IN_POINTS, 2, ends, DE_ID_OUT_LINE,
                     DE_ID_LINE3, &line);
        sDEObject* meet = nullptr;
        sDEObject* meetRelation = relationWith(figure, DE_ID_POINT_BY_LINE_AND_PLANE3, nullptr, DE_ID_IN_LINE,
                                               1, &line, DE_ID_OUT_POINT, DE_ID_POINT3, &meet);
        DESetAttribute(meetRelation, DE_ID_IN_PLANE, 1, &ground);
        DEProcessMessage(meetRelation, DE_ID_CREATE_LINKS, nullptr);
        meets.push_back(meet);
    }
    drainTasks();

    // P moves around a small circle in its horizontal plane.
    g3bench::timeDragAround(state, drag);
    for (sDEObject* m : meets) defined += de::isDefined(m);
    state.counters["defined_meeting_points"] = defined;
    DEDestroyObject(figure);
}

// P, n free points Qi, the segments PQi each carrying a point, and the
// circles through P, Qi and a fixed R each carrying the point at arc length
// 1 from P.
void BM_DragFreePointWithCarriedPoints(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* drag = nullptr;
    sDEObject* p = freePoint(figure, 0, 0, 5, &drag);
    sDEObject* r = freePoint(figure, 0, 0, -12);
    sDEObject* one = DECreateObject(DE_ID_REAL, figure, nullptr);
    double unit = 1.0;
    int exists = 0;
    DEProcessMessage(one, DE_ID_SET_REAL_DOUBLE_VALUE, &unit);
    DEProcessMessage(one, DE_ID_SET_REAL_STATE_VALUE, &exists);
    de::setDefined(one, true);
    std::vector<sDEObject*> carried;
    for (int i = 0; i < n; ++i) {
        const double angle = 2.0 * M_PI * i / n;
        sDEObject* q = freePoint(figure, 10 * std::cos(angle), 10 * std::sin(angle), -2.0 - (i % 7));
        sDEObject* ends[2] = {p, q};
        sDEObject* segment = nullptr;
        DEScheduleOperate(relationWith(figure, DE_ID_SEGMENT_BY_TWO_POINTS3, nullptr, DE_ID_IN_POINTS, 2,
                                       ends, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3, &segment));
        sDEObject* onSegment = nullptr;
        sDEObject* carrier = relationOn(figure, DE_ID_FREE_POINT_ON_LINE3, {{DE_ID_IN_LINE, segment}},
                                        DE_ID_OUT_POINT, DE_ID_POINT3, &onSegment);
        sDEObject* three[3] = {p, q, r};
        sDEObject* circle = nullptr;
        DEScheduleOperate(relationWith(figure, DE_ID_CIRCLE_BY_THREE_POINTS3, nullptr, DE_ID_IN_POINTS, 3,
                                       three, DE_ID_OUT_CONIC, DE_ID_CONIC3, &circle));
        sDEObject* atDistance = nullptr;
        relationOn(figure, DE_ID_POINT_BY_REAL_AND_CONIC3,
                   {{DE_ID_IN_CONIC, circle}, {DE_ID_IN_REAL, one}, {DE_ID_IN_ORIGIN, p}}, DE_ID_OUT_POINT,
                   DE_ID_POINT3, &atDistance);
        drainTasks();
        const double middle[4] = {5 * std::cos(angle), 5 * std::sin(angle), 1.5 - 0.5 * (i % 7), 1};
        DEProcessMessage(carrier, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(middle));
        DEScheduleOperate(carrier);
        carried.push_back(onSegment);
        carried.push_back(atDistance);
    }
    drainTasks();
    g3bench::timeDragAround(state, drag);
    int defined = 0;
    for (sDEObject* point : carried) defined += de::isDefined(point);
    state.counters["defined_carried_points"] = defined;
    DEDestroyObject(figure);
}

// One drag move of a point on a circle and its recomputation.
void BM_DragPointOnCircle(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* three[3] = {freePoint(figure, 3, 0, 0), freePoint(figure, 0, 3, 0),
                           freePoint(figure, -3, 0, 0)};
    sDEObject* circle = nullptr;
    DEScheduleOperate(relationWith(figure, DE_ID_CIRCLE_BY_THREE_POINTS3, nullptr, DE_ID_IN_POINTS, 3, three,
                                   DE_ID_OUT_CONIC, DE_ID_CONIC3, &circle));
    drainTasks();
    sDEObject* point = nullptr;
    sDEObject* onCircle = relationOn(figure, DE_ID_FREE_POINT_ON_CONIC3, {{DE_ID_IN_CONIC, circle}},
                                     DE_ID_OUT_POINT, DE_ID_POINT3, &point);
    const double start[4] = {0, -3, 0, 1};
    DEProcessMessage(onCircle, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(start));
    DEScheduleOperate(onCircle);
    drainTasks();
    {
        g3bench::DragSession moving(onCircle);
        long step = 0;
        for (auto _ : state) {
            moving.moveTo(3 * std::cos(0.1 * step), 3 * std::sin(0.1 * step));
            ++step;
            drainTasks();
        }
    }
    state.counters["defined"] = de::isDefined(point);
    DEDestroyObject(figure);
}


// P in the plane z = 0, n free points Qi of that plane, the lines PQi and
// both meeting points of each with one fixed circle of the plane, and the
// conic through P and four fixed points. P stays inside the circle, so
// every line crosses it twice. The relations are scheduled, not run.
struct LinesAcrossACircle {
    LinesAcrossACircle(sDEObject* figure, int n) {
        sDEObject* p = freePoint(figure, 0, 0, 0, &drag);
        sDEObject* onCircle[3] = {freePoint(figure, 3, 0, 0), freePoint(figure, 0, 3, 0),
                                  freePoint(figure, -3, 0, 0)};
        sDEObject* circle = nullptr;
        DEScheduleOperate(relationWith(figure, DE_ID_CIRCLE_BY_THREE_POINTS3, nullptr, DE_ID_IN_POINTS, 3,
                                       onCircle, DE_ID_OUT_CONIC, DE_ID_CONIC3, &circle));
        sDEObject* five[5] = {p, freePoint(figure, 5, 1, 0), freePoint(figure, -5, 2, 0),
                              freePoint(figure, 1, -6, 0), freePoint(figure, -2, -5, 0)};
        DEScheduleOperate(relationWith(figure, DE_ID_CONIC_BY_FIVE_COPLANAR_POINTS3, nullptr, DE_ID_IN_POINTS, 5,
                                       five, DE_ID_OUT_CONIC, DE_ID_CONIC3, &conic));
        for (int i = 0; i < n; ++i) {
            const double angle = 2.0 * M_PI * (i + 0.5) / n;
            sDEObject* ends[2] = {p, freePoint(figure, 10 * std::cos(angle), 10 * std::sin(angle), 0)};
            sDEObject* line = nullptr;
            DEScheduleOperate(relationWith(figure, DE_ID_LINE_BY_TWO_POINTS3, nullptr, DE_ID_IN_POINTS, 2, ends,
                                           DE_ID_OUT_LINE, DE_ID_LINE3, &line));
            sDEObject* pair[2] = {nullptr, nullptr};
            relationOn(figure, DE_ID_POINTS_BY_LINE_AND_CONIC3, {{DE_ID_IN_LINE, line}, {DE_ID_IN_CONIC, circle}},
                       DE_ID_OUT_POINTS, DE_ID_POINT3, pair, 2);
            meets.insert(meets.end(), pair, pair + 2);
        }
    }
    // Every meeting point and the conic are defined.
    bool defined() const {
        int count = 0;
        for (sDEObject* m : meets) count += de::isDefined(m);
        return count == static_cast<int>(meets.size()) && de::isDefined(conic);
    }

    sDEObject* drag = nullptr;
    sDEObject* conic = nullptr;
    std::vector<sDEObject*> meets;
};

// The engine objects under an owner, the owner included.
int engineObjects(sDEObject* owner) {
    int count = 1;
    DEObjectEnumerator counter{};
    counter.user = &count;
    counter.callback = [](void* user, void* member) {
        *static_cast<int*>(user) += engineObjects(static_cast<sDEObject*>(member));
    };
    DEGetMembersMatchingClass(owner, 0, &counter);
    return count;
}

// Bytes in use on the heap and in blocks mapped by malloc (malloc's own
// count).
double heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Bytes freed to malloc and kept by it (free chunks among those in use,
// which stay resident).
double freeHeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.fordblks);
}

// The resident memory of the process (which holds the engine's object
// memory, mapped outside malloc).
double residentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

void BM_DragPointWithLinesAcrossACircle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    const double heapBefore = heapBytes();
    const double freeHeapBefore = freeHeapBytes();
    const double residentBefore = residentBytes();
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    LinesAcrossACircle lines(figure, n);
    drainTasks();
    const int objects = engineObjects(figure);
    state.counters["engine_objects"] = objects;
    // The memory of the first figure of each size the process builds: later
    // runs reuse the memory the first gave back. Run alone (by a filter) for
    // a figure not blurred by earlier runs.
    struct Bytes {
        double heap, freeHeap, resident;
    };
    static std::map<int, Bytes> firstFigure;
    const Bytes bytes = firstFigure
                            .emplace(n, Bytes{(heapBytes() - heapBefore) / objects,
                                              (freeHeapBytes() - freeHeapBefore) / objects,
                                              (residentBytes() - residentBefore) / objects})
                            .first->second;
    state.counters["heap_bytes_per_object"] = bytes.heap;
    state.counters["free_heap_bytes_per_object"] = bytes.freeHeap;
    state.counters["resident_bytes_per_object"] = bytes.resident;
    g3bench::timeDragAround(state, lines.drag);
    if (!lines.defined()) state.SkipWithError("a meeting point or the conic is undefined");
    DEDestroyObject(figure);
}

// The first recomputation of the figure above, right after it is built:
// every relation updates its links and operates once.
void BM_FirstRecomputeOfLinesAcrossACircle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Engine engine;
    for (auto _ : state) {
        state.PauseTiming();
        sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
        LinesAcrossACircle lines(figure, n);
        state.ResumeTiming();
        drainTasks();
        state.PauseTiming();
        if (!lines.defined()) state.SkipWithError("a meeting point or the conic is undefined");
        DEDestroyObject(figure);
        state.ResumeTiming();
    }
}

// The drag step of the figure above at 1,000 and at 10,000 lines, the two
// stepped in turn in one engine (timeStepsInTurn): the medians of both
// steps and of their ratio (growth).
void BM_DragStepGrowthOfLinesAcrossACircle(benchmark::State& state) {
    Engine engine;
    sDEObject* smallFigure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* largeFigure = DECreateObject(kFigureClass, nullptr, nullptr);
    LinesAcrossACircle small(smallFigure, 1000);
    LinesAcrossACircle large(largeFigure, 10000);
    drainTasks();
    {
        g3bench::DragSession smallDrag(small.drag);
        g3bench::DragSession largeDrag(large.drag);
        long step = 0;
        const auto stepOf = [&step](g3bench::DragSession& drag) {
            return [&step, session = &drag] {
                session->moveAround(step++);
                drainTasks();
            };
        };
        g3bench::timeStepsInTurn(state, stepOf(smallDrag), stepOf(largeDrag), "lines_1000_ms", "lines_10000_ms",
                                 "growth");
    }
    if (!small.defined() || !large.defined()) state.SkipWithError("a meeting point or the conic is undefined");
    DEDestroyObject(largeFigure);
    DEDestroyObject(smallFigure);
}

// A flat net of 10,000 unit squares in the plane z = 0, 100 rows of 100,
// each row's squares glued side by side.
sDEObject* squareNet(sDEObject* figure) {
    constexpr int kSide = 100;
    std::string text = "(";
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            text += (text.size() > 1 ? "," : "") + std::string("F(B(1,1),X(") + std::to_string(x) + "," +
                    std::to_string(y) + ",0))";
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const int face = y * kSide + x;
            text += ",L(" + std::to_string(face) + ",1," + std::to_string(face + 1) + ",3,180)";
        }
    text += ")";
    const std::u16string wide(text.begin(), text.end());
    sDEObject* net = DECreateObject(DE_ID_POLYNET3, figure, nullptr);
    DEPolynet3Info info{};
    DEProcessMessage(net, DE_ID_GET_POLYNET3_INFO, &info);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (MK(mk, MKParseNet3)(info.net, wide.c_str(), nullptr) < 0 || MK(mk, MKGetNetNFaces)(info.net) != 10000)
        return nullptr;
    info.type = 1;
    DEProcessMessage(net, DE_ID_SET_POLYNET3_INFO, &info);
    de::setDefined(net, true);
    return net;
}

// Placing a vertex (state.range(0) 1) or an edge (2) of the large net by a
// pick: the pick ray looks down on a corner or an edge's middle, a
// different one each time; the placed element is then computed.
void BM_PlaceOnLargeNetByPick(benchmark::State& state) {
    const bool vertex = state.range(0) == 1;
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* net = squareNet(figure);
    if (net == nullptr) {
        state.SkipWithError("the net was not read");
        DEDestroyObject(figure);
        return;
    }
    sDEObject* output = nullptr;
    sDEObject* relation = relationOn(figure, vertex ? DE_ID_VERTEX_OF_POLYNET3 : DE_ID_EDGE_OF_POLYNET3,
                                     {{DE_ID_IN_POLYNET, net}}, vertex ? DE_ID_OUT_POINT : DE_ID_OUT_SUBLINE,
                                     vertex ? DE_ID_POINT3 : DE_ID_SUBLINE3, &output);
    drainTasks();
    DEPickList picks{};
    picks.hasRay = true;
    picks.rayOrigin[2] = 10;
    picks.rayDirection[2] = -1;
    long step = 0, placed = 0;
    for (auto _ : state) {
        // Corners and edge middles spread over the whole net.
        picks.rayOrigin[0] = 1 + (step * 37) % 98 + (vertex ? 0.05 : 0.5);
        picks.rayOrigin[1] = 1 + (step * 53) % 98 + 0.05;
        ++step;
        placed += DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, &picks) == 1;
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    }
    if (placed != step || !de::isDefined(output)) state.SkipWithError("a pick placed nothing");
    DEDestroyObject(figure);
}
}  // namespace

BENCHMARK(BM_DragFreePointWithThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFreePointWithCarriedPoints)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragPointOnCircle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragPointWithLinesAcrossACircle)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstRecomputeOfLinesAcrossACircle)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStepGrowthOfLinesAcrossACircle)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PlaceOnLargeNetByPick)->ArgName("vertex1_edge2")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
