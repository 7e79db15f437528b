// What the geometry module's benchmarks share: the engine started from the
// shared core with the real kernel, the base module loaded and the module's
// start-up run from its linked objects; a figure class that accepts every
// member (element bench_figure); relations made active and linked in a
// figure, or made by a tool's click; drags as the arrow tool sends them; a
// horizontal plane and the kernel's reference solids as values.
#ifndef OVX_BENCH_GEOMETRYBENCH_H
#define OVX_BENCH_GEOMETRYBENCH_H

#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include "BenchStatistics.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Kernel.h"

namespace g3bench {

constexpr int kFigureClass = 9002;

inline int figureProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_MEMBER) return 1;
    return object_proc(object, message, argument);
}

struct Engine {
    Engine() {
        if (DEInitialize(u"h64", nullptr) != 1 || DELoadModule(u"base", nullptr, nullptr) != 1 ||
            !de::registerGeometry3Strings() || !de::registerGeometry3Classes() ||
            DESetStringIndex(u"bench_figure", kFigureClass) <= 0 ||
            DERegisterClass(kFigureClass, DE_ID_OBJECT, 0, &figureProc) != 1) {
            std::fprintf(stderr, "the engine did not start\n");
            std::exit(1);
        }
    }
    ~Engine() {
        DEUnloadModule(u"base");
        DETerminate();
    }
};

// A relation of the class in the figure with its inputs and a new output,
// active and linked.
inline sDEObject* relationWith(sDEObject* figure, int classId, void* argument, int inputAttribute, int count,
                               sDEObject** inputs, int outputAttribute, int outputClass, sDEObject** output) {
    sDEObject* relation = DECreateObject(classId, figure, argument);
    if (count > 0) DESetAttribute(relation, inputAttribute, count, inputs);
    *output = DECreateObject(outputClass, figure, nullptr);
    DESetAttribute(relation, outputAttribute, 1, output);
    DESetObjectStateBits(relation, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    return relation;
}

// A free point in space at (x, y, z), computed; its relation in *relation.
inline sDEObject* freePoint(sDEObject* figure, double x, double y, double z, sDEObject** relation = nullptr) {
    const double at[4] = {x, y, z, 1};
    sDEObject* point = nullptr;
    sDEObject* free = relationWith(figure, DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(at), 0, 0, nullptr,
                                   DE_ID_OUT_POINT, DE_ID_POINT3, &point);
    DEProcessMessage(free, DE_ID_OPERATE, nullptr);
    if (relation != nullptr) *relation = free;
    return point;
}

// An enumerator's callback that keeps the objects in a vector.
inline void collect(void* objects, void* object) {
    static_cast<std::vector<sDEObject*>*>(objects)->push_back(static_cast<sDEObject*>(object));
}

// A drag of a relation by a pick ray, as the arrow tool sends it: started
// at construction, ended on destruction; each move sends one drag move (the
// caller runs the tasks). By default the ray looks straight down from
// z = 20; `picked`, when given, is the one entry of the pick list (the
// object under the pointer).
class DragSession {
public:
    explicit DragSession(sDEObject* relation, const double origin[3] = nullptr, const double direction[3] = nullptr,
                         sDEObject* picked = nullptr)
        : relation_(relation) {
        list_.hasRay = true;
        list_.rayDirection[2] = -1.0;
        list_.rayOrigin[2] = 20.0;
        if (origin != nullptr) setRay(origin, direction);
        if (picked != nullptr) {
            entry_.kind = 17;
            entry_.object = picked;
            list_.count = list_.capacity = 1;
            list_.items = &entry_;
        }
        event_.picks = &list_;
        pmi_.event = &event_;
        pmi_.owner = DEGetOwner(relation);
        event_.type = DE_EVENT_DRAG_START;
        started_ = send() > 0;
        event_.type = DE_EVENT_DRAG_MOVE;
    }
    ~DragSession() {
        event_.type = DE_EVENT_DRAG_END;
        send();
    }
    DragSession(const DragSession&) = delete;
    DragSession& operator=(const DragSession&) = delete;

    // Whether the relation took the drag.
    bool started() const { return started_; }

    void moveTo(double x, double y) {
        list_.rayOrigin[0] = x;
        list_.rayOrigin[1] = y;
        send();
    }
    // Step n of a walk around a small circle (radius 0.5) about the z axis.
    void moveAround(long n) { moveTo(0.5 * std::cos(0.1 * n), 0.5 * std::sin(0.1 * n)); }
    // One drag move along another ray; the relation's answer.
    int moveAlong(const double origin[3], const double direction[3]) {
        setRay(origin, direction);
        return send();
    }

private:
    void setRay(const double origin[3], const double direction[3]) {
        for (int i = 0; i < 3; ++i) {
            list_.rayOrigin[i] = origin[i];
            list_.rayDirection[i] = direction[i];
        }
    }
    int send() { return DEProcessMessage(relation_, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi_); }

    sDEObject* relation_;
    bool started_ = false;
    DEPickInfo entry_{};
    DEPickList list_{};
    DEProcessInputEventInfo event_{};
    DEProcessManipulatorInputInfo pmi_{};
};

// Without a budget the task queue runs until it is empty.
inline void drainTasks() {
    DEProcessTasks(0.0);
}

using ovxbench::median;

// Runs a step twice and gives the milliseconds of the second, which runs on
// what the first left in the caches.
template <typename Step>
double secondStepMs(Step&& step) {
    step();
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Steps two figures in turn, each timed by secondStepMs, so that both are
// timed as each is when stepped alone and a change in the machine's load
// falls on both alike. The counters are the medians over the iterations of
// both steps (ms, under the names given) and of the ratio of the second's
// step to the first's in each iteration; an iteration's time is the
// second's step.
template <typename FirstStep, typename SecondStep>
void timeStepsInTurn(benchmark::State& state, FirstStep&& first, SecondStep&& second, const char* firstName,
                     const char* secondName, const char* ratioName) {
    std::vector<double> firstMs, secondMs, ratios;
    for (auto _ : state) {
        const double a = secondStepMs(first);
        const double b = secondStepMs(second);
        state.SetIterationTime(b / 1000.0);
        firstMs.push_back(a);
        secondMs.push_back(b);
        ratios.push_back(b / a);
    }
    state.counters[firstName] = median(firstMs);
    state.counters[secondName] = median(secondMs);
    state.counters[ratioName] = median(ratios);
}

// The timed loop of a drag step: the relation dragged by a ray straight
// down walking around a small circle about the z axis, and the tasks run
// after each move.
inline void timeDragAround(benchmark::State& state, sDEObject* relation) {
    DragSession moving(relation);
    long step = 0;
    for (auto _ : state) {
        moving.moveAround(step++);
        drainTasks();
    }
}

// A relation of the class with one object per input attribute and `count`
// new outputs of the output class in the output attribute (*made), active,
// linked and its operate scheduled.
inline sDEObject* relationOn(sDEObject* figure, int classId,
                             std::initializer_list<std::pair<int, sDEObject*>> inputs, int outputAttribute,
                             int outputClass, sDEObject** made, int count = 1) {
    sDEObject* relation = DECreateObject(classId, figure, nullptr);
    for (const auto& [attribute, object] : inputs) {
        sDEObject* element = object;
        DESetAttribute(relation, attribute, 1, &element);
    }
    for (int i = 0; i < count; ++i) made[i] = DECreateObject(outputClass, figure, nullptr);
    DESetAttribute(relation, outputAttribute, count, made);
    DESetObjectStateBits(relation, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEScheduleOperate(relation);
    return relation;
}

// The defined plane z = height, set through three of its points.
inline sDEObject* horizontalPlane(sDEObject* figure, double height) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    sDEObject* ground = DECreateObject(DE_ID_PLANE3, figure, nullptr);
    sMKPlane3* plane = nullptr;
    DEProcessMessage(ground, DE_ID_GET_MK_HANDLE, &plane);
    sMKPoint3* a = MK(mk, MKCreatePoint3)();
    sMKPoint3* b = MK(mk, MKCreatePoint3)();
    sMKLine3* l = MK(mk, MKCreateLine3)();
    const double pa[4] = {0, 0, height, 1}, pb[4] = {1, 0, height, 1}, pc[4] = {0, 1, height, 1};
    MK(mk, MKSetPointDoubleCoordinates3)(pa, a);
    MK(mk, MKSetPointDoubleCoordinates3)(pb, b);
    MK(mk, MKGetLineByTwoPoints3)(a, b, l);
    MK(mk, MKSetPointDoubleCoordinates3)(pc, a);
    MK(mk, MKGetPlaneByLineAndPoint3)(a, l, plane);
    MK(mk, MKDestroyPoint3)(a);
    MK(mk, MKDestroyPoint3)(b);
    MK(mk, MKDestroyLine3)(l);
    de::setDefined(ground, true);
    return ground;
}

// A defined polynet3 holding the kernel's reference solid of the symbol,
// stored with the type.
inline sDEObject* referenceSolid(sDEObject* figure, int symbol, int type) {
    sDEObject* solid = DECreateObject(DE_ID_POLYNET3, figure, nullptr);
    DEPolynet3Info info{};
    DEProcessMessage(solid, DE_ID_GET_POLYNET3_INFO, &info);
    MK(DEGetMathKernelInstance(), MKGetReferencePolyhedron3)(&symbol, info.net);
    info.type = type;
    DEProcessMessage(solid, DE_ID_SET_POLYNET3_INFO, &info);
    de::setDefined(solid, true);
    return solid;
}

// A tool's click on the picked objects: the prototype of the class (with
// the value element `element` read from `text` when given) offered the
// picks; the new relation is made active, linked and operated. The created
// relation and outputs in *created (empty when the click made nothing).
inline void construct(sDEObject* figure, int classId, std::vector<sDEObject*> picks,
                      std::vector<sDEObject*>* created, int element = 0, const char16_t* text = nullptr) {
    sDEObject* prototype = DECreateObject(classId, figure, nullptr);
    if (text != nullptr) {
        sDETreeRep* node = DECreateTreeRep(element, text);
        DEProcessMessage(prototype, DE_ID_PARSE_VALUE_ELEMENT, node);
        DEDestroyTreeRep(node);
    }
    created->clear();
    std::vector<sDEObject*> shown;
    DEObjectEnumerator adder{&collect, created};
    DEObjectEnumerator feedback{&collect, &shown};
    DEProcessInputEventInfo event{};
    event.type = DE_EVENT_CLICK;
    DEProcessConstructorInputInfo pci{};
    pci.nInput = static_cast<int>(picks.size());
    pci.input = picks.data();
    pci.event = &event;
    pci.pickIndex = -1;
    pci.owner = figure;
    pci.adder = &adder;
    pci.feedbackAdder = &feedback;
    const int answer = DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
    for (sDEObject* o : shown) DEDestroyObject(o);
    DEDestroyObject(prototype);
    if (answer != 2 || created->empty()) {
        created->clear();
        return;
    }
    DESetObjectStateBits((*created)[0], DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DEProcessMessage((*created)[0], DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage((*created)[0], DE_ID_OPERATE, nullptr);
}

// The affine place of a point3 (zeros when it has none).
inline void placeOf(sDEObject* point, double out[3]) {
    double h[4] = {0, 0, 0, 1};
    sMKPoint3* handle = de::getPointHandle(point);
    if (handle == nullptr || MK(DEGetMathKernelInstance(), MKGetPointDoubleCoordinates3)(handle, h) < 0 || h[3] == 0)
        h[0] = h[1] = h[2] = 0, h[3] = 1;
    for (int i = 0; i < 3; ++i) out[i] = h[i] / h[3];
}

}  // namespace g3bench

#endif
