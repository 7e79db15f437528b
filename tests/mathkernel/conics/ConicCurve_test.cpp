// Space conics as curves: chart values and gluings, clipping to the view
// box, drawing into a device and picking along a ray.
#include <gtest/gtest.h>

#include <cmath>

#include "ConicFixtures.h"
#include "linear/Parameters.h"

namespace coniccurve_test {

namespace {

using namespace conictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

::testing::AssertionResult sameUpToSign(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<double> minus(y);
    for (double& v : minus) v = -v;
    if (sameDirection(x, y) || sameDirection(x, minus)) return ::testing::AssertionSuccess();
    return sameDirection(x, y);
}

std::vector<double> chartPoint(const Conic3& conic, int chart, double t) {
    double x[4];
    EXPECT_TRUE(conic.pointFromParameter(chart, &t, x, kBits)) << chart << " " << t;
    return std::vector<double>(x, x + 4);
}

TEST(ConicCharts, ValuesAndGluings) {
    Conic3 conic;
    ASSERT_EQ(conic.setByFivePoints(ellipsePoints(2.0, 1.0).data(), kBits), 0);
    EXPECT_TRUE(
        sameDirection(chartPoint(conic, 0, 0.0), std::vector<double>(conic.frame[1], conic.frame[1] + 4)));
    EXPECT_TRUE(
        sameDirection(chartPoint(conic, 1, 0.0), std::vector<double>(conic.frame[2], conic.frame[2] + 4)));
    EXPECT_TRUE(sameUpToSign(chartPoint(conic, 0, 1.0), chartPoint(conic, 1, -1.0)));
    EXPECT_TRUE(sameUpToSign(chartPoint(conic, 0, -1.0), chartPoint(conic, 1, 1.0)));
    for (double t : {-1.0, -0.3, 0.7}) {
        for (int chart : {0, 1}) {
            const std::vector<double> x = chartPoint(conic, chart, t);
            EXPECT_TRUE(conic.containsPoint(x.data(), kBits)) << chart << " " << t;
        }
    }
    EXPECT_TRUE(conic.isValidChart(1));
    EXPECT_FALSE(conic.isValidChart(2));
    double x[4];
    double t = 0.0;
    EXPECT_FALSE(conic.pointFromParameter(2, &t, x, kBits));

    Conic3 pair;
    ASSERT_EQ(pair.setByFivePoints(fivePoints({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 2, 0}}).data(),
                                   kBits),
              1);
    const std::vector<double> e0(pair.frame[0], pair.frame[0] + 4);
    for (int chart : {2, 3, 4, 5})
        EXPECT_TRUE(sameUpToSign(chartPoint(pair, chart, chart % 2 == 0 ? -1.0 : 1.0), e0));
    EXPECT_FALSE(pair.isValidChart(1));
    EXPECT_FALSE(pair.isValidChart(6));
}

TEST(ConicDrawing, WholeCircleIsTwoGroups) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 1.0);
    ConicSubset3 subset(MKCreateConicSubset3());
    RecordingDevice device;
    ASSERT_EQ(MKDiscretizeGraphicConic3(subset.get(), c.get(), device.device()), 0);
    const auto& commands = device.commands();
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_TRUE(device.balanced());
    double total = 0.0;
    for (int group = 0; group < 2; ++group) {
        const auto& begin = commands[3 * group];
        const auto& batch = commands[3 * group + 1];
        EXPECT_EQ(begin.command, MK_GRAPHIC_BEGIN);
        EXPECT_EQ(begin.second, 10);
        ASSERT_EQ(batch.command, MK_GRAPHIC_VERTEX);
        const int n = batch.second;
        ASSERT_GT(n, 0);
        ASSERT_EQ(batch.point.size(), static_cast<size_t>(9 * n));
        ASSERT_EQ(batch.attributes.size(), static_cast<size_t>(2 * n));
        EXPECT_EQ(batch.attributes.front(), 0.0);
        for (int i = 0; i < n; ++i) {
            // P0 and P2 on the circle, the pieces chained.
            EXPECT_NEAR(std::hypot(batch.point[9 * i], batch.point[9 * i + 1]), 1.0, 1e-12);
            EXPECT_NEAR(std::hypot(batch.point[9 * i + 6], batch.point[9 * i + 7]), 1.0, 1e-12);
            if (i > 0) {
                EXPECT_EQ(batch.attributes[2 * i], batch.attributes[2 * i - 1]);
            }
        }
        EXPECT_EQ(commands[3 * group + 2].command, MK_GRAPHIC_END);
        total += batch.attributes.back();
    }
    // The running lengths of the whole circle, scaled by 6 / (2 pi).
    EXPECT_NEAR(total, 6.0, 0.01);
    // A device without curves gets nothing; a null device is -1.
    RecordingDevice points(MK_GRAPHIC_ACCEPT_POINTS);
    ASSERT_EQ(MKDiscretizeGraphicConic3(subset.get(), c.get(), points.device()), 0);
    EXPECT_TRUE(points.commands().empty());
    EXPECT_EQ(MKDiscretizeGraphicConic3(subset.get(), c.get(), nullptr), -1);
}

TEST(ConicClipping, OutsideAndInsideThePox) {
    Transfo3 identity = identity3();
    {
        // Radius 5 at (20, 0, 0): wholly beyond x = +1.
        ConicHandle c = circle(20.0, 0.0, 0.0, 5.0);
        ConicSubset3 subset(MKCreateConicSubset3());
        ASSERT_EQ(MKClipConicSubset3(subset.get(), c.get(), identity.get()), 0);
        RecordingDevice device;
        ASSERT_EQ(MKDiscretizeGraphicConic3(subset.get(), c.get(), device.device()), 0);
        EXPECT_TRUE(device.commands().empty());
    }
    {
        // A small circle inside the box stays whole.
        ConicHandle c = circle(0.1, 0.0, 0.0, 0.5);
        ConicSubset3 subset(MKCreateConicSubset3());
        ASSERT_EQ(MKClipConicSubset3(subset.get(), c.get(), identity.get()), 0);
        RecordingDevice device;
        ASSERT_EQ(MKDiscretizeGraphicConic3(subset.get(), c.get(), device.device()), 0);
        EXPECT_EQ(device.commands().size(), 6u);
    }
    {
        // The unit circle scaled by 2 leaves the box: only the arcs with
        // |x|, |y| <= 0.5 of the radius-1 view remain.
        ConicHandle c = circle(0.0, 0.0, 0.0, 1.0);
        ConicSubset3 subset(MKCreateConicSubset3());
        Transfo3 scale = identity3();
        const double m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
        MKSetTransfoDoubleMatrix3(m, scale.get());
        ASSERT_EQ(MKClipConicSubset3(subset.get(), c.get(), scale.get()), 0);
        RecordingDevice device;
        ASSERT_EQ(MKDiscretizeGraphicConic3(subset.get(), c.get(), device.device()), 0);
        EXPECT_TRUE(device.commands().empty());  // |x| or |y| >= 1/sqrt(2) > 0.5 everywhere
    }
}

TEST(ConicClipping, LinePairBecomesTwoSegments) {
    // The x axis and the line y = x + 1, clipped to the box and drawn as line
    // pieces: every end lies in the box on one of the lines, and the pieces
    // of each line reach the box's faces.
    ConicHandle pair(MKCreateConic3());
    ASSERT_EQ(conicOf(pair).setByFivePoints(
                  fivePoints({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {1, 2, 0}}).data(), kBits),
              1);
    ConicSubset3 subset(MKCreateConicSubset3());
    Transfo3 identity = identity3();
    ASSERT_EQ(MKClipConicSubset3(subset.get(), pair.get(), identity.get()), 0);
    RecordingDevice device;
    ASSERT_EQ(MKDiscretizeGraphicConic3(subset.get(), pair.get(), device.device()), 0);
    EXPECT_TRUE(device.balanced());
    double xMin[2] = {9, 9}, xMax[2] = {-9, -9};
    int vertices = 0;
    for (const auto& c : device.commands()) {
        if (c.command == MK_GRAPHIC_BEGIN) {
            EXPECT_EQ(c.second, MK_PRIMITIVE_LINE_PIECES);
        }
        if (c.command != MK_GRAPHIC_VERTEX) continue;
        ++vertices;
        const std::vector<double> x = affine(c.point);
        for (double v : x) EXPECT_LE(std::fabs(v), 1.0 + 1e-12);
        // The crossing point (-1, 0) lies on both lines.
        const bool on[2] = {std::fabs(x[1]) < 1e-12, std::fabs(x[1] - x[0] - 1.0) < 1e-12};
        EXPECT_TRUE(on[0] || on[1]) << x[0] << " " << x[1];
        for (int line = 0; line < 2; ++line) {
            if (!on[line]) continue;
            xMin[line] = std::min(xMin[line], x[0]);
            xMax[line] = std::max(xMax[line], x[0]);
        }
    }
    EXPECT_GE(vertices, 4);
    EXPECT_NEAR(xMin[0], -1.0, 1e-12);
    EXPECT_NEAR(xMax[0], 1.0, 1e-12);
    EXPECT_NEAR(xMin[1], -1.0, 1e-12);
    EXPECT_NEAR(xMax[1], 0.0, 1e-12);
}

TEST(ConicPicking, CircleAlongARay) {
    ConicHandle c = circle(0.0, 0.0, 0.0, 1.0);
    Ray ray({2.0, 0.0, 5.0}, {0.0, 0.0, -1.0});
    sMKConicParameter3* parameter = MKCreateConicParameter3();
    ASSERT_EQ(MKPickPointOnConic3(c.get(), &ray.record, parameter), 1);
    const mk::CurveParameter& picked = mk::checked<mk::CurveParameter>(parameter);
    EXPECT_TRUE(near(affine(chartPoint(conicOf(c), picked.chart, picked.t)), {1.0, 0.0, 0.0}, 1e-12));
    EXPECT_NEAR(ray.record.distance, 1.0, 1e-12);
    EXPECT_NEAR(ray.record.depth, 5.0, 1e-12);
    EXPECT_EQ(MKPickPointOnConic3(c.get(), nullptr, parameter), -1);
    Ray broken({2.0, NAN, 5.0}, {0.0, 0.0, -1.0}, 3.0);
    EXPECT_EQ(MKPickPointOnConic3(c.get(), &broken.record, parameter), 0);
    EXPECT_EQ(broken.record.distance, 3.0);
    MKDestroyConicParameter3(parameter);
}

TEST(ConicPicking, LinePairTieTakesTheFirstLine) {
    Conic3 pair;
    // The x axis and the y axis through the origin.
    ASSERT_EQ(pair.setByFivePoints(fivePoints({{1, 0, 0}, {0, 2, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}}).data(),
                                   kBits),
              1);
    // A ray down the diagonal x = y, at distance 1 from both axes... both
    // lines hit at the same distance.
    Ray ray({1.0, 1.0, 5.0}, {0.0, 0.0, -1.0});
    int chart = -1;
    double t = 0.0;
    ASSERT_TRUE(pair.pickParameter(&ray.record, &chart, &t, kBits));
    EXPECT_TRUE(chart == 2 || chart == 3) << chart;
    EXPECT_NEAR(ray.record.distance, 1.0, 1e-12);
    // Nearer to the second line (the y axis): charts 4 or 5.
    Ray second({0.2, 1.0, 5.0}, {0.0, 0.0, -1.0});
    ASSERT_TRUE(pair.pickParameter(&second.record, &chart, &t, kBits));
    EXPECT_TRUE(chart == 4 || chart == 5) << chart;
    EXPECT_NEAR(second.record.distance, 0.2, 1e-12);
}

TEST(ConicPicking, ParabolaAndPointToParameter) {
    Conic3 parabola;
    ASSERT_GE(parabola.setByFivePoints(
                  fivePoints({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {2, 4, 0}, {-3, 9, 0}}).data(), kBits),
              0);
    // A point above the plane near (1, 1, 0) projects onto it.
    const double point[4] = {1.0, 1.0, 3.0, 1.0};
    int chart = -1;
    double t = 0.0;
    ASSERT_TRUE(parabola.parameterFromPoint(point, &chart, &t, kBits));
    const std::vector<double> x = affine(chartPoint(parabola, chart, t));
    EXPECT_TRUE(near(x, {1.0, 1.0, 0.0}, 1e-9));
}

}  // namespace

}  // namespace coniccurve_test
