// Visits of the inside triangles and of the boundary edges, and copies.
#include "TriangulationChecks.h"

#include <cmath>
#include <vector>

namespace triangulationvisits_test {

using ovxtest::expectValid;
using ovxtest::insertOutline;
using Tri = mk::Triangulation;

namespace {

// Holds plain values instead of the record's address, so two visits can be compared after both
// have ended and even after the triangulation has changed. The corners lie in points as x, y
// pairs, so corner i starts at points[2 * i].
struct Recorded {
    int kind;
    double points[6];
    int vertexIndex[3];
    int edgeIndex[3];
    int edgeState[3];
    int chart;
};

// Appends in the order of the calls, so comparing two recorders compares the visiting order too.
// Nothing clears the list, so each visit to be compared needs a recorder of its own.
class Recorder : public mk::TriangleProcessor {
public:
    std::vector<Recorded> records;
    void process(const mk::TriangleRecord* record, int chart) override {
        Recorded r;
        r.kind = record->kind;
        for (int i = 0; i < 6; ++i) r.points[i] = record->points[i];
        for (int i = 0; i < 3; ++i) {
            r.vertexIndex[i] = record->vertexIndex[i];
            r.edgeIndex[i] = record->edgeIndex[i];
            r.edgeState[i] = record->edgeState[i];
        }
        r.chart = chart;
        records.push_back(r);
    }
};

// Exact comparison without tolerance: the same triangles in another order, or starting at another
// corner, count as different. The size test comes first because the loop indexes b by the length
// of a.
bool sameRecords(const std::vector<Recorded>& a, const std::vector<Recorded>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].kind != b[k].kind || a[k].chart != b[k].chart) return false;
        for (int i = 0; i < 6; ++i)
            if (a[k].points[i] != b[k].points[i]) return false;
        for (int i = 0; i < 3; ++i)
            if (a[k].vertexIndex[i] != b[k].vertexIndex[i] || a[k].edgeIndex[i] != b[k].edgeIndex[i] ||
                a[k].edgeState[i] != b[k].edgeState[i])
                return false;
    }
    return true;
}

// Collects the boundary edges in the order the chain walk hands them over. The lambda captures
// nothing, so the vector reaches it through the user pointer, and it returns true to keep the walk
// going. The walk's own count must agree with the number of edges received.
std::vector<mk::SegmentRecord> chains(Tri& tri) {
    std::vector<mk::SegmentRecord> edges;
    int count = Tri::forEachBoundaryEdgeInChains(
        &edges,
        [](const mk::SegmentRecord* record, void* user) {
            static_cast<std::vector<mk::SegmentRecord>*>(user)->push_back(*record);
            return true;
        },
        &tri);
    EXPECT_EQ(count, static_cast<int>(edges.size()));
    return edges;
}

// Tries all four pairings of ends, so neighbours in a chain match whichever way each edge runs.
// Coordinates are compared exactly.
bool shareAnEnd(const mk::SegmentRecord& a, const mk::SegmentRecord& b) {
    auto same = [](const double* p, const double* q) { return p[0] == q[0] && p[1] == q[1]; };
    return same(a.origin, b.origin) || same(a.origin, b.destination) ||
           same(a.destination, b.origin) || same(a.destination, b.destination);
}

// Only length accumulates over the calls; kind and chart keep the values of the last one. The
// initial chart of -1 differs from the chart the test passes, so a processor that was not called
// is noticed.
class LengthSum : public mk::SegmentProcessor {
public:
    double length = 0.0;
    int kind = 0, chart = -1;
    void process(int k, const double* p0, const double* p1, int c) override {
        kind = k;
        chart = c;
        length += std::hypot(p1[0] - p0[0], p1[1] - p0[1]);
    }
};

}  // namespace

TEST(TriangulationVisits, FreshRectangleHandsTwoRecords) {
    Tri tri;
    ASSERT_EQ(Tri::initBoundingBox(39, &tri, 0, 0, 2, 1), 1);
    Recorder recorder;
    Tri::forEachTriangle(&recorder, &tri, 2);
    ASSERT_EQ(recorder.records.size(), 2u);
    double area = 0.0;
    for (const Recorded& r : recorder.records) {
        EXPECT_EQ(r.kind, 2);
        EXPECT_EQ(r.chart, 2);
        int border = 0, diagonal = 0;
        for (int i = 0; i < 3; ++i) {
            // No outline was inserted, so neither the corners nor the edges of the bare rectangle
            // have an index to report.
            EXPECT_EQ(r.vertexIndex[i], -1);
            EXPECT_EQ(r.edgeIndex[i], -1);
            // State 3 marks an edge on the rectangle's border and 0 the diagonal between the two
            // triangles; each triangle has two of the first and one of the second.
            if (r.edgeState[i] == 3) ++border;
            if (r.edgeState[i] == 0) {
                ++diagonal;
                // Slot i joins corners i and i + 1: the diagonal's ends.
                const double* p = r.points + 2 * i;
                const double* q = r.points + 2 * ((i + 1) % 3);
                // The diagonal of the 2 by 1 rectangle spans 2 in x and 1 in y, whichever of the
                // two diagonals was chosen, so the sum is 3.
                EXPECT_EQ(std::fabs(p[0] - q[0]) + std::fabs(p[1] - q[1]), 3.0);
            }
        }
        EXPECT_EQ(border, 2);
        EXPECT_EQ(diagonal, 1);
        // Corners run clockwise.
        const double* p = r.points;
        // The cross product is negative for clockwise corners, and the subtraction turns it into a
        // positive area. For (0,0), (0,1), (2,0) it is 0 * 0 - 1 * 2 = -2, which adds 1. A
        // triangle running the other way would lower the sum below 2.
        area -= 0.5 * ((p[2] - p[0]) * (p[5] - p[1]) - (p[3] - p[1]) * (p[4] - p[0]));
    }
    EXPECT_DOUBLE_EQ(area, 2.0);

    EXPECT_EQ(Tri::forEachTriangleRecord(&tri, nullptr, nullptr), -1);
    int seen = 0;
    // Returning false ends the visit, and the triangle at which it ended is still counted: 1 of
    // the 2.
    EXPECT_EQ(Tri::forEachTriangleRecord(
                  &tri, [](const mk::TriangleRecord*, void* user) { ++*static_cast<int*>(user); return false; },
                  &seen),
              1);
    EXPECT_EQ(seen, 1);
}

TEST(TriangulationVisits, PolygonRecordsCarryIndicesAndStates) {
    Tri tri;
    ASSERT_EQ(Tri::initBoundingBox(39, &tri, -1, -1, 1, 1), 1);
    ASSERT_EQ(insertOutline(tri, {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}), 1);
    ASSERT_EQ(Tri::classifyRegions(&tri), 1);
    Recorder recorder;
    Tri::forEachTriangle(&recorder, &tri, 0);
    // Only the two triangles of the square are handed over; those between the square and the
    // rectangle lie outside.
    ASSERT_EQ(recorder.records.size(), 2u);
    for (const Recorded& r : recorder.records) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(r.vertexIndex[i], 0);
            EXPECT_LE(r.vertexIndex[i], 3);
            const double* p = r.points + 2 * i;
            const double* q = r.points + 2 * ((i + 1) % 3);
            // The square is parallel to the axes, so its sides keep x or y constant while its
            // diagonal changes both.
            bool side = p[0] == q[0] || p[1] == q[1];
            EXPECT_EQ(r.edgeState[i], side ? 1 : 0);
            if (side) {
                // Edge k of the outline runs from vertex k to vertex k + 1.
                int a = r.vertexIndex[i], b = r.vertexIndex[(i + 1) % 3];
                // A triangle may run along a side against the outline, so the start of the side is
                // whichever corner comes first in outline order. Corners 1 then 0 give edge 0, and
                // 0 then 3 give edge 3; the modulo covers the closing edge from 3 to 0.
                int expected = (b == (a + 1) % 4) ? a : b;
                EXPECT_EQ(r.edgeIndex[i], expected);
            } else {
                EXPECT_EQ(r.edgeIndex[i], -1);
            }
        }
    }

    // The boundary in list order, then through a segment processor.
    LengthSum sum;
    mk::SegmentProcessorTarget target{&sum, 2};
    EXPECT_EQ(Tri::forEachBoundaryEdge(Tri::segmentToProcessor, &tri, &target), 4);
    EXPECT_DOUBLE_EQ(sum.length, 4.0);
    EXPECT_EQ(sum.kind, 2);
    EXPECT_EQ(sum.chart, 2);
    EXPECT_EQ(Tri::forEachBoundaryEdge(nullptr, &tri, nullptr), -1);
    int calls = 0;
    // The callback returns false on its second call, and that edge is included in the answer.
    EXPECT_EQ(Tri::forEachBoundaryEdge(
                  [](const mk::SegmentRecord*, void* user) { return ++*static_cast<int*>(user) < 2; },
                  &tri, &calls),
              2);
    EXPECT_FALSE(Tri::segmentToProcessor(nullptr, &target));
}

// The hub of a fan outline joins every point of its arc: turning around it
// takes more steps than any cap meant for broken links.
TEST(TriangulationVisits, ChainsTurnAroundAVertexOfVeryHighDegree) {
    Tri fan;
    // Three points of the arc have a circumcircle centred on the hub, so no triangle among them is
    // Delaunay. That is what makes the hub join every arc point.
    fan.delaunay = 1;
    ASSERT_EQ(Tri::initBoundingBox(39, &fan, -1, -1, 1, 1), 1);
    const int n = 1500;
    std::vector<std::pair<double, double>> points{{0.0, 0.0}};
    for (int k = 0; k < n; ++k) {
        // Dividing by n - 1 makes the arc span the full half circle, with the hub between its two
        // ends.
        double angle = 3.14159265358979323846 * k / (n - 1);
        points.push_back({0.9 * std::cos(angle), 0.9 * std::sin(angle)});
    }
    ASSERT_EQ(insertOutline(fan, points), 1);
    ASSERT_EQ(Tri::classifyRegions(&fan), 1);
    int hubDegree = 0;
    for (Tri::Edge* e = fan.edges; e != nullptr; e = e->next)
        if ((e->origin->x == 0.0 && e->origin->y == 0.0) ||
            (e->destination->x == 0.0 && e->destination->y == 0.0))
            ++hubDegree;
    // Guards the setup: with a hub of low degree the chain walk below would pass without testing
    // the long turn.
    ASSERT_GT(hubDegree, 1000);
    std::vector<mk::SegmentRecord> edges = chains(fan);
    // The outline has the hub and n arc points, hence n + 1 edges; the other spokes are inside and
    // not part of the boundary.
    ASSERT_EQ(edges.size(), static_cast<size_t>(n + 1));
    for (size_t i = 1; i < edges.size(); ++i) EXPECT_TRUE(shareAnEnd(edges[i - 1], edges[i])) << i;
    expectValid(fan);
}

TEST(TriangulationVisits, ChainsRunAroundEachOutline) {
    Tri tri;
    ASSERT_EQ(Tri::initBoundingBox(39, &tri, -1, -1, 1, 1), 1);
    ASSERT_EQ(insertOutline(tri, {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}), 1);
    ASSERT_EQ(Tri::classifyRegions(&tri), 1);
    std::vector<mk::SegmentRecord> square = chains(tri);
    ASSERT_EQ(square.size(), 4u);
    for (size_t i = 1; i < square.size(); ++i) EXPECT_TRUE(shareAnEnd(square[i - 1], square[i])) << i;

    // Two separate outlines: each one's edges come together.
    Tri two;
    ASSERT_EQ(Tri::initBoundingBox(39, &two, -1, -1, 1, 1), 1);
    ASSERT_EQ(insertOutline(two, {{-0.9, -0.9}, {-0.1, -0.9}, {-0.1, -0.1}, {-0.9, -0.1}}), 1);
    // The last argument starts this outline's indices at 4, so the square owns edges 0 to 3 and
    // the triangle 4 to 6.
    ASSERT_EQ(insertOutline(two, {{0.1, 0.1}, {0.9, 0.1}, {0.5, 0.9}}, 4), 1);
    ASSERT_EQ(Tri::classifyRegions(&two), 1);
    std::vector<mk::SegmentRecord> edges = chains(two);
    ASSERT_EQ(edges.size(), 7u);
    int switches = 0;
    for (size_t i = 1; i < edges.size(); ++i) {
        bool firstOutline = edges[i].edgeIndex < 4;
        bool previousFirst = edges[i - 1].edgeIndex < 4;
        // Neighbours need a common end only within one outline. Exactly one change means both
        // outlines are contiguous: an order such as 0, 4, 1 would already count two.
        if (firstOutline != previousFirst) ++switches;
        else EXPECT_TRUE(shareAnEnd(edges[i - 1], edges[i])) << i;
    }
    EXPECT_EQ(switches, 1);
    // The walk leaves no marks behind.
    for (Tri::Edge* e = two.edges; e != nullptr; e = e->next) EXPECT_EQ(e->flags & Tri::kEdgeVisited, 0);

    // A long outline does not deepen the call stack.
    Tri many;
    ASSERT_EQ(Tri::initBoundingBox(39, &many, -1, -1, 1, 1), 1);
    std::vector<std::pair<double, double>> points;
    for (int k = 0; k < 3000; ++k) {
        // Dividing by the full number of points keeps the last one from repeating the first.
        double angle = 2 * 3.14159265358979323846 * k / 3000;
        points.push_back({0.9 * std::cos(angle), 0.9 * std::sin(angle)});
    }
    ASSERT_EQ(insertOutline(many, points), 1);
    ASSERT_EQ(Tri::classifyRegions(&many), 1);
    EXPECT_EQ(chains(many).size(), 3000u);
    EXPECT_EQ(Tri::forEachBoundaryEdgeInChains(nullptr, nullptr, &many), -1);
}

TEST(TriangulationVisits, CopyVisitsTheSameTrianglesInTheSameOrder) {
    Tri source;
    source.delaunay = 1;
    ASSERT_EQ(Tri::initBoundingBox(39, &source, -1, -1, 1, 1), 1);
    std::vector<std::pair<double, double>> star;
    for (int k = 0; k < 7; ++k) {
        // Stepping by 3 modulo 7 visits 0, 3, 6, 2, 5, 1, 4, a star whose outline crosses itself.
        double angle = 2 * 3.14159265358979323846 * (3 * k % 7) / 7;
        star.push_back({0.8 * std::cos(angle), 0.8 * std::sin(angle)});
    }
    ASSERT_EQ(insertOutline(source, star), 1);
    ASSERT_EQ(Tri::classifyRegions(&source), 1);
    ASSERT_EQ(Tri::cutByLineEquation(39, &source, 1, 0.3, 0.2, nullptr), 1);

    Tri copy;
    // The target already holds another rectangle, and its delaunay flag is not set, so the checks
    // below show that copyFrom replaces both.
    ASSERT_EQ(Tri::initBoundingBox(39, &copy, 5, 5, 6, 6), 1);
    ASSERT_EQ(Tri::copyFrom(&copy, &source), 1);
    expectValid(copy);
    EXPECT_EQ(copy.delaunay, 1);
    EXPECT_EQ(copy.xmin, -1.0);
    EXPECT_EQ(copy.ymax, 1.0);
    Recorder fromSource, fromCopy;
    Tri::forEachTriangle(&fromSource, &source, 1);
    Tri::forEachTriangle(&fromCopy, &copy, 1);
    ASSERT_FALSE(fromSource.records.empty());
    EXPECT_TRUE(sameRecords(fromSource.records, fromCopy.records));
    // Every list in the same order, and no record shared.
    for (auto *v = source.vertices, *w = copy.vertices; v != nullptr || w != nullptr; v = v->next, w = w->next) {
        // The loop runs while either list has records, so lists of unequal length stop here,
        // before the step forward would follow a null pointer.
        ASSERT_TRUE(v != nullptr && w != nullptr);
        EXPECT_NE(v, w);
        EXPECT_EQ(v->x, w->x);
        EXPECT_EQ(v->index, w->index);
        // The source must come out of copyFrom with its copy pointers null.
        EXPECT_EQ(v->copy, nullptr);
    }
    for (auto *e = source.edges, *f = copy.edges; e != nullptr || f != nullptr; e = e->next, f = f->next) {
        ASSERT_TRUE(e != nullptr && f != nullptr);
        EXPECT_EQ(e->flags, f->flags);
        EXPECT_EQ(e->origin->x, f->origin->x);
    }

    // The copy lives on its own.
    ASSERT_EQ(Tri::insertConstraint(&copy, -0.9, 0.9, 0.9, 0.9, nullptr, 39), 1);
    Recorder again;
    Tri::forEachTriangle(&again, &source, 1);
    EXPECT_TRUE(sameRecords(fromSource.records, again.records));
    // Once the source is cleared, a pointer from the copy into it would no longer lead to a live
    // record.
    Tri::clear(&source);
    expectValid(copy);
    EXPECT_EQ(Tri::copyFrom(&copy, &copy), 1);
}

// A triangulation covered again (or copied into) keeps its records' storage
// for the records to come: a chart built in place over a larger or a
// smaller one answers exactly what a fresh one does.
TEST(TriangulationVisits, StorageKeptForAnotherBuildChangesNothing) {
    // Odd points are pulled inwards by dent, so a dent of 0.2 alternates radii 1 and 0.8 and gives
    // a zigzag ring.
    auto outline = [](int n, double dent) {
        std::vector<std::pair<double, double>> points;
        for (int k = 0; k < n; ++k) {
            const double angle = 2 * 3.14159265358979323846 * k / n;
            const double r = k % 2 == 1 ? 1.0 - dent : 1.0;
            points.push_back({r * std::cos(angle), r * std::sin(angle)});
        }
        return points;
    };
    // A failed assertion leaves only this lambda, not the test that called it.
    auto build = [&](Tri& tri, int n, double dent, int delaunay) {
        tri.delaunay = delaunay;
        ASSERT_EQ(Tri::initBoundingBox(39, &tri, -2, -2, 2, 2), 1);
        ASSERT_EQ(insertOutline(tri, outline(n, dent)), 1);
        ASSERT_EQ(Tri::classifyRegions(&tri), 1);
    };
    struct Case {
        int before, n;  // outline sizes built before and after
        int delaunay;
    } cases[] = {{3000, 500, 0}, {3000, 500, 1}, {40, 2500, 0}, {2500, 2500, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.before << " then " << c.n << " (delaunay " << c.delaunay << ")");
        Tri fresh;
        build(fresh, c.n, 0.2, c.delaunay);
        Recorder expected;
        Tri::forEachTriangle(&expected, &fresh, 0);
        ASSERT_FALSE(expected.records.empty());

        Tri reused;
        // The earlier build differs in dent and has the opposite delaunay setting, so anything
        // kept from it beyond storage would show in the comparison.
        build(reused, c.before, 0.3, 1 - c.delaunay);
        build(reused, c.n, 0.2, c.delaunay);
        expectValid(reused);
        // The pool's size must count the records of the present build only, whatever the earlier
        // one needed.
        EXPECT_EQ(reused.edgePool.size(), fresh.edgePool.size());
        Recorder again;
        Tri::forEachTriangle(&again, &reused, 0);
        EXPECT_TRUE(sameRecords(expected.records, again.records));

        Tri copy;
        build(copy, c.before, 0.3, c.delaunay);
        ASSERT_EQ(Tri::copyFrom(&copy, &fresh), 1);
        expectValid(copy);
        Recorder copied;
        Tri::forEachTriangle(&copied, &copy, 0);
        EXPECT_TRUE(sameRecords(expected.records, copied.records));
        // The copy goes on like the original.
        ASSERT_EQ(Tri::insertConstraint(&fresh, 0.1, 0.1, 0.3, -0.2, nullptr, 39), 1);
        // Both get the same segment, so a difference that the first comparison could not see would
        // surface in the new triangles or their order. The expected records stay valid because
        // they are copies.
        ASSERT_EQ(Tri::insertConstraint(&copy, 0.1, 0.1, 0.3, -0.2, nullptr, 39), 1);
        Recorder freshOn, copyOn;
        Tri::forEachTriangle(&freshOn, &fresh, 0);
        Tri::forEachTriangle(&copyOn, &copy, 0);
        EXPECT_TRUE(sameRecords(freshOn.records, copyOn.records));
    }

    // An empty rectangle leaves the triangulation empty, its storage given
    // back.
    Tri tri;
    build(tri, 200, 0.2, 0);
    // The rectangle runs from x = 1 to x = 1, so it has no width and the answer is 0.
    EXPECT_EQ(Tri::initBoundingBox(39, &tri, 1, 1, 1, 2), 0);
    EXPECT_EQ(tri.triangles, nullptr);
    EXPECT_EQ(tri.edgePool.size(), 0);
    // The emptied triangulation must still accept a new rectangle.
    ASSERT_EQ(Tri::initBoundingBox(39, &tri, 0, 0, 1, 1), 1);
    expectValid(tri);
    EXPECT_EQ(ovxtest::countTriangles(tri), 2);
}

}  // namespace triangulationvisits_test
