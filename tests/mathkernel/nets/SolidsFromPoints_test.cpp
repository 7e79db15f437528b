// Solids from points through the exports: hulls, tetrahedra, boxes,
// pyramids and prisms, their net face order, reference faces, stored
// volumes and angles, bad input; and the conversion of hull polyhedra into
// nets (gluing, placement, both insertion modes giving one net).
#include <ovxmk/MKSolids.h>
#include <ovxmk/MKVectors.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "HullChecks.h"
#include "NetFixtures.h"
#include "linear/Points.h"
#include "nets/Net.h"

namespace solidsfrompoints_test {

namespace {

using namespace nettest;
using hulltest::Cloud;
using mk::ConvexHull3D;
using mk::Nets::kPi;

// Solids are built through the exports from point handles, then examined both from outside
// (answers, face counts, text, volume) and from inside, where half-edges, stored volumes and
// angles live. internal() is the way in: it turns a handle back into the net object, and the
// handle must really be a net, because the result of the cast is dereferenced at once. Points
// supplies the input arrays, and expectFullyGlued checks closure after the builds. Many cases
// reuse one net for build after build, so each call must replace what the last one left.
mk::Nets::Net& internal(sMKNet3* n) {
    return *dynamic_cast<mk::Nets::Net*>(reinterpret_cast<mk::Object*>(n));
}

// Owned point handles and the raw array the exports take.
struct Points {
    // raw[i] borrows from owned[i], so the handles live as long as this object. A test may
    // overwrite an entry of raw without changing what gets released.
    std::vector<Point3> owned;
    std::vector<sMKPoint3*> raw;
    Points(std::initializer_list<std::vector<double>> list) {
        for (auto& p : list) add(p);
    }
    void add(const std::vector<double>& p) {
        // A fourth number is passed on as the weight; three numbers mean weight 1.
        owned.push_back(point3(p[0], p[1], p[2], p.size() > 3 ? p[3] : 1.0));
        raw.push_back(owned.back().get());
    }
    int count() const { return static_cast<int>(raw.size()); }
    sMKPoint3** data() { return raw.data(); }
};

// Every glued pair is symmetric and every edge has a partner.
void expectFullyGlued(sMKNet3* n) {
    auto& net = internal(n);
    for (auto& f : net.faces)
        for (auto* h : f->halfEdges) {
            // ASSERT stops the helper before a null partner is dereferenced, but it leaves only
            // this function: the calling test goes on. It also requires the helper to return void.
            ASSERT_NE(h->partner, nullptr);
            EXPECT_EQ(h->partner->partner, h);
            // A face glued to itself would still pass the symmetry check above.
            EXPECT_NE(h->partner->face, h->face);
        }
}

// The affine positions of a net face's corners.
std::vector<std::vector<double>> faceCorners(sMKNet3* n, int face) {
    std::vector<std::vector<double>> out;
    // A closed outline has as many corners as edges, so the edge count serves as the corner count.
    for (int v = 0; v < edgeCount(n, face); ++v) out.push_back(vertex(n, face, v));
    return out;
}

bool faceHasCorner(sMKNet3* n, int face, std::vector<double> p) {
    for (auto& c : faceCorners(n, face))
        if (distance(c, p) < 1e-12) return true;
    return false;
}

// The answers tell the kind of result: 2 for a tetrahedron from four points, 4 for other solids
// here, 1 for a flat cloud, 0 for a cloud without area and -1 for bad input.
TEST_F(NetTest, HullAnswersByCloud) {
    Net n = net();
    Points tetra{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(MKGetConvexHullByNPoints3(4, tetra.data(), n.get()), 2);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 4);
    EXPECT_NEAR(volume(n.get(), 1), 1.0 / 6.0, 1e-12);
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), internal(n.get()).referenceFace);
    expectFullyGlued(n.get());
    // The new point lies inside, since 0.1 + 0.1 + 0.1 < 1. The solid keeps its 4 faces, yet the
    // answer changes from 2 to 4 because five points were given.
    tetra.add({0.1, 0.1, 0.1});
    EXPECT_EQ(MKGetConvexHullByNPoints3(5, tetra.data(), n.get()), 4);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 4);

    Points cube{{1, 1, 1}, {0, 0, 0}, {1, 0, 1}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 1}};
    EXPECT_EQ(MKGetConvexHullByNPoints3(8, cube.data(), n.get()), 4);
    // 6 and not 12: triangles in one plane end up as a single square face.
    EXPECT_EQ(MKGetNetNFaces(n.get()), 6);
    EXPECT_EQ(corners(n.get()), 8);
    EXPECT_NEAR(volume(n.get(), 1), 1.0, 1e-12);
    expectFullyGlued(n.get());

    Points three{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(MKGetConvexHullByNPoints3(3, three.data(), n.get()), 1);
    // A flat result is a closed net as well: the polygon appears twice, back to back, with the
    // edges of one glued to the other.
    EXPECT_EQ(MKGetNetNFaces(n.get()), 2);
    expectFullyGlued(n.get());

    // (1,0,0) lies in the middle of a side, so it does not become a corner and 4 remain.
    Points square{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 0, 0}};
    EXPECT_EQ(MKGetConvexHullByNPoints3(5, square.data(), n.get()), 1);
    EXPECT_EQ(corners(n.get()), 4);

    Points line{{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {5, 5, 5}};
    EXPECT_EQ(MKGetConvexHullByNPoints3(4, line.data(), n.get()), 0);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 0);
    Points same{{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(MKGetConvexHullByNPoints3(3, same.data(), n.get()), 0);

    // Bad input leaves the net empty.
    MKGetConvexHullByNPoints3(4, cube.data(), n.get());
    // Weight 0 puts the last point at infinity, where it has no place to be read from.
    Points infinite{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0}};
    EXPECT_EQ(MKGetConvexHullByNPoints3(4, infinite.data(), n.get()), -1);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 0);
    Points notFinite{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The NaN is written straight into the coordinates of the point object behind the handle.
    dynamic_cast<mk::LinearSystems::Point3*>(reinterpret_cast<mk::Object*>(notFinite.raw[3]))->coords[0] =
        NAN;
    EXPECT_EQ(MKGetConvexHullByNPoints3(4, notFinite.data(), n.get()), -1);
    EXPECT_EQ(MKGetConvexHullByNPoints3(1, nullptr, n.get()), -1);
    EXPECT_EQ(MKGetConvexHullByNPoints3(-1, cube.data(), n.get()), -1);
    // No points with no array is a valid empty cloud and answers 0, whereas a count of 1 with a
    // null array fails.
    EXPECT_EQ(MKGetConvexHullByNPoints3(0, nullptr, n.get()), 0);
    EXPECT_EQ(MKGetConvexHullByNPoints3(4, cube.data(), nullptr), -1);
    // A point handle passed off as a net is recognised and refused.
    EXPECT_EQ(MKGetConvexHullByNPoints3(4, cube.data(), reinterpret_cast<sMKNet3*>(cube.raw[0])), -1);
    EXPECT_EQ(MKGetTetrahedronByFourPoints3(cube.raw[0], cube.raw[1], nullptr, cube.raw[3], n.get()), -1);
    EXPECT_EQ(MKGetTetrahedronByFourPoints3(cube.raw[0], cube.raw[1], cube.raw[2], cube.raw[4], n.get()), 2);
    // Four corners of the cube in the plane z = x: flat.
    EXPECT_EQ(MKGetTetrahedronByFourPoints3(cube.raw[0], cube.raw[1], cube.raw[2], cube.raw[3], n.get()), 1);
}

// Points given with any weight are read at their places: the net (and the
// flat answer) is that of the same places given with weight 1. A handle of
// another kind among them fails the hull and leaves the net empty.
TEST_F(NetTest, HullReadsWeightedPointsAtTheirPlaces) {
    // The ninth point lies inside the cube, and the fifth point of the square below lies inside
    // the square, so weighted points that vanish from the result are covered too.
    const std::vector<std::vector<double>> cube{{1, 1, 1}, {0, 0, 0}, {1, 0, 1}, {0, 1, 0},    {1, 1, 0},
                                                {0, 0, 1}, {1, 0, 0}, {0, 1, 1}, {0.5, 0.25, 0.5}};
    const std::vector<std::vector<double>> square{{0, 0, 3}, {2, 0, 3}, {2, 2, 3}, {0, 2, 3}, {1, 0.5, 3}};
    // Each weight is a power of two, some of them negative. Multiplying and dividing by these is
    // exact, so the texts can be compared for equality instead of within a tolerance.
    const double weights[] = {2.0, 0.5, -1.0, 4.0, -0.25, 1.0, 8.0, 0.125, -2.0};
    for (const auto* places : {&cube, &square}) {
        const auto weightedPlace = [&](size_t i) {
            const std::vector<double>& p = (*places)[i];
            const double w = weights[i];
            // The weight multiplies the coordinates as well, so the place stays put: (1,0,1) with
            // weight -1 becomes (-1,0,-1,-1).
            return std::vector<double>{p[0] * w, p[1] * w, p[2] * w, w};
        };
        Points unit{places->front()}, weighted{weightedPlace(0)};
        for (size_t i = 1; i < places->size(); ++i) {
            unit.add((*places)[i]);
            weighted.add(weightedPlace(i));
        }
        Net a = net(), b = net();
        const int expected = places == &cube ? 4 : 1;
        ASSERT_EQ(MKGetConvexHullByNPoints3(unit.count(), unit.data(), a.get()), expected);
        ASSERT_EQ(MKGetConvexHullByNPoints3(weighted.count(), weighted.data(), b.get()), expected);
        EXPECT_EQ(text(b.get()), text(a.get()));
        EXPECT_EQ(MKGetNetReferenceFace3(b.get()), MKGetNetReferenceFace3(a.get()));

        sMKVector3* vector = MKCreateVector3();
        // Replaces only the borrowed pointer; the point itself is still released by owned, and the
        // vector has to be destroyed by hand below.
        weighted.raw.back() = reinterpret_cast<sMKPoint3*>(vector);
        EXPECT_EQ(MKGetConvexHullByNPoints3(weighted.count(), weighted.data(), b.get()), -1);
        EXPECT_EQ(MKGetNetNFaces(b.get()), 0);
        MKDestroyVector3(vector);
    }
}

// A hull's reference face is the first face lying on the plane of its
// first three points, as the net's own search finds it afterwards, else
// face 0 (first three points on no face, collinear or coincident); a net
// computed again keeps nothing of its last reference face.
TEST_F(NetTest, HullReferenceFaceIsTheFirstOnThePlaneOfTheFirstThreePoints) {
    Points cube{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}};
    // The first three points span the slanted plane x + y + z = 1. The origin ends up inside the
    // solid, as the mean of those three and (-1,-1,-1).
    Points tilted{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {-1, -1, -1}};
    Points lattice{{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 3, 0}, {0, 0, 3}, {2, 3, 3}};
    Points twice{{1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    Points cloud{};
    for (const auto& p : hulltest::sphereCloud(200, 3)) cloud.add({p[0], p[1], p[2]});
    struct Case {
        const char* name;
        Points* points;
        bool onAFace;
    };
    const Case cases[] = {{"cube, top corners first", &cube, true},
                          {"corners of a slanted face", &tilted, true},
                          {"collinear first three", &lattice, false},
                          {"coincident first two", &twice, false},
                          {"sphere cloud", &cloud, false},
                          {"cube again", &cube, true}};
    // One net serves all the cases in turn. The cube comes back at the end, after a cloud that
    // fell back to face 0, to show that nothing carries over.
    Net reused = net();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MKGetConvexHullByNPoints3(c.points->count(), c.points->data(), reused.get()), 4);
        const int got = MKGetNetReferenceFace3(reused.get());
        mk::Nets::Net& n = internal(reused.get());
        std::vector<const double*> first;
        // The search wants bare coordinate arrays, so these point into the handles' own storage,
        // which the Points object keeps alive.
        for (int i = 0; i < 3; ++i)
            first.push_back(mk::checked<mk::LinearSystems::Point3>(c.points->raw[i]).coords);
        const int searched = ConvexHull3D::selectReferenceFaceByFirstThreePoints(3, first.data(), n, 39);
        EXPECT_EQ(got, searched >= 0 ? searched : 0);
        // Checked apart from the line above, because a reference face of 0 alone does not tell a
        // face found at 0 from the fallback.
        EXPECT_EQ(searched >= 0, c.onAFace);
    }
}

TEST_F(NetTest, PointsPassedByTheFirstScanCount) {
    Net n = net();
    // (-2,0,0) lies beyond the origin on the line through the first two points, which leaves the
    // origin inside an edge. The base then has area 3 * 1 / 2 and the volume is 1.5 * 1 / 3 = 0.5;
    // without that point it would be 1/6.
    Points p{{0, 0, 0}, {1, 0, 0}, {-2, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(MKGetConvexHullByNPoints3(5, p.data(), n.get()), 4);
    EXPECT_NEAR(volume(n.get(), 1), 0.5, 1e-12);
}

TEST_F(NetTest, BoxesByTwoCorners) {
    Net n = net();
    Points c{{0, 0, 0}, {1, 2, 3}};
    ASSERT_EQ(MKGetXYZBoxByTwoPoints3(c.raw[0], c.raw[1], n.get()), 3);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 6);
    EXPECT_NEAR(volume(n.get(), 1), 6.0, 1e-12);
    // Face 3 is the one in z = 0, as the next line confirms.
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), 3);
    for (auto& corner : faceCorners(n.get(), 3)) EXPECT_NEAR(corner[2], 0.0, 1e-15);
    expectFullyGlued(n.get());
    for (auto& f : internal(n.get()).faces)
        for (auto* h : f->halfEdges) EXPECT_NEAR(h->currentAngle, 1.5 * kPi, 1e-9);

    // With the heights swapped the face in z = 0 has number 2 instead of 3, and the reference face
    // follows it.
    Points down{{0, 0, 3}, {1, 2, 0}};
    ASSERT_EQ(MKGetXYZBoxByTwoPoints3(down.raw[0], down.raw[1], n.get()), 3);
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), 2);
    for (auto& corner : faceCorners(n.get(), 2)) EXPECT_NEAR(corner[2], 0.0, 1e-15);

    // Equal heights flatten the box to a rectangle with two faces.
    Points flat{{0, 0, 1}, {1, 2, 1}};
    EXPECT_EQ(MKGetXYZBoxByTwoPoints3(flat.raw[0], flat.raw[1], n.get()), 1);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 2);
    // Two equal coordinates leave a segment, which fails with -1, unlike a hull of points on one
    // line, which answers 0.
    Points segment{{0, 0, 1}, {1, 0, 1}};
    EXPECT_EQ(MKGetXYZBoxByTwoPoints3(segment.raw[0], segment.raw[1], n.get()), -1);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 0);
    Points infinite{{0, 0, 0}, {1, 2, 3, 0}};
    // A corner at infinity answers 0 here, while the hull export answers -1 for such a point;
    // callers cannot treat the two alike.
    EXPECT_EQ(MKGetXYZBoxByTwoPoints3(infinite.raw[0], infinite.raw[1], n.get()), 0);
    EXPECT_EQ(MKGetXYZBoxByTwoPoints3(nullptr, infinite.raw[1], n.get()), -1);
}

TEST_F(NetTest, PyramidsFaceOrderVolumeAndFlatCases) {
    Net n = net();
    Points base{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Point3 apex = point3(0, 0, 3);
    ASSERT_EQ(MKGetPyramidByPolygonAndPoint3(3, base.data(), apex.get(), 1, n.get()), 2);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 4);
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), 1);
    // Base area 0.5 times height 3, divided by 3. The builder's stored volume and the one asked of
    // the net in the next line have to agree.
    EXPECT_NEAR(internal(n.get()).storedVolume, 0.5, 1e-12);
    EXPECT_NEAR(volume(n.get(), 1), 0.5, 1e-12);
    // Face 0: lateral over base[1]-base[2]; 1: the base; 2: over base[2]-base[0]; 3: over base[0]-base[1].
    EXPECT_TRUE(faceHasCorner(n.get(), 0, {1, 0, 0}) && faceHasCorner(n.get(), 0, {0, 1, 0}));
    EXPECT_EQ(edgeCount(n.get(), 1), 3);
    EXPECT_FALSE(faceHasCorner(n.get(), 1, {0, 0, 3}));
    EXPECT_TRUE(faceHasCorner(n.get(), 2, {0, 1, 0}) && faceHasCorner(n.get(), 2, {0, 0, 0}));
    EXPECT_TRUE(faceHasCorner(n.get(), 3, {0, 0, 0}) && faceHasCorner(n.get(), 3, {1, 0, 0}));
    expectFullyGlued(n.get());

    // The apex coincides with a base corner, so the solid has no height and collapses to the flat
    // two-faced net.
    Point3 onBase = point3(1, 0, 0);
    EXPECT_EQ(MKGetPyramidByPolygonAndPoint3(3, base.data(), onBase.get(), 1, n.get()), 1);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 2);
    // Two points make no base. The failure also empties the net, which held the flat result until
    // then.
    EXPECT_EQ(MKGetPyramidByPolygonAndPoint3(2, base.data(), apex.get(), 1, n.get()), -1);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 0);
    EXPECT_EQ(MKGetPyramidByPolygonAndPoint3(3, nullptr, apex.get(), 1, n.get()), -1);

    Points square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // A base of more than three corners answers 4 instead of 2. The volume is 1 * 3 / 3 = 1.
    EXPECT_EQ(MKGetPyramidByPolygonAndPoint3(4, square.data(), apex.get(), 1, n.get()), 4);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 5);
    EXPECT_NEAR(volume(n.get(), 1), 1.0, 1e-12);
}

TEST_F(NetTest, PrismsFaceOrderVolumeAndBases) {
    Net n = net();
    Points square{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Vector3 up = vector3(0, 0, 2);
    ASSERT_EQ(MKGetPrismByPolygonAndVector3(4, square.data(), up.get(), n.get()), 4);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 6);
    // Face 3 is the bottom, the copy of the base that was not moved by the vector, as the z checks
    // below show.
    EXPECT_EQ(MKGetNetReferenceFace3(n.get()), 3);
    EXPECT_NEAR(internal(n.get()).storedVolume, 2.0, 1e-12);
    EXPECT_NEAR(volume(n.get(), 1), 2.0, 1e-12);
    // Faces: over base[2]-base[3], over base[1]-base[2], top, bottom, over base[3]-base[0], over
    // base[0]-base[1].
    EXPECT_TRUE(faceHasCorner(n.get(), 0, {1, 1, 0}) && faceHasCorner(n.get(), 0, {0, 1, 0}));
    EXPECT_TRUE(faceHasCorner(n.get(), 1, {1, 0, 0}) && faceHasCorner(n.get(), 1, {1, 1, 0}));
    // Compared exactly: 0, 1 and 2 have exact doubles, so the placement is expected to add no
    // rounding to these heights.
    for (auto& c : faceCorners(n.get(), 2)) EXPECT_EQ(c[2], 2.0);
    for (auto& c : faceCorners(n.get(), 3)) EXPECT_EQ(c[2], 0.0);
    EXPECT_TRUE(faceHasCorner(n.get(), 4, {0, 1, 0}) && faceHasCorner(n.get(), 4, {0, 0, 0}));
    EXPECT_TRUE(faceHasCorner(n.get(), 5, {0, 0, 0}) && faceHasCorner(n.get(), 5, {1, 0, 0}));
    expectFullyGlued(n.get());

    // A zero vector puts the top onto the bottom, which gives the flat answer and not a failure.
    Vector3 zero = vector3(0, 0, 0);
    EXPECT_EQ(MKGetPrismByPolygonAndVector3(4, square.data(), zero.get(), n.get()), 1);
    EXPECT_EQ(MKGetPrismByPolygonAndVector3(2, square.data(), up.get(), n.get()), -1);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 0);

    // An L-shaped base: its two base faces are triangulated.
    Points ell{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
    // The reflex corner at (1,1,0) makes the base non-convex, and the answer is 5 where the square
    // prism gave 4. The bases are faces 4 and 5 here, not 2 and 3.
    ASSERT_EQ(MKGetPrismByPolygonAndVector3Ex(6, ell.data(), up.get(), 0x100, n.get()), 5);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 8);
    // A polygon with 6 corners splits into 6 - 2 = 4 triangles.
    EXPECT_EQ(internal(n.get()).faces[4]->triangleCount(), 4);
    EXPECT_EQ(internal(n.get()).faces[5]->triangleCount(), 4);
    // The L has area 2 * 1 + 1 * 1 = 3, times height 2.
    EXPECT_NEAR(internal(n.get()).storedVolume, 6.0, 1e-12);
    // The volume the net computes from its triangles agrees.
    EXPECT_NEAR(volume(n.get(), 1), 6.0, 1e-12);
    expectFullyGlued(n.get());

    // Base points with a last coordinate other than 1.
    Points weighted{{0, 0, 0, 2}, {2, 0, 0, 2}, {2, 2, 0, 2}, {0, 2, 0, 2}};
    // Divided by weight 2 these are the corners of the unit square, so the volume is 1 * 2 = 2;
    // ignoring the weight would give 4 * 2 = 8.
    ASSERT_EQ(MKGetPrismByPolygonAndVector3(4, weighted.data(), up.get(), n.get()), 4);
    EXPECT_NEAR(internal(n.get()).storedVolume, 2.0, 1e-12);
}

TEST_F(NetTest, ConversionGluesSymmetricallyAndFitsPastCollinearCorners) {
    // A flat polygon: the two faces glue edge to edge.
    ConvexHull3D::Polyhedron ph;
    // The last corner, (1,0,0), lies on the line between the first and the third, so three
    // consecutive corners of the outline are collinear and cannot fix a plane on their own.
    const double q[4][4] = {{0, 0, 0, 1}, {1, -1, 0, 1}, {2, 0, 0, 1}, {1, 0, 0, 1}};
    const double* pts[4] = {q[0], q[1], q[2], q[3]};
    ASSERT_EQ(ConvexHull3D::buildFlatPolygon(ph, 4, pts, 1, 39), 1);
    Net n = net();
    ASSERT_EQ(ConvexHull3D::convertToNet(ph, &internal(n.get()), 39), 1);
    ConvexHull3D::clear(ph);
    EXPECT_EQ(MKGetNetNFaces(n.get()), 2);
    expectFullyGlued(n.get());
    // Face 1 starts at (0, 0, 0) and runs through the collinear (1, 0, 0),
    // (2, 0, 0): the placement still puts every corner where it belongs.
    EXPECT_LT(distance(vertex(n.get(), 1, 0), {0, 0, 0}), 1e-12);
    EXPECT_LT(distance(vertex(n.get(), 1, 1), {1, 0, 0}), 1e-12);
    EXPECT_LT(distance(vertex(n.get(), 1, 2), {2, 0, 0}), 1e-12);
    EXPECT_LT(distance(vertex(n.get(), 1, 3), {1, -1, 0}), 1e-12);
    // The polyhedron was cleared above, and an empty one converts with answer 0; a missing net is
    // a failure.
    EXPECT_EQ(ConvexHull3D::convertToNet(ph, &internal(n.get()), 39), 0);
    EXPECT_EQ(ConvexHull3D::convertToNet(ph, nullptr, 39), -1);
}

TEST_F(NetTest, BothInsertionModesGiveTheSameNet) {
    // Two plain clouds and two repeated, shuffled ones, so that the modes also meet duplicate
    // points and a changed insertion order.
    for (const Cloud& cloud : {hulltest::ballCloud(2000, 1), hulltest::sphereCloud(1500, 2),
                               hulltest::repeatedShuffled(hulltest::integerSphere(), 3),
                               hulltest::repeatedShuffled(hulltest::cubeSurfaceGrid(5), 4)}) {
        std::string texts[2];
        for (int mode = 0; mode < 2; ++mode) {
            ConvexHull3D h;
            h.mode = mode == 0 ? ConvexHull3D::Mode::kConflictLists : ConvexHull3D::Mode::kWholeStructure;
            hulltest::fill(h, cloud);
            ASSERT_EQ(ConvexHull3D::compute(h, 39), 1);
            Net n = net();
            ASSERT_EQ(ConvexHull3D::convertToNet(h.polyhedron, &internal(n.get()), 39), 1);
            // The text covers face order, corner positions and links together, so equal strings
            // demand far more than equal counts.
            texts[mode] = text(n.get());
        }
        EXPECT_EQ(texts[0], texts[1]);
    }
}

// A net computed again takes the faces it had for the new solid: whatever
// it held before (more or fewer faces, other shapes, a failure), it answers
// and reads as the same solid computed into a new net.
TEST_F(NetTest, SolidsComputedAgainReadAsFreshOnes) {
    Points cloud{};
    for (const auto& p : hulltest::sphereCloud(300, 7)) cloud.add({p[0], p[1], p[2]});
    Points cube{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    Points star{};
    for (int i = 0; i < 10; ++i) {
        // Even points lie at radius 2 and odd ones at 0.7, which makes a five-pointed star: a
        // non-convex base for the pyramid and the prism.
        const double r = i % 2 == 0 ? 2.0 : 0.7, a = 2.0 * kPi * i / 10;
        star.add({r * std::cos(a), r * std::sin(a), 0.0});
    }
    Points tetra{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Points corners{{0, 0, 0}, {1, 2, 3}};
    // The third point has weight 0, so this build fails and leaves the net empty in the middle of
    // the sequence.
    Points bad{{0, 0, 0}, {1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1}};
    Point3 apex = point3(0.1, 0.2, 3);
    Vector3 up = vector3(0, 0.5, 2);
    using Build = std::function<int(sMKNet3*)>;
    // The order matters: the net shrinks from the cloud to the cube, changes to non-convex shapes,
    // is emptied by the failure and finally grows back to the cloud. The functions capture the
    // locals by reference, so those must outlive this list.
    const std::vector<std::pair<const char*, Build>> builds{
        {"cloud", [&](sMKNet3* n) { return MKGetConvexHullByNPoints3(cloud.count(), cloud.data(), n); }},
        {"cube", [&](sMKNet3* n) { return MKGetConvexHullByNPoints3(cube.count(), cube.data(), n); }},
        {"star pyramid",
         [&](sMKNet3* n) { return MKGetPyramidByPolygonAndPoint3(star.count(), star.data(), apex.get(), 0, n); }},
        {"tetrahedron", [&](sMKNet3* n) { return MKGetConvexHullByNPoints3(tetra.count(), tetra.data(), n); }},
        {"star prism", [&](sMKNet3* n) { return MKGetPrismByPolygonAndVector3(star.count(), star.data(), up.get(), n); }},
        {"failed hull", [&](sMKNet3* n) { return MKGetConvexHullByNPoints3(bad.count(), bad.data(), n); }},
        {"box", [&](sMKNet3* n) { return MKGetXYZBoxByTwoPoints3(corners.raw[0], corners.raw[1], n); }},
        {"cloud again", [&](sMKNet3* n) { return MKGetConvexHullByNPoints3(cloud.count(), cloud.data(), n); }},
    };
    Net reused = net();
    for (const auto& [name, build] : builds) {
        SCOPED_TRACE(name);
        Net fresh = net();
        const int expected = build(fresh.get());
        // The failed build is compared in the same way: both nets must give the same answer, and
        // both read as empty.
        ASSERT_EQ(build(reused.get()), expected);
        EXPECT_EQ(MKGetNetNFaces(reused.get()), MKGetNetNFaces(fresh.get()));
        EXPECT_EQ(MKGetNetReferenceFace3(reused.get()), MKGetNetReferenceFace3(fresh.get()));
        EXPECT_EQ(text(reused.get()), text(fresh.get()));
        // Skips the failed hull, which has no faces to check.
        if (MKGetNetNFaces(reused.get()) > 0) expectFullyGlued(reused.get());
    }
}

// A hull's faces are made together: they outlive one another in any order.
// Cut in half (faces dropped, others grown past the corners a face holds
// in itself), copied, the source computed again and destroyed, the copy
// and the net computed again read as before; with few faces, and with so
// many that their memory is mapped on its own.
TEST_F(NetTest, HullFacesOutliveTheirNeighbours) {
    for (const int count : {200, 25000}) {
        SCOPED_TRACE(count);
        Points cloud{};
        for (const auto& p : hulltest::sphereCloud(count, 11)) cloud.add({p[0], p[1], p[2]});
        Net fresh = net();
        // This net stays uncut until the end. It supplies the text of the whole hull and later the
        // second run of the same cut.
        ASSERT_EQ(MKGetConvexHullByNPoints3(cloud.count(), cloud.data(), fresh.get()), 4);
        const std::string hull = text(fresh.get());
        Net source = net();
        ASSERT_EQ(MKGetConvexHullByNPoints3(cloud.count(), cloud.data(), source.get()), 4);
        Plane3 plane(MKCreatePlane3());
        const double halving[4] = {0.3, 0.2, 1.0, -0.1};
        MKSetPlaneDoubleCoordinates3(halving, plane.get());
        // The point chooses which side of the plane is kept.
        Point3 keep = point3(0, 0, 2);
        ASSERT_EQ(MKIntersectNetWithHalfSpace3(source.get(), plane.get(), keep.get()), 1);
        const int kept = MKGetNetNFaces(source.get());
        EXPECT_GT(kept, 0);
        // The cut must drop more faces than it adds, otherwise no memory of dropped faces would be
        // in play.
        EXPECT_LT(kept, MKGetNetNFaces(fresh.get()));
        const std::string cutText = text(source.get());
        Net copy = net();
        ASSERT_EQ(MKCopyNet3(source.get(), copy.get()), 0);
        // Computes into the net that was just cut, while the copy made from its cut state is still
        // alive. The full hull has to come back unchanged.
        ASSERT_EQ(MKGetConvexHullByNPoints3(cloud.count(), cloud.data(), source.get()), 4);
        EXPECT_EQ(text(source.get()), hull);
        // Destroys the source before the copy is read, so the copy cannot depend on faces the
        // source owned.
        source.reset();
        EXPECT_EQ(text(copy.get()), cutText);
        // The same cut on the untouched net gives the same text, which shows that the earlier
        // copying and recomputing had no effect on it.
        ASSERT_EQ(MKIntersectNetWithHalfSpace3(fresh.get(), plane.get(), keep.get()), 1);
        EXPECT_EQ(text(fresh.get()), cutText);
    }
}

}  // namespace

}  // namespace solidsfrompoints_test
