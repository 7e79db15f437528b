// Reference solids: a solid stood on a plane by a face centre and a vertex
// (or a position of its own), and a solid glued onto a regular polygon or a
// face of another solid; the symbols the kernel builds and those it does not.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxinterface/DEPicking.h>

#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <cmath>
#include <set>

#include "ConstructionPicks.h"
#include "ReferencePolyhedra.h"
#include "ShippedTables.h"

namespace referencesolids_test {

namespace {

using g3test::ConstructionPicksTest;
using g3test::near;

// A kOnPlane construction takes three picks in order: plane, face centre, vertex. A kOnPolygon
// construction takes one pick, either a regular polygon or a solid whose face the pick ray
// selects.
constexpr int kOnPlane = DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3;
constexpr int kOnPolygon = DE_ID_REFERENCE_POLYNET_ON_REGULAR_POLYGON3;

// Tests set a symbol on a class prototype, offer picks, and then read the result from created,
// where created[0] is the relation and created[1] the solid it controls. A later offer replaces
// that list, so a test that needs an earlier solid keeps its own pointer first, as the cube and
// its mirror do.
class ReferenceSolidsTest : public ConstructionPicksTest {
protected:
    // Offers the picks with a pick list: one entry of the kind under a ray
    // from `origin` along `direction`.
    int offerWithRay(int classId, std::vector<sDEObject*> inputs, int flags, int kind,
                     std::vector<double> origin = {0.2, 0.1, 10}, std::vector<double> direction = {0, 0, -1}) {
        // The one pick entry names the last input, since that is the input being clicked; the
        // earlier ones stand for picks already made.
        DEPickInfo entry{};
        entry.kind = kind;
        entry.object = inputs.back();
        DEPickList list{};
        list.count = list.capacity = 1;
        list.items = &entry;
        list.hasRay = true;
        for (int i = 0; i < 3; ++i) {
            list.rayOrigin[i] = origin[i];
            list.rayDirection[i] = direction[i];
        }
        // Emptied first because the adder collects into this list and callers index it from 0.
        created.clear();
        DEProcessInputEventInfo event{};
        event.type = DE_EVENT_CLICK;
        event.flags = flags;
        event.picks = &list;
        DEObjectEnumerator adder{&collect, &created};
        // pci is a fixture member rather than a local so that a test can still read the prompt,
        // output name and flags once the call has returned.
        pci = DEProcessConstructorInputInfo{};
        pci.nInput = static_cast<int>(inputs.size());
        pci.input = inputs.data();
        pci.event = &event;
        pci.pickIndex = 0;
        pci.owner = figure;
        pci.adder = &adder;
        const int answer = DEProcessMessage(prototypeOf(classId), DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        // These three pointed at the by-value inputs and at locals of this function. They are
        // cleared because pci outlives them and would otherwise hold dangling pointers.
        pci.input = nullptr;
        pci.event = nullptr;
        pci.adder = nullptr;
        // Only answer 2 means the construction is complete. After 0 or 1 there may be no relation
        // at created[0], hence the test for an empty list.
        if (answer == 2 && !created.empty()) link(created[0]);
        return answer;
    }

    // A free point on the plane where a ray straight down at (x, 0) meets it.
    sDEObject* pointOnPlaneUnder(sDEObject* plane, double x) {
        // The slider relation controls the loose point. It is linked first, then given a position
        // from the ray, and then operated so that the loose point takes that position. With x = 1
        // the ray starts at (1, 0, 10), runs along (0, 0, -1) and meets the plane z = 0 at (1, 0,
        // 0).
        sDEObject* slider = make(DE_ID_FREE_POINT_ON_PLANE3);
        sDEObject* loose = make(DE_ID_POINT3);
        DESetAttribute(slider, DE_ID_IN_PLANE, 1, &plane);
        DESetAttribute(slider, DE_ID_OUT_POINT, 1, &loose);
        link(slider);
        // Value initialization leaves the y of the origin and the x and y of the direction at 0,
        // so only the non-zero components are set below.
        DEPickList at{};
        at.hasRay = true;
        at.rayOrigin[0] = x;
        at.rayOrigin[2] = 10;
        at.rayDirection[2] = -1;
        EXPECT_EQ(DEProcessMessage(slider, DE_ID_SET_POSITION_FROM_PICK_VECTOR, &at), 1);
        DEProcessMessage(slider, DE_ID_OPERATE, nullptr);
        return loose;
    }

    // The symbol goes to the class prototype, so it has to be set before the offer that should use
    // it, and it stays in force for later offers of that class. A failed ASSERT leaves only this
    // helper; the calling test carries on.
    void setSymbol(int classId, const char16_t* symbol) {
        ASSERT_EQ(parseValue(prototypeOf(classId), symbol, DE_ID_SYMBOL), 1);
    }

    // The net belongs to the solid, so callers do not destroy it. It can also be written through:
    // the nets toolset test lets the kernel fill a new solid's net this way.
    sMKNet3* netOf(sDEObject* solid) {
        DEPolynet3Info info{};
        EXPECT_GE(DEProcessMessage(solid, DE_ID_GET_POLYNET3_INFO, &info), 0);
        return info.net;
    }
    // A failed kernel call leaves the value at -1, which no expected volume equals, so the failure
    // shows up in the comparison. The kernel real is created and destroyed here on both paths.
    double volume(sDEObject* solid) {
        sMKReal* real = MK(mk, MKCreateReal)();
        double value = -1;
        if (MK(mk, MKGetVolumeOfPolynet3)(netOf(solid), 1, real) >= 0) MK(mk, MKGetRealDoubleValue)(real, &value);
        MK(mk, MKDestroyReal)(real);
        return value;
    }
    // The solid's distinct corners.
    std::vector<std::vector<double>> corners(sDEObject* solid) {
        // Called with no room, the kernel answers how many vertices there are. That many points
        // are then created and handed over in a second call to be filled.
        const int n = MK(mk, MKGetNetUniqueVertices)(netOf(solid), 0, nullptr);
        std::vector<sMKPoint3*> points;
        for (int i = 0; i < n; ++i) points.push_back(MK(mk, MKCreatePoint3)());
        MK(mk, MKGetNetUniqueVertices)(netOf(solid), n, points.data());
        std::vector<std::vector<double>> out;
        for (sMKPoint3* p : points) {
            double h[4];
            MK(mk, MKGetPointDoubleCoordinates3)(p, h);
            // The kernel's coordinates are homogeneous, so the first three are divided by the
            // weight: (2, 0, 0, 2) is the place (1, 0, 0). Each point is destroyed once its
            // coordinates are copied out.
            out.push_back({h[0] / h[3], h[1] / h[3], h[2] / h[3]});
            MK(mk, MKDestroyPoint3)(p);
        }
        return out;
    }
    // Counts matching pairs, with places closer than 1e-9 taken as equal. The result is the number
    // of shared places as long as neither list repeats one, which holds for lists from corners().
    static int common(const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
        int n = 0;
        for (const auto& p : a)
            for (const auto& q : b)
                if (std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) < 1e-9) ++n;
        return n;
    }
    // For a solid standing on z = 0 the sign tells which side it rises to. The cube of edge
    // sqrt(2) has four corners on the plane and four at height sqrt(2) or -sqrt(2), giving about
    // 5.66 or -5.66.
    double heightSum(sDEObject* solid) {
        double sum = 0;
        for (const auto& p : corners(solid)) sum += p[2];
        return sum;
    }

    // A regular {p/q} polygon in z = 0 about the origin with a vertex at (1, 0, 0).
    sDEObject* regularPolygon(int p, int q) {
        // No relation builds this polygon. The info message hands out the plane and subset
        // handles, the kernel writes the polygon into them, and the type and the defined state are
        // then set by hand, which a controlling relation would otherwise see to.
        sDEObject* polygon = make(DE_ID_SUBPLANE3);
        DESubplane3Info info{};
        EXPECT_GE(DEProcessMessage(polygon, DE_ID_GET_SUBPLANE3_INFO, &info), 0);
        const int symbol[2] = {p, q};
        sDEObject* ground = plane(0, 0, 1, 0);
        EXPECT_GE(MK(mk, MKGetRegularPolygonOnPlaneByCenterAndPoint3)(symbol, de::getPlaneHandle(ground),
                                                                        de::getPointHandle(point(0, 0, 0)),
                                                                        de::getPointHandle(point(1, 0, 0)),
                                                                        info.plane, info.subset),
                  1);
        // With q = 1 the outline is convex. With {5/2} it crosses itself, so it is stored as a
        // general polygon along with both numbers of its symbol.
        EXPECT_GE(de::construction::storeSubplaneType(
                      polygon, q == 1 ? DE_SUBPLANE3_CONVEX_POLYGON : DE_SUBPLANE3_POLYGON, p, q),
                  0);
        de::setDefined(polygon, true);
        return polygon;
    }

    // A solid of the symbol on z = 0 centred on the origin with a vertex at (1, 0, 0).
    sDEObject* standing(const char16_t* symbol, int flags = 0) {
        // Null means that the picks did not complete a construction. A symbol the kernel does not
        // build still gives a solid here, but an undefined one, so callers check both.
        setSymbol(kOnPlane, symbol);
        if (offer(kOnPlane, {ground, origin, vertex}, flags) != 2 || created.size() < 2) return nullptr;
        return created[1];
    }

    void SetUp() override {
        ConstructionPicksTest::SetUp();
        for (const char16_t* k :
             {u"rpopbfcap3_with_a_face_centered_on_x_string", u"out_cube_rnet3_string",
              u"rporp_reference_polyhedron_on_x_string", u"rporp_reference_polyhedron_on_a_face_of_x_string"})
            key(k);
        // gtest makes a new fixture for every test, so these three inputs are new objects each
        // time and nothing a test does to them reaches the next.
        ground = plane(0, 0, 1, 0);
        origin = point(0, 0, 0);
        vertex = point(1, 0, 0);
    }

    // The inputs that standing() offers. The vertex lies at distance 1 from the face centre, and
    // that distance sets the size: a cube's square face with circumradius 1 has edge sqrt(2), so
    // its volume is 2.828.
    sDEObject* ground = nullptr;
    sDEObject* origin = nullptr;
    sDEObject* vertex = nullptr;
};

using g3test::dataFile;
using g3test::hasKey;

// Each point is divided by its own weight before subtracting: (6, 8, 10, 2) is (3, 4, 5) and (-1,
// -1, -1, -1) is (1, 1, 1), which leaves (2, 3, 4). A weight of 0 or of 2 to the power -41 is
// refused.
TEST(ReferenceSolidsMath, HomogeneousDifferencesNeedWeights) {
    struct Case {
        double q[4], p[4];
        bool ok;
        double out[3];
    } cases[] = {
        {{3, 4, 5, 1}, {1, 1, 1, 1}, true, {2, 3, 4}},
        {{6, 8, 10, 2}, {-1, -1, -1, -1}, true, {2, 3, 4}},
        {{1, 2, 3, 0}, {1, 1, 1, 1}, false, {}},
        {{1, 2, 3, 1}, {1, 1, 1, std::ldexp(1.0, -41)}, false, {}},
    };
    for (const Case& c : cases) {
        // The 7s are markers: after a refusal they must still be there, which shows that the
        // output was left unwritten.
        double out[3] = {7, 7, 7};
        EXPECT_EQ(de::homogeneousPointDifference(c.q, c.p, out), c.ok);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(out[i], c.ok ? c.out[i] : 7.0);
    }
}

TEST_F(ReferenceSolidsTest, ACubeStandsOnItsPlaneAndControlMirrorsIt) {
    sDEObject* cube = standing(u"cube");
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(de::isDefined(cube));
    EXPECT_EQ(facet(cube, u"type"), "cube_rnet3");
    EXPECT_NEAR(volume(cube), 2.8284271247461903, 1e-12);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_POINT, 0), vertex);
    // The face on the plane has its centre at the origin and a corner at the point.
    EXPECT_EQ(common(corners(cube), {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}), 4);
    // Event flag 8 asks for the mirrored solid. The call also replaces created, so created[0]
    // further down is the mirror's relation, whereas cube still points to the first solid.
    sDEObject* mirror = standing(u"cube", 8);
    ASSERT_NE(mirror, nullptr);
    EXPECT_NEAR(volume(mirror), volume(cube), 1e-12);
    EXPECT_NEAR(heightSum(mirror), -heightSum(cube), 1e-9);
    // Without this check a height sum of 0 for both solids would satisfy the sign comparison above
    // and prove nothing.
    EXPECT_GT(std::fabs(heightSum(cube)), 1);
    EXPECT_NE(savedElements(created[0]).find("invert=true"), std::string::npos);
}

// The symbol tr-cube is accepted as text and its picks complete a construction, yet the resulting
// solid stays undefined. That is why a non-null solid and a defined one are checked separately.
TEST_F(ReferenceSolidsTest, OnlySymbolsTheKernelBuildsAreDefined) {
    struct Case {
        const char16_t* symbol;
        bool defined;
    } cases[] = {{u"tetra", true}, {u"octa", true}, {u"icosidodeca", true}, {u"gr-st-dodeca", true},
                 {u"tr-cube", false}};
    for (const Case& c : cases) {
        sDEObject* solid = standing(c.symbol);
        ASSERT_NE(solid, nullptr) << ovxtest::u8(c.symbol);
        EXPECT_EQ(de::isDefined(solid), c.defined) << ovxtest::u8(c.symbol);
    }
}

TEST_F(ReferenceSolidsTest, PicksNeedThePlaneThenTwoDistinctPointsInIt) {
    setSymbol(kOnPlane, u"cube");
    EXPECT_EQ(offer(kOnPlane, {origin}), 0);
    EXPECT_EQ(offer(kOnPlane, {ground, point(0, 0, 1)}), 0);
    // The third input is a different object at the same place as the centre. It is refused all the
    // same, so places are compared and not just object identity.
    EXPECT_EQ(offer(kOnPlane, {ground, origin, point(0, 0, 0)}), 0);
    EXPECT_EQ(offer(kOnPlane, {ground, origin}), 1);
    EXPECT_EQ(pci.prompt, key(u"rpopbfcap3_with_a_face_centered_on_x_string"));
    EXPECT_EQ(pci.outputNameId, key(u"out_cube_rnet3_string"));
    // A click on nothing does not give the vertex.
    EXPECT_EQ(offerWithRay(kOnPlane, {ground, origin, vertex}, 0, 30), 0);
}

TEST_F(ReferenceSolidsTest, AnOwnPositionLeavesNoPointAndSurvivesSaveAndPlaneMoves) {
    // The plane through three free points, the centre on it.
    sDEObject* r[3] = {};
    // r[] keeps the relations behind the free points, because moving a point later goes through
    // its relation.
    sDEObject* a = freePoint(0, 0, 0, &r[0]);
    sDEObject* b = freePoint(1, 0, 0, &r[1]);
    sDEObject* c = freePoint(0, 1, 0, &r[2]);
    sDEObject* tilted = build(DE_ID_PLANE_BY_THREE_POINTS3, {a, b, c});
    ASSERT_NE(tilted, nullptr);
    // The third pick is a new point on that plane.
    sDEObject* loose = pointOnPlaneUnder(tilted, 1);
    ASSERT_EQ(affine(loose), (std::vector<double>{1, 0, 0}));
    setSymbol(kOnPlane, u"cube");
    // The ray meets the plane at (1, 0, 0), the place of the loose point. The new relation keeps
    // that place as a value of its own: its point input stays empty, and the position is saved as
    // vertex_position.
    ASSERT_EQ(offerWithRay(kOnPlane, {tilted, a, loose}, 0, 25, {1, 0, 10}), 2);
    EXPECT_EQ(pci.flags & 1, 1);
    sDEObject* relation = created[0];
    sDEObject* cube = created[1];
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(DEGetAttributeSize(relation, DE_ID_IN_POINT), 0);
    ASSERT_TRUE(de::isDefined(cube));
    EXPECT_NEAR(volume(cube), 2.8284271247461903, 1e-9);
    const std::string saved = savedElements(relation);
    ASSERT_NE(saved.find("vertex_position="), std::string::npos) << saved;
    // Read back into a new relation on the same inputs: the same solid.
    sDEObject* copy = make(kOnPlane);
    sDEObject* out = make(DE_ID_POLYNET3);
    // Each pass serializes the original anew and reads one element into the copy. The values are
    // in place before the inputs are attached and linked, so the copy's solid is computed from
    // them.
    for (int element : {DE_ID_SYMBOL, DE_ID_VERTEX_POSITION, DE_ID_INVERT}) {
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(relation, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        for (sDETreeRep* e = root->child; e != nullptr; e = e->next)
            if (e->elementId == element) {
                EXPECT_EQ(parseValue(copy, e->text, element), 1);
            }
        DEDestroyTreeRep(root);
    }
    DESetAttribute(copy, DE_ID_IN_PLANE, 1, &tilted);
    DESetAttribute(copy, DE_ID_IN_CENTER, 1, &a);
    DESetAttribute(copy, DE_ID_OUT_POLYNET, 1, &out);
    link(copy);
    ASSERT_TRUE(de::isDefined(out));
    // All eight corners of the cube coincide, and the copy then saves the same text as the
    // original, so the position survives a round trip.
    EXPECT_EQ(common(corners(out), corners(cube)), 8);
    EXPECT_EQ(savedElements(copy), saved);
    // The plane turns about the x axis: the solid stays on it.
    moveTo(r[2], 0, 1, 1);
    ASSERT_TRUE(de::isDefined(cube));
    // The third point went from (0, 1, 0) to (0, 1, 1), so the plane is now y = z. Four corners,
    // one face of the cube, must lie on it.
    int onTilted = 0;
    for (const auto& p : corners(cube)) onTilted += onPlane(tilted, p[0], p[1], p[2]) ? 1 : 0;
    EXPECT_EQ(onTilted, 4);
    // The turn is about the x axis, which passes through both the centre and the vertex at (1, 0,
    // 0). Their distance stays 1, and so does the volume.
    EXPECT_NEAR(volume(cube), 2.8284271247461903, 1e-9);
}

// Both numbers of the symbol have to match a face. A dodecahedron fits the pentagon {5/1} but not
// the pentagram {5/2}, which sm-st-dodeca fits; a tetrahedron has no square for {4/1}.
TEST_F(ReferenceSolidsTest, APolygonTakesTheSolidsWithFacesOfItsSymbol) {
    struct Case {
        int p, q;
        const char16_t* symbol;
        bool defined;
    } cases[] = {{5, 1, u"dodeca", true},
                 {5, 2, u"dodeca", false},
                 {5, 2, u"sm-st-dodeca", true},
                 {4, 1, u"tetra", false},
                 {3, 1, u"icosa", true}};
    for (const Case& c : cases) {
        setSymbol(kOnPolygon, c.symbol);
        sDEObject* polygon = regularPolygon(c.p, c.q);
        // The pick is complete whether or not the solid fits. A mismatch shows in the defined
        // state of the output and not in the answer.
        ASSERT_EQ(offer(kOnPolygon, {polygon}), 2) << ovxtest::u8(c.symbol);
        EXPECT_EQ(pci.prompt, key(u"rporp_reference_polyhedron_on_x_string"));
        sDEObject* solid = created[1];
        EXPECT_EQ(de::isDefined(solid), c.defined) << c.p << "/" << c.q << " " << ovxtest::u8(c.symbol);
        // Corners are counted only for solids that fit a convex polygon: five on the plane for the
        // dodecahedron, three for the icosahedron.
        if (!c.defined || c.q != 1) continue;
        // The face lies on the polygon: its corners are the polygon's.
        int onGround = 0;
        for (const auto& v : corners(solid)) onGround += std::fabs(v[2]) < 1e-9 ? 1 : 0;
        EXPECT_EQ(onGround, c.p);
    }
}

TEST_F(ReferenceSolidsTest, ACubeOnAFaceOfACubeSharesThatFace) {
    sDEObject* base = standing(u"cube");
    ASSERT_NE(base, nullptr);
    // The cube may rise to either side of z = 0. The ray starts 10 units out on that side and
    // points back, so it meets the face opposite the ground first and the second cube is glued
    // there.
    const bool up = heightSum(base) > 0;
    setSymbol(kOnPolygon, u"cube");
    ASSERT_EQ(offerWithRay(kOnPolygon, {base}, 0, 17, {0.1, 0.2, up ? 10.0 : -10.0}, {0, 0, up ? -1.0 : 1.0}), 2);
    EXPECT_EQ(pci.prompt, key(u"rporp_reference_polyhedron_on_a_face_of_x_string"));
    sDEObject* top = created[1];
    ASSERT_TRUE(de::isDefined(top));
    // Four shared corners mean one common face. If the second cube lay over the first, all eight
    // would match.
    EXPECT_EQ(common(corners(top), corners(base)), 4);
    EXPECT_NEAR(volume(top), volume(base), 1e-9);
    EXPECT_NE(savedElements(created[0]).find("face="), std::string::npos);
    // A tetrahedron has no square face.
    setSymbol(kOnPolygon, u"tetra");
    ASSERT_EQ(offerWithRay(kOnPolygon, {base}, 0, 17, {0.1, 0.2, up ? 10.0 : -10.0}, {0, 0, up ? -1.0 : 1.0}), 2);
    EXPECT_FALSE(de::isDefined(created[1]));
    // A miss gives nothing.
    EXPECT_EQ(offerWithRay(kOnPolygon, {base}, 0, 17, {50, 50, 10}), 0);
}

// A new relation takes over the prototype's values through DE_ID_COPY_VALUE, whose success answer
// here is 0. For parseValue it is the other way round: 1 is success and 0 means the text was
// refused.
TEST_F(ReferenceSolidsTest, ClonesKeepTheirSymbolAndPosition) {
    setSymbol(kOnPolygon, u"octa");
    sDEObject* clone = make(kOnPolygon);
    ASSERT_EQ(DEProcessMessage(clone, DE_ID_COPY_VALUE, prototypeOf(kOnPolygon)), 0);
    EXPECT_NE(savedElements(clone).find("symbol=octa"), std::string::npos) << savedElements(clone);
    setSymbol(kOnPlane, u"icosa");
    ASSERT_EQ(parseValue(prototypeOf(kOnPlane), u"(0.5,0.25,0.25)(1,2,0)", DE_ID_VERTEX_POSITION), 1);
    sDEObject* twin = make(kOnPlane);
    ASSERT_EQ(DEProcessMessage(twin, DE_ID_COPY_VALUE, prototypeOf(kOnPlane)), 0);
    EXPECT_NE(savedElements(twin).find(savedElements(prototypeOf(kOnPlane))), std::string::npos);
    EXPECT_EQ(parseValue(twin, u"nonsense", DE_ID_SYMBOL), 0);
    EXPECT_EQ(parseValue(twin, u"nonsense", DE_ID_VERTEX_POSITION), 0);
}

TEST_F(ReferenceSolidsTest, TheShippedToolsOfferEveryBuiltSymbolWithItsTexts) {
    const std::string tools = dataFile("tools.ovx");
    const std::string tables[] = {dataFile("strings_en_us.ovx"), dataFile("strings_fr_fr.ovx"),
                                  dataFile("tool_help_strings_en_us.ovx"), dataFile("tool_help_strings_fr_fr.ovx"),
                                  dataFile("bitmaps_32.ovx"), dataFile("bitmaps_48.ovx")};
    ASSERT_FALSE(tools.empty());
    // The kernel indexes of the symbols found. It is compared as a whole after the loop, so a
    // missing tool and an extra one both fail the test.
    std::set<int> symbols;
    std::string listed;
    const std::string open = "<construction_tool><id>", suffix = "_rnet3_tool</id>";
    // Walks the tools in file order and skips those whose id does not end in the suffix. The names
    // gathered in listed keep that order, because the toolset entry must name the tools in the
    // same sequence.
    for (std::size_t at = tools.find(open); at != std::string::npos; at = tools.find(open, at + 1)) {
        const std::size_t idEnd = tools.find("</id>", at);
        const std::size_t end = tools.find("</construction_tool>", at);
        const std::size_t nameEnd = tools.find(suffix, at);
        // The suffix search may run on into a later tool. It belongs to this tool only if it ends
        // where this id's closing tag ends, and that tag is 5 characters long. For cube_rnet3_tool
        // the suffix starts 11 characters before idEnd and is 16 long, so both sides agree.
        if (nameEnd == std::string::npos || nameEnd + suffix.size() != idEnd + 5) continue;
        const std::string name = tools.substr(at + open.size(), nameEnd - at - open.size());
        listed += (listed.empty() ? "" : " ") + name + "_rnet3_tool";
        std::vector<int> classes;
        // Every member element of the tool, in order.
        for (std::size_t m = tools.find("<reference_polynet_", idEnd); m < end;
             m = tools.find("<reference_polynet_", m + 1)) {
            const std::string tag = tools.substr(m + 1, tools.find('>', m) - m - 1);
            const std::size_t close = tools.find("</" + tag + ">", m);
            // A closing tag that is absent gives npos, the largest value, so this also catches a
            // member that is never closed within its tool.
            ASSERT_LT(close, end) << tag;
            // The 3 covers the characters around the tag name in the closing tag, so the text
            // holds the whole element and parses by itself.
            const std::string xmlText = tools.substr(m, close + tag.size() + 3 - m);
            m = close;
            sDETreeRep* tree = DEParseTreeRepFromString(xmlText.data(), static_cast<int>(xmlText.size()));
            ASSERT_NE(tree, nullptr) << xmlText;
            int problems = 0;
            sDEObject* prototype = DEParseObjectChecked(tree, figure, nullptr, &problems);
            DEDestroyTreeRep(tree);
            ASSERT_NE(prototype, nullptr) << xmlText;
            EXPECT_EQ(problems, 0) << xmlText;
            classes.push_back(DEGetClass(prototype));
            // The member holds the symbol the kernel builds.
            EXPECT_NE(savedElements(prototype).find("symbol=" + name + ";"), std::string::npos) << xmlText;
            int index = 0;
            ASSERT_GE(MK(mk, MKParseReferencePolyhedronSymbol)(&index, ovxtest::u16(name).c_str(), nullptr), 0);
            de::construction::ReferenceSolid solid(mk, index);
            EXPECT_GE(solid.type, 4) << name;
            symbols.insert(index);
        }
        // The comparison is ordered: the polygon member has to come before the plane member, with
        // nothing else of this kind in the tool.
        EXPECT_EQ(classes, (std::vector<int>{kOnPolygon, kOnPlane})) << name;
        // The tables come in pairs: 0 and 1 are strings, 2 and 3 are help texts, 4 and 5 are
        // bitmaps. In the last pair the index picks the 32 or the 48 file and not a language.
        for (int language = 0; language < 2; ++language) {
            EXPECT_TRUE(hasKey(tables[language], "out_" + name + "_rnet3_string")) << name;
            // The words of the history and of texts that quote the solid.
            for (const char* article : {"", "a_", "the_", "this_", "a_new_"})
                EXPECT_TRUE(hasKey(tables[language], article + name + "_rnet3_string")) << article << name;
            EXPECT_TRUE(hasKey(tables[language], name + "_rnet3_tool_string")) << name;
            EXPECT_TRUE(hasKey(tables[2 + language], name + "_rnet3_tool_help_string")) << name;
            EXPECT_TRUE(hasKey(tables[4 + language], name + "_rnet3_tool_bitmap")) << name;
        }
    }
    EXPECT_EQ(symbols, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 18}));
    EXPECT_NE(tools.find("<toolset><id>reference_solids_toolset</id><tools>" + listed + "</tools></toolset>"),
              std::string::npos);
    for (int language = 0; language < 2; ++language)
        EXPECT_TRUE(hasKey(tables[language], "reference_solids_toolset_string"));
}

// Dragging a solid on a plane by a vertex.

TEST(ReferenceDragHits, TheMeetingFollowedKeepsItsOrderAlongTheRay) {
    // The number before is the previous choice, with 0 for none yet. An odd choice stays on the
    // first meeting and an even one on the second, even if the other is now nearer; only from 0
    // does secondNearer decide. Two meetings far apart give 1 or 2, two close ones 3 or 4. A
    // single meeting gives 3 or 4 as well, but is reported as the first.
    struct Case {
        int before;
        bool two, close, secondNearer;
        int choice;
        bool second;
    } cases[] = {
        // One meeting: 3, or 4 after an even choice; always the first.
        {0, false, false, false, 3, false}, {1, false, false, false, 3, false}, {2, false, false, false, 4, false},
        {3, false, false, false, 3, false}, {4, false, false, false, 4, false},
        // Two apart.
        {0, true, false, false, 1, false}, {0, true, false, true, 2, true}, {1, true, false, true, 1, false},
        {2, true, false, false, 2, true}, {3, true, false, true, 1, false}, {4, true, false, false, 2, true},
        // Two close.
        {0, true, true, false, 3, false}, {0, true, true, true, 4, true}, {1, true, true, true, 3, false},
        {2, true, true, false, 4, true}, {3, true, true, true, 3, false}, {4, true, true, false, 4, true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a function that never wrote it would
        // fail the check below.
        bool second = !c.second;
        EXPECT_EQ(de::chooseReferenceHit(c.before, c.two, c.close, c.secondNearer, &second), c.choice)
            << c.before << c.two << c.close << c.secondNearer;
        EXPECT_EQ(second, c.second) << c.before << c.two << c.close << c.secondNearer;
    }
}

// A drag is a start, any number of moves and an end sent to the same relation. They share pmi,
// whose manipulationData is set by a successful start and null again after the end.
class ReferenceDragTest : public ReferenceSolidsTest {
protected:
    // With runTasks false the recomputation that a move schedules stays pending, which lets a test
    // send another move before it is done.
    int dragStep(sDEObject* relation, int type, std::vector<double> origin, std::vector<double> direction,
                 bool runTasks = true) {
        return dragEvent(relation, pmi, type, origin, direction, 0, runTasks);
    }
    // The ray passed here is arbitrary: ending a drag does not move the vertex, which stays where
    // the last move put it.
    int end(sDEObject* relation) { return dragStep(relation, DE_EVENT_DRAG_END, {0, 0, 0}, {0, 0, 1}); }

    // A solid of the symbol on z = 0 about the origin with its vertex at the
    // free point (1, 0, 0); the relation in *relation.
    sDEObject* onFreeVertex(const char16_t* symbol, sDEObject** relation) {
        // The vertex is a free point, so a drag can move it; vertexPoint keeps it so that a test
        // can read where it went. If the picks fail, null is returned and *relation is left
        // unwritten.
        setSymbol(kOnPlane, symbol);
        vertexPoint = freePoint(1, 0, 0);
        if (offer(kOnPlane, {ground, origin, vertexPoint}) != 2 || created.size() < 2) return nullptr;
        *relation = created[0];
        return created[1];
    }
    // Rays from the side the solid does not rise to: they meet the base first.
    double side(sDEObject* solid) { return heightSum(solid) > 0 ? -1.0 : 1.0; }

    DEProcessManipulatorInputInfo pmi{};
    sDEObject* vertexPoint = nullptr;
};

TEST_F(ReferenceDragTest, ABaseVertexFollowsThePointerInItsPlane) {
    sDEObject* relation = nullptr;
    sDEObject* cube = onFreeVertex(u"cube", &relation);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr), 2);
    // The rays start on the side away from the solid, so the grabbed base vertex is not hidden
    // behind the upper one at the same x and y.
    const double z = 10 * side(cube);
    ASSERT_EQ(dragStep(relation, DE_EVENT_DRAG_START, {1, 0, z}, {0, 0, -z}), 1);
    ASSERT_NE(pmi.manipulationData, nullptr);
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_MOVE, {0, 2, z}, {0, 0, -z}), 1);
    EXPECT_TRUE(near(affine(vertexPoint), {0, 2, 0}));
    // The vertex is now 2 from the centre instead of 1, so the edge doubles to 2 sqrt(2) and the
    // volume grows eightfold, from 2.828 to 22.627.
    EXPECT_NEAR(volume(cube), 22.627416997969522, 1e-9);
    EXPECT_EQ(common(corners(cube), {{0, 2, 0}}), 1);
    // A move while the last one is not computed yet is dropped.
    DEScheduleOperate(relation);
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_MOVE, {0, 3, z}, {0, 0, -z}, false), 0);
    DEProcessTasks(0);
    // This move is accepted but its computation is left pending, so the next one to (0, 4, 0) is
    // dropped. Once the tasks have run the vertex is at (0, 3, 0).
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_MOVE, {0, 3, z}, {0, 0, -z}, false), 1);
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_MOVE, {0, 4, z}, {0, 0, -z}, false), 0);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(vertexPoint), {0, 3, 0}));
    EXPECT_EQ(end(relation), 1);
    EXPECT_EQ(pmi.manipulationData, nullptr);
    // Off every vertex nothing is grabbed.
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_START, {0.5, 0.5, z}, {0, 0, -z}), 0);
    EXPECT_EQ(pmi.manipulationData, nullptr);
}

TEST_F(ReferenceDragTest, AnApexSetsTheSizeAndBelowThePlaneTurnsTheSolidOver) {
    sDEObject* relation = nullptr;
    sDEObject* tetra = onFreeVertex(u"tetra", &relation);
    ASSERT_NE(tetra, nullptr);
    const double up = -side(tetra);
    // The base triangle has circumradius 1, so its edge is sqrt(3) and the tetrahedron's height is
    // sqrt(2).
    const double apex = up * std::sqrt(2.0);
    ASSERT_EQ(common(corners(tetra), {{0, 0, apex}}), 1);
    // The horizontal ray passes 0.1 beside the apex and still grabs it, so a start needs to be
    // near a vertex, not exactly on it.
    ASSERT_EQ(dragStep(relation, DE_EVENT_DRAG_START, {10, 0.1, apex}, {-1, 0, 0}), 1);
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_MOVE, {10, 0.1, 3 * up}, {-1, 0, 0}), 1);
    EXPECT_EQ(common(corners(tetra), {{0, 0, 3 * up}}), 1);
    // The pointer crosses to the other side of the plane. The apex follows to three units on that
    // side, and the saved invert value changes with it.
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_MOVE, {10, -0.1, -3 * up}, {-1, 0, 0}), 1);
    EXPECT_EQ(common(corners(tetra), {{0, 0, -3 * up}}), 1);
    EXPECT_EQ(end(relation), 1);
    const std::string saved = savedElements(relation);
    EXPECT_NE(saved.find(up > 0 ? "invert=true" : "invert=false"), std::string::npos) << saved;
}

TEST_F(ReferenceDragTest, AMiddleVertexRunsOnItsConeAboutTheAxis) {
    sDEObject* relation = nullptr;
    sDEObject* icosa = onFreeVertex(u"icosa", &relation);
    ASSERT_NE(icosa, nullptr);
    // A vertex off the plane and off the axis, and its place turned a
    // quarter about the axis.
    std::vector<double> middle, turned;
    // Takes the first corner that is neither in the base plane nor on the axis, since those two
    // kinds are covered by the tests above.
    for (const auto& p : corners(icosa))
        if (std::fabs(p[2]) > 1e-6 && std::hypot(p[0], p[1]) > 1e-6) {
            middle = p;
            break;
        }
    ASSERT_FALSE(middle.empty());
    turned = {-middle[1], middle[0], middle[2]};
    const double out = 20;
    // Gives a ray start 20 units from the axis, at the height of p and in the same direction from
    // the axis. For p = (3, 4, h) the distance is 5, the start is (12, 16, h) and the direction to
    // p is (-9, -12, 0).
    auto from = [&](const std::vector<double>& p) {
        const double r = std::hypot(p[0], p[1]);
        return std::vector<double>{p[0] * out / r, p[1] * out / r, p[2]};
    };
    auto towards = [&](const std::vector<double>& p) {
        const std::vector<double> o = from(p);
        return std::vector<double>{p[0] - o[0], p[1] - o[1], 0};
    };
    ASSERT_EQ(dragStep(relation, DE_EVENT_DRAG_START, from(middle), towards(middle)), 1);
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_MOVE, from(turned), towards(turned)), 1);
    // The target is a quarter turn at the same height and the same distance from the axis, so the
    // solid only has to rotate, and the grabbed corner lands exactly there.
    EXPECT_EQ(common(corners(icosa), {turned}), 1);
    EXPECT_EQ(end(relation), 1);
}

TEST_F(ReferenceDragTest, AConstructedVertexPointRefusesEveryEvent) {
    setSymbol(kOnPlane, u"cube");
    // The midpoint of (0, 0, 0) and (2, 0, 0) is (1, 0, 0), the same place as the draggable vertex
    // of the other tests. What differs is that the point is constructed and cannot be moved by
    // itself.
    sDEObject* middle = build(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, {freePoint(0, 0, 0), freePoint(2, 0, 0)});
    ASSERT_NE(middle, nullptr);
    ASSERT_EQ(offer(kOnPlane, {ground, origin, middle}), 2);
    sDEObject* relation = created[0];
    // Starts are tried from both sides, so the refusal cannot come from the solid standing in the
    // way.
    for (const double z : {10.0, -10.0})
        EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_START, {1, 0, z}, {0, 0, -z}), 0);
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_MOVE, {0, 2, 10}, {0, 0, -1}), 0);
    EXPECT_EQ(pmi.manipulationData, nullptr);
}

TEST_F(ReferenceDragTest, AnOwnPositionReachesTheNextSave) {
    sDEObject* loose = pointOnPlaneUnder(ground, 1);
    setSymbol(kOnPlane, u"cube");
    sDEObject* centre = freePoint(0, 0, 0);
    ASSERT_EQ(offerWithRay(kOnPlane, {ground, centre, loose}, 0, 25, {1, 0, 10}), 2);
    sDEObject* relation = created[0];
    sDEObject* cube = created[1];
    ASSERT_EQ(DEGetAttributeSize(relation, DE_ID_IN_POINT), 0);
    // Taken before the drag. With no vertex point as input, the drag has to change the relation's
    // own stored position, and the saved text is where that shows.
    const std::string before = savedElements(relation);
    const double z = 10 * side(cube);
    ASSERT_EQ(dragStep(relation, DE_EVENT_DRAG_START, {1, 0, z}, {0, 0, -z}), 1);
    EXPECT_EQ(dragStep(relation, DE_EVENT_DRAG_MOVE, {0, 2, z}, {0, 0, -z}), 1);
    EXPECT_EQ(end(relation), 1);
    EXPECT_NEAR(volume(cube), 22.627416997969522, 1e-9);
    const std::string after = savedElements(relation);
    EXPECT_NE(after, before);
    EXPECT_NE(after.find("vertex_position="), std::string::npos) << after;
    EXPECT_NE(after.find("(0,2,0)"), std::string::npos) << after;
}

// The Platonic solids the nets toolset copies: the program's nets file names
// each source, whose net is the kernel's reference net of that symbol, and
// each copy tool's prototype holds its source.
TEST_F(ReferenceSolidsTest, TheNetsToolsetCopiesThePlatonicSolidsOfTheNetsFile) {
    const std::string nets = dataFile("nets.ovx");
    const std::string tools = dataFile("tools.ovx");
    const std::string tables[] = {dataFile("strings_en_us.ovx"), dataFile("strings_fr_fr.ovx"),
                                  dataFile("tool_help_strings_en_us.ovx"), dataFile("tool_help_strings_fr_fr.ovx"),
                                  dataFile("bitmaps_32.ovx"), dataFile("bitmaps_48.ovx")};
    sDETreeRep* tree = DEParseTreeRepFromString(nets.data(), static_cast<int>(nets.size()));
    ASSERT_NE(tree, nullptr);
    // The solids of the nets file become members of the figure. The copy tools are parsed against
    // the same holder further down, so that the source id in each tool finds its solid; the nets
    // file therefore has to be read first.
    sDEObject* holder = figure;
    EXPECT_EQ(DEParseObjectElements(tree, holder, nullptr), 5);
    DEDestroyTreeRep(tree);
    // The toolset names these three tools ahead of the copy tools. The loop appends the copy tools
    // in its own order, and the complete text is compared at the end.
    std::string listed = "polynet_free_folding_from_polynet3_tool polynet_intersection_with_half_space3_tool "
                         "polynet_intersection_with_visible_half_space3_tool";
    // The kernel's index for the solid, raised at the top of each pass: tetra is 1 and icosa is 5,
    // so the order of names in the loop matters.
    int symbol = 0;
    for (const char* name : {"tetra", "cube", "octa", "dodeca", "icosa"}) {
        ++symbol;
        SCOPED_TRACE(name);
        const std::string source = std::string(name) + "_net3";
        sDEObject* parsed = DEGetMemberByID(holder, DEGetStringIndex(ovxtest::u16(source).c_str(), 1));
        ASSERT_NE(parsed, nullptr);
        ASSERT_EQ(DEIsA(parsed, DE_ID_POLYNET3), 1);
        sDEObject* reference = make(DE_ID_POLYNET3);
        // The kernel writes its reference net straight into the new solid, with no relation
        // involved, so the solid is marked defined by hand before the two are compared as saved
        // text.
        ASSERT_GE(MK(mk, MKGetReferencePolyhedron3)(&symbol, netOf(reference)), 1);
        de::setDefined(reference, true);
        EXPECT_EQ(savedValue(parsed), savedValue(reference));

        // The copy tool: its prototype's source is the file's solid, and
        // three points make a copy with the source's volume.
        const std::string tool = std::string(name) + "_net3_copy_tool";
        const std::string open = "<construction_tool><id>" + tool + "</id>";
        const std::size_t at = tools.find(open);
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = tools.find("</construction_tool>", at);
        const std::string member = tools.substr(at + open.size(), end - at - open.size());
        EXPECT_NE(member.find("<in_polynet>" + source + "</in_polynet>"), std::string::npos) << member;
        tree = DEParseTreeRepFromString(member.data(), static_cast<int>(member.size()));
        ASSERT_NE(tree, nullptr);
        sDEObject* prototype = DEParseObject(tree, holder, nullptr);
        DEDestroyTreeRep(tree);
        ASSERT_NE(prototype, nullptr);
        ASSERT_EQ(DEGetClass(prototype), DE_ID_POLYNET_COPY_BY_THREE_POINTS3);
        // The same object is expected, not an equal copy: the id in the tool's text was resolved
        // to the solid read from the nets file.
        EXPECT_EQ(DEGetAttributeElement(prototype, DE_ID_IN_POLYNET, 0), parsed);
        listed += " " + tool;
        for (int language = 0; language < 2; ++language) {
            EXPECT_TRUE(hasKey(tables[language], tool + "_string"));
            EXPECT_TRUE(hasKey(tables[2 + language], tool + "_help_string"));
            EXPECT_TRUE(hasKey(tables[4 + language], tool + "_bitmap"));
        }
    }
    EXPECT_NE(tools.find("<toolset><id>nets_toolset</id><tools>" + listed + "</tools></toolset>"), std::string::npos);
}

}  // namespace

}  // namespace referencesolids_test
