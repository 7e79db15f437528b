// One drag-move step of the manipulators of solids and polygons (the drag
// move the relation answers, then the task queue until it is empty): a
// {12} polygon turned by a vertex, a box by a bottom corner, and an
// icosahedron standing on a plane by a vertex between its base and its top
// (the vertex runs on its cone about the axis). With n midpoints of the
// moved point and n other free points, the polygon and box steps beside
// moving that point directly (set_affine_double_coordinates, then the
// tasks) to the same places, in the same run.
#include <benchmark/benchmark.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <cmath>
#include <vector>

#include "GeometryBench.h"

namespace {

using g3bench::drainTasks;
using g3bench::Engine;
using g3bench::freePoint;
using g3bench::kFigureClass;
using g3bench::relationWith;

// The n midpoints of the point and n free points around it.
std::vector<sDEObject*> midpointsOf(sDEObject* figure, sDEObject* point, int n) {
    std::vector<sDEObject*> middles;
    for (int i = 0; i < n; ++i) {
        const double angle = 2.0 * M_PI * i / n;
        sDEObject* ends[2] = {point, freePoint(figure, 8 * std::cos(angle), 8 * std::sin(angle), -1.0 - (i % 5))};
        sDEObject* middle = nullptr;
        DEScheduleOperate(relationWith(figure, DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, nullptr, DE_ID_IN_POINTS, 2, ends,
                                       DE_ID_OUT_POINT, DE_ID_POINT3, &middle));
        middles.push_back(middle);
    }
    drainTasks();
    return middles;
}

int definedAmong(const std::vector<sDEObject*>& objects) {
    int defined = 0;
    for (sDEObject* o : objects) defined += de::isDefined(o);
    return defined;
}

// A scene whose manipulator moves one free point: the manipulated relation,
// the point's own relation, and where a step puts the pointer and the point.
struct Scene {
    sDEObject* manipulated = nullptr;
    sDEObject* moved = nullptr;      // the free point's relation
    sDEObject* output = nullptr;     // the manipulated relation's output
    sDEObject* point = nullptr;      // the moved point
    double grab[3] = {0, 0, 0};      // the ray that starts the drag
    double look[3] = {0, 0, -1};     // the direction of every ray
    double height = 0;               // the moved point's z
    double pointerZ = 10;            // the z of every ray's origin
    double centre[2] = {0, 0};       // the pointer walks about it
    double radius = 1;
};

// A {12} polygon on z = 0 about the free centre (0, 0, 0) with its free
// vertex point at (2, 0, 0), grabbed at that vertex from above.
Scene polygonScene(sDEObject* figure) {
    Scene s;
    sDEObject* ground = g3bench::horizontalPlane(figure, 0);
    s.point = freePoint(figure, 2, 0, 0, &s.moved);
    std::vector<sDEObject*> created;
    g3bench::construct(figure, DE_ID_REGULAR_POLYGON_ON_PLANE_BY_CENTER_AND_POINT3,
                       {ground, freePoint(figure, 0, 0, 0), s.point}, &created, DE_ID_SYMBOL, u"{12}");
    if (created.size() < 2) return s;
    s.manipulated = created[0];
    s.output = created[1];
    s.grab[0] = 2;
    s.grab[2] = 10;
    s.radius = 2;
    return s;
}

// A box on the free points A (0, 0, 0) and B (2, 4, 6), grabbed from below
// at its corner (2, 4, 0), whose x and y come from B.
Scene boxScene(sDEObject* figure) {
    Scene s;
    sDEObject* a = freePoint(figure, 0, 0, 0);
    s.point = freePoint(figure, 2, 4, 6, &s.moved);
    std::vector<sDEObject*> created;
    g3bench::construct(figure, DE_ID_BOX_BY_TWO_POINTS3, {a, s.point}, &created);
    if (created.size() < 2) return s;
    s.manipulated = created[0];
    s.output = created[1];
    s.grab[0] = 2;
    s.grab[1] = 4;
    s.grab[2] = -20;
    s.look[2] = 1;
    s.pointerZ = -20;
    s.height = 6;
    s.centre[0] = 2;
    s.centre[1] = 4;
    s.radius = 0.5;
    return s;
}

// Step n of the walk: the pointer on a circle about the scene's centre.
void walk(const Scene& s, long n, double origin[3]) {
    origin[0] = s.centre[0] + s.radius * std::cos(0.1 * n);
    origin[1] = s.centre[1] + s.radius * std::sin(0.1 * n);
    origin[2] = s.pointerZ;
}

Scene sceneOf(sDEObject* figure, int which) {
    return which == 0 ? polygonScene(figure) : boxScene(figure);
}

// The engine and a figure holding the scene (state.range(0): 0 the
// polygon, 1 the box) with state.range(1) midpoints on its moved point;
// the figure goes first.
struct Setup {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    const Scene scene;
    const std::vector<sDEObject*> middles;

    explicit Setup(const benchmark::State& state)
        : scene(sceneOf(figure, static_cast<int>(state.range(0)))),
          middles(midpointsOf(figure, scene.point, static_cast<int>(state.range(1)))) {}
    ~Setup() { DEDestroyObject(figure); }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    bool built(benchmark::State& state) const {
        if (scene.manipulated == nullptr) state.SkipWithError("the scene was not built");
        return scene.manipulated != nullptr;
    }
    void checkDefined(benchmark::State& state) const {
        if (!de::isDefined(scene.output) || definedAmong(middles) != static_cast<int>(middles.size()))
            state.SkipWithError("an output is undefined");
    }
};

// One drag step of the polygon's vertex or the box's corner.
void BM_ManipulatorDragStep(benchmark::State& state) {
    const Setup setup(state);
    const Scene& s = setup.scene;
    if (!setup.built(state)) return;
    long step = 0, moved = 0;
    {
        g3bench::DragSession moving(s.manipulated, s.grab, s.look);
        if (!moving.started()) state.SkipWithError("the drag was not taken");
        double origin[3];
        for (auto _ : state) {
            walk(s, step++, origin);
            moved += moving.moveAlong(origin, s.look) == 1;
            drainTasks();
        }
    }
    // The last step put the moved point under the pointer.
    double at[3], origin[3];
    g3bench::placeOf(s.point, at);
    walk(s, step - 1, origin);
    if (moved != step || std::hypot(at[0] - origin[0], at[1] - origin[1], at[2] - s.height) > 1e-9)
        state.SkipWithError("a step did not move the point under the pointer");
    setup.checkDefined(state);
}

// The same steps moving the point by its own relation to the places the
// drag gives it.
void BM_MovePointDirectly(benchmark::State& state) {
    const Setup setup(state);
    const Scene& s = setup.scene;
    if (!setup.built(state)) return;
    long step = 0, moved = 0;
    for (auto _ : state) {
        double place[3];
        walk(s, step++, place);
        place[2] = s.height;
        moved += DEProcessMessage(s.moved, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, place) == 1;
        drainTasks();
    }
    if (moved != step) state.SkipWithError("a move was refused");
    setup.checkDefined(state);
}

// An icosahedron standing on z = 0 (face centre (0, 0, 0), its vertex at
// the free point (1, 0, 0)), grabbed at a vertex off the plane and off the
// axis by a horizontal ray from outside, and turned about the axis: the
// vertex runs on its cone.
void BM_ReferenceSolidConeDragStep(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* ground = g3bench::horizontalPlane(figure, 0);
    std::vector<sDEObject*> created;
    g3bench::construct(figure, DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3,
                       {ground, freePoint(figure, 0, 0, 0), freePoint(figure, 1, 0, 0)}, &created, DE_ID_SYMBOL,
                       u"icosa");
    if (created.size() < 2 || !de::isDefined(created[1])) {
        state.SkipWithError("the icosahedron was not built");
        DEDestroyObject(figure);
        return;
    }
    // A vertex off the plane and off the axis.
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    DEPolynet3Info info{};
    DEProcessMessage(created[1], DE_ID_GET_POLYNET3_INFO, &info);
    const int count = MK(mk, MKGetNetUniqueVertices)(info.net, 0, nullptr);
    std::vector<sMKPoint3*> corners;
    for (int i = 0; i < count; ++i) corners.push_back(MK(mk, MKCreatePoint3)());
    MK(mk, MKGetNetUniqueVertices)(info.net, count, corners.data());
    double middle[3] = {0, 0, 0};
    bool found = false;
    for (sMKPoint3* corner : corners) {
        double h[4];
        MK(mk, MKGetPointDoubleCoordinates3)(corner, h);
        if (!found && std::fabs(h[2] / h[3]) > 1e-6 && std::hypot(h[0] / h[3], h[1] / h[3]) > 1e-6) {
            for (int i = 0; i < 3; ++i) middle[i] = h[i] / h[3];
            found = true;
        }
        MK(mk, MKDestroyPoint3)(corner);
    }
    // The ray towards the vertex turned by the angle about the axis, from
    // 20 away from the axis.
    const double r = std::hypot(middle[0], middle[1]);
    const double start = std::atan2(middle[1], middle[0]);
    auto rayAt = [&](double angle, double origin[3], double direction[3]) {
        const double c = std::cos(start + angle), s = std::sin(start + angle);
        origin[0] = 20 * c;
        origin[1] = 20 * s;
        origin[2] = middle[2];
        direction[0] = (r - 20) * c;
        direction[1] = (r - 20) * s;
        direction[2] = 0;
    };
    double origin[3], direction[3];
    rayAt(0, origin, direction);
    long step = 0, moved = 0;
    {
        g3bench::DragSession moving(created[0], origin, direction);
        if (!found || !moving.started()) state.SkipWithError("the vertex was not grabbed");
        for (auto _ : state) {
            rayAt(0.3 * std::sin(0.1 * step++), origin, direction);
            moved += moving.moveAlong(origin, direction) == 1;
            drainTasks();
        }
    }
    if (moved != step || !de::isDefined(created[1])) state.SkipWithError("a step was refused");
    DEDestroyObject(figure);
}

}  // namespace

BENCHMARK(BM_ManipulatorDragStep)
    ->ArgNames({"polygon0_box1", "midpoints"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MovePointDirectly)
    ->ArgNames({"polygon0_box1", "midpoints"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceSolidConeDragStep)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
