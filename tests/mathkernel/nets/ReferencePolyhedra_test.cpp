// The reference polyhedra: answers, counts, closed gluing, placement,
// volumes and areas, and the symbol texts.
#include <cmath>

#include "NetFixtures.h"

namespace referencepolyhedra_test {

namespace {

using namespace nettest;

// A table of known solids drives the checks: each row gives an index, the answer to expect from
// the builder and the numbers its net must have. The same table tells the first test which indices
// are not built. The links are not read from the net itself but from its text, which is scanned
// for "L(" and parsed to find which edges must meet in space. Areas, argument failures and the
// symbol texts, in both directions, follow separately.
struct Built {
    int index;
    int answer;
    int faces;
    int links;
    int corners;
    double volume;  // 0: not checked
};

// The rows with answer 4 satisfy faces - links + corners = 2, for example 6 - 12 + 8 for the cube.
// Rows with answer 5 need not: index 6 gives 12 - 30 + 12 = -6, and their volumes are left
// unchecked.
const Built kBuilt[] = {
    {1, 4, 4, 6, 4, 14.731391274719739},
    {2, 4, 6, 12, 8, 125.0},
    {3, 4, 8, 12, 6, 58.92556509887897},
    {4, 4, 12, 30, 20, 957.8898700780791},
    {5, 4, 20, 30, 12, 272.71187382811405},
    {6, 5, 12, 30, 12, 0},
    {7, 5, 12, 30, 20, 0},
    {8, 5, 12, 30, 12, 0},
    {9, 5, 20, 30, 12, 0},
    {15, 4, 14, 24, 12, 294.6278254943948},
    {18, 4, 32, 60, 30, 1729.4407420311754},
};

// Each glued pair is written once, so the number of "L(" is the number of edges of a closed solid.
// This relies on no face item beginning with that piece.
int countLinks(sMKNet3* n) {
    const std::string t = text(n);
    int links = 0;
    for (size_t at = t.find("L("); at != std::string::npos; at = t.find("L(", at + 1)) ++links;
    return links;
}

TEST_F(NetTest, IndicesWithoutConstructionOrOutOfRange) {
    for (int index = 0; index <= 25; ++index) {
        bool built = false;
        for (const Built& b : kBuilt) built = built || b.index == index;
        if (built) continue;
        // Starts from a cube so that an answer of 0 can be seen to empty the net; a new net would
        // have no faces either way.
        Net n = reference(2);
        const int answer = MKGetReferencePolyhedron3(&index, n.get());
        // 0 and 25 lie just outside the range 1 to 24 and fail with -1, while an index inside it
        // that has no construction answers 0.
        if (index == 0 || index == 25) {
            EXPECT_EQ(answer, -1) << index;
        } else {
            EXPECT_EQ(answer, 0) << index;
            EXPECT_EQ(MKGetNetNFaces(n.get()), 0) << index;
        }
    }
    Net n = net();
    EXPECT_EQ(MKGetReferencePolyhedron3(nullptr, n.get()), -1);
    const int cube = 2;
    EXPECT_EQ(MKGetReferencePolyhedron3(&cube, nullptr), -1);
}

TEST_F(NetTest, BuiltSolidsAreClosedFoldedAndPlaced) {
    for (const Built& b : kBuilt) {
        SCOPED_TRACE(b.index);
        Net n = net();
        ASSERT_EQ(MKGetReferencePolyhedron3(&b.index, n.get()), b.answer);
        EXPECT_EQ(MKGetNetNFaces(n.get()), b.faces);
        EXPECT_EQ(MKGetNetReferenceFace3(n.get()), 0);
        EXPECT_EQ(countLinks(n.get()), b.links);
        EXPECT_EQ(corners(n.get()), b.corners);
        // Every edge is glued and meets its partner; every edge is 5 long.
        Net reread = net();
        ASSERT_EQ(parse(reread.get(), text(n.get())).answer, 0);
        const std::string t = text(n.get());
        for (size_t at = t.find("L("); at != std::string::npos; at = t.find("L(", at + 1)) {
            int f, e, g, h;
            double angle;
            // Five conversions mean the whole link was read. The angle is parsed to confirm the
            // form but is not compared with anything.
            ASSERT_EQ(std::sscanf(t.c_str() + at, "L(%d,%d,%d,%d,%lf)", &f, &e, &g, &h, &angle), 5);
            const auto a = edge(n.get(), f, e);
            const auto c = edge(n.get(), g, h);
            // Glued edges run in opposite directions, so the start of one meets the end of the
            // other; comparing start with start would fail.
            EXPECT_LT(distance(a[0], c[1]), 1e-9);
            EXPECT_LT(distance(a[1], c[0]), 1e-9);
            EXPECT_NEAR(distance(a[0], a[1]), 5.0, 1e-9);
        }
        // Face 0 lies in z = 0 centred at the origin; convex solids lie below.
        double minZ = 0, maxZ = 0;
        // The inner loop has no corner count: vertex() returns an empty list past the last corner,
        // and that ends it.
        for (int f = 0; f < b.faces; ++f)
            for (int v = 0; !vertex(n.get(), f, v).empty(); ++v) {
                const auto p = vertex(n.get(), f, v);
                if (f == 0) {
                    EXPECT_NEAR(p[2], 0.0, 1e-12);
                }
                minZ = std::min(minZ, p[2]);
                maxZ = std::max(maxZ, p[2]);
            }
        if (b.answer == 4) {
            EXPECT_LT(maxZ, 1e-9);
        }
        // A net left flat would stay at z = 0, so reaching below -1 shows that the faces were
        // folded.
        EXPECT_LT(minZ, -1.0);
        if (b.volume > 0) {
            // The tolerance grows with the volume: about 1.7e-6 for the largest solid and 1.5e-8
            // for the smallest.
            EXPECT_NEAR(volume(n.get()), b.volume, 1e-9 * b.volume);
        }
    }
}

TEST_F(NetTest, AreasAndMeasureArguments) {
    Net cube = reference(2);
    int answer = 0;
    EXPECT_NEAR(area(cube.get(), &answer), 150.0, 1e-9);
    EXPECT_EQ(answer, 1);
    Net icosidodeca = reference(18);
    // 20 triangles and 12 pentagons of side 5: about 216.51 + 516.14 = 732.65.
    EXPECT_NEAR(area(icosidodeca.get()), 732.6495711227997, 1e-9 * 732.6);
    Real r = real();
    EXPECT_EQ(MKGetAreaOfPolynet3(cube.get(), 1, r.get()), -1);
    EXPECT_EQ(MKGetVolumeOfPolynet3(cube.get(), 2, r.get()), -1);
    EXPECT_EQ(MKGetVolumeOfPolynet3(cube.get(), 1, nullptr), -1);
    // A computed volume is not stored: mode 0 computes it again.
    EXPECT_NEAR(volume(cube.get(), 0), 125.0, 1e-9);
    Net empty = net();
    // An empty net is no failure here: the area is 0 and the answer still 1.
    EXPECT_EQ(area(empty.get(), &answer), 0.0);
    EXPECT_EQ(answer, 1);
}

TEST_F(NetTest, SymbolTexts) {
    // The consumed length is that of the symbol alone: "cube)" stops at 4, in front of the
    // parenthesis.
    const struct {
        const char* text;
        int index;
        long consumed;
    } cases[] = {{"cubocta", 15, 7},      {"cube)", 2, 4},         {"tetra", 1, 5},
                 {"icosidodeca", 18, 11}, {"sn-dodeca-b", 24, 11}, {"rh-tr-icosidodeca", 20, 17}};
    for (const auto& c : cases) {
        const std::u16string wide = u16(c.text);
        int index = -5;
        const DEWChar* end = nullptr;
        EXPECT_EQ(MKParseReferencePolyhedronSymbol(&index, wide.c_str(), &end), 0) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
        EXPECT_EQ(end - wide.c_str(), c.consumed) << c.text;
    }
    // "cub" is a cut-off symbol and "Cube" differs in case alone. A refusal leaves the index at
    // its old value and sets the end to the start of the text.
    for (const char* refused : {"foo", "", "cub", "Cube"}) {
        const std::u16string wide = u16(refused);
        int index = 9;
        const DEWChar* end = nullptr;
        EXPECT_EQ(MKParseReferencePolyhedronSymbol(&index, wide.c_str(), &end), -1) << refused;
        EXPECT_EQ(index, 9);
        EXPECT_EQ(end, wide.c_str());
    }
    EXPECT_EQ(MKParseReferencePolyhedronSymbol(nullptr, u"cube", nullptr), -1);
    int index = 0;
    EXPECT_EQ(MKParseReferencePolyhedronSymbol(&index, nullptr, nullptr), -1);

    for (int i = 0; i <= 24; ++i) {
        ovxtest::RecordingSink sink;
        ASSERT_EQ(MKSerializeReferencePolyhedronSymbol(&i, &sink.sink), 0);
        ASSERT_EQ(sink.calls(), 1);
        // Index 0 still makes one write, of an empty string. The parser refuses an empty text, so
        // the way back is skipped.
        if (i == 0) {
            EXPECT_EQ(sink.writes[0].size(), 0u);
            continue;
        }
        int back = -1;
        EXPECT_EQ(MKParseReferencePolyhedronSymbol(&back, sink.writes[0].c_str(), nullptr), 0);
        EXPECT_EQ(back, i);
    }
    // A bad index must be refused before anything reaches the sink, hence no calls.
    for (int bad : {-1, 25, 1 << 30}) {
        ovxtest::RecordingSink sink;
        EXPECT_EQ(MKSerializeReferencePolyhedronSymbol(&bad, &sink.sink), -1);
        EXPECT_EQ(sink.calls(), 0);
    }
    ovxtest::RecordingSink sink;
    EXPECT_EQ(MKSerializeReferencePolyhedronSymbol(nullptr, &sink.sink), -1);
    EXPECT_EQ(sink.calls(), 0);
    const int cube = 2;
    EXPECT_EQ(MKSerializeReferencePolyhedronSymbol(&cube, nullptr), -1);
}

}  // namespace

}  // namespace referencepolyhedra_test
