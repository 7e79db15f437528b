// Saving and reading a document of 10,000 planes and 10,000 lines whose
// values are stored, with the kernel's value texts (whose reading keeps a
// vector of unit length as read) beside the texts as they were written and
// read before (the stored numbers, scaled again on reading), on the same
// document in one run: the four kernel slots of the plane and line texts are
// switched between the two for each round. The rounds alternate which of
// the two goes first; the counters give the median times (of the thread's
// processor time) and their ratio.
#include <benchmark/benchmark.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>
#include <ovxde/DEObject.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "GeometryBench.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "Kernel.h"
#include "algebra/TupleText.h"

namespace {

using g3bench::Engine;
using g3bench::kFigureClass;
using g3bench::median;

constexpr int kEach = 10000;

// The texts as they were: the stored numbers written as they are, and the
// numbers read scaled to unit length by the kernel's coordinate setters.
MKFunctionTable kernel{};  // the kernel's own slots

int formerSerializePlane3(sMKPlane3* plane, MKTextSink* sink) {
    double n[4];
    if (MK(&kernel, MKGetPlaneDoubleCoordinates3)(plane, n) < 0) return -1;
    return mk::serializeTuple(sink, 4, n);
}
int formerSerializeLine3(sMKLine3* line, MKTextSink* sink) {
    double dm[6];
    if (MK(&kernel, MKGetLineDoubleCoordinates3)(line, dm) < 0) return -1;
    return mk::serializeTuple(sink, 6, dm);
}
int formerParsePlane3(sMKPlane3* plane, const DEWChar* text, const DEWChar** end) {
    return mk::parseValueText(text, end, [&](mk::WideTextReader& in) {
        double n[4];
        return mk::readDoubleTuple(in, 4, n, 1) && MK(&kernel, MKSetPlaneDoubleCoordinates3)(n, plane) >= 0;
    });
}
int formerParseLine3(sMKLine3* line, const DEWChar* text, const DEWChar** end) {
    return mk::parseValueText(text, end, [&](mk::WideTextReader& in) {
        double dm[6];
        return mk::readDoubleTuple(in, 6, dm, 1) && MK(&kernel, MKSetLineDoubleCoordinates3)(dm, line) >= 0;
    });
}

void useTexts(bool former) {
    MKFunctionTable* table = DEGetMathKernelInstance();
    const auto set = [&](int slot, void* function) { table->slots[slot] = former ? function : kernel.slots[slot]; };
    set(MK_SLOT_MKSerializePlane3, reinterpret_cast<void*>(&formerSerializePlane3));
    set(MK_SLOT_MKSerializeLine3, reinterpret_cast<void*>(&formerSerializeLine3));
    set(MK_SLOT_MKParsePlane3, reinterpret_cast<void*>(&formerParsePlane3));
    set(MK_SLOT_MKParseLine3, reinterpret_cast<void*>(&formerParseLine3));
}

// A figure of kEach planes through three random points and kEach lines
// through two, stored values all.
sDEObject* makeFigure() {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    sDEObject* figure = DECreateObject(kFigureClass, nullptr, nullptr);
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    sMKPoint3* p[3] = {MK(mk, MKCreatePoint3)(), MK(mk, MKCreatePoint3)(), MK(mk, MKCreatePoint3)()};
    sMKLine3* l = MK(mk, MKCreateLine3)();
    const auto randomPoints = [&] {
        for (sMKPoint3* q : p) {
            const double c[4] = {coordinate(random), coordinate(random), coordinate(random), 1};
            MK(mk, MKSetPointDoubleCoordinates3)(c, q);
        }
    };
    for (int i = 0; i < kEach; ++i) {
        randomPoints();
        sDEObject* plane = DECreateObject(DE_ID_PLANE3, figure, nullptr);
        sMKPlane3* hp = nullptr;
        DEProcessMessage(plane, DE_ID_GET_MK_HANDLE, &hp);
        MK(mk, MKGetLineByTwoPoints3)(p[0], p[1], l);
        de::setDefined(plane, MK(mk, MKGetPlaneByLineAndPoint3)(p[2], l, hp) > 0);
        sDEObject* line = DECreateObject(DE_ID_LINE3, figure, nullptr);
        sMKLine3* hl = nullptr;
        DEProcessMessage(line, DE_ID_GET_MK_HANDLE, &hl);
        de::setDefined(line, MK(mk, MKGetLineByTwoPoints3)(p[1], p[2], hl) > 0);
    }
    for (sMKPoint3* q : p) MK(mk, MKDestroyPoint3)(q);
    MK(mk, MKDestroyLine3)(l);
    DEAssignIDToMembers(figure);
    return figure;
}

std::string documentPath() {
    struct stat info;
    const bool memory = ::stat("/dev/shm", &info) == 0 && S_ISDIR(info.st_mode);
    return (memory ? "/dev/shm" : "/tmp") + std::string("/ovx-bench-values-") + std::to_string(::getpid()) + ".ovx";
}

// The time this thread ran, in milliseconds: on a machine shared with other
// work, the time the two texts take and not the time the others take.
double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Saving: the document as a tree, written as XML into a file.
double save(sDEObject* figure, const std::u16string& path) {
    const double start = threadMilliseconds();
    sDETreeRep* tree = DESerializeObject(figure);
    const bool ok = tree != nullptr && DESerializeTreeRepToLocalFile(tree, path.c_str()) == 1;
    DEDestroyTreeRep(tree);
    return ok ? threadMilliseconds() - start : -1.0;
}

// Reading: the file parsed into a tree and the objects made from it; the
// objects are destroyed after the clock stops.
double load(const std::u16string& path) {
    const double start = threadMilliseconds();
    sDETreeRep* tree = DEParseTreeRepFromLocalFile(path.c_str());
    sDEObject* copy = tree != nullptr ? DEParseObject(tree, nullptr, nullptr) : nullptr;
    DEDestroyTreeRep(tree);
    const double ms = copy != nullptr ? threadMilliseconds() - start : -1.0;
    DEDestroyObject(copy);
    return ms;
}

void report(benchmark::State& state, const std::vector<double>& now, const std::vector<double>& former) {
    state.counters["cpu_ms_median"] = median(now);
    state.counters["former_cpu_ms_median"] = median(former);
    state.counters["ratio_of_medians"] = median(now) / median(former);
}

void startEngine() {
    static Engine engine;
}

template <class Step>
void compare(benchmark::State& state, Step step) {
    startEngine();
    kernel = *DEGetMathKernelInstance();
    sDEObject* figure = makeFigure();
    const std::string path = documentPath();
    const std::u16string widePath(path.begin(), path.end());
    std::vector<double> now, former;
    bool formerFirst = false;
    for (auto _ : state) {
        for (const bool useFormer : {formerFirst, !formerFirst}) {
            useTexts(useFormer);
            const double ms = step(figure, widePath);
            if (ms < 0) state.SkipWithError("the document was not saved or read");
            (useFormer ? former : now).push_back(ms);
        }
        formerFirst = !formerFirst;
    }
    useTexts(false);
    report(state, now, former);
    DEDestroyObject(figure);
    std::remove(path.c_str());
}

void BM_SaveTenThousandPlanesAndLines(benchmark::State& state) {
    compare(state, [](sDEObject* figure, const std::u16string& path) { return save(figure, path); });
}
BENCHMARK(BM_SaveTenThousandPlanesAndLines)->Unit(benchmark::kMillisecond)->Iterations(21);

void BM_ReadTenThousandPlanesAndLines(benchmark::State& state) {
    compare(state, [](sDEObject* figure, const std::u16string& path) {
        return save(figure, path) < 0 ? -1.0 : load(path);
    });
}
BENCHMARK(BM_ReadTenThousandPlanesAndLines)->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace

BENCHMARK_MAIN();
