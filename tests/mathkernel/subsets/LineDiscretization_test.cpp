// Line subsets as drawing commands: the exact stream a recording device
// receives, the device's accepted kinds, and balanced groups when an end
// point cannot be evaluated.
#include <gtest/gtest.h>

#include "CurveSubsetFixtures.h"
#include "linear/Line2.h"
#include "linear/Line3.h"
#include "subsets/LineCurveOperations.h"

namespace linediscretization_test {

namespace {

using namespace curvetest;

constexpr int kBits = 39;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Checks one vertex command: its flag, its affine position and attributes.
void expectVertex(const RecordedCommand& c, const std::vector<double>& position,
                  std::vector<double> attributes) {
    EXPECT_EQ(c.command, MK_GRAPHIC_VERTEX);
    EXPECT_EQ(c.second, 0);
    EXPECT_EQ(c.third, 0);
    EXPECT_TRUE(near(affine(c.point), position, 1e-12));
    EXPECT_TRUE(near(c.attributes, attributes, 1e-12));
}

void expectBegin(const RecordedCommand& c, int kind) {
    EXPECT_EQ(c.command, MK_GRAPHIC_BEGIN);
    EXPECT_EQ(c.second, kind);
    EXPECT_EQ(c.third, 0);
}

TEST(LineDiscretization, IntervalOfAPlueckerLine) {
    mk::LinearSystems::Line3 line;
    const double dm[6] = {1, 0, 0, 0, 0, 0};
    ASSERT_TRUE(line.setCoordinates(dm, kBits));
    RecordingDevice recorder;
    EXPECT_TRUE(mk::discretizeLineInterval3(line, 0, -0.5, 0.5, recorder.device(), kBits));
    const auto& c = recorder.commands();
    ASSERT_EQ(c.size(), 4u);
    expectBegin(c[0], MK_PRIMITIVE_LINE_PIECES);
    expectVertex(c[1], {-0.5, 0, 0}, {-0.5});
    expectVertex(c[2], {0.5, 0, 0}, {0.5});
    EXPECT_EQ(c[3].command, MK_GRAPHIC_END);
    // Positions are unit-length homogeneous points.
    double norm = 0.0;
    for (double v : c[1].point) norm += v * v;
    EXPECT_NEAR(norm, 1.0, 1e-12);
}

TEST(LineDiscretization, SegmentGivesTwoGroupsAcrossTheChartJunction) {
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0);
    Line3 line(MKCreateLine3());
    LineSubset3 subset = lineSubset3();
    ASSERT_EQ(MKGetSegmentByTwoPoints3(a.get(), b.get(), line.get(), subset.get()), 2);
    RecordingDevice recorder;
    EXPECT_EQ(MKDiscretizeGraphicLine3(subset.get(), line.get(), recorder.device()), 0);
    const auto& c = recorder.commands();
    ASSERT_EQ(c.size(), 8u);
    // Chart 0 [0, 1] runs from A to the junction, the point of weights
    // (1, 1) over the unit-length basis A = (0, 0, 0, 1) and
    // B = (1, 0, 0, 1) / sqrt 2, that is x = sqrt 2 - 1; chart 1 [-1, 0]
    // runs from the junction to B. The attribute is the position along the
    // line's direction d, which points from B towards A.
    const double junction = std::sqrt(2.0) - 1.0;
    expectBegin(c[0], MK_PRIMITIVE_LINE_PIECES);
    expectVertex(c[1], {0, 0, 0}, {0.0});
    expectVertex(c[2], {junction, 0, 0}, {-junction});
    EXPECT_EQ(c[3].command, MK_GRAPHIC_END);
    expectBegin(c[4], MK_PRIMITIVE_LINE_PIECES);
    expectVertex(c[5], {junction, 0, 0}, {-junction});
    expectVertex(c[6], {1, 0, 0}, {-1.0});
    EXPECT_EQ(c[7].command, MK_GRAPHIC_END);
}

TEST(LineDiscretization, PlaneLineSendsThreeCoordinatePoints) {
    Line2 line = line2(0, 1, -0.5);  // y = 0.5, direction (1, 0)
    LineSubset2 subset = lineSubset2();
    Transfo2 t = identity2();
    MKClipLineSubset2(subset.get(), line.get(), t.get());
    RecordingDevice recorder(MK_GRAPHIC_ACCEPT_LINES, 3);
    EXPECT_EQ(MKDiscretizeGraphicLine2(subset.get(), line.get(), recorder.device()), 0);
    EXPECT_TRUE(recorder.balanced());
    double total = 0.0;
    int vertices = 0;
    for (const auto& c : recorder.commands()) {
        if (c.command != MK_GRAPHIC_VERTEX) continue;
        ++vertices;
        const auto x = affine(c.point);
        EXPECT_NEAR(x[1], 0.5, 1e-12);
        ASSERT_EQ(c.attributes.size(), 1u);
        EXPECT_NEAR(c.attributes[0], x[0], 1e-12);  // the position along (1, 0)
        total += std::fabs(x[0]);
    }
    EXPECT_GE(vertices, 2);
    EXPECT_GT(total, 0.0);
}

TEST(LineDiscretization, DeviceWithoutLinePiecesReceivesNothing) {
    Point3 a = point3(0, 0, 0), b = point3(1, 0, 0);
    Line3 line(MKCreateLine3());
    LineSubset3 subset = lineSubset3();
    MKGetSegmentByTwoPoints3(a.get(), b.get(), line.get(), subset.get());
    RecordingDevice recorder(MK_GRAPHIC_ACCEPT_TRIANGLES | MK_GRAPHIC_ACCEPT_POINTS);
    EXPECT_EQ(MKDiscretizeGraphicLine3(subset.get(), line.get(), recorder.device()), 0);
    EXPECT_TRUE(recorder.commands().empty());
    // Only the low byte of the accepted kinds counts.
    RecordingDevice high(MK_GRAPHIC_ACCEPT_LINES << 8);
    EXPECT_EQ(MKDiscretizeGraphicLine3(subset.get(), line.get(), high.device()), 0);
    EXPECT_TRUE(high.commands().empty());
}

TEST(LineDiscretization, UnevaluableEndPointsSendNothing) {
    // Lines whose coordinates were never set have no basis: no point of
    // theirs can be evaluated, and no group may be left open.
    Line3 line3(MKCreateLine3());
    Line2 line2(MKCreateLine2());
    LineSubset3 subset3 = lineSubset3();
    LineSubset2 subset2 = lineSubset2();
    RecordingDevice recorder;
    EXPECT_EQ(MKDiscretizeGraphicLine3(subset3.get(), line3.get(), recorder.device()), 0);
    EXPECT_EQ(MKDiscretizeGraphicLine2(subset2.get(), line2.get(), recorder.device()), 0);
    EXPECT_TRUE(recorder.commands().empty());
    EXPECT_TRUE(recorder.balanced());

    mk::LinearSystems::Line3 empty;
    EXPECT_FALSE(mk::discretizeLineInterval3(empty, 0, -1.0, 1.0, recorder.device(), kBits));
    mk::LinearSystems::Line2 empty2;
    EXPECT_FALSE(mk::discretizeLineInterval2(empty2, 0, -1.0, 1.0, recorder.device(), kBits));
    EXPECT_TRUE(recorder.commands().empty());
}

TEST(LineDiscretization, EveryGroupIsClosed) {
    // A whole line reaches infinity in chart 1: vertices at infinity are
    // still sent, each group balanced.
    Line3 line(MKCreateLine3());
    const double dm[6] = {0, 1, 0, 0, 0, 1};
    MKSetLineDoubleCoordinates3(dm, line.get());
    LineSubset3 subset = lineSubset3();
    RecordingDevice recorder;
    EXPECT_EQ(MKDiscretizeGraphicLine3(subset.get(), line.get(), recorder.device()), 0);
    EXPECT_EQ(recorder.commands().size(), 8u);
    EXPECT_TRUE(recorder.balanced());
}

TEST(LineDiscretization, NullDeviceAndWrongHandles) {
    Line3 line(MKCreateLine3());
    LineSubset3 subset = lineSubset3();
    RecordingDevice recorder;
    EXPECT_EQ(MKDiscretizeGraphicLine3(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(MKDiscretizeGraphicLine2(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(
        MKDiscretizeGraphicLine3(subset.get(), reinterpret_cast<sMKLine3*>(subset.get()), recorder.device()),
        -1);
    EXPECT_EQ(MKDiscretizeGraphicLine2(reinterpret_cast<sMKLineSubset2*>(line.get()),
                                       reinterpret_cast<sMKLine2*>(line.get()), recorder.device()),
              -1);
    EXPECT_TRUE(recorder.commands().empty());
}

}  // namespace

}  // namespace linediscretization_test
