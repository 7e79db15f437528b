// One frame's kernel work for the line-like objects of a scene: each object's
// subset is copied from its construction, clipped to the view box and
// discretized into a device that only counts the commands it receives.
#include <benchmark/benchmark.h>
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKSubsets.h>
#include <ovxmk/MKTransformations.h>

#include <random>
#include <vector>

#include "linear/Atlases.h"

namespace {

struct Counter {
    long commands = 0;
    long vertices = 0;
};

unsigned char count(void* user, const MKGraphicCommand* command) {
    auto* counter = static_cast<Counter*>(user);
    ++counter->commands;
    if (command->command == MK_GRAPHIC_VERTEX) ++counter->vertices;
    return 1;
}

sMKPoint3* point(double x, double y, double z) {
    sMKPoint3* p = MKCreatePoint3();
    const double c[4] = {x, y, z, 1.0};
    MKSetPointDoubleCoordinates3(c, p);
    return p;
}

// A scene of whole lines and of segments with points spread over a cube
// twice as wide as the view box, so that clipping cuts many of them.
struct Scene {
    std::vector<sMKLine3*> lines;
    std::vector<sMKLineSubset3*> subsets;  // as their constructions left them
    std::vector<sMKLineSubset3*> visible;  // the frame's working copies

    Scene(int wholeLines, int segments) {
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
        for (int i = 0; i < wholeLines + segments; ++i) {
            sMKPoint3* a = point(coordinate(random), coordinate(random), coordinate(random));
            sMKPoint3* b = point(coordinate(random), coordinate(random), coordinate(random));
            sMKLine3* line = MKCreateLine3();
            sMKLineSubset3* subset = MKCreateLineSubset3();
            if (i < wholeLines)
                MKGetLineByTwoPoints3(a, b, line);
            else
                MKGetSegmentByTwoPoints3(a, b, line, subset);
            lines.push_back(line);
            subsets.push_back(subset);
            visible.push_back(MKCreateLineSubset3());
            MKDestroyPoint3(a);
            MKDestroyPoint3(b);
        }
    }
    ~Scene() {
        for (auto* l : lines) MKDestroyLine3(l);
        for (auto* s : subsets) MKDestroyLineSubset3(s);
        for (auto* s : visible) MKDestroyLineSubset3(s);
    }
};

void frame(benchmark::State& state, int wholeLines, int segments) {
    mk::createTopologies();
    Scene scene(wholeLines, segments);
    sMKTransfo3* view = MKCreateTransfo3();  // the identity: the box [-1, 1]^3
    Counter counter;
    MKGraphicDevice device{800, 600, 20.0, 2.0, MK_GRAPHIC_ACCEPT_LINES, &count, &counter};
    for (auto _ : state) {
        for (size_t i = 0; i < scene.lines.size(); ++i) {
            MKCopyLineSubset3(scene.subsets[i], scene.visible[i]);
            MKClipLineSubset3(scene.visible[i], scene.lines[i], view);
            MKDiscretizeGraphicLine3(scene.visible[i], scene.lines[i], &device);
        }
    }
    state.counters["objects"] = static_cast<double>(scene.lines.size());
    state.counters["vertices/frame"] =
        static_cast<double>(counter.vertices) / static_cast<double>(state.iterations());
    MKDestroyTransfo3(view);
}

void frameOfLinesAndSegments(benchmark::State& state) {
    frame(state, 1000, 500);
}
BENCHMARK(frameOfLinesAndSegments)->Unit(benchmark::kMicrosecond);

void frameOfLines(benchmark::State& state) {
    frame(state, 1000, 0);
}
BENCHMARK(frameOfLines)->Unit(benchmark::kMicrosecond);

void frameOfSegments(benchmark::State& state) {
    frame(state, 0, 500);
}
BENCHMARK(frameOfSegments)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
