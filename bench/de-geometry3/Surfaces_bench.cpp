// Drags of a free point P that 1,000 surfaces depend on, beside the same
// drag with 1,000 lines: planes through P, Qi and Ri, triangles P Qi Ri and
// spheres centred at P through Qi. A step moves P and runs the task queue
// until it is empty. The triangles and the lines are also dragged in turn
// in one loop, with the ratio of each pair. Then the polygon's
// recomputation alone at 10, 100 and 1,000 vertices.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <cmath>
#include <vector>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryBench.h"

namespace {

constexpr int kRelations = 1000;

using g3bench::Engine;
using g3bench::freePoint;
using g3bench::kFigureClass;
using g3bench::relationWith;


// How a relation of the figure takes P and the i-th pair of free points.
struct Kind {
    int classId;
    int outputAttribute;
    int outputClass;
    int points;  // 2: P, Qi in in_points; 3: P, Qi, Ri; -2: in_center P, in_point Qi
};

constexpr Kind kLine{DE_ID_LINE_BY_TWO_POINTS3, DE_ID_OUT_LINE, DE_ID_LINE3, 2};
constexpr Kind kPlane{DE_ID_PLANE_BY_THREE_POINTS3, DE_ID_OUT_PLANE, DE_ID_PLANE3, 3};
constexpr Kind kTriangle{DE_ID_TRIANGLE_BY_THREE_POINTS3, DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3, 3};
constexpr Kind kSphere{DE_ID_SPHERE_BY_CENTER_AND_POINT3, DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3, -2};

// A figure of the kind: the free point P, its drag relation and the 1,000
// outputs that depend on it.
struct DragFigure {
    sDEObject* figure = nullptr;
    sDEObject* drag = nullptr;
    std::vector<sDEObject*> outputs;
    long step = 0;
};

DragFigure makeDragFigure(const Kind& kind) {
    DragFigure made;
    made.figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* p = freePoint(made.figure, 0, 0, 5, &made.drag);
    for (int i = 0; i < kRelations; ++i) {
        const double angle = 2.0 * M_PI * i / kRelations;
        sDEObject* q = freePoint(made.figure, 10 * std::cos(angle), 10 * std::sin(angle), -2.0 - (i % 7));
        sDEObject* r = freePoint(made.figure, 6 * std::cos(angle + 1), 6 * std::sin(angle + 1), 1.0 + (i % 5));
        sDEObject* inputs[3] = {p, q, r};
        sDEObject* output = nullptr;
        if (kind.points > 0) {
            relationWith(made.figure, kind.classId, nullptr, DE_ID_IN_POINTS, kind.points, inputs,
                         kind.outputAttribute, kind.outputClass, &output);
        } else {
            sDEObject* relation = relationWith(made.figure, kind.classId, nullptr, DE_ID_IN_CENTER, 1, &p,
                                               kind.outputAttribute, kind.outputClass, &output);
            DESetAttribute(relation, DE_ID_IN_POINT, 1, &q);
            DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        }
        made.outputs.push_back(output);
    }
    DEProcessTasks(0.0);
    return made;
}

// One step: P moves around a small circle in its horizontal plane and the
// task queue runs until it is empty.
void dragStep(DragFigure& figure) {
    double at[3] = {0.5 * std::cos(0.1 * figure.step), 0.5 * std::sin(0.1 * figure.step), 5};
    ++figure.step;
    DEProcessMessage(figure.drag, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, at);
    DEProcessTasks(0.0);
}

int definedOutputs(const DragFigure& figure) {
    int defined = 0;
    for (sDEObject* o : figure.outputs) defined += de::isDefined(o);
    return defined;
}

void dragWith(benchmark::State& state, const Kind& kind) {
    Engine engine;
    DragFigure figure = makeDragFigure(kind);
    for (auto _ : state) dragStep(figure);
    state.counters["defined"] = definedOutputs(figure);
    DEDestroyObject(figure.figure);
}

void BM_DragLines(benchmark::State& state) {
    dragWith(state, kLine);
}
void BM_DragPlanes(benchmark::State& state) {
    dragWith(state, kPlane);
}
void BM_DragTriangles(benchmark::State& state) {
    dragWith(state, kTriangle);
}
void BM_DragSpheres(benchmark::State& state) {
    dragWith(state, kSphere);
}

// The lines and the triangles dragged in turn in one engine
// (timeStepsInTurn): the medians of both steps and of their ratio
// (times_lines).
void BM_DragTrianglesOverLines(benchmark::State& state) {
    Engine engine;
    DragFigure lines = makeDragFigure(kLine);
    DragFigure triangles = makeDragFigure(kTriangle);
    g3bench::timeStepsInTurn(
        state, [&] { dragStep(lines); }, [&] { dragStep(triangles); }, "lines_ms", "triangles_ms", "times_lines");
    state.counters["defined"] = definedOutputs(lines) + definedOutputs(triangles);
    DEDestroyObject(triangles.figure);
    DEDestroyObject(lines.figure);
}

// One operate of a polygon of n vertices on a circle of the plane z = 1.
void BM_PolygonOperate(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    const int n = static_cast<int>(state.range(0));
    std::vector<sDEObject*> vertices;
    for (int i = 0; i < n; ++i) {
        const double angle = 2.0 * M_PI * i / n;
        vertices.push_back(freePoint(figure, 4 * std::cos(angle), 4 * std::sin(angle), 1));
    }
    sDEObject* polygon = nullptr;
    sDEObject* relation = relationWith(figure, DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, nullptr, DE_ID_IN_POINTS, n,
                                       vertices.data(), DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3, &polygon);
    for (auto _ : state) benchmark::DoNotOptimize(DEProcessMessage(relation, DE_ID_OPERATE, nullptr));
    state.counters["defined"] = de::isDefined(polygon);
    DEDestroyObject(figure);
}

}  // namespace

BENCHMARK(BM_DragLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragPlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragSpheres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragTrianglesOverLines)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PolygonOperate)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
