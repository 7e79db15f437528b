// The surface kinds drawn into a device that counts what it receives: the
// polyhedron of the convex hull of 2,000 points on a sphere beside the
// kernel's net discretizer alone, and 1,000 triangles near the origin drawn
// whole beside the same triangles clipped; and 200 labelled triangles
// rewritten (set, notified, the task queue run until it is empty).
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DEPicking.h>
#include <ovxmk/MKSolids.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GeometryBench.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Kernel.h"

namespace {

// Times drawing and updating of surfaces with Google Benchmark, with setup kept outside the timed
// loops. Each benchmark builds its own Scene, which owns the engine, the figure and a drawing
// device whose callback only increments a counter, so no rasterising enters the times. The drawing
// benchmarks zero that counter at the start of a pass, so the reported "commands" value belongs to
// the last pass and is not a sum. Two of them send render messages to the objects, while their
// counterparts call the kernel directly on the values those objects hold.
constexpr int kHullPoints = 2000;
constexpr int kTriangles = 1000;
constexpr int kLabelledTriangles = 200;

// The engine, a figure, the view box [-10, 10] cubed and a device that
// counts its commands.
struct Scene : g3bench::Engine {
    Scene() {
        mk = DEGetMathKernelInstance();
        figure = DECreateObject(g3bench::kFigureClass, nullptr, nullptr);
        clip = MK(mk, MKCreateTransfo3)();
        // The diagonal scales x, y and z by 0.1, so a coordinate of 10 maps to 1 and the box's
        // faces land on -1 and 1.
        const double box[16] = {0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 0.1, 0, 0, 0, 0, 1};
        MK(mk, MKSetTransfoDoubleMatrix3)(box, clip);
        // The device member has no initializer, so fields not set below would otherwise hold
        // indeterminate values.
        std::memset(&device, 0, sizeof device);
        device.mkDevice.acceptedKinds = MK_GRAPHIC_ACCEPT_POINTS | MK_GRAPHIC_ACCEPT_LINES | MK_GRAPHIC_ACCEPT_TRIANGLES;
        device.mkDevice.callback = &count;
        device.mkDevice.user = &commands;
        device.clippingTransfo = clip;
        device.surfaceClippingTransfo = clip;
        // The loop variable is a reference to the pointer, so the created points are stored in the
        // array itself.
        for (sMKPoint3*& p : corner) p = MK(mk, MKCreatePoint3)();
    }
    ~Scene() {
        for (sMKPoint3* p : corner) MK(mk, MKDestroyPoint3)(p);
        MK(mk, MKDestroyTransfo3)(clip);
        DEDestroyObject(figure);
    }
    static unsigned char count(void* user, const MKGraphicCommand*) {
        ++*static_cast<long*>(user);
        return 1;
    }

    // Writes the triangle i of a ring around the origin, moved by the step,
    // into the region's kernel values and stores its type.
    void triangle(sDEObject* region, int i, double step) {
        DESubplane3Info info{};
        DEProcessMessage(region, DE_ID_GET_SUBPLANE3_INFO, &info);
        // The radius takes ten values from 5 to 41, so some triangles start inside the view box
        // and others well outside it. For i = 13 and step 0 the angle is 0.65, the radius 5 + 40 *
        // 3 / 10 = 17 and the base height 0.6.
        const double a = 0.05 * i + step, r = 5 + 40 * (i % 10) / 10.0;
        const double at[3][4] = {{r * std::cos(a), r * std::sin(a), 0.1 * (i % 7), 1},
                                 {r * std::cos(a) + 1, r * std::sin(a), 0.1 * (i % 7), 1},
                                 {r * std::cos(a), r * std::sin(a) + 1, 0.1 * (i % 7) + 0.5, 1}};
        for (int k = 0; k < 3; ++k) MK(mk, MKSetPointDoubleCoordinates3)(at[k], corner[k]);
        int symbol[2];
        // The kernel writes the plane and the subset through the pointers that the info message
        // supplied; only the returned type still has to be handed back, by the set message below.
        info.type = MK(mk, MKGetTriangleByThreePoints3)(corner[0], corner[1], corner[2], info.plane, info.subset,
                                                        symbol);
        DEProcessMessage(region, DE_ID_SET_SUBPLANE3_INFO, &info);
        de::setDefined(region, true);
    }

    const MKFunctionTable* mk = nullptr;
    sDEObject* figure = nullptr;
    sMKTransfo3* clip = nullptr;
    sMKPoint3* corner[3] = {};
    DEGraphicDevice device;
    long commands = 0;
};

// The polyhedron of the hull of points spread over the sphere of radius 8.
sDEObject* hull(Scene& s) {
    std::vector<sMKPoint3*> points;
    for (int i = 0; i < kHullPoints; ++i) {
        // The half step keeps z off the poles: it runs from 0.9995 down to -0.9995, so the radius
        // below is never zero and no point falls exactly on the axis.
        const double z = 1 - 2.0 * (i + 0.5) / kHullPoints, t = 2.399963229728653 * i;
        const double r = std::sqrt(1 - z * z);
        const double at[4] = {8 * r * std::cos(t), 8 * r * std::sin(t), 8 * z, 1};
        points.push_back(MK(s.mk, MKCreatePoint3)());
        MK(s.mk, MKSetPointDoubleCoordinates3)(at, points.back());
    }
    sDEObject* polyhedron = DECreateObject(DE_ID_POLYNET3, s.figure, nullptr);
    DEPolynet3Info info{};
    DEProcessMessage(polyhedron, DE_ID_GET_POLYNET3_INFO, &info);
    MK(s.mk, MKGetConvexHullByNPoints3)(kHullPoints, points.data(), info.net);
    info.type = 4;
    DEProcessMessage(polyhedron, DE_ID_SET_POLYNET3_INFO, &info);
    de::setDefined(polyhedron, true);
    // The input points are needed only while the hull is computed.
    for (sMKPoint3* p : points) MK(s.mk, MKDestroyPoint3)(p);
    return polyhedron;
}

void BM_DrawHullPolyhedron(benchmark::State& state) {
    Scene s;
    sDEObject* polyhedron = hull(s);
    for (auto _ : state) {
        s.commands = 0;
        DEProcessMessage(polyhedron, DE_ID_RENDER_GRAPHIC3, &s.device);
        benchmark::DoNotOptimize(s.commands);
    }
    state.counters["commands"] = static_cast<double>(s.commands);
}

void BM_DrawHullNetDiscretizerAlone(benchmark::State& state) {
    Scene s;
    DEPolynet3Info info{};
    // The polyhedron's pointer is not kept; info.net is read from it here and used in every pass,
    // so the figure must not be destroyed before the loop ends.
    DEProcessMessage(hull(s), DE_ID_GET_POLYNET3_INFO, &info);
    // A copy of the device structure still carries the pointer to s.commands, so both ways of
    // drawing feed the same counter.
    MKGraphicDevice device = s.device.mkDevice;
    for (auto _ : state) {
        s.commands = 0;
        MK(s.mk, MKDiscretizeGraphicNet3)(info.net, &device);
        benchmark::DoNotOptimize(s.commands);
    }
    state.counters["commands"] = static_cast<double>(s.commands);
}

std::vector<sDEObject*> triangles(Scene& s) {
    std::vector<sDEObject*> out;
    for (int i = 0; i < kTriangles; ++i) {
        out.push_back(DECreateObject(DE_ID_SUBPLANE3, s.figure, nullptr));
        s.triangle(out.back(), i, 0.0);
    }
    return out;
}

// Triangles within 60 of the origin: drawn whole.
void BM_DrawTrianglesWhole(benchmark::State& state) {
    Scene s;
    const std::vector<sDEObject*> regions = triangles(s);
    for (auto _ : state) {
        s.commands = 0;
        for (sDEObject* r : regions) DEProcessMessage(r, DE_ID_RENDER_GRAPHIC3, &s.device);
        benchmark::DoNotOptimize(s.commands);
    }
    state.counters["commands"] = static_cast<double>(s.commands);
}

// The same triangles through a copy of their subset clipped to the view box.
void BM_DrawTrianglesClipped(benchmark::State& state) {
    Scene s;
    std::vector<DESubplane3Info> infos;
    for (sDEObject* r : triangles(s)) {
        DESubplane3Info info{};
        DEProcessMessage(r, DE_ID_GET_SUBPLANE3_INFO, &info);
        // Copying the info copies its pointers, not the plane and subset behind them, so the
        // regions have to outlive the loop.
        infos.push_back(info);
    }
    MKGraphicDevice device = s.device.mkDevice;
    for (auto _ : state) {
        s.commands = 0;
        for (const DESubplane3Info& info : infos) {
            sMKPlaneSubset3* subset = MK(s.mk, MKCreatePlaneSubset3)();
            // Clipping changes the subset it is given. Working on a fresh copy leaves the region's
            // own subset whole, so each pass clips the same input; creating, copying and
            // destroying it are part of the measured time.
            MK(s.mk, MKCopyPlaneSubset3)(info.subset, subset);
            MK(s.mk, MKClipPlaneSubset3)(subset, info.plane, s.clip);
            MK(s.mk, MKDiscretizeGraphicPlane3)(subset, info.plane, &device);
            MK(s.mk, MKDestroyPlaneSubset3)(subset);
        }
        benchmark::DoNotOptimize(s.commands);
    }
    state.counters["commands"] = static_cast<double>(s.commands);
}

// Every triangle moved, its observers notified, and the queue run: the
// labels follow their triangles.
void BM_RewriteLabelledTriangles(benchmark::State& state) {
    Scene s;
    std::vector<sDEObject*> regions, labels;
    DEPickList ray{};
    ray.hasRay = true;
    ray.rayDirection[2] = -1.0;
    for (int i = 0; i < kLabelledTriangles; ++i) {
        sDEObject* region = DECreateObject(DE_ID_SUBPLANE3, s.figure, nullptr);
        s.triangle(region, i, 0.0);
        sDEObject* label = nullptr;
        sDEObject* relation = g3bench::relationWith(s.figure, DE_ID_LABEL_OF_SUBPLANE3, nullptr, DE_ID_IN_OBJECT, 1,
                                                    &region, DE_ID_OUT_LABEL, DE_ID_GLABEL, &label);
        // Placed at the triangle's first corner, moved a little inside.
        double c[4];
        // This relies on corner[0] still holding the triangle written just above, since every call
        // of triangle() overwrites the shared corners.
        MK(s.mk, MKGetPointDoubleCoordinates3)(s.corner[0], c);
        // Seen from above, the triangle has legs of length 1 along x and y, so an offset of (0.2,
        // 0.2) lies inside it because 0.2 + 0.2 < 1. The ray starts at z = 50, above the greatest
        // corner height of 1.1, and points down.
        ray.rayOrigin[0] = c[0] / c[3] + 0.2;
        ray.rayOrigin[1] = c[1] / c[3] + 0.2;
        ray.rayOrigin[2] = 50.0;
        DEProcessMessage(relation, DE_ID_MOVE_LABEL_ANCHOR, &ray);
        regions.push_back(region);
        // What is stored is the relation, not the label object, because the anchor query at the
        // end is addressed to the relation.
        labels.push_back(relation);
    }
    // Work queued during setup is finished here so that it does not fall into the first timed
    // pass.
    DEProcessTasks(0.0);
    long step = 0;
    for (auto _ : state) {
        // Incrementing first makes the first pass use 0.01 rather than the setup's 0, so every
        // pass really moves the triangles.
        ++step;
        for (int i = 0; i < kLabelledTriangles; ++i) {
            s.triangle(regions[i], i, 0.01 * step);
            DENotifyObservers(regions[i], DE_EVENT_VALUE_CHANGED);
        }
        // One queue run follows all 200 notifications, so the time is that of a batch, not of one
        // triangle.
        DEProcessTasks(0.0);
    }
    int anchored = 0;
    for (sDEObject* relation : labels) {
        DELabelAnchorInfo anchor{};
        // A comparison adds 1 only for a reply of exactly 1, so the counter reads 200 when every
        // relation still reports an anchor after the moves.
        anchored += DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, &anchor) == 1;
    }
    state.counters["anchored_labels"] = anchored;
}

}  // namespace

BENCHMARK(BM_DrawHullPolyhedron)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawHullNetDiscretizerAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawTrianglesWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawTrianglesClipped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteLabelledTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
