// One drag step of a free point that 1,000 lines depend on: the free point
// P, 1,000 free points Qi, the lines PQi and their meeting points with one
// plane. A step is one drag move of P followed by the task queue until it is
// empty. The same step with points carried by segments and circles through
// P, and one drag move of a point on a circle.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryBench.h"
#include "Kernel.h"

namespace {

constexpr int kLines = 1000;

using g3bench::Engine;
using g3bench::kFigureClass;
using g3bench::freePoint;
using g3bench::relationWith;

// Without a budget the queue runs until it is empty.
void drainTasks() {
    DEProcessTasks(0.0);
}

void BM_DragFreePointWithThousandLines(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    const double origin[4] = {0, 0, 5, 1};
    sDEObject* p = nullptr;
    sDEObject* drag = relationWith(figure, DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(origin), 0, 0,
                                   nullptr, DE_ID_OUT_POINT, DE_ID_POINT3, &p);
    DEProcessMessage(drag, DE_ID_OPERATE, nullptr);
    // The plane z = 1, through three of its points.
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    sDEObject* ground = DECreateObject(DE_ID_PLANE3, figure, nullptr);
    sMKPlane3* plane = nullptr;
    DEProcessMessage(ground, DE_ID_GET_MK_HANDLE, &plane);
    sMKPoint3* a = MK(mk, MKCreatePoint3)();
    sMKLine3* l = MK(mk, MKCreateLine3)();
    const double pa[4] = {0, 0, 1, 1}, pb[4] = {1, 0, 1, 1}, pc[4] = {0, 1, 1, 1};
    MK(mk, MKSetPointDoubleCoordinates3)(pa, a);
    sMKPoint3* b = MK(mk, MKCreatePoint3)();
    MK(mk, MKSetPointDoubleCoordinates3)(pb, b);
    MK(mk, MKGetLineByTwoPoints3)(a, b, l);
    MK(mk, MKSetPointDoubleCoordinates3)(pc, a);
    MK(mk, MKGetPlaneByLineAndPoint3)(a, l, plane);
    MK(mk, MKDestroyPoint3)(a);
    MK(mk, MKDestroyPoint3)(b);
    MK(mk, MKDestroyLine3)(l);
    de::setDefined(ground, true);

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

    {
        g3bench::DragSession moving(drag);
        long step = 0;
        for (auto _ : state) {
            // P moves around a small circle in its horizontal plane.
            moving.moveAround(step++);
            drainTasks();
        }
    }
    for (sDEObject* m : meets) defined += de::isDefined(m);
    state.counters["defined_meeting_points"] = defined;
    DEDestroyObject(figure);
}

// A relation of the class with several input attributes and one new output.
sDEObject* relationOn(sDEObject* figure, int classId,
                      std::initializer_list<std::pair<int, sDEObject*>> inputs, int outputAttribute,
                      int outputClass, sDEObject** output) {
    sDEObject* relation = DECreateObject(classId, figure, nullptr);
    for (const auto& [attribute, object] : inputs) {
        sDEObject* element = object;
        DESetAttribute(relation, attribute, 1, &element);
    }
    *output = DECreateObject(outputClass, figure, nullptr);
    DESetAttribute(relation, outputAttribute, 1, output);
    DESetObjectStateBits(relation, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEScheduleOperate(relation);
    return relation;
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
    {
        g3bench::DragSession moving(drag);
        long step = 0;
        for (auto _ : state) {
            moving.moveAround(step++);
            drainTasks();
        }
    }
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

}  // namespace

BENCHMARK(BM_DragFreePointWithThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragFreePointWithCarriedPoints)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragPointOnCircle)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
