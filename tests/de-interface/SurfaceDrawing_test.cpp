// Surface pieces: triangles as sheets, spheres cut by a bounding sphere,
// cone and cylinder bands, fed back by OpenGL; the circle of two spheres.
#include "SurfaceDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "GLContext.h"
#include "GLFeedback.h"

namespace surfacedrawing_test {

namespace {

using ovxtest::feedbackCount;
using ovxtest::FeedbackPolygon;
using ovxtest::feedbackPolygons;
using ovxtest::GLTestContext;

class SurfaceDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        context = std::make_unique<GLTestContext>();
        ASSERT_TRUE(context->makeCurrent());
        ASSERT_TRUE(context->makeFramebuffer(200, 200));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    void TearDown() override { context.reset(); }

    // Lighting by one white light from +z, so that a vertex's fed-back red
    // is the z component of its normal (0 when it faces away).
    static void lightFromFront() {
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        const GLfloat direction[4] = {0, 0, 1, 0};
        const GLfloat white[4] = {1, 1, 1, 1};
        const GLfloat black[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glLightfv(GL_LIGHT0, GL_SPECULAR, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    }

    std::unique_ptr<GLTestContext> context;
};

// Window depth of a world z under the identity projection.
double depthOf(double z) {
    return (z + 1) / 2;
}

TEST_F(SurfaceDrawingTest, ATriangleIsOneSheetOrTwoSheetsFacingOutwards) {
    const double p0[3] = {-0.5, -0.5, 0};
    const double p1[3] = {0.5, -0.5, 0};
    const double p2[3] = {0, 0.5, 0};
    const double t0[2] = {0, 0};
    const double t1[2] = {1, 0};
    const double t2[2] = {0.5, 1};
    lightFromFront();
    const std::vector<FeedbackPolygon> one =
        feedbackPolygons([&] { de::glDrawThickTriangle(p0, p1, p2, true, true, t0, t1, t2, 0); });
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0][0].z, depthOf(0), 1e-6);

    const std::vector<FeedbackPolygon> two =
        feedbackPolygons([&] { de::glDrawThickTriangle(p0, p1, p2, true, true, t0, t1, t2, 0.02); });
    ASSERT_EQ(two.size(), 2u);
    // Sheets 0.04 apart: the first moved along +z, lit; the second along
    // -z with the opposite normal, dark.
    for (const auto& v : two[0]) {
        EXPECT_NEAR(v.z, depthOf(0.02), 1e-6);
        EXPECT_NEAR(v.colour[0], 1, 1e-3);
    }
    for (const auto& v : two[1]) {
        EXPECT_NEAR(v.z, depthOf(-0.02), 1e-6);
        EXPECT_NEAR(v.colour[0], 0, 1e-3);
    }
    // Texture coordinates follow their corners on both sheets.
    EXPECT_NEAR(two[1][0].texture[0], 0, 1e-6);
    EXPECT_NEAR(two[1][1].texture[0], 0.5, 1e-6);
    EXPECT_NEAR(two[1][2].texture[0], 1, 1e-6);
    glDisable(GL_LIGHTING);
}

TEST_F(SurfaceDrawingTest, TheNearerSheetIsTheOneOnTheEyesSide) {
    const double p0[3] = {-0.5, -0.5, -3};
    const double p1[3] = {0.5, -0.5, -3};
    const double p2[3] = {0, 0.5, -3};
    // In the plane y = 0 through the eye, and with a corner behind the eye.
    const double q0[3] = {-1, 0, -3};
    const double q1[3] = {1, 0, -3};
    const double q2[3] = {0, 0, -5};
    const double behind[3] = {0, 0.5, 1};
    enum Lens { Identity, Frustum };
    const struct {
        Lens lens;
        double zScale;  // the modelview's scale of z
        const double* corners[3];
        double thickness;
        int sheet;
    } rows[] = {
        // Under the identity lens depth grows with z: the sheet moved to -z.
        {Identity, 0.1, {p0, p1, p2}, 0.02, -1},
        {Identity, -0.1, {p0, p1, p2}, 0.02, 1},
        // The eye at the origin looks down -z: the sheet moved to +z.
        {Frustum, 1, {p0, p1, p2}, 0.02, 1},
        {Frustum, 1, {p0, p2, p1}, 0.02, -1},  // the other way round
        {Frustum, 1, {q0, q1, q2}, 0.02, 0},   // seen edge on
        {Frustum, 1, {p0, p1, behind}, 0.02, 0},
        {Frustum, 1, {p0, p1, p2}, 0, 0},  // one sheet only
    };
    for (const auto& row : rows) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (row.lens == Frustum) glFrustum(-1, 1, -1, 1, 1, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glScaled(1, 1, row.zScale);
        EXPECT_EQ(de::nearerThickTriangleSheet(row.corners[0], row.corners[1], row.corners[2], row.thickness),
                  row.sheet)
            << &row - rows;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // One sheet alone: the one moved along the normal, lit, or the other
    // with the opposite normal, dark.
    const double f0[3] = {-0.5, -0.5, 0};
    const double f1[3] = {0.5, -0.5, 0};
    const double f2[3] = {0, 0.5, 0};
    const double t[2] = {0, 0};
    lightFromFront();
    for (int side : {1, -1}) {
        const std::vector<FeedbackPolygon> sheet = feedbackPolygons(
            [&] { de::glDrawThickTriangleSheet(f0, f1, f2, true, true, t, t, t, 0.5, side); });
        ASSERT_EQ(sheet.size(), 1u);
        for (const auto& v : sheet[0]) {
            EXPECT_NEAR(v.z, depthOf(0.5 * side), 1e-6);
            EXPECT_NEAR(v.colour[0], side > 0 ? 1 : 0, 1e-3);
        }
    }
    glDisable(GL_LIGHTING);
}

TEST(SphereSphereCircle, InsideOutsideConcentricAndCut) {
    const double origin[3] = {0, 0, 0};
    const double right[3] = {1, 0, 0};
    const double far[3] = {5, 0, 0};
    struct Case {
        const char* name;
        double r1, r2;
        const double* c1;
        const double* c2;
        int expected;
    };
    const Case cases[] = {
        {"concentric, bound larger", 2, 1, origin, origin, -1},
        {"concentric, same radius", 1, 1, origin, origin, -1},
        {"concentric, bound smaller", 1, 2, origin, origin, 0},
        {"sphere inside the bound", 3, 1, origin, right, -1},
        {"sphere inside, touching", 2, 1, origin, right, -1},
        {"bound inside the sphere", 1, 3, right, origin, 0},
        {"disjoint", 1, 1, origin, far, 0},
        {"touching from outside", 2.5, 2.5, origin, far, 0},
        {"cut", 1, 1, origin, right, 1},
    };
    for (const Case& c : cases) {
        double circle[3] = {9, 9, 9};
        EXPECT_EQ(de::sphereSphereCircle(c.r1, c.r2, c.c1, c.c2, circle), c.expected) << c.name;
    }
    // Bound of radius 2 at the origin, sphere of radius 1 at x = 2: the
    // circle lies at x = (4 + 4 - 1) / 4 = 1.75.
    const double two[3] = {2, 0, 0};
    double circle[3];
    ASSERT_EQ(de::sphereSphereCircle(2, 1, origin, two, circle), 1);
    EXPECT_NEAR(circle[0], 1.75, 1e-12);
    EXPECT_NEAR(circle[1], 0, 1e-12);
}

TEST_F(SurfaceDrawingTest, ASphereCutByItsBoundDrawsOnlyThePartInside) {
    const double origin[3] = {0, 0, 0};
    const double side[3] = {0.6, 0, 0};
    const double far[3] = {3, 0, 0};
    glMatrixMode(GL_PROJECTION);
    glOrtho(-2, 2, -2, 2, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    bool answer = true;
    // No bound, or wholly inside it: the caller draws the whole sphere.
    EXPECT_EQ(
        feedbackCount([&] { answer = de::glDrawSphereInSphere(origin, origin, 40, 24, true, true, 1, 0); }),
        0);
    EXPECT_FALSE(answer);
    EXPECT_EQ(
        feedbackCount([&] { answer = de::glDrawSphereInSphere(origin, side, 40, 24, true, true, 0.3, 1); }),
        0);
    EXPECT_FALSE(answer);
    // Wholly outside: done, nothing drawn.
    EXPECT_EQ(
        feedbackCount([&] { answer = de::glDrawSphereInSphere(origin, far, 40, 24, true, true, 0.5, 1); }),
        0);
    EXPECT_TRUE(answer);

    // Spheres of radius 0.5 cut by the unit sphere, most of it inside (the
    // zone below the circle) or most of it outside (the cap beyond it):
    // only the part inside is drawn, every vertex within the bound.
    const double beyond[3] = {1.2, 0, 0};
    for (const double* centre : {side, beyond}) {
        const std::vector<FeedbackPolygon> inside = feedbackPolygons(
            [&] { answer = de::glDrawSphereInSphere(origin, centre, 40, 24, true, true, 0.5, 1); });
        EXPECT_TRUE(answer);
        EXPECT_GE(inside.size(), 40u * 96u);
        double nearest = 9;
        for (const FeedbackPolygon& polygon : inside)
            for (const auto& v : polygon) {
                const double x = (v.x - 100) / 50;
                const double y = (v.y - 100) / 50;
                const double z = v.z * 4 - 2;
                EXPECT_LE(std::sqrt(x * x + y * y + z * z), 1 + 1e-3) << centre[0];
                nearest = std::min(nearest, x);
            }
        EXPECT_NEAR(nearest, centre[0] - 0.5, 1e-3);  // the sphere's point nearest the origin
    }
}

TEST_F(SurfaceDrawingTest, ZoneHeightsJustPastTheRadiusStayOnTheSphere) {
    const double centre[3] = {0, 0, 0};
    const double basis[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    const double r = 0.7;
    const double past = r * (1 + 1e-15);
    const std::vector<FeedbackPolygon> polygons =
        feedbackPolygons([&] { de::glDrawSphereZone(centre, basis, 4, 3, true, true, r, past, -past); });
    ASSERT_FALSE(polygons.empty());
    for (const FeedbackPolygon& polygon : polygons)
        for (const auto& v : polygon) {
            ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            ASSERT_TRUE(std::isfinite(v.texture[0]) && std::isfinite(v.texture[1]));
        }
}

TEST(UnitSphereList, FinerListsForLargerSpheres) {
    const std::pair<double, int> cases[] = {{0.5, 3}, {0.999, 3}, {1, 4}, {1.99, 4}, {2, 5},
                                            {4, 6},   {7.9, 6},   {8, 7}, {100, 7}};
    for (const auto& c : cases) EXPECT_EQ(de::unitSphereList(c.first), c.second) << c.first;
}

TEST_F(SurfaceDrawingTest, AConeWhoseApexLiesInItsBasePlaneDrawsFlatSectorsWithThePlaneNormal) {
    // A quarter arc in the plane z = 0 around the apex at the origin.
    const double a[3] = {0.8, 0, 0};
    const double c[3] = {0, 0.8, 0};
    const double startTangent[3] = {0, 1, 0};
    const double endTangent[3] = {-1, 0, 0};
    const double apex[3] = {0, 0, 0};
    const double n[3] = {0, 0, 1};
    lightFromFront();
    const std::vector<FeedbackPolygon> flat = feedbackPolygons(
        [&] { de::glDrawConeBand(startTangent, apex, n, a, c, endTangent, true, true, 0, 0, 1); });
    ASSERT_FALSE(flat.empty());
    for (const FeedbackPolygon& polygon : flat)
        for (const auto& v : polygon) {
            EXPECT_NEAR(v.z, depthOf(0), 1e-6);
            EXPECT_NEAR(v.colour[0], 1, 1e-3);  // normal +z
        }
    // The apex carries the middle texture coordinate and the longest
    // generator's length.
    const FeedbackPolygon& last = flat.back();
    EXPECT_NEAR(last.back().texture[0], 0.5, 1e-6);
    EXPECT_NEAR(last.back().texture[1], 0.8, 1e-6);

    // With a thickness: two sheets, the second lit from behind only.
    const std::vector<FeedbackPolygon> thick = feedbackPolygons(
        [&] { de::glDrawConeBand(startTangent, apex, n, a, c, endTangent, true, true, 0.02, 0, 1); });
    ASSERT_EQ(thick.size(), 2 * flat.size());
    EXPECT_NEAR(thick.front()[0].z, depthOf(0.02), 1e-6);
    EXPECT_NEAR(thick.back()[0].z, depthOf(-0.02), 1e-6);
    EXPECT_NEAR(thick.back()[0].colour[0], 0, 1e-3);
    glDisable(GL_LIGHTING);

    // A raised apex: the band leaves the plane.
    const double raised[3] = {0, 0, 0.5};
    bool above = false;
    for (const FeedbackPolygon& polygon : feedbackPolygons(
             [&] { de::glDrawConeBand(startTangent, raised, n, a, c, endTangent, true, true, 0, 0, 1); }))
        for (const auto& v : polygon) above = above || v.z > depthOf(0.1);
    EXPECT_TRUE(above);
}

TEST_F(SurfaceDrawingTest, ACylinderBandReachesThePlaneAndNothingForParallelGenerators) {
    const double a[3] = {0.5, 0, 0};
    const double c[3] = {0, 0.5, 0};
    const double n[3] = {0, 0, 1};
    const double m0[3] = {1, 0, 0};
    const double m1[3] = {0, 1, 0};
    const double up[4] = {0, 0, 1, 0};        // generators along z
    const double plane[4] = {0, 0, 1, -0.5};  // z = 0.5
    const std::vector<FeedbackPolygon> band =
        feedbackPolygons([&] { de::glDrawCylinderBand(up, plane, c, a, n, m0, m1, true, true, 0, 1); });
    ASSERT_FALSE(band.empty());
    double top = 0;
    double length = 0;
    for (const FeedbackPolygon& polygon : band)
        for (const auto& v : polygon) {
            top = std::max(top, v.z);
            length = std::max(length, v.texture[1]);
        }
    EXPECT_NEAR(top, depthOf(0.5), 1e-6);
    EXPECT_NEAR(length, 0.5, 1e-6);

    const double sideways[4] = {1, 0, 0, 0};  // parallel to the plane
    EXPECT_EQ(
        feedbackCount([&] { de::glDrawCylinderBand(sideways, plane, c, a, n, m0, m1, true, true, 0, 1); }),
        0);
}

}  // namespace

}  // namespace surfacedrawing_test
