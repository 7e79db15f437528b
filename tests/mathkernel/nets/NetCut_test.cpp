// Cutting nets by half-spaces: halves, misses, everything cut away, refused
// cuts, and caps that cannot be made.
#include <cmath>

#include "NetFixtures.h"
#include "nets/Net.h"

namespace netcut_test {

namespace {

using namespace nettest;

int cut(sMKNet3* n, std::initializer_list<double> plane, std::initializer_list<double> keep) {
    Plane3 p(MKCreatePlane3());
    MKSetPlaneDoubleCoordinates3(plane.begin(), p.get());
    const double* k = keep.begin();
    Point3 x = point3(k[0], k[1], k[2], keep.size() > 3 ? k[3] : 1.0);
    return MKIntersectNetWithHalfSpace3(n, p.get(), x.get());
}

int links(sMKNet3* n) {
    const std::string t = text(n);
    int count = 0;
    for (size_t at = t.find("L("); at != std::string::npos; at = t.find("L(", at + 1)) ++count;
    return count;
}

bool everyEdgeGlued(sMKNet3* n) {
    mk::Nets::Net& net = *dynamic_cast<mk::Nets::Net*>(reinterpret_cast<mk::Object*>(n));
    return net.isClosed();
}

TEST_F(NetTest, CubeCutInHalf) {
    Net cube = reference(2);
    ASSERT_EQ(cut(cube.get(), {0, 0, 1, 2.5}, {0, 0, -1, 1}), 1);
    EXPECT_EQ(MKGetNetNFaces(cube.get()), 6);
    EXPECT_EQ(MKGetNetReferenceFace3(cube.get()), 5);
    EXPECT_NEAR(volume(cube.get()), 62.5, 1e-9);
    EXPECT_NEAR(area(cube.get()), 100.0, 1e-9);
    EXPECT_EQ(links(cube.get()), 12);
    EXPECT_TRUE(everyEdgeGlued(cube.get()));
    EXPECT_EQ(corners(cube.get()), 8);
    int symbol[2];
    EXPECT_EQ(MKGetNetFaceSymbol(cube.get(), 0, symbol), 1);
    for (int f = 1; f <= 4; ++f) EXPECT_EQ(MKGetNetFaceSymbol(cube.get(), f, symbol), 0) << f;
    // The side faces keep their texts; the cap is written as G.
    const std::string t = text(cube.get());
    int shapes = 0;
    for (size_t at = t.find("R(4,5)"); at != std::string::npos; at = t.find("R(4,5)", at + 1)) ++shapes;
    EXPECT_EQ(shapes, 5);
    EXPECT_NE(t.find("F(G,"), std::string::npos);
    // The cap lies in z = -2.5 with its normal pointing out of the half.
    for (int v = 0; !vertex(cube.get(), 5, v).empty(); ++v)
        EXPECT_NEAR(vertex(cube.get(), 5, v)[2], -2.5, 1e-12);
    Ray down({0.3, 0.2, 10}, {0, 0, -1}, 0.1);
    down.record.depth = 0.0;
    int out[2];
    ASSERT_EQ(MKPickNetElement3(cube.get(), 4, &down.record, out), 1);
    EXPECT_EQ(out[0], 5);
    // Folding from the cap unfolds the half flat.
    Context c = context();
    MKGetNetFoldingContextFromFace3(cube.get(), -1, 1.0, c.get());
    EXPECT_EQ(MKOperateNetFoldingContext3(c.get(), cube.get()), 6);
    EXPECT_NEAR(area(cube.get()), 100.0, 1e-9);
}

TEST_F(NetTest, SlantedCutsKeepAClosedSolid) {
    // A wedge along a vertical edge cut off the cube, and the rest.
    Net corner = reference(2);
    ASSERT_EQ(cut(corner.get(), {-1, 0, 0, 2.5}, {5, 0, 0}), 1);  // keep x > 2.5
    EXPECT_TRUE(everyEdgeGlued(corner.get()));
    EXPECT_EQ(MKGetNetNFaces(corner.get()), 5);  // a wedge along a vertical edge
    Net rest = reference(2);
    ASSERT_EQ(cut(rest.get(), {-1, 0, 0, 2.5}, {0, 0, -1}), 1);
    EXPECT_TRUE(everyEdgeGlued(rest.get()));
    EXPECT_EQ(MKGetNetNFaces(rest.get()), 7);
    EXPECT_NEAR(volume(corner.get()) + volume(rest.get()), 125.0, 1e-9);
    EXPECT_GT(volume(corner.get()), 0.0);
    // Cutting a tetrahedron through its middle, then again.
    Net tetra = reference(1);
    ASSERT_EQ(cut(tetra.get(), {0, 0, 1, 1.5}, {0, 0, 0}), 1);
    EXPECT_TRUE(everyEdgeGlued(tetra.get()));
    const double first = volume(tetra.get());
    EXPECT_LT(first, 14.731391274719739);
    ASSERT_EQ(cut(tetra.get(), {1, 0, 0, 0}, {1, 0, 0}), 1);
    EXPECT_TRUE(everyEdgeGlued(tetra.get()));
    EXPECT_LT(volume(tetra.get()), first);
}

TEST_F(NetTest, CutsThatChangeNothingOrRemoveEverything) {
    Net cube = reference(2);
    const std::string before = text(cube.get());
    EXPECT_EQ(cut(cube.get(), {0, 0, 1, 2.5}, {0, 0, -2.5}), 0);  // on the plane
    EXPECT_EQ(cut(cube.get(), {0, 0, 1, 2.5}, {0, 0, 1, 0}), 0);  // at infinity
    EXPECT_EQ(text(cube.get()), before);

    ASSERT_EQ(cut(cube.get(), {0, 0, 1, -1}, {0, 0, -1}), 1);  // the plane z = 1 misses
    EXPECT_EQ(MKGetNetReferenceFace3(cube.get()), 0);
    EXPECT_EQ(MKGetNetNFaces(cube.get()), 6);
    EXPECT_NEAR(volume(cube.get()), 125.0, 1e-9);

    // A plane through the top face keeping the solid: capped again in place.
    ASSERT_EQ(cut(cube.get(), {0, 0, 1, 0}, {0, 0, -1}), 1);
    EXPECT_EQ(MKGetNetNFaces(cube.get()), 6);
    EXPECT_EQ(MKGetNetReferenceFace3(cube.get()), 5);
    EXPECT_NEAR(volume(cube.get()), 125.0, 1e-9);
    EXPECT_TRUE(everyEdgeGlued(cube.get()));

    ASSERT_EQ(cut(cube.get(), {0, 0, 1, -1}, {0, 0, 2}), 0);  // keeps z > 1: nothing
    EXPECT_EQ(MKGetNetNFaces(cube.get()), 0);
    EXPECT_EQ(MKGetNetReferenceFace3(cube.get()), -1);

    Net flat = reference(2);
    Context c = context();
    MKGetNetFoldingContextFromFace3(flat.get(), -1, 1.0, c.get());
    MKOperateNetFoldingContext3(c.get(), flat.get());
    const std::string open = text(flat.get());
    EXPECT_EQ(cut(flat.get(), {1, 0, 0, 0}, {1, 0, 0}), 0);
    EXPECT_EQ(text(flat.get()), open);

    Plane3 p(MKCreatePlane3());
    EXPECT_EQ(MKIntersectNetWithHalfSpace3(cube.get(), p.get(), nullptr), -1);
    EXPECT_EQ(MKIntersectNetWithHalfSpace3(nullptr, p.get(), point3(0, 0, 0).get()), -1);
}

// Two glued squares with an open edge whose turn around its start vertex
// comes back to itself through a broken link: the walk must stop.
TEST_F(NetTest, CapsThatCannotBeMadeFail) {
    mk::Nets::Net net;
    mk::Nets::Face& a = net.appendNewFace();
    mk::Nets::Face& b = net.appendNewFace();
    a.setRectangle(1, 1);
    b.setRectangle(1, 1);
    b.placement.position[0] = 1.0;
    a.placeVertices();
    b.placeVertices();
    a.halfEdges[1]->partner = b.halfEdges[3];
    b.halfEdges[3]->partner = a.halfEdges[1];
    b.halfEdges[3]->previous = a.halfEdges[1];  // the broken link
    EXPECT_EQ(net.capHole(39), -1);
    EXPECT_EQ(net.faceCount(), 2);

    // Two separate holes: the walk does not take every open edge.
    Net twoLoops = netFrom("(F(B(1,1)),F(B(1,1),X(5,0,0)))");
    mk::Nets::Net& loops = *dynamic_cast<mk::Nets::Net*>(reinterpret_cast<mk::Object*>(twoLoops.get()));
    EXPECT_EQ(loops.capHole(39), -1);
    EXPECT_EQ(loops.faceCount(), 2);
    // No open edge: nothing to cap.
    Net cube = reference(2);
    EXPECT_EQ(dynamic_cast<mk::Nets::Net*>(reinterpret_cast<mk::Object*>(cube.get()))->capHole(39), -1);
}

TEST_F(NetTest, ACutWhoseCapFailsAnswersMinusOne) {
    // A closed net whose gluing does not close around a corner: an L-shaped
    // cycle of four squares glued as a band, then closed by glued pairs that
    // meet in space but are no solid. Cutting leaves a hole the walk cannot
    // follow.
    Net band = netFrom(
        "(F(B(1,1)),F(B(1,1),X(1,0,0)),F(B(1,1),X(2,0,0)),F(B(1,1),X(3,0,0)),"
        "L(0,1,1,3,180),L(1,1,2,3,180),L(2,1,3,3,180),L(3,1,0,3,180),"
        "L(0,0,0,2,180),L(1,0,1,2,180),L(2,0,2,2,180),L(3,0,3,2,180))");
    ASSERT_EQ(MKGetNetNFaces(band.get()), 4);
    Net copy = net();
    MKCopyNet3(band.get(), copy.get());
    EXPECT_EQ(cut(band.get(), {-1, 0, 0, 0.5}, {0, 0.5, 0}), -1);
    // The reference face follows the faces that are left.
    EXPECT_EQ(MKGetNetNFaces(band.get()), 1);
    EXPECT_EQ(MKGetNetReferenceFace3(band.get()), 0);
    MKSetNetReferenceFace3(copy.get(), 2);
    EXPECT_EQ(cut(copy.get(), {-1, 0, 0, 0.5}, {0, 0.5, 0}), -1);
    EXPECT_EQ(MKGetNetReferenceFace3(copy.get()), -1);
}

}  // namespace

}  // namespace netcut_test
