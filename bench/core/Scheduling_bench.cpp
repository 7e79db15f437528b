// Recomputation through the task queue: a free point with 10,000 dependent
// relations (fan-out) and a chain of 1,000 relations, each drained by
// DEProcessTasks(0) after the point is notified, beside the floor of the
// fan-out: a virtual call on each of 10,000 heap nodes, the fastest of
// several placements of its loop; then the two timed in turn in one loop,
// with the ratio of each pair. The heap allocations made
// while recomputing are counted through a replaced operator new and reported
// per operate (the steady state should make none).
//
// Timings on a shared machine come in two or more modes: the recomputations
// run in repetitions and are reported by their minimum and median.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DOVX_BUILD_TESTS=OFF
//   cmake --build build/bench --target Scheduling_bench && build/bench/bin/Scheduling_bench
#include <benchmark/benchmark.h>
#include <ovxde/DEObject.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "BenchStatistics.h"
#include "ClassRegistry.h"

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
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kRepetitions = 9;

double minimum(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

constexpr int kValue = 8000;
constexpr int kRelation = 8001;
constexpr int kIn = 8100;
constexpr int kOut = 8101;

long operates = 0;

int value_proc(sDEObject* object, int message, void* argument) {
    if (message == de::kQueryAcceptMember || message == de::kQueryAcceptAttribute) return 1;
    return object_proc(object, message, argument);
}

// Reads its input, writes its output and notifies the output's observers, as
// a construction does.
int relation_proc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case de::kCreateLinks:
            DELinkInputAttribute(object, kIn);
            DELinkOutputAttribute(object, kOut);
            return 0;
        case de::kOperate: {
            ++operates;
            sDEObject* input = DECheckAttribute(DEGetAttributeElement(object, kIn, 0), 0, kValue);
            sDEObject* output = DEGetAttributeElement(object, kOut, 0);
            auto* in = static_cast<double*>(DEGetRep(input, kValue));
            auto* out = static_cast<double*>(DEGetRep(output, kValue));
            out[0] = in[0] + 1.0;
            DESetObjectStateBits(output, DE_STATE_DEFINED, DE_STATE_DEFINED);
            DENotifyObservers(output, DE_EVENT_VALUE_CHANGED);
            return 0;
        }
        default:
            return value_proc(object, message, argument);
    }
}

void registerClasses() {
    static bool done = false;
    if (done) return;
    de::registerRootClass();
    DERegisterClass(kValue, de::kObjectClass, sizeof(double), value_proc);
    DERegisterClass(kRelation, kValue, 0, relation_proc);
    done = true;
}

sDEObject* makeRelation(sDEObject* owner, sDEObject* input, sDEObject* output) {
    sDEObject* r = DECreateObject(kRelation, owner, nullptr);
    DESetAttribute(r, kIn, 1, &input);
    DESetAttribute(r, kOut, 1, &output);
    return r;
}

// Moves the point, notifies it and drains the queue; false unless each of
// the expected relations operated once.
bool dragOnce(sDEObject* point, long expected) {
    operates = 0;
    static_cast<double*>(DEGetRep(point, kValue))[0] += 1.0;
    DENotifyObservers(point, DE_EVENT_VALUE_CHANGED);
    int run = DEProcessTasks(0);
    benchmark::DoNotOptimize(run);
    return operates == expected;
}

// A free point and n relations that each read it into a value of their own.
sDEObject* makeFanOut(int n, sDEObject** point) {
    sDEObject* figure = DECreateObject(kValue, nullptr, nullptr);
    *point = DECreateObject(kValue, figure, nullptr);
    for (int i = 0; i < n; ++i) makeRelation(figure, *point, DECreateObject(kValue, figure, nullptr));
    DEProcessTasks(0);
    return figure;
}

// Drags the point once and drains the queue; each relation must operate once.
void recompute(benchmark::State& state, sDEObject* point, long expected) {
    long made = 0;
    for (auto _ : state) {
        const long before = allocations;
        const bool everyOne = dragOnce(point, expected);
        made += allocations - before;
        if (!everyOne) state.SkipWithError("not every relation operated once");
    }
    state.counters["relations"] = static_cast<double>(expected);
    state.counters["ns_per_relation"] =
        benchmark::Counter(static_cast<double>(expected) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_operate"] =
        static_cast<double>(made) / static_cast<double>(expected * static_cast<long>(state.iterations()));
}

// Timings here are bimodal: every case runs several times and reports its
// minimum beside the median.
void repeatedWithMinimum(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions)
        ->ComputeStatistics("min", minimum)
        ->ReportAggregatesOnly(true);
}

void BM_FanOut(benchmark::State& state) {
    registerClasses();
    const int n = static_cast<int>(state.range(0));
    sDEObject* point = nullptr;
    sDEObject* figure = makeFanOut(n, &point);
    recompute(state, point, n);
    DEDestroyObject(figure);
}
BENCHMARK(BM_FanOut)->Arg(10000)->Apply(repeatedWithMinimum);

void BM_Chain(benchmark::State& state) {
    registerClasses();
    const int n = static_cast<int>(state.range(0));
    sDEObject* figure = DECreateObject(kValue, nullptr, nullptr);
    sDEObject* point = DECreateObject(kValue, figure, nullptr);
    sDEObject* previous = point;
    for (int i = 0; i < n; ++i) {
        sDEObject* next = DECreateObject(kValue, figure, nullptr);
        makeRelation(figure, previous, next);
        previous = next;
    }
    DEProcessTasks(0);
    recompute(state, point, n);
    DEDestroyObject(figure);
}
BENCHMARK(BM_Chain)->Arg(1000)->Apply(repeatedWithMinimum);

// The floor of a recomputation per relation: one virtual call on each of
// 10,000 nodes made one by one on the heap, called through a list of them
// in the order they were made, as the task queue runs operates.
struct Node {
    virtual ~Node() = default;
    virtual void operate() = 0;
};
// Two kinds, made in turn, so that the call stays indirect. Their bodies
// start on a line of their own, wherever the rest of the code lies.
struct Sum : Node {
    explicit Sum(double input) : input(input) {}
    __attribute__((noinline, aligned(64))) void operate() override { output = input + 1.0; }
    double input;
    double output = 0.0;
};
struct Difference : Sum {
    using Sum::Sum;
    __attribute__((noinline, aligned(64))) void operate() override { output = input - 1.0; }
};

// The calling loop, from `Offset` bytes past the start of a line. How fast
// a loop this short runs depends on where it lies (by a third from one
// offset to another on the machines measured), and that moves with any
// change to the code before it: the floor is the fastest of the copies.
template <int Offset>
__attribute__((noinline, aligned(64))) void callEach(const std::vector<Node*>& nodes) {
    asm volatile(".skip %c0, 0x90" ::"i"(Offset));
    for (Node* node : nodes) node->operate();
    benchmark::ClobberMemory();
}
using FloorLoop = void (*)(const std::vector<Node*>&);
constexpr FloorLoop kFloorLoops[] = {&callEach<0>,  &callEach<8>,  &callEach<16>, &callEach<24>,
                                     &callEach<32>, &callEach<40>, &callEach<48>, &callEach<56>};

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// n nodes of the two kinds in turn, each made alone on the heap, one
// after the other (the list is sized first, so that no block of its own
// falls between them).
std::vector<std::unique_ptr<Node>> makeNodes(int n) {
    std::vector<std::unique_ptr<Node>> nodes;
    nodes.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (i % 2 == 0)
            nodes.push_back(std::make_unique<Sum>(i));
        else
            nodes.push_back(std::make_unique<Difference>(i));
    }
    return nodes;
}

// Runs every copy of the loop once over the nodes: the seconds of the
// fastest.
double fastestFloorPass(const std::vector<Node*>& nodes) {
    double fastest = std::numeric_limits<double>::infinity();
    for (FloorLoop loop : kFloorLoops) {
        const auto start = Clock::now();
        loop(nodes);
        fastest = std::min(fastest, secondsSince(start));
    }
    return fastest;
}

std::vector<Node*> pointersTo(const std::vector<std::unique_ptr<Node>>& nodes) {
    std::vector<Node*> pointers;
    for (const auto& node : nodes) pointers.push_back(node.get());
    return pointers;
}

// Each iteration runs every copy once and counts the fastest.
void BM_VirtualCallFloor(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto owned = makeNodes(n);
    const std::vector<Node*> nodes = pointersTo(owned);
    double fastestTotal = 0.0;
    for (auto _ : state) {
        const double fastest = fastestFloorPass(nodes);
        state.SetIterationTime(fastest);
        fastestTotal += fastest;
    }
    state.counters["ns_per_relation"] =
        fastestTotal * 1e9 / (static_cast<double>(n) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_VirtualCallFloor)
    ->Arg(10000)
    ->Apply(repeatedWithMinimum)
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The fan-out and its floor timed side by side: each iteration drags the
// fan-out once and then runs the floor's pass, so that a change in the
// machine's load falls on both alike. The counters are the medians over
// the iterations of the fan-out's and the floor's nanoseconds per relation
// and of the ratio of the two in each iteration (times_floor).
void BM_FanOutOverFloor(benchmark::State& state) {
    registerClasses();
    const int n = static_cast<int>(state.range(0));
    sDEObject* point = nullptr;
    sDEObject* figure = makeFanOut(n, &point);
    const auto owned = makeNodes(n);
    const std::vector<Node*> nodes = pointersTo(owned);
    std::vector<double> fanOutNs, floorNs, ratios;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool everyOne = dragOnce(point, n);
        const double drag = secondsSince(start);
        if (!everyOne) state.SkipWithError("not every relation operated once");
        const double pass = fastestFloorPass(nodes);
        state.SetIterationTime(drag);
        fanOutNs.push_back(drag * 1e9 / n);
        floorNs.push_back(pass * 1e9 / n);
        ratios.push_back(drag / pass);
    }
    state.counters["ns_per_relation"] = ovxbench::median(fanOutNs);
    state.counters["floor_ns"] = ovxbench::median(floorNs);
    state.counters["times_floor"] = ovxbench::median(ratios);
    DEDestroyObject(figure);
}
BENCHMARK(BM_FanOutOverFloor)->Arg(10000)->Apply(repeatedWithMinimum)->UseManualTime();

// Scheduling alone: 10,000 pending operates, each scheduled again (moved to
// the end of the queue).
void BM_Reschedule(benchmark::State& state) {
    registerClasses();
    const int n = static_cast<int>(state.range(0));
    std::vector<sDEObject*> objects;
    for (int i = 0; i < n; ++i) objects.push_back(DECreateObject(kValue, nullptr, nullptr));
    for (sDEObject* o : objects) DEScheduleOperate(o);
    for (auto _ : state) {
        for (sDEObject* o : objects) DEScheduleOperate(o);
    }
    state.SetItemsProcessed(state.iterations() * n);
    for (sDEObject* o : objects) DEDestroyObject(o);
}
BENCHMARK(BM_Reschedule)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
