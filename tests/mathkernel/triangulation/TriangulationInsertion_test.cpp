// Point location, insertion and the empty-circle flips.
#include "TriangulationChecks.h"

#include <cmath>
#include <limits>
#include <algorithm>
#include <random>

namespace triangulationinsertion_test {

using ovxtest::expectDelaunay;
using ovxtest::expectValid;
using Tri = mk::Triangulation;

namespace {

constexpr double kPi = 3.14159265358979323846;

Tri square(int delaunay) {
    Tri tri;
    tri.delaunay = delaunay;
    EXPECT_EQ(Tri::initBoundingBox(39, &tri, -1, -1, 1, 1), 1);
    return tri;
}

}  // namespace

TEST(TriangulationLocate, FindsTriangleEdgeVertexOrOutside) {
    Tri tri = square(0);
    struct Case {
        double x, y;
        int kind;
    } cases[] = {
        {0.5, -0.2, 1},    // below the diagonal
        {-0.5, 0.2, 1},    // above it
        {0.25, 0.25, 2},   // on the diagonal
        {1.0, 0.3, 2},     // on a border edge
        {-1.0, -1.0, 3},   // a corner
        {1.0, 1.0 + 1e-13, 3},  // a corner within the tolerance
        {1.5, 0.0, 0},
        {0.0, -7.0, 0},
    };
    for (const Case& c : cases) {
        Tri::Element element{-1, nullptr};
        ASSERT_EQ(Tri::locateElement(c.x, c.y, &tri, &element, 39), 1);
        EXPECT_EQ(element.kind, c.kind) << c.x << ", " << c.y;
        EXPECT_EQ(element.element == nullptr, c.kind == 0);
    }
    Tri empty;
    Tri::Element element{-1, nullptr};
    EXPECT_EQ(Tri::locateElement(0, 0, &empty, &element, 39), 1);
    EXPECT_EQ(element.kind, 0);
}

TEST(TriangulationLocate, ClassifiesPointsAgainstTheRegion) {
    Tri tri = square(0);
    int out[2] = {9, 9};
    EXPECT_EQ(Tri::locatePoint(39, &tri, 0.3, 0.1, out), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(Tri::locatePoint(39, &tri, 3.0, 0.1, out), 1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(Tri::locatePoint(39, &tri, std::nan(""), 0.1, out), 1);
    EXPECT_EQ(out[0], 0);
}

// The centre of a fine regular polygon joins every outline vertex: a full
// turn around it takes more steps than any cap meant for broken links.
TEST(TriangulationLocate, ClassifiesAVertexOfVeryHighDegree) {
    const int n = 1500;
    Tri tri = square(1);
    for (int k = 0; k < n; ++k) {
        const double a0 = 2.0 * kPi * k / n, a1 = 2.0 * kPi * (k + 1) / n;
        const int triple[3] = {k, (k + 1) % n, k};
        ASSERT_EQ(Tri::insertConstraint(&tri, 0.9 * std::cos(a0), 0.9 * std::sin(a0), 0.9 * std::cos(a1),
                                        0.9 * std::sin(a1), triple, 39),
                  1);
    }
    Tri::Vertex* centre = nullptr;
    ASSERT_EQ(Tri::insertPoint(&tri, 0.0, 0.0, &centre, 39), 1);
    ASSERT_EQ(Tri::classifyRegions(&tri), 1);
    int out[2] = {9, 9};
    EXPECT_EQ(Tri::locatePoint(39, &tri, 0.0, 0.0, out), 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], -1);
    EXPECT_EQ(Tri::locatePoint(39, &tri, 0.9, 0.0, out), 1);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 0);
    expectValid(tri);
}

TEST(TriangulationInsertion, SplitsTheTriangleOrEdgeItFallsIn) {
    Tri tri = square(0);
    Tri::Vertex* v = nullptr;
    // Inside a triangle: one triangle becomes three.
    ASSERT_EQ(Tri::insertPoint(&tri, 0.5, -0.5, &v, 39), 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->x, 0.5);
    EXPECT_EQ(ovxtest::countTriangles(tri), 4);
    expectValid(tri);
    // On an interior edge: both neighbours split.
    ASSERT_EQ(Tri::insertPoint(&tri, -0.25, -0.25, &v, 39), 1);
    EXPECT_EQ(ovxtest::countTriangles(tri), 6);
    expectValid(tri);
    // On a border edge: only the one triangle.
    ASSERT_EQ(Tri::insertPoint(&tri, -1.0, 0.5, &v, 39), 1);
    EXPECT_EQ(ovxtest::countTriangles(tri), 7);
    expectValid(tri);
    // The same point again gives the existing vertex and changes nothing.
    Tri::Vertex* again = nullptr;
    ASSERT_EQ(Tri::insertPoint(&tri, -1.0, 0.5 + 1e-13, &again, 39), 1);
    EXPECT_EQ(again, v);
    EXPECT_EQ(ovxtest::countTriangles(tri), 7);
    // Outside the rectangle: 0 and no vertex.
    EXPECT_EQ(Tri::insertPoint(&tri, 1.01, 0.0, &v, 39), 0);
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(Tri::insertPoint(&tri, std::numeric_limits<double>::infinity(), 0.0, &v, 39), 0);
}

TEST(TriangulationInsertion, WithoutDelaunayNothingIsFlipped) {
    Tri tri = square(0);
    // A point close to the corner (1, -1): the empty-circle property would
    // want the diagonal from (-1, -1) to (1, 1) gone.
    Tri::Edge* diagonal = tri.triangles->edge;
    Tri::Vertex* v = nullptr;
    ASSERT_EQ(Tri::insertPoint(&tri, 0.9, -0.9, &v, 39), 1);
    EXPECT_EQ(diagonal->origin->x, -1.0);
    EXPECT_EQ(diagonal->origin->y, -1.0);
    EXPECT_EQ(diagonal->destination->x, 1.0);
    EXPECT_EQ(diagonal->destination->y, 1.0);

    Tri flipped = square(1);
    diagonal = flipped.triangles->edge;
    ASSERT_EQ(Tri::insertPoint(&flipped, 0.9, -0.9, &v, 39), 1);
    expectValid(flipped);
    expectDelaunay(flipped);
    // The old diagonal record now joins the other two corners.
    EXPECT_TRUE(std::fabs(diagonal->origin->x - diagonal->origin->y) > 0.5 ||
                std::fabs(diagonal->destination->x - diagonal->destination->y) > 0.5);
}

TEST(TriangulationInsertion, CircleTestAndFlipTest) {
    Tri tri = square(0);
    Tri::Vertex* p0 = Tri::newVertex(&tri);
    Tri::Vertex* p1 = Tri::newVertex(&tri);
    Tri::Vertex* c0 = Tri::newVertex(&tri);
    Tri::Vertex* c1 = Tri::newVertex(&tri);
    Tri::setVertexPosition(p0, -1, 0);
    Tri::setVertexPosition(p1, 1, 0);
    Tri::setVertexPosition(c0, 0, 1);
    struct Case {
        double y;
        int inside;
    } cases[] = {{-0.5, 1}, {-1.0 + 1e-9, 1}, {-1.0, 0}, {-1.0 - 1e-9, 0}, {-1.5, 0}};
    for (const Case& c : cases) {
        Tri::setVertexPosition(c1, 0, c.y);
        EXPECT_EQ(Tri::inCircle(c0, p0, p1, c1, 39), c.inside) << c.y;
    }
    EXPECT_EQ(Tri::inCircle(nullptr, p0, p1, c1, 39), -1);
    EXPECT_EQ(Tri::needsFlip(nullptr, true, 39), -1);
}

TEST(TriangulationInsertion, RandomPointsKeepTheInvariants) {
    for (int delaunay = 0; delaunay < 2; ++delaunay) {
        Tri tri = square(delaunay);
        std::mt19937 random(7 + delaunay);
        std::uniform_real_distribution<double> coordinate(-1.0, 1.0);
        for (int i = 0; i < 400; ++i) {
            Tri::Vertex* v = nullptr;
            ASSERT_EQ(Tri::insertPoint(&tri, coordinate(random), coordinate(random), &v, 39), 1);
            ASSERT_NE(v, nullptr);
        }
        expectValid(tri);
        if (delaunay) expectDelaunay(tri);
        EXPECT_EQ(ovxtest::countVertices(tri), 404);
    }
}

TEST(TriangulationInsertion, CollinearPointsKeepTheInvariants) {
    for (int delaunay = 0; delaunay < 2; ++delaunay) {
        Tri tri = square(delaunay);
        // Along the diagonal (on an edge every time), then along a slanted
        // line and a border, in shuffled order.
        std::vector<std::pair<double, double>> points;
        for (int i = 1; i < 40; ++i) points.push_back({-1 + i / 20.0, -1 + i / 20.0});
        for (int i = 1; i < 40; ++i) points.push_back({-1 + i / 20.0, -0.5 + i / 80.0});
        for (int i = 1; i < 20; ++i) points.push_back({1.0, -1 + i / 10.0});
        std::mt19937 random(3);
        std::shuffle(points.begin(), points.end(), random);
        for (const auto& p : points) {
            Tri::Vertex* v = nullptr;
            ASSERT_EQ(Tri::insertPoint(&tri, p.first, p.second, &v, 39), 1);
        }
        expectValid(tri);
        if (delaunay) expectDelaunay(tri);
        EXPECT_EQ(ovxtest::countVertices(tri), 4 + 39 + 39 + 19);
    }
}

TEST(TriangulationInsertion, CocircularPointsDoNotFlipBackAndForth) {
    Tri tri = square(1);
    // Four corners of a square inside the rectangle: on one circle within
    // twice the precision, so the diagonal stays put.
    for (auto p : {std::make_pair(0.5, 0.0), {0.0, 0.5}, {-0.5, 0.0}, {0.0, -0.5}}) {
        Tri::Vertex* v = nullptr;
        ASSERT_EQ(Tri::insertPoint(&tri, p.first, p.second, &v, 39), 1);
    }
    expectValid(tri);
    expectDelaunay(tri);

    // A regular 64-gon and its centre.
    Tri circle = square(1);
    for (int k = 0; k < 64; ++k) {
        double angle = 2 * kPi * k / 64;
        Tri::Vertex* v = nullptr;
        ASSERT_EQ(Tri::insertPoint(&circle, 0.8 * std::cos(angle), 0.8 * std::sin(angle), &v, 39), 1);
    }
    Tri::Vertex* centre = nullptr;
    ASSERT_EQ(Tri::insertPoint(&circle, 0.0, 0.0, &centre, 39), 1);
    expectValid(circle);
    expectDelaunay(circle);
}

TEST(TriangulationInsertion, RoundingOnACircleDoesNotFlipForEver) {
    // Points of a regular 400-gon are cocircular up to rounding: restoring
    // the empty-circle property after each must finish with the flips it
    // needs, never at the flip limit.
    Tri tri = square(0);
    for (int k = 0; k < 400; ++k) {
        double angle = 2 * kPi * k / 400;
        Tri::Vertex* v = nullptr;
        tri.delaunay = 0;
        ASSERT_EQ(Tri::insertPoint(&tri, 0.9 * std::cos(angle), 0.9 * std::sin(angle), &v, 39), 1);
        tri.delaunay = 1;
        int answer = Tri::restoreDelaunay(&tri, v, 39);
        ASSERT_TRUE(answer == 1 || answer == -4) << k << ": " << answer;
    }
    expectValid(tri);
    expectDelaunay(tri);
}

}  // namespace triangulationinsertion_test
