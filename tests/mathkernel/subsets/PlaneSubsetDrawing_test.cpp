// Plane subsets as drawing commands: triangle, boundary-edge and vertex
// streams into a recording device, and clipping to the view box.
#include <algorithm>
#include <cmath>
#include <set>

#include "PlaneSubsetFixtures.h"
#include "linear/Plane3.h"
#include "subsets/PlaneDiscretization.h"
#include "subsets/PolygonalSurfaceSubset.h"

namespace planesubsetdrawing_test {

namespace {

using namespace planetest;

class PlaneSubsetDrawing : public PlaneSubsetTest {};

// The groups of one primitive kind, each as its vertex commands.
std::vector<std::vector<RecordedCommand>> groups(const RecordingDevice& device, int kind) {
    std::vector<std::vector<RecordedCommand>> out;
    int open = 0;
    for (const RecordedCommand& c : device.commands()) {
        if (c.command == MK_GRAPHIC_BEGIN) {
            open = c.second;
            if (open == kind) out.emplace_back();
        } else if (c.command == MK_GRAPHIC_VERTEX && open == kind) {
            out.back().push_back(c);
        }
    }
    return out;
}

double triangleArea(const std::vector<double>& a, const std::vector<double>& b,
                    const std::vector<double>& c) {
    const double e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                         e1[0] * e2[1] - e1[1] * e2[0]};
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

TEST_F(PlaneSubsetDrawing, TriangleBoundaryAndVertexStreamsOfATriangle) {
    Polygon triangle({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(triangle.kind, 3);
    RecordingDevice device;
    ASSERT_EQ(MKDiscretizeGraphicPlane3(triangle.subset.get(), triangle.plane.get(), device.device()), 0);
    EXPECT_TRUE(device.balanced());
    for (const RecordedCommand& c : device.commands()) EXPECT_EQ(c.third, 0);

    // Triangles: affine points of the plane z = 0 whose attributes are their
    // (x, y), covering the triangle's area once.
    double area = 0.0;
    for (const auto& group : groups(device, MK_PRIMITIVE_TRIANGLES)) {
        ASSERT_EQ(group.size(), 3u);
        for (const RecordedCommand& v : group) {
            EXPECT_EQ(v.second, 0);
            ASSERT_EQ(v.point.size(), 4u);
            EXPECT_DOUBLE_EQ(v.point[3], 1.0);
            EXPECT_NEAR(v.point[2], 0.0, 1e-12);
            ASSERT_EQ(v.attributes.size(), 2u);
            EXPECT_NEAR(v.attributes[0], v.point[0], 1e-12);
            EXPECT_NEAR(v.attributes[1], v.point[1], 1e-12);
        }
        area += triangleArea(group[0].point, group[1].point, group[2].point);
    }
    EXPECT_NEAR(area, 1.0, 1e-12);

    // Boundary edges: pairs flagged 4 whose lengths add up to the perimeter;
    // each attribute is the position along the piece's unit direction.
    double perimeter = 0.0;
    for (const auto& group : groups(device, MK_PRIMITIVE_LINE_PIECES)) {
        ASSERT_EQ(group.size() % 2, 0u);
        for (size_t i = 0; i < group.size(); i += 2) {
            const auto& p = group[i].point;
            const auto& q = group[i + 1].point;
            EXPECT_EQ(group[i].second, MK_VERTEX_BOUNDARY_EDGE);
            EXPECT_EQ(group[i + 1].second, MK_VERTEX_BOUNDARY_EDGE);
            const double length = std::hypot(q[0] - p[0], q[1] - p[1]);
            perimeter += length;
            EXPECT_NEAR(std::fabs(group[i + 1].attributes[0] - group[i].attributes[0]), length, 1e-12);
        }
    }
    EXPECT_NEAR(perimeter, 3.0 + std::sqrt(5.0), 1e-12);

    // Vertices: the three corners, without attributes.
    std::set<std::pair<double, double>> corners;
    for (const auto& group : groups(device, MK_PRIMITIVE_POINTS))
        for (const RecordedCommand& v : group) {
            EXPECT_TRUE(v.attributes.empty());
            corners.insert({std::round(v.point[0] * 1e9) / 1e9, std::round(v.point[1] * 1e9) / 1e9});
        }
    EXPECT_EQ(corners, (std::set<std::pair<double, double>>{{0, 0}, {2, 0}, {0, 1}}));
}

TEST_F(PlaneSubsetDrawing, OnlyAcceptedKindsAreSent) {
    Polygon square(unitSquare());
    const struct {
        int accepted;
        std::set<int> kinds;
    } cases[] = {
        {MK_GRAPHIC_ACCEPT_TRIANGLES, {MK_PRIMITIVE_TRIANGLES}},
        {MK_GRAPHIC_ACCEPT_LINES, {MK_PRIMITIVE_LINE_PIECES}},
        {MK_GRAPHIC_ACCEPT_POINTS, {MK_PRIMITIVE_POINTS}},
        {0x100, {}},  // only the low byte is read
    };
    for (const auto& c : cases) {
        RecordingDevice device(c.accepted);
        EXPECT_EQ(MKDiscretizeGraphicPlane3(square.subset.get(), square.plane.get(), device.device()), 0);
        std::set<int> kinds;
        for (const RecordedCommand& r : device.commands())
            if (r.command == MK_GRAPHIC_BEGIN) kinds.insert(r.second);
        EXPECT_EQ(kinds, c.kinds) << c.accepted;
        EXPECT_TRUE(device.balanced());
    }
    // One line group per inside triangle, also for a triangle without a
    // boundary edge: a full plane subset has only chart borders, which are
    // no boundary of the region.
    RecordingDevice lines(MK_GRAPHIC_ACCEPT_LINES);
    Plane3 plane = plane3(0, 0, 1, 0);
    PlaneSubset3 full = planeSubset();
    MKDiscretizeGraphicPlane3(full.get(), plane.get(), lines.device());
    const auto lineGroups = groups(lines, MK_PRIMITIVE_LINE_PIECES);
    EXPECT_EQ(lineGroups.size(), 6u);  // two triangles in each of three charts
    for (const auto& g : lineGroups) EXPECT_TRUE(g.empty());
}

TEST_F(PlaneSubsetDrawing, NullDeviceAndWrongHandles) {
    Polygon square(unitSquare());
    EXPECT_EQ(MKDiscretizeGraphicPlane3(nullptr, nullptr, nullptr), -1);
    RecordingDevice device;
    EXPECT_EQ(MKDiscretizeGraphicPlane3(square.subset.get(),
                                        reinterpret_cast<sMKPlane3*>(square.subset.get()), device.device()),
              -1);
    EXPECT_TRUE(device.commands().empty());
    MKGraphicDevice noCallback = *device.device();
    noCallback.callback = nullptr;
    EXPECT_EQ(MKDiscretizeGraphicPlane3(square.subset.get(), square.plane.get(), &noCallback), -1);
}

TEST_F(PlaneSubsetDrawing, NegativeFirstCornerKeepsTheOrientation) {
    // The plane z = 0 from its equation: P0 the origin, P1 and P2 the x and
    // y directions. Chart 1 holds the weights (v, 1, u): (u, v) = (0, -0.5)
    // is the point (1, 0, 0, -0.5), negated to (-2, 0, 0) affine.
    mk::LinearSystems::Plane3 plane;
    const double z0[4] = {0, 0, 1, 0};
    ASSERT_TRUE(plane.setCoordinates(z0, 39));
    const double uv0[2] = {0, -0.5}, uv1[2] = {0.5, 0.5}, uv2[2] = {-0.5, 0.5};
    RecordingDevice device;
    // Edge 0 (corner 0 to corner 1) and corner 1 flagged.
    ASSERT_TRUE(mk::discretizePlaneTriangle(plane, 1, uv0, uv1, uv2, device.device(), 1 | 16, 39));
    EXPECT_TRUE(device.balanced());
    const auto triangles = groups(device, MK_PRIMITIVE_TRIANGLES);
    ASSERT_EQ(triangles.size(), 1u);
    EXPECT_TRUE(closeTo(triangles[0][0].point, {-2, 0, 0, 1}));
    EXPECT_TRUE(closeTo(triangles[0][1].point, {2, -1, 0, 1}));  // corner 2 now second
    EXPECT_TRUE(closeTo(triangles[0][2].point, {2, 1, 0, 1}));
    // The flagged edge and corner follow their corners.
    const auto lines = groups(device, MK_PRIMITIVE_LINE_PIECES);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 2u);
    std::set<std::vector<double>> ends = {lines[0][0].point, lines[0][1].point};
    EXPECT_TRUE(ends.count({2, 1, 0, 1}) == 1 && ends.count({-2, 0, 0, 1}) == 1);
    const auto points = groups(device, MK_PRIMITIVE_POINTS);
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0].size(), 1u);
    EXPECT_TRUE(closeTo(points[0][0].point, {2, 1, 0, 1}));
}

TEST_F(PlaneSubsetDrawing, ACornerThatCannotBeEvaluatedSendsNothing) {
    mk::LinearSystems::Plane3 degenerate;  // no basis: every point is null
    const double uv[2] = {0, 0};
    RecordingDevice device;
    EXPECT_FALSE(mk::discretizePlaneTriangle(degenerate, 2, uv, uv, uv, device.device(), 63, 39));
    mk::LinearSystems::Plane3 plane;
    const double z0[4] = {0, 0, 1, 0};
    ASSERT_TRUE(plane.setCoordinates(z0, 39));
    EXPECT_FALSE(mk::discretizePlaneTriangle(plane, 3, uv, uv, uv, device.device(), 63, 39));
    EXPECT_TRUE(device.commands().empty());
}

// ---- Clipping ----

double areaOf(sMKPlane3* plane, sMKPlaneSubset3* subset) {
    double area = -1.0;
    const int answer = mk::checked<mk::PolygonalSurfaceSubset>(subset).computeArea(
        mk::checked<mk::LinearSystems::Plane3>(plane), &area);
    return answer == 1 ? area : -answer - 10.0;
}

TEST_F(PlaneSubsetDrawing, ClippingAWholePlaneToTheViewBox) {
    Transfo3 view = identity3();
    const struct {
        double n[4];
        std::vector<P3> in, out;
    } cases[] = {
        // z = 0: cut by x = +-1 and y = +-1.
        {{0, 0, 1, 0}, {{0.9, 0.9, 0}, {1, 1, 0}, {-1, 0.2, 0}}, {{1.1, 0, 0}, {0, -1.5, 0}}},
        // z = 5 lies outside the box, but faces of z never cut it.
        {{0, 0, 1, -5}, {{0.5, 0.5, 5}, {-0.99, 0.3, 5}}, {{1.2, 0, 5}}},
        // x = 0: cut by the faces of y and z.
        {{1, 0, 0, 0}, {{0, 0.5, 0.5}, {0, -1, 1}}, {{0, 2, 0}, {0, 0, -2}}},
        // A tilted plane, dominant in z.
        {{0.2, 0.1, 1, -0.3}, {{0.5, 0.5, 0.15}}, {{2, 0, -0.1}}},
    };
    for (const auto& c : cases) {
        Plane3 plane = plane3(c.n[0], c.n[1], c.n[2], c.n[3]);
        PlaneSubset3 subset = planeSubset();
        ASSERT_EQ(MKClipPlaneSubset3(subset.get(), plane.get(), view.get()), 0);
        for (const P3& p : c.in)
            EXPECT_EQ(contains(plane.get(), subset.get(), p), 1) << p[0] << " " << p[1] << " " << p[2];
        for (const P3& p : c.out)
            EXPECT_EQ(contains(plane.get(), subset.get(), p), 0) << p[0] << " " << p[1] << " " << p[2];
    }
    Plane3 z0 = plane3(0, 0, 1, 0);
    PlaneSubset3 subset = planeSubset();
    MKClipPlaneSubset3(subset.get(), z0.get(), view.get());
    EXPECT_NEAR(areaOf(z0.get(), subset.get()), 4.0, 1e-12);
}

TEST_F(PlaneSubsetDrawing, ClippingDependsOnTheViewNotOnItsScale) {
    // 0.25 I and 8 I are the identity of projective space.
    for (double scale : {0.25, 8.0}) {
        Transfo3 view = identity3();
        const double m[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale};
        ASSERT_EQ(MKSetTransfoDoubleMatrix3(m, view.get()), 0);
        Plane3 plane = plane3(0, 0, 1, -3);
        PlaneSubset3 subset = planeSubset();
        ASSERT_EQ(MKClipPlaneSubset3(subset.get(), plane.get(), view.get()), 0);
        EXPECT_NEAR(areaOf(plane.get(), subset.get()), 4.0, 1e-9) << scale;
        EXPECT_EQ(contains(plane.get(), subset.get(), {0.95, -0.95, 3}), 1);
        EXPECT_EQ(contains(plane.get(), subset.get(), {1.05, 0, 3}), 0);
    }
}

TEST_F(PlaneSubsetDrawing, ClippingAPolygonKeepsItsVertices) {
    Polygon square({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
    ASSERT_EQ(square.kind, 4);
    Transfo3 view = identity3();
    ASSERT_EQ(MKClipPlaneSubset3(square.subset.get(), square.plane.get(), view.get()), 0);
    EXPECT_NEAR(areaOf(square.plane.get(), square.subset.get()), 4.0, 1e-12);
    EXPECT_EQ(contains(square.plane.get(), square.subset.get(), {1.5, 0, 0}), 0);
    Point3 vertex(MKCreatePoint3());
    ASSERT_EQ(MKGetSubplaneVertex3(square.plane.get(), square.subset.get(), 2, vertex.get()), 1);
    EXPECT_TRUE(closeTo(affine(coords(vertex.get())), {2, 2, 0}));
    // A small polygon inside the box is untouched.
    Polygon small(unitSquare());
    MKClipPlaneSubset3(small.subset.get(), small.plane.get(), view.get());
    EXPECT_NEAR(areaOf(small.plane.get(), small.subset.get()), 1.0, 1e-12);
}

TEST_F(PlaneSubsetDrawing, APlaneSentToInfinityClipsToNothing) {
    // w' = z: the plane z = 0 goes to the plane at infinity.
    Transfo3 view = identity3();
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0};
    ASSERT_EQ(MKSetTransfoDoubleMatrix3(m, view.get()), 0);
    Plane3 plane = plane3(0, 0, 1, 0);
    PlaneSubset3 subset = planeSubset();
    ASSERT_EQ(MKClipPlaneSubset3(subset.get(), plane.get(), view.get()), 0);
    for (const P3& p : std::vector<P3>{{0, 0, 0}, {0.5, 0.5, 0}, {10, -3, 0}})
        EXPECT_EQ(contains(plane.get(), subset.get(), p), 0);
    RecordingDevice device;
    MKDiscretizeGraphicPlane3(subset.get(), plane.get(), device.device());
    EXPECT_TRUE(device.commands().empty());
    EXPECT_EQ(MKClipPlaneSubset3(subset.get(), plane.get(), reinterpret_cast<sMKTransfo3*>(plane.get())), -1);
}

}  // namespace

}  // namespace planesubsetdrawing_test
