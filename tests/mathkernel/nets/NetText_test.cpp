// The net text: the writer's exact form, reading back, refused texts, blanks,
// quaternions and the bounds that keep a text from exhausting memory.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <random>

#include "NetFixtures.h"
#include "nets/Net.h"

namespace nettext_test {

namespace {

using namespace nettest;

// Nets are turned into text and parsed back, and the two sides are compared as whole strings, as
// fragments or through the geometry they describe. The writer has one fixed form with defaults
// spelled out, while the parser takes looser input, so a text may change on its first write and
// must stay the same from then on. Refusals are checked for their answer, the consumed length and
// the faces left behind. This helper counts the places where a piece occurs, overlapping ones
// included, because the search resumes one character after each hit.
int count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// The empty net is the one form here that does not make the round trip: the writer produces it,
// but the parser answers -1, consumes nothing and leaves a net with no faces and no reference
// face.
TEST_F(NetTest, EmptyNetTextIsWrittenButRefused) {
    Net n = net();
    EXPECT_EQ(text(n.get()), "(\n  \n)");
    Net back = net();
    const ParseResult r = parse(back.get(), "(\n  \n)");
    EXPECT_EQ(r.answer, -1);
    EXPECT_EQ(r.consumed, 0);
    EXPECT_EQ(MKGetNetNFaces(back.get()), 0);
    EXPECT_EQ(MKGetNetReferenceFace3(back.get()), -1);
}

TEST_F(NetTest, CubeTextHasTheWritersFormAndReadsBack) {
    Net cube = reference(2);
    // Moves the reference face away from 0 so that the read-back below can show that the text does
    // not carry it: the parsed net answers 0 again.
    MKSetNetReferenceFace3(cube.get(), 4);
    const std::string t = text(cube.get());
    // rfind with start position 0 can match only at the very beginning, so this is a prefix check.
    EXPECT_EQ(t.rfind("(\n  F(R(4,5),X(0,0,0),Q(1,0,0,0),D1),\n    F(R(4,5),X(", 0), 0u) << t;
    EXPECT_EQ(count(t, ",\n  L("), 12);
    // Ties the angles to the links: 12 links, each ending in exactly 90 with no rounding digits.
    EXPECT_EQ(count(t, ",90)"), 12) << t;
    EXPECT_EQ(t.substr(t.size() - 2), "\n)");
    EXPECT_EQ(count(t, "F("), 6);

    Net back = net();
    // The parser has to stop after the closing parenthesis, so the consumed length is that of t
    // without the added word.
    const std::string source = t + " trailing";
    const ParseResult r = parse(back.get(), source);
    EXPECT_EQ(r.answer, 0);
    EXPECT_EQ(r.consumed, static_cast<long>(t.size()));
    EXPECT_EQ(MKGetNetNFaces(back.get()), 6);
    EXPECT_EQ(MKGetNetReferenceFace3(back.get()), 0);
    EXPECT_NEAR(volume(back.get()), 125.0, 1e-9);
    // The links read back alike; rotations within rounding.
    const std::string again = text(back.get());
    EXPECT_EQ(again.substr(again.find(",\n  L(")), t.substr(t.find(",\n  L(")));
    for (int f = 0; f < 6; ++f)
        for (int v = 0; v < 4; ++v)
            EXPECT_LT(distance(vertex(back.get(), f, v), vertex(cube.get(), f, v)), 1e-12);
}

TEST_F(NetTest, RoundTripKeepsShapesTagsAndAngles) {
    // Face 0 gives each item, while the later faces leave some out. The checks below expect the
    // omitted ones to be written as X(0,0,0), Q(1,0,0,0) and D1, a missing tag to stay unwritten,
    // and 1e-3 to come back as 0.001.
    const std::string source =
        "(F(T(3,4,5),X(1,2,3),Q(0.5,0.5,0.5,0.5),D2,I7),F(B(1.5,2),X(0,0,1e-3),Q(0,0,0,1),D0.25),"
        "F(S(5,2,1)),F(G,X(4,5,6)),L(0,0,1,2,37.5))";
    Net n = net();
    ASSERT_EQ(parse(n.get(), source).answer, 0);
    const std::string t = text(n.get());
    EXPECT_NE(t.find("F(T(3,4,5),X(1,2,3),Q(0.5,0.5,0.5,0.5),D2,I7)"), std::string::npos) << t;
    EXPECT_NE(t.find("F(B(1.5,2),X(0,0,0.001),Q(0,0,0,1),D0.25)"), std::string::npos) << t;
    EXPECT_NE(t.find("F(S(5,2,1),X(0,0,0),Q(1,0,0,0),D1)"), std::string::npos) << t;
    EXPECT_NE(t.find("F(G,X(4,5,6),Q(1,0,0,0),D1)"), std::string::npos) << t;
    EXPECT_NE(t.find("L(0,0,1,2,37.5)"), std::string::npos) << t;
    Net back = net();
    ASSERT_EQ(parse(back.get(), t).answer, 0);
    EXPECT_EQ(text(back.get()), t);
    // The face read with G has no edges: a link to it is refused.
    Net g = net();
    EXPECT_EQ(parse(g.get(), "(F(G),F(B(1,1)),L(1,0,0,0,90))").answer, -1);
}

TEST_F(NetTest, RefusedTextsKeepWhatWasRead) {
    // Among the rows: L(0,1,1,3,90) followed by L(0,1,1,2,90) uses edge 1 of face 0 twice;
    // L(0,0,0,0,90) glues an edge to itself; a triangle with sides 1, 2, 5 cannot close since 1 +
    // 2 < 5; 2147483648 is one past the largest 32-bit int; edges -1 and 4 lie outside a
    // rectangle's 0 to 3. A blank before a comma inside X(...) is refused, although blanks after
    // the commas are accepted in AcceptedVariants.
    const char* refused[] = {
        "()",
        "(F(B(1,1),Q(0,0,0,0)))",
        "(F(B(1,1)),F(B(1,1)),L(0,1,1,3,90),L(0,1,1,2,90))",
        "(F(B(1,1)),L(0,0,0,0,90))",
        "(F(B(1,1),X(0 ,0,0)))",
        "(F(B(1,1),X (0,0,0)))",
        "(F(S(7,3,5)))",
        "(F(S(4,2,5)))",
        "(F(R(2147483647,5)))",
        "(F(R(2147483648,5)))",
        "(F(T(1,2,5)))",
        "(F(B(0,3)))",
        "(F(B(1,1)),L(0,0,1,0,90),F(B(1,1)))",  // a later face
        "(F(B(1,1)),F(B(1,1)),L(0,-1,1,0,90))",
        "(F(B(1,1)),F(B(1,1)),L(0,4,1,0,90))",
        "(F(B(1,1)),F(B(1,1)),L(-1,0,1,0,90))",
        "(F(B(1,1))",
        "(F(B(1,1));",
        "(F(B(1,1),Z1))",
        "(F(B(1,1)),K)",
        "(F(B(1,1),D))",
        "(F(B(1,1)),L(0,0,1,0,x))",
        "",
    };
    for (const char* source : refused) {
        Net n = net();
        const ParseResult r = parse(n.get(), source);
        EXPECT_EQ(r.answer, -1) << source;
        // Consumed is 0 even when faces were read before the fault, so it cannot be used to find
        // where the parser stopped.
        EXPECT_EQ(r.consumed, 0) << source;
        // What was read stays; the reference face is 0 once a face exists.
        EXPECT_EQ(MKGetNetReferenceFace3(n.get()), MKGetNetNFaces(n.get()) > 0 ? 0 : -1) << source;
    }
    Net partial = net();
    // The fault is in the link, after both faces were complete, so the two faces stay in the net.
    EXPECT_EQ(parse(partial.get(), "(F(B(1,1)),F(B(2,2)),L(0,0,0,0,90))").answer, -1);
    EXPECT_EQ(MKGetNetNFaces(partial.get()), 2);
    EXPECT_EQ(MKParseNet3(partial.get(), nullptr, nullptr), -1);
    EXPECT_EQ(MKParseNet3(nullptr, u"(F(G))", nullptr), -1);
}

TEST_F(NetTest, AcceptedVariants) {
    // Blanks before delimiters and letters, shape numbers with blanks,
    // a non-unit quaternion, a tag 0 that is not written back.
    Net spaced = netFrom("( F ( R ( 4 , 5 ) ) )");
    EXPECT_EQ(MKGetNetNFaces(spaced.get()), 1);
    Net n = net();
    ASSERT_EQ(parse(n.get(),
                    "(\n\tF(B(1,1),Q(2,0,0,0),X( 1, 2, 3),I0)\n,\n F(B(1,1)) , L ( 0 , 1 , 1 , 3 , 180 ) )")
                  .answer,
              0);
    const std::string t = text(n.get());
    // The writer puts X before Q although the source had them the other way round, and Q(2,0,0,0)
    // comes back at unit length.
    EXPECT_NE(t.find("F(B(1,1),X(1,2,3),Q(1,0,0,0),D1)"), std::string::npos) << t;
    EXPECT_NE(t.find("L(0,1,1,3,180)"), std::string::npos) << t;
    // A later item overrides an earlier one.
    Net twice = netFrom("(F(B(1,1),D2,R(3,5),D3))");
    EXPECT_NE(text(twice.get()).find("F(R(3,5),X(0,0,0),Q(1,0,0,0),D3)"), std::string::npos);
}

TEST_F(NetTest, FaceShapesFromText) {
    Net t = netFrom("(F(T(3,4,5)))");
    ASSERT_EQ(edgeCount(t.get(), 0), 3);
    // Sides 3, 4, 5 give a right angle at (3,0,0): the first side runs along x from the origin and
    // the second goes straight up. Edge e joins corner e to corner e + 1, and the modulo closes
    // edge 2 at corner 0.
    const std::vector<std::vector<double>> expected = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    for (int e = 0; e < 3; ++e) {
        const auto ends = edge(t.get(), 0, e);
        EXPECT_LT(distance(ends[0], expected[e]), 1e-12) << e;
        EXPECT_LT(distance(ends[1], expected[(e + 1) % 3]), 1e-12) << e;
    }
    Net r = netFrom("(F(R(3,5)))");
    const auto v0 = vertex(r.get(), 0, 0);
    ASSERT_EQ(v0.size(), 3u);
    // The second number of R is the side length, so the corner's distance from the centre is 5 /
    // sqrt(3) = 2.88675..., and corner 0 lies on the positive x axis.
    EXPECT_NEAR(v0[0], 2.886751345948129, 1e-15);
    EXPECT_EQ(v0[1], 0.0);
    EXPECT_EQ(v0[2], 0.0);
}

TEST_F(NetTest, QuaternionsTurnIntoRotationsAndBack) {
    // Every branch of the conversion: w, x, y or z largest.
    const double quaternions[][4] = {{1, 0, 0, 0},
                                     {0.2, 0.9, 0.3, 0.2},
                                     {0.1, 0.2, 0.95, 0.1},
                                     {0.1, 0.1, 0.2, 0.97},
                                     {0.5, -0.5, 0.5, -0.5}};
    for (const auto& q0 : quaternions) {
        double q[4], norm = 0;
        // The rows in the middle are not of unit length, for example 0.01 + 0.04 + 0.9025 + 0.01 =
        // 0.9625, so they are scaled before the conversion.
        for (double x : q0) norm += x * x;
        for (int k = 0; k < 4; ++k) q[k] = q0[k] / std::sqrt(norm);
        double r[9], back[4] = {0, 0, 0, 0};
        mk::Nets::quaternionToRotation(q, r);
        mk::Nets::rotationToQuaternion(r, back);
        // q and -q describe the same rotation, so the way back may return either. The sign of
        // their dot product tells which one came back.
        const double sign = back[0] * q[0] + back[1] * q[1] + back[2] * q[2] + back[3] * q[3] < 0 ? -1 : 1;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(back[k], sign * q[k], 1e-15) << q0[0];
        // The rotation's vectors are orthonormal and right-handed.
        const double* e1 = r;
        const double* e2 = r + 3;
        const double* n = r + 6;
        EXPECT_NEAR(e1[1] * e2[2] - e1[2] * e2[1], n[0], 1e-15);
        EXPECT_NEAR(e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2], 0.0, 1e-15);
    }
}

// A net written, read and written again gives the same text: the
// quaternions and angles that reading turns into rotations and radians are
// written as the numbers that read back unchanged.
TEST_F(NetTest, TextsSettleAtTheirFirstWrite) {
    std::vector<std::string> firsts;
    // Indices without a construction leave the net without faces and are skipped. The count of 11
    // below keeps the loop from passing with nothing collected.
    for (int index = 1; index <= 24; ++index) {
        Net solid = reference(index);
        if (MKGetNetNFaces(solid.get()) > 0) firsts.push_back(text(solid.get()));
    }
    EXPECT_EQ(firsts.size(), 11u);
    // Faces turned and hinged every which way, read once, so that their
    // rotations and angles come from reading.
    std::mt19937 random(7);
    // The fixed seed repeats the same number sequence. The order in which the snprintf arguments
    // draw from it is up to the compiler, so no check may rely on a particular face.
    std::uniform_real_distribution<double> any(-1.0, 1.0);
    std::string source = "(";
    for (int f = 0; f < 200; ++f) {
        char face[256];
        // 17 significant digits are enough for a double to read back exactly. The three position
        // coordinates differ in scale by up to 1e18, to exercise very large and very small
        // numbers.
        std::snprintf(face, sizeof face, "F(B(1,1),X(%.17g,%.17g,%.17g),Q(%.17g,%.17g,%.17g,%.17g)),", 1e9 * any(random),
                      any(random), 1e-9 * any(random), any(random), any(random), any(random), any(random));
        source += face;
    }
    // The step of 2 pairs faces 0-1, 2-3 and so on, so no edge is glued twice, which the parser
    // would refuse.
    for (int f = 0; f + 1 < 200; f += 2) {
        char link[80];
        std::snprintf(link, sizeof link, "L(%d,1,%d,3,%.17g),", f, f + 1, 360.0 * any(random));
        source += link;
    }
    // Turns the comma after the last link into the closing parenthesis.
    source.back() = ')';
    Net read = net();
    ASSERT_EQ(parse(read.get(), source).answer, 0);
    firsts.push_back(text(read.get()));
    for (const std::string& first : firsts) {
        Net back = net();
        ASSERT_EQ(parse(back.get(), first).answer, 0) << first;
        EXPECT_EQ(text(back.get()), first);
    }
    // The folding context's placement is written the same way.
    Context folding = context();
    ASSERT_EQ(MKGetNetFoldingContextFromFace3(read.get(), 3, 0.5, folding.get()), 1);
    const std::string first = text(folding.get());
    Context back = context();
    ASSERT_EQ(parse(back.get(), first).answer, 0) << first;
    EXPECT_EQ(text(back.get()), first);
}

TEST_F(NetTest, TextsNeedingTooManyVerticesAreRefused) {
    // Within the bound: 999,999 sides and a centre.
    Net big = net();
    EXPECT_EQ(parse(big.get(), "(F(R(999999,1)))").answer, 0);
    EXPECT_EQ(MKGetNetNFaces(big.get()), 1);
    // Beyond it, in one face or summed over many or over repeated shapes.
    Net n = net();
    // One side more than the accepted polygon: with the centre that makes 1,000,001 vertices.
    EXPECT_EQ(parse(n.get(), "(F(R(1000000,1)))").answer, -1);
    std::string many = "(F(R(600000,1))";
    many += ",F(R(600000,1)))";
    EXPECT_EQ(parse(n.get(), many).answer, -1);
    // The first polygon fits and stays; the second would bring the sum to 1,200,002 and is
    // refused.
    EXPECT_EQ(MKGetNetNFaces(n.get()), 1);
    // At one vertex per point this star would stay within the bound; at two it needs 1,000,002.
    EXPECT_EQ(parse(n.get(), "(F(S(500001,2,1)))").answer, -1);
    // The second shape would replace the first in the face, yet both count towards the bound.
    EXPECT_EQ(parse(n.get(), "(F(R(600000,1),R(600000,1)))").answer, -1);
}

TEST_F(NetTest, NumbersDoNotFollowTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string it returned.
    const std::string saved = previous != nullptr ? previous : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale(LC_ALL, "fr_FR.UTF-8") == nullptr)
        GTEST_SKIP() << "no comma-decimal locale installed";
    Net n = net();
    EXPECT_EQ(parse(n.get(), "(F(B(1.5,2.25),D0.5))").answer, 0);
    const std::string t = text(n.get());
    // Restored before the last check. The parse above uses EXPECT, not ASSERT, so a failure there
    // still reaches this line and the locale does not leak into other tests.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_NE(t.find("F(B(1.5,2.25),X(0,0,0),Q(1,0,0,0),D0.5)"), std::string::npos) << t;
}

}  // namespace

}  // namespace nettext_test
