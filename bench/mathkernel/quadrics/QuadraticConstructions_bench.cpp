// Time per call of the conic and quadric constructions, intersections and
// measures the geometry module runs on every update of a construction: the
// circle through three points, the conic through five coplanar points, the
// sphere through four points, a line against a conic and a sphere, the
// circle of two spheres, an arc's length and its relative position, and the
// lateral area of an oblique cone with its piece count.
#include <benchmark/benchmark.h>
#include <ovxmk/MKConics.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKQuadrics.h>
#include <ovxmk/MKReals.h>
#include <ovxmk/MKSubsets.h>

#include <cmath>
#include <vector>

#include "conics/ConicArcs.h"
#include "conics/ConicRenderers.h"
#include "linear/Atlases.h"
#include "quadrics/Quadric3.h"

namespace {

// The handles of one benchmark, destroyed at its end.
struct Points {
    std::vector<sMKPoint3*> handles;
    // The returned pointer is borrowed: the list owns the point, so callers must not destroy it.
    // With the default w = 1 the homogeneous coordinates are simply x, y and z.
    sMKPoint3* add(double x, double y, double z, double w = 1.0) {
        sMKPoint3* p = MKCreatePoint3();
        const double c[4] = {x, y, z, w};
        MKSetPointDoubleCoordinates3(c, p);
        handles.push_back(p);
        return p;
    }
    ~Points() {
        for (sMKPoint3* p : handles) MKDestroyPoint3(p);
    }
};

// Declared first in each benchmark so that it is destroyed last, after Points or QuarterArc have
// released their kernel objects. The library may call a benchmark function several times while it
// looks for an iteration count, and each call then creates and destroys the topologies again.
struct Topologies {
    Topologies() { mk::createTopologies(); }
    ~Topologies() { mk::destroyTopologies(); }
};

void CircleByThreePoints(benchmark::State& state) {
    Topologies topologies;
    Points p;
    // The points are not on one line, so they fix a circle. Their plane is 2x + y + 4z = 2,
    // parallel to no coordinate plane.
    sMKPoint3 *a = p.add(1, 0, 0), *b = p.add(0, 2, 0), *c = p.add(-1, 0, 1);
    sMKConic3* conic = MKCreateConic3();
    for (auto _ : state) benchmark::DoNotOptimize(MKGetCircleByThreePoints3(a, b, c, conic));
    MKDestroyConic3(conic);
}
BENCHMARK(CircleByThreePoints);

void ConicByFiveCoplanarPoints(benchmark::State& state) {
    Topologies topologies;
    Points p;
    std::vector<sMKPoint3*> q;
    // The points lie on the ellipse x^2/4 + y^2 = 1 in the plane z = 0.5; s = 0.1, for instance,
    // gives about (1.99, 0.10, 0.5). The angles are distinct within one turn, so the five points
    // are distinct too and determine the conic.
    for (double s : {0.1, 1.3, 2.2, 3.9, 5.1}) q.push_back(p.add(2 * std::cos(s), std::sin(s), 0.5));
    sMKConic3* conic = MKCreateConic3();
    for (auto _ : state)
        benchmark::DoNotOptimize(MKGetConicByFiveCoplanarPoints3(q[0], q[1], q[2], q[3], q[4], conic));
    MKDestroyConic3(conic);
}
BENCHMARK(ConicByFiveCoplanarPoints);

void SphereByFourPoints(benchmark::State& state) {
    Topologies topologies;
    Points p;
    // All four points are at distance 2 from (1, 0, 0), the centre of the sphere, and they are not
    // coplanar.
    sMKPoint3 *a = p.add(3, 0, 0), *b = p.add(1, 2, 0), *c = p.add(1, 0, 2), *d = p.add(-1, 0, 0);
    sMKQuadric3* sphere = MKCreateQuadric3();
    for (auto _ : state) benchmark::DoNotOptimize(MKGetSphereByFourPoints3(a, b, c, d, sphere));
    MKDestroyQuadric3(sphere);
}
BENCHMARK(SphereByFourPoints);

void PointsByLineAndConic(benchmark::State& state) {
    Topologies topologies;
    Points p;
    sMKPoint3 *a = p.add(1, 0, 0), *b = p.add(0, 1, 0), *c = p.add(-1, 0, 0);
    // The line y = 0.25 + x/60 passes well inside the unit circle, so there are two real
    // intersections, near x = 0.97 and x = -0.97. The points x and y are there to receive them.
    sMKPoint3 *e = p.add(-3, 0.2, 0), *f = p.add(3, 0.3, 0), *x = p.add(0, 0, 0), *y = p.add(0, 0, 0);
    sMKConic3* conic = MKCreateConic3();
    sMKLine3* line = MKCreateLine3();
    MKGetCircleByThreePoints3(a, b, c, conic);
    MKGetLineByTwoPoints3(e, f, line);
    for (auto _ : state) benchmark::DoNotOptimize(MKGetPointsByLineAndConic3(line, conic, x, y));
    MKDestroyLine3(line);
    MKDestroyConic3(conic);
}
BENCHMARK(PointsByLineAndConic);

void PointsByLineAndQuadric(benchmark::State& state) {
    Topologies topologies;
    Points p;
    // The sphere has centre (1, 2, 3) and radius 2. At x = 1 the line is at y = 2.3, only 0.3 from
    // the centre, so it cuts the sphere twice.
    sMKPoint3 *c = p.add(1, 2, 3), *s = p.add(1, 2, 5), *e = p.add(-5, 2, 3), *f = p.add(5, 2.5, 3);
    sMKPoint3 *x = p.add(0, 0, 0), *y = p.add(0, 0, 0);
    sMKQuadric3* sphere = MKCreateQuadric3();
    sMKLine3* line = MKCreateLine3();
    MKGetSphereByCenterAndPoint3(c, s, sphere);
    MKGetLineByTwoPoints3(e, f, line);
    for (auto _ : state) benchmark::DoNotOptimize(MKGetPointsByLineAndQuadric3(line, sphere, x, y));
    MKDestroyLine3(line);
    MKDestroyQuadric3(sphere);
}
BENCHMARK(PointsByLineAndQuadric);

void CircleByTwoSpheres(benchmark::State& state) {
    Topologies topologies;
    Points p;
    // Two unit spheres with centres 1 apart meet in a real circle: it lies in the plane x = 0.5
    // and has radius sqrt(0.75), about 0.866.
    sMKPoint3 *c1 = p.add(0, 0, 0), *s1 = p.add(0, 0, 1), *c2 = p.add(1, 0, 0), *s2 = p.add(1, 0, 1);
    sMKQuadric3* first = MKCreateQuadric3();
    sMKQuadric3* second = MKCreateQuadric3();
    sMKConic3* conic = MKCreateConic3();
    MKGetSphereByCenterAndPoint3(c1, s1, first);
    MKGetSphereByCenterAndPoint3(c2, s2, second);
    for (auto _ : state) benchmark::DoNotOptimize(MKGetCircleByTwoSpheres3(first, second, conic));
    MKDestroyConic3(conic);
    MKDestroyQuadric3(second);
    MKDestroyQuadric3(first);
}
BENCHMARK(CircleByTwoSpheres);

// The arc of the unit circle from (1, 0, 0) to (0, 1, 0) through 45 degrees.
struct QuarterArc {
    // Owns the defining points and any that a benchmark adds later. As a member it outlives the
    // destructor's body, so the arc and the conic go before the points.
    Points p;
    sMKConic3* conic = MKCreateConic3();
    sMKConicSubset3* arc = MKCreateConicSubset3();
    QuarterArc() {
        // The third point selects the short one of the two arcs between the end points, of length
        // pi/2. The order in which the three add calls run is unspecified, but that changes only
        // the order of the handles in the list.
        MKGetCircleArcByThreePoints3(p.add(1, 0, 0), p.add(0, 1, 0), p.add(std::sqrt(0.5), std::sqrt(0.5), 0),
                                     nullptr, conic, arc);
    }
    ~QuarterArc() {
        MKDestroyConicSubset3(arc);
        MKDestroyConic3(conic);
    }
};

void LengthOfConicArc(benchmark::State& state) {
    Topologies topologies;
    QuarterArc quarter;
    sMKReal* length = MKCreateReal();
    for (auto _ : state) benchmark::DoNotOptimize(MKGetLengthOfConicArc3(quarter.conic, quarter.arc, length));
    MKDestroyReal(length);
}
BENCHMARK(LengthOfConicArc);

void ParameterFromCircleArcPoint(benchmark::State& state) {
    Topologies topologies;
    QuarterArc quarter;
    // The angle 0.3 is below pi/2, so the point is on the arc, about 19 percent of the way from
    // its start. The arc's own list owns it, hence no destroy call here.
    sMKPoint3* point = quarter.p.add(std::cos(0.3), std::sin(0.3), 0);
    sMKCircleArcParameter3* s = MKCreateCircleArcParameter3();
    for (auto _ : state)
        benchmark::DoNotOptimize(MKGetParameterFromCircleArcPoint3(quarter.conic, quarter.arc, point, s));
    MKDestroyCircleArcParameter3(s);
}
BENCHMARK(ParameterFromCircleArcPoint);

// The cone from the unit circle of the plane z = 0 to (1, 0, 3).
void AreaOfObliqueCone(benchmark::State& state) {
    Topologies topologies;
    Points p;
    sMKConic3* base = MKCreateConic3();
    sMKQuadric3* cone = MKCreateQuadric3();
    sMKReal* area = MKCreateReal();
    // The apex stands above the rim point (1, 0, 0) and not above the centre. The slant therefore
    // varies from 3 at that point to sqrt(13), about 3.61, at (-1, 0, 0), and the simple formula
    // for a right cone does not apply.
    MKGetCircleByThreePoints3(p.add(1, 0, 0), p.add(0, 1, 0), p.add(-1, 0, 0), base);
    MKGetConeByConicAndPoint3(base, p.add(1, 0, 3), cone);
    for (auto _ : state) benchmark::DoNotOptimize(MKGetAreaOfQuadric3(cone, area));
    // The pieces the area sums over, counted once outside the timing.
    mk::QuadraticSystems::Conic3 conic;
    mk::checked<mk::QuadraticSystems::Quadric3>(cone).baseConic(conic, mk::kExportBits);
    // The processor below is given this record's address, so the record has to be declared before
    // it and stay alive as long.
    const auto record = conic.chartRecord(true);
    mk::QuadraticSystems::ConicArcProcessor pieces(&record, mk::kExportBits);
    // Both charts feed the same processor over -1 to 1, so the count taken afterwards covers the
    // two together.
    for (int chart = 0; chart < 2; ++chart)
        mk::QuadraticSystems::subdivideConicArc(chart, record, -1.0, 1.0, pieces, 20, mk::kExportBits);
    state.counters["pieces"] = pieces.count();
    MKDestroyReal(area);
    MKDestroyQuadric3(cone);
    MKDestroyConic3(base);
}
BENCHMARK(AreaOfObliqueCone)->Unit(benchmark::kMillisecond);

}  // namespace

// The generated main knows nothing of the kernel, which is why each benchmark above sets up its
// own topologies.
BENCHMARK_MAIN();
