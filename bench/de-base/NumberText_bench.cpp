// Equation texts of planes, lines and spheres, with and without the exact
// number forms; the time per text.
#include <benchmark/benchmark.h>
#include <ovxbase/NumberText.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEModule.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The engine with the real kernel for the whole run.
class Engine {
public:
    Engine() {
        if (DEInitialize(u"h64", nullptr) < 0 || DELoadModule(u"base", nullptr, nullptr) != 1) std::abort();
    }
    ~Engine() {
        DEUnloadModule(u"base");
        DETerminate();
    }
};

void startEngine() {
    static Engine engine;
}

// A plane with exact coefficients (x + 2y + 3z = 4, scaled) and one without.
const double kExactPlane[4] = {2, 4, 6, -8};
const double kDecimalPlane[4] = {0.3183098861837907, -1.7320508075688772 * 0.917, 2.718281828459045,
                                 -0.5772156649};
// The z axis moved to (1, 2) and a skew line.
const double kExactLine[6] = {0, 0, 1, 2, -1, 0};
const double kDecimalLine[6] = {0.267, 0.534, 0.801, 0.1234, -0.5678, 0.3370};

void BM_PlaneEquation(benchmark::State& state) {
    startEngine();
    const bool approx = state.range(0) != 0;
    const double* plane = state.range(1) != 0 ? kExactPlane : kDecimalPlane;
    std::u16string text;
    for (auto _ : state) {
        text.clear();
        de::appendPlaneEquationText(plane, text, 2, approx, u'.');
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_PlaneEquation)
    ->ArgNames({"approx", "exact"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_LineEquation(benchmark::State& state) {
    startEngine();
    const bool approx = state.range(0) != 0;
    const double* line = state.range(1) != 0 ? kExactLine : kDecimalLine;
    std::u16string text;
    for (auto _ : state) {
        text.clear();
        de::appendLineEquationText(text, line, 2, approx, u'.');
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_LineEquation)
    ->ArgNames({"approx", "exact"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

void BM_SphereEquation(benchmark::State& state) {
    startEngine();
    const bool approx = state.range(0) != 0;
    const bool exact = state.range(1) != 0;
    std::u16string text;
    for (auto _ : state) {
        text.clear();
        if (exact)
            de::appendSphereEquationText(text, 1, 2, 3, 2, approx, u'.', 2);
        else
            de::appendSphereEquationText(text, 0.1234567, -2.7182818, 3.1415926, 2, approx, u'.', 1.4142857);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_SphereEquation)
    ->ArgNames({"approx", "exact"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
