// Partition trees of chart parameters and curve subsets: containment with
// its boundary rules, interval updates, the interval walk, copies and the
// projection of a parameter onto a subset.
#include "subsets/CurveSubset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CurveSubsetFixtures.h"
#include "linear/Atlases.h"
#include "linear/Line3.h"
#include "subsets/BSPTree1.h"
#include "subsets/CurveProcessors.h"

namespace curvesubset_test {

namespace {

using namespace curvetest;
using mk::BSPTree1;
using mk::CurveSubset;

constexpr int kBits = 39;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Equality is exact on the doubles, so tests that compare whole walks also require the interval
// ends to come back unchanged.
struct Interval {
    int chart;
    double t0, t1;
    bool operator==(const Interval& o) const { return chart == o.chart && t0 == o.t0 && t1 == o.t1; }
};

// Lets a failed comparison print the intervals in readable form.
std::ostream& operator<<(std::ostream& os, const Interval& i) {
    return os << "chart " << i.chart << " [" << i.t0 << ", " << i.t1 << "]";
}

// Collects what forEachInterval reports, in the order of the calls. The parameters arrive through
// pointers and are stored by value, so the log doesn't depend on the caller's storage afterwards.
class IntervalLog : public mk::SegmentProcessor {
public:
    void process(int kind, const double* p0, const double* p1, int chart) override {
        EXPECT_EQ(kind, 1);
        intervals.push_back({chart, *p0, *p1});
    }
    std::vector<Interval> intervals;
};

std::vector<Interval> walk(const CurveSubset& subset) {
    IntervalLog log;
    subset.forEachInterval(log);
    return log.intervals;
}

// Chart 0 [lo, hi] only.
CurveSubset piece(double lo, double hi) {
    // A new subset covers the whole curve, so the piece is made by cutting: both sides of [lo, hi]
    // on chart 0, then all of chart 1. piece(0.2, 0.5) removes [-1, 0.2] and [0.5, 1].
    CurveSubset subset(mk::lineTopology());
    subset.removeInterval(0, -1.0, lo, kBits);
    subset.removeInterval(0, hi, 1.0, kBits);
    subset.removeInterval(1, -1.0, 1.0, kBits);
    return subset;
}

TEST(CurveSubset, NewSubsetIsTheWholeCurveAndFillEmptiesIt) {
    CurveSubset subset(mk::lineTopology());
    ASSERT_EQ(subset.chartCount(), 2);
    for (int chart : {0, 1})
        for (double t : {-1.0, -0.5, 0.0, 0.75, 1.0})
            EXPECT_TRUE(subset.containsParameter(chart, t, kBits)) << chart << " " << t;
    EXPECT_EQ(walk(subset), (std::vector<Interval>{{0, -1, 1}, {1, -1, 1}}));

    subset.fill(false);
    for (int chart : {0, 1})
        for (double t : {-1.0, 0.0, 1.0}) EXPECT_FALSE(subset.containsParameter(chart, t, kBits));
    EXPECT_TRUE(walk(subset).empty());
}

TEST(CurveSubset, InvalidChartsAreNeverContained) {
    CurveSubset subset(mk::lineTopology());
    EXPECT_FALSE(subset.containsParameter(-1, 0.0, kBits));
    EXPECT_FALSE(subset.containsParameter(2, 0.0, kBits));
    // The line has charts 0 and 1 only. Removing from chart 7 must leave both of their full
    // intervals in place.
    subset.removeInterval(7, -1.0, 1.0, kBits);  // ignored
    EXPECT_EQ(walk(subset).size(), 2u);
}

TEST(CurveSubset, SegmentKeepsOneIntervalWithClosedBoundary) {
    CurveSubset subset = piece(0.2, 0.5);
    EXPECT_EQ(walk(subset), (std::vector<Interval>{{0, 0.2, 0.5}}));
    // The expected codes are 0 for outside, 1 for the interior and 2 for a boundary. The ends 0.2
    // and 0.5 answer 2, which is nonzero, so the kept interval is closed.
    struct Case {
        double t;
        int expected;
    };
    for (Case c :
         {Case{0.1, 0}, Case{0.2, 2}, Case{0.3, 1}, Case{0.5, 2}, Case{0.6, 0}, Case{-1.0, 0}, Case{1.0, 0}})
        EXPECT_EQ(subset.tree(0).contains(c.t, kBits), c.expected) << c.t;
    EXPECT_EQ(subset.containment(1, 0.0, kBits), 0);
}

TEST(CurveSubset, ChartEndsOfAnInsideLeafAreBoundaries) {
    // A tree of a single inside leaf. It has no split, so the boundaries at -1 and 1 come from the
    // chart range alone, and 1.5 lies beyond it.
    BSPTree1 tree(true);
    EXPECT_EQ(tree.contains(-1.0, kBits), 2);
    EXPECT_EQ(tree.contains(1.0, kBits), 2);
    EXPECT_EQ(tree.contains(0.0, kBits), 1);
    EXPECT_EQ(tree.contains(1.5, kBits), 0);
    // Within the threshold of a split counts as on it.
    tree.visitInterval(0.0, 1.0, BSPTree1::kMakeOutside, kBits);
    // The parameter lies 1e-13 inside the removed half, but that is less than 2^-39 from the split
    // at 0, so it counts as a boundary point.
    EXPECT_EQ(tree.contains(1e-13, kBits), 2);
}

TEST(CurveSubset, WalkJoinsNeighbouringInsideLeaves) {
    CurveSubset subset(mk::lineTopology());
    subset.removeInterval(0, -0.5, 0.5, kBits);
    EXPECT_EQ(walk(subset), (std::vector<Interval>{{0, -1, -0.5}, {0, 0.5, 1}, {1, -1, 1}}));
    // Putting the removed interval back must yield one interval again, with no seam at -0.5 or
    // 0.5.
    subset.addInterval(0, -0.5, 0.5, kBits);
    EXPECT_EQ(walk(subset), (std::vector<Interval>{{0, -1, 1}, {1, -1, 1}}));
    // A second hole inside a kept piece.
    subset.removeInterval(0, 0.1, 0.2, kBits);
    // The holes are cut from right to left but the walk still runs by ascending parameter. The
    // piece [-0.6, 0.1] also spans the earlier cut at -0.5.
    subset.removeInterval(0, -0.7, -0.6, kBits);
    EXPECT_EQ(walk(subset), (std::vector<Interval>{{0, -1, -0.7}, {0, -0.6, 0.1}, {0, 0.2, 1}, {1, -1, 1}}));
}

TEST(CurveSubset, IntervalsAreClampedAndReversedOrNanIntervalsIgnored) {
    CurveSubset subset(mk::lineTopology());
    // The lower end -5 is clamped to the chart end -1, so this removes [-1, -0.5]. On the other
    // chart 9 is clamped to 1.
    subset.removeInterval(0, -5.0, -0.5, kBits);
    subset.removeInterval(1, 0.5, 9.0, kBits);
    EXPECT_EQ(walk(subset), (std::vector<Interval>{{0, -0.5, 1}, {1, -1, 0.5}}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A lower end above the upper one, or a NaN at either end, makes the call do nothing: the walk
    // below equals the one above.
    subset.removeInterval(0, 0.6, 0.2, kBits);
    subset.removeInterval(0, nan, 0.5, kBits);
    subset.removeInterval(0, 0.0, nan, kBits);
    EXPECT_EQ(walk(subset), (std::vector<Interval>{{0, -0.5, 1}, {1, -1, 0.5}}));
}

TEST(CurveSubset, CopiesAreDeep) {
    CurveSubset source = piece(-0.25, 0.75);
    CurveSubset target(mk::lineTopology());
    target.copyFrom(source);
    EXPECT_EQ(walk(target), walk(source));
    // Cutting the copy splits only its own interval. If the two shared tree nodes, the source
    // would show the hole as well.
    target.removeInterval(0, 0.0, 0.5, kBits);
    EXPECT_EQ(walk(source), (std::vector<Interval>{{0, -0.25, 0.75}}));
    EXPECT_EQ(walk(target), (std::vector<Interval>{{0, -0.25, 0.0}, {0, 0.5, 0.75}}));

    // Conic and line subsets share their class: a copy takes the atlas along.
    CurveSubset conic(mk::conicTopology());
    conic.copyFrom(source);
    EXPECT_EQ(conic.chartCount(), 2);
    EXPECT_EQ(walk(conic), walk(source));
}

TEST(CurveSubset, ManyIntervalsKeepTheirOrder) {
    CurveSubset subset(mk::lineTopology());
    subset.fill(false);
    std::vector<Interval> expected;
    // Each interval is 0.002 wide and starts 0.005 after the one before, leaving gaps of 0.003
    // that keep them from joining. The last one is [0.995, 0.997], still inside the chart.
    for (int i = 0; i < 400; ++i) {
        const double lo = -1.0 + i * 0.005;
        subset.addInterval(0, lo, lo + 0.002, kBits);
        expected.push_back({0, lo, lo + 0.002});
    }
    const auto intervals = walk(subset);
    // Fatal, because the loop below uses the same index for both vectors.
    ASSERT_EQ(intervals.size(), expected.size());
    for (size_t i = 0; i < intervals.size(); ++i) {
        EXPECT_NEAR(intervals[i].t0, expected[i].t0, 1e-12);
        EXPECT_NEAR(intervals[i].t1, expected[i].t1, 1e-12);
    }
    CurveSubset copy(subset);
    EXPECT_EQ(walk(copy).size(), 400u);
}

class Projection : public ::testing::Test {
protected:
    // The x axis: A the origin, B its point at infinity; chart 0 holds the
    // points (t, 0, 0) for t in [-1, 1].
    void SetUp() override {
        // The direction (1, 0, 0) followed by a zero moment, which describes the line along x
        // through the origin.
        const double dm[6] = {1, 0, 0, 0, 0, 0};
        line.setCoordinates(dm, kBits);
    }
    mk::LinearSystems::Line3 line;
};

TEST_F(Projection, MovesAnOutsideParameterToTheNearestEnd) {
    const CurveSubset segment = piece(0.2, 0.5);
    struct Case {
        double t, expected;
    };
    for (Case c : {Case{0.9, 0.5}, Case{-0.8, 0.2}, Case{0.3, 0.3}, Case{0.2, 0.2}}) {
        // Chart and parameter are both input and output of projectParameter, so each case starts
        // with fresh ones.
        int chart = 0;
        double t = c.t;
        EXPECT_TRUE(segment.projectParameter(&chart, &t, line, kBits, 3));
        EXPECT_EQ(chart, 0);
        EXPECT_DOUBLE_EQ(t, c.expected) << c.t;
    }
    // Chart 1 at t = -0.5 is the point x = 2: it moves to the end x = 0.5.
    int chart = 1;
    // On chart 1 the point is x = -1/t, so t = -0.5 is x = 2. The nearest end is on the other
    // chart, which is why the call has to change the chart along with the parameter.
    double t = -0.5;
    EXPECT_TRUE(segment.projectParameter(&chart, &t, line, kBits, 3));
    EXPECT_EQ(chart, 0);
    EXPECT_DOUBLE_EQ(t, 0.5);
}

TEST_F(Projection, EmptySubsetLeavesTheParameterAndUnevaluablePointsFail) {
    CurveSubset empty(mk::lineTopology());
    empty.fill(false);
    int chart = 0;
    double t = 0.3;
    // With nothing to project onto, the call still succeeds and leaves the parameter as it was.
    // Success alone therefore doesn't mean that the result lies in the subset.
    EXPECT_TRUE(empty.projectParameter(&chart, &t, line, kBits, 3));
    EXPECT_EQ(t, 0.3);

    // The point at infinity of the line cannot be made affine.
    chart = 1;
    t = 0.0;
    EXPECT_FALSE(empty.projectParameter(&chart, &t, line, kBits, 3));
    EXPECT_EQ(chart, 1);
}

}  // namespace

namespace {

// Subsets of the x axis built from kept intervals, and their two ends.
TEST_F(Projection, EndpointsOfConnectedPieces) {
    // The ends follow the direction of the curve: chart 0 from x = -1 to 1, then chart 1 from x =
    // 1 through infinity back to -1. Pieces that meet at a junction count as one. So {0, -1, -0.5}
    // with {1, 0.5, 1} starts at x = -2, passes x = -1 and ends at -0.5.
    struct Case {
        std::vector<Interval> kept;
        bool found;
        double first, second;  // affine x of the ends
    };
    const Case cases[] = {
        {{{0, -0.5, 0.25}}, true, -0.5, 0.25},
        // Across the junction of chart 0 at +1 and chart 1 at -1 (x = 1).
        {{{0, 0.5, 1}, {1, -1, -0.5}}, true, 0.5, 2},
        // Across the other junction (x = -1).
        {{{0, -1, -0.5}, {1, 0.5, 1}}, true, -2, -0.5},
        // Two pieces that do not meet.
        {{{0, -0.5, 0}, {1, -0.5, 0}}, false, 0, 0},
        {{{0, -0.5, 0}, {0, 0.5, 1}}, false, 0, 0},
        // The complement of [-0.5, 0.5]: through infinity from 0.5 to -0.5.
        {{{0, -1, -0.5}, {0, 0.5, 1}, {1, -1, 1}}, true, 0.5, -0.5},
        // Four pieces.
        {{{0, -1, -0.8}, {0, -0.5, -0.2}, {0, 0.2, 0.4}, {1, -1, 1}}, false, 0, 0},
        {{}, false, 0, 0},
    };
    for (const Case& c : cases) {
        CurveSubset subset(mk::lineTopology());
        // Emptied first, since a new subset holds the whole curve and adding intervals to it would
        // change nothing.
        subset.fill(false);
        for (const Interval& i : c.kept) subset.addInterval(i.chart, i.t0, i.t1, kBits);
        double p[4], q[4];
        mk::EndpointsProcessor ends(line, kBits, 4);
        // The processor gathers its data during the walk, so endpoints() is asked only afterwards.
        subset.forEachInterval(ends);
        ASSERT_EQ(ends.endpoints(p, q), c.found) << c.kept.size();
        // p and q have no initial values and are read only when two ends were found.
        if (!c.found) continue;
        // The points are homogeneous with the weight last, so dividing by it gives the affine x of
        // the table.
        EXPECT_NEAR(p[0] / p[3], c.first, 1e-12);
        EXPECT_NEAR(q[0] / q[3], c.second, 1e-12);
    }
}

}  // namespace

}  // namespace curvesubset_test
