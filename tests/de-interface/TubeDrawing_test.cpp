// Tube pieces, the adaptive tube along cubic pieces, and the flat thick
// segment: polygons and texture coordinates fed back by OpenGL.
#include "TubeDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "GLContext.h"
#include "GLFeedback.h"

namespace tubedrawing_test {

namespace {

using ovxtest::feedbackCount;
using ovxtest::FeedbackPolygon;
using ovxtest::feedbackPolygons;
using ovxtest::GLTestContext;

class TubeDrawingTest : public ::testing::Test {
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

    std::unique_ptr<GLTestContext> context;
};

// The unit tube pieces of level 3 along x from -0.5 to 0.5, one straight
// cubic piece.
const double kStraight[12] = {-0.5, 0, 0, -0.2, 0, 0, 0.2, 0, 0, 0.5, 0, 0};

TEST(CubicFlatness, ControlPointsWithinAFraction64OfTheChord) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double control[12];
        bool flat;
    };
    const Case cases[] = {
        {"on the chord, inside it", {0, 0, 0, 0.3, 0, 0, 0.7, 0, 0, 1, 0, 0}, true},
        {"on the chord, beyond the end", {0, 0, 0, 1.5, 0, 0, 0.7, 0, 0, 1, 0, 0}, false},
        {"on the chord, before the start", {0, 0, 0, 0.3, 0, 0, -0.1, 0, 0, 1, 0, 0}, false},
        {"1/128 off the chord", {0, 0, 0, 0.3, 1.0 / 128, 0, 0.7, 0, 0, 1, 0, 0}, true},
        {"1/32 off the chord", {0, 0, 0, 0.3, 0, 1.0 / 32, 0.7, 0, 0, 1, 0, 0}, false},
        {"off-chord components summed", {0, 0, 0, 0.3, 0.01, 0.01, 0.7, 0, 0, 1, 0, 0}, false},
        {"a point-like chord, control points near", {0, 0, 0, 0.001, 0, 0, 0, 0.001, 0, 0, 0, 0}, true},
        {"a point-like chord, a control point away", {0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"NaN", {0, 0, 0, nan, 0, 0, 0.7, 0, 0, 1, 0, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(de::isFlatCubic(6, c.control), c.flat) << c.name;
}

TEST(CubicFlatness, SplitAtAHalfGivesBothHalvesOfTheControlPolygon) {
    const double polygon[8] = {0, 0, 1, 2, 3, 2, 4, 0};
    double halves[16];
    de::splitBezier(4, 2, polygon, halves, 0.5);
    const double expected[16] = {0, 0, 0.5, 1, 1.25, 1.5, 2, 1.5, 2, 1.5, 2.75, 1.5, 3.5, 1, 4, 0};
    for (int i = 0; i < 16; ++i) EXPECT_DOUBLE_EQ(halves[i], expected[i]) << i;
}

TEST_F(TubeDrawingTest, AStraightCubicIsOneTangentPieceAndAControlPointBeyondTheEndSplits) {
    const int piece = feedbackCount([] { de::glDrawTangentTube(kStraight, 3, true, true, 0.1, 0, 1); });
    ASSERT_GT(piece, 0);
    double offset = 0;
    EXPECT_EQ(feedbackCount([&] { de::glDrawCubicTube(kStraight, 3, true, true, &offset, 0.1); }), piece);
    EXPECT_DOUBLE_EQ(offset, 1.0);
    // The same chord with its second control point past the end.
    double beyond[12];
    std::copy(kStraight, kStraight + 12, beyond);
    beyond[3] = 0.9;
    offset = 0;
    EXPECT_GE(feedbackCount([&] { de::glDrawCubicTube(beyond, 3, true, true, &offset, 0.1); }), 2 * piece);
}

TEST_F(TubeDrawingTest, TheTextureOffsetCarriesFromOnePieceToTheNext) {
    // Two straight pieces in sequence along x: -0.5..0 and 0..0.5.
    const double first[12] = {-0.5, 0, 0, -0.3, 0, 0, -0.2, 0, 0, 0, 0, 0};
    const double second[12] = {0, 0, 0, 0.1, 0, 0, 0.3, 0, 0, 0.5, 0, 0};
    double offset = 0;
    const std::vector<FeedbackPolygon> polygons = feedbackPolygons([&] {
        de::glDrawCubicTube(first, 3, true, true, &offset, 0.05);
        de::glDrawCubicTube(second, 3, true, true, &offset, 0.05);
    });
    EXPECT_DOUBLE_EQ(offset, 1.0);
    // The texture coordinate grows with x without a jump: s = x + 0.5 at
    // every vertex of both pieces (window x 0..200 for -1..1).
    ASSERT_FALSE(polygons.empty());
    for (const FeedbackPolygon& polygon : polygons)
        for (const auto& v : polygon) EXPECT_NEAR(v.texture[0], (v.x / 100 - 1) + 0.5, 1e-4);
}

TEST_F(TubeDrawingTest, NonFinitePolygonsDrawNothingAndDegeneratePiecesStopAfterSixteenHalvings) {
    const double inf = std::numeric_limits<double>::infinity();
    double offset = 0.25;
    double bad[12];
    std::copy(kStraight, kStraight + 12, bad);
    bad[4] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(feedbackCount([&] { de::glDrawCubicTube(bad, 3, true, true, &offset, 0.1); }), 0);
    bad[4] = inf;
    EXPECT_EQ(feedbackCount([&] { de::glDrawCubicTube(bad, 3, true, true, &offset, 0.1); }), 0);
    EXPECT_EQ(offset, 0.25);

    // A quarter circle of radius 1e10: no piece is flat after 16 halvings,
    // so it is drawn as 2^16 level-1 tangent pieces.
    const double r = 1e10;
    const double k = 0.5523 * r;
    const double huge[12] = {r, 0, 0, r, k, 0, k, r, 0, 0, r, 0};
    glMatrixMode(GL_PROJECTION);
    glOrtho(-1, 2 * r, -1, 2 * r, -1, 1);
    const int one = feedbackCount([] { de::glDrawTangentTube(kStraight, 1, false, false, 0.01, 0, 1); });
    offset = 0;
    const int all =
        feedbackCount([&] { de::glDrawCubicTube(huge, 1, false, false, &offset, 0.01); }, size_t(1) << 23);
    EXPECT_EQ(all, (1 << 16) * one);
    EXPECT_NEAR(offset, 1.5707963 * r, 1e-3 * r);
}

// Only the half of a tube facing the viewer survives back-face culling: the
// pieces wind outwards.
TEST_F(TubeDrawingTest, TubePiecesFaceOutwards) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    const double n[3] = {0, 1, 0};   // the arc's plane is y = 0, the tube runs along x
    const double m[3] = {0, 0, -1};  // ring frame (M, N): M = N x T with T = +x
    const double a[3] = {-0.5, 0, 0};
    const double c[3] = {0.5, 0, 0};
    // A quarter of the circle of radius 0.6 in z = 0, counter-clockwise:
    // the ring frames turn with the arc, both starting inwards.
    const double quarterStart[3] = {0.6, 0, 0};
    const double quarterEnd[3] = {0, 0.6, 0};
    const double up[3] = {0, 0, 1};
    const double inwardStart[3] = {-1, 0, 0};
    const double inwardEnd[3] = {0, -1, 0};
    const double reversed[12] = {0.5, 0, 0, 0.2, 0, 0, -0.2, 0, 0, -0.5, 0, 0};
    struct Case {
        const char* name;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"arc piece", [&] { de::glDrawArcTube(c, a, n, m, m, 3, true, false, 0.2, 0, 1); }},
        {"quarter arc",
         [&] {
             de::glDrawArcTube(quarterEnd, quarterStart, up, inwardStart, inwardEnd, 3, true, false, 0.2, 0,
                               1);
         }},
        {"tangent piece", [&] { de::glDrawTangentTube(kStraight, 3, true, false, 0.2, 0, 1); }},
        {"tangent piece backwards", [&] { de::glDrawTangentTube(reversed, 3, true, false, 0.2, 0, 1); }},
    };
    for (const Case& k : cases) {
        const std::vector<FeedbackPolygon> polygons = feedbackPolygons(k.draw);
        ASSERT_FALSE(polygons.empty()) << k.name;
        // The axis lies at window depth 0.5; the side facing the viewer
        // (who looks down -z) is the one of z > 0, deeper with the identity
        // projection.
        for (const FeedbackPolygon& polygon : polygons)
            for (const auto& v : polygon) EXPECT_GE(v.z, 0.5 - 1e-6) << k.name;
    }
    glDisable(GL_CULL_FACE);
}

TEST_F(TubeDrawingTest, ThickSegmentsHaveHalfDiscCapsAndZeroLengthDrawsNothing) {
    const double p[2] = {-0.5, 0};
    const double q[2] = {0.5, 0};
    const std::vector<FeedbackPolygon> polygons =
        feedbackPolygons([&] { de::glDrawThickLine2(p, q, 8, 0.1); });
    ASSERT_FALSE(polygons.empty());
    double left = 1e9;
    double right = -1e9;
    double top = -1e9;
    for (const FeedbackPolygon& polygon : polygons)
        for (const auto& v : polygon) {
            left = std::min(left, v.x);
            right = std::max(right, v.x);
            top = std::max(top, v.y);
            // Every vertex lies within the half width of the segment.
            const double x = v.x / 100 - 1;
            const double y = v.y / 100 - 1;
            const double along = std::max(std::fabs(x) - 0.5, 0.0);
            EXPECT_LE(std::hypot(along, y), 0.1 + 1e-4);
        }
    EXPECT_NEAR(left, 40, 1e-3);  // the caps reach 0.1 beyond both ends
    EXPECT_NEAR(right, 160, 1e-3);
    EXPECT_NEAR(top, 110, 1e-3);
    EXPECT_EQ(feedbackCount([&] { de::glDrawThickLine2(p, p, 8, 0.1); }), 0);
}

}  // namespace

}  // namespace tubedrawing_test
