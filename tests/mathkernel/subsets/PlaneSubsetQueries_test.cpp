// Queries of plane subsets: containment, vertices and edges by index,
// nearest vertex and edge, areas and boundary lengths, projection of
// parameters, copies.
#include <climits>
#include <cmath>
#include <limits>

#include "PlaneSubsetFixtures.h"
#include "linear/Parameters.h"
#include "linear/Plane3.h"
#include "subsets/PolygonalSurfaceSubset.h"

namespace planesubsetqueries_test {

namespace {

using namespace planetest;

// These tests drive the C entry points through owning handles and compare the integer answer
// first, then whatever was written to the outputs. Where a check needs the region itself, such as
// its vertex list, its area or its boundary length, mk::checked turns the handle into the class
// behind it. Most cases start from the unit square, whose vertices 0 to 3 are (0, 0), (1, 0), (1,
// 1) and (0, 1), so expected indices can be read off by hand. The base fixture creates the
// topologies once, before the first test builds a subset.
class PlaneSubsetQueries : public PlaneSubsetTest {};

// Gives an empty vector unless the call answers 1. closeTo compares sizes before coordinates, so a
// missing vertex shows up as a failed comparison instead of an out-of-range read.
std::vector<double> vertexAt(const Polygon& polygon, int index) {
    Point3 vertex(MKCreatePoint3());
    if (MKGetSubplaneVertex3(polygon.plane.get(), polygon.subset.get(), index, vertex.get()) != 1) return {};
    return affine(coords(vertex.get()));
}

TEST_F(PlaneSubsetQueries, NewAndRefilledSubsetsHoldEveryParameter) {
    Plane3 plane = plane3(0, 0, 1, 0);
    PlaneSubset3 subset = planeSubset();
    PlaneParameter3 parameter(MKCreatePlaneParameter3());
    // Parameters of every chart, the chart borders included.
    const double reps[][3] = {{0, 0, 1},    {1, 0, 0},   {0, 1, 0},     {1, 1, 1},
                              {-1, 1, 0.5}, {1, -1, -1}, {0.3, -0.2, 1}};
    for (const auto& r : reps) {
        const double values[3] = {r[0], r[1], r[2]};
        // The reference reaches into the handle's own object, so the three weights written below
        // are the ones the query reads. Writing them directly allows weights such as {1, 0, 0},
        // with a last weight of zero, without needing a point of the plane.
        auto& rep = mk::checked<mk::LinearSystems::PointOnPlaneRep>(parameter.get());
        rep.r0 = values[0];
        rep.r1 = values[1];
        rep.r2 = values[2];
        EXPECT_EQ(MKIsParameterInPlaneSubset3(parameter.get(), plane.get(), subset.get()), 1)
            << r[0] << ", " << r[1] << ", " << r[2];
    }

    // Set to full keeps a polygon's vertex list.
    Polygon square(unitSquare());
    ASSERT_EQ(square.kind, 4);
    // Shows that the region is really bounded before the refill.
    EXPECT_EQ(contains(square.plane.get(), square.subset.get(), {3, 3, 0}), 0);
    // Only the region is replaced. The four vertices stay, so the count and vertex 2 must read the
    // same afterwards.
    EXPECT_EQ(MKSetToFullPlaneSubset3(square.subset.get()), 0);
    const auto& region = mk::checked<mk::PolygonalSurfaceSubset>(square.subset.get());
    EXPECT_EQ(region.vertices.count(), 4);
    EXPECT_TRUE(closeTo(vertexAt(square, 2), (std::vector<double>{1, 1, 0})));
    // A handle of another kind is recognised at run time and answered with -1.
    EXPECT_EQ(MKSetToFullPlaneSubset3(reinterpret_cast<sMKPlaneSubset3*>(plane.get())), -1);
}

TEST_F(PlaneSubsetQueries, PolygonVertexIndexWrapsWithATrueModulo) {
    Polygon square(unitSquare());
    ASSERT_EQ(square.kind, 4);
    const std::vector<double> v1 = {1, 0, 0};
    // All five indices are 1 modulo 4: 5 = 4 + 1, -3 = -4 + 1, -7 = -8 + 1 and 401 = 400 + 1. The
    // C++ remainder keeps the sign of the dividend, so -3 % 4 is -3 and needs 4 added to become a
    // valid index.
    for (int index : {1, 5, -3, -7, 401}) EXPECT_TRUE(closeTo(vertexAt(square, index), v1)) << index;
    // INT_MIN = -2^31 is 0 modulo 4, INT_MAX = 2^31 - 1 is 3.
    EXPECT_TRUE(closeTo(vertexAt(square, INT_MIN), (std::vector<double>{0, 0, 0})));
    EXPECT_TRUE(closeTo(vertexAt(square, INT_MAX), (std::vector<double>{0, 1, 0})));
    // -1 % 4 is -1 in C++, which wraps to 3, the last vertex.
    EXPECT_TRUE(closeTo(vertexAt(square, -1), (std::vector<double>{0, 1, 0})));

    // A subset without vertices has none at any index.
    Plane3 plane = plane3(0, 0, 1, 0);
    PlaneSubset3 empty = planeSubset();
    Point3 out(MKCreatePoint3());
    // With a count of zero there is nothing to take a modulo by, so the answer must be 0 before
    // any wrapping is done.
    EXPECT_EQ(MKGetSubplaneVertex3(plane.get(), empty.get(), 0, out.get()), 0);
    EXPECT_EQ(MKGetSubplaneVertex3(plane.get(), empty.get(), -1, out.get()), 0);
}

TEST_F(PlaneSubsetQueries, EdgesByIndex) {
    Polygon square(unitSquare());
    Line3 line(MKCreateLine3());
    LineSubset3 segment = lineSubset3();
    // The answer tells the cases apart: 2 for an edge with distinct end points, 1 when they
    // coincide, 0 for an index out of range.
    EXPECT_EQ(MKGetSubplaneEdge3(square.plane.get(), square.subset.get(), 3, line.get(), segment.get()), 2);
    // Edge 3 runs from (0, 1, 0) back to (0, 0, 0): on the y-axis.
    Point3 onEdge = point3(0, 0.5, 0), offEdge = point3(0.5, 0.5, 0);
    EXPECT_EQ(MKIsPointOnLine3(onEdge.get(), line.get()), 1);
    EXPECT_EQ(MKIsPointOnLine3(offEdge.get(), line.get()), 0);
    // Unlike vertex indices, edge indices do not wrap: -1 and 4 are refused, although as vertex
    // indices they would mean 3 and 0.
    for (int index : {-1, 4, INT_MIN})
        EXPECT_EQ(
            MKGetSubplaneEdge3(square.plane.get(), square.subset.get(), index, line.get(), segment.get()), 0)
            << index;
    // Two equal consecutive points give an edge of equal end points.
    Polygon repeated({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_NE(repeated.kind, 0);
    // Edge 1 joins points 1 and 2, both (1, 0, 0). The repeated point is therefore kept as a
    // vertex of its own, and later indices do not shift.
    EXPECT_EQ(MKGetSubplaneEdge3(repeated.plane.get(), repeated.subset.get(), 1, line.get(), segment.get()),
              1);
}

TEST_F(PlaneSubsetQueries, NearestVertexAndEdge) {
    Polygon square(unitSquare());
    sMKPlane3* plane = square.plane.get();
    sMKPlaneSubset3* subset = square.subset.get();
    // A value no query can produce, so an output left unwritten is noticed.
    int index = 99;
    Point3 nearTwo = point3(1.2, 0.9, 0), nearThree = point3(-0.1, 1.4, 0), nearZero = point3(0.1, -0.2, 0),
           centre = point3(0.5, 0.5, 0);
    // (1.2, 0.9) is about 0.22 from vertex 2 at (1, 1) and about 0.92 from vertex 1 at (1, 0).
    EXPECT_EQ(MKGetNearestSubplaneVertex3(plane, subset, nearTwo.get(), &index), 1);
    EXPECT_EQ(index, 2);
    // A point off the plane is seen through the plane's weights.
    Point3 above = point3(0.1, 0.9, 7);
    EXPECT_EQ(MKGetNearestSubplaneVertex3(plane, subset, above.get(), &index), 1);
    EXPECT_EQ(index, 3);
    // Equal distances: the first vertex wins.
    EXPECT_EQ(MKGetNearestSubplaneVertex3(plane, subset, centre.get(), &index), 1);
    EXPECT_EQ(index, 0);
    // The index output is required: null is an error, -1, not a search without a result.
    EXPECT_EQ(MKGetNearestSubplaneVertex3(plane, subset, centre.get(), nullptr), -1);

    // The nearest vertices of the two points are 3 and 0, which the closing edge 3 joins. Taking
    // the smaller vertex number as the edge index would wrongly give 0.
    EXPECT_EQ(MKGetNearestSubplaneEdge3(plane, subset, nearThree.get(), nearZero.get(), &index), 1);
    EXPECT_EQ(index, 3);
    // Swapping the points must not change the edge.
    EXPECT_EQ(MKGetNearestSubplaneEdge3(plane, subset, nearZero.get(), nearThree.get(), &index), 1);
    EXPECT_EQ(index, 3);
    EXPECT_EQ(MKGetNearestSubplaneEdge3(plane, subset, nearTwo.get(), nearThree.get(), &index), 1);
    EXPECT_EQ(index, 2);
    index = 99;
    // The nearest vertices are 0 and 2, opposite corners with no edge between them. The answer is
    // 0 and the index is overwritten with -1, so callers cannot mistake an old value for a result.
    EXPECT_EQ(MKGetNearestSubplaneEdge3(plane, subset, nearZero.get(), nearTwo.get(), &index), 0);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(MKGetNearestSubplaneEdge3(plane, subset, nearZero.get(), nearTwo.get(), nullptr), -1);

    // A sector has no polygon vertices.
    Plane3 sectorPlane(MKCreatePlane3());
    PlaneSubset3 sector = planeSubset();
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0), c = point3(0, 1, 0);
    ASSERT_EQ(MKGetSectorByThreePoints3(a.get(), b.get(), c.get(), sectorPlane.get(), sector.get()), 2);
    // Having no vertices is an ordinary answer of 0, not the -1 of a bad argument.
    EXPECT_EQ(MKGetNearestSubplaneVertex3(sectorPlane.get(), sector.get(), b.get(), &index), 0);
    EXPECT_EQ(MKGetNearestSubplaneEdge3(sectorPlane.get(), sector.get(), a.get(), b.get(), &index), 0);
}

// A surface whose points are the plane z = 0 in chart 2, and that fails or
// answers points at infinity elsewhere.
class TestSurface final : public mk::Surface {
public:
    // Each mode leads to a different answer of the area and length computations: 1 for kPlane, -1
    // for kFailing and 0 for kAtInfinity.
    enum Mode { kPlane, kFailing, kAtInfinity };
    explicit TestSurface(Mode mode) : mode_(mode) {}
    // Sharing the plane's topology lets a region built on a real plane be measured on this
    // surface.
    const mk::SurfaceTopology* topology() const override { return mk::planeTopology(); }
    bool isValidChart(int chart) const override { return chart >= 0 && chart <= 2; }
    // The chart is ignored and (u, v, 0, w) is returned everywhere. At infinity w is 0 but the
    // result is still true, so the caller has to notice the zero weight itself; that is what
    // separates answer 0 from answer -1.
    bool pointFromParameter(int chart, const double* u, const double* v, double* point,
                            int bits) const override {
        if (mode_ == kFailing) return false;
        point[0] = *u;
        point[1] = *v;
        point[2] = 0.0;
        point[3] = mode_ == kAtInfinity ? 0.0 : 1.0;
        return true;
    }
    // Only the point is filled in; planar stays as the caller left it.
    bool pointAndPlaneCoordinates(int chart, const double* u, const double* v, double* point, double* planar,
                                  int bits) const override {
        return pointFromParameter(chart, u, v, point, bits);
    }
    bool parameterFromPoint(const double*, int*, double*, double*, int) const override { return false; }

private:
    Mode mode_;
};

TEST_F(PlaneSubsetQueries, AreaAndBoundaryLength) {
    Polygon square(unitSquare());
    const auto& region = mk::checked<mk::PolygonalSurfaceSubset>(square.subset.get());
    const auto& plane = mk::checked<mk::LinearSystems::Plane3>(square.plane.get());
    double area = -1.0, length = -1.0;
    EXPECT_EQ(region.computeArea(plane, &area), 1);
    EXPECT_NEAR(area, 1.0, 1e-12);
    EXPECT_EQ(region.computeLength(plane, &length), 1);
    EXPECT_NEAR(length, 4.0, 1e-12);

    // A pentagram's region is its five points (the central pentagon is
    // outside): the star's area less the pentagon's, and a boundary made of
    // the five whole chords.
    RegularPolygon star(5, 2);
    const auto& starRegion = mk::checked<mk::PolygonalSurfaceSubset>(star.subset.get());
    const auto& starPlane = mk::checked<mk::LinearSystems::Plane3>(star.plane.get());
    // With circumradius 1 this is cos 72° / cos 36°, about 0.382.
    const double inner = std::cos(2 * M_PI / 5) / std::cos(M_PI / 5);  // pentagon's radius
    // Ten triangles from the centre, each with sides 1 and inner enclosing 36°, about 1.123 in
    // total.
    const double starArea = 10 * 0.5 * inner * std::sin(M_PI / 5);
    // Five triangles with two sides inner enclosing 72°, about 0.347 in total, which leaves about
    // 0.776 for the five points.
    const double pentagonArea = 5 * 0.5 * inner * inner * std::sin(2 * M_PI / 5);
    EXPECT_EQ(starRegion.computeArea(starPlane, &area), 1);
    EXPECT_NEAR(area, starArea - pentagonArea, 1e-9);
    EXPECT_EQ(starRegion.computeLength(starPlane, &length), 1);
    // Each chord spans 144° of the unit circle and is 2 sin 72° long, about 1.902, so five make
    // about 9.511. The middle part of a chord counts too, since it separates a point of the star
    // from the excluded pentagon.
    EXPECT_NEAR(length, 5 * 2 * std::sin(2 * M_PI / 5), 1e-9);

    // The region reaches infinity: 0; a corner cannot be evaluated: -1.
    EXPECT_EQ(region.computeArea(TestSurface(TestSurface::kAtInfinity), &area), 0);
    EXPECT_EQ(region.computeLength(TestSurface(TestSurface::kAtInfinity), &length), 0);
    EXPECT_EQ(region.computeArea(TestSurface(TestSurface::kFailing), &area), -1);
    EXPECT_EQ(region.computeLength(TestSurface(TestSurface::kFailing), &length), -1);
    // The same class succeeds here, so the 0 and -1 above come from the mode and not from the kind
    // of surface.
    EXPECT_EQ(region.computeArea(TestSurface(TestSurface::kPlane), &area), 1);

    // A half-plane reaches infinity.
    Plane3 halfPlane(MKCreatePlane3());
    PlaneSubset3 half = planeSubset();
    Line3 xAxis = line3({0, 0, 0}, {1, 0, 0});
    Point3 side1 = point3(0, 1, 0);
    ASSERT_EQ(MKGetHalfPlaneByLineAndPoint3(xAxis.get(), side1.get(), halfPlane.get(), half.get()), 1);
    EXPECT_EQ(mk::checked<mk::PolygonalSurfaceSubset>(half.get())
                  .computeArea(mk::checked<mk::LinearSystems::Plane3>(halfPlane.get()), &area),
              0);
}

TEST_F(PlaneSubsetQueries, ProjectionKeepsInsideParametersAndMovesOutsideOnes) {
    Polygon square(unitSquare());
    sMKPlane3* plane = square.plane.get();
    sMKPlaneSubset3* subset = square.subset.get();
    PlaneParameter3 parameter(MKCreatePlaneParameter3());
    Point3 result(MKCreatePoint3());
    const struct {
        P3 from, to;
    } cases[] = {
        {{0.25, 0.75, 0}, {0.25, 0.75, 0}},  // inside: unchanged
        {{1, 0.5, 0}, {1, 0.5, 0}},          // on an edge
        {{3, 0.5, 0}, {1, 0.5, 0}},          // beside an edge
        {{-2, -5, 0}, {0, 0, 0}},            // beyond a corner
        {{0.5, 40, 0}, {0.5, 1, 0}},
    };
    for (const auto& c : cases) {
        Point3 p = point3(c.from[0], c.from[1], c.from[2]);
        ASSERT_EQ(MKGetParameterFromPlanePoint3(p.get(), plane, parameter.get()), 1);
        // The parameter is changed in place, so the checks below see the projected value. The
        // answer is 1 whether or not it had to move.
        EXPECT_EQ(MKProjectParameterOnPlaneSubset3(parameter.get(), subset, plane), 1);
        EXPECT_EQ(MKIsParameterInPlaneSubset3(parameter.get(), plane, subset), 1);
        ASSERT_EQ(MKGetPointFromPlaneParameter3(parameter.get(), plane, result.get()), 1);
        std::vector<double> x = affine(coords(result.get()));
        // For (-2, -5, 0) both coordinates are clamped to 0, giving the corner; for (3, 0.5, 0)
        // only x moves, giving the foot on the edge x = 1.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(x[k], c.to[k], 1e-6) << c.from[0] << " " << k;
    }
    // Wrong kinds.
    EXPECT_EQ(MKProjectParameterOnPlaneSubset3(parameter.get(), subset, reinterpret_cast<sMKPlane3*>(subset)),
              -1);
}

TEST_F(PlaneSubsetQueries, CopiesAreIndependent) {
    Polygon square(unitSquare());
    PlaneSubset3 copy = planeSubset();
    ASSERT_EQ(MKCopyPlaneSubset3(square.subset.get(), copy.get()), 0);
    EXPECT_EQ(contains(square.plane.get(), copy.get(), {0.5, 0.5, 0}), 1);
    EXPECT_EQ(contains(square.plane.get(), copy.get(), {1.5, 0.5, 0}), 0);
    Point3 vertex(MKCreatePoint3());
    // Index 6 wraps to 2, so the copy must hold the vertex count and the vertices as well as the
    // region.
    EXPECT_EQ(MKGetSubplaneVertex3(square.plane.get(), copy.get(), 6, vertex.get()), 1);
    EXPECT_TRUE(closeTo(affine(coords(vertex.get())), (std::vector<double>{1, 1, 0})));
    // Refilling the source leaves the copy a square.
    MKSetToFullPlaneSubset3(square.subset.get());
    EXPECT_EQ(contains(square.plane.get(), copy.get(), {1.5, 0.5, 0}), 0);
    // Plane and quadric subsets share one class.
    auto* quadric = MKCreateQuadricSubset3();
    ASSERT_NE(quadric, nullptr);
    // The cast is accepted because the destination has the same class. The quadric handle has no
    // owning wrapper and is destroyed by hand on the next line.
    EXPECT_EQ(MKCopyPlaneSubset3(copy.get(), reinterpret_cast<sMKPlaneSubset3*>(quadric)), 0);
    EXPECT_EQ(MKDestroyQuadricSubset3(quadric), 0);
    // The refused call must leave the plane alive, because its owner still destroys it at the end
    // of the test.
    EXPECT_EQ(MKDestroyPlaneSubset3(reinterpret_cast<sMKPlaneSubset3*>(square.plane.get())), -1);
    EXPECT_EQ(MKCopyPlaneSubset3(copy.get(), nullptr), -1);
}

}  // namespace

namespace {

using namespace planetest;

// Feeds NaN and both infinities into construction, containment, projection, picking and
// nearest-element queries. Some checks demand a definite refusal, others only that the call does
// not report an error.
class PlaneSubsetHostileValues : public PlaneSubsetTest {};

TEST_F(PlaneSubsetHostileValues, NonFiniteValuesAreRefusedOrHarmless) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        SCOPED_TRACE(bad);
        Polygon withBadPoint({{0, 0, 0}, {1, 0, 0}, {bad, 1, 0}, {0, 1, 0}});
        // One bad coordinate among four points rejects the whole polygon. The field starts at -2,
        // so 0 is really the call's answer.
        EXPECT_EQ(withBadPoint.kind, 0);

        Polygon square(unitSquare());
        sMKPlane3* plane = square.plane.get();
        sMKPlaneSubset3* subset = square.subset.get();
        PlaneParameter3 parameter(MKCreatePlaneParameter3());
        auto& rep = mk::checked<mk::LinearSystems::PointOnPlaneRep>(parameter.get());
        rep.r0 = bad;
        rep.r1 = 0.5;
        rep.r2 = 1.0;
        // A non-finite weight counts as outside, 0, and not as a wrong argument.
        EXPECT_EQ(MKIsParameterInPlaneSubset3(parameter.get(), plane, subset), 0);
        const int projected = MKProjectParameterOnPlaneSubset3(parameter.get(), subset, plane);
        // Either outcome is accepted; callers must not rely on one of them for such input.
        EXPECT_TRUE(projected == 0 || projected == 1);

        const double origin[3] = {bad, 0.5, 3};
        const double down[3] = {0, 0, -1};
        MKPickRay ray{origin, down, 1.0, 0.0};
        int index = -5;
        EXPECT_EQ(MKPickSubplaneElement3(plane, subset, 1, &ray, &index), 0);
        EXPECT_NE(MKPickSubplaneElement3(plane, subset, 2, &ray, &index), -1);
        MKPickRay badDistance{down, down, bad, 0.0};
        // The ray starts at (0, 0, -1) and runs along the z-axis, whose line passes through the
        // square's corner at the origin. An infinite third field still lets the pick succeed,
        // while NaN and negative infinity give 0; bad == inf is false for NaN.
        EXPECT_EQ(MKPickSubplaneElement3(plane, subset, 1, &badDistance, &index), bad == inf ? 1 : 0);

        Point3 point = point3(bad, 0, 0);
        // Accepts any answer but a negative one, whichever vertex is chosen.
        EXPECT_GE(MKGetNearestSubplaneVertex3(plane, subset, point.get(), &index), 0);
        PolygonParameter3 polygonParameter(MKCreatePolygonParameter3());
        EXPECT_GE(MKGetParameterFromPolygonPoint3(plane, subset, point.get(), polygonParameter.get()), 0);

        const int symbol[2] = {5, 2};
        Line3 axis = line3({0, 0, 1}, {0, 0, 0});
        Point3 first = point3(bad, 0, 0);
        Plane3 starPlane(MKCreatePlane3());
        PlaneSubset3 star = planeSubset();
        EXPECT_EQ(
            MKGetRegularPolygonByAxisAndPoint3(symbol, axis.get(), first.get(), starPlane.get(), star.get()),
            0);
    }
}

}  // namespace

}  // namespace planesubsetqueries_test
