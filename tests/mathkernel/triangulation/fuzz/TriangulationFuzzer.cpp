// Drives the planar constrained triangulation with operations read from the
// input: points, constraint segments, cuts by lines and classification, at
// coordinates on a small grid, anywhere, or not finite, huge and tiny. After
// every operation the structure must pass the invariant checker of the
// triangulation tests (any failure it reports stops the run), and so must a
// copy of the final result.
#include "FuzzInput.h"
#include "TriangulationChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

using ovxtest::Tri;

// Turns a failure reported by the checker into the end of the run.
class StopOnFailure : public ::testing::EmptyTestEventListener {
    void OnTestPartResult(const ::testing::TestPartResult& result) override {
        if (!result.failed()) return;
        std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?", result.line_number(),
                     result.message());
        std::abort();
    }
};

bool start() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new StopOnFailure);
    return true;
}

constexpr int kBits = 39;
constexpr int kMaxOperations = 48;

// A coordinate: on a grid of sixteenths of the unit square most of the time
// (exact, so degenerate configurations are frequent), else anything.
double coordinate(ovxfuzz::InputReader& in) {
    const uint8_t selector = in.byte();
    switch (selector % 16) {
    case 0:
        return in.rawDouble();
    case 1:
        return (in.byte() - 128) * 1e-300;
    case 2:
        return (in.byte() - 128) * 1e300;
    case 3: {
        const double special[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::denorm_min(), 0.0, -0.0, 1e-13};
        return special[in.byte() % 8];
    }
    case 4:
        return (in.byte() / 255.0) * (1.0 + 1e-12 * (in.byte() - 128));  // near a grid point
    default:
        return (in.byte() % 33) / 32.0 - 0.25 + (selector / 16) * 1e-15;
    }
}

// The checker computes signed areas in double, which cannot judge a
// rectangle of any size and shape: a rectangle read from the input is
// triangulated all the same, watched by the sanitizers only.
bool checkable = true;

void check(const Tri& tri) {
    if (checkable) ovxtest::expectValid(tri);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = start();
    (void)started;
    ovxfuzz::InputReader in(data, size);
    Tri tri;
    tri.delaunay = in.byte() & 1;
    double box[4] = {-0.5, -0.5, 1.5, 1.5};
    checkable = in.byte() % 4 != 0;
    if (!checkable)
        for (double& b : box) b = coordinate(in);
    const int answer = Tri::initBoundingBox(kBits, &tri, box[0], box[1], box[2], box[3]);
    if (answer != 1) return 0;
    check(tri);

    int index = 0;
    for (int step = 0; step < kMaxOperations && !in.empty(); ++step) {
        const uint8_t operation = in.byte() % 6;
        switch (operation) {
        case 0:
        case 1: {
            const double x = coordinate(in), y = coordinate(in);
            Tri::Vertex* vertex = nullptr;
            Tri::insertPoint(&tri, x, y, &vertex, kBits);
            break;
        }
        case 2: {
            const double px = coordinate(in), py = coordinate(in), qx = coordinate(in), qy = coordinate(in);
            const int triple[3] = {index, index + 1, index};
            ++index;
            Tri::insertConstraint(&tri, px, py, qx, qy, in.byte() & 1 ? triple : nullptr, kBits);
            break;
        }
        case 3: {
            const double form[3] = {coordinate(in), coordinate(in), coordinate(in)};
            Tri::cutByHalfPlane(kBits, &tri, form);
            break;
        }
        case 4: {
            const double first[3] = {coordinate(in), coordinate(in), coordinate(in)};
            const double second[3] = {coordinate(in), coordinate(in), coordinate(in)};
            Tri::cutByFace(&tri, first, second, kBits);
            break;
        }
        case 5:
            Tri::classifyRegions(&tri);
            break;
        }
        check(tri);
    }
    Tri::classifyRegions(&tri);
    check(tri);
    Tri copy;
    if (Tri::copyFrom(&copy, &tri) == 1) check(copy);
    int count = 0;
    Tri::forEachTriangleRecord(
        &tri, [](const mk::TriangleRecord*, void* user) { return ++*static_cast<int*>(user) > 0; }, &count);
    return 0;
}
