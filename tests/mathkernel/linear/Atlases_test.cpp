// The four chart atlases and the chart conventions of lines and planes.
#include "linear/Atlases.h"

#include <gtest/gtest.h>
#include <ovxmk/MKLibrary.h>

#include <cmath>
#include <set>

#include "linear/Frame.h"

namespace atlases_test {

using mk::SurfaceTopology;
using namespace mk::LinearSystems;

namespace {

// The atlases are global. They are built afresh before each test of this fixture and cleared after
// it, so a pointer to one must not outlive its test.
class Atlases : public ::testing::Test {
protected:
    void SetUp() override { mk::createTopologies(); }
    void TearDown() override { mk::destroyTopologies(); }
};

TEST_F(Atlases, CurveAtlasesListTheirChartEnds) {
    struct Case {
        const mk::CurveTopology* atlas;
        int junctions;
        std::vector<std::array<int, 2>> ends;
    };
    // A chart runs from its first junction to its second. The line's two charts close one loop, 0
    // to 1 and back. The conic's eight fall into three groups that share no junction: a loop over
    // 0 and 1, two loops meeting in junction 2 with 3 and 4, and a loop over 5 and 6.
    const Case cases[] = {
        {mk::lineTopology(), 2, {{0, 1}, {1, 0}}},
        {mk::conicTopology(), 7, {{0, 1}, {1, 0}, {2, 3}, {3, 2}, {2, 4}, {4, 2}, {5, 6}, {6, 5}}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.atlas, nullptr);
        EXPECT_EQ(c.atlas->junctionCount(), c.junctions);
        // Fatal on a mismatch, since the loop below uses the chart number as an index into the
        // expected ends.
        ASSERT_EQ(c.atlas->chartCount(), static_cast<int>(c.ends.size()));
        for (int chart = 0; chart < c.atlas->chartCount(); ++chart) {
            EXPECT_EQ(c.atlas->startJunction(chart), c.ends[chart][0]) << chart;
            EXPECT_EQ(c.atlas->endJunction(chart), c.ends[chart][1]) << chart;
        }
    }
}

TEST_F(Atlases, SideCodesEncodeAndDecodeBack) {
    // Covers the 23 charts of the quadric atlas, the larger of the two surface atlases, with both
    // reversals and the four sides.
    for (int chart = 0; chart < 23; ++chart)
        for (int reversed = 0; reversed < 2; ++reversed)
            for (int side = 0; side < 4; ++side) {
                const int code = SurfaceTopology::encodeSide(chart, reversed != 0, side);
                const mk::SideGluing g = SurfaceTopology::decodeSide(code);
                EXPECT_EQ(g.chart, chart);
                EXPECT_EQ(g.reversed, reversed != 0);
                EXPECT_EQ(g.side, side);
                EXPECT_EQ(SurfaceTopology::encodeSide(g.chart, g.reversed, g.side), code);
            }
    // The example of the plane atlas: 22 reads chart 1, reversed, side 2.
    const mk::SideGluing g = SurfaceTopology::decodeSide(22);
    EXPECT_EQ(g.chart, 1);
    EXPECT_TRUE(g.reversed);
    EXPECT_EQ(g.side, 2);
}

// Every side is glued to a side whose own code points back to it with the
// same reversal, and every gluing stays inside its group of charts.
TEST_F(Atlases, SurfaceGluingsAreSymmetricWithinGroups) {
    struct Case {
        const SurfaceTopology* atlas;
        int charts;
        std::vector<int> groupStarts;
    };
    // groupStarts holds the first chart of each group in rising order. The quadric's 23 charts
    // split into groups of 6, 8, 3, 3 and 3.
    const Case cases[] = {
        {mk::planeTopology(), 3, {0}},
        {mk::quadricTopology(), 23, {0, 6, 14, 17, 20}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.atlas, nullptr);
        ASSERT_EQ(c.atlas->chartCount(), c.charts);
        // Takes the last start that is not above the chart: for chart 15 the starts 0, 6 and 14
        // qualify, which gives group 2. This relies on the starts being sorted.
        const auto group = [&](int chart) {
            int g = 0;
            for (size_t i = 0; i < c.groupStarts.size(); ++i)
                if (chart >= c.groupStarts[i]) g = static_cast<int>(i);
            return g;
        };
        std::set<int> used;
        for (int chart = 0; chart < c.charts; ++chart)
            for (int side = 0; side < 4; ++side) {
                const int code = c.atlas->sideCode(chart, side);
                // This check and the one on g.chart are fatal, because the decoded chart and side
                // are looked up in the atlas a few lines on.
                ASSERT_GE(code, 0);
                const mk::SideGluing g = SurfaceTopology::decodeSide(code);
                ASSERT_LT(g.chart, c.charts);
                EXPECT_EQ(group(g.chart), group(chart)) << chart << "/" << side;
                const mk::SideGluing back = SurfaceTopology::decodeSide(c.atlas->sideCode(g.chart, g.side));
                EXPECT_EQ(back.chart, chart) << chart << "/" << side;
                EXPECT_EQ(back.side, side) << chart << "/" << side;
                EXPECT_EQ(back.reversed, g.reversed) << chart << "/" << side;
                used.insert(code);
            }
        // The set drops duplicates, so full size means that no side is the target of two others:
        // 12 codes for the plane and 92 for the quadric.
        EXPECT_EQ(used.size(), static_cast<size_t>(4 * c.charts)) << "each side glued once";
    }
}

// The plane atlas follows from its chart formulas: walking off a side of a
// chart lands on the side of the neighbour that its code names, with the
// running coordinate reversed when the code says so. The three copies of
// the plane atlas inside the quadric atlas are the same gluing shifted.
TEST_F(Atlases, PlaneGluingsFollowFromTheChartFormulas) {
    const SurfaceTopology* plane = mk::planeTopology();
    const SurfaceTopology* quadric = mk::quadricTopology();
    for (int chart = 0; chart < 3; ++chart)
        for (int side = 0; side < 4; ++side) {
            const mk::SideGluing g = SurfaceTopology::decodeSide(plane->sideCode(chart, side));
            // Neither value is zero, since at zero a reversed side would look the same as one that
            // is not.
            for (double s : {-0.5, 0.25}) {
                // The point of the side with running coordinate s.
                const double fixed = (side % 2 == 0) ? -1.0 : 1.0;
                // Sides 0 and 1 hold u at -1 and 1 while v runs; sides 2 and 3 hold v at -1 and 1
                // while u runs.
                const double u = side < 2 ? fixed : s;
                const double v = side < 2 ? s : fixed;
                double w[3], u2 = 0, v2 = 0;
                ASSERT_TRUE(planeWeightsFromChart(chart, u, v, w));
                // Read the same weights in the neighbour chart.
                const int k = g.chart;
                u2 = w[(k + 1) % 3] / w[k];
                v2 = w[(k + 2) % 3] / w[k];
                const double fixed2 = (g.side % 2 == 0) ? -1.0 : 1.0;
                const double along2 = g.side < 2 ? v2 : u2;
                // The coordinate that is fixed on the neighbour's side must be exactly -1 or 1
                // there, which shows that the two sides are the same edge.
                EXPECT_DOUBLE_EQ(g.side < 2 ? u2 : v2, fixed2) << chart << "/" << side;
                EXPECT_DOUBLE_EQ(along2, g.reversed ? -s : s) << chart << "/" << side;
            }
            // Only the chart number is shifted by the copy's start: chart 0, side 0 leads to chart
            // 1 in the plane atlas and chart 14, side 0 to chart 15 here.
            for (int copy : {14, 17, 20}) {
                const mk::SideGluing q = SurfaceTopology::decodeSide(quadric->sideCode(copy + chart, side));
                EXPECT_EQ(q.chart, copy + g.chart);
                EXPECT_EQ(q.side, g.side);
                EXPECT_EQ(q.reversed, g.reversed);
            }
        }
}

TEST_F(Atlases, CreationKeepsExistingAtlasesAndDestructionClearsThem) {
    const auto* line = mk::lineTopology();
    const auto* quadric = mk::quadricTopology();
    // A second creation must keep the same objects, or pointers handed out earlier would dangle.
    mk::createTopologies();
    EXPECT_EQ(mk::lineTopology(), line);
    EXPECT_EQ(mk::quadricTopology(), quadric);
    mk::destroyTopologies();
    EXPECT_EQ(mk::lineTopology(), nullptr);
    EXPECT_EQ(mk::conicTopology(), nullptr);
    EXPECT_EQ(mk::planeTopology(), nullptr);
    EXPECT_EQ(mk::quadricTopology(), nullptr);
    mk::destroyTopologies();  // twice is harmless
}

// The library's entry points build the atlases and free them.
TEST(AtlasLifetime, FollowsTheLibraryEntryPoints) {
    MKConsole console{};
    ASSERT_EQ(MKInitLibraryInternal(&console), 1);
    ASSERT_NE(mk::lineTopology(), nullptr);
    ASSERT_NE(mk::conicTopology(), nullptr);
    ASSERT_NE(mk::planeTopology(), nullptr);
    ASSERT_NE(mk::quadricTopology(), nullptr);
    EXPECT_EQ(mk::planeTopology()->chartCount(), 3);
    EXPECT_EQ(MKFreeLibraryInternal(), 1);
    EXPECT_EQ(mk::lineTopology(), nullptr);
    EXPECT_EQ(mk::quadricTopology(), nullptr);
}

TEST(LineCharts, WeightsToChartPicksTheDominantWeight) {
    struct Case {
        double w0, w1;
        bool ok;
        int chart;
        double t;
    };
    // The chart is the index of the larger magnitude. Chart 0 takes t = w1 / w0, but chart 1 takes
    // t = -w0 / w1, so (0.5, -1) gives 0.5. The sign makes chart 1 start at junction 1, where the
    // weights are equal and t is -1, in line with the ends in the curve atlas.
    const Case cases[] = {
        {2, 2, true, 0, 1},    // junction 1
        {2, -2, true, 0, -1},  // junction 0
        {-2, 2, true, 0, -1},  // equal magnitudes: the lower index
        {0, 5, true, 1, 0},   {1, 0.5, true, 0, 0.5},  {0.5, -1, true, 1, 0.5},
        {0, 0, false, 0, 0},  {1e-13, 0, false, 0, 0},  // dominant weight zero under the threshold
    };
    for (const Case& c : cases) {
        const double w[2] = {c.w0, c.w1};
        // Values no chart would give, to see that a refused pair of weights leaves the chart
        // number unwritten.
        int chart = -7;
        double t = 9;
        EXPECT_EQ(lineChartFromWeights(w, &chart, &t, 39), c.ok) << c.w0 << "," << c.w1;
        if (!c.ok) {
            EXPECT_EQ(chart, -7);
            continue;
        }
        EXPECT_EQ(chart, c.chart) << c.w0 << "," << c.w1;
        EXPECT_DOUBLE_EQ(t, c.t) << c.w0 << "," << c.w1;
        // Back to weights: proportional to the original ones.
        double back[2];
        ASSERT_TRUE(lineWeightsFromChart(chart, t, back));
        // The scale and sign of the weights are lost in the chart, so the cross product is
        // compared with zero instead of the weights one by one.
        EXPECT_NEAR(back[0] * c.w1 - back[1] * c.w0, 0.0, 1e-15);
    }
    double w[2];
    EXPECT_FALSE(lineWeightsFromChart(2, 0.0, w));
    EXPECT_FALSE(lineWeightsFromChart(-1, 0.0, w));
}

TEST(PlaneCharts, WeightsToChartPicksTheDominantWeight) {
    struct Case {
        double w[3];
        bool ok;
        int chart;
        double u, v;
    };
    // The larger magnitude picks the chart and the lower index wins a tie. Unlike the line's chart
    // 1, no sign is turned: (0.5, 2, -1) lies in chart 1 with u = -1 / 2 and v = 0.5 / 2.
    const Case cases[] = {
        {{1, 1, 1}, true, 0, 1, 1},
        {{1, 0.5, -0.25}, true, 0, 0.5, -0.25},
        {{0.5, 2, -1}, true, 1, -0.5, 0.25},
        {{0, 0, 1}, true, 2, 0, 0},
        {{0.5, -0.5, -1}, true, 2, -0.5, 0.5},
        {{1, -1, 1}, true, 0, -1, 1},
        {{0, 0, 0}, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int chart = -7;
        double u = 9, v = 9;
        EXPECT_EQ(planeChartFromWeights(c.w, &chart, &u, &v, 39), c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(chart, c.chart);
        EXPECT_DOUBLE_EQ(u, c.u);
        EXPECT_DOUBLE_EQ(v, c.v);
        double back[3];
        ASSERT_TRUE(planeWeightsFromChart(chart, u, v, back));
        // The weights come back with the dominant one equal to 1, so multiplying by the original
        // dominant weight restores all three, signs included.
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(back[i] * c.w[chart], c.w[i]);
    }
    double w[3];
    // The charts are 0 to 2, so 3 is the first number past the end.
    EXPECT_FALSE(planeWeightsFromChart(3, 0, 0, w));
}

}  // namespace

}  // namespace atlases_test
