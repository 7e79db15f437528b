// Covering the rectangle and the elementary operations on the links.
#include "TriangulationChecks.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace triangulationrecords_test {

using mk::Triangulation;
using ovxtest::expectValid;
using Tri = mk::Triangulation;

TEST(TriangulationRecords, CoversTheRectangleWithTwoInsideTriangles) {
    Tri tri;
    ASSERT_EQ(Tri::initBoundingBox(39, &tri, -2.0, -1.0, 3.0, 4.0), 1);
    expectValid(tri);
    EXPECT_EQ(ovxtest::countTriangles(tri), 2);
    EXPECT_EQ(ovxtest::countVertices(tri), 4);
    EXPECT_EQ(Tri::countEdges(&tri), 5);
    EXPECT_EQ(tri.xmin, -2.0);
    EXPECT_EQ(tri.ymin, -1.0);
    EXPECT_EQ(tri.xmax, 3.0);
    EXPECT_EQ(tri.ymax, 4.0);

    // Newest first: T1 (below the diagonal) then T0; both share the diagonal,
    // which runs from (xmin, ymin) to (xmax, ymax).
    Tri::Triangle* t1 = tri.triangles;
    Tri::Triangle* t0 = t1->next;
    EXPECT_EQ(t1->flags, 0x30);
    EXPECT_EQ(t0->flags, 0x30);
    Tri::Edge* diagonal = t1->edge;
    ASSERT_EQ(diagonal, t0->edge);
    EXPECT_EQ(diagonal->origin->x, -2.0);
    EXPECT_EQ(diagonal->origin->y, -1.0);
    EXPECT_EQ(diagonal->destination->x, 3.0);
    EXPECT_EQ(diagonal->destination->y, 4.0);
    EXPECT_EQ(diagonal->leftFace, t0);
    EXPECT_EQ(diagonal->rightFace, t1);
    EXPECT_EQ(ovxtest::insideArea(tri), 25.0);

    // The cached border edge lacks a triangle; border edges chain around.
    Tri::Edge* border = Tri::getBoundaryEdge(&tri);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(Tri::isOuterBorderEdge(border), 1);
    Tri::Edge* e = border;
    for (int i = 0; i < 4; ++i) e = e->rightPrev;
    EXPECT_EQ(e, border);
}

TEST(TriangulationRecords, RefusesEmptyOrUndefinedRectangles) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double xmin, ymin, xmax, ymax;
    } cases[] = {
        {0.0, 0.0, 1e-13, 1.0},  // equal within 2^-39
        {1.0, 0.0, 0.0, 1.0},    // reversed
        {0.0, 2.0, 1.0, 2.0},
        {nan, 0.0, 1.0, 1.0},
        {0.0, 0.0, inf, 1.0},
    };
    for (const Case& c : cases) {
        Tri tri;
        ASSERT_EQ(Tri::initBoundingBox(39, &tri, -1, -1, 1, 1), 1);
        EXPECT_EQ(Tri::initBoundingBox(39, &tri, c.xmin, c.ymin, c.xmax, c.ymax), 0);
        EXPECT_EQ(tri.triangles, nullptr);
        EXPECT_EQ(tri.edges, nullptr);
        EXPECT_EQ(tri.vertices, nullptr);
    }
}

TEST(TriangulationRecords, FindsEdgesBetweenVertices) {
    Tri tri;
    ASSERT_EQ(Tri::initBoundingBox(39, &tri, 0, 0, 1, 1), 1);
    Tri::Vertex* v3 = tri.vertices;  // (xmin, ymax), newest first
    Tri::Vertex* v2 = v3->next;
    Tri::Vertex* v1 = v2->next;
    Tri::Vertex* v0 = v1->next;
    EXPECT_EQ(Tri::findEdgeBetween(v0, v0), nullptr);
    EXPECT_EQ(Tri::findEdgeBetween(v0, nullptr), nullptr);
    EXPECT_EQ(Tri::findEdgeBetween(v1, v3), nullptr);  // the other diagonal
    Tri::Edge* diagonal = Tri::findEdgeBetween(v2, v0);
    ASSERT_NE(diagonal, nullptr);
    EXPECT_EQ(diagonal, tri.triangles->edge);
    EXPECT_NE(Tri::findEdgeBetween(v0, v1), nullptr);
    EXPECT_NE(Tri::findEdgeBetween(v3, v0), nullptr);
}

TEST(TriangulationRecords, FlippingTwiceRestoresTheTriangles) {
    Tri tri;
    ASSERT_EQ(Tri::initBoundingBox(39, &tri, 0, 0, 1, 1), 1);
    Tri::Edge* diagonal = tri.triangles->edge;
    Tri::Vertex* p0 = diagonal->origin;
    Tri::Vertex* p1 = diagonal->destination;
    ASSERT_EQ(Tri::flipEdge(diagonal), 1);
    expectValid(tri);
    // The other diagonal, (xmin, ymax) to (xmax, ymin) or back.
    EXPECT_NE(diagonal->origin, p0);
    EXPECT_NE(diagonal->origin, p1);
    EXPECT_EQ(std::fabs(diagonal->origin->x - diagonal->destination->x), 1.0);
    ASSERT_EQ(Tri::flipEdge(diagonal), 1);
    expectValid(tri);
    EXPECT_EQ(diagonal->origin, p1);
    EXPECT_EQ(diagonal->destination, p0);

    // A border edge has a missing triangle and cannot flip.
    EXPECT_EQ(Tri::flipEdge(Tri::getBoundaryEdge(&tri)), -1);
    EXPECT_EQ(Tri::flipEdge(nullptr), 0);
}

TEST(TriangulationRecords, SplitsEdgesAndFacesKeepingTheCycles) {
    Tri tri;
    ASSERT_EQ(Tri::initBoundingBox(39, &tri, 0, 0, 2, 2), 1);
    Tri::Edge* diagonal = tri.triangles->edge;
    diagonal->flags = Tri::kPolygonEdge;
    diagonal->index = 7;
    Tri::Triangle* faces[2] = {diagonal->leftFace, diagonal->rightFace};
    Tri::Vertex* apexes[2] = {Tri::startOn(diagonal->leftPrev, Tri::sideOf(diagonal->leftPrev, faces[0])),
                              Tri::startOn(diagonal->rightPrev, Tri::sideOf(diagonal->rightPrev, faces[1]))};
    Tri::Vertex* middle = Tri::splitEdge(diagonal, &tri);
    ASSERT_NE(middle, nullptr);
    Tri::setVertexPosition(middle, 1.0, 1.0);
    // Both triangles are now four-edge cycles; the new piece keeps the flags.
    EXPECT_EQ(Tri::cycleLength(diagonal->leftFace), 4);
    EXPECT_EQ(Tri::cycleLength(diagonal->rightFace), 4);
    Tri::Edge* piece = tri.edges;
    EXPECT_EQ(piece->origin, middle);
    EXPECT_EQ(piece->flags, Tri::kPolygonEdge);
    EXPECT_EQ(piece->index, 7);

    // Joining the middle to the apexes gives four triangles again.
    for (int i = 0; i < 2; ++i) ASSERT_NE(Tri::splitFace(&tri, faces[i], apexes[i], middle), nullptr);
    expectValid(tri);
    EXPECT_EQ(ovxtest::countTriangles(tri), 4);
    EXPECT_EQ(Tri::splitFace(&tri, tri.triangles, middle, middle), nullptr);
}

TEST(TriangulationRecords, MovingKeepsTheRecordsAndClearFreesThem) {
    Tri tri;
    ASSERT_EQ(Tri::initBoundingBox(39, &tri, 0, 0, 1, 1), 1);
    Tri moved(std::move(tri));
    EXPECT_EQ(tri.triangles, nullptr);
    expectValid(moved);
    EXPECT_EQ(Tri::clear(&moved), 1);
    EXPECT_EQ(moved.triangles, nullptr);
    EXPECT_EQ(moved.boundaryEdge, nullptr);
    EXPECT_EQ(moved.xmax, 1.0);  // the rectangle stays
    Tri::reset(&moved);
    EXPECT_EQ(moved.xmax, 0.0);
}

// A triangulation of some thousand records keeps part of them in storage it
// owns apart from the heap: moving, building again in place and copying
// keep every record reachable and sound.
TEST(TriangulationRecords, LargerTriangulationsSurviveMovesRebuildsAndCopies) {
    const double kPi = 3.14159265358979323846;
    const int n = 1500;
    std::vector<std::pair<double, double>> outline;
    for (int k = 0; k < n; ++k)
        outline.push_back({std::cos(2 * kPi * k / n), std::sin(2 * kPi * k / n)});
    const double area = 0.5 * n * std::sin(2 * kPi / n);
    auto build = [&](Tri& tri) {
        ASSERT_EQ(Tri::initBoundingBox(39, &tri, -2, -2, 2, 2), 1);
        ASSERT_EQ(ovxtest::insertOutline(tri, outline), 1);
        ASSERT_EQ(Tri::classifyRegions(&tri), 1);
    };

    Tri tri;
    build(tri);
    const int triangles = ovxtest::countTriangles(tri);
    Tri moved(std::move(tri));
    EXPECT_EQ(tri.triangles, nullptr);
    expectValid(moved);
    EXPECT_NEAR(ovxtest::insideArea(moved), area, 1e-9);

    Tri assigned;
    ASSERT_EQ(Tri::initBoundingBox(39, &assigned, 0, 0, 1, 1), 1);
    assigned = std::move(moved);
    expectValid(assigned);
    EXPECT_EQ(ovxtest::countTriangles(assigned), triangles);

    // Built again in the storage it holds, and once more after a move.
    build(assigned);
    expectValid(assigned);
    EXPECT_EQ(ovxtest::countTriangles(assigned), triangles);
    Tri copy;
    ASSERT_EQ(Tri::copyFrom(&copy, &assigned), 1);
    Tri::clear(&assigned);
    expectValid(copy);
    EXPECT_NEAR(ovxtest::insideArea(copy), area, 1e-9);
    build(tri);
    EXPECT_EQ(ovxtest::countTriangles(tri), triangles);
}

}  // namespace triangulationrecords_test
