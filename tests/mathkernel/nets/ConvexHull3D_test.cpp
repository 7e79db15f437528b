// The incremental hull: first triangle and list order, insertion, coplanar
// merge, the planar fall-back, points the first scan passes by, the planar
// hull, and properties of hulls of many clouds in both insertion modes.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "HullChecks.h"

namespace convexhull3d_test {

namespace {

using namespace hulltest;
using Mode = ConvexHull3D::Mode;
constexpr int kBits = 39;

int computeCloud(ConvexHull3D& h, const Cloud& cloud, Mode mode = Mode::kConflictLists) {
    h.mode = mode;
    fill(h, cloud);
    return ConvexHull3D::compute(h, kBits);
}

TEST(ConvexHull3D, FirstTriangleListsRunNewestFirst) {
    ConvexHull3D h;
    fill(h, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    ASSERT_EQ(ConvexHull3D::initTriangle(h, kBits, nullptr), 3);
    auto& ph = h.polyhedron;
    auto* v3 = ph.vertices;
    auto* v2 = v3->next;
    auto* v1 = v2->next;
    EXPECT_EQ(v1->x, 0.0);
    EXPECT_EQ(v2->x, 1.0);
    EXPECT_EQ(v3->y, 1.0);
    EXPECT_EQ(v1->next, nullptr);
    auto* e3 = ph.edges;
    auto* e2 = e3->next;
    auto* e1 = e2->next;
    EXPECT_EQ(e1->origin, v1);
    EXPECT_EQ(e1->destination, v2);
    EXPECT_EQ(e2->origin, v2);
    EXPECT_EQ(e3->destination, v1);
    EXPECT_EQ(e1->leftPrev, e3);
    EXPECT_EQ(e1->rightPrev, e2);
    auto* f2 = ph.faces;
    auto* f1 = f2->next;
    EXPECT_EQ(f1->next, nullptr);
    EXPECT_EQ(e1->leftFace, f1);
    EXPECT_EQ(e1->rightFace, f2);
    EXPECT_DOUBLE_EQ(f1->normal[2], 1.0);
    EXPECT_DOUBLE_EQ(f2->normal[2], -1.0);
    EXPECT_EQ(h.flat, 1);
}

TEST(ConvexHull3D, TetrahedronCubeAndDegenerateClouds) {
    {
        ConvexHull3D h;
        ASSERT_EQ(computeCloud(h, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), 1);
        Counts c = counts(h.polyhedron);
        EXPECT_EQ(c.vertices, 4);
        EXPECT_EQ(c.edges, 6);
        EXPECT_EQ(c.faces, 4);
        EXPECT_NEAR(volumeOf(h.polyhedron), 1.0 / 6.0, 1e-15);
        EXPECT_EQ(h.flat, 0);
        EXPECT_EQ(h.count, 0);
    }
    Cloud cube;
    for (int i = 0; i < 8; ++i) cube.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    std::mt19937 g(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(cube.begin(), cube.end(), g);
        for (Mode mode : {Mode::kConflictLists, Mode::kWholeStructure}) {
            ConvexHull3D h;
            ASSERT_EQ(computeCloud(h, cube, mode), 1);
            Counts c = counts(h.polyhedron);
            EXPECT_EQ(c.vertices, 8);
            EXPECT_EQ(c.faces, 6);
            EXPECT_EQ(c.edges, 12);
            EXPECT_NEAR(volumeOf(h.polyhedron), 1.0, 1e-14);
            expectSoundHull(h.polyhedron, cube);
        }
    }
    for (const Cloud& degenerate : std::vector<Cloud>{{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {-3, -3, -3}},
                                                      {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
                                                      {{1, 2, 3}, {1, 2, 3}},
                                                      {}}) {
        ConvexHull3D h;
        EXPECT_EQ(computeCloud(h, degenerate), 0);
        EXPECT_EQ(h.polyhedron.faces, nullptr);
    }
}

TEST(ConvexHull3D, InnerEqualAndInPlanePoints) {
    ConvexHull3D h;
    fill(h, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    ASSERT_EQ(ConvexHull3D::compute(h, kBits), 1);
    const double inner[3] = {0.1, 0.1, 0.1};
    const double equal[3] = {1, 0, 0};
    const double nearby[3] = {1, 1e-13, 0};
    EXPECT_EQ(ConvexHull3D::addPoint(h, inner, kBits), 0);
    EXPECT_EQ(ConvexHull3D::addPoint(h, equal, kBits), 0);
    EXPECT_EQ(ConvexHull3D::addPoint(h, nearby, kBits), 0);
    EXPECT_EQ(ConvexHull3D::addPoint(h, nullptr, kBits), -1);
    // (1, 1, 0) lies in the plane z = 0 outside the base: the base grows
    // into a quadrilateral instead of two triangles side by side.
    const double outside[3] = {1, 1, 0};
    EXPECT_EQ(ConvexHull3D::addPoint(h, outside, kBits), 1);
    Counts c = counts(h.polyhedron);
    EXPECT_EQ(c.vertices, 5);
    EXPECT_EQ(c.faces, 5);
    int quads = 0;
    for (auto* f = h.polyhedron.faces; f != nullptr; f = f->next)
        if (faceCorners(f).size() == 4) {
            ++quads;
            EXPECT_DOUBLE_EQ(f->normal[2], -1.0);
        }
    EXPECT_EQ(quads, 1);
    expectSoundHull(h.polyhedron, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}});
}

TEST(ConvexHull3D, PlanarCloudKeepsPolygonCornersCounterclockwiseFromA) {
    for (Mode mode : {Mode::kConflictLists, Mode::kWholeStructure}) {
        ConvexHull3D h;
        // A square's corners, an edge midpoint and an inner point.
        ASSERT_EQ(computeCloud(h, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0, 0}, {0, 2, 0}, {1, 1, 0}}, mode),
                  1);
        EXPECT_EQ(h.flat, 1);
        Counts c = counts(h.polyhedron);
        EXPECT_EQ(c.vertices, 4);
        EXPECT_EQ(c.faces, 2);
        // The frame's normal is that of the newest face of the first
        // triangle (-z here); F1 (the older face) runs counterclockwise
        // about it and takes it as its normal, F2 the other way.
        auto* f2 = h.polyhedron.faces;
        auto* f1 = f2->next;
        EXPECT_EQ(f1->normal[2], -1.0);
        EXPECT_EQ(f2->normal[2], 1.0);
        auto corners = faceCorners(f1);
        ASSERT_EQ(corners.size(), 4u);
        double turn = 0.0;
        for (int k = 0; k < 4; ++k) {
            const auto* a = corners[k];
            const auto* b = corners[(k + 1) % 4];
            turn += a->x * b->y - a->y * b->x;
            EXPECT_TRUE((a->x == 0 || a->x == 2) && (a->y == 0 || a->y == 2));
        }
        EXPECT_LT(turn, 0.0);
    }
}

TEST(ConvexHull3D, PointsTheFirstScanPassesByStillReachTheHull) {
    // (1, 0, 0) is replaced as B by (-2, 0, 0) and would be lost.
    for (Mode mode : {Mode::kConflictLists, Mode::kWholeStructure}) {
        ConvexHull3D h;
        const Cloud cloud{{0, 0, 0}, {1, 0, 0}, {-2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        ASSERT_EQ(computeCloud(h, cloud, mode), 1);
        EXPECT_NEAR(volumeOf(h.polyhedron), 0.5, 1e-15);
        expectSoundHull(h.polyhedron, cloud);
    }
    std::vector<int> lost;
    ConvexHull3D h;
    fill(h, {{0, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {-0.5, 0, 0}, {3, 0, 0}, {1, 1, 0}});
    ASSERT_EQ(ConvexHull3D::initTriangle(h, kBits, &lost), 6);
    // B ends as (3, 0, 0): the replaced (-1, 0, 0) and the skipped nearer
    // (-0.5, 0, 0) lie beyond A.
    EXPECT_EQ(lost, (std::vector<int>{2, 3}));
}

TEST(ConvexHull3D, StorageOfAnySizeAndReservationsPastMemory) {
    // Runs from 1 MiB up are mapped on huge-page boundaries; every run is
    // writable to its last byte and released by its size.
    for (size_t bytes :
         {size_t{1}, size_t{4096}, (size_t{1} << 20) - 1, size_t{1} << 20, (size_t{3} << 20) + 5}) {
        unsigned char* p = ConvexHull3D::acquireStorage(bytes);
        ASSERT_NE(p, nullptr) << bytes;
        p[0] = 1;
        p[bytes - 1] = 2;
        if (bytes >= size_t{1} << 20) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (size_t{2} << 20), 0u);
        }
        ConvexHull3D::releaseStorage(p, bytes);
    }
    EXPECT_EQ(ConvexHull3D::acquireStorage(SIZE_MAX), nullptr);
    // A reservation no memory can hold falls back to the usual blocks.
    ConvexHull3D::Polyhedron ph;
    ConvexHull3D::reserveRecords(ph, INT_MAX);
    for (int i = 0; i < 100; ++i) {
        ASSERT_NE(ConvexHull3D::newVertex(ph), nullptr);
        ASSERT_NE(ConvexHull3D::newEdge(ph), nullptr);
        ASSERT_NE(ConvexHull3D::newFace(ph), nullptr);
    }
    EXPECT_EQ(ConvexHull3D::countRecords(ph, nullptr, nullptr, nullptr), 100);
    ConvexHull3D::clear(ph);
}

TEST(ConvexHull3D, MergeAcrossEdgeRefusesBrokenInput) {
    ConvexHull3D::Edge lone;
    EXPECT_EQ(ConvexHull3D::mergeFacesAcrossEdge(&lone), -1);
    ConvexHull3D::Face f;
    lone.leftFace = &f;
    EXPECT_EQ(ConvexHull3D::mergeFacesAcrossEdge(&lone), -2);
    lone.rightFace = &f;
    EXPECT_EQ(ConvexHull3D::mergeFacesAcrossEdge(&lone), -3);
    ConvexHull3D::Face g;
    lone.rightFace = &g;
    EXPECT_EQ(ConvexHull3D::mergeFacesAcrossEdge(&lone), -100);
}

TEST(ConvexHull3D, PlanarHullIsCounterclockwiseFromLowestPoint) {
    const double pts[][2] = {{0, 0}, {1, 1}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {1, 2}};
    int count = 0;
    int* idx = nullptr;
    ASSERT_EQ(ConvexHull3D::CH2_computeConvexHull2D(7, pts, kBits, &count, &idx), 1);
    // A: least y, ties to the greatest x.
    ASSERT_EQ(count, 4);
    EXPECT_EQ(idx[0], 2);
    EXPECT_EQ(idx[1], 3);
    EXPECT_EQ(idx[2], 4);
    EXPECT_EQ(idx[3], 0);
    std::free(idx);
    EXPECT_EQ(ConvexHull3D::CH2_computeConvexHull2D(0, pts, kBits, &count, &idx), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(idx, nullptr);
    EXPECT_EQ(ConvexHull3D::CH2_computeConvexHull2D(3, nullptr, kBits, &count, &idx), 0);
}

TEST(ConvexHull3D, CoplanarInputIsNoticedBeforeTheHullFreesIt) {
    ConvexHull3D h;
    fill(h, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    EXPECT_EQ(ConvexHull3D::isInputCoplanar(h, kBits), 1);
    ASSERT_EQ(ConvexHull3D::compute(h, kBits), 1);
    EXPECT_EQ(ConvexHull3D::isPolyhedronCoplanar(h.polyhedron, kBits), 1);
    ConvexHull3D g;
    fill(g, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(ConvexHull3D::isInputCoplanar(g, kBits), 0);
}

struct CloudCase {
    const char* name;
    Cloud cloud;
};

std::vector<CloudCase> propertyClouds() {
    std::vector<CloudCase> out;
    for (int n : {10, 100, 1000, 10000}) {
        out.push_back({"ball", ballCloud(n, 11u + n)});
        out.push_back({"sphere", sphereCloud(n, 29u + n)});
    }
    out.push_back({"integer sphere", integerSphere()});
    out.push_back({"cube surface grid", cubeSurfaceGrid(6)});
    const size_t base = out.size();
    for (size_t i = 0; i < base; ++i)
        if (out[i].cloud.size() <= 2000)
            out.push_back({"repeated", repeatedShuffled(out[i].cloud, 5u + static_cast<unsigned>(i))});
    return out;
}

TEST(ConvexHull3D, HullsOfManyCloudsAreSoundAndBothModesAgree) {
    for (const auto& c : propertyClouds()) {
        SCOPED_TRACE(std::string(c.name) + " of " + std::to_string(c.cloud.size()));
        ConvexHull3D fast;
        ASSERT_EQ(computeCloud(fast, c.cloud), 1);
        expectSoundHull(fast.polyhedron, c.cloud);
        if (c.cloud.size() <= 2000) {
            ConvexHull3D literal;
            ASSERT_EQ(computeCloud(literal, c.cloud, Mode::kWholeStructure), 1);
            EXPECT_EQ(snapshot(fast.polyhedron), snapshot(literal.polyhedron));
        }
    }
    // The integer sphere has 510 points, all of them corners.
    ConvexHull3D h;
    ASSERT_EQ(computeCloud(h, integerSphere()), 1);
    EXPECT_EQ(integerSphere().size(), 510u);
}

// On large hulls the regions of several points that follow one another grow
// side by side before the first of them goes in; a region that another
// insertion of its group may have changed grows again. Here that starts at
// once, on every cloud of the property test and on clouds that make
// growths meet: points in pairs 1e-13 apart (every pair shares its face) and
// integer points near a sphere (coplanar faces and merges). Each gives the
// hull of the insertions' own growths, face for face and in the same order.
TEST(ConvexHull3D, RegionsGrownAheadGiveTheSameHull) {
    struct Case {
        std::string name;
        Cloud cloud;
    };
    std::vector<Case> cases;
    for (auto& c : propertyClouds())
        if (c.cloud.size() <= 2000) cases.push_back({c.name, c.cloud});
    Cloud pairs;
    for (auto& p : sphereCloud(2500, 21)) {
        pairs.push_back(p);
        pairs.push_back({p[0] + 1e-13, p[1], p[2] - 1e-13});
    }
    cases.push_back({"close pairs", pairs});
    Cloud rounded;
    for (auto& p : sphereCloud(6000, 22))
        rounded.push_back({std::round(p[0] * 90), std::round(p[1] * 90), std::round(p[2] * 90)});
    cases.push_back({"rounded sphere", rounded});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " of " + std::to_string(c.cloud.size()));
        ConvexHull3D ahead, literal;
        ahead.aheadFrom = 0;
        ASSERT_EQ(computeCloud(ahead, c.cloud), 1);
        ASSERT_EQ(computeCloud(literal, c.cloud, Mode::kWholeStructure), 1);
        expectSoundHull(ahead.polyhedron, c.cloud);
        EXPECT_EQ(snapshot(ahead.polyhedron), snapshot(literal.polyhedron));
    }
}

TEST(ConvexHull3D, NearDuplicatesNeverBreakTheHull) {
    Cloud cloud = ballCloud(300, 3);
    Cloud noisy;
    std::mt19937 g(9);
    for (auto& p : cloud) {
        noisy.push_back(p);
        noisy.push_back({p[0] + 1e-13, p[1], p[2] - 1e-13});
        if (g() % 3 == 0) noisy.push_back(p);
    }
    std::shuffle(noisy.begin(), noisy.end(), g);
    for (Mode mode : {Mode::kConflictLists, Mode::kWholeStructure}) {
        ConvexHull3D h;
        const int r = computeCloud(h, noisy, mode);
        ASSERT_TRUE(r == 1 || r == -3);
        if (r == 1) {
            Counts c = counts(h.polyhedron);
            EXPECT_EQ(c.vertices - c.edges + c.faces, 2);
        } else {
            EXPECT_EQ(h.polyhedron.faces, nullptr);
        }
    }
}

// A face's kept plane point is the origin of its edge, and its two further
// edges, where it has them, are the rest of its cycle. Answers how many
// faces have them.
int expectFacesKeepTheirCycles(const ConvexHull3D::Polyhedron& ph) {
    int triangles = 0;
    for (auto* f = ph.faces; f != nullptr; f = f->next) {
        if (f->edge == nullptr || f->edge->origin == nullptr) {
            ADD_FAILURE() << "face without an edge or origin";
            return triangles;
        }
        EXPECT_EQ(f->point[0], f->edge->origin->x);
        EXPECT_EQ(f->point[1], f->edge->origin->y);
        EXPECT_EQ(f->point[2], f->edge->origin->z);
        if (f->others[0] == nullptr) continue;
        ++triangles;
        auto next = [f](const ConvexHull3D::Edge* e) { return e->leftFace == f ? e->leftPrev : e->rightPrev; };
        EXPECT_EQ(next(f->edge), f->others[0]);
        EXPECT_EQ(next(f->others[0]), f->others[1]);
        EXPECT_EQ(next(f->others[1]), f->edge);
    }
    return triangles;
}

TEST(ConvexHull3D, FacesKeepTheirPlanePointsAndCycles) {
    // Points on a sphere make triangles only; coplanar merges (integer
    // sphere, grid) move a face's edge and end its triangle.
    struct Case {
        Cloud cloud;
        bool triangles;
    };
    const Case cases[] = {{sphereCloud(2000, 5), true},
                          {ballCloud(2000, 6), true},
                          {integerSphere(), false},
                          {repeatedShuffled(cubeSurfaceGrid(5), 8), false}};
    for (const Case& c : cases) {
        ConvexHull3D h;
        ASSERT_EQ(computeCloud(h, c.cloud), 1);
        const int triangles = expectFacesKeepTheirCycles(h.polyhedron);
        if (c.triangles) {
            EXPECT_EQ(triangles, counts(h.polyhedron).faces);
        }
    }
}

TEST(ConvexHull3D, StalePlanePointsAndCyclesOfAnEarlierHullChangeNothing) {
    // A hull grown further starts from the records it has; what its faces
    // keep of their planes and cycles is taken up again or checked, never
    // trusted blindly.
    const Cloud cloud = sphereCloud(1500, 12);
    const Cloud first(cloud.begin(), cloud.begin() + 500);
    const Cloud second(cloud.begin() + 500, cloud.end());
    ConvexHull3D reference, scrambled;
    for (ConvexHull3D* h : {&reference, &scrambled}) ASSERT_EQ(computeCloud(*h, first), 1);
    // Each face takes the next face's further edges, and a point far off.
    auto* head = scrambled.polyhedron.faces;
    ConvexHull3D::Edge* const firstOthers[2] = {head->others[0], head->others[1]};
    for (auto* f = head; f != nullptr; f = f->next) {
        f->others[0] = f->next != nullptr ? f->next->others[0] : firstOthers[0];
        f->others[1] = f->next != nullptr ? f->next->others[1] : firstOthers[1];
        f->point[0] = f->point[1] = f->point[2] = 1e300;
    }
    for (ConvexHull3D* h : {&reference, &scrambled}) ASSERT_EQ(computeCloud(*h, second), 1);
    EXPECT_EQ(snapshot(reference.polyhedron), snapshot(scrambled.polyhedron));
    expectSoundHull(scrambled.polyhedron, cloud);
}

}  // namespace

}  // namespace convexhull3d_test
