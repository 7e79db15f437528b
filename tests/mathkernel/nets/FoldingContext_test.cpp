// Folding contexts: the hinge tree of a face, unfolding flat and folding
// back, fitting a net, the context text and the per-edge angle.
#include <cmath>

#include "NetFixtures.h"

namespace foldingcontext_test {

namespace {

using namespace nettest;

// Each L reads parent face, parent edge, child face, child edge, unfolding factor. Parents come
// before their children: face 4 hangs on face 2, so its link follows the one that places face 2.
// Five links are enough to reach all six faces from face 0.
const char* const kFlatCubeContext =
    "(\n  X(0,0,0),Q(1,0,0,0),\n  L(0,0,2,3,1),\n  L(0,1,3,1,1),\n  L(0,2,5,2,1),\n  L(0,3,1,0,1),\n  "
    "L(2,1,4,1,1)\n)";

double maxAbsZ(sMKNet3* n) {
    // The inner loop has no vertex count to go by; it stops at the first index for which vertex()
    // gives an empty result.
    double m = 0;
    for (int f = 0; f < MKGetNetNFaces(n); ++f)
        for (int v = 0; !vertex(n, f, v).empty(); ++v) m = std::max(m, std::fabs(vertex(n, f, v)[2]));
    return m;
}

TEST_F(NetTest, CubeUnfoldsFlatAndFoldsBack) {
    Net cube = reference(2);
    Context c = context();
    // Asking for face -1 roots the tree at face 0 here, which the fixed-face query below confirms.
    // Factor 1.0 means fully flat.
    ASSERT_EQ(MKGetNetFoldingContextFromFace3(cube.get(), -1, 1.0, c.get()), 1);
    EXPECT_EQ(text(c.get()), kFlatCubeContext);
    double factor = 0;
    EXPECT_EQ(MKGetNetFoldingContextFirstFixedFace3(c.get(), &factor), 0);
    EXPECT_EQ(factor, 1.0);

    ASSERT_EQ(MKOperateNetFoldingContext3(c.get(), cube.get()), 6);
    EXPECT_LT(maxAbsZ(cube.get()), 1e-12);
    // Six squares have 24 edge sides. The five hinges use up 10 of them, which leaves an outline
    // of 14 edges and so 14 corners.
    EXPECT_EQ(corners(cube.get()), 14);
    EXPECT_NEAR(area(cube.get()), 150.0, 1e-9);
    EXPECT_NEAR(volume(cube.get()), 0.0, 1e-9);
    const Drawing lines = draw(cube.get(), MK_GRAPHIC_ACCEPT_LINES);
    // Each line contributes two vertices, hence the halving: 14 outline edges plus 5 hinges make
    // 19 lines.
    EXPECT_EQ(lines.vertices[2] / 2, 19);
    int open = 0;
    for (const RecordedCommand& r : lines.commands)
        if (r.command == MK_GRAPHIC_VERTEX && r.second == MK_VERTEX_NET_BOUNDARY_EDGE) ++open;
    EXPECT_EQ(open / 2, 14);

    // Folding back closes the hinges; the opened pairs stay open.
    ASSERT_EQ(MKUpdateNetFoldingContextGlobal3(cube.get(), 0.0, c.get()), 1);
    ASSERT_EQ(MKOperateNetFoldingContext3(c.get(), cube.get()), 6);
    EXPECT_NEAR(volume(cube.get()), 125.0, 1e-9);
    // Coinciding corners are not merged again: the volume is back to 125, but the seven cube edges
    // that were opened still count as 14 separate sides.
    EXPECT_EQ(corners(cube.get()), 14);
    EXPECT_LT(maxAbsZ(cube.get()) - 5.0, 1e-9);
}

TEST_F(NetTest, HalfFoldedHingesTakeTheirInterpolatedAngle) {
    Net cube = reference(2);
    Context c = context();
    MKGetNetFoldingContextFromFace3(cube.get(), -1, 0.5, c.get());
    ASSERT_EQ(MKOperateNetFoldingContext3(c.get(), cube.get()), 6);
    // The angle is interpolated between the folded 90 degrees and the flat 180: 90 + 0.5 * (180 -
    // 90) = 135.
    EXPECT_NE(text(cube.get()).find("L(0,0,2,3,135)"), std::string::npos) << text(cube.get());
    // Face 1 (across edge 3 of face 0) keeps its edge on face 0's edge.
    const auto a = edge(cube.get(), 0, 3);
    const auto b = edge(cube.get(), 1, 0);
    EXPECT_LT(distance(a[0], b[1]), 1e-12);
    EXPECT_LT(distance(a[1], b[0]), 1e-12);
}

TEST_F(NetTest, ContextsThatDoNotFitAreRefused) {
    Net cube = reference(2);
    const std::string before = text(cube.get());
    Context fromThree = context();
    MKGetNetFoldingContextFromFace3(cube.get(), 3, 1.0, fromThree.get());
    EXPECT_EQ(MKGetNetFoldingContextFirstFixedFace3(fromThree.get(), nullptr), 3);
    // The answer is the number of faces placed on success, as with the 6 above, and 0 on refusal.
    // A refusal must leave the net's text as it was.
    EXPECT_EQ(MKOperateNetFoldingContext3(fromThree.get(), cube.get()), 0);
    EXPECT_EQ(text(cube.get()), before);

    Context empty = context();
    EXPECT_EQ(MKOperateNetFoldingContext3(empty.get(), cube.get()), 0);
    // Each row alters the valid cube tree in one respect. The last two put -1 in place of a parent
    // face and of a parent edge.
    const char* unfitting[] = {
        "(L(0,0,9,3,1))",                                                      // a missing face
        "(L(0,0,2,3,1),L(0,1,3,1,1),L(0,2,5,2,1),L(0,3,1,0,1),L(2,1,4,2,1))",  // not partners
        "(L(0,0,2,3,1),L(0,1,3,1,1),L(0,2,5,2,1),L(0,3,1,0,1),L(4,1,2,1,1))",  // parent not placed
        "(L(0,0,2,3,1),L(0,1,3,1,1),L(0,2,5,2,1),L(0,3,1,0,1),L(2,0,1,3,1))",  // child placed twice
        "(L(0,0,2,3,1),L(0,1,3,1,1),L(0,2,5,2,1),L(0,3,1,0,1))",               // a face left out
        "(L(-1,0,2,3,1),L(0,1,3,1,1),L(0,2,5,2,1),L(0,3,1,0,1),L(2,1,4,1,1))",
        "(L(0,0,2,3,1),L(0,1,3,1,1),L(0,2,5,2,1),L(0,3,1,0,1),L(2,-1,4,1,1))",
    };
    for (const char* source : unfitting) {
        Context c = context();
        // Parsing succeeds for every row, because the text reader does not know the net. The
        // mismatch can only show when the context is applied.
        ASSERT_EQ(parse(c.get(), source).answer, 0) << source;
        EXPECT_EQ(MKOperateNetFoldingContext3(c.get(), cube.get()), 0) << source;
    }
    // One cube is shared by all the rows, so this single comparison covers every refusal above.
    EXPECT_EQ(text(cube.get()), before);
    // A single face has no hinge.
    Net one = netFrom("(F(B(1,1)))");
    Context c = context();
    MKGetNetFoldingContextFromFace3(one.get(), -1, 1.0, c.get());
    EXPECT_EQ(MKOperateNetFoldingContext3(c.get(), one.get()), 0);
}

TEST_F(NetTest, NewContextAndItsText) {
    Context c = context();
    double factor = 0;
    EXPECT_EQ(MKGetNetFoldingContextFirstFixedFace3(c.get(), &factor), -1);
    EXPECT_EQ(factor, -1.0);
    EXPECT_EQ(text(c.get()), "(\n  X(0,0,0),Q(1,0,0,0)\n)");

    Context read = context();
    // Spaces are allowed between the items, the S entry is read but not written back, and the
    // quaternion (0,0,0,3) comes out normalized as (0,0,0,1). Reading stops after the closing
    // parenthesis, so the four characters of "rest" are not consumed.
    const std::string source = "( X(1,2,3) , Q(0,0,0,3) ,S 2, L ( 0 , 1 , 2 , 3 , 0.25 ) )rest";
    const ParseResult r = parse(read.get(), source);
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.consumed, static_cast<long>(source.size() - 4));
    EXPECT_EQ(text(read.get()), "(\n  X(1,2,3),Q(0,0,0,1),\n  L(0,1,2,3,0.25)\n)");
    double t[3];
    EXPECT_EQ(MKGetNetFoldingContextDoubleTranslation3(read.get(), t), 1);
    EXPECT_EQ(t[2], 3.0);
    const double moved[3] = {4, 5, 6};
    EXPECT_EQ(MKSetNetFoldingContextDoubleTranslation3(moved, read.get()), 1);
    // The identity replaces both the translation just set and the rotation that was read; the
    // hinge stays.
    EXPECT_EQ(MKSetNetFoldingContextMappingToIdentity3(read.get()), 1);
    EXPECT_EQ(text(read.get()), "(\n  X(0,0,0),Q(1,0,0,0),\n  L(0,1,2,3,0.25)\n)");
    Context copy = context();
    EXPECT_EQ(MKCopyNetFoldingContext3(read.get(), copy.get()), 0);
    EXPECT_EQ(text(copy.get()), text(read.get()));

    for (const char* refused : {"()", "(X(0,0,0),Q(0,0,0,0))", "(X (0,0,0))", "(Y1)", "(L(0,1,2,3))",
                                "(X(0,0,0)", "(L(0,1,2,3,1);"}) {
        Context bad = context();
        const ParseResult b = parse(bad.get(), refused);
        EXPECT_EQ(b.answer, -1) << refused;
        // A failed parse reports nothing consumed, however far the reader got.
        EXPECT_EQ(b.consumed, 0) << refused;
    }
    // A refused text keeps what was read.
    Context partial = context();
    EXPECT_EQ(parse(partial.get(), "(L(0,1,2,3,1),Y)").answer, -1);
    // The hinge read before the bad Y is still there, so its parent, face 0, is the fixed face.
    EXPECT_EQ(MKGetNetFoldingContextFirstFixedFace3(partial.get(), nullptr), 0);
    EXPECT_EQ(MKGetNetFoldingContextDoubleTranslation3(partial.get(), nullptr), -1);
    EXPECT_EQ(MKSetNetFoldingContextDoubleTranslation3(nullptr, partial.get()), -1);
}

TEST_F(NetTest, MappingFromAFaceAndPerEdgeAngles) {
    Net cube = reference(2);
    Context c = context();
    MKGetNetFoldingContextFromFace3(cube.get(), -1, 0.0, c.get());
    // The cube's faces run from 0 to 5, so 6 is the first index out of range.
    EXPECT_EQ(MKSetNetFoldingContextMappingFromFaceMapping3(cube.get(), 6, c.get()), 0);
    EXPECT_EQ(MKSetNetFoldingContextMappingFromFaceMapping3(cube.get(), 3, c.get()), 1);
    MKSetNetFoldingContextMappingFromFaceMapping3(cube.get(), -1, c.get());

    // Open the hinge 0.3 - 1.0 flat from the record of a picked edge.
    MKNetFoldingEdgeInfo info{};
    // The record describes the hinge from the child's side: the picked edge is 1.0, and its
    // partner 0.3 is the parent side under which the context stores the link.
    info.face = 1;
    info.edge = 0;
    info.partnerFace = 0;
    info.partnerEdge = 3;
    // The angle is in radians and becomes a factor: folded at pi/2, an angle of pi gives (pi -
    // pi/2) / (pi - pi/2) = 1.
    info.currentAngle = 3.141592653589793;
    EXPECT_EQ(MKUpdateNetFoldingContextEdge3(cube.get(), &info, c.get()), 1);
    EXPECT_NE(text(c.get()).find("L(0,3,1,0,1)"), std::string::npos) << text(c.get());
    // The other hinges keep their factor 0; only the picked one moves.
    EXPECT_NE(text(c.get()).find("L(0,0,2,3,0)"), std::string::npos);
    info.partnerEdge = 9;  // no such edge: nothing changes
    // The answer is 1 even though no hinge matches, so it does not tell whether anything was
    // updated.
    EXPECT_EQ(MKUpdateNetFoldingContextEdge3(cube.get(), &info, c.get()), 1);
    EXPECT_EQ(MKUpdateNetFoldingContextEdge3(cube.get(), nullptr, c.get()), -1);

    // A hinge whose folded angle is pi cannot be set from an angle.
    Net flat = netFrom("(F(B(1,1)),F(B(1,1)),L(0,1,1,3,180))");
    // With the link already at 180 degrees, the span between folded and flat is zero, and dividing
    // by it would give no usable factor.
    Context f = context();
    MKGetNetFoldingContextFromFace3(flat.get(), -1, 0.0, f.get());
    EXPECT_EQ(text(f.get()), "(\n  X(0,0,0),Q(1,0,0,0),\n  L(0,1,1,3,0)\n)");
    MKNetFoldingEdgeInfo hinge{};
    hinge.partnerFace = 0;
    hinge.partnerEdge = 1;
    hinge.currentAngle = 1.0;
    MKUpdateNetFoldingContextEdge3(flat.get(), &hinge, f.get());
    // The factor is still the 0 it was built with, not an infinity or a NaN.
    EXPECT_EQ(text(f.get()), "(\n  X(0,0,0),Q(1,0,0,0),\n  L(0,1,1,3,0)\n)");
}

}  // namespace

}  // namespace foldingcontext_test
