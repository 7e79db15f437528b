// The curve kinds drawn into a device that counts what it receives: 1,000
// vectors, 200 circles and 200 circle arcs, each beside the bare kernel calls
// its drawing makes (the same calls and commands without the object's
// message); and one drag step of a free point P with 500 lines PQi, with and
// without a label on each line.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryBench.h"
#include "GraphicCommands.h"
#include "Kernel.h"

namespace {

constexpr int kVectors = 1000;
// With the steps used below, the radii run from 1 to 4.98 and the heights from -3 to 2.97, so
// circles and arcs lie inside the clipping box.
constexpr int kCircles = 200;
constexpr int kArcs = 200;
constexpr int kLines = 500;

// The engine, a figure, a clipping box of [-10, 10] cubed and a device
// counting its commands.
struct Engine : g3bench::Engine {
    // The base class has started the engine by the time this body runs, which the kernel instance
    // and the figure's class rely on.
    Engine() {
        mk = DEGetMathKernelInstance();
        figure = DECreateObject(g3bench::kFigureClass, nullptr, nullptr);
        clip = MK(mk, MKCreateTransfo3)();
        // A 4 x 4 homogeneous scaling by 0.1 that takes the box to [-1, 1] on each axis: x = 10
        // becomes 1.
        const double box[16] = {0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 1};
        MK(mk, MKSetTransfoDoubleMatrix3)(box, clip);
        // The device has no initializer, so it is cleared first; fields not set below stay zero or
        // null. Clearing it later would erase the callback and the transformations.
        std::memset(&device, 0, sizeof device);
        device.mkDevice.acceptedKinds = MK_GRAPHIC_ACCEPT_POINTS | MK_GRAPHIC_ACCEPT_LINES;
        device.mkDevice.callback = &count;
        // The device holds the address of this object's counter, so an Engine must stay where it
        // was made while the device is in use.
        device.mkDevice.user = &commands;
        device.clippingTransfo = clip;
        device.surfaceClippingTransfo = clip;
    }
    // The base class is destroyed after this body, so the engine is still there for both calls.
    // The device shares the one transformation in two fields and does not own it, hence the single
    // destroy.
    ~Engine() {
        MK(mk, MKDestroyTransfo3)(clip);
        DEDestroyObject(figure);
    }

    // Static, since the device takes a plain function; the counter to raise arrives through the
    // user pointer.
    static unsigned char count(void* user, const MKGraphicCommand*) {
        ++*static_cast<long*>(user);
        return 1;
    }

    // Sets a value by having the object parse it from a temporary tree node. Without an object it
    // creates one in the figure; with one it sets a further element of it, as vectors() does for
    // the origin.
    sDEObject* valued(int classId, const std::u16string& value, int element = DE_ID_VALUE,
                      sDEObject* object = nullptr) {
        if (object == nullptr) object = DECreateObject(classId, figure, nullptr);
        sDETreeRep* node = DECreateTreeRep(element, value.c_str());
        DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node);
        DEDestroyTreeRep(node);
        return object;
    }

    const MKFunctionTable* mk = nullptr;
    sDEObject* figure = nullptr;
    sMKTransfo3* clip = nullptr;
    DEGraphicDevice device;
    long commands = 0;
};

// Six significant digits, so cos(0.1) is written as 0.995004. The text is plain ASCII, which is
// why widening it character by character is enough.
std::u16string number(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", v);
    return std::u16string(text, text + std::strlen(text));
}
std::u16string pointText(double x, double y, double z) {
    return u"(" + number(x) + u"," + number(y) + u"," + number(z) + u",1)";
}

// Vector 0 is (1, 0, 0.5) from the origin (0, 4, 1). Origins stay within 4 of the axes' zero and
// components within 1, so both ends of each vector lie inside the clipping box.
std::vector<sDEObject*> vectors(Engine& e) {
    std::vector<sDEObject*> out;
    for (int i = 0; i < kVectors; ++i) {
        const double a = 0.01 * i;
        sDEObject* v =
            e.valued(DE_ID_VECTOR3, u"(" + number(std::cos(a)) + u"," + number(std::sin(a)) + u",0.5)");
        // The same object is passed again, now for its origin, which is a point and so is written
        // with a fourth coordinate.
        e.valued(DE_ID_VECTOR3, pointText(4 * std::sin(3 * a), 4 * std::cos(5 * a), 1), DE_ID_ORIGIN, v);
        out.push_back(v);
    }
    return out;
}

// Circles of the kind a circle construction writes: through three points.
std::vector<sDEObject*> circles(Engine& e) {
    std::vector<sDEObject*> out;
    sMKPoint3* p[3];
    // Three scratch points serve for all the circles and are destroyed after the loop. The
    // reference is needed to store each new pointer in the array.
    for (sMKPoint3*& q : p) q = MK(e.mk, MKCreatePoint3)();
    for (int i = 0; i < kCircles; ++i) {
        sDEObject* c = DECreateObject(DE_ID_CONIC3, e.figure, nullptr);
        DEConic3Info info{};
        // Fetches the object's conic, which the kernel then fills in place through info.conic
        // before the record is handed back.
        DEProcessMessage(c, DE_ID_GET_CONIC3_INFO, &info);
        // For i = 100 the radius is 3 and the height 0: the circle through (3, 0, 0), (0, 3, 0)
        // and (-3, 0, 0).
        const double r = 1 + 0.02 * i, z = -3 + 0.03 * i;
        const double at[3][4] = {{r, 0, z, 1}, {0, r, z, 1}, {-r, 0, z, 1}};
        for (int k = 0; k < 3; ++k) MK(e.mk, MKSetPointDoubleCoordinates3)(at[k], p[k]);
        MK(e.mk, MKGetCircleByThreePoints3)(p[0], p[1], p[2], info.conic);
        info.type = 7;
        DEProcessMessage(c, DE_ID_SET_CONIC3_INFO, &info);
        de::setDefined(c, true);
        out.push_back(c);
    }
    for (sMKPoint3* q : p) MK(e.mk, MKDestroyPoint3)(q);
    return out;
}

// Each arc is given by three points on a circle of radius r, written one after another. The last
// is on it too, since 0.6 and 0.8 squared add up to 1.
std::vector<sDEObject*> arcs(Engine& e) {
    std::vector<sDEObject*> out;
    for (int i = 0; i < kArcs; ++i) {
        const double r = 1 + 0.02 * i, z = -3 + 0.03 * i;
        out.push_back(e.valued(DE_ID_SUBCONIC3,
                               pointText(r, 0, z) + pointText(0, r, z) + pointText(-r * 0.6, -r * 0.8, z)));
    }
    return out;
}

void drawAll(benchmark::State& state, Engine& e, const std::vector<sDEObject*>& objects) {
    for (auto _ : state) {
        // Reset for each pass, so that the counter reported at the end is that of one pass,
        // whatever the number of iterations, and can be set beside the bare kernel case.
        e.commands = 0;
        for (sDEObject* o : objects) DEProcessMessage(o, DE_ID_RENDER_GRAPHIC3, &e.device);
        benchmark::DoNotOptimize(e.commands);
    }
    state.counters["commands"] = static_cast<double>(e.commands);
}

void BM_DrawVectors(benchmark::State& state) {
    Engine e;
    drawAll(state, e, vectors(e));
}

// The kernel calls of a vector's drawing and its commands, sent directly.
void BM_DrawVectorsBareKernel(benchmark::State& state) {
    Engine e;
    std::vector<DEVector3Info> infos;
    // The records are fetched before the timed loop, which leaves the object messages out of it.
    // The vectors belong to the figure and so outlive this loop, as the pointers in the records
    // require.
    for (sDEObject* v : vectors(e)) {
        DEVector3Info info{};
        DEProcessMessage(v, DE_ID_GET_VECTOR3_INFO, &info);
        infos.push_back(info);
    }
    const MKGraphicDevice& device = e.device.mkDevice;
    for (auto _ : state) {
        e.commands = 0;
        for (const DEVector3Info& info : infos) {
            // A vector whose origin is clipped away sends no commands.
            if (MK(e.mk, MKClipPoint3)(info.pt, e.clip) <= 0) continue;
            double o[4], v[3];
            MK(e.mk, MKGetPointDoubleCoordinates3)(info.pt, o);
            MK(e.mk, MKGetVectorDoubleCoordinates3)(info.vec, v);
            // The end point in homogeneous coordinates: the vector is scaled by the origin's
            // weight. From (2, 0, 0, 2), which is x = 1, the vector (1, 0, 0) leads to (4, 0, 0,
            // 2), which is x = 2.
            const double q[4] = {o[0] + o[3] * v[0], o[1] + o[3] * v[1], o[2] + o[3] * v[2], o[3]};
            // The parameter along the line, 0 at the origin and the vector's length at its end:
            // about 1.118 for (1, 0, 0.5).
            const double start = 0.0, length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            de::sendBegin(device, MK_PRIMITIVE_LINE_PIECES);
            de::sendVertex(device, o, 0, &start);
            de::sendVertex(device, q, 2, &length);
            de::sendEnd(device);
            de::sendBegin(device, MK_PRIMITIVE_POINTS);
            de::sendVertex(device, o);
            de::sendVertex(device, q);
            de::sendEnd(device);
        }
        benchmark::DoNotOptimize(e.commands);
    }
    state.counters["commands"] = static_cast<double>(e.commands);
}

void BM_DrawCircles(benchmark::State& state) {
    Engine e;
    drawAll(state, e, circles(e));
}

void BM_DrawCirclesBareKernel(benchmark::State& state) {
    Engine e;
    // Borrowed from the circle objects, which the figure keeps alive; they are not destroyed here.
    std::vector<sMKConic3*> conics;
    for (sDEObject* c : circles(e)) {
        DEConic3Info info{};
        DEProcessMessage(c, DE_ID_GET_CONIC3_INFO, &info);
        conics.push_back(info.conic);
    }
    // A copy of the device, but with the same user pointer, so its commands still count in
    // e.commands.
    MKGraphicDevice device = e.device.mkDevice;
    for (auto _ : state) {
        e.commands = 0;
        for (sMKConic3* conic : conics) {
            // Made and destroyed for each circle, so both are part of the measured cost. Clipping
            // fills the subset that is then discretized, which fixes the order of the calls.
            sMKConicSubset3* subset = MK(e.mk, MKCreateConicSubset3)();
            MK(e.mk, MKClipConicSubset3)(subset, conic, e.clip);
            MK(e.mk, MKDiscretizeGraphicConic3)(subset, conic, &device);
            MK(e.mk, MKDestroyConicSubset3)(subset);
        }
        benchmark::DoNotOptimize(e.commands);
    }
    state.counters["commands"] = static_cast<double>(e.commands);
}

void BM_DrawArcs(benchmark::State& state) {
    Engine e;
    drawAll(state, e, arcs(e));
}

void BM_DrawArcsBareKernel(benchmark::State& state) {
    Engine e;
    std::vector<DESubconic3Info> infos;
    for (sDEObject* a : arcs(e)) {
        DESubconic3Info info{};
        DEProcessMessage(a, DE_ID_GET_SUBCONIC3_INFO, &info);
        infos.push_back(info);
    }
    MKGraphicDevice device = e.device.mkDevice;
    for (auto _ : state) {
        e.commands = 0;
        for (const DESubconic3Info& info : infos) {
            sMKConicSubset3* subset = MK(e.mk, MKCreateConicSubset3)();
            // Clipping writes into the subset, so it works on a copy; clipping the arc's own
            // subset would change what later iterations draw.
            MK(e.mk, MKCopyConicSubset3)(info.subset, subset);
            MK(e.mk, MKClipConicSubset3)(subset, info.conic, e.clip);
            MK(e.mk, MKDiscretizeGraphicConic3)(subset, info.conic, &device);
            MK(e.mk, MKDestroyConicSubset3)(subset);
            de::sendBegin(device, MK_PRIMITIVE_POINTS);
            // The two ends of the arc; the middle point, index 1, just fixes its course and is not
            // drawn.
            for (int i : {0, 2}) {
                double p[4];
                // The tests run in this order so that coordinates are read for a point inside the
                // box, and p is sent when it has been filled.
                if (MK(e.mk, MKClipPoint3)(info.vertices[i], e.clip) > 0 &&
                    MK(e.mk, MKGetPointDoubleCoordinates3)(info.vertices[i], p) >= 0)
                    de::sendVertex(device, p);
            }
            de::sendEnd(device);
        }
        benchmark::DoNotOptimize(e.commands);
    }
    state.counters["commands"] = static_cast<double>(e.commands);
}

using g3bench::relationWith;

// One drag move of P (then the task queue until it is empty) with 500
// lines PQi, each labelled when the argument is 1.
void BM_DragPointWithLabelledLines(benchmark::State& state) {
    Engine e;
    const bool labelled = state.range(0) == 1;
    const double origin[4] = {0, 0, 5, 1};
    sDEObject* p = nullptr;
    sDEObject* drag = relationWith(e.figure, DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(origin), 0, 0,
                                   nullptr, DE_ID_OUT_POINT, DE_ID_POINT3, &p);
    // Operated at once, so that P has its coordinates before the lines and labels that depend on
    // it are made.
    DEProcessMessage(drag, DE_ID_OPERATE, nullptr);
    // One ray pointing straight down, used again for each label with a new origin.
    DEPickList ray{};
    ray.hasRay = true;
    ray.rayDirection[2] = -1.0;
    std::vector<sDEObject*> labels;
    for (int i = 0; i < kLines; ++i) {
        const double angle = 2.0 * M_PI * i / kLines;
        // The points Qi lie around a circle of radius 10 at heights from -2 down to -8. For i =
        // 125 the angle is a quarter turn and Qi is (0, 10, -8).
        const double q[4] = {10 * std::cos(angle), 10 * std::sin(angle), -2.0 - (i % 7), 1};
        sDEObject* qi = nullptr;
        sDEObject* free = relationWith(e.figure, DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(q), 0, 0,
                                       nullptr, DE_ID_OUT_POINT, DE_ID_POINT3, &qi);
        DEProcessMessage(free, DE_ID_OPERATE, nullptr);
        sDEObject* ends[2] = {p, qi};
        sDEObject* line = nullptr;
        sDEObject* byTwo = relationWith(e.figure, DE_ID_LINE_BY_TWO_POINTS3, nullptr, DE_ID_IN_POINTS, 2,
                                        ends, DE_ID_OUT_LINE, DE_ID_LINE3, &line);
        DEProcessMessage(byTwo, DE_ID_OPERATE, nullptr);
        // The line is already built here, so both arguments drag the same 500 lines and differ by
        // the labels.
        if (!labelled) continue;
        sDEObject* label = nullptr;
        sDEObject* relation = relationWith(e.figure, DE_ID_LABEL_OF_LINE3, nullptr, DE_ID_IN_OBJECT, 1, &line,
                                           DE_ID_OUT_LABEL, DE_ID_GLABEL, &label);
        // Placed half way along the line.
        ray.rayOrigin[0] = 5 * std::cos(angle);
        ray.rayOrigin[1] = 5 * std::sin(angle);
        // Above both ends of the line, so the downward ray passes through its midpoint. For i = 0
        // it starts at (5, 0, 20) and meets the line at (5, 0, 1.5).
        ray.rayOrigin[2] = 20.0;
        DEProcessMessage(relation, DE_ID_MOVE_LABEL_ANCHOR, &ray);
        // Keeps the relation and not the label, since it is the relation that is asked for the
        // anchor at the end.
        labels.push_back(relation);
    }
    // Empties the queue, so that work left from building the figure is not charged to the first
    // drag step.
    DEProcessTasks(0.0);

    {
        // The block ends the drag session before the anchors are asked for.
        g3bench::DragSession moving(drag);
        long step = 0;
        for (auto _ : state) {
            moving.moveAround(step++);
            // Within the timed loop on purpose: the move alone would leave out the recomputation
            // of the lines and labels that wait in the queue.
            DEProcessTasks(0.0);
        }
    }
    // Counts the labels that still report an anchor after the drag. Without labels the list is
    // empty and the counter is 0.
    int anchored = 0;
    for (sDEObject* relation : labels) {
        DELabelAnchorInfo anchor{};
        anchored += DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, &anchor) == 1;
    }
    state.counters["anchored_labels"] = anchored;
}

}  // namespace

BENCHMARK(BM_DrawVectors)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawVectorsBareKernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawCircles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawCirclesBareKernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawArcs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawArcsBareKernel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragPointWithLabelledLines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
