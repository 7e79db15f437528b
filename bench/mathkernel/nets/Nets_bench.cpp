// Kernel work of polyhedral nets: folding the icosidodecahedron, and strips
// of n unit squares read from text (each square's edge 1 glued to edge 3 of
// the next): reading, writing, drawing into a counting device, counting the
// distinct corners and picking.
#include <benchmark/benchmark.h>
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKNets.h>

#include <string>

#include "linear/Atlases.h"

namespace {

// Times kernel calls on polyhedral nets, with each benchmark creating its objects before the timed
// loop and destroying them after it. The strip cases share one path: stripText generates a
// description, Strip parses it into a net, and the loop repeats a single operation on that net at
// 1000 and 10000 squares, from which a linear cost is fitted. Written text and drawing commands
// end in callbacks that only add to a total, so neither storage nor a screen enters the time. The
// topologies are created in main before the first benchmark runs, because the benchmarks do not
// create them.
struct Counter {
    long long commands = 0;
};

// Leaves the command unread and answers 1 every time; `user` must point to a Counter, as
// BM_StripDraw arranges.
unsigned char count(void* user, const MKGraphicCommand*) {
    ++static_cast<Counter*>(user)->commands;
    return 1;
}

// Drops the characters and adds up their number; `user` must point to a long long, as in
// BM_StripWrite.
void discard(void* user, const DEWChar*, int length) {
    *static_cast<long long*>(user) += length;
}

// The text of a strip of n unit squares along the x axis.
std::u16string stripText(int n) {
    // For n = 2 the result is (F(B(1,1),X(0,0,0)),F(B(1,1),X(1,0,0)),L(0,1,1,3,180)).
    std::string text = "(";
    for (int i = 0; i < n; ++i) {
        if (i > 0) text += ",";
        text += "F(B(1,1),X(" + std::to_string(i) + ",0,0))";
    }
    // n squares need n - 1 links, so a single square gets none.
    for (int i = 0; i + 1 < n; ++i)
        text += ",L(" + std::to_string(i) + ",1," + std::to_string(i + 1) + ",3,180)";
    text += ")";
    // Copying char by char gives valid UTF-16 only because the text is plain ASCII.
    return std::u16string(text.begin(), text.end());
}

// A strip read from its text, owned for one benchmark.
struct Strip {
    // Kept after the constructor's parse because BM_StripParse reads it again in its loop.
    std::u16string text;
    sMKNet3* net = MKCreateNet3();
    explicit Strip(int n) : text(stripText(n)) { MKParseNet3(net, text.c_str(), nullptr); }
    ~Strip() { MKDestroyNet3(net); }
};

void BM_FoldIcosidodecahedron(benchmark::State& state) {
    sMKNet3* net = MKCreateNet3();
    const int index = 18;
    MKGetReferencePolyhedron3(&index, net);
    sMKNetFoldingContext3* context = MKCreateNetFoldingContext3();
    MKGetNetFoldingContextFromFace3(net, -1, 0.5, context);
    for (auto _ : state) benchmark::DoNotOptimize(MKOperateNetFoldingContext3(context, net));
    MKDestroyNetFoldingContext3(context);
    MKDestroyNet3(net);
}
BENCHMARK(BM_FoldIcosidodecahedron)->Unit(benchmark::kMicrosecond);

void BM_BuildIcosidodecahedron(benchmark::State& state) {
    sMKNet3* net = MKCreateNet3();
    const int index = 18;
    for (auto _ : state) benchmark::DoNotOptimize(MKGetReferencePolyhedron3(&index, net));
    MKDestroyNet3(net);
}
BENCHMARK(BM_BuildIcosidodecahedron)->Unit(benchmark::kMicrosecond);

void BM_StripParse(benchmark::State& state) {
    Strip strip(static_cast<int>(state.range(0)));
    // The net already holds the same strip from the constructor, so each timed parse refills a
    // used net.
    for (auto _ : state) benchmark::DoNotOptimize(MKParseNet3(strip.net, strip.text.c_str(), nullptr));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StripParse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_StripWrite(benchmark::State& state) {
    Strip strip(static_cast<int>(state.range(0)));
    long long written = 0;
    MKTextSink sink{discard, &written};
    for (auto _ : state) benchmark::DoNotOptimize(MKSerializeNet3(strip.net, &sink));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StripWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_StripDraw(benchmark::State& state) {
    Strip strip(static_cast<int>(state.range(0)));
    Counter counter;
    MKGraphicDevice device{};
    device.acceptedKinds = MK_GRAPHIC_ACCEPT_POINTS | MK_GRAPHIC_ACCEPT_LINES | MK_GRAPHIC_ACCEPT_TRIANGLES;
    device.callback = count;
    device.user = &counter;
    for (auto _ : state) benchmark::DoNotOptimize(MKDiscretizeGraphicNet3(strip.net, &device));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StripDraw)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_StripCorners(benchmark::State& state) {
    Strip strip(static_cast<int>(state.range(0)));
    // With a capacity of 0 and no output array, the call has nowhere to store corners and only the
    // count is of use.
    for (auto _ : state) benchmark::DoNotOptimize(MKGetNetUniqueVertices(strip.net, 0, nullptr));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StripCorners)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_StripPick(benchmark::State& state) {
    Strip strip(static_cast<int>(state.range(0)));
    // Half the strip's length, x = 500 for 1000 squares, so the ray comes down far from both ends.
    const double origin[3] = {0.5 * static_cast<double>(state.range(0)), 0.5, 10.0};
    const double down[3] = {0.0, 0.0, -1.0};
    for (auto _ : state) {
        // The ray holds pointers to the two arrays above, which must outlive the call.
        MKPickRay ray{origin, down, 0.1, 1e300};
        int out[2];
        benchmark::DoNotOptimize(MKPickNetElement3(strip.net, 3, &ray, out));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StripPick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    // Has to precede the benchmarks, which is why main is spelled out instead of using
    // BENCHMARK_MAIN.
    mk::createTopologies();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
