// Systems of n points or lines: ranks, the common point of lines and the
// common line of points.
#include <string>

#include "LinearFixtures.h"

namespace systems_test {

using namespace lineartest;

namespace {

::testing::Environment* const kAtlases = ::testing::AddGlobalTestEnvironment(new AtlasEnvironment);

// Feeds the kernel arrays of handles and checks the rank of a system, the point shared by several
// lines and the line shared by several points. Rows of numbers become owning pointers first, and
// raw() then collects the bare handles that the kernel takes as a count and an array. The owners
// must therefore stay alive while the handles are used. The last two tests also check that an
// output is left as it was when no common element exists, and that wrong kinds or negative counts
// give -1.
std::vector<Point2> points2(const std::vector<std::vector<double>>& c) {
    std::vector<Point2> out;
    for (const auto& p : c) out.push_back(point2(p[0], p[1], p[2]));
    return out;
}

// Borrows the handles in order without taking ownership. The result is valid only while the
// elements of v live, and its storage is the contiguous array the kernel reads.
template <class P>
std::vector<typename P::pointer> raw(const std::vector<P>& v) {
    std::vector<typename P::pointer> out;
    for (const auto& p : v) out.push_back(p.get());
    return out;
}

TEST(Systems, RanksOfPointsAndLines) {
    struct Case {
        std::string name;
        std::vector<std::vector<double>> rows;
        int rank;
    };
    // Up to two plane points, the rank is the count, even for equal points: (1,2,1) and (2,4,2)
    // give 2. From three points on it is computed, so adding (1,2,1) once more drops the answer to
    // 1. In the last row all points satisfy y = 0, the direction (1,0,0) included, hence rank 2.
    const Case planePoints[] = {
        {"one point", {{1, 2, 1}}, 1},
        {"two equal points: n without looking", {{1, 2, 1}, {2, 4, 2}}, 2},
        {"three equal points", {{1, 2, 1}, {2, 4, 2}, {1, 2, 1}}, 1},
        {"three collinear points", {{0, 0, 1}, {1, 1, 1}, {5, 5, 1}}, 2},
        {"a triangle", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, 3},
        {"one point then a repeated one", {{0, 1, 0}, {0, 0, 1}, {0, 0, 1}}, 2},
        {"four points with a direction", {{0, 0, 1}, {1, 0, 0}, {2, 0, 1}, {-1, 0, 1}}, 2},
    };
    for (const Case& c : planePoints) {
        auto pts = points2(c.rows);
        auto handles = raw(pts);
        EXPECT_EQ(MKGetPointSystemRank2(static_cast<int>(handles.size()), handles.data()), c.rank) << c.name;
    }
    // Unlike points, two lines are compared, so an equal pair has rank 1. In the concurrent row
    // the third line is the sum of the first two, (1,0,-1) + (0,1,-1) = (1,1,-2), and adds no
    // rank.
    const Case planeLines[] = {
        {"one line", {{1, 2, 3}}, 1},
        {"two equal lines", {{1, 2, 3}, {-1, -2, -3}}, 1},
        {"two lines", {{1, 0, 0}, {0, 1, 0}}, 2},
        {"three concurrent lines", {{1, 0, -1}, {0, 1, -1}, {1, 1, -2}}, 2},
        {"three general lines", {{1, 0, 0}, {0, 1, 0}, {1, 1, -1}}, 3},
    };
    for (const Case& c : planeLines) {
        std::vector<Line2> lines;
        for (const auto& r : c.rows) lines.push_back(line2(r[0], r[1], r[2]));
        auto handles = raw(lines);
        EXPECT_EQ(MKGetLineSystemRank2(static_cast<int>(handles.size()), handles.data()), c.rank) << c.name;
    }
    // In space the count is the answer up to three points, and four equal points are the first to
    // show rank 1. The coplanar row lies in z = 0, so its rank stops at 3; the tetrahedron reaches
    // 4.
    const Case spacePoints[] = {
        {"three equal points: n without looking", {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, 3},
        {"four coplanar points", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}, 3},
        {"a tetrahedron", {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}, 4},
        {"five collinear points", {{0, 0, 0, 1}, {1, 1, 1, 1}, {2, 2, 2, 1}, {3, 3, 3, 1}, {1, 1, 1, 0}}, 2},
        {"four equal points", {{1, 2, 3, 1}, {2, 4, 6, 2}, {1, 2, 3, 1}, {1, 2, 3, 1}}, 1},
    };
    for (const Case& c : spacePoints) {
        std::vector<Point3> pts;
        for (const auto& r : c.rows) pts.push_back(point3(r[0], r[1], r[2], r[3]));
        auto handles = raw(pts);
        EXPECT_EQ(MKGetPointSystemRank3(static_cast<int>(handles.size()), handles.data()), c.rank) << c.name;
    }
}

TEST(Systems, RanksRefuseEmptySystemsAndWrongEntries) {
    auto pts = points2({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}});
    auto handles = raw(pts);
    EXPECT_EQ(MKGetPointSystemRank2(0, handles.data()), -1);
    // The count is refused before it could matter that the array is null.
    EXPECT_EQ(MKGetLineSystemRank2(-3, nullptr), -1);
    EXPECT_EQ(MKGetPointSystemRank3(0, nullptr), -1);
    // A valid count with a null array is refused as well.
    EXPECT_EQ(MKGetPointSystemRank2(2, nullptr), -1);
    // Every entry is checked, also where the rank needs no computation.
    Line2 wrong = line2(1, 0, 0);
    for (int position = 0; position < 3; ++position) {
        // A fresh copy for each pass, so exactly one entry is of the wrong kind.
        auto mixed = handles;
        mixed[position] = reinterpret_cast<sMKPoint2*>(wrong.get());
        EXPECT_EQ(MKGetPointSystemRank2(3, mixed.data()), -1) << position;
        // Here the wrong entry is the last one. With counts 1 and 2 the rank would follow from the
        // count alone, yet the kind must still be checked.
        EXPECT_EQ(MKGetPointSystemRank2(position + 1, mixed.data()), -1) << position;
    }
    sMKLine2* one[1] = {reinterpret_cast<sMKLine2*>(pts[0].get())};
    EXPECT_EQ(MKGetLineSystemRank2(1, one), -1);
    // The first entry is a plane point under a space point's type and the others are null. Three
    // is again a count whose rank needs no computation.
    sMKPoint3* three[3] = {reinterpret_cast<sMKPoint3*>(pts[0].get()), nullptr, nullptr};
    EXPECT_EQ(MKGetPointSystemRank3(3, three), -1);
}

TEST(Systems, CommonPointOfLines) {
    struct Case {
        std::string name;
        std::vector<std::vector<double>> lines;
        int answer;
        std::vector<double> point;
    };
    // The first lines are x = 1 and y = 2, meeting at (1,2). The line x + y - 3 = 0 passes through
    // that point, while x + y - 4 leaves -1. When the first two lines coincide the answer is 0,
    // even though the third crosses them.
    const Case cases[] = {
        {"three concurrent lines", {{1, 0, -1}, {0, 1, -2}, {1, 1, -3}}, 1, {1, 2, 1}},
        {"two lines", {{1, 0, -1}, {0, 1, -2}}, 1, {1, 2, 1}},
        {"a line that misses", {{1, 0, -1}, {0, 1, -2}, {1, 1, -4}}, 0, {}},
        {"the first two equal", {{1, 0, -1}, {2, 0, -2}, {0, 1, 0}}, 0, {}},
        {"one line", {{1, 0, -1}}, 0, {}},
        {"no line", {}, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<Line2> lines;
        for (const auto& r : c.lines) lines.push_back(line2(r[0], r[1], r[2]));
        auto handles = raw(lines);
        // The output starts with a known value, so that a write on failure shows up.
        Point2 out = point2(7, 7, 1);
        // Read back instead of using the numbers passed in, since the kernel may store them
        // scaled.
        const auto before = coords(out.get());
        EXPECT_EQ(MKGetPointByLines2(static_cast<int>(handles.size()), handles.data(), out.get()), c.answer)
            << c.name;
        // The sign is ignored, because a homogeneous point and its negative are the same point.
        // Otherwise the output must match its earlier value exactly.
        if (c.answer == 1)
            EXPECT_TRUE(sameDirection(coords(out.get()), c.point, false)) << c.name;
        else
            EXPECT_EQ(coords(out.get()), before) << c.name;
    }
    std::vector<Line2> lines;
    lines.push_back(line2(1, 0, -1));
    lines.push_back(line2(0, 1, -2));
    Point2 p = point2(1, 2);
    auto handles = raw(lines);
    // The foreign entry sits third, so a count of 2 leaves it out and a count of 3 includes it.
    handles.push_back(reinterpret_cast<sMKLine2*>(p.get()));
    Point2 out(MKCreatePoint2());
    // A negative count is an error, whereas the count 0 above answers 0.
    EXPECT_EQ(MKGetPointByLines2(-1, handles.data(), out.get()), -1);
    EXPECT_EQ(MKGetPointByLines2(3, handles.data(), out.get()), -1) << "a later entry of another kind";
    // Both lines are valid here; only the output handle is of the wrong kind.
    EXPECT_EQ(MKGetPointByLines2(2, handles.data(), reinterpret_cast<sMKPoint2*>(lines[0].get())), -1);
}

TEST(Systems, CommonLineOfPoints) {
    struct Case {
        std::string name;
        std::vector<std::vector<double>> points;
        int answer;
        std::vector<double> line;
    };
    // The line x - y = 0 has coefficients (1,-1,0). Equal leading points are skipped over: (0,0,1)
    // and (0,0,2) are one point, and (1,1,1) then fixes the line. The direction (1,0,0) lies on y
    // = 1, since 0*1 + 1*0 - 1*0 = 0. The point (3,3.5) leaves 3 - 3.5 = -0.5, so no common line
    // exists.
    const Case cases[] = {
        {"three collinear points", {{0, 0, 1}, {1, 1, 1}, {3, 3, 1}}, 1, {1, -1, 0}},
        {"the first points equal", {{0, 0, 1}, {0, 0, 2}, {1, 1, 1}, {2, 2, 1}}, 1, {1, -1, 0}},
        {"with the line's direction", {{0, 1, 1}, {1, 0, 0}, {4, 1, 1}}, 1, {0, 1, -1}},
        {"a point off the line", {{0, 0, 1}, {1, 1, 1}, {3, 3.5, 1}}, 0, {}},
        {"all points equal", {{1, 1, 1}, {2, 2, 2}, {1, 1, 1}}, 0, {}},
        {"one point", {{1, 1, 1}}, 0, {}},
    };
    for (const Case& c : cases) {
        auto pts = points2(c.points);
        auto handles = raw(pts);
        // An arbitrary line that is none of the expected results, kept to detect a write when the
        // answer is 0.
        Line2 out = line2(7, 8, 9);
        const auto before = coords(out.get());
        EXPECT_EQ(MKGetLineByPoints2(static_cast<int>(handles.size()), handles.data(), out.get()), c.answer)
            << c.name;
        if (c.answer == 1)
            EXPECT_TRUE(sameDirection(coords(out.get()), c.line, false)) << c.name;
        else
            EXPECT_EQ(coords(out.get()), before) << c.name;
    }
    auto pts = points2({{0, 0, 1}, {1, 1, 1}});
    auto handles = raw(pts);
    Line2 l = line2(1, 0, 0);
    handles.push_back(reinterpret_cast<sMKPoint2*>(l.get()));
    Line2 out(MKCreateLine2());
    EXPECT_EQ(MKGetLineByPoints2(-2, handles.data(), out.get()), -1);
    EXPECT_EQ(MKGetLineByPoints2(3, handles.data(), out.get()), -1);
    // The output is a point under a line's type, so the call is refused although both input points
    // are valid.
    EXPECT_EQ(MKGetLineByPoints2(2, handles.data(), reinterpret_cast<sMKLine2*>(pts[0].get())), -1);
    // One valid point answers 0 above; a null array with the same count is an error instead.
    EXPECT_EQ(MKGetLineByPoints2(1, nullptr, out.get()), -1);
}

}  // namespace

}  // namespace systems_test
