// The point hint's grid, drop line and dots, and the arrow hint's segments.
#include "HintGlyphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "RecordingDevice.h"

namespace hintglyphs_test {

namespace {

using ovxtest::RecordedCommand;
using ovxtest::RecordingDevice;

// The vertex groups of each begin..end of one primitive kind.
std::vector<std::vector<RecordedCommand>> groups(const RecordingDevice& device, int kind) {
    // A begin of the wanted kind opens a new group even if no vertex follows. The dots test relies
    // on this: at height 0 it expects one group that is empty, not a missing group.
    std::vector<std::vector<RecordedCommand>> out;
    bool inKind = false;
    for (const RecordedCommand& c : device.commands()) {
        // The end command is not looked at; the next begin decides whether the following vertices
        // are collected.
        if (c.command == MK_GRAPHIC_BEGIN) {
            inKind = c.second == kind;
            if (inKind) out.emplace_back();
        } else if (c.command == MK_GRAPHIC_VERTEX && inKind) {
            out.back().push_back(c);
        }
    }
    return out;
}

TEST(PointHint, DrawsTheChordsOfItsDiscTheDropLineAndTheDots) {
    RecordingDevice device;
    // Centre (0.5, 0.5), height 3 and radius 5.
    de::drawPointHint({0.5, 0.5, 3.0, 5.0}, *device.device());
    ASSERT_TRUE(device.balanced());
    auto lines = groups(device, MK_PRIMITIVE_LINE_PIECES);
    ASSERT_EQ(lines.size(), 1u);
    const auto& v = lines[0];
    // Ten chords on each axis (c = -4 .. 5), then the drop line.
    ASSERT_EQ(v.size(), 2u * (10 + 10 + 1));
    for (int i = 0; i < 10; ++i) {
        // The disc spans -4.5 to 5.5 on each axis, so the whole numbers inside it are -4 to 5.
        const double c = -4.0 + i;
        // Half the chord's length by Pythagoras: at c = -4 it is sqrt(25 - 20.25), about 2.18.
        const double h = std::sqrt(25.0 - (c - 0.5) * (c - 0.5));
        EXPECT_DOUBLE_EQ(v[2 * i].point[0], c);
        EXPECT_DOUBLE_EQ(v[2 * i + 1].point[0], c);
        EXPECT_DOUBLE_EQ(v[2 * i].point[1], 0.5 - h);
        EXPECT_DOUBLE_EQ(v[2 * i + 1].point[1], 0.5 + h);
        // The attribute at a chord's start equals the coordinate that varies along the chord.
        EXPECT_DOUBLE_EQ(v[2 * i].attributes.at(0), 0.5 - h);
        // Vertices 20 to 39 are the chords of the other axis, with x and y exchanged. The same h
        // serves both because the centre has equal coordinates.
        EXPECT_DOUBLE_EQ(v[20 + 2 * i].point[1], c);
        EXPECT_DOUBLE_EQ(v[20 + 2 * i].point[0], 0.5 - h);
        EXPECT_DOUBLE_EQ(v[20 + 2 * i].point[2], 0.0);
    }
    // The drop line starts at the foot in the plane z = 0 and ends at the hinted point.
    EXPECT_EQ(v[40].point, (std::vector<double>{0.5, 0.5, 0.0, 1.0}));
    EXPECT_EQ(v[41].point, (std::vector<double>{0.5, 0.5, 3.0, 1.0}));
    auto dots = groups(device, MK_PRIMITIVE_POINTS);
    ASSERT_EQ(dots.size(), 1u);
    ASSERT_EQ(dots[0].size(), 3u);
    // Dots sit at heights 0, 1 and 2; the point's own height 3 gets none.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dots[0][i].point, (std::vector<double>{0.5, 0.5, double(i), 1.0}));
}

TEST(PointHint, DotsFollowTheSignOfTheHeight) {
    struct Case {
        double z;
        std::vector<double> heights;
    } cases[] = {{-2.5, {0.0, -1.0, -2.0}}, {0.0, {}}, {1.0, {0.0}}};
    // Counting starts at 0 and steps towards z without reaching it: -2.5 gives 0, -1, -2, while
    // 1.0 gives only 0.
    for (const Case& c : cases) {
        RecordingDevice device(MK_GRAPHIC_ACCEPT_POINTS);
        de::drawPointHint({0.0, 0.0, c.z, 5.0}, *device.device());
        auto dots = groups(device, MK_PRIMITIVE_POINTS);
        ASSERT_EQ(dots.size(), 1u) << c.z;
        std::vector<double> heights;
        for (const auto& d : dots[0]) heights.push_back(d.point[2]);
        EXPECT_EQ(heights, c.heights) << c.z;
        EXPECT_TRUE(groups(device, MK_PRIMITIVE_LINE_PIECES).empty());
    }
}

TEST(PointHint, AValueThatIsNotFiniteOrTooLargeDrawsNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each hint has one bad value: NaN, infinity, or a finite height or radius that is too large.
    // Not even an empty begin..end may be recorded for them.
    const DEPointhintInfo hints[] = {
        {nan, 0, 0, 5}, {0, inf, 0, 5}, {0, 0, 1e300, 5}, {0, 0, 0, 1e9}, {0, 0, 10001, 5}};
    for (const DEPointhintInfo& hint : hints) {
        RecordingDevice device;
        de::drawPointHint(hint, *device.device());
        EXPECT_TRUE(device.commands().empty());
    }
}

TEST(ArrowHint, DrawsTwoHalfUnitSegmentsAwayFromItsCentre) {
    RecordingDevice device;
    // The direction (2, 0, 0) is scaled to unit length before drawing, so the expected points
    // below count in whole units along x.
    DEArrowhintInfo arrow{1, 2, 3, 2, 0, 0};
    de::normalizeArrowDirection(arrow);
    EXPECT_EQ(arrow.dx, 1.0);
    de::drawArrowHint(arrow, *device.device());
    auto lines = groups(device, MK_PRIMITIVE_LINE_PIECES);
    ASSERT_EQ(lines.size(), 1u);
    const auto& v = lines[0];
    ASSERT_EQ(v.size(), 4u);
    // Both segments run outwards, from distance 0.5 to distance 1 from the centre at x = 1. This
    // leaves a gap of one unit in the middle.
    EXPECT_EQ(v[0].point, (std::vector<double>{1.5, 2, 3, 1}));
    EXPECT_EQ(v[1].point, (std::vector<double>{2, 2, 3, 1}));
    EXPECT_EQ(v[2].point, (std::vector<double>{0.5, 2, 3, 1}));
    EXPECT_EQ(v[3].point, (std::vector<double>{0, 2, 3, 1}));
    EXPECT_EQ(v[0].second, 0);
    EXPECT_EQ(v[1].second, 2);
    EXPECT_EQ(v[3].second, 2);
    // The attribute starts at 0 at the inner end and reaches the segment's length, 0.5, at the
    // outer end.
    EXPECT_EQ(v[0].attributes.at(0), 0.0);
    EXPECT_EQ(v[1].attributes.at(0), 0.5);

    // The arrow consists of line pieces alone, so a device that accepts points gets no command at
    // all.
    RecordingDevice points(MK_GRAPHIC_ACCEPT_POINTS);
    de::drawArrowHint(arrow, *points.device());
    EXPECT_TRUE(points.commands().empty());
}

TEST(ArrowHint, AZeroDirectionStaysZero) {
    // A zero vector has no length to divide by; it must come back as zero and not as NaN.
    DEArrowhintInfo arrow{0, 0, 0, 0, 0, 0};
    de::normalizeArrowDirection(arrow);
    EXPECT_EQ(arrow.dz, 0.0);
    DEArrowhintInfo up{0, 0, 0, 0, 0, 2};
    de::normalizeArrowDirection(up);
    EXPECT_EQ(up.dz, 1.0);
}

}  // namespace

}  // namespace hintglyphs_test
