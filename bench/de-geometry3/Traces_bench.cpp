// Traces: a push into a full 250-slot point ring (heap allocations counted
// through a replaced operator new: the steady state should make none); a
// drag step of a free point whose midpoint with a fixed point is traced
// (ring full), beside the same step without the trace; a full 250-copy
// segment trace drawn beside 250 segments; save and reload of 1,000 and
// 10,000 point copies.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVX_SANITIZE=OFF
//     -DOVX_BUILD_BENCHMARKS=ON -DOVX_BUILD_TESTS=OFF
//   cmake --build build/bench --target Traces_bench && build/bench/bin/Traces_bench
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEGraphicDevice.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "Geometry3Utils.h"
#include "GeometryBench.h"
#include "Kernel.h"
#include "Trace.h"

namespace {
long allocations = 0;
}  // namespace

// The replacements pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using g3bench::Engine;
using g3bench::kFigureClass;
using g3bench::relationWith;

// A value object of the class that read the text of its value element.
sDEObject* valueFromText(sDEObject* figure, int classId, const std::u16string& text) {
    sDEObject* object = DECreateObject(classId, figure, nullptr);
    sDETreeRep* node = DECreateTreeRep(DE_ID_VALUE, text.c_str());
    DEProcessMessage(object, DE_ID_PARSE_VALUE_ELEMENT, node);
    DEDestroyTreeRep(node);
    return object;
}

std::u16string pointText(double x, double y, double z) {
    const std::string text = "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z) + ",1)";
    return std::u16string(text.begin(), text.end());
}

// A trace that holds count copies of points along a line, in a ring of that size.
sDEObject* pointTrace(sDEObject* figure, int count) {
    sDEObject* trace = DECreateObject(DE_ID_TRACE3, figure, nullptr);
    sDEObject* point = valueFromText(figure, DE_ID_POINT3, pointText(0, 0, 0));
    sMKPoint3* handle = de::getPointHandle(point);
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    DEProcessMessage(trace, DE_ID_PUSH_OBJECT_IN_TRACE3, point);
    DEProcessMessage(trace, DE_ID_SET_SIZE_TRACE3, &count);
    for (int i = 1; i < count; ++i) {
        const double c[4] = {0.001 * i, 1.0 / (i + 1), -0.5 * i, 1};
        MK(mk, MKSetPointDoubleCoordinates3)(c, handle);
        DEProcessMessage(trace, DE_ID_PUSH_OBJECT_IN_TRACE3, point);
    }
    return trace;
}

void BM_PushIntoFullPointRing(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    sDEObject* trace = pointTrace(figure, 250);
    sDEObject* point = valueFromText(figure, DE_ID_POINT3, pointText(1, 2, 3));
    long pushes = 0;
    const long before = allocations;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DEProcessMessage(trace, DE_ID_PUSH_OBJECT_IN_TRACE3, point));
        ++pushes;
    }
    state.counters["allocs_per_push"] = static_cast<double>(allocations - before) / static_cast<double>(pushes);
    DEDestroyObject(figure);
}

// Arg 1: the midpoint is traced by a relation whose ring is full; the
// counter copy_each_step is 1 when the ring was full from the first step and
// its write index moved by one slot per step (each step copied the midpoint
// once). allocs_per_step counts the heap allocations of a step.
void BM_DragTracedMidpoint(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    const double origin[4] = {0, 0, 0, 1}, fixed[4] = {1, 1, 0, 1};
    sDEObject *p = nullptr, *q = nullptr, *middle = nullptr;
    sDEObject* drag = relationWith(figure, DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(origin), 0, 0, nullptr,
                                   DE_ID_OUT_POINT, DE_ID_POINT3, &p);
    DEProcessMessage(drag, DE_ID_OPERATE, nullptr);
    sDEObject* other = relationWith(figure, DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(fixed), 0, 0, nullptr,
                                    DE_ID_OUT_POINT, DE_ID_POINT3, &q);
    DEProcessMessage(other, DE_ID_OPERATE, nullptr);
    sDEObject* ends[2] = {p, q};
    sDEObject* halving = relationWith(figure, DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, nullptr, DE_ID_IN_POINTS, 2,
                                      ends, DE_ID_OUT_POINT, DE_ID_POINT3, &middle);
    // The midpoint computed, so that the pushes below fill the ring.
    DEProcessMessage(halving, DE_ID_OPERATE, nullptr);
    DEProcessTasks(0.0);
    sDEObject* trace = nullptr;
    if (state.range(0) == 1) {
        relationWith(figure, DE_ID_TRACE_OF_OBJECT3, nullptr, DE_ID_IN_OBJECT, 1, &middle, DE_ID_OUT_TRACE,
                     DE_ID_TRACE3, &trace);
        DEProcessMessage(trace, DE_ID_INITIALIZE_CLASSID_TRACE3, middle);
        for (int i = 0; i < 250; ++i) DEProcessMessage(trace, DE_ID_PUSH_OBJECT_IN_TRACE3, middle);
        // The relation's links are made now, not in the first timed step.
        DEProcessTasks(0.0);
    }
    const de::TraceState before = de::traceStateOf(trace);
    long step = 0;
    {
        g3bench::DragSession moving(drag);
        const long allocationsBefore = allocations;
        for (auto _ : state) {
            moving.moveAround(step++);
            DEProcessTasks(0.0);
        }
        state.counters["allocs_per_step"] =
            static_cast<double>(allocations - allocationsBefore) / static_cast<double>(step);
    }
    if (trace != nullptr) {
        const de::TraceState after = de::traceStateOf(trace);
        state.counters["trace_size"] = DEProcessMessage(trace, DE_ID_GET_SIZE_TRACE3, nullptr);
        const bool full = before.filled == before.size && after.filled == after.size;
        state.counters["copy_each_step"] =
            full && (before.writeIndex + step) % after.size == after.writeIndex;
    }
    DEDestroyObject(figure);
}

unsigned char countCommand(void* user, const MKGraphicCommand*) {
    ++*static_cast<long*>(user);
    return 1;
}

// Arg 0: 250 segments drawn one by one; arg 1: a trace holding 250 copies
// of them.
void BM_DrawSegments(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    std::vector<sDEObject*> segments;
    sDEObject* trace = DECreateObject(DE_ID_TRACE3, figure, nullptr);
    de::setDefined(trace, true);
    for (int i = 0; i < 250; ++i) {
        const double a = 2.0 * M_PI * i / 250;
        segments.push_back(valueFromText(figure, DE_ID_SUBLINE3,
                                         pointText(0.1 * std::cos(a), 0.1 * std::sin(a), 0) +
                                             pointText(0.8 * std::cos(a), 0.8 * std::sin(a), 0.2)));
        DEProcessMessage(trace, DE_ID_PUSH_OBJECT_IN_TRACE3, segments.back());
    }
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    sMKTransfo3* clip = MK(mk, MKCreateTransfo3)();
    long commands = 0;
    DEGraphicDevice device{};
    device.clippingTransfo = clip;
    device.surfaceClippingTransfo = clip;
    device.mkDevice.acceptedKinds = MK_GRAPHIC_ACCEPT_POINTS | MK_GRAPHIC_ACCEPT_LINES;
    device.mkDevice.callback = &countCommand;
    device.mkDevice.user = &commands;
    for (auto _ : state) {
        if (state.range(0) == 1) {
            DEProcessMessage(trace, DE_ID_RENDER_GRAPHIC3, &device);
        } else {
            for (sDEObject* s : segments) DEProcessMessage(s, DE_ID_RENDER_GRAPHIC3, &device);
        }
    }
    state.counters["commands_per_pass"] = static_cast<double>(commands) / static_cast<double>(state.iterations());
    MK(mk, MKDestroyTransfo3)(clip);
    DEDestroyObject(figure);
}

// Save and reload of a trace of n point copies.
void BM_SaveReloadPointTrace(benchmark::State& state) {
    Engine engine;
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    const int n = static_cast<int>(state.range(0));
    sDEObject* trace = pointTrace(figure, n);
    sDEObject* copy = DECreateObject(DE_ID_TRACE3, figure, nullptr);
    for (auto _ : state) {
        sDETreeRep* saved = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(trace, DE_ID_SERIALIZE_VALUE_ELEMENTS, saved);
        for (sDETreeRep* c = saved->child; c != nullptr; c = c->next)
            DEProcessMessage(copy, DE_ID_PARSE_VALUE_ELEMENT, c);
        DEDestroyTreeRep(saved);
    }
    state.counters["copies"] = n;
    DEDestroyObject(figure);
}

}  // namespace

BENCHMARK(BM_PushIntoFullPointRing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragTracedMidpoint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_DrawSegments)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_SaveReloadPointTrace)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_MAIN();
