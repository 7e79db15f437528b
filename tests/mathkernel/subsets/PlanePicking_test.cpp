// Picking on planes and polygons, and the parameters of points on planes
// and polygons.
#include "subsets/PlanePicking.h"

#include <cmath>
#include <limits>

#include "PlaneSubsetFixtures.h"
#include "linear/Parameters.h"

namespace planepicking_test {

namespace {

using namespace planetest;

// Adds nothing to the shared fixture; it gives the picking tests a suite name of their own.
class PlanePicking : public PlaneSubsetTest {};

// A unit vector, so depth along the ray is a plain length: from z = 5 down to z = 1 it is 4.
const double kDown[3] = {0, 0, -1};

// The ray's distance is input and output at once: it goes in as the tolerance and, on a hit, comes
// out as the distance of the point from the ray. Repeated tests on one ray therefore narrow
// towards the nearest point. A miss leaves distance and depth as they were.
TEST_F(PlanePicking, PointHitTest) {
    const struct {
        const char* name;
        double point[4];
        // The tolerance going in; newDistance and depth are what the ray must hold afterwards.
        // (0.3, 0.4) is 0.5 from the z axis, which passes under 1.0 but not under 0.5, because the
        // comparison is strict. A point behind the origin is still a hit, with negative depth, and
        // a point at infinity misses even the largest tolerance.
        double distance;
        bool hit;
        double newDistance, depth;
    } cases[] = {
        {"a point beside the ray", {0.3, 0.4, 1, 1}, 1.0, true, 0.5, 4},
        {"homogeneous coordinates", {0.6, 0.8, 2, 2}, 1.0, true, 0.5, 4},
        {"a point behind the origin", {0, 0, 9, 1}, 1.0, true, 0, -4},
        {"beyond the tolerance", {3, 4, 0, 1}, 1.0, false, 1.0, 0},
        {"at exactly the tolerance", {0.3, 0.4, 1, 1}, 0.5, false, 0.5, 0},
        {"a ray of distance 0", {0, 0, 1, 1}, 0.0, false, 0.0, 0},
        {"a point at infinity",
         {0, 0, 1, 0},
         std::numeric_limits<double>::max(),
         false,
         std::numeric_limits<double>::max(),
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double origin[3] = {0, 0, 5};
        MKPickRay ray{origin, kDown, c.distance, 0.0};
        EXPECT_EQ(mk::hitTestPointOnRay(c.point, &ray, 39), c.hit);
        EXPECT_NEAR(ray.distance, c.newDistance, 1e-12);
        EXPECT_NEAR(ray.depth, c.depth, 1e-12);
    }
}

// Vertices are tried in order on one ray, and a later one must be strictly closer to replace an
// earlier one. From (0.5, 0) vertices 0 and 1 are both 0.5 away, so 0 stays.
TEST_F(PlanePicking, VertexPicksKeepTheEarlierOfEqualHits) {
    Polygon square(unitSquare());
    sMKPlane3* plane = square.plane.get();
    sMKPlaneSubset3* subset = square.subset.get();
    const struct {
        double origin[3];
        double distance;
        int answer, index;
    } cases[] = {
        {{0.5, 0, 5}, 1.0, 1, 0},  // vertices 0 and 1 at the same distance
        {{1.05, 0.97, 3}, 0.2, 1, 2}, {{-0.1, 1.1, 3}, 0.2, 1, 3},
        {{0.5, 0.5, 5}, 0.2, 0, -5},  // nothing within the tolerance
        {{0, 0, 5}, 0.0, 0, -5},      // a ray of distance 0 takes no hit
    };
    for (const auto& c : cases) {
        // A new ray for each row, since hits write into the ray and would change the tolerance of
        // the next row.
        MKPickRay ray{c.origin, kDown, c.distance, 0.0};
        // -5 is no answer the pick could give, so finding it afterwards proves the index was not
        // written.
        int index = -5;
        EXPECT_EQ(MKPickSubplaneElement3(plane, subset, 1, &ray, &index), c.answer);
        EXPECT_EQ(index, c.index) << c.origin[0] << ", " << c.origin[1];
    }
    // A ray that would hit, so the three refusals below come from the arguments alone: an
    // unsupported element kind, a null ray and a null index.
    const double origin[3] = {0.5, 0, 5};
    MKPickRay ray{origin, kDown, 1.0, 0.0};
    int index = -5;
    EXPECT_EQ(MKPickSubplaneElement3(plane, subset, 3, &ray, &index), -1);
    EXPECT_EQ(MKPickSubplaneElement3(plane, subset, 1, nullptr, &index), -1);
    EXPECT_EQ(MKPickSubplaneElement3(plane, subset, 1, &ray, nullptr), -1);
}

// Edge picking first meets the plane with the ray and then looks for the nearest edge from that
// point. The ray's distance is no limit here: it is 0.001, and still a point 40 units away picks
// an edge.
TEST_F(PlanePicking, EdgePickFindsTheNearestEdgeAnywhereOnThePlane) {
    Polygon square(unitSquare());
    sMKPlane3* plane = square.plane.get();
    sMKPlaneSubset3* subset = square.subset.get();
    // Edge i runs from vertex i to the next one, so edges 0 to 3 lie on y = 0, x = 1, y = 1 and x
    // = 0. From (0.4, 0.95) the distance to y = 1 is 0.05, the smallest, which gives 2.
    const struct {
        double origin[3];
        int index;
    } cases[] = {
        {{0.5, -0.1, 2}, 0}, {{1.1, 0.5, 2}, 1},
        {{0.4, 0.95, 2}, 2}, {{-40, 0.5, 2}, 3},  // far from the polygon
        {{300, 0.5, 2}, 1},  {{0.5, 0.5, 2}, 0},  // equal distances: the first edge visited stays
    };
    for (const auto& c : cases) {
        MKPickRay ray{c.origin, kDown, 0.001, 0.0};
        int index = -5;
        EXPECT_EQ(MKPickSubplaneElement3(plane, subset, 2, &ray, &index), 1);
        // The centre is 0.5 from all four edges and rounding may decide between them, so the index
        // of that row is not compared; it only has to be written.
        if (c.origin[0] != 0.5 || c.origin[1] != 0.5)
            EXPECT_EQ(index, c.index) << c.origin[0] << ", " << c.origin[1];
        else
            EXPECT_GE(index, 0);
    }
    // A ray parallel to the plane misses it.
    const double origin[3] = {0.5, -3, 0};
    const double along[3] = {0, 1, 0};
    // This ray runs inside the plane z = 0 itself. It has no single meeting point, so it counts as
    // a miss and the index stays.
    MKPickRay parallel{origin, along, 1.0, 0.0};
    int index = -5;
    EXPECT_EQ(MKPickSubplaneElement3(plane, subset, 2, &parallel, &index), 0);
    EXPECT_EQ(index, -5);

    // A sector has no polygon edges.
    Plane3 sectorPlane(MKCreatePlane3());
    PlaneSubset3 sector = planeSubset();
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0), c = point3(0, 1, 0);
    ASSERT_EQ(MKGetSectorByThreePoints3(a.get(), b.get(), c.get(), sectorPlane.get(), sector.get()), 2);
    const double above[3] = {0.5, 0.5, 1};
    MKPickRay ray{above, kDown, 1.0, 0.0};
    // The handles are valid and the ray meets the plane, so the answer is 0 for nothing found and
    // not -1.
    EXPECT_EQ(MKPickSubplaneElement3(sectorPlane.get(), sector.get(), 2, &ray, &index), 0);
}

// The pick answers with a plane parameter and not a point, so it is turned back into a point to be
// checked. That needs the same plane, since the parameter is read against it.
TEST_F(PlanePicking, PickPointOnPlane) {
    Plane3 plane = plane3(0, 0, 1, -1);  // z = 1
    PlaneParameter3 parameter(MKCreatePlaneParameter3());
    const double origin[3] = {2, 3, 5};
    // -7.0 marks a depth not yet written. The ray starts at z = 5 and meets z = 1, so a hit must
    // replace it with 4.
    MKPickRay ray{origin, kDown, 0.25, -7.0};
    ASSERT_EQ(MKPickPointOnPlane3(plane.get(), &ray, parameter.get()), 1);
    EXPECT_DOUBLE_EQ(ray.depth, 4.0);
    EXPECT_DOUBLE_EQ(ray.distance, 0.25);  // not written
    Point3 point(MKCreatePoint3());
    ASSERT_EQ(MKGetPointFromPlaneParameter3(parameter.get(), plane.get(), point.get()), 1);
    EXPECT_TRUE(closeTo(affine(coords(point.get())), {2, 3, 1}));

    const double along[3] = {1, 0, 0};
    MKPickRay parallel{origin, along, 0.25, -7.0};
    // The ray stays at z = 5 and never reaches the plane: 0, with the depth still at its mark.
    EXPECT_EQ(MKPickPointOnPlane3(plane.get(), &parallel, parameter.get()), 0);
    EXPECT_EQ(parallel.depth, -7.0);
    EXPECT_EQ(MKPickPointOnPlane3(plane.get(), nullptr, parameter.get()), -1);
}

// Point to parameter and back, on planes with differently placed basis points. Only the round trip
// is checked, so the parameter values themselves are free to change.
TEST_F(PlanePicking, PlaneParameterRoundTrips) {
    // Planes with finite, one and two infinite basis points.
    Point3 p0 = point3(1, 2, 3), p1 = point3(-1, 0.5, 2), p2 = point3(0, -2, 1);
    Plane3 byPoints(MKCreatePlane3());
    ASSERT_EQ(MKGetPlaneByThreePoints3(p0.get(), p1.get(), p2.get(), byPoints.get()), 1);
    Plane3 byEquation = plane3(0.3, -0.4, 1, 2);
    // Uses the same three points as byPoints, but its plane comes from the polygon construction.
    Polygon triangle({{1, 2, 3}, {-1, 0.5, 2}, {0, -2, 1}});
    for (sMKPlane3* plane : {byPoints.get(), byEquation.get(), triangle.plane.get()}) {
        double n[4];
        // The plane's equation is n[0] x + n[1] y + n[2] z + n[3] = 0. It is solved for z below,
        // which needs n[2] to be nonzero; each of the three planes meets that. For byEquation at
        // (0, 0.5) this gives z = -(-0.2 + 2) / 1 = -1.8.
        MKGetPlaneDoubleCoordinates3(plane, n);
        for (double x : {-3.0, 0.0, 0.25, 7.0}) {
            for (double y : {-1.0, 0.5, 40.0}) {
                // The point of the plane above (x, y).
                const double z = -(n[0] * x + n[1] * y + n[3]) / n[2];
                Point3 point = point3(x, y, z);
                PlaneParameter3 parameter(MKCreatePlaneParameter3());
                ASSERT_EQ(MKGetParameterFromPlanePoint3(point.get(), plane, parameter.get()), 1);
                Point3 back(MKCreatePoint3());
                ASSERT_EQ(MKGetPointFromPlaneParameter3(parameter.get(), plane, back.get()), 1);
                EXPECT_TRUE(closeTo(affine(coords(back.get())), {x, y, z}, 1e-9));
            }
        }
    }
}

// A polygon parameter names a fan triangle about the centre by its edge index, with weights s and
// t for that edge's two ends: point = centre + s (v[i] - centre) + t (v[i + 1] - centre).
TEST_F(PlanePicking, PolygonParameters) {
    Polygon square(unitSquare());
    sMKPlane3* plane = square.plane.get();
    sMKPlaneSubset3* subset = square.subset.get();
    PolygonParameter3 parameter(MKCreatePolygonParameter3());
    // A reference into the parameter object, so it shows the result of each later call without
    // being fetched again.
    const auto& rep = mk::checked<mk::LinearSystems::PointInPolygonRep>(parameter.get());

    Point3 centre = point3(0.5, 0.5, 0);
    ASSERT_EQ(MKGetParameterFromPolygonPoint3(plane, subset, centre.get(), parameter.get()), 1);
    // The centre belongs to each fan triangle, with both weights 0; the first one is taken.
    EXPECT_EQ(rep.index, 0);
    EXPECT_NEAR(rep.s, 0.0, 1e-12);
    EXPECT_NEAR(rep.t, 0.0, 1e-12);

    Point3 corner = point3(1, 0, 0);
    ASSERT_EQ(MKGetParameterFromPolygonPoint3(plane, subset, corner.get(), parameter.get()), 1);
    // The corner (1, 0) ends edge 0 and starts edge 1. The first match wins, so it is t = 1 on
    // edge 0 and not s = 1 on edge 1.
    EXPECT_EQ(rep.index, 0);
    EXPECT_NEAR(rep.s, 0.0, 1e-12);
    EXPECT_NEAR(rep.t, 1.0, 1e-12);

    // Points of the polygon go to a parameter and back.
    for (const P3& p :
         std::vector<P3>{{0.1, 0.2, 0}, {0.9, 0.3, 0}, {0.5, 0.99, 0}, {0.02, 0.6, 0}, {0, 1, 0}}) {
        Point3 point = point3(p[0], p[1], p[2]);
        ASSERT_EQ(MKGetParameterFromPolygonPoint3(plane, subset, point.get(), parameter.get()), 1);
        // Inside the polygon the weights are not negative and add up to at most 1, up to rounding.
        // (0.9, 0.3) is (0.4, -0.2) from the centre, which on edge 1 gives s = 0.6 and t = 0.2.
        EXPECT_GE(rep.s, -1e-12);
        EXPECT_GE(rep.t, -1e-12);
        EXPECT_LE(rep.s + rep.t, 1 + 1e-12);
        Point3 back(MKCreatePoint3());
        ASSERT_EQ(MKGetPointFromPolygonParameter3(parameter.get(), plane, subset, back.get()), 1);
        EXPECT_TRUE(closeTo(affine(coords(back.get())), {p[0], p[1], p[2]}, 1e-12));
    }

    // A point beyond an edge lies in that edge's wedge, with s + t above 1.
    Point3 outside = point3(3, 0.5, 0);
    ASSERT_EQ(MKGetParameterFromPolygonPoint3(plane, subset, outside.get(), parameter.get()), 1);
    EXPECT_EQ(rep.index, 1);
    // (3, 0.5) is (2.5, 0) from the centre. Edge 1 has the ends (0.5, -0.5) and (0.5, 0.5) from
    // there, so s = t = 2.5 and the sum is 5. The way back must not clamp it to the polygon.
    EXPECT_NEAR(rep.s + rep.t, 5.0, 1e-12);
    Point3 beyond(MKCreatePoint3());
    ASSERT_EQ(MKGetPointFromPolygonParameter3(parameter.get(), plane, subset, beyond.get()), 1);
    EXPECT_TRUE(closeTo(affine(coords(beyond.get())), {3, 0.5, 0}, 1e-12));
    Point3 atInfinity = point3(1, 0, 0, 0);
    EXPECT_EQ(MKGetParameterFromPolygonPoint3(plane, subset, atInfinity.get(), parameter.get()), 0);

    // Indices of a parameter wrap like vertex indices: index -1 is the
    // fan triangle of the last edge.
    auto& writable = mk::checked<mk::LinearSystems::PointInPolygonRep>(parameter.get());
    // Set by hand, as the conversions above gave indices from 0 up. Index -1 wraps to 3, whose
    // edge starts at vertex 3, so s = 1 lands on (0, 1).
    writable.index = -1;
    writable.s = 1.0;
    writable.t = 0.0;
    Point3 point(MKCreatePoint3());
    ASSERT_EQ(MKGetPointFromPolygonParameter3(parameter.get(), plane, subset, point.get()), 1);
    EXPECT_TRUE(closeTo(affine(coords(point.get())), {0, 1, 0}));

    // Resetting gives index -1 and zero weights. A handle of another kind is refused with -1.
    EXPECT_EQ(MKResetPolygonParameter3(parameter.get()), 1);
    EXPECT_EQ(rep.index, -1);
    EXPECT_EQ(rep.s, 0.0);
    EXPECT_EQ(rep.t, 0.0);
    EXPECT_EQ(MKResetPolygonParameter3(reinterpret_cast<sMKPolygonParameter3*>(plane)), -1);

    // A bow tie's wings turn in opposite directions about its centre, and
    // its first two vertices are in line with the centre.
    Polygon bowTie({{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(bowTie.kind, 5);
    for (const P3& p : std::vector<P3>{{0.9, 0.5, 0}, {0.1, 0.4, 0}}) {
        Point3 inWing = point3(p[0], p[1], p[2]);
        ASSERT_EQ(MKGetParameterFromPolygonPoint3(bowTie.plane.get(), bowTie.subset.get(), inWing.get(),
                                                  parameter.get()),
                  1);
        Point3 back(MKCreatePoint3());
        ASSERT_EQ(MKGetPointFromPolygonParameter3(parameter.get(), bowTie.plane.get(), bowTie.subset.get(),
                                                  back.get()),
                  1);
        EXPECT_TRUE(closeTo(affine(coords(back.get())), {p[0], p[1], p[2]}, 1e-12));
    }

    // A sector is no polygon.
    Plane3 sectorPlane(MKCreatePlane3());
    PlaneSubset3 sector = planeSubset();
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0), c = point3(0, 1, 0);
    ASSERT_EQ(MKGetSectorByThreePoints3(a.get(), b.get(), c.get(), sectorPlane.get(), sector.get()), 2);
    // The point and the parameter are usable here, so the 0 in both directions comes from the kind
    // of region.
    EXPECT_EQ(MKGetParameterFromPolygonPoint3(sectorPlane.get(), sector.get(), a.get(), parameter.get()), 0);
    EXPECT_EQ(MKGetPointFromPolygonParameter3(parameter.get(), sectorPlane.get(), sector.get(), point.get()),
              0);
}

}  // namespace

}  // namespace planepicking_test
