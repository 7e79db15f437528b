// Time per call of the images under a transformation (points, lines,
// planes, a circle, a sphere, a cone and a net of 100 faces) and of the
// inversions of a point, a circle and a sphere.
#include <benchmark/benchmark.h>
#include <ovxmk/MKImages.h>

#include "conics/Conic3.h"
#include "library/Object.h"
#include "linear/Atlases.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "nets/Net.h"
#include "quadrics/Quadric3.h"
#include "reals/Scalar.h"
#include "transformations/ProjectiveTransformation3.h"

namespace {

using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;
using mk::Nets::Net;
using mk::ProjectiveTransformations::ProjectiveTransformation3;
using mk::QuadraticSystems::Conic3;
using mk::QuadraticSystems::Quadric3;

// Shared by all the direct kernel setters below, so every source object is built under the same
// setting.
constexpr int kBits = mk::kExportBits;

// Lets an object on the stack be passed to the exported functions without a create and destroy
// pair. The cast checks nothing: Handle must be the exported type that belongs to the object, and
// the object must outlive the use of the pointer.
template <class Handle>
Handle* handle(mk::Object& object) {
    return reinterpret_cast<Handle*>(&object);
}

// Ties the topologies to a scope. The one instance in main spans the whole run, which is why the
// benchmarks here do not create them themselves.
struct Topologies {
    Topologies() { mk::createTopologies(); }
    ~Topologies() { mk::destroyTopologies(); }
};

// A turn about z by a quarter, a dilation by 2 and a shift: a similitude.
ProjectiveTransformation3 similitude() {
    ProjectiveTransformation3 t;
    // Written row by row: x' = -2y + 1, y' = 2x + 2, z' = 2z + 3. The point (1, 2, 3) goes to (-3,
    // 4, 9).
    const double rows[16] = {0, -2, 0, 1, 2, 0, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) t.at(i / 4, i % 4) = rows[i];
    return t;
}

Point3 point(double x, double y, double z) {
    Point3 p;
    const double c[4] = {x, y, z, 1.0};
    p.setNormalized(c, kBits);
    return p;
}

// The circle of radius 1 about (3, 0, 1) in the plane z = 1; the radius follows from the point (4,
// 0, 1) on it.
Conic3 circle() {
    Conic3 c;
    Plane3 plane;
    const double n[4] = {0, 0, 1, -1};
    plane.setCoordinates(n, kBits);
    const double centre[4] = {3, 0, 1, 1}, on[4] = {4, 0, 1, 1};
    c.setCircleOnPlane(plane, centre, on, kBits);
    return c;
}

// Centre (3, 1, 2) and radius 1, the distance to the point (3, 1, 3).
Quadric3 sphere() {
    Quadric3 q;
    const double c[4] = {3, 1, 2, 1}, p[4] = {3, 1, 3, 1};
    q.setSphereByCentreAndPoint(c, p, kBits);
    return q;
}

// Stands on circle() with its apex at (3, 0, 4), 3 above the base plane. The base's frame and the
// apex fill the four columns, and update runs last, once columns, coefficients, kind and bounded
// are all set.
Quadric3 cone() {
    Quadric3 q;
    Conic3 base = circle();
    for (int i = 0; i < 3; ++i) std::copy(base.frame[i], base.frame[i] + 4, q.column(i));
    const double apex[4] = {3, 0, 4, 1};
    std::copy(apex, apex + 4, q.column(3));
    q.coefficients[0] = base.a;
    q.coefficients[1] = base.b;
    q.coefficients[2] = base.c;
    q.kind = 2;
    q.bounded = true;
    q.update(kBits);
    return q;
}

// One timing loop for all five kinds of object. The exported function is a template argument, so
// the loop calls it directly and not through a pointer held at run time.
template <class V, int (*Image)(sMKTransfo3*, typename V::Handle*, typename V::Handle*)>
void imageLoop(benchmark::State& state, V& source) {
    ProjectiveTransformation3 t = similitude();
    // Starting from a copy gives a result of the right type and keeps it apart from the source, so
    // every iteration transforms the same input.
    auto result = source.value;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Image(handle<sMKTransfo3>(t), source.handle(), handle<typename V::Handle>(result)));
    }
}

// Pairs a kernel type with its exported handle type, the two things imageLoop needs to know about
// its source.
template <class T, class H>
struct Value {
    using Handle = H;
    T value;
    // The leading :: is needed because this member hides the free function of the same name.
    H* handle() { return ::handle<H>(value); }
};

void BM_PointImage(benchmark::State& state) {
    Value<Point3, sMKPoint3> p{point(1, 2, 3)};
    imageLoop<decltype(p), MKGetPointImage3>(state, p);
}
BENCHMARK(BM_PointImage);

void BM_LineImage(benchmark::State& state) {
    Value<Line3, sMKLine3> l;
    const double a[4] = {1, 2, 3, 1}, b[4] = {0, 1, 5, 1};
    l.value.setByTwoPoints(a, b, kBits);
    imageLoop<decltype(l), MKGetLineImage3>(state, l);
}
BENCHMARK(BM_LineImage);

void BM_PlaneImage(benchmark::State& state) {
    Value<Plane3, sMKPlane3> p;
    const double n[4] = {1, 2, 3, 4};
    // The plane x + 2y + 3z + 4 = 0.
    p.value.setCoordinates(n, kBits);
    imageLoop<decltype(p), MKGetPlaneImage3>(state, p);
}
BENCHMARK(BM_PlaneImage);

void BM_CircleImage(benchmark::State& state) {
    Value<Conic3, sMKConic3> c{circle()};
    imageLoop<decltype(c), MKGetConicImage3>(state, c);
}
BENCHMARK(BM_CircleImage);

void BM_SphereImage(benchmark::State& state) {
    Value<Quadric3, sMKQuadric3> q{sphere()};
    imageLoop<decltype(q), MKGetQuadricImage3>(state, q);
}
BENCHMARK(BM_SphereImage);

void BM_ConeImage(benchmark::State& state) {
    Value<Quadric3, sMKQuadric3> q{cone()};
    imageLoop<decltype(q), MKGetQuadricImage3>(state, q);
}
BENCHMARK(BM_ConeImage);

// 100 square faces side by side, moved in place by the similitude and its
// inverse in turn (two images per iteration are counted as two).
void BM_NetImage100(benchmark::State& state) {
    Net net;
    for (int i = 0; i < 100; ++i) {
        mk::Nets::Face& face = net.appendNewFace();
        face.setRegularPolygon(1.0, 4, 1);
        // Each face is shifted by its index along x, and the position is set before placeVertices
        // is called.
        face.placement.position[0] = i;
        face.placeVertices();
    }
    net.storedVolume = 1.0;
    ProjectiveTransformation3 forward = similitude(), back;
    // The inverse of similitude(): x = 0.5y' - 1, y = -0.5x' + 0.5, z = 0.5z' - 1.5, which takes
    // (-3, 4, 9) back to (1, 2, 3). Since the net is its own target, going forward alone would
    // double its size at each step until the numbers overflowed.
    const double rows[16] = {0, 0.5, 0, -1, -0.5, 0, 0, 0.5, 0, 0, 0.5, -1.5, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) back.at(i / 4, i % 4) = rows[i];
    sMKNet3* h = handle<sMKNet3>(net);
    for (auto _ : state) {
        benchmark::DoNotOptimize(MKGetNetImage3(handle<sMKTransfo3>(forward), h, h));
        benchmark::DoNotOptimize(MKGetNetImage3(handle<sMKTransfo3>(back), h, h));
    }
    // This makes the item rate count single images; the time column still covers a pair.
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_NetImage100);

// Owns the centre and power that the three inversion benchmarks share. The handles from c() and
// k() point into this struct, so it must outlive the loop.
struct Inversion {
    Point3 centre = point(0.5, -1, 0.25);
    mk::Scalar<double> power{2.0};
    sMKPoint3* c() { return handle<sMKPoint3>(centre); }
    sMKReal* k() { return handle<sMKReal>(power); }
};

void BM_PointInversion(benchmark::State& state) {
    Inversion inv;
    Point3 p = point(1, 2, 3), r;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MKGetPointImageByInversion3(inv.c(), inv.k(), handle<sMKPoint3>(p), handle<sMKPoint3>(r)));
}
BENCHMARK(BM_PointInversion);

void BM_CircleInversion(benchmark::State& state) {
    Inversion inv;
    // The centre of inversion has z = 0.25 and the circle lies in z = 1, so the circle does not
    // pass through it and its image is a circle, not a line.
    Conic3 c = circle(), r;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MKGetCircleImageByInversion3(inv.c(), inv.k(), handle<sMKConic3>(c), handle<sMKConic3>(r)));
}
BENCHMARK(BM_CircleInversion);

void BM_SphereInversion(benchmark::State& state) {
    Inversion inv;
    // The centre of inversion is about 3.65 from the sphere's centre, well off its surface of
    // radius 1, so the image is a sphere and not a plane.
    Quadric3 s = sphere(), r;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MKGetSphereImageByInversion3(inv.c(), inv.k(), handle<sMKQuadric3>(s), handle<sMKQuadric3>(r)));
}
BENCHMARK(BM_SphereInversion);

}  // namespace

// Spelled out in place of BENCHMARK_MAIN so that the topologies exist before the first benchmark
// and go only after the last.
int main(int argc, char** argv) {
    Topologies topologies;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
