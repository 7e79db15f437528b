// Drag steps under images and measures, beside the same drag under 1,000
// lines: a point of the axis that 1,000 points are turned about by 30
// degrees, and a point that 1,000 distance measures with marks start from.
// A step moves the point and runs the task queue until it is empty.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <cmath>
#include <vector>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryBench.h"

namespace {

// Each benchmark starts its own engine and builds a figure in which one free point feeds
// kRelations relations, directly or through an axis. It then hands the point's relation and the
// outputs to the shared timed loop, so the cases differ only in what depends on the moved point.
// The figure is destroyed before the engine goes out of scope, since the engine's destructor ends
// the library.
constexpr int kRelations = 1000;

using g3bench::Engine;
using g3bench::freePoint;
using g3bench::kFigureClass;
using g3bench::relationWith;

// The i-th of the points the relations take, around the vertical axis.
sDEObject* ringPoint(sDEObject* figure, int i) {
    // For i = 250 the angle is a quarter turn, which gives about (0, 10, -7), as 250 % 7 is 5. The
    // heights stay between -8 and -2, so no ring point meets the dragged point at z = 5.
    const double angle = 2.0 * M_PI * i / kRelations;
    return freePoint(figure, 10 * std::cos(angle), 10 * std::sin(angle), -2.0 - (i % 7));
}

// Moves the dragged point around a small circle of its horizontal plane
// each step; counts the defined outputs.
void dragSteps(benchmark::State& state, sDEObject* drag, const std::vector<sDEObject*>& outputs) {
    // Work still queued from building the figure runs here, so that the first timed step does not
    // pay for it.
    DEProcessTasks(0.0);
    long step = 0;
    for (auto _ : state) {
        // Step 0 already goes to (0.5, 0, 5), away from the starting place (0, 0, 5), and each
        // later step moves on by 0.1 radian.
        double at[3] = {0.5 * std::cos(0.1 * step), 0.5 * std::sin(0.1 * step), 5};
        ++step;
        DEProcessMessage(drag, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, at);
        DEProcessTasks(0.0);
    }
    int defined = 0;
    // Counted after the timed loop; 1000 means that every output was defined after the last step.
    for (sDEObject* o : outputs) defined += de::isDefined(o);
    state.counters["defined"] = defined;
}

void BM_DragLines(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* drag = nullptr;
    sDEObject* p = freePoint(figure, 0, 0, 5, &drag);
    // Sized before the loop because relationWith writes each new output straight into its slot.
    std::vector<sDEObject*> outputs(kRelations);
    for (int i = 0; i < kRelations; ++i) {
        sDEObject* inputs[2] = {p, ringPoint(figure, i)};
        relationWith(figure, DE_ID_LINE_BY_TWO_POINTS3, nullptr, DE_ID_IN_POINTS, 2, inputs, DE_ID_OUT_LINE,
                     DE_ID_LINE3, &outputs[i]);
    }
    dragSteps(state, drag, outputs);
    DEDestroyObject(figure);
}

void BM_DragAxisPointUnderRotatedPoints(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* drag = nullptr;
    // Only the upper end is dragged, so a step tilts the axis about (0, 0, -5); the ends cannot
    // meet, as their heights stay 5 and -5.
    sDEObject* ends[2] = {freePoint(figure, 0, 0, 5, &drag), freePoint(figure, 0, 0, -5)};
    sDEObject* axis = nullptr;
    relationWith(figure, DE_ID_LINE_BY_TWO_POINTS3, nullptr, DE_ID_IN_POINTS, 2, ends, DE_ID_OUT_LINE, DE_ID_LINE3,
                 &axis);
    sDEObject* angle = DECreateObject(DE_ID_REAL, figure, nullptr);
    sDETreeRep* thirty = DECreateTreeRep(DE_ID_VALUE, u"30");
    DEProcessMessage(angle, DE_ID_PARSE_VALUE_ELEMENT, thirty);
    DEDestroyTreeRep(thirty);
    // All the rotations parse this one tree, so it is destroyed only after the loop.
    sDETreeRep* orientation = DECreateTreeRep(DE_ID_ORIENTATION, u"1");
    std::vector<sDEObject*> outputs(kRelations);
    for (int i = 0; i < kRelations; ++i) {
        sDEObject* source = ringPoint(figure, i);
        sDEObject* rotation =
            relationWith(figure, DE_ID_OBJECT_IMAGE_BY_AXIS_AND_ANGLE_ROTATION3, nullptr, DE_ID_IN_OBJECT, 1,
                         &source, DE_ID_OUT_OBJECT, DE_ID_POINT3, &outputs[i]);
        DESetAttribute(rotation, DE_ID_IN_AXIS, 1, &axis);
        DESetAttribute(rotation, DE_ID_IN_ANGLE, 1, &angle);
        DEProcessMessage(rotation, DE_ID_PARSE_VALUE_ELEMENT, orientation);
        // relationWith made the links when only the source point was set, so they are made again
        // now that the axis and angle are there.
        DEProcessMessage(rotation, DE_ID_CREATE_LINKS, nullptr);
    }
    DEDestroyTreeRep(orientation);
    dragSteps(state, drag, outputs);
    DEDestroyObject(figure);
}

void BM_DragPointUnderDistanceMeasures(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* drag = nullptr;
    sDEObject* p = freePoint(figure, 0, 0, 5, &drag);
    std::vector<sDEObject*> outputs(kRelations);
    for (int i = 0; i < kRelations; ++i) {
        sDEObject* inputs[2] = {p, ringPoint(figure, i)};
        sDEObject* measure = relationWith(figure, DE_ID_DISTANCE_BETWEEN_TWO_OBJECTS3, nullptr, DE_ID_IN_OBJECTS, 2,
                                          inputs, DE_ID_OUT_REAL, DE_ID_REAL, &outputs[i]);
        // The mark is a second output of the measure; it is not in outputs, so the defined counter
        // covers the distances alone.
        sDEObject* mark = DECreateObject(DE_ID_DISTANCE_MARK3, figure, nullptr);
        DESetAttribute(measure, DE_ID_OUT_DISTANCE_MARK, 1, &mark);
        DEProcessMessage(measure, DE_ID_CREATE_LINKS, nullptr);
    }
    dragSteps(state, drag, outputs);
    DEDestroyObject(figure);
}

}  // namespace

// The time is for one whole step, so 1 ms means about 1 microsecond for each of the 1,000
// relations.
BENCHMARK(BM_DragLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragAxisPointUnderRotatedPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragPointUnderDistanceMeasures)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
