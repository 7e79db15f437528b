// The box around an axis point and the end parameters of axis pieces.
#include "quadrics/AxisSegments.h"

#include <gtest/gtest.h>

#include "QuadricFixtures.h"
#include "subsets/CurveSubset.h"

namespace axissegments_test {

namespace {

using namespace quadrictest;
using mk::QuadraticSystems::boxAroundPoint;
using mk::QuadraticSystems::ClipAxisSegmentProcessor;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

std::vector<double> apply(const double* m, std::vector<double> x) {
    std::vector<double> y(4, 0.0);
    // The matrix is stored by columns, so row r, column c sits at m[r + 4 * c].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) y[r] += m[r + 4 * c] * x[c];
    return affine(y);
}

// The box reaches 8 units each way from the point and is mapped onto -1 to 1: around (1, 2, 3), x
// = 9 = 1 + 8 goes to 1 and y = -6 = 2 - 8 goes to -1.
TEST(AxisBox, MapsTheCubeAroundThePoint) {
    double m[16];
    const double p[4] = {2.0, 4.0, 6.0, 2.0};  // (1, 2, 3)
    boxAroundPoint(p, m, kBits);
    EXPECT_TRUE(near(apply(m, {1, 2, 3, 1}), {0, 0, 0}, 1e-15));
    EXPECT_TRUE(near(apply(m, {9, -6, 3, 1}), {1, -1, 0}, 1e-15));
    // With weight 0 there is no finite centre, and the box is taken around the origin instead: the
    // diagonal 1, 1, 1, 8 divides each coordinate by 8.
    const double infinite[4] = {1.0, 0.0, 0.0, 0.0};
    boxAroundPoint(infinite, m, kBits);
    EXPECT_EQ(std::vector<double>(m, m + 16),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 8}));
}

TEST(AxisSegmentEnds, RuleOfTheEndpointsProcessor) {
    struct Case {
        std::vector<mk::ChartInterval> intervals;
        bool result;
        int c0;
        double t0;
        int c1;
        double t1;
    };
    // Ends at -1 or 1 are where pieces in different charts meet, and the remaining free ends are
    // the answer: {0, 0.5, 1.0} and {1, -1.0, -0.2} join into one piece from 0.5 in chart 0 to
    // -0.2 in chart 1. No interval at all still gives true, while pieces that do not join give
    // false.
    const Case cases[] = {
        {{}, true, -1, 0.0, -1, 0.0},
        {{{0, -0.5, 0.25}}, true, 0, -0.5, 0, 0.25},
        {{{0, 0.5, 1.0}, {1, -1.0, -0.2}}, true, 0, 0.5, 1, -0.2},
        {{{0, -1.0, 0.3}, {1, 0.1, 1.0}}, true, 1, 0.1, 0, 0.3},
        {{{0, -0.5, 0.2}, {0, 0.5, 0.7}}, false, -1, 0.0, -1, 0.0},
        {{{1, 0.2, 1.0}, {0, -1.0, 1.0}, {1, -1.0, -0.4}}, true, 1, 0.2, 1, -0.4},
        {{{0, -1.0, 1.0}, {1, -1.0, -0.4}, {2, 0.2, 1.0}}, false, -1, 0.0, -1, 0.0},
        {{{0, -0.9, -0.8}, {0, -0.5, -0.4}, {0, 0.0, 0.1}, {0, 0.5, 0.6}}, false, -1, 0.0, -1, 0.0},
    };
    for (const Case& c : cases) {
        ClipAxisSegmentProcessor processor;
        for (const auto& i : c.intervals) processor.process(1, &i.t0, &i.t1, i.chart);
        EXPECT_EQ(processor.count(), static_cast<int>(c.intervals.size()));
        // Both the empty and the rejected cases must leave these starting values as they are,
        // which is why the table expects -1 and 0.0 there.
        int c0 = -1, c1 = -1;
        double t0 = 0.0, t1 = 0.0;
        ASSERT_EQ(processor.endParameters(&c0, &t0, &c1, &t1, kBits), c.result) << c.intervals.size();
        EXPECT_EQ(c0, c.c0);
        EXPECT_EQ(t0, c.t0);
        EXPECT_EQ(c1, c.c1);
        EXPECT_EQ(t1, c.t1);
    }
}

TEST(AxisSegmentEnds, WholeLineClippedToTheBox) {
    // The x axis cut to the box of half-width 8 around (3, 0, 0): from x = -5
    // to x = 11.
    Line3 axis = line3({0, 0, 0}, {1, 0, 0});
    const mk::LinearSystems::Line3& l = mk::checked<mk::LinearSystems::Line3>(axis.get());
    mk::CurveSubset subset(mk::lineTopology());
    double m[16];
    const double p[4] = {3, 0, 0, 1};
    boxAroundPoint(p, m, kBits);
    subset.clip(l, m, kBits);
    // The processor has to collect the intervals of the clipped subset before it is asked for the
    // ends.
    ClipAxisSegmentProcessor processor;
    subset.forEachInterval(processor);
    int c0 = -1, c1 = -1;
    double t0 = 0.0, t1 = 0.0;
    ASSERT_TRUE(processor.endParameters(&c0, &t0, &c1, &t1, kBits));
    double a[4], b[4];
    ASSERT_TRUE(l.pointFromParameter(c0, &t0, a, kBits));
    ASSERT_TRUE(l.pointFromParameter(c1, &t1, b, kBits));
    // The order of the two ends along x depends on the charts, so the smaller and larger values
    // are compared.
    const double xa = a[0] / a[3], xb = b[0] / b[3];
    EXPECT_NEAR(std::min(xa, xb), -5.0, 1e-12);
    EXPECT_NEAR(std::max(xa, xb), 11.0, 1e-12);
}

}  // namespace

}  // namespace axissegments_test
