// Quadrics as surfaces: chart values and round trips, picking with its
// fallbacks, drawing into devices and the exports' bad input.
#include <gtest/gtest.h>

#include <cmath>

#include "QuadricFixtures.h"
#include "algebra/DenseAlgebra.h"
#include "linear/Parameters.h"

namespace quadricsurface_test {

namespace {

using namespace quadrictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Treats a quadric as a surface in three ways: mapping chart parameters to points and back,
// picking it with a ray, and sending it to a recording device. chartPoint turns a chart number
// with u and v into affine coordinates, and the chart and picking tests use it to compare places
// instead of parameters where several charts may describe one point. The drawing tests go through
// draw, which returns the recorded commands for inspection by position.
std::vector<double> chartPoint(const Quadric3& q, int chart, double u, double v) {
    double x[4];
    EXPECT_TRUE(q.pointFromParameter(chart, &u, &v, x, kBits)) << chart << " " << u << " " << v;
    return affinePoint(x);
}

TEST(SphereCharts, ValuesAndRoundTrips) {
    QuadricHandle s = sphere(1.0, 2.0, 3.0, 2.0);
    const Quadric3& q = quadricOf(s);
    // At u = v = 0 a sphere chart gives the end of a half axis: with centre (1, 2, 3) and radius
    // 2, chart 0 gives x = 1 + 2 = 3 and chart 1 gives x = 1 - 2 = -1. Charts 2 and 5 land on the
    // +y and -z ends.
    EXPECT_TRUE(near(chartPoint(q, 0, 0, 0), {3, 2, 3}, 1e-12));
    EXPECT_TRUE(near(chartPoint(q, 1, 0, 0), {-1, 2, 3}, 1e-12));
    EXPECT_TRUE(near(chartPoint(q, 2, 0, 0), {1, 4, 3}, 1e-12));
    EXPECT_TRUE(near(chartPoint(q, 5, 0, 0), {1, 2, 1}, 1e-12));
    for (int chart = 0; chart < 6; ++chart) {
        for (double u : {-0.9, 0.0, 0.4}) {
            for (double v : {-0.3, 0.0, 0.8}) {
                double x[4];
                ASSERT_TRUE(q.pointFromParameter(chart, &u, &v, x, kBits));
                int c = -1;
                double pu = 0.0, pv = 0.0;
                ASSERT_TRUE(q.parameterOfPoint(x, &c, &pu, &pv, kBits)) << chart << " " << u << " " << v;
                // These parameters lie strictly between -1 and 1, away from the chart edges, so
                // the search must return the very chart the point came from as well as its u and
                // v.
                EXPECT_EQ(c, chart);
                EXPECT_NEAR(pu, u, 1e-12);
                EXPECT_NEAR(pv, v, 1e-12);
            }
        }
    }
    // The axis points +-r e_y, +-r e_z are found too.
    for (const std::vector<double>& x :
         {std::vector<double>{1, 4, 3, 1}, {1, 0, 3, 1}, {1, 2, 5, 1}, {1, 2, 1, 1}}) {
        int c = -1;
        double u = 0.0, v = 0.0;
        ASSERT_TRUE(q.parameterOfPoint(x.data(), &c, &u, &v, kBits));
        // The chart is left open here; only the way back to the same point counts.
        EXPECT_TRUE(near(chartPoint(q, c, u, v), {x[0], x[1], x[2]}, 1e-12));
    }
    // Chart 13 is valid but has no sphere point; out of range parameters fail.
    double u = 0.0, v = 0.0, x[4];
    EXPECT_TRUE(q.isValidChart(13));
    EXPECT_FALSE(q.pointFromParameter(13, &u, &v, x, kBits));
    u = 1.5;
    EXPECT_FALSE(q.pointFromParameter(0, &u, &v, x, kBits));
    EXPECT_FALSE(q.parameterFromPoint(x, nullptr, nullptr, nullptr, kBits));
}

TEST(ConeCharts, ValuesRoundTripsAndTheF2Generator) {
    QuadricHandle c = cone(1.0, 0.0, 0.0, 1.0, 1.0);
    const Quadric3& q = quadricOf(c);
    // The corner (-1, -1) of chart 6 is the apex of this cone.
    EXPECT_TRUE(near(chartPoint(q, 6, -1, -1), {0, 0, 1}, 1e-12));
    for (int chart = 6; chart <= 13; ++chart) {
        for (double u : {-0.7, 0.2, 0.9}) {
            for (double v : {-0.5, 0.3}) {
                double x[4];
                ASSERT_TRUE(q.pointFromParameter(chart, &u, &v, x, kBits));
                double qx[4];
                // Computes x^T Q x, which vanishes exactly for points on the quadric. This checks
                // the chart point against the matrix, independently of the way back tested below.
                mk::multiplySymmetricMatrixVector(4, q.matrix, 4, x, 1, qx, 1);
                EXPECT_NEAR(mk::dotProduct(4, x, 1, qx, 1), 0.0, 1e-12);
                int found = -1;
                double pu = 0.0, pv = 0.0;
                ASSERT_TRUE(q.parameterOfPoint(x, &found, &pu, &pv, kBits));
                // Unlike on the sphere, the chart found may differ from the one used, so the two
                // are compared as points. The looser 1e-9 leaves room for the rounding of going
                // there, back and there again.
                EXPECT_TRUE(near(chartPoint(q, found, pu, pv), affinePoint(x), 1e-9))
                    << chart << " " << u << " " << v << " -> " << found;
            }
        }
    }
    // Points on the generator through F2 (A = B = 0): charts 12, 10 and 11.
    const double* f2 = q.column(2);
    const double* apex = q.column(3);
    // s = 0 would be F2 and s = 1 the apex, so the values cover the stretch between them (0.3,
    // 0.9), the part past the apex (1.7) and the part behind F2 (-0.6, -2.5). The endpoints
    // themselves are not tried.
    for (double s : {0.3, 0.9, 1.7, -0.6, -2.5}) {
        double x[4];
        for (int i = 0; i < 4; ++i) x[i] = f2[i] + s * (apex[i] - f2[i]);
        int found = -1;
        double u = 0.0, v = 0.0;
        ASSERT_TRUE(q.parameterOfPoint(x, &found, &u, &v, kBits)) << s;
        EXPECT_TRUE(found == 10 || found == 11 || found == 12) << found;
        EXPECT_TRUE(near(chartPoint(q, found, u, v), affinePoint(x), 1e-9)) << s << " -> " << found;
    }
}

TEST(QuadricPicking, SphereHitsAndFallbacks) {
    QuadricHandle s = sphere(1.0, 2.0, 3.0, 2.0);
    QuadricParameter parameter(MKCreateQuadricParameter3());
    // Through the centre from outside.
    Ray ray({11.0, 2.0, 3.0}, {-1.0, 0.0, 0.0});
    // The depth in the record is a limit on entry and the result on success: a hit is taken only
    // when it is nearer than this value. The ray starts at x = 11 and meets the sphere at x = 3,
    // so 200 is replaced by 8.
    ray.record.depth = 200.0;
    ASSERT_EQ(MKPickPointOnQuadric3(s.get(), &ray.record, parameter.get()), 1);
    EXPECT_NEAR(ray.record.depth, 8.0, 1e-12);
    EXPECT_EQ(ray.record.distance, 0.0);
    const mk::SurfaceParameter& p = mk::checked<mk::SurfaceParameter>(parameter.get());
    EXPECT_TRUE(near(chartPoint(quadricOf(s), p.chart, p.u, p.v), {3, 2, 3}, 1e-12));
    // A record whose depth is not above the hit: 0, record unchanged.
    Ray blocked({11.0, 2.0, 3.0}, {-1.0, 0.0, 0.0}, 0.5);
    // The hit is at depth 8 as well, so this pins down that an equal depth is refused.
    blocked.record.depth = 8.0;
    EXPECT_EQ(MKPickPointOnQuadric3(s.get(), &blocked.record, parameter.get()), 0);
    EXPECT_EQ(blocked.record.depth, 8.0);
    EXPECT_EQ(blocked.record.distance, 0.5);
    // From inside: the point ahead.
    Ray inside({1.0, 2.0, 3.0}, {0.0, 0.0, 1.0});
    inside.record.depth = 1e9;
    ASSERT_EQ(MKPickPointOnQuadric3(s.get(), &inside.record, parameter.get()), 1);
    // From the centre the line meets the sphere at depths 2 and -2; the one behind the origin must
    // not win although it is the smaller number.
    EXPECT_NEAR(inside.record.depth, 2.0, 1e-12);
    // A miss picks the silhouette.
    Ray miss({11.0, 5.0, 3.0}, {-1.0, 0.0, 0.0});
    miss.record.depth = 1e9;
    ASSERT_EQ(MKPickPointOnQuadric3(s.get(), &miss.record, parameter.get()), 1);
    // The ray runs along y = 5, 3 away from the centre at y = 2, so it misses the radius of 2 by
    // 1. It comes nearest at x = 1, which is depth 11 - 1 = 10.
    EXPECT_NEAR(miss.record.distance, 1.0, 1e-12);
    EXPECT_NEAR(miss.record.depth, 10.0, 1e-12);
    EXPECT_EQ(MKPickPointOnQuadric3(s.get(), nullptr, parameter.get()), -1);
    Ray broken({11.0, 2.0, 3.0}, {-1.0, INFINITY, 0.0});
    broken.record.depth = 200.0;
    // A direction with an infinite component counts as no hit, answer 0, and leaves the record
    // alone, whereas a null record is an error, answer -1.
    EXPECT_EQ(MKPickPointOnQuadric3(s.get(), &broken.record, parameter.get()), 0);
    EXPECT_EQ(broken.record.depth, 200.0);
}

TEST(QuadricPicking, ConeHitsAndOutline) {
    QuadricHandle c = cone(1.0, 0.0, 0.0, 1.0, 1.0);
    QuadricParameter parameter(MKCreateQuadricParameter3());
    Ray ray({5.0, 0.0, 0.5}, {-1.0, 0.0, 0.0});
    ray.record.depth = 1e9;
    ASSERT_EQ(MKPickPointOnQuadric3(c.get(), &ray.record, parameter.get()), 1);
    // At height 0.5 the cone has radius 0.5, so the ray from x = 5 enters at depth 4.5.
    EXPECT_NEAR(ray.record.depth, 4.5, 1e-12);
    // A ray passing beside the cone: the outline generator nearest to it.
    Ray beside({5.0, 2.0, 0.0}, {-1.0, 0.0, 0.0});
    beside.record.depth = 1e9;
    ASSERT_EQ(MKPickPointOnQuadric3(c.get(), &beside.record, parameter.get()), 1);
    // In the plane x = 0 the generator is y + z = 1 and the ray crosses at (y, z) = (2, 0), so the
    // distance is |2 - 1| / sqrt(2). The nearest point is (0, 1.5, -0.5), below the base: the
    // generator counts as a whole line here, since the segment from apex to rim would be 1 away.
    EXPECT_NEAR(beside.record.distance, std::sqrt(0.5), 1e-9);  // the generator to (0, 1, 0)
    // Rejected outline pick: record unchanged.
    Ray rejected({5.0, 2.0, 0.0}, {-1.0, 0.0, 0.0}, 7.0);
    // The outline point lies at depth 5, in front of the origin but not nearer than -50, so the
    // depth test applies to outline picks just as to real hits.
    rejected.record.depth = -50.0;
    EXPECT_EQ(MKPickPointOnQuadric3(c.get(), &rejected.record, parameter.get()), 0);
    EXPECT_EQ(rejected.record.depth, -50.0);
    EXPECT_EQ(rejected.record.distance, 7.0);
    // A new quadric (kind 1) is never hit.
    QuadricHandle fresh(MKCreateQuadric3());
    EXPECT_EQ(MKPickPointOnQuadric3(fresh.get(), &beside.record, parameter.get()), 0);
}

// Draws with a new subset and a new recording device for each call, so the commands belong to one
// quadric alone. It also checks that drawing answers 0 and that begin and end commands pair up.
// The commands are returned by value and outlive the device.
std::vector<RecordedCommand> draw(const QuadricHandle& q, int accepted = MK_GRAPHIC_ACCEPT_POINTS |
                                                                         MK_GRAPHIC_ACCEPT_LINES |
                                                                         MK_GRAPHIC_ACCEPT_TRIANGLES) {
    QuadricSubset subset(MKCreateQuadricSubset3());
    RecordingDevice device(accepted);
    EXPECT_EQ(MKDiscretizeGraphicQuadric3(subset.get(), q.get(), device.device()), 0);
    EXPECT_TRUE(device.balanced());
    return device.commands();
}

TEST(QuadricDrawing, SpheresOnce) {
    const auto commands = draw(sphere(1.0, 2.0, 3.0, 2.0), MK_GRAPHIC_ACCEPT_POINTS);
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].command, MK_GRAPHIC_BEGIN);
    EXPECT_EQ(commands[0].second, 9);
    // A sphere is sent as two vectors between begin and end, the first holding the centre and the
    // radius.
    EXPECT_EQ(commands[1].point, (std::vector<double>{1, 2, 3, 2}));
    EXPECT_EQ(commands[2].point, (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(commands[3].command, MK_GRAPHIC_END);
    // The last number of the second vector depends on the centre as well as the radius: both
    // spheres here have radius 6, yet it is 12 at the origin and 20 when the centre is at x = 10.
    // It is 0 for the smaller sphere above.
    EXPECT_EQ(draw(sphere(0.0, 0.0, 0.0, 6.0))[2].point, (std::vector<double>{0, 0, 0, 12}));
    EXPECT_EQ(draw(sphere(10.0, 0.0, 0.0, 6.0))[2].point, (std::vector<double>{0, 0, 0, 20}));
    // A points-only device gets nothing of a cone; a new quadric draws nothing.
    EXPECT_TRUE(draw(cone(1.0, 0.0, 0.0, 1.0, 1.0), MK_GRAPHIC_ACCEPT_POINTS).empty());
    QuadricHandle fresh(MKCreateQuadric3());
    EXPECT_TRUE(draw(fresh).empty());
    QuadricSubset subset(MKCreateQuadricSubset3());
    EXPECT_EQ(MKDiscretizeGraphicQuadric3(subset.get(), fresh.get(), nullptr), -1);
}

TEST(QuadricDrawing, ConeAndItsRim) {
    const auto commands = draw(cone(1.0, 0.0, 0.0, 1.0, 1.0));
    // Kind 11: begin, apex, batch, end; then the rim as kind 10.
    ASSERT_EQ(commands.size(), 7u);
    EXPECT_EQ(commands[0].second, 11);
    EXPECT_EQ(commands[1].point, (std::vector<double>{0, 0, 1, 1}));
    EXPECT_TRUE(commands[1].attributes.empty());
    const auto& batch = commands[2];
    ASSERT_GT(batch.second, 0);
    EXPECT_EQ(batch.attributes.front(), 0.0);
    for (size_t i = 1; i < batch.attributes.size(); ++i)
        EXPECT_GE(batch.attributes[i], batch.attributes[i - 1]);
    // The attributes start at 0, do not fall along the batch and end on a positive whole number;
    // equal neighbours are allowed.
    EXPECT_EQ(batch.attributes.back(), std::floor(batch.attributes.back()));
    EXPECT_GT(batch.attributes.back(), 0.0);
    EXPECT_EQ(commands[3].command, MK_GRAPHIC_END);
    EXPECT_EQ(commands[4].second, 10);
    EXPECT_EQ(commands[6].command, MK_GRAPHIC_END);
}

TEST(QuadricDrawing, CylindersPickTheirRim) {
    // Between z = 0 and z = 2: rim 1 lies on the axis point of plane 1, so
    // rim 2 is drawn with plane 1 as the second vector.
    QuadricHandle c = cone(1.0, 0.0, 0.0, 1.0, 0.0, false);
    // The planes are overwritten in the object itself to give the cylinder known ends, z = 0 and z
    // - 2 = 0. Nothing may recompute them before the draw.
    Quadric3& q = quadricOf(c);
    const double p1[4] = {0, 0, 1, 0}, p2[4] = {0, 0, 1, -2};
    std::copy(p1, p1 + 4, q.plane1);
    std::copy(p2, p2 + 4, q.plane2);
    const auto commands = draw(c, MK_GRAPHIC_ACCEPT_TRIANGLES);
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[0].second, 12);
    // The two vectors look alike but have different sources: this one is the apex, here the point
    // at infinity in direction z, and the next one holds the coefficients of plane 1. Had plane 2
    // been sent, the last number would be -2.
    EXPECT_EQ(commands[1].point, (std::vector<double>{0, 0, 1, 0}));
    EXPECT_EQ(commands[2].point, (std::vector<double>{0, 0, 1, 0}));
    const auto& batch = commands[3];
    ASSERT_GT(batch.second, 0);
    EXPECT_NEAR(batch.point[2], 2.0, 1e-12);  // rim 2, on z = 2
    // A cone whose apex lies beyond 40 is drawn as a cylinder from its apex.
    const auto far = draw(cone(1.0, 0.0, 0.0, 50.0, 1.0), MK_GRAPHIC_ACCEPT_TRIANGLES);
    ASSERT_FALSE(far.empty());
    EXPECT_EQ(far[0].second, 12);
    EXPECT_EQ(far[1].point, (std::vector<double>{0, 0, 50, 1}));
}

TEST(QuadricDrawing, TriangleRule) {
    QuadricHandle s = sphere(0.0, 0.0, 0.0, 1.0);
    RecordingDevice device;
    // The three corners run counterclockwise through the parameter square. Only this triangle, in
    // this order and on chart 0, brings out the whole sphere; the swapped order and chart 1 are
    // refused and add no commands. A caller walking over many triangles therefore gets the sphere
    // once.
    const double a[2] = {-1, -1}, b[2] = {1, -1}, c[2] = {1, 1};
    EXPECT_TRUE(quadricOf(s).discretizeTriangle(0, a, b, c, device.device(), 0, kBits));
    EXPECT_EQ(device.commands().size(), 4u);
    EXPECT_FALSE(quadricOf(s).discretizeTriangle(0, a, c, b, device.device(), 0, kBits));
    EXPECT_FALSE(quadricOf(s).discretizeTriangle(1, a, b, c, device.device(), 0, kBits));
    EXPECT_EQ(device.commands().size(), 4u);
}

TEST(QuadricClipping, SubsetUnchanged) {
    QuadricHandle s = sphere(0.0, 0.0, 0.0, 100.0);
    QuadricSubset subset(MKCreateQuadricSubset3());
    Transfo3 identity = identity3();
    EXPECT_EQ(MKClipQuadricSubset3(subset.get(), s.get(), identity.get()), 0);
    RecordingDevice device(MK_GRAPHIC_ACCEPT_POINTS);
    ASSERT_EQ(MKDiscretizeGraphicQuadric3(subset.get(), s.get(), device.device()), 0);
    // The usual four commands of a sphere still arrive after clipping, so the subset goes on
    // drawing it.
    EXPECT_EQ(device.commands().size(), 4u);
    EXPECT_EQ(MKClipQuadricSubset3(subset.get(), s.get(), nullptr), -1);
}

}  // namespace

}  // namespace quadricsurface_test
