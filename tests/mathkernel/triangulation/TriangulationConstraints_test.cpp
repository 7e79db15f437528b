// Constraint edges, even-odd classification, the single-loop test and cuts.
#include "TriangulationChecks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace triangulationconstraints_test {

using ovxtest::expectConstraintPresent;
using ovxtest::expectValid;
using ovxtest::insertOutline;
using ovxtest::insideArea;
using Tri = mk::Triangulation;
using Outline = std::vector<std::pair<double, double>>;

namespace {

constexpr double kPi = 3.14159265358979323846;

Tri square(int delaunay, double half = 1.0) {
    Tri tri;
    tri.delaunay = delaunay;
    EXPECT_EQ(Tri::initBoundingBox(39, &tri, -half, -half, half, half), 1);
    return tri;
}

Outline regularPolygon(int n, int step, double r) {
    Outline points;
    int h = 0;
    for (int i = 0; i < n; ++i) {
        double angle = 2 * kPi * h / n;
        points.push_back({r * std::cos(angle), r * std::sin(angle)});
        h = (h + step) % n;
    }
    return points;
}

int regionAt(const Tri& tri, double x, double y) {
    int out[2] = {-1, -1};
    EXPECT_EQ(Tri::locatePoint(39, &tri, x, y, out), 1);
    return out[0];
}

double polygonArea(const Outline& points) {
    double area = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        const auto& q = points[(i + 1) % points.size()];
        area += p.first * q.second - q.first * p.second;
    }
    return 0.5 * std::fabs(area);
}

}  // namespace

TEST(TriangulationConstraints, EveryConstraintStaysAfterEachInsertion) {
    for (int delaunay = 0; delaunay < 2; ++delaunay) {
        Tri tri = square(delaunay);
        std::mt19937 random(11 + delaunay);
        std::uniform_real_distribution<double> coordinate(-0.95, 0.95);
        std::vector<std::array<double, 4>> segments;
        // Random segments, crossing each other freely.
        for (int i = 0; i < 40; ++i) {
            std::array<double, 4> s = {coordinate(random), coordinate(random), coordinate(random),
                                       coordinate(random)};
            int triple[3] = {2 * i, 2 * i + 1, i};
            ASSERT_EQ(Tri::insertConstraint(&tri, s[0], s[1], s[2], s[3], triple, 39), 1) << i;
            segments.push_back(s);
            expectValid(tri);
            for (const auto& done : segments)
                expectConstraintPresent(tri, done[0], done[1], done[2], done[3]);
            if (HasFailure()) return;
        }
    }
}

// A half disc whose straight side passes through the hub of its arc: with
// the empty-circle flips the hub joins every arc point, so the constraints
// that start at or pass through it turn around a vertex of high degree.
TEST(TriangulationConstraints, ConstraintsThroughAVertexOfVeryHighDegree) {
    Tri tri = square(1);
    const int n = 1500;
    Outline points;
    for (int k = 0; k < n; ++k) {
        double angle = kPi * k / (n - 1);
        points.push_back({0.9 * std::cos(angle), 0.9 * std::sin(angle)});
    }
    points.push_back({0.0, 0.0});
    // The hub first joins the arc's two ends, then the diameter passes it.
    ASSERT_EQ(insertOutline(tri, points), 1);
    ASSERT_EQ(Tri::insertConstraint(&tri, -0.9, 0.0, 0.9, 0.0, nullptr, 39), 1);
    expectValid(tri);
    expectConstraintPresent(tri, -0.9, 0.0, 0.0, 0.0);
    expectConstraintPresent(tri, 0.0, 0.0, 0.9, 0.0);
    ASSERT_EQ(Tri::classifyRegions(&tri), 1);
    EXPECT_NEAR(insideArea(tri), 0.5 * kPi * 0.81, 1e-3);
}

TEST(TriangulationConstraints, ExistingEdgesAndVerticesOnTheWay) {
    Tri tri = square(0);
    // The diagonal already exists: it only gets the flags and the index.
    int triple[3] = {0, 1, 5};
    int edges = Tri::countEdges(&tri);
    ASSERT_EQ(Tri::insertConstraint(&tri, -1, -1, 1, 1, triple, 39), 1);
    EXPECT_EQ(Tri::countEdges(&tri), edges);
    Tri::Edge* diagonal = tri.triangles->edge;
    EXPECT_EQ(diagonal->flags & Tri::kPolygonEdge, Tri::kPolygonEdge);
    EXPECT_EQ(diagonal->index, 5);
    EXPECT_EQ(diagonal->origin->index, 0);
    EXPECT_EQ(diagonal->destination->index, 1);
    // A second stamp does not overwrite.
    int other[3] = {8, 9, 6};
    ASSERT_EQ(Tri::insertConstraint(&tri, -1, -1, 1, 1, other, 39), 1);
    EXPECT_EQ(diagonal->index, 5);

    // Through an existing vertex: split there into two constraint edges.
    Tri::Vertex* middle = nullptr;
    ASSERT_EQ(Tri::insertPoint(&tri, 0.0, 0.5, &middle, 39), 1);
    ASSERT_EQ(Tri::insertConstraint(&tri, -0.5, 0.5, 0.5, 0.5, nullptr, 39), 1);
    expectValid(tri);
    EXPECT_NE(Tri::findEdgeBetween(middle, middle->edge->origin == middle
                                               ? middle->edge->destination
                                               : middle->edge->origin),
              nullptr);
    int pieces = 0;
    for (Tri::Edge* e = tri.edges; e != nullptr; e = e->next)
        if ((e->flags & Tri::kPolygonEdge) && e->origin->y == 0.5 && e->destination->y == 0.5) {
            ++pieces;
            EXPECT_TRUE(e->origin == middle || e->destination == middle);
        }
    EXPECT_EQ(pieces, 2);

    // Degenerate and outside constraints.
    EXPECT_EQ(Tri::insertConstraint(&tri, 0.2, 0.2, 0.2, 0.2, nullptr, 39), -1);
    EXPECT_EQ(Tri::insertConstraint(&tri, 0.2, 0.2, 3.0, 0.2, nullptr, 39), 0);
}

TEST(TriangulationConstraints, CrossingEdgesGetAVertexAtTheCrossing) {
    Tri tri = square(0);
    int first[3] = {0, 1, 0};
    int second[3] = {2, 3, 1};
    ASSERT_EQ(Tri::insertConstraint(&tri, -0.8, -0.2, 0.8, 0.2, first, 39), 1);
    ASSERT_EQ(Tri::insertConstraint(&tri, -0.3, 0.7, 0.3, -0.7, second, 39), 1);
    expectValid(tri);
    Tri::Element element{};
    ASSERT_EQ(Tri::locateElement(0.0, 0.0, &tri, &element, 39), 1);
    ASSERT_EQ(element.kind, 3);
    auto* crossing = static_cast<Tri::Vertex*>(element.element);
    EXPECT_EQ(crossing->index, -1);
    int around = 0;
    for (Tri::Edge* e = tri.edges; e != nullptr; e = e->next)
        if ((e->flags & Tri::kPolygonEdge) && (e->origin == crossing || e->destination == crossing))
            ++around;
    EXPECT_EQ(around, 4);
    expectConstraintPresent(tri, -0.8, -0.2, 0.8, 0.2);
    expectConstraintPresent(tri, -0.3, 0.7, 0.3, -0.7);
}

TEST(TriangulationConstraints, PentagramKeepsOnlyItsPointsInside) {
    for (int delaunay = 0; delaunay < 2; ++delaunay) {
        Tri tri = square(delaunay);
        Outline star = regularPolygon(5, 2, 0.9);
        ASSERT_EQ(insertOutline(tri, star), 1);
        expectValid(tri);
        // A vertex at each of the five crossings.
        EXPECT_EQ(ovxtest::countVertices(tri), 4 + 5 + 5);
        ASSERT_EQ(Tri::classifyRegions(&tri), 1);
        EXPECT_EQ(regionAt(tri, 0.0, 0.0), 0) << "the central pentagon is outside";
        EXPECT_EQ(regionAt(tri, 0.95, 0.95), 0);
        for (int k = 0; k < 5; ++k) {
            double angle = 2 * kPi * k / 5;
            EXPECT_EQ(regionAt(tri, 0.75 * std::cos(angle), 0.75 * std::sin(angle)), 1) << k;
        }
        // Points: the star's area minus its inner pentagon. The inner
        // pentagon's circumradius is r cos(2 pi / 5) / cos(pi / 5).
        double r = 0.9;
        double inner = r * std::cos(2 * kPi / 5) / std::cos(kPi / 5);
        double pentagon = 2.5 * inner * inner * std::sin(2 * kPi / 5);
        double starArea = 5 * 0.5 * r * inner * std::sin(kPi / 5) * 2;
        EXPECT_NEAR(insideArea(tri), starArea - pentagon, 1e-9);
        // A point of the outline is on a boundary edge with its index.
        int out[2];
        ASSERT_EQ(Tri::locatePoint(39, &tri, star[0].first, star[0].second, out), 1);
        EXPECT_EQ(out[0], 3);
        EXPECT_EQ(out[1], 0);
    }
}

TEST(TriangulationConstraints, EvenOddClassification) {
    // A square ring: two nested outlines.
    Tri ring = square(0);
    ASSERT_EQ(insertOutline(ring, {{-0.8, -0.8}, {0.8, -0.8}, {0.8, 0.8}, {-0.8, 0.8}}), 1);
    ASSERT_EQ(insertOutline(ring, {{-0.4, -0.4}, {0.4, -0.4}, {0.4, 0.4}, {-0.4, 0.4}}, 4), 1);
    ASSERT_EQ(Tri::classifyRegions(&ring), 1);
    EXPECT_NEAR(insideArea(ring), 1.6 * 1.6 - 0.8 * 0.8, 1e-12);
    EXPECT_EQ(regionAt(ring, 0.0, 0.0), 0);
    EXPECT_EQ(regionAt(ring, 0.6, 0.0), 1);
    EXPECT_EQ(regionAt(ring, 0.9, 0.0), 0);
    int out[2];
    ASSERT_EQ(Tri::locatePoint(39, &ring, 0.8, 0.1, out), 1);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 1);

    // An outline along the rectangle's border: the triangles next to the
    // border polygon edges are inside.
    Tri border = square(0);
    ASSERT_EQ(insertOutline(border, {{-1, -1}, {1, -1}, {1, 1}, {-1, 0.5}}), 1);
    ASSERT_EQ(Tri::classifyRegions(&border), 1);
    EXPECT_NEAR(insideArea(border), 4.0 - 0.5, 1e-12);
    EXPECT_EQ(regionAt(border, 0.9, -0.9), 1);
    EXPECT_EQ(regionAt(border, -0.9, 0.9), 0);

    // A random simple polygon (a star-shaped one around the origin).
    Tri random = square(1, 2.0);
    std::mt19937 generator(5);
    std::uniform_real_distribution<double> radius(0.3, 1.8);
    Outline points;
    for (int k = 0; k < 200; ++k) {
        double angle = 2 * kPi * k / 200;
        double r = radius(generator);
        points.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    ASSERT_EQ(insertOutline(random, points), 1);
    expectValid(random);
    ASSERT_EQ(Tri::classifyRegions(&random), 1);
    EXPECT_NEAR(insideArea(random), polygonArea(points), 1e-9);
    EXPECT_TRUE(Tri::traceBoundary(&random));
}

TEST(TriangulationConstraints, ForcesEdgesThroughLongThinFans) {
    // Without flips to the empty circle the rectangle's corners collect long
    // fans; forcing a short outline edge through them can turn a diagonal
    // that still crosses it, which has to wait for its neighbours.
    Tri tri = square(0, 2.0);
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> radius(0.2, 1.0);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    Outline points;
    for (int k = 0; k < 1000; ++k) {
        double angle = 2 * kPi * (k + jitter(random)) / 1000;
        double r = radius(random);
        points.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    ASSERT_EQ(insertOutline(tri, points), 1);
    expectValid(tri);
    for (size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        const auto& q = points[(i + 1) % points.size()];
        expectConstraintPresent(tri, p.first, p.second, q.first, q.second);
    }
    ASSERT_EQ(Tri::classifyRegions(&tri), 1);
    EXPECT_NEAR(insideArea(tri), polygonArea(points), 1e-9);
}

// A random simple polygon of 100,000 edges, with and without flips to the
// empty circle: every location walk starts near its point, and a long one
// may take as many steps as there are triangles, so no valid outline is
// refused for the length of a walk.
TEST(TriangulationConstraints, HundredThousandEdgeRandomPolygonInBothModes) {
    constexpr int kEdges = 100000;
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> radius(0.2, 1.0);
    std::uniform_real_distribution<double> jitter(-0.4, 0.4);
    Outline points;
    for (int k = 0; k < kEdges; ++k) {
        double angle = 2 * kPi * (k + jitter(random)) / kEdges;
        double r = radius(random);
        points.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    for (int delaunay : {0, 1}) {
        SCOPED_TRACE(delaunay);
        Tri tri = square(delaunay, 2.0);
        ASSERT_EQ(insertOutline(tri, points), 1);
        expectValid(tri);
        ASSERT_EQ(Tri::classifyRegions(&tri), 1);
        EXPECT_NEAR(insideArea(tri), polygonArea(points), 1e-9);
        EXPECT_TRUE(Tri::traceBoundary(&tri));
        EXPECT_EQ(regionAt(tri, 0.0, 0.0), 1);
        EXPECT_EQ(regionAt(tri, 1.5, 1.5), 0);
        EXPECT_EQ(regionAt(tri, points[777].first, points[777].second), 3);
    }
}

TEST(TriangulationConstraints, TracesOnlyASingleLoop) {
    Tri one = square(0);
    ASSERT_EQ(insertOutline(one, {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}), 1);
    EXPECT_TRUE(Tri::traceBoundary(&one));

    Tri two = square(0);
    ASSERT_EQ(insertOutline(two, {{-0.9, -0.9}, {-0.1, -0.9}, {-0.1, -0.1}}), 1);
    ASSERT_EQ(insertOutline(two, {{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}}, 3), 1);
    EXPECT_FALSE(Tri::traceBoundary(&two));

    // Two triangles meeting at one vertex: four polygon edges there.
    Tri bowTie = square(0);
    ASSERT_EQ(insertOutline(bowTie, {{0, 0}, {0.8, 0.3}, {0.8, -0.3}}), 1);
    ASSERT_EQ(insertOutline(bowTie, {{0, 0}, {-0.8, 0.3}, {-0.8, -0.3}}, 3), 1);
    EXPECT_FALSE(Tri::traceBoundary(&bowTie));

    Tri none = square(0);
    EXPECT_FALSE(Tri::traceBoundary(&none));
}

TEST(TriangulationCuts, HalfPlaneKeepsThePositiveSide) {
    struct Case {
        double a, b, c;
        double keptArea;
        double insideX, insideY, outsideX, outsideY;
    } cases[] = {
        {1, 0, 0, 2.0, 0.5, 0.3, -0.5, 0.3},          // x > 0
        {0, -1, 0.5, 3.0, 0.0, 0.0, 0.0, 0.9},        // y < 0.5
        {1, 1, 0, 2.0, 0.5, 0.5, -0.5, -0.5},         // x + y > 0
        {-1, 2, -1, 1.0, -0.9, 0.9, 0.0, 0.0},        // 2y - x > 1
        {0, 0, 1, 4.0, 0.1, 0.1, 5.0, 5.0},           // everything
        {0, 0, -1, 0.0, 5.0, 5.0, 0.1, 0.1},          // nothing
        {1, 0, 3, 4.0, 0.1, 0.1, 5.0, 5.0},           // line misses, kept side
        {1, 0, -3, 0.0, 5.0, 5.0, 0.1, 0.1},          // line misses, removed side
    };
    for (const Case& c : cases) {
        Tri tri = square(0);
        ASSERT_EQ(Tri::cutByLineEquation(39, &tri, c.a, c.b, c.c, nullptr), 1);
        expectValid(tri);
        EXPECT_NEAR(insideArea(tri), c.keptArea, 1e-12) << c.a << " " << c.b << " " << c.c;
        if (c.keptArea > 0) {
            EXPECT_EQ(regionAt(tri, c.insideX, c.insideY), 1);
        }
        EXPECT_EQ(regionAt(tri, c.outsideX, c.outsideY), 0);
        double form[3] = {c.a, c.b, c.c};
        Tri same = square(0);
        ASSERT_EQ(Tri::cutByHalfPlane(39, &same, form), 1);
        EXPECT_NEAR(insideArea(same), c.keptArea, 1e-12);
    }
    Tri tri = square(0);
    EXPECT_EQ(Tri::cutByLineEquation(39, &tri, 0, 0, 0, nullptr), 0);
}

TEST(TriangulationCuts, TwoLinesKeepWhereBothFormsAgree) {
    // x > 0 and y > 0, or x < 0 and y < 0: two opposite quadrants.
    Tri tri = square(0);
    double first[3] = {1, 0, 0};
    double second[3] = {0, 1, 0};
    ASSERT_EQ(Tri::cutByFace(&tri, first, second, 39), 1);
    expectValid(tri);
    EXPECT_NEAR(insideArea(tri), 2.0, 1e-12);
    EXPECT_EQ(regionAt(tri, 0.5, 0.5), 1);
    EXPECT_EQ(regionAt(tri, -0.5, -0.5), 1);
    EXPECT_EQ(regionAt(tri, 0.5, -0.5), 0);
    EXPECT_EQ(regionAt(tri, -0.5, 0.5), 0);

    // A sector: the wedge between two lines through (0.2, 0.1).
    Tri sector = square(0);
    ASSERT_EQ(Tri::cutByTwoLineEquations(&sector, 1, -1, -0.1, 1, 1, -0.3, 39), 1);
    expectValid(sector);
    EXPECT_EQ(regionAt(sector, 0.9, 0.1), 1);
    EXPECT_EQ(regionAt(sector, -0.9, 0.1), 1);
    EXPECT_EQ(regionAt(sector, 0.2, 0.9), 0);
    EXPECT_EQ(regionAt(sector, 0.2, -0.9), 0);
}

TEST(TriangulationCuts, CutsMarkTheirEdgesAndRetirePolygonEdges) {
    Tri tri = square(0);
    ASSERT_EQ(insertOutline(tri, {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}), 1);
    ASSERT_EQ(Tri::classifyRegions(&tri), 1);
    // A trace leaves no mark that would stop the cut's fill.
    ASSERT_TRUE(Tri::traceBoundary(&tri));
    int triple[3] = {10, 11, 12};
    // Kind 0 keeps the left of the upward line x = 0.
    ASSERT_EQ(Tri::cutByLine(&tri, 0, -2, 0, 2, 0, triple, 39), 1);
    expectValid(tri);
    EXPECT_NEAR(insideArea(tri), 0.5, 1e-12);
    int hidden = 0, retired = 0, kept = 0;
    for (Tri::Edge* e = tri.edges; e != nullptr; e = e->next) {
        if (e->flags & Tri::kCutEdgeHidden) {
            ++hidden;
            EXPECT_EQ(e->index, 12);
            EXPECT_EQ(e->origin->x, 0.0);
        }
        if (e->flags & Tri::kRemovedPolygonEdge) {
            ++retired;
            EXPECT_GE(std::min(e->origin->x, e->destination->x), 0.0);
        }
        if (e->flags & Tri::kPolygonEdge) ++kept;
        EXPECT_EQ(e->flags & (Tri::kEdgeVisited | Tri::kEdgeCrossing | Tri::kEdgeQueued), 0);
    }
    EXPECT_GE(hidden, 1);
    EXPECT_EQ(retired, 3);  // the right side and the right halves of two sides
    EXPECT_EQ(kept, 3);
    // Removed by a kind 0 cut: bit 5 is cleared, bit 4 stays.
    EXPECT_EQ(regionAt(tri, 0.25, 0.0), 0);
    EXPECT_EQ(regionAt(tri, -0.25, 0.0), 1);

    // Kind 1 marks with bit 2; identical points are refused.
    Tri other = square(0);
    ASSERT_EQ(Tri::cutByLine(&other, -2, 0.25, 2, 0.25, 1, nullptr, 39), 1);
    bool marked = false;
    for (Tri::Edge* e = other.edges; e != nullptr; e = e->next)
        marked = marked || (e->flags & Tri::kCutEdgeBoundary);
    EXPECT_TRUE(marked);
    EXPECT_NEAR(insideArea(other), 2 * 0.75, 1e-12);  // the left of the line: above it
    EXPECT_EQ(Tri::cutByLine(&other, 0.1, 0.1, 0.1, 0.1, 1, nullptr, 39), 0);
    EXPECT_EQ(Tri::cutByLine(&other, 0.1, 0.1, 0.2, 0.1, 2, nullptr, 39), 0);
}

TEST(TriangulationConstraints, CapsAnswerCodesAndKeepTheStructure) {
    // Two rows of points with Delaunay triangulation between them: a
    // constraint along the middle crosses far more than 512 edges.
    Tri rows = square(1);
    for (int i = 0; i < 400; ++i) {
        double x = -0.95 + 1.9 * i / 399.0;
        Tri::Vertex* v = nullptr;
        ASSERT_EQ(Tri::insertPoint(&rows, x, 0.01, &v, 39), 1);
        ASSERT_EQ(Tri::insertPoint(&rows, x + 0.5 / 399.0, -0.01, &v, 39), 1);
    }
    int answer = Tri::insertConstraint(&rows, -0.99, 0.0, 0.99, 0.0, nullptr, 39);
    EXPECT_EQ(answer, -3);  // the crossing walk stops at its cap
    expectValid(rows);

    // A constraint through 300 vertices on its line splits once per vertex,
    // deeper than allowed.
    Tri deep = square(1);
    for (int i = 0; i < 300; ++i) {
        Tri::Vertex* v = nullptr;
        ASSERT_EQ(Tri::insertPoint(&deep, -0.9 + 1.8 * i / 299.0, 0.0, &v, 39), 1);
    }
    EXPECT_EQ(Tri::insertConstraint(&deep, -0.95, 0.0, 0.95, 0.0, nullptr, 39), -999);
    expectValid(deep);
}

TEST(TriangulationCuts, UndefinedOrHugeNumbersLeaveAValidTriangulation) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {nan, inf, -inf, 1e300, -1e-300, 0.0};
    for (double v : values) {
        Tri tri = square(1);
        ASSERT_EQ(insertOutline(tri, {{-0.5, -0.5}, {0.5, -0.5}, {0.0, 0.5}}), 1);
        int out[2];
        EXPECT_GE(Tri::locatePoint(39, &tri, v, 0.1, out), 0);
        EXPECT_LE(Tri::insertConstraint(&tri, v, 0.2, 0.3, v, nullptr, 39), 1);
        EXPECT_LE(Tri::cutByLineEquation(39, &tri, v, 1.0, 0.1, nullptr), 1);
        EXPECT_LE(Tri::cutByLineEquation(39, &tri, 1.0, 0.5, v, nullptr), 1);
        EXPECT_LE(Tri::cutByTwoLineEquations(&tri, v, v, 1.0, 1.0, -1.0, v, 39), 1);
        EXPECT_LE(Tri::classifyRegions(&tri), 1);
        expectValid(tri);
    }
}

// Sequences found by fuzzing in which a cut answering -2 (or -5), or a
// constraint answering -1, split a constrained edge at a point within the
// tolerance of another edge but on its far side or in line with a corner,
// leaving a flat or turned triangle; in the last one the point where the
// second line of a face cut crossed the first cut lay within the tolerance
// of a nearly parallel edge beside it, which was split instead, leaving a
// flat triangle against the cut. Some of these cuts now succeed: the point
// splits the crossed edge itself. Every operation gives the answer listed
// and leaves a valid triangulation.
TEST(TriangulationCuts, FailingCutsAndConstraintsLeaveAValidTriangulation) {
    enum Kind { Point, Constraint, HalfPlane, Face, Classify };
    struct Operation {
        Kind kind;
        double v[6];
        int answer;
    };
    const double huge = 1.7976931348623157e+308;
    const std::vector<std::vector<Operation>> cases = {
        // Constrain the diagonal, cut, insert a point on the diagonal, cut along x = 0.
        {{Constraint, {-0.25, -0.25, 0.75, 0.75}, 1},
         {HalfPlane, {0.50000000000001499, 0.50000000000001499, 0.094117647070776467}, 1},
         {Point, {-0.093749999999984998, -0.093749999999994005}, 1},
         {HalfPlane, {-0.24999999999998501, 0.0, 0.0}, 1}},
        {{HalfPlane, {1.2700000000000001e+302, 0.50000000000001499, 0.31250000000001499}, 1},
         {HalfPlane, {0.34375000000001499, 0.500000000000003, 0.50000000000001499}, 1},
         {HalfPlane, {0.50000000000001499, 0.50000000000001499, 0.62500000000001499}, 1},
         {HalfPlane, {0.50000000000001499, 0.53125000000001499, huge}, 1},
         {Classify, {}, 1},
         {HalfPlane, {4.9406564584124654e-324, 0.125, 0.50000000000001499}, 1},
         {HalfPlane, {0.50000000000001499, 1.000000000127, 0.50000000000001499}, -2},
         {Face, {0.531250000000002, huge, huge, 0.53125000000000699, -0.24999999999999301, 1e-13}, 1}},
        {{Constraint, {0.50000000000001499, 0.5, 0.50000000000001499, 0.50000000000001499}, -1},
         {HalfPlane, {-0.18749999999998501, -2.1778744792866363e+304, 0.500000000000005}, 1},
         {Point, {0.218750000000001, 0.50000000000001499}, 1},
         {HalfPlane, {-0.18749999999998501, -34100211902.010105, 0.50000000000001499}, 1},
         {Classify, {}, 1},
         {HalfPlane, {0.500000000000001, 0.50000000000000899, 0.500000000000001}, 1},
         {Point, {0.500000000000001, 0.500000000000001}, 1},
         {HalfPlane, {0.50000000000001499, -0.093749999999984998, 0.0}, -2}},
        {{Point, {0.5, -3.1424950916958483e+178}, -1},
         {Point, {3.4000000000000003e+301, 1.2700000000000001e+302}, -1},
         {HalfPlane, {0.50000000000001499, 1.0000000000000001e+300, 0.59375000000000799}, 1},
         {HalfPlane, {1.000000000127, 0.50000000000001499, 0.500000000000002}, -2},
         {HalfPlane, {-1.2800000000000001e+302, 0.0, 0.0}, 1}},
        {{HalfPlane, {0.53125000000000699, 0.53125000000000699, -1.8e-299}, 1},
         {HalfPlane, {0.26666666664826666, 0.26666666665066668, -5.9999999999999997e-299}, -2},
         {Constraint, {0.062500000000007994, 0.062500000000007994, 0.062500000000007994, 0.062500000000007994}, -1},
         {Point, {-1.4397089417083165e-238, 5.9763868969899879e-299}, 1},
         {Point, {0.500000000000005, 0.50000000000001499}, 1},
         {HalfPlane, {0.50000000000001499, 0.12500000000001499, 0.50000000000001499}, 1},
         {Constraint, {0.0, 0.0, 0.0, 0.0}, -1}},
        {{HalfPlane, {0.53125000000000699, 0.53125000000000699, 1.5000000000000002e-14}, 1},
         {HalfPlane, {0.37500000000001499, 0.37500000000001499, 0.37500000000001499}, 1},
         {Constraint, {-0.093749999999993006, -1.704240339834961e+289, 0.37500000000001499, 0.031250000000015002}, -1},
         {Face, {0.015686274507858824, 0.015686274511733333, 1.27e-298, 0.50000000000001499, 0.50000000000001499,
                 0.50000000000001499},
          -2}},
        {{HalfPlane, {0.53125000000000699, 0.53125000000000799, -1.8e-299}, 1},
         {HalfPlane, {0.26666666664826666, 0.26666666665066668, -4.0000000000000001e-300}, -2},
         {Classify, {}, 1},
         {Face, {-1.8e-299, 4.9406564584124654e-324, 0.23137254900572549, 0.26666666664986666, -0.187499999999996,
                 0.062500000000007994},
          1}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        Tri tri;
        tri.delaunay = 1;
        ASSERT_EQ(Tri::initBoundingBox(39, &tri, -0.5, -0.5, 1.5, 1.5), 1);
        for (std::size_t i = 0; i < cases[c].size(); ++i) {
            const Operation& op = cases[c][i];
            SCOPED_TRACE(testing::Message() << "case " << c << ", operation " << i);
            int answer = 1;
            Tri::Vertex* vertex = nullptr;
            switch (op.kind) {
            case Point:
                answer = Tri::insertPoint(&tri, op.v[0], op.v[1], &vertex, 39);
                break;
            case Constraint:
                answer = Tri::insertConstraint(&tri, op.v[0], op.v[1], op.v[2], op.v[3], nullptr, 39);
                break;
            case HalfPlane:
                answer = Tri::cutByHalfPlane(39, &tri, op.v);
                break;
            case Face:
                answer = Tri::cutByFace(&tri, op.v, op.v + 3, 39);
                break;
            case Classify:
                answer = Tri::classifyRegions(&tri);
                break;
            }
            EXPECT_EQ(answer, op.answer);
            expectValid(tri);
        }
    }
}

// A point within rounding of a constrained edge, but beyond the tolerance
// as seen from the edge's near end, is located inside a triangle beside the
// edge: it splits the edge instead of leaving a flat triangle against it.
TEST(TriangulationConstraints, PointFlatAgainstAnEdgeSplitsTheEdge) {
    for (int delaunay = 0; delaunay < 2; ++delaunay) {
        Tri tri;
        tri.delaunay = delaunay;
        ASSERT_EQ(Tri::initBoundingBox(39, &tri, -0.5, -0.5, 1.5, 1.5), 1);
        const double ax = 0.47058823529409549, ay = -0.47058823529174254;
        const double bx = -1.9073475411317959e-07, by = 1.9073475410191776e-07;
        ASSERT_EQ(Tri::insertConstraint(&tri, ax, ay, bx, by, nullptr, 39), 1);
        Tri::Vertex* vertex = nullptr;
        EXPECT_EQ(Tri::insertPoint(&tri, 0.0, 0.0, &vertex, 39), 1);
        expectValid(tri);
        expectConstraintPresent(tri, ax, ay, bx, by);
    }
}

// A vertex at the origin beside a nearly vertical cut at x = -1.8e-7, then a
// line through the origin: it meets the first cut 4e-7 from the vertex, and
// from that crossing it runs to the vertex and on within rounding of it. The
// line passes through the vertex instead of crossing the edge beside it,
// whose flip would leave a triangle flat up to rounding. As a face cut or
// as two half-plane cuts, in both modes, the cuts succeed and every triangle
// stays counterclockwise.
TEST(TriangulationCuts, ALineWithinRoundingOfAVertexPassesThroughIt) {
    const double first[3] = {2752510.543252379, -0.093749999999996, 0.500000000000004};
    const double second[3] = {0.531250000000015, -0.249999999999992, 0.0};
    for (int delaunay = 0; delaunay < 2; ++delaunay)
        for (bool face : {true, false}) {
            SCOPED_TRACE(testing::Message() << "delaunay " << delaunay << (face ? ", face" : ", half-planes"));
            Tri tri;
            tri.delaunay = delaunay;
            ASSERT_EQ(Tri::initBoundingBox(39, &tri, -0.5, -0.5, 1.5, 1.5), 1);
            Tri::Vertex* vertex = nullptr;
            ASSERT_EQ(Tri::insertPoint(&tri, -1.28e-298, -0.0, &vertex, 39), 1);
            if (face) {
                EXPECT_EQ(Tri::cutByFace(&tri, first, second, 39), 1);
            } else {
                EXPECT_EQ(Tri::cutByHalfPlane(39, &tri, first), 1);
                EXPECT_EQ(Tri::cutByHalfPlane(39, &tri, second), 1);
            }
            expectValid(tri);
        }
}

}  // namespace triangulationconstraints_test
