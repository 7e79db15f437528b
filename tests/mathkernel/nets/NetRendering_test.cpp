// Drawing nets: triangles with their attributes and the face's tag, edges
// once per glued pair with their lengths, corners once per solid.
#include <cmath>

#include "NetFixtures.h"

namespace netrendering_test {

namespace {

using namespace nettest;

// Each case builds a net, replays it through a recording device with draw() and checks the command
// stream that comes back. Groups and vertices are tallied by kind: slot 1 for points, 2 for lines,
// 3 for triangles. The expected numbers come from counting faces, glued pairs and solid corners by
// hand, so they show whether shared edges and corners were drawn once or once per face. The last
// case calls the export directly to reach its failure answers.
TEST_F(NetTest, CubeEdgesCornersAndTriangles) {
    Net cube = reference(2);
    const Drawing lines = draw(cube.get(), MK_GRAPHIC_ACCEPT_LINES);
    EXPECT_EQ(lines.groups[2], 6);
    EXPECT_EQ(lines.groups[1] + lines.groups[3], 0);
    // 12 cube edges with 2 ends each; drawing the edges face by face would give 6 * 4 * 2 = 48.
    EXPECT_EQ(lines.vertices[2], 24);
    // Line vertices come in pairs: the first end carries attribute 0 and the second the edge's
    // length, 5, so the flag flips after each vertex.
    bool start = true;
    for (const RecordedCommand& c : lines.commands) {
        if (c.command != MK_GRAPHIC_VERTEX) continue;
        EXPECT_EQ(c.second, 0);
        ASSERT_EQ(c.attributes.size(), 1u);
        if (start)
            EXPECT_EQ(c.attributes[0], 0.0);
        else
            EXPECT_NEAR(c.attributes[0], 5.0, 1e-12);
        start = !start;
    }

    EXPECT_EQ(draw(cube.get(), MK_GRAPHIC_ACCEPT_POINTS).vertices[1], 8);
    EXPECT_EQ(draw(cube.get(), MK_GRAPHIC_ACCEPT_POINTS).groups[1], 6);

    const Drawing triangles = draw(cube.get(), MK_GRAPHIC_ACCEPT_TRIANGLES);
    EXPECT_EQ(triangles.groups[3], 6);
    // 6 faces * 4 triangles * 3 vertices: a square is drawn as four triangles, not the two it
    // could be split into.
    EXPECT_EQ(triangles.vertices[3], 72);
    for (const RecordedCommand& c : triangles.commands) {
        if (c.command == MK_GRAPHIC_BEGIN) {
            EXPECT_EQ(c.third, 0);
        }
        if (c.command != MK_GRAPHIC_VERTEX) continue;
        ASSERT_EQ(c.attributes.size(), 2u);
        ASSERT_EQ(c.point.size(), 4u);
        EXPECT_EQ(c.point[3], 1.0);
    }
    // Face 0 (normal +z): the attributes are x and y.
    const RecordedCommand& first = triangles.commands[1];
    // Command 0 is the BEGIN of face 0, so command 1 is its first vertex.
    EXPECT_EQ(first.attributes[0], first.point[0]);
    EXPECT_EQ(first.attributes[1], first.point[1]);

    const Drawing all = draw(cube.get(), 7);
    // Mask 7 turns on the three kinds together, giving 6 groups of each.
    EXPECT_EQ(all.groups[1] + all.groups[2] + all.groups[3], 18);
    EXPECT_EQ(draw(cube.get(), 0).commands.size(), 0u);
}

TEST_F(NetTest, TagReachesTheTriangleBeginAndOpenEdgesAreFlagged) {
    // Two 2 by 1 rectangles, the second shifted up by 1, glued along edge 2 of the first and edge
    // 0 of the second.
    Net n = netFrom("(F(B(2,1),I7),F(B(2,1),X(0,1,0)),L(0,2,1,0,180))");
    const Drawing triangles = draw(n.get(), MK_GRAPHIC_ACCEPT_TRIANGLES);
    ASSERT_GE(triangles.commands.size(), 1u);
    EXPECT_EQ(triangles.commands[0].command, MK_GRAPHIC_BEGIN);
    EXPECT_EQ(triangles.commands[0].third, 7);
    const Drawing lines = draw(n.get(), MK_GRAPHIC_ACCEPT_LINES);
    EXPECT_EQ(lines.vertices[2], 14);  // 7 edges, the glued one once
    int open = 0;
    for (const RecordedCommand& c : lines.commands)
        if (c.command == MK_GRAPHIC_VERTEX && c.second == MK_VERTEX_NET_BOUNDARY_EDGE) ++open;
    // 6 unglued edges with 2 flagged ends each; the other 2 of the 14 vertices belong to the glued
    // edge and carry no flag.
    EXPECT_EQ(open, 12);
    // 8 rectangle corners less the 2 that the glued edge merges.
    EXPECT_EQ(draw(n.get(), MK_GRAPHIC_ACCEPT_POINTS).vertices[1], 6);
}

TEST_F(NetTest, AuxiliaryVerticesAreNeverDrawnAsPoints) {
    Net n = netFrom("(F(R(6,1)),F(S(5,2,1),X(9,0,0)))");
    // 6 hexagon corners and 5 star points. The triangles below use further vertices, which must
    // not show up here: (6 + 5) * 3 = 33.
    EXPECT_EQ(draw(n.get(), MK_GRAPHIC_ACCEPT_POINTS).vertices[1], 11);
    EXPECT_EQ(draw(n.get(), MK_GRAPHIC_ACCEPT_TRIANGLES).vertices[3], 33);
}

TEST_F(NetTest, DrawingNeedsADevice) {
    Net cube = reference(2);
    EXPECT_EQ(MKDiscretizeGraphicNet3(cube.get(), nullptr), -1);
    RecordingDevice device;
    EXPECT_EQ(MKDiscretizeGraphicNet3(nullptr, device.device()), -1);
    // Everything except acceptedKinds stays zero, so a device that accepts each kind but supplies
    // nothing else is refused.
    MKGraphicDevice silent{};
    silent.acceptedKinds = 7;
    EXPECT_EQ(MKDiscretizeGraphicNet3(cube.get(), &silent), -1);
}

}  // namespace

}  // namespace netrendering_test
