// One drag step of a free point that 1,000 lines depend on: the free point
// P, 1,000 free points Qi, the lines PQi and their meeting points with one
// plane. A step is one drag move of P followed by the task queue until it is
// empty.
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

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryBench.h"
#include "Kernel.h"

namespace {

constexpr int kLines = 1000;

using g3bench::Engine;
using g3bench::kFigureClass;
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

    DEPickList list{};
    list.hasRay = true;
    list.rayDirection[2] = -1.0;
    list.rayOrigin[2] = 20.0;
    DEProcessInputEventInfo event{};
    event.picks = &list;
    DEProcessManipulatorInputInfo pmi{};
    pmi.event = &event;
    pmi.owner = figure;
    event.type = DE_EVENT_DRAG_START;
    DEProcessMessage(drag, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
    event.type = DE_EVENT_DRAG_MOVE;

    long step = 0;
    for (auto _ : state) {
        // P moves around a small circle in its horizontal plane.
        list.rayOrigin[0] = 0.5 * std::cos(0.1 * step);
        list.rayOrigin[1] = 0.5 * std::sin(0.1 * step);
        ++step;
        DEProcessMessage(drag, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
        drainTasks();
    }
    for (sDEObject* m : meets) defined += de::isDefined(m);
    state.counters["defined_meeting_points"] = defined;
    event.type = DE_EVENT_DRAG_END;
    DEProcessMessage(drag, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
    DEDestroyObject(figure);
}

}  // namespace

BENCHMARK(BM_DragFreePointWithThousandLines)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
