// One frame's kernel work for the conics and quadrics of a scene: each
// object's subset is copied from its construction, clipped to the view box
// and discretized into a device that only counts what it receives. Also the
// pieces and time of one circle by radius, and the picks of a conic, of a
// quadric hit and of the cone outline fallback.
#include <benchmark/benchmark.h>
#include <ovxmk/MKConics.h>
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKQuadrics.h>
#include <ovxmk/MKSubsets.h>
#include <ovxmk/MKSurfaceSubsets.h>
#include <ovxmk/MKTransformations.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "conics/Conic3.h"
#include "library/Object.h"
#include "linear/Atlases.h"
#include "linear/Plane3.h"
#include "quadrics/Quadric3.h"

namespace {

using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::Quadric3;

// Each kernel setter called directly in this benchmark gets this one value, so the circles, cones
// and spheres are all built under the same setting.
constexpr int kBits = mk::kExportBits;

// Totals over the whole run, not per frame: nothing resets them between iterations, and each
// benchmark divides them by the iteration count at the end.
struct Counter {
    long commands = 0;
    long pieces = 0;
};

// Reaches its Counter through the device's user pointer, so the device must not outlive the
// counter. Nothing is stored or drawn, and the time measured is the kernel's work plus this tally.
unsigned char count(void* user, const MKGraphicCommand* command) {
    auto* counter = static_cast<Counter*>(user);
    ++counter->commands;
    // Only vertex commands with a positive second value add pieces; the others count as commands
    // alone. A vertex command whose second is 12 adds 1 command and 12 pieces.
    if (command->command == MK_GRAPHIC_VERTEX && command->second > 0) counter->pieces += command->second;
    return 1;
}

// The circle of radius r about (cx, cy, cz) in the plane with normal n.
bool setCircle(Conic3& conic, const double* c, const double* n, double r) {
    mk::LinearSystems::Plane3 plane;
    // The plane is n.x + d = 0 with d = -n.c, which puts the centre on it. For n = (0, 0, 1) and c
    // = (1, 2, 3), d is -3 and the plane is z = 3.
    const double coefficients[4] = {n[0], n[1], n[2], -(n[0] * c[0] + n[1] * c[1] + n[2] * c[2])};
    // A refused plane ends the call here with false, before conic is touched.
    if (!plane.setCoordinates(coefficients, kBits)) return false;
    // A unit vector of the plane.
    double u[3] = {n[1], -n[0], 0.0};
    // (n1, -n0, 0) is perpendicular to n but vanishes when n points along z. A large n[2]
    // therefore takes (1, 0, -n0/n2), also perpendicular to n, with a divisor above 0.9 in size.
    // The test is on the raw component, as n need not be a unit vector; when it fails, n[0] and
    // n[1] must not both be zero, or the length below is 0.
    if (std::fabs(n[2]) > 0.9) u[0] = 1.0, u[1] = 0.0, u[2] = -n[0] / n[2];
    // Dividing by the length puts the point exactly r from the centre. For n = (0.3, 0.4, 1), u is
    // (1, 0, -0.3) of length about 1.044, so with r = 1 and the centre at the origin the point is
    // about (0.958, 0, -0.287).
    const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    const double centre[4] = {c[0], c[1], c[2], 1.0};
    const double point[4] = {c[0] + r * u[0] / length, c[1] + r * u[1] / length, c[2] + r * u[2] / length,
                             1.0};
    return conic.setCircleOnPlane(plane, centre, point, kBits);
}

// A cone (apex finite) or cylinder (apex at infinity) over a circle of the
// plane z = h, bounded by that plane and a parallel one.
void setCone(Quadric3& quadric, const double* c, double r, const double* apex, double top) {
    // The quadric borrows its description from a circle: the base's three frame vectors become the
    // first three columns, its a, b and c the matching coefficients, and the apex fills the last
    // column. The base itself is temporary.
    Conic3 base;
    const double up[3] = {0.0, 0.0, 1.0};
    setCircle(base, c, up, r);
    for (int i = 0; i < 3; ++i) std::copy(base.frame[i], base.frame[i] + 4, quadric.column(i));
    std::copy(apex, apex + 4, quadric.column(3));
    quadric.coefficients[0] = base.a;
    quadric.coefficients[1] = base.b;
    quadric.coefficients[2] = base.c;
    quadric.kind = 2;
    // The last homogeneous coordinate of the apex tells the two shapes apart: nonzero is a cone,
    // marked bounded; zero is a cylinder, left unbounded here and given its two planes below.
    quadric.bounded = apex[3] != 0.0;
    quadric.update(kBits);
    if (apex[3] == 0.0) {
        // The planes z = c[2] and z = top, written after update so that these values are the ones
        // that stay. With c[2] = 0.2 and top = 1.2 the cylinder runs from z = 0.2 to z = 1.2. A
        // cone never reads top.
        const double p1[4] = {0, 0, 1, -c[2]}, p2[4] = {0, 0, 1, -top};
        std::copy(p1, p1 + 4, quadric.plane1);
        std::copy(p2, p2 + 4, quadric.plane2);
    }
}

// Holds 100 circles, 10 spheres, 5 cones and 5 cylinders. Index i means the same object in the
// object vector and its two subset vectors: one subset stays as constructed, the other is the
// frame's scratch copy. The scene owns the raw handles and frees them once in its destructor, so
// it must not be copied.
struct Scene {
    std::vector<sMKConic3*> conics;
    std::vector<sMKConicSubset3*> conicSubsets, conicWork;
    std::vector<sMKQuadric3*> quadrics;
    std::vector<sMKQuadricSubset3*> quadricSubsets, quadricWork;

    Scene() {
        // The seed is fixed, so runs built with the same standard library get the same scene and
        // their times can be compared.
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> coordinate(-1.5, 1.5);
        for (int i = 0; i < 100; ++i) {
            sMKConic3* conic = MKCreateConic3();
            const double c[3] = {coordinate(random), coordinate(random), coordinate(random)};
            // The shift by 2 keeps the z component between 0.5 and 3.5, so the normal can never be
            // the zero vector.
            double n[3] = {coordinate(random), coordinate(random), coordinate(random) + 2.0};
            setCircle(mk::checked<Conic3>(conic), c, n, 1.0);
            conics.push_back(conic);
            conicSubsets.push_back(MKCreateConicSubset3());
            conicWork.push_back(MKCreateConicSubset3());
        }
        for (int i = 0; i < 20; ++i) {
            sMKQuadric3* quadric = MKCreateQuadric3();
            Quadric3& q = mk::checked<Quadric3>(quadric);
            const double c[3] = {coordinate(random), coordinate(random), coordinate(random)};
            // Indices 0 to 9 are spheres of radius 0.5, 10 to 14 cones of height 1 and 15 to 19
            // cylinders of height 1.
            if (i < 10) {
                const double centre[4] = {c[0], c[1], c[2], 1.0};
                const double point[4] = {c[0] + 0.5, c[1], c[2], 1.0};
                q.setSphereByCentreAndPoint(centre, point, kBits);
            } else if (i < 15) {
                const double apex[4] = {c[0], c[1], c[2] + 1.0, 1.0};
                setCone(q, c, 0.5, apex, c[2] + 1.0);
            } else {
                // A last coordinate of 0 makes this a point at infinity along z, which sends
                // setCone into its cylinder branch.
                const double direction[4] = {0.0, 0.0, 1.0, 0.0};
                setCone(q, c, 0.5, direction, c[2] + 1.0);
            }
            quadrics.push_back(quadric);
            quadricSubsets.push_back(MKCreateQuadricSubset3());
            quadricWork.push_back(MKCreateQuadricSubset3());
        }
    }
    ~Scene() {
        for (auto* c : conics) MKDestroyConic3(c);
        for (auto* s : conicSubsets) MKDestroyConicSubset3(s);
        for (auto* s : conicWork) MKDestroyConicSubset3(s);
        for (auto* q : quadrics) MKDestroyQuadric3(q);
        for (auto* s : quadricSubsets) MKDestroyQuadricSubset3(s);
        for (auto* s : quadricWork) MKDestroyQuadricSubset3(s);
    }
};

void BM_ConicFrame(benchmark::State& state) {
    // The topologies are made before any kernel object and destroyed after the inner block has
    // closed, because the scene's destructor runs at that closing brace.
    mk::createTopologies();
    {
        Scene scene;
        sMKTransfo3* view = MKCreateTransfo3();
        // Scales x, y and z by 0.5 and leaves the last coordinate alone. Being diagonal, it reads
        // the same by rows or by columns.
        const double box[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1};
        MKSetTransfoDoubleMatrix3(box, view);
        Counter counter;
        MKGraphicDevice device{
            800,
            600,
            20.0,
            2.0,
            MK_GRAPHIC_ACCEPT_POINTS | MK_GRAPHIC_ACCEPT_LINES | MK_GRAPHIC_ACCEPT_TRIANGLES,
            &count,
            &counter};
        for (auto _ : state) {
            for (size_t i = 0; i < scene.conics.size(); ++i) {
                // The copy comes first because clipping works on the scratch subset. Without it,
                // each frame would clip what the previous frame had already clipped and measure a
                // different job.
                MKCopyConicSubset3(scene.conicSubsets[i], scene.conicWork[i]);
                MKClipConicSubset3(scene.conicWork[i], scene.conics[i], view);
                MKDiscretizeGraphicConic3(scene.conicWork[i], scene.conics[i], &device);
            }
            for (size_t i = 0; i < scene.quadrics.size(); ++i) {
                MKCopyQuadricSubset3(scene.quadricSubsets[i], scene.quadricWork[i]);
                MKClipQuadricSubset3(scene.quadricWork[i], scene.quadrics[i], view);
                MKDiscretizeGraphicQuadric3(scene.quadricWork[i], scene.quadrics[i], &device);
            }
        }
        // The totals cover all iterations, so dividing gives one frame's share. The maximum with 1
        // avoids dividing by zero when no iteration ran.
        state.counters["commands/frame"] =
            benchmark::Counter(static_cast<double>(counter.commands) /
                               static_cast<double>(std::max<int64_t>(state.iterations(), 1)));
        state.counters["pieces/frame"] =
            benchmark::Counter(static_cast<double>(counter.pieces) /
                               static_cast<double>(std::max<int64_t>(state.iterations(), 1)));
        MKDestroyTransfo3(view);
    }
    mk::destroyTopologies();
}
BENCHMARK(BM_ConicFrame)->Unit(benchmark::kMillisecond);

// One whole circle of a radius drawn without clipping.
void BM_CircleByRadius(benchmark::State& state) {
    mk::createTopologies();
    {
        // The argument is the exponent: the registered range -2, 0, 2, 4 gives radii 0.01, 1, 100
        // and 10000.
        const double radius = std::pow(10.0, static_cast<double>(state.range(0)));
        sMKConic3* conic = MKCreateConic3();
        const double c[3] = {0.0, 0.0, 0.0}, n[3] = {0.3, 0.4, 1.0};
        setCircle(mk::checked<Conic3>(conic), c, n, radius);
        sMKConicSubset3* subset = MKCreateConicSubset3();
        Counter counter;
        MKGraphicDevice device{800, 600, 20.0, 2.0, MK_GRAPHIC_ACCEPT_LINES, &count, &counter};
        for (auto _ : state) MKDiscretizeGraphicConic3(subset, conic, &device);
        state.counters["pieces"] =
            benchmark::Counter(static_cast<double>(counter.pieces) /
                               static_cast<double>(std::max<int64_t>(state.iterations(), 1)));
        MKDestroyConicSubset3(subset);
        MKDestroyConic3(conic);
    }
    mk::destroyTopologies();
}
BENCHMARK(BM_CircleByRadius)->DenseRange(-2, 4, 2)->Unit(benchmark::kMicrosecond);

void BM_ConicPick(benchmark::State& state) {
    mk::createTopologies();
    {
        sMKConic3* conic = MKCreateConic3();
        const double c[3] = {0.0, 0.0, 0.0}, n[3] = {0.0, 0.0, 1.0};
        setCircle(mk::checked<Conic3>(conic), c, n, 1.0);
        sMKConicParameter3* parameter = MKCreateConicParameter3();
        // The ray goes straight down and crosses the circle's plane at (2, 0.3, 0), about 2.02
        // from the centre, so it passes roughly 1.02 outside the unit circle.
        const double origin[3] = {2.0, 0.3, 5.0}, direction[3] = {0.0, 0.0, -1.0};
        for (auto _ : state) {
            // The ray is built anew for each pick, so nothing a pick might write into it carries
            // over to the next.
            MKPickRay ray{origin, direction, 1e300, 0.0};
            benchmark::DoNotOptimize(MKPickPointOnConic3(conic, &ray, parameter));
        }
        MKDestroyConicParameter3(parameter);
        MKDestroyConic3(conic);
    }
    mk::destroyTopologies();
}
BENCHMARK(BM_ConicPick)->Unit(benchmark::kMicrosecond);

// range 0: a sphere hit through its centre; 1: the outline fallback of a cone.
void BM_QuadricPick(benchmark::State& state) {
    mk::createTopologies();
    {
        sMKQuadric3* quadric = MKCreateQuadric3();
        Quadric3& q = mk::checked<Quadric3>(quadric);
        double origin[3] = {11.0, 2.0, 3.0};
        const double direction[3] = {-1.0, 0.0, 0.0};
        if (state.range(0) == 0) {
            // The sphere has centre (1, 2, 3) and radius 2. The ray starts at x = 11 and runs
            // towards -x, so it meets the surface at x = 3 and x = -1, at distances 8 and 12.
            const double centre[4] = {1, 2, 3, 1}, point[4] = {1, 2, 5, 1};
            q.setSphereByCentreAndPoint(centre, point, kBits);
        } else {
            const double c[3] = {0.0, 0.0, 0.0}, apex[4] = {0.0, 0.0, 1.0, 1.0};
            // The base is the unit circle in z = 0 and the apex is at height 1. The ray runs in
            // that same plane along y = 2, twice the radius from the axis, so it misses the
            // surface and only the outline can answer.
            setCone(q, c, 1.0, apex, 1.0);
            origin[1] = 2.0;
            origin[2] = 0.0;
        }
        sMKQuadricParameter3* parameter = MKCreateQuadricParameter3();
        long hits = 0;
        for (auto _ : state) {
            MKPickRay ray{origin, direction, 1e300, 1e300};
            hits += MKPickPointOnQuadric3(quadric, &ray, parameter);
        }
        // kAvgIterations divides the sum by the iterations, so the counter shows the average
        // return value of a pick.
        state.counters["hits"] =
            benchmark::Counter(static_cast<double>(hits), benchmark::Counter::kAvgIterations);
        MKDestroyQuadricParameter3(parameter);
        MKDestroyQuadric3(quadric);
    }
    mk::destroyTopologies();
}
BENCHMARK(BM_QuadricPick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
