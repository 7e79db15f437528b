// Plane subsets built from points: kind codes, regular-polygon symbols,
// regular and star polygons, sectors and half-planes.
#include <cmath>

#include "PlaneSubsetFixtures.h"

namespace planesubsetconstructions_test {

namespace {

using namespace planetest;

// Adds nothing to the shared fixture; it gives the construction tests a suite name of their own.
class PlaneSubsetConstructions : public PlaneSubsetTest {};

// kind is the construction's answer: 0 for no polygon, 3 for a triangle, 4 for a convex polygon, 5
// for one that is not convex or crosses itself. symbol is {n, d} for a regular polygon, {0, 0} for
// an irregular one and {-1, -1} when nothing was built.
struct PolygonCase {
    const char* name;
    std::vector<P3> points;
    int kind;
    int symbol[2];
};

TEST_F(PlaneSubsetConstructions, PolygonKindsAndSymbols) {
    // The sine of 120 degrees: with it the triangle corners (-0.5, h) and (-0.5, -h) lie on the
    // unit circle.
    const double h = std::sqrt(3.0) / 2.0;
    // A pentagram's points in star order: every turn has the same sign.
    std::vector<P3> pentagram;
    // Taking 2k mod 5 visits the corners as 0, 2, 4, 1, 3, a turn of 144 degrees each time. The
    // signs of the turns alone cannot tell this from a convex pentagon; the turns add up to two
    // full circles, which is the 2 in {5, 2}.
    for (int k = 0; k < 5; ++k) {
        const double a = 2.0 * M_PI * (2 * k % 5) / 5.0;
        pentagram.push_back({std::cos(a), std::sin(a), 0.0});
    }
    std::vector<P3> hexagon;
    for (int k = 0; k < 6; ++k) {
        const double a = 2.0 * M_PI * k / 6.0;
        // Centre (2, 0, 1) and radius 3, so regularity has to be judged about the polygon's own
        // centre and not the origin.
        hexagon.push_back({2.0 + 3.0 * std::cos(a), 3.0 * std::sin(a), 1.0});
    }
    // The pairs fix the limits: a corner off by 1e-13 keeps the symbol {3, 1}, while one moved to
    // 1.2 loses it and stays a triangle. The last two rows have no area or no common plane, so
    // they give kind 0.
    const PolygonCase cases[] = {
        {"right triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3, {0, 0}},
        {"equilateral triangle", {{1, 0, 0}, {-0.5, h, 0}, {-0.5, -h, 0}}, 3, {3, 1}},
        // A corner off the circle by less than the tolerance: still regular.
        {"equilateral triangle within the tolerance", {{1 + 1e-13, 0, 0}, {-0.5, h, 0}, {-0.5, -h, 0}}, 3, {3, 1}},
        {"isosceles triangle", {{1.2, 0, 0}, {-0.5, h, 0}, {-0.5, -h, 0}}, 3, {0, 0}},
        {"square", unitSquare(), 4, {4, 1}},
        {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, 5, {0, 0}},
        {"L shape", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 5, {0, 0}},
        {"pentagram points", pentagram, 5, {5, 2}},
        {"regular hexagon off the origin", hexagon, 4, {6, 1}},
        {"collinear points", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, {-1, -1}},
        {"points off one plane", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}}, 0, {-1, -1}},
    };
    for (const PolygonCase& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon polygon(c.points);
        EXPECT_EQ(polygon.kind, c.kind);
        EXPECT_EQ(polygon.symbol[0], c.symbol[0]);
        EXPECT_EQ(polygon.symbol[1], c.symbol[1]);
    }
}

// The order of the points decides which way the plane faces, by the cross product of the edges
// from the first point: (1, 0, 0) x (0, 1, 0) = (0, 0, 1). Callers that depend on the side must
// keep the order.
TEST_F(PlaneSubsetConstructions, TriangleTakesTheNormalOfItsFirstEdges) {
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 subset = planeSubset();
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0), c = point3(0, 1, 0);
    int symbol[2] = {-1, -1};
    ASSERT_EQ(MKGetTriangleByThreePoints3(a.get(), b.get(), c.get(), plane.get(), subset.get(), symbol), 3);
    double n[4];
    MKGetPlaneDoubleCoordinates3(plane.get(), n);
    EXPECT_NEAR(n[0], 0.0, 1e-12);
    EXPECT_NEAR(n[1], 0.0, 1e-12);
    EXPECT_NEAR(n[2], 1.0, 1e-12);
    EXPECT_NEAR(n[3], 0.0, 1e-12);
    // A null symbol output is allowed.
    EXPECT_EQ(MKGetTriangleByThreePoints3(a.get(), c.get(), b.get(), plane.get(), subset.get(), nullptr), 3);
    MKGetPlaneDoubleCoordinates3(plane.get(), n);
    // Swapping b and c turns the normal over.
    EXPECT_NEAR(n[2], -1.0, 1e-12);
    // Which points are inside does not depend on the orientation: the long side is x + y = 1, so
    // 0.2 + 0.2 is inside and 0.6 + 0.6 outside even with the normal reversed.
    EXPECT_EQ(contains(plane.get(), subset.get(), {0.2, 0.2, 0}), 1);
    EXPECT_EQ(contains(plane.get(), subset.get(), {0.6, 0.6, 0}), 0);
}

// Computes the triangle or polygon of the points into a subset that holds
// something already and checks it answers as a fresh one: kind, symbol,
// plane, vertices and which points are inside.
void expectComputedAsFresh(sMKPlane3* plane, sMKPlaneSubset3* subset, const std::vector<P3>& points) {
    // Owns the points; handles only borrows them, so owned has to live as long as the calls that
    // use it.
    std::vector<Point3> owned;
    std::vector<sMKPoint3*> handles;
    for (const P3& c : points) {
        owned.push_back(point3(c[0], c[1], c[2]));
        handles.push_back(owned.back().get());
    }
    const int n = static_cast<int>(handles.size());
    int symbol[2] = {-1, -1};
    // Three points go through the triangle function, so the reused subset takes the path a dragged
    // triangle takes; other counts go through the polygon function.
    const int kind = n == 3 ? MKGetTriangleByThreePoints3(handles[0], handles[1], handles[2], plane, subset, symbol)
                            : MKGetPolygonByNPoints3(n, handles.data(), plane, subset, symbol);
    const Polygon fresh(points);
    // A fatal failure leaves this helper but not its caller, so the steps that follow still run.
    ASSERT_EQ(kind, fresh.kind);
    EXPECT_EQ(symbol[0], fresh.symbol[0]);
    EXPECT_EQ(symbol[1], fresh.symbol[1]);
    // When no polygon was built there is no region to compare; an equal kind and symbol is all
    // that is asked.
    if (kind <= 0) return;

    // Same plane, same vertices.
    double a[4], b[4];
    MKGetPlaneDoubleCoordinates3(plane, a);
    MKGetPlaneDoubleCoordinates3(fresh.plane.get(), b);
    // The coordinates are compared one by one, so the planes must agree in scale and direction and
    // not just hold the same points. The braces build each vector from a pointer range.
    EXPECT_TRUE(closeTo({a, a + 4}, {b, b + 4}));
    int count = 0, freshCount = 0;
    ASSERT_EQ(MKGetNumberOfSubplaneVertices3(plane, subset, &count), 1);
    ASSERT_EQ(MKGetNumberOfSubplaneVertices3(fresh.plane.get(), fresh.subset.get(), &freshCount), 1);
    // Must hold before the loops below, which use one count for both vertex lists.
    ASSERT_EQ(count, freshCount);
    std::vector<Point3> mine, theirs;
    std::vector<sMKPoint3*> mineHandles, theirHandles;
    for (int i = 0; i < count; ++i) {
        mine.push_back(point3(0, 0, 0));
        theirs.push_back(point3(0, 0, 0));
        mineHandles.push_back(mine.back().get());
        theirHandles.push_back(theirs.back().get());
    }
    // The points made above are filled in by these calls, so their zero coordinates are
    // placeholders.
    ASSERT_GT(MKGetCoordinatesOfSubplaneVertices3(count, plane, subset, mineHandles.data()), 0);
    ASSERT_GT(MKGetCoordinatesOfSubplaneVertices3(count, fresh.plane.get(), fresh.subset.get(), theirHandles.data()),
              0);
    for (int i = 0; i < count; ++i) {
        double p[4], q[4];
        MKGetPointDoubleCoordinates3(mineHandles[i], p);
        MKGetPointDoubleCoordinates3(theirHandles[i], q);
        EXPECT_TRUE(closeTo({p, p + 4}, {q, q + 4}, 1e-9)) << "vertex " << i;
    }

    // Same region: points of the plane inside, outside, on the sides and at
    // the corners (affine combinations of the first three vertices).
    const double weights[][3] = {{1, 0, 0},       {0.5, 0.5, 0},    {0.3, 0.3, 0.4}, {0.1, 0.1, 0.8},
                                 {-0.2, 0.6, 0.6}, {0.6, 0.6, -0.2}, {2, -0.5, -0.5}, {0.45, 0.45, 0.1},
                                 {0, 0, 1},       {0.2, 0.79, 0.01}};
    // The weights of each row add up to 1, so each combination stays in the plane of the first
    // three points. For (0, 0), (4, 0), (1, 3) the weights 0.3, 0.3, 0.4 give (1.6, 1.2), inside.
    // A negative weight puts the point outside the triangle.
    for (const auto& w : weights) {
        P3 x{0, 0, 0};
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) x[k] += w[i] * points[i][k];
        // Compared with the fresh subset and not with a fixed answer, because some points lie
        // right on a side or a corner; what matters is that both decide alike.
        EXPECT_EQ(contains(plane, subset, x), contains(fresh.plane.get(), fresh.subset.get(), x))
            << "at " << x[0] << " " << x[1] << " " << x[2];
    }
}

// One subset computed again and again, as a dragged triangle is, answers as
// a fresh subset does for each triangle: small moves, a turn over to the
// other orientation, a move to one line and back, a thin triangle, and a
// polygon in between.
TEST_F(PlaneSubsetConstructions, TriangleComputedAgainAnswersAsAFreshOne) {
    struct Step {
        const char* name;
        std::vector<P3> points;
    };
    // The order matters, as each step starts from what the one before left. "turned over" lifts
    // the first corner across the opposite side, so the normal goes from +z to -z. "on one line"
    // fails, and "back" shows that the subset recovers from it. "thin" has height 1e-9 on a base
    // of 4.
    const Step steps[] = {
        {"first", {{0, 0, 0}, {4, 0, 0}, {1, 3, 0}}},
        {"moved a little", {{0.1, -0.05, 0}, {4, 0, 0}, {1, 3, 0}}},
        {"moved out of its plane", {{0.1, -0.05, 0.3}, {4, 0, 0}, {1, 3, 0}}},
        {"turned over", {{0.5, 4.0, 0}, {4, 0, 0}, {1, 3, 0}}},
        {"on one line", {{2, 0, 0}, {4, 0, 0}, {0, 0, 0}}},
        {"back", {{0, 0, 0}, {4, 0, 0}, {1, 3, 0}}},
        {"thin", {{0, 0, 0}, {4, 0, 0}, {2, 1e-9, 0}}},
        {"far and large", {{100, 200, 300}, {900, 200, 300}, {100, 700, -50}}},
        {"polygon", unitSquare()},
        {"triangle after the polygon", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
    };
    // One plane and one subset for the whole loop. Made anew for each step, they would have no
    // earlier state to reuse and nothing would be tested.
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 subset = planeSubset();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        expectComputedAsFresh(plane.get(), subset.get(), step.points);
    }
}

// A triangle moved a few times, whose region is then set by other means (the
// full plane, a copy of another triangle), computed again and moved again
// answers as a fresh one each time. The triangle is small: the rectangle
// around it lies within the full plane's starting square, so that a move
// reusing what it learned of the triangulation before the change would
// still find every triangle turning the right way.
TEST_F(PlaneSubsetConstructions, TriangleMovedAfterItsRegionWasSetAnswersAsAFreshOne) {
    // Small shifts of one corner, the last of them also out of the plane z = 0. The list runs once
    // before the change and once after it.
    const std::vector<P3> moves[] = {
        {{0, 0, 0}, {0.04, 0, 0}, {0.01, 0.03, 0}},
        {{0.001, -0.0005, 0}, {0.04, 0, 0}, {0.01, 0.03, 0}},
        {{0.002, -0.001, 0}, {0.04, 0, 0}, {0.01, 0.03, 0}},
        {{0.003, -0.001, 0.001}, {0.04, 0, 0}, {0.01, 0.03, 0}},
    };
    struct Change {
        const char* name;
        std::vector<P3> copied;  // empty: the full plane
    };
    const Change changes[] = {
        {"set to the full plane", {}},
        {"a copy of another triangle", {{5, 1, 0}, {-2, 6, 0}, {-3, -4, 0}}},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        Plane3 plane(MKCreatePlane3());
        PlaneSubset3 subset = planeSubset();
        // Builds up whatever the subset keeps from one move to the next, so that the change below
        // has something to make stale.
        for (const std::vector<P3>& points : moves) expectComputedAsFresh(plane.get(), subset.get(), points);
        if (change.copied.empty()) {
            // Setting and copying answer 0 on success, unlike the constructions, where 0 means
            // that nothing was built.
            ASSERT_EQ(MKSetToFullPlaneSubset3(subset.get()), 0);
        } else {
            // Destroyed at the end of this block, before the second round of moves, so the copy
            // has to stand without its source.
            const Polygon other(change.copied);
            ASSERT_GT(other.kind, 0);
            ASSERT_EQ(MKCopyPlaneSubset3(other.subset.get(), subset.get()), 0);
        }
        // The first of these moves is the critical one: it must notice that the region is no
        // longer the one the earlier moves left.
        for (const std::vector<P3>& points : moves) expectComputedAsFresh(plane.get(), subset.get(), points);
    }
}

// The sides y = x and x + y = 1 cross at (0.5, 0.5). The wings lie to the left and right of that
// crossing, so points below and above it are outside although they are within the square of the
// four corners.
TEST_F(PlaneSubsetConstructions, BowTieRegionIsTwoTriangles) {
    Polygon bowTie({{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(bowTie.kind, 5);
    EXPECT_EQ(contains(bowTie.plane.get(), bowTie.subset.get(), {0.9, 0.5, 0}), 1);
    EXPECT_EQ(contains(bowTie.plane.get(), bowTie.subset.get(), {0.1, 0.5, 0}), 1);
    EXPECT_EQ(contains(bowTie.plane.get(), bowTie.subset.get(), {0.5, 0.1, 0}), 0);
    EXPECT_EQ(contains(bowTie.plane.get(), bowTie.subset.get(), {0.5, 0.9, 0}), 0);
}

TEST_F(PlaneSubsetConstructions, RegularAndStarPolygonsAboutAnAxis) {
    struct Case {
        int n, d, kind;
    };
    // A symbol {n, d} needs n of at least 3, d of at least 1 and 2d below n: {4, 2} and {6, 3}
    // would run back and forth across the centre. A common factor is allowed, as {6, 2} shows.
    // Kind 5 comes with d above 1.
    const Case cases[] = {{3, 1, 3}, {4, 1, 4}, {7, 1, 4}, {5, 2, 5}, {6, 2, 5},
                          {7, 3, 5}, {4, 2, 0}, {2, 1, 0}, {5, 0, 0}, {6, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "{" << c.n << ", " << c.d << "}");
        RegularPolygon polygon(c.n, c.d);
        EXPECT_EQ(polygon.kind, c.kind);
        if (c.kind == 0) continue;
        // The first vertex is the given point, in the plane z = 0, and the
        // index wraps after n vertices.
        Point3 vertex(MKCreatePoint3());
        // Asks for entry n, one past the last, which must be entry 0 again.
        ASSERT_EQ(MKGetSubplaneVertex3(polygon.plane.get(), polygon.subset.get(), c.n, vertex.get()), 1);
        std::vector<double> v = affine(coords(vertex.get()));
        EXPECT_NEAR(v[0], 1.0, 1e-12);
        EXPECT_NEAR(v[1], 0.0, 1e-12);
        EXPECT_NEAR(v[2], 0.0, 1e-12);
    }
}

// The region follows the even-odd rule: the outline goes around the central pentagon twice, so the
// centre is outside, while a tip is enclosed once and is inside.
TEST_F(PlaneSubsetConstructions, PentagramHoldsItsPointsNotItsCentre) {
    RegularPolygon pentagram(5, 2);
    ASSERT_EQ(pentagram.kind, 5);
    sMKPlane3* plane = pentagram.plane.get();
    sMKPlaneSubset3* subset = pentagram.subset.get();
    EXPECT_EQ(contains(plane, subset, {0.9, 0.0, 0.0}), 1);  // inside the tip at vertex 0
    EXPECT_EQ(contains(plane, subset, {0.0, 0.0, 0.0}), 0);  // the central pentagon
    // Also in the central pentagon, which reaches at least 0.309 from the centre in each
    // direction, so the hole is an area and not just one point.
    EXPECT_EQ(contains(plane, subset, {0.1, 0.05, 0.0}), 0);
    EXPECT_EQ(contains(plane, subset, {1.2, 0.0, 0.0}), 0);
}

// {6, 2} is not one closed path but two triangles, stored one after the other. Code that walks the
// entries must not assume that neighbours in the list are joined: entries 2 and 3 belong to
// different loops.
TEST_F(PlaneSubsetConstructions, HexagramKeepsItsEntriesLoopByLoop) {
    RegularPolygon hexagram(6, 2, 2.0);
    ASSERT_EQ(hexagram.kind, 5);
    // Entries run 0, 2, 4, then 1, 3, 5 around the circle.
    const int order[6] = {0, 2, 4, 1, 3, 5};
    for (int entry = 0; entry < 6; ++entry) {
        Point3 vertex(MKCreatePoint3());
        ASSERT_EQ(MKGetSubplaneVertex3(hexagram.plane.get(), hexagram.subset.get(), entry, vertex.get()), 1);
        std::vector<double> v = affine(coords(vertex.get()));
        // Expected angle of the entry on a circle of radius 2: entry 1 is place 2, at 120 degrees,
        // so (-1, 1.732).
        const double a = 2.0 * M_PI * order[entry] / 6.0;
        EXPECT_NEAR(v[0], 2.0 * std::cos(a), 1e-12) << entry;
        EXPECT_NEAR(v[1], 2.0 * std::sin(a), 1e-12) << entry;
    }
    // Two triangles: their overlap is inside for the even-odd rule only
    // where exactly one covers it.
    EXPECT_EQ(contains(hexagram.plane.get(), hexagram.subset.get(), {1.8, 0.0, 0.0}), 1);
    EXPECT_EQ(contains(hexagram.plane.get(), hexagram.subset.get(), {0.0, 0.0, 0.0}), 0);
}

// The carrier's normal is the axis, and the vertices are found by turning the first point about
// the centre.
TEST_F(PlaneSubsetConstructions, RegularPolygonOnAPlane) {
    Plane3 carrier = plane3(0, 0, 1, -2);  // z = 2
    Plane3 result(MKCreatePlane3());
    PlaneSubset3 subset = planeSubset();
    const int square[2] = {4, 1};
    Point3 centre = point3(1, 1, 2), first = point3(2, 1, 2);
    ASSERT_EQ(MKGetRegularPolygonOnPlaneByCenterAndPoint3(square, carrier.get(), centre.get(), first.get(),
                                                          result.get(), subset.get()),
              4);
    Point3 vertex(MKCreatePoint3());
    ASSERT_EQ(MKGetSubplaneVertex3(result.get(), subset.get(), 1, vertex.get()), 1);
    std::vector<double> v = affine(coords(vertex.get()));
    // A quarter turn counterclockwise about +z takes (2, 1, 2) to (1, 2, 2) around the centre (1,
    // 1, 2).
    EXPECT_NEAR(v[0], 1.0, 1e-12);
    EXPECT_NEAR(v[1], 2.0, 1e-12);
    EXPECT_NEAR(v[2], 2.0, 1e-12);

    // The result may be the given plane itself.
    ASSERT_EQ(MKGetRegularPolygonOnPlaneByCenterAndPoint3(square, carrier.get(), centre.get(), first.get(),
                                                          carrier.get(), subset.get()),
              4);

    // Half a unit above z = 2. A centre off the plane is refused and not projected onto it.
    Point3 offPlane = point3(1, 1, 2.5);
    const int star[2] = {5, 2};
    EXPECT_EQ(MKGetRegularPolygonOnPlaneByCenterAndPoint3(star, result.get(), offPlane.get(), first.get(),
                                                          result.get(), subset.get()),
              0);
    // A null symbol answers 0 here, not the -1 that a wrong handle gives.
    EXPECT_EQ(MKGetRegularPolygonOnPlaneByCenterAndPoint3(nullptr, result.get(), centre.get(), first.get(),
                                                          result.get(), subset.get()),
              0);
    // The first vertex on the centre: no radius.
    EXPECT_EQ(MKGetRegularPolygonOnPlaneByCenterAndPoint3(star, result.get(), centre.get(), centre.get(),
                                                          result.get(), subset.get()),
              0);
}

TEST_F(PlaneSubsetConstructions, PointOnTheAxisMakesNoPolygon) {
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 subset = planeSubset();
    Line3 axis = line3({0, 0, 0}, {0, 0, 1});
    Point3 onAxis = point3(0, 0, 3);
    const int symbol[2] = {5, 1};
    // The point is on the axis, so its circle has radius 0 and all corners would fall together.
    EXPECT_EQ(MKGetRegularPolygonByAxisAndPoint3(symbol, axis.get(), onAxis.get(), plane.get(), subset.get()),
              0);
}

// The first point is the apex, and the other two give only the directions of the arms: the region
// is the endless quarter plane x >= 0, y >= 0, as (100, 3) and (10000, 10000) show. The arms and
// the apex belong to it.
TEST_F(PlaneSubsetConstructions, SectorContainment) {
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 subset = planeSubset();
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0), c = point3(0, 1, 0);
    ASSERT_EQ(MKGetSectorByThreePoints3(a.get(), b.get(), c.get(), plane.get(), subset.get()), 2);
    const struct {
        P3 p;
        int in;
    } cases[] = {
        {{1, 1, 0}, 1},  {{100, 3, 0}, 1}, {{0.5, 0, 0}, 1}, {{0, 7, 0}, 1},    {{0, 0, 0}, 1},
        {{-1, 1, 0}, 0}, {{1, -1, 0}, 0},  {{-2, -3, 0}, 0}, {{-1e3, 1, 0}, 0}, {{1e4, 1e4, 0}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contains(plane.get(), subset.get(), c.p), c.in) << c.p[0] << ", " << c.p[1];

    Point3 far = point3(1, 0, 0, 0);
    // A point at infinity is refused as an arm, even though (1, 0, 0, 0) names a direction.
    EXPECT_EQ(MKGetSectorByThreePoints3(a.get(), far.get(), c.get(), plane.get(), subset.get()), 0);
    // Both arms run through the same point, so they span no angle.
    EXPECT_EQ(MKGetSectorByThreePoints3(a.get(), b.get(), b.get(), plane.get(), subset.get()), 0);
}

// The line bounds the region and the point picks the side. The line itself is included: (3, 0) and
// (-7, 0) are inside.
TEST_F(PlaneSubsetConstructions, HalfPlaneContainment) {
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 subset = planeSubset();
    Line3 xAxis = line3({0, 0, 0}, {1, 0, 0});
    Point3 side = point3(0, 1, 0);
    ASSERT_EQ(MKGetHalfPlaneByLineAndPoint3(xAxis.get(), side.get(), plane.get(), subset.get()), 1);
    const struct {
        P3 p;
        int in;
    } cases[] = {
        {{5, 2, 0}, 1},  {{-50, 0.01, 0}, 1}, {{3, 0, 0}, 1},     {{-7, 0, 0}, 1},
        {{0, -1, 0}, 0}, {{100, -0.5, 0}, 0}, {{1e5, 1e5, 0}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(contains(plane.get(), subset.get(), c.p), c.in) << c.p[0] << ", " << c.p[1];

    Point3 onLine = point3(2, 0, 0);
    // A point on the line picks no side, so nothing can be built; the point at infinity below is
    // refused likewise.
    EXPECT_EQ(MKGetHalfPlaneByLineAndPoint3(xAxis.get(), onLine.get(), plane.get(), subset.get()), 0);
    Point3 far = point3(0, 1, 0, 0);
    EXPECT_EQ(MKGetHalfPlaneByLineAndPoint3(xAxis.get(), far.get(), plane.get(), subset.get()), 0);
}

// Keeps -1 for arguments that cannot be used apart from 0 for usable arguments that make no
// figure.
TEST_F(PlaneSubsetConstructions, WrongHandlesAnswerMinusOne) {
    Plane3 plane(MKCreatePlane3());
    PlaneSubset3 subset = planeSubset();
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0), c = point3(0, 1, 0);
    // A real object of another kind, so the refusal has to come from a check of the handle's kind
    // and not from a null test.
    auto* notAPoint = reinterpret_cast<sMKPoint3*>(plane.get());
    EXPECT_EQ(MKGetTriangleByThreePoints3(a.get(), b.get(), notAPoint, plane.get(), subset.get(), nullptr),
              -1);
    // The wrong handle sits in the middle, so each entry of the array has to be checked and not
    // just the first.
    sMKPoint3* handles[3] = {a.get(), notAPoint, c.get()};
    EXPECT_EQ(MKGetPolygonByNPoints3(3, handles, plane.get(), subset.get(), nullptr), -1);
    EXPECT_EQ(MKGetPolygonByNPoints3(3, nullptr, plane.get(), subset.get(), nullptr), -1);
    // Put right again, so that the next call can fail on its count alone: two valid points make no
    // polygon, which is 0 and not -1.
    handles[1] = b.get();
    EXPECT_EQ(MKGetPolygonByNPoints3(2, handles, plane.get(), subset.get(), nullptr), 0);
    // Outputs are checked like inputs: a null subset, and then a subset handle in the plane's
    // place, both give -1.
    EXPECT_EQ(MKGetSectorByThreePoints3(a.get(), b.get(), c.get(), plane.get(), nullptr), -1);
    EXPECT_EQ(MKGetSectorByThreePoints3(a.get(), b.get(), c.get(), reinterpret_cast<sMKPlane3*>(subset.get()),
                                        subset.get()),
              -1);
}

}  // namespace

}  // namespace planesubsetconstructions_test
