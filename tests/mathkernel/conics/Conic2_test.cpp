// Plane conics as curves: charts and gluings, the point test, picking,
// clipping to the view square and drawing as cubic pieces.
#include "conics/Conic2.h"

#include <gtest/gtest.h>
#include <ovxmk/MKConics.h>

#include <cmath>
#include <vector>

#include "ConicFixtures.h"
#include "linear/Parameters.h"
#include "subsets/CurveSubset.h"

namespace conic2_test {

namespace {

using namespace conictest;
using mk::QuadraticSystems::Conic2;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

using PlaneConic = std::unique_ptr<sMKConic2, Destroyer<sMKConic2, MKDestroyConic2>>;
using ConicSubset2 = std::unique_ptr<sMKConicSubset2, Destroyer<sMKConicSubset2, MKDestroyConicSubset2>>;
using ConicParameter2 =
    std::unique_ptr<sMKConicParameter2, Destroyer<sMKConicParameter2, MKDestroyConicParameter2>>;

// Checks plane conics as parametrised curves, mixing exported calls with direct reads of the
// values behind the handles. A conic's kind decides which charts are valid: 0 and 1 for a proper
// conic, 2 to 5 for a line pair, 6 and 7 for a double line, none for a new conic. Picking writes a
// chart and parameter that the tests turn back into a point, while clipping narrows a curve subset
// that drawing then reads. Drawn output is captured by a recording device and examined as a stream
// of begin, vertex and end commands.
const Conic2& valueOf(const PlaneConic& handle) {
    return mk::checked<Conic2>(handle.get());
}

PlaneConic byFivePoints(const std::vector<std::vector<double>>& xy) {
    std::vector<Point2> p;
    for (const auto& q : xy) p.push_back(point2(q[0], q[1]));
    PlaneConic conic(MKCreateConic2());
    EXPECT_EQ(
        MKGetConicByFivePoints2(p[0].get(), p[1].get(), p[2].get(), p[3].get(), p[4].get(), conic.get()), 1);
    return conic;
}

// The second point lies at distance r to the right of the centre, so r must not be zero: centre
// and point would coincide and the construction would be refused.
PlaneConic circle(double cx, double cy, double r) {
    PlaneConic conic(MKCreateConic2());
    Point2 c = point2(cx, cy), p = point2(cx + r, cy);
    EXPECT_EQ(MKGetCircleByCenterAndPoint2(c.get(), p.get(), conic.get()), 1);
    return conic;
}

// The lines y = 0 (first) and x = 0 (second), crossing at the origin.
PlaneConic crossingLines() {
    // Three of the five points lie on y = 0, which forces the conic to split; the remaining two
    // fix the other line. The line with three points comes first and takes charts 2 and 3, the
    // other takes charts 4 and 5.
    return byFivePoints({{1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}});
}

std::vector<double> chartPoint(const Conic2& conic, int chart, double t) {
    // Starts at zero so that a refused chart, which the check reports without stopping the test,
    // still returns defined numbers.
    double x[3] = {};
    EXPECT_TRUE(conic.pointFromParameter(chart, &t, x, kBits)) << chart << " " << t;
    return std::vector<double>(x, x + 3);
}

::testing::AssertionResult sameUpToSign(const std::vector<double>& x, const std::vector<double>& y) {
    return sameDirection(x, y, false);
}

std::vector<double> stored(const double* x) {
    return std::vector<double>(x, x + 3);
}

TEST(PlaneConicCharts, ValuesGluingsAndValidCharts) {
    // The points satisfy x^2/4 + y^2 = 1, for example (1.2, 0.8): 0.36 + 0.64 = 1.
    PlaneConic ellipse = byFivePoints({{2, 0}, {0, 1}, {-2, 0}, {1.2, 0.8}, {-1.6, -0.6}});
    const Conic2& c = valueOf(ellipse);
    ASSERT_EQ(c.kind, 0);
    // The charts are anchored at the defining points: t = 0 gives points[1] in chart 0 and
    // points[2] in chart 1, and points[0] is reached in chart 0 at -p01/p02.
    EXPECT_TRUE(sameUpToSign(chartPoint(c, 0, 0.0), stored(c.points[1])));
    EXPECT_TRUE(sameUpToSign(chartPoint(c, 1, 0.0), stored(c.points[2])));
    EXPECT_TRUE(sameUpToSign(chartPoint(c, 0, -c.p01 / c.p02), stored(c.points[0])));
    // The ends of the two charts are glued crosswise, 1 to -1 and -1 to 1, so together they run
    // round the closed curve without a gap.
    EXPECT_TRUE(sameUpToSign(chartPoint(c, 0, 1.0), chartPoint(c, 1, -1.0)));
    EXPECT_TRUE(sameUpToSign(chartPoint(c, 0, -1.0), chartPoint(c, 1, 1.0)));
    for (int chart : {0, 1})
        for (double t : {-1.0, -0.25, 0.5, 1.0})
            EXPECT_TRUE(c.containsPoint(chartPoint(c, chart, t).data(), kBits));

    PlaneConic pair = crossingLines();
    const Conic2& p = valueOf(pair);
    ASSERT_EQ(p.kind, 1);
    // Charts of both lines end at the double point points[0]: charts 2 and 4 at t = -1, chart 3 at
    // t = 1.
    EXPECT_TRUE(sameUpToSign(chartPoint(p, 2, -1.0), stored(p.points[0])));
    EXPECT_TRUE(sameUpToSign(chartPoint(p, 4, -1.0), stored(p.points[0])));
    EXPECT_TRUE(sameUpToSign(chartPoint(p, 3, 1.0), stored(p.points[0])));

    PlaneConic line(MKCreateConic2());
    Point2 o = point2(0, 0), a = point2(1, 1), b = point2(2, 2);
    ASSERT_EQ(MKGetCircleByThreePoints2(o.get(), a.get(), b.get(), line.get()), 1);
    PlaneConic fresh(MKCreateConic2());
    struct Case {
        const PlaneConic* conic;
        std::vector<int> valid;
    };
    for (const Case& k :
         {Case{&ellipse, {0, 1}}, Case{&pair, {2, 3, 4, 5}}, Case{&line, {6, 7}}, Case{&fresh, {}}}) {
        // The range goes one past the charts 0 to 7 on either side, so out-of-range numbers are
        // tested too.
        for (int chart = -1; chart <= 8; ++chart) {
            const bool expected = std::find(k.valid.begin(), k.valid.end(), chart) != k.valid.end();
            EXPECT_EQ(valueOf(*k.conic).isValidChart(chart), expected)
                << valueOf(*k.conic).kind << " " << chart;
            double t = 0.5, x[3];
            // Evaluation must refuse exactly the charts that isValidChart refuses, even though the
            // parameter 0.5 itself is within range.
            EXPECT_EQ(valueOf(*k.conic).pointFromParameter(chart, &t, x, kBits), expected);
        }
        double x[3] = {0, 0, 1};
        int chart = 0;
        double t = 0.0;
        // No kind of plane conic here turns a point back into a parameter. The origin lies on both
        // the line pair and the double line, so the false answer does not come from missing the
        // curve.
        EXPECT_FALSE(valueOf(*k.conic).parameterFromPoint(x, &chart, &t, kBits));
    }
}

TEST(PlaneConicCharts, PointTestByKind) {
    PlaneConic unit = circle(0, 0, 1);
    PlaneConic line(MKCreateConic2());
    Point2 o = point2(0, 0), a = point2(1, 1), b = point2(2, 2);
    ASSERT_EQ(MKGetCircleByThreePoints2(o.get(), a.get(), b.get(), line.get()), 1);
    PlaneConic pair = crossingLines();
    PlaneConic fresh(MKCreateConic2());
    struct Case {
        const PlaneConic* conic;
        double x, y;
        int expected;
    };
    const double s = std::sqrt(0.5);
    // (3, 3) lies beyond the two points that define the double line, so the whole line counts and
    // not just the segment between them. A new conic contains no point and answers 0 rather than
    // an error.
    for (const Case& k :
         {Case{&unit, s, -s, 1}, Case{&unit, 0.5, 0, 0}, Case{&line, 3, 3, 1}, Case{&line, 1, 0, 0},
          Case{&pair, 0, 5, 1}, Case{&pair, 5, 0, 1}, Case{&pair, 1, 1, 0}, Case{&fresh, 0, 0, 0}}) {
        Point2 p = point2(k.x, k.y);
        EXPECT_EQ(MKIsPointOnConic2(p.get(), k.conic->get()), k.expected) << k.x << " " << k.y;
    }
}

TEST(PlaneConicPicking, NearestCrossingAndLinePairTies) {
    ConicParameter2 parameter(MKCreateConicParameter2());
    // This reference looks into the parameter handle, so it shows the result of whichever pick ran
    // last.
    const mk::CurveParameter& hit = mk::checked<mk::CurveParameter>(parameter.get());
    PlaneConic unit = circle(0, 0, 1);
    // The ray runs straight down and meets the plane at (1.5, 0.2).
    Ray ray({1.5, 0.2, 0.0}, {0.0, 0.0, -1.0});
    ASSERT_EQ(MKPickPointOnConic2(unit.get(), &ray.record, parameter.get()), 1);
    const std::vector<double> x = chartPoint(valueOf(unit), hit.chart, hit.t);
    // The hit is the crossing with the horizontal line y = 0.2, at x = sqrt(0.96), about 0.980 and
    // so 0.520 away. It is not the closest point of the circle, which would be about 0.513 away in
    // the direction of the centre.
    const double cx = std::sqrt(1.0 - 0.04);
    EXPECT_NEAR(x[0] / x[2], cx, 1e-12);
    EXPECT_NEAR(x[1] / x[2], 0.2, 1e-12);
    // The Euclidean distance, not its square.
    EXPECT_NEAR(ray.record.distance, 1.5 - cx, 1e-12);

    PlaneConic pair = crossingLines();
    struct Case {
        double x, y;
        std::vector<int> charts;
        double distance;
    };
    // From (2, 0.5) the line y = 0 is 0.5 away and x = 0 is 2 away, so the first line wins; (0.5,
    // 2) is the mirrored case. At (1, 1) both are 1 away and the tie goes to the second line.
    // Either chart of the winning line is accepted.
    for (const Case& k : {Case{2, 0.5, {2, 3}, 0.5}, Case{0.5, 2, {4, 5}, 0.5}, Case{1, 1, {4, 5}, 1.0}}) {
        Ray r({k.x, k.y, 0.0}, {0.0, 0.0, -1.0});
        ASSERT_EQ(MKPickPointOnConic2(pair.get(), &r.record, parameter.get()), 1);
        EXPECT_TRUE(hit.chart == k.charts[0] || hit.chart == k.charts[1])
            << k.x << " " << k.y << " " << hit.chart;
        EXPECT_NEAR(r.record.distance, k.distance, 1e-12);
    }

    PlaneConic fresh(MKCreateConic2());
    // A marker value: the failed picks below must leave the parameter untouched, which the check
    // on hit.chart confirms.
    mk::checked<mk::CurveParameter>(parameter.get()).chart = 5;
    EXPECT_EQ(MKPickPointOnConic2(fresh.get(), &ray.record, parameter.get()), 0);
    Ray infinite({std::nan(""), 0.0, 0.0}, {0.0, 0.0, -1.0});
    EXPECT_EQ(MKPickPointOnConic2(unit.get(), &infinite.record, parameter.get()), 0);
    EXPECT_EQ(hit.chart, 5);
    EXPECT_EQ(MKPickPointOnConic2(unit.get(), nullptr, parameter.get()), -1);
}

// The vertex points of a recorded stream, as affine (x, y).
std::vector<std::vector<double>> vertexPoints(const RecordingDevice& device) {
    // For plane curves the weight is the third coordinate, so the division uses point[2] even when
    // a vertex carries four coordinates.
    std::vector<std::vector<double>> points;
    for (const auto& c : device.commands())
        if (c.command == MK_GRAPHIC_VERTEX)
            points.push_back({c.point[0] / c.point[2], c.point[1] / c.point[2]});
    return points;
}

TEST(PlaneConicDrawing, CubicPiecesOfACircle) {
    PlaneConic unit = circle(0, 0, 1);
    // A new subset leaves the whole curve in place, so both charts get drawn without filling it
    // first.
    ConicSubset2 subset(MKCreateConicSubset2());
    RecordingDevice device;
    ASSERT_EQ(MKDiscretizeGraphicConic2(subset.get(), unit.get(), device.device()), 0);
    EXPECT_TRUE(device.balanced());
    int groups = 0, vertices = 0;
    for (const auto& c : device.commands()) {
        if (c.command == MK_GRAPHIC_BEGIN) {
            EXPECT_EQ(c.second, 6);
            ++groups;
        }
        if (c.command != MK_GRAPHIC_VERTEX) continue;
        ++vertices;
        EXPECT_EQ(c.second, 4);
        ASSERT_EQ(c.attributes.size(), 1u);
        EXPECT_EQ(c.attributes[0], 0.0);
        EXPECT_EQ(c.point[3], 1.0);
    }
    EXPECT_EQ(groups, 2);  // charts 0 and 1
    // A piece takes four vertices, so more than 8 vertices in multiples of four means at least
    // three pieces, more than one for each chart.
    ASSERT_GT(vertices, 8);
    ASSERT_EQ(vertices % 4, 0);
    const auto points = vertexPoints(device);
    for (size_t i = 0; i < points.size(); i += 4) {
        // Ends on the circle, the two middle controls equal.
        EXPECT_NEAR(std::hypot(points[i][0], points[i][1]), 1.0, 1e-12);
        EXPECT_NEAR(std::hypot(points[i + 3][0], points[i + 3][1]), 1.0, 1e-12);
        // The controls run P0, T, T, P2, with T repeated exactly, hence the comparison without a
        // tolerance.
        EXPECT_EQ(points[i + 1], points[i + 2]);
    }

    RecordingDevice trianglesOnly(MK_GRAPHIC_ACCEPT_TRIANGLES);
    // A device that does not accept the primitive is not an error: the call answers 0 and sends
    // nothing. A null device is refused with -1.
    EXPECT_EQ(MKDiscretizeGraphicConic2(subset.get(), unit.get(), trianglesOnly.device()), 0);
    EXPECT_TRUE(trianglesOnly.commands().empty());
    EXPECT_EQ(MKDiscretizeGraphicConic2(subset.get(), unit.get(), nullptr), -1);

    // A line pair draws line pieces; a new conic draws nothing.
    PlaneConic pair = crossingLines();
    ConicSubset2 segments(MKCreateConicSubset2());
    mk::CurveSubset& s = mk::checked<mk::CurveSubset>(segments.get());
    // The subset must be emptied first, or the interval would add nothing to a subset that already
    // holds the curve.
    s.fill(false);
    s.addInterval(2, -0.5, 0.5, kBits);
    // Plane line pieces carry three coordinates per vertex.
    RecordingDevice lines(MK_GRAPHIC_ACCEPT_LINES, 3);
    ASSERT_EQ(MKDiscretizeGraphicConic2(segments.get(), pair.get(), lines.device()), 0);
    EXPECT_TRUE(lines.balanced());
    // One interval of one chart gives one segment: begin, two vertices and end. Chart 2 belongs to
    // y = 0, so both vertices have y = 0.
    ASSERT_EQ(lines.commands().size(), 4u);
    EXPECT_EQ(lines.commands()[0].second, MK_PRIMITIVE_LINE_PIECES);
    for (const auto& q : vertexPoints(lines)) EXPECT_NEAR(q[1], 0.0, 1e-12);
    PlaneConic fresh(MKCreateConic2());
    RecordingDevice nothing;
    EXPECT_EQ(MKDiscretizeGraphicConic2(subset.get(), fresh.get(), nothing.device()), 0);
    EXPECT_TRUE(nothing.commands().empty());
}

TEST(PlaneConicClipping, KeepsWhatLiesInTheViewSquare) {
    using Transfo = std::unique_ptr<sMKTransfo2, Destroyer<sMKTransfo2, MKDestroyTransfo2>>;
    Transfo view(MKCreateTransfo2());
    struct Case {
        double radius;
        bool drawn;
    };
    // The corners of the square lie sqrt(2), about 1.414, from the centre. Radius 0.5 fits inside,
    // 1.2 leaves arcs near the corners, and 2.0 passes outside the square altogether, so nothing
    // is drawn.
    for (const Case& k : {Case{0.5, true}, Case{1.2, true}, Case{2.0, false}}) {
        PlaneConic c = circle(0, 0, k.radius);
        ConicSubset2 subset(MKCreateConicSubset2());
        ASSERT_EQ(MKClipConicSubset2(subset.get(), c.get(), view.get()), 0);
        const mk::CurveSubset& s = mk::checked<mk::CurveSubset>(subset.get());
        // These charts do not belong to a proper conic, and clipping must take them out of the
        // subset too.
        for (int chart = 2; chart < 8; ++chart)
            EXPECT_FALSE(s.containsParameter(chart, 0.75, kBits)) << chart;
        RecordingDevice device;
        ASSERT_EQ(MKDiscretizeGraphicConic2(subset.get(), c.get(), device.device()), 0);
        const auto points = vertexPoints(device);
        EXPECT_EQ(!points.empty(), k.drawn) << k.radius;
        for (size_t i = 0; i < points.size(); i += 4) {
            // Only the ends of a piece lie on the circle, so only they are held to the square; the
            // two middle controls lie off the curve. The small margin allows for rounding where an
            // arc is cut at the border.
            for (size_t e : {i, i + 3}) {
                EXPECT_LE(std::fabs(points[e][0]), 1.0 + 1e-9) << k.radius;
                EXPECT_LE(std::fabs(points[e][1]), 1.0 + 1e-9) << k.radius;
            }
        }
    }

    // The crossing lines keep a segment of each line; the other charts go.
    PlaneConic pair = crossingLines();
    ConicSubset2 subset(MKCreateConicSubset2());
    ASSERT_EQ(MKClipConicSubset2(subset.get(), pair.get(), view.get()), 0);
    const mk::CurveSubset& s = mk::checked<mk::CurveSubset>(subset.get());
    for (int chart : {0, 1, 6, 7}) EXPECT_FALSE(s.containsParameter(chart, 0.0, kBits)) << chart;
    RecordingDevice device(MK_GRAPHIC_ACCEPT_LINES, 3);
    ASSERT_EQ(MKDiscretizeGraphicConic2(subset.get(), pair.get(), device.device()), 0);
    const auto points = vertexPoints(device);
    ASSERT_FALSE(points.empty());
    // Line pieces have no off-curve controls, so here every vertex must lie in the square. The
    // lines themselves are unbounded, which is why the subset has to be clipped before drawing.
    for (const auto& q : points) {
        EXPECT_LE(std::fabs(q[0]), 1.0 + 1e-9);
        EXPECT_LE(std::fabs(q[1]), 1.0 + 1e-9);
    }
}

}  // namespace

}  // namespace conic2_test
