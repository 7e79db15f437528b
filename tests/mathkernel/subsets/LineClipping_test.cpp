// Clipping line subsets to the view box through a transformation, and the
// view-box test of a point.
#include <gtest/gtest.h>

#include <limits>

#include "CurveSubsetFixtures.h"
#include "linear/Atlases.h"
#include "linear/Line3.h"
#include "subsets/CurveClipper.h"
#include "subsets/CurveSubset.h"

namespace lineclipping_test {

namespace {

using namespace curvetest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// The space line of Pluecker coordinates (d, m).
Line3 pluecker(std::initializer_list<double> dm) {
    // The setter takes a bare pointer and no count, so the list must hold all six values, d first
    // and then m.
    Line3 l(MKCreateLine3());
    MKSetLineDoubleCoordinates3(dm.begin(), l.get());
    return l;
}

// Result of one end-point query, with the ends in affine coordinates. The ends mean something only
// when answer is 1, so the tests assert that before reading them; an empty subset answers 0.
struct Ends {
    int answer;
    std::vector<double> first, second;
};

Ends endpoints3(sMKLine3* line, sMKLineSubset3* subset) {
    Point3 p = point3(0, 0, 0), q = point3(0, 0, 0);
    // The query runs inside this initializer, so p and q hold its result by the time the next two
    // lines convert them. Both start at the origin, so a query that writes nothing still leaves
    // finite points to convert.
    Ends e{MKGetEndpointsOfSubline3(line, subset, p.get(), q.get()), {}, {}};
    e.first = affine(coords(p.get()));
    e.second = affine(coords(q.get()));
    return e;
}

// The result starts at -7.0, which no length can equal, so a call that wrote nothing would show up
// in the caller's comparison. The answer must be 1 even for an empty subset, whose length is 0; an
// unbounded subset would fail here.
double length3(sMKLine3* line, sMKLineSubset3* subset) {
    Real r = real(-7.0);
    EXPECT_EQ(MKGetLengthOfSubline3(line, subset, r.get()), 1);
    return value(r);
}

// With d = (1, 0, 0) and m = 0 the line runs through the origin along x. A new subset covers the
// whole line, so both ends come from the clip: the faces x = -1 and x = 1, a length of 2.
TEST(LineClipping, WholeXAxisKeepsTheUnitPiece) {
    Line3 axis = pluecker({1, 0, 0, 0, 0, 0});
    LineSubset3 subset = lineSubset3();
    Transfo3 t = identity3();
    EXPECT_EQ(MKClipLineSubset3(subset.get(), axis.get(), t.get()), 0);
    const Ends e = endpoints3(axis.get(), subset.get());
    ASSERT_EQ(e.answer, 1);
    EXPECT_TRUE(near(e.first, {-1, 0, 0}));
    EXPECT_TRUE(near(e.second, {1, 0, 0}));
    EXPECT_NEAR(length3(axis.get(), subset.get()), 2.0, 1e-12);
}

// The line never meets the planes x = -1 and x = 1, so no crossing on that axis can reveal that it
// is outside; its constant x = 3 has to. Its crossings of y = -1 and y = 1 must not be enough to
// keep a piece.
TEST(LineClipping, LineParallelToAFaceOutsideBecomesEmpty) {
    // Parallel to the y axis at x = 3.
    Line3 line = line3({3, 0, 0}, {3, 1, 0});
    LineSubset3 subset = lineSubset3();
    Transfo3 t = identity3();
    EXPECT_EQ(MKClipLineSubset3(subset.get(), line.get(), t.get()), 0);
    EXPECT_EQ(length3(line.get(), subset.get()), 0.0);
    EXPECT_EQ(endpoints3(line.get(), subset.get()).answer, 0);
}

// Clipping narrows the subset it is given and does not rebuild it from the line: an end already
// inside the box stays where it was. In the last case x = -1 gives y = -0.5, and y = 1 gives x =
// 0.5.
TEST(LineClipping, SegmentsAreCutAtTheFacesTheyCross) {
    struct Case {
        std::vector<double> a, b;  // the segment
        std::vector<double> p, q;  // its clipped ends
    };
    const Case cases[] = {
        // Crossing the box along an axis: ends at +-1.
        {{-5, 0, 0}, {5, 0, 0}, {-1, 0, 0}, {1, 0, 0}},
        // Already inside: unchanged.
        {{-0.5, 0.25, 0}, {0.5, 0.25, 0}, {-0.5, 0.25, 0}, {0.5, 0.25, 0}},
        // One end inside.
        {{0, 0, 0}, {0, 0, 4}, {0, 0, 0}, {0, 0, 1}},
        // y = x + 0.5 in z = 0: the x face cuts one end, the y face the other.
        {{-3, -2.5, 0}, {3, 3.5, 0}, {-1, -0.5, 0}, {0.5, 1, 0}},
    };
    for (const Case& c : cases) {
        Point3 a = point3(c.a[0], c.a[1], c.a[2]);
        Point3 b = point3(c.b[0], c.b[1], c.b[2]);
        Line3 line(MKCreateLine3());
        LineSubset3 subset = lineSubset3();
        // This call fills both the line and the subset, so it has to come before the clip. Its
        // answer is 2 for a segment, where the ray test expects 3 for a ray.
        ASSERT_EQ(MKGetSegmentByTwoPoints3(a.get(), b.get(), line.get(), subset.get()), 2);
        Transfo3 t = identity3();
        MKClipLineSubset3(subset.get(), line.get(), t.get());
        const Ends e = endpoints3(line.get(), subset.get());
        ASSERT_EQ(e.answer, 1);
        // The ends are compared in order: the first one must be the end on the side of a, also
        // after both have been cut.
        EXPECT_TRUE(near(e.first, c.p, 1e-12));
        EXPECT_TRUE(near(e.second, c.q, 1e-12));
    }
}

// The carrying line y = 3x - 4 touches the box at one point, (1, -1, 0), but the segment covers
// only x from 2 to 3. The clip therefore has to respect the limits already in the subset and not
// just those of the line.
TEST(LineClipping, SegmentOutsideTheBoxBecomesEmpty) {
    Point3 a = point3(2, 2, 0), b = point3(3, 5, 0);
    Line3 line(MKCreateLine3());
    LineSubset3 subset = lineSubset3();
    MKGetSegmentByTwoPoints3(a.get(), b.get(), line.get(), subset.get());
    Transfo3 t = identity3();
    MKClipLineSubset3(subset.get(), line.get(), t.get());
    EXPECT_EQ(length3(line.get(), subset.get()), 0.0);
}

// The ray starts inside the box, so its origin survives as the first end, and the unbounded side
// is cut at the face x = 1.
TEST(LineClipping, RayIsCutToItsVisiblePart) {
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0);
    Line3 line(MKCreateLine3());
    LineSubset3 subset = lineSubset3();
    ASSERT_EQ(MKGetRayByTwoPoints3(a.get(), b.get(), line.get(), subset.get()), 3);
    Transfo3 t = identity3();
    MKClipLineSubset3(subset.get(), line.get(), t.get());
    const Ends e = endpoints3(line.get(), subset.get());
    ASSERT_EQ(e.answer, 1);
    EXPECT_TRUE(near(e.first, {0, 0, 0}));
    EXPECT_TRUE(near(e.second, {1, 0, 0}));
}

// A point is visible when its image lies in the unit box: |0.5 y| <= 1 gives |y| <= 2, so the y
// axis keeps a piece of length 4.
TEST(LineClipping, TransformationScalesTheBox) {
    // The view box of this transformation is [-2, 2]^3.
    const double half[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1};
    Transfo3 t = identity3();
    ASSERT_EQ(MKSetTransfoDoubleMatrix3(half, t.get()), 0);
    Line3 axis = pluecker({0, 1, 0, 0, 0, 0});  // the y axis
    LineSubset3 subset = lineSubset3();
    MKClipLineSubset3(subset.get(), axis.get(), t.get());
    EXPECT_NEAR(length3(axis.get(), subset.get()), 4.0, 1e-12);
}

// The 1 at index 11 is the share of z in w', so each group of four entries holds what one input
// coordinate contributes. On the axis z' = z and w' = z + 1: z' <= w' holds for every finite z,
// and z' >= -w' gives z >= -0.5.
TEST(LineClipping, PerspectiveKeepsTheVisibleRayUpToInfinity) {
    // w' = z + w: the z axis is seen for z >= -0.5, its point at infinity
    // landing on the face z' = w'.
    const double perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1};
    Transfo3 t = identity3();
    ASSERT_EQ(MKSetTransfoDoubleMatrix3(perspective, t.get()), 0);
    Line3 axis = pluecker({0, 0, 1, 0, 0, 0});
    LineSubset3 subset = lineSubset3();
    MKClipLineSubset3(subset.get(), axis.get(), t.get());
    // The helper endpoints3 is not used here because it converts both ends to affine coordinates,
    // and the second end has weight 0. That end is compared in homogeneous form instead.
    Point3 p = point3(0, 0, 0), q = point3(0, 0, 0);
    ASSERT_EQ(MKGetEndpointsOfSubline3(axis.get(), subset.get(), p.get(), q.get()), 1);
    EXPECT_TRUE(near(affine(coords(p.get())), {0, 0, -0.5}));
    EXPECT_TRUE(sameDirection(coords(q.get()), {0, 0, 1, 0}, false));
    Point3 origin = point3(0, 0, 0);
    // The piece is bounded on one side only, and its origin is that finite end.
    EXPECT_EQ(MKGetOriginOfSubline3(axis.get(), subset.get(), origin.get()), 1);
    EXPECT_TRUE(near(affine(coords(origin.get())), {0, 0, -0.5}));
}

TEST(LineClipping, PlaneLinesAreCutByTheSquare) {
    Transfo2 t = identity2();
    struct Case {
        double a, b, c;
        int answer;
        std::vector<double> p, q;
    };
    const Case cases[] = {
        {0, 1, -0.5, 1, {-1, 0.5}, {1, 0.5}},  // y = 0.5
        {1, -1, 0, 1, {-1, -1}, {1, 1}},       // the diagonal through the corners
        {0, 1, -3, 0, {}, {}},                 // y = 3, outside
    };
    for (const Case& c : cases) {
        Line2 line = line2(c.a, c.b, c.c);
        // Each case needs a new subset, since clipping only narrows and the remains of the
        // previous line would carry over.
        LineSubset2 subset = lineSubset2();
        EXPECT_EQ(MKClipLineSubset2(subset.get(), line.get(), t.get()), 0);
        Point2 p = point2(0, 0), q = point2(0, 0);
        ASSERT_EQ(MKGetEndpointsOfSubline2(line.get(), subset.get(), p.get(), q.get()), c.answer);
        // An empty piece has no ends, and the case lists none to compare with.
        if (c.answer != 1) continue;
        std::vector<double> ends[2] = {affine(coords(p.get())), affine(coords(q.get()))};
        // The ends come in the line's own direction: compare as a set.
        if (std::fabs(ends[0][0] - c.p[0]) > 1e-9 || std::fabs(ends[0][1] - c.p[1]) > 1e-9)
            std::swap(ends[0], ends[1]);
        EXPECT_TRUE(near(ends[0], c.p, 1e-12));
        EXPECT_TRUE(near(ends[1], c.q, 1e-12));
    }
}

// Each call spoils one argument: a plane transformation, a null subset, then a subset passed as
// the line. The casts get past the compiler, so the wrong kind has to be detected at run time.
TEST(LineClipping, WrongHandlesAnswerMinusOne) {
    Line3 axis = pluecker({1, 0, 0, 0, 0, 0});
    LineSubset3 subset = lineSubset3();
    Transfo3 t = identity3();
    Transfo2 t2 = identity2();
    EXPECT_EQ(MKClipLineSubset3(subset.get(), axis.get(), reinterpret_cast<sMKTransfo3*>(t2.get())), -1);
    EXPECT_EQ(MKClipLineSubset3(nullptr, axis.get(), t.get()), -1);
    EXPECT_EQ(MKClipLineSubset3(subset.get(), reinterpret_cast<sMKLine3*>(subset.get()), t.get()), -1);
    // Nothing was clipped: the subset still reaches infinity.
    Real length = real(-7.0);
    // For an unbounded subset the length query answers 0 and leaves the result alone, hence the
    // -7.0. An empty subset differs: it answers 1 with length 0.
    EXPECT_EQ(MKGetLengthOfSubline3(axis.get(), subset.get(), length.get()), 0);
    EXPECT_EQ(value(length), -7.0);
}

// The test is inclusive: corners and faces answer 1, anything beyond them 0, and a handle of the
// wrong kind -1. The temporary points live until the end of the full expression, so their handles
// outlast the call.
TEST(ClipPoint, FacesCountAsInside) {
    Transfo3 t = identity3();
    EXPECT_EQ(MKClipPoint3(point3(1, 1, 1).get(), t.get()), 1);
    EXPECT_EQ(MKClipPoint3(point3(1, 1, 1.01).get(), t.get()), 0);
    EXPECT_EQ(MKClipPoint3(point3(-1, 0.5, 0).get(), t.get()), 1);
    EXPECT_EQ(MKClipPoint3(point3(1, 0, 0, 0).get(), t.get()), 0);  // at infinity
    Transfo2 t2 = identity2();
    EXPECT_EQ(MKClipPoint2(point2(-1, 1).get(), t2.get()), 1);
    EXPECT_EQ(MKClipPoint2(point2(0, -1.5).get(), t2.get()), 0);
    EXPECT_EQ(MKClipPoint2(point2(0, 0).get(), reinterpret_cast<sMKTransfo2*>(t.get())), -1);
}

}  // namespace

namespace {

// A curve of the line atlas whose clipping events are given by the test.
class ScriptedCurve final : public mk::Curve {
public:
    explicit ScriptedCurve(std::vector<mk::CurveClipper::Entry> events) : events_(events) {}
    const mk::CurveTopology* topology() const override { return mk::lineTopology(); }
    bool isValidChart(int chart) const override { return chart == 0 || chart == 1; }
    // Evaluation fails in both directions, so the clipping result can depend only on the scripted
    // events and the topology.
    bool pointFromParameter(int, const double*, double*, int) const override { return false; }
    bool parameterFromPoint(const double*, int*, double*, int) const override { return false; }
    // Replays the events in the order given, all in chart 0, and ignores the matrix. A pin hands
    // over the state of its own axis, while a crossing hands over its kind, entering or leaving.
    void clip(const double*, mk::CurveClipper* clipper, int) const override {
        for (const auto& e : events_) {
            if (e.kind == mk::CurveClipper::kPin)
                clipper->addPin(0, e.t, e.axis, e.state[e.axis]);
            else
                clipper->addCrossing(0, e.t, e.axis, e.kind);
        }
    }

private:
    std::vector<mk::CurveClipper::Entry> events_;
};

// The state is not set here, because clip() reads it for pins only.
mk::CurveClipper::Entry crossing(double t, int axis, int kind) {
    mk::CurveClipper::Entry e;
    e.t = t;
    e.axis = axis;
    e.kind = kind;
    return e;
}

// Sets the state of one axis, the one entry that clip() reads for a pin. In the tests below state
// 0 stands for inside the slab.
mk::CurveClipper::Entry pin(double t, int axis, int state) {
    mk::CurveClipper::Entry e;
    e.t = t;
    e.axis = axis;
    e.kind = mk::CurveClipper::kPin;
    e.state[axis] = static_cast<short>(state);
    return e;
}

// Counts the parameters of chart 0 that the subset contains; any nonzero answer adds one.
int insideCount(const mk::CurveSubset& subset, std::initializer_list<double> ts) {
    int n = 0;
    for (double t : ts) n += subset.containsParameter(0, t, 39) ? 1 : 0;
    return n;
}

TEST(CurveClipper, ContradictoryEventsLeaveTheSubsetUnchanged) {
    // Two departures from the same slab without an entry in between never
    // settle: the subset keeps everything.
    ScriptedCurve curve({crossing(-0.5, 0, mk::CurveClipper::kLeaving),
                         crossing(0.5, 0, mk::CurveClipper::kLeaving), pin(0.0, 1, 0), pin(0.0, 2, 0)});
    mk::CurveSubset subset(mk::lineTopology());
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    subset.clip(curve, identity, 39);
    // The samples lie before, between and after the two crossings. The first departure puts the
    // stretch between them outside, while the second needs it inside, so nothing may be removed,
    // in chart 1 either.
    EXPECT_EQ(insideCount(subset, {-0.9, -0.3, 0.0, 0.7}), 4);
    EXPECT_TRUE(subset.containsParameter(1, 0.0, 39));
}

TEST(CurveClipper, StatesTravelAcrossJunctions) {
    // Inside the slabs of axes 1 and 2 everywhere; axis 0 is entered at
    // t = -0.5 and left at t = 0.25 of chart 0, so chart 1 lies outside.
    ScriptedCurve curve({crossing(0.25, 0, mk::CurveClipper::kLeaving),
                         crossing(-0.5, 0, mk::CurveClipper::kEntering), pin(0.4, 1, 0), pin(0.4, 2, 0)});
    mk::CurveSubset subset(mk::lineTopology());
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    subset.clip(curve, identity, 39);
    // Chart 1 has no events of its own. The outside state left behind at 0.25 has to pass through
    // it and come round to the start of chart 0, where -0.75 is outside too. The events are listed
    // in descending order, so the result may not rely on sorted input.
    EXPECT_FALSE(subset.containsParameter(0, -0.75, 39));
    EXPECT_TRUE(subset.containsParameter(0, 0.0, 39));
    EXPECT_FALSE(subset.containsParameter(0, 0.5, 39));
    EXPECT_FALSE(subset.containsParameter(1, 0.0, 39));
    // The tree answers 2 at the cut parameters themselves, which tells a boundary from the
    // interior.
    EXPECT_EQ(subset.tree(0).contains(-0.5, 39), 2);
    EXPECT_EQ(subset.tree(0).contains(0.25, 39), 2);
}

TEST(LineClipping, NonFiniteTransformationsNeverBreakTheSubset) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1e308 is finite, but merely doubling it overflows to infinity, so it tests values that go
    // bad during the computation.
    for (double bad : {nan, inf, 1e308}) {
        mk::LinearSystems::Line3 line;
        // d and m must be perpendicular to describe a line: 1 * 0.5 + 2 * (-1) + 3 * 0.5 = 0.
        const double dm[6] = {1, 2, 3, 0.5, -1, 0.5};
        line.setCoordinates(dm, 39);
        mk::CurveSubset subset(mk::lineTopology());
        const double matrix[16] = {bad, 0, 0, 0, 0, 1, 0, 0, 0, 0, bad, 0, 0, 0, 0, 1};
        subset.clip(line, matrix, 39);
        RecordingDevice recorder;
        subset.discretizeGraphic(line, recorder.device(), 39);
        // What remains of the subset is left open; the requirement is that it can still be drawn
        // with each group closed.
        EXPECT_TRUE(recorder.balanced());
    }
}

}  // namespace

}  // namespace lineclipping_test
