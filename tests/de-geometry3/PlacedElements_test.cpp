// Edges and vertices of objects: placed by a pick ray or by coordinates,
// their position texts, equal outputs, and how they follow their object.
#include <gtest/gtest.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>

#include "ConstructionPicks.h"

namespace placedelements_test {

namespace {

// The relation, its output and the placement's answer stay together, because a test checks them
// separately: a refused pick still leaves a relation and an undefined output to look at. Relations
// made by make() alone keep answer at 0, since no placement message has been sent yet.
struct Placed {
    sDEObject* relation;
    sDEObject* output;
    int answer;  // of the placement
};

// Tests follow one order here: make() wires input and output, a placement message stores a
// position in the relation, and link() then computes the output from that position. placeByRay()
// runs the whole chain; tests that place by coordinates call make() and link() themselves around
// their own message.
class PlacedElementsTest : public g3test::ConstructionPicksTest {
protected:
    // A relation of the class on the object with a new output, placed by a
    // ray from `from` along `direction` (unit length), then operated.
    Placed placeByRay(int classId, int inputAttribute, sDEObject* object, std::vector<double> from,
                      std::vector<double> direction) {
        Placed p = make(classId, inputAttribute, object);
        DEPickList picks{};
        picks.hasRay = true;
        double n = 0;
        // The squared length is summed so that callers may pass a direction of another length,
        // such as (0.3, 0.5, -1) from placeAt(); the loop below divides by its root. A zero
        // direction would divide by zero.
        for (double d : direction) n += d * d;
        for (int i = 0; i < 3; ++i) {
            picks.rayOrigin[i] = from[i];
            picks.rayDirection[i] = direction[i] / std::sqrt(n);
        }
        // The pick is sent before link(), so the first OPERATE already finds the stored position.
        // A missed pick is linked as well, which lets tests check that its output stays undefined.
        p.answer = DEProcessMessage(p.relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, &picks);
        link(p.relation);
        return p;
    }
    // A ray that ends on the place from the side (0.3, 0.5, -1).
    Placed placeAt(int classId, int inputAttribute, sDEObject* object, std::vector<double> target) {
        // The start is ten times d before the target. For the target (3, 0, 0) that is (0, -5,
        // 10), and the ray comes down through the target from there. A slanted direction keeps the
        // ray out of planes such as z = 0, in which several of the tested objects lie.
        const std::vector<double> d = {0.3, 0.5, -1};
        return placeByRay(classId, inputAttribute, object,
                          {target[0] - 10 * d[0], target[1] - 10 * d[1], target[2] - 10 * d[2]}, d);
    }
    // This overload hides the inherited make(classId), hence the qualified calls here and in the
    // tests. Edges get a segment as output and vertices a point, under different output
    // attributes. Nothing is activated or operated yet, so a position can still be stored first.
    Placed make(int classId, int inputAttribute, sDEObject* object) {
        Placed p{};
        p.relation = g3test::ConstructionPicksTest::make(classId);
        const bool edge = classId == DE_ID_EDGE_OF_POLYNET3 || classId == DE_ID_EDGE_OF_SUBPLANE3;
        p.output = g3test::ConstructionPicksTest::make(edge ? DE_ID_SUBLINE3 : DE_ID_POINT3);
        DESetAttribute(p.relation, inputAttribute, 1, &object);
        DESetAttribute(p.relation, edge ? DE_ID_OUT_SUBLINE : DE_ID_OUT_POINT, 1, &p.output);
        return p;
    }
    // The relation is activated and its links are created before OPERATE, so that later changes of
    // the input reach it. Tests also use this for relations that are not placements, such as the
    // polygon.
    static void link(sDEObject* relation) {
        activate(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    }
    std::string position(sDEObject* relation) {
        const std::string all = savedElements(relation);
        const std::size_t at = all.find("position=");
        // The 9 skips "position=". Without a closing semicolon, find() gives npos and the count
        // becomes large enough for substr() to take the rest of the text.
        return at == std::string::npos ? "<none>" : all.substr(at + 9, all.find(';', at) - at - 9);
    }
    // A cube of the reference table, and the places of its first face's corners.
    sDEObject* cube() {
        sDEObject* n = g3test::ConstructionPicksTest::make(DE_ID_POLYNET3);
        DEPolynet3Info info{};
        DEProcessMessage(n, DE_ID_GET_POLYNET3_INFO, &info);
        const int symbol = 2;
        // The polyhedron is written into the net handle that the info query returned, so the query
        // must come first. The symbol is then recorded in the same info and sent back with it.
        EXPECT_GE(MK(mk, MKGetReferencePolyhedron3)(&symbol, info.net), 1);
        info.referenceSymbol = symbol;
        DEProcessMessage(n, DE_ID_SET_POLYNET3_INFO, &info);
        de::setDefined(n, true);
        return n;
    }
    // Reads a corner straight from the kernel, without any placement relation, so the picks are
    // compared with an independent value. The point made here only receives the coordinates.
    std::vector<double> netVertex(sDEObject* net, int face, int vertex) {
        DEPolynet3Info info{};
        DEProcessMessage(net, DE_ID_GET_POLYNET3_INFO, &info);
        sDEObject* p = point(0, 0, 0);
        EXPECT_GE(MK(mk, MKGetNetVertex3)(info.net, face, vertex, de::getPointHandle(p)), 1);
        return affine(p);
    }
    // Returns the vertices as one flat list of x, y, z. A segment with two ends gives six numbers:
    // the first end at 0 to 2, the second at 3 to 5.
    std::vector<double> ends(sDEObject* segment) {
        DESubline3Info info{};
        DEProcessMessage(segment, DE_ID_GET_SUBLINE3_INFO, &info);
        std::vector<double> out;
        for (int i = 0; i < info.vertexCount; ++i) {
            double h[4];
            MK(mk, MKGetPointDoubleCoordinates3)(info.vertices[i], h);
            // The kernel gives four homogeneous coordinates; dividing by the last one gives the
            // place in space.
            for (int k = 0; k < 3; ++k) out.push_back(h[k] / h[3]);
        }
        return out;
    }
};

TEST_F(PlacedElementsTest, PositionTextsAreReadWithBlanksAndRefusedWhenMalformed) {
    struct Case {
        std::u16string text;
        int answer;
        std::string stored;
    };
    // Reading goes from left to right and keeps what it got before the error: "(3;5)" stores 3 and
    // leaves the second index at -1, and "(1,2" stores both although the missing bracket refuses
    // it. 2147483647 is the largest 32-bit int; one more is refused before anything is stored.
    const Case pairs[] = {
        {u"( 3 , 5 )", 1, "(3,5)"},
        {u"(3;5)", -1, "(3,-1)"},
        {u"(1,2", -1, "(1,2)"},
        {u"(2147483647, -5)", 1, "(2147483647,-5)"},
        {u"(2147483648,1)", -1, "(-1,-1)"},
        {u"", -1, "(-1,-1)"},
    };
    for (const Case& k : pairs) {
        // A new relation for each text, because a refused text may leave part of its numbers
        // behind and would spoil the next case's start at (-1,-1).
        sDEObject* r = g3test::ConstructionPicksTest::make(DE_ID_VERTEX_OF_POLYNET3);
        EXPECT_EQ(position(r), "(-1,-1)");
        EXPECT_EQ(parseValue(r, k.text, DE_ID_POSITION), k.answer) << ovxtest::u8(k.text);
        EXPECT_EQ(position(r), k.stored) << ovxtest::u8(k.text);
    }
    for (int cls : {DE_ID_VERTEX_OF_SUBLINE3, DE_ID_VERTEX_OF_SUBCONIC3, DE_ID_VERTEX_OF_SUBPLANE3,
                    DE_ID_VERTEX_OF_VECTOR3}) {
        sDEObject* r = g3test::ConstructionPicksTest::make(cls);
        EXPECT_EQ(position(r), "(-1)") << cls;
        EXPECT_EQ(parseValue(r, u" ( 1 ) ", DE_ID_POSITION), 1) << cls;
        EXPECT_EQ(position(r), "(1)") << cls;
        // Refused for its missing bracket, yet the 2 is stored; the clone below is therefore
        // expected at (2), not at the (1) read before.
        EXPECT_EQ(parseValue(r, u"(2", DE_ID_POSITION), -1) << cls;
        // A clone stays on its vertex.
        sDEObject* clone = g3test::ConstructionPicksTest::make(cls);
        EXPECT_GE(DEProcessMessage(clone, DE_ID_COPY_VALUE, r), 0);
        EXPECT_EQ(position(clone), "(2)") << cls;
    }
    // A side of a plane region has one index and is written without brackets, unlike the vertex
    // classes above.
    sDEObject* side = g3test::ConstructionPicksTest::make(DE_ID_EDGE_OF_SUBPLANE3);
    EXPECT_EQ(position(side), "-1");
    EXPECT_EQ(parseValue(side, u"  4", DE_ID_POSITION), 1);
    EXPECT_EQ(position(side), "4");
    sDEObject* edge = g3test::ConstructionPicksTest::make(DE_ID_EDGE_OF_POLYNET3);
    EXPECT_EQ(parseValue(edge, u"(0,3)", DE_ID_POSITION), 1);
    sDEObject* copy = g3test::ConstructionPicksTest::make(DE_ID_EDGE_OF_POLYNET3);
    EXPECT_GE(DEProcessMessage(copy, DE_ID_COPY_VALUE, edge), 0);
    EXPECT_EQ(position(copy), "(0,3)");
}

TEST_F(PlacedElementsTest, ACubeCornerAndEdgeArePickedAndFollowed) {
    sDEObject* net = cube();
    const std::vector<double> corner = netVertex(net, 0, 0);
    Placed v = placeAt(DE_ID_VERTEX_OF_POLYNET3, DE_ID_IN_POLYNET, net, corner);
    ASSERT_EQ(v.answer, 1);
    ASSERT_TRUE(de::isDefined(v.output));
    EXPECT_TRUE(g3test::near(affine(v.output), corner));
    // Another pick of the same corner is the same output; the drag goes to the cube.
    Placed again = placeAt(DE_ID_VERTEX_OF_POLYNET3, DE_ID_IN_POLYNET, net, corner);
    // Two relations with separate output objects count as equal here because both picks led to the
    // same corner of the same cube.
    EXPECT_EQ(de::areOutputsEqual(v.output, again.output), 1);
    DEQueryDelegateManipulatorInfo query{nullptr, nullptr};
    EXPECT_EQ(DEProcessMessage(v.relation, DE_ID_QUERY_DELEGATE_MANIPULATOR_ACCEPTED_EVENTS, &query), 1);
    EXPECT_EQ(query.delegate, net);
    EXPECT_EQ(facet(v.relation, u"type"), "vertex_of_polynet3");
    EXPECT_EQ(DEProcessMessage(v.relation, DE_ID_DOES_BELONG_TO, net), 1);
    EXPECT_EQ(DEProcessMessage(v.relation, DE_ID_DOES_BELONG_TO, again.output), 1);

    // A ray missing the cube stores none.
    Placed missed = placeByRay(DE_ID_VERTEX_OF_POLYNET3, DE_ID_IN_POLYNET, net, {50, 50, 50}, {0, 0, 1});
    EXPECT_EQ(missed.answer, 0);
    EXPECT_EQ(position(missed.relation), "(-1,-1)");
    EXPECT_FALSE(de::isDefined(missed.output));
    // A corner behind the eye is not picked.
    Placed behind = placeByRay(DE_ID_VERTEX_OF_POLYNET3, DE_ID_IN_POLYNET, net,
                               {corner[0] + 3, corner[1] + 5, corner[2] - 10}, {0.3, 0.5, -1});
    EXPECT_EQ(behind.answer, 0);

    // The edge from the face's first corner to its second, picked at its middle.
    const std::vector<double> next = netVertex(net, 0, 1);
    const std::vector<double> middle = {(corner[0] + next[0]) / 2, (corner[1] + next[1]) / 2,
                                        (corner[2] + next[2]) / 2};
    Placed e = placeAt(DE_ID_EDGE_OF_POLYNET3, DE_ID_IN_POLYNET, net, middle);
    ASSERT_EQ(e.answer, 1);
    ASSERT_TRUE(de::isDefined(e.output));
    std::vector<double> found = ends(e.output);
    ASSERT_EQ(found.size(), 6u);
    // Which corner comes first in the edge is left open, since two faces share it and may run
    // along it in opposite directions. It is enough that one end is the first corner.
    const bool forward = g3test::near({found[0], found[1], found[2]}, corner);
    EXPECT_TRUE(forward || g3test::near({found[3], found[4], found[5]}, corner));
    EXPECT_EQ(facet(e.relation, u"type"), "edge_of_polynet3");
    EXPECT_EQ(DEProcessMessage(e.relation, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 1025);
    // Stored by its two ends (older documents), the same edge is found again.
    Placed byEnds = make(DE_ID_EDGE_OF_POLYNET3, DE_ID_IN_POLYNET, net);
    // Two homogeneous points in a row, four numbers each with weight 1. The vertex classes read
    // only one such point from the same message.
    double both[8] = {corner[0], corner[1], corner[2], 1, next[0], next[1], next[2], 1};
    EXPECT_EQ(DEProcessMessage(byEnds.relation, DE_ID_SET_POSITION_FROM_COORDINATES, both), 1);
    EXPECT_EQ(position(byEnds.relation), position(e.relation));
    link(byEnds.relation);
    EXPECT_EQ(de::areOutputsEqual(e.output, byEnds.output), 1);
    EXPECT_EQ(DEProcessMessage(e.relation, DE_ID_DOES_BELONG_TO, byEnds.output), 1);
    addString(u"eopn3_description_string", u"edge ${1}-${2} of ${0}");
    // The digits are cut out of a text such as "(0,3)", at places 1 and 3. This works only while
    // both indices have one digit.
    EXPECT_EQ(facet(e.relation, u"desc"), "edge " + position(e.relation).substr(1, 1) + "-" +
                                              position(e.relation).substr(3, 1) + " of " + ref(net));
}

TEST_F(PlacedElementsTest, APolygonVertexFollowsItsCountAndAnEdgeNeedsTwoEnds) {
    sDEObject* mover = nullptr;
    std::vector<sDEObject*> corners = {point(0, 0, 0), point(4, 0, 0), point(4, 4, 0),
                                       freePoint(0, 4, 0, &mover)};
    sDEObject* polygon = g3test::ConstructionPicksTest::make(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3);
    sDEObject* region = g3test::ConstructionPicksTest::make(DE_ID_SUBPLANE3);
    DESetAttribute(polygon, DE_ID_IN_POINTS, 4, corners.data());
    DESetAttribute(polygon, DE_ID_OUT_SUBPLANE, 1, &region);
    link(polygon);
    ASSERT_TRUE(de::isDefined(region));
    Placed v = make(DE_ID_VERTEX_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, region);
    // About 0.14 from the corner (0, 4, 0) and much farther from the other three, so the nearest
    // vertex is taken. It is the fourth corner, index 3 counted from zero.
    const double place[4] = {0.1, 3.9, 0, 1};
    ASSERT_EQ(DEProcessMessage(v.relation, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(place)),
              1);
    link(v.relation);
    ASSERT_TRUE(de::isDefined(v.output));
    EXPECT_TRUE(g3test::near(affine(v.output), {0, 4, 0}));
    EXPECT_EQ(position(v.relation), "(3)");
    // Three corners: the fourth vertex is gone (and not the last one again); four again: back.
    DESetAttribute(polygon, DE_ID_IN_POINTS, 3, corners.data());
    DEProcessMessage(polygon, DE_ID_OPERATE, nullptr);
    DEProcessTasks(0);
    EXPECT_FALSE(de::isDefined(v.output));
    DESetAttribute(polygon, DE_ID_IN_POINTS, 4, corners.data());
    DEProcessMessage(polygon, DE_ID_OPERATE, nullptr);
    DEProcessTasks(0);
    EXPECT_TRUE(de::isDefined(v.output));
    EXPECT_TRUE(g3test::near(affine(v.output), {0, 4, 0}));
    // A position of -1 names no vertex.
    EXPECT_EQ(parseValue(v.relation, u"(-1)", DE_ID_POSITION), 1);
    DEProcessMessage(v.relation, DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(v.output));

    // A triangle's side, picked; its ends meeting leave it undefined.
    sDEObject* moving = nullptr;
    sDEObject* triangle =
        build(DE_ID_TRIANGLE_BY_THREE_POINTS3, {point(0, 0, 0), freePoint(2, 0, 0, &moving), point(0, 2, 0)});
    ASSERT_NE(triangle, nullptr);
    Placed side = placeAt(DE_ID_EDGE_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, triangle, {1, 0, 0});
    ASSERT_EQ(side.answer, 1);
    ASSERT_TRUE(de::isDefined(side.output));
    std::vector<double> found = ends(side.output);
    ASSERT_EQ(found.size(), 6u);
    // Both y values must be 0. The triangle's corners have y of 0, 0 and 2, so a sum near zero
    // leaves only the side between the first two.
    EXPECT_NEAR(found[1] + found[4], 0, 1e-9);
    EXPECT_EQ(facet(side.relation, u"type"), "edge_of_subplane3");
    // A ray along the triangle's plane meets no side.
    Placed missed = placeByRay(DE_ID_EDGE_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, triangle, {9, 9, 1}, {1, 0, 0});
    EXPECT_EQ(missed.answer, 0);
    EXPECT_EQ(position(missed.relation), "-1");
    moveTo(moving, 0, 0, 0);
    EXPECT_FALSE(de::isDefined(side.output));
}

TEST_F(PlacedElementsTest, SegmentArcAndVectorEndsArePicked) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(3, 0, 0);
    sDEObject* segment = build(DE_ID_SEGMENT_BY_TWO_POINTS3, {a, b});
    ASSERT_NE(segment, nullptr);
    Placed end = placeAt(DE_ID_VERTEX_OF_SUBLINE3, DE_ID_IN_SUBLINE, segment, {3, 0, 0});
    ASSERT_EQ(end.answer, 1);
    EXPECT_EQ(position(end.relation), "(1)");
    EXPECT_TRUE(g3test::near(affine(end.output), {3, 0, 0}));
    // The segment's own end point lies on this vertex.
    EXPECT_EQ(DEProcessMessage(end.relation, DE_ID_DOES_BELONG_TO, b), 1);
    EXPECT_EQ(DEProcessMessage(end.relation, DE_ID_DOES_BELONG_TO, a), 0);

    sDEObject* arc =
        build(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {point(1, 0, 0), point(0, 1, 0), point(-1, 0, 0)});
    ASSERT_NE(arc, nullptr);
    Placed last = placeAt(DE_ID_VERTEX_OF_SUBCONIC3, DE_ID_IN_SUBCONIC, arc, {-1, 0, 0});
    Placed same = make(DE_ID_VERTEX_OF_SUBCONIC3, DE_ID_IN_SUBCONIC, arc);
    // About 0.14 from the arc's last point and far from its first, so the place need not be exact.
    const double near[4] = {-0.9, 0.1, 0, 1};
    EXPECT_EQ(DEProcessMessage(same.relation, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(near)),
              1);
    link(same.relation);
    Placed first = placeAt(DE_ID_VERTEX_OF_SUBCONIC3, DE_ID_IN_SUBCONIC, arc, {1, 0, 0});
    // The two ends of an arc by three points have the indices 0 and 2, not 0 and 1 as on a
    // segment.
    EXPECT_EQ(position(last.relation), "(2)");
    EXPECT_EQ(position(first.relation), "(0)");
    EXPECT_EQ(de::areOutputsEqual(last.output, same.output), 1);
    EXPECT_EQ(de::areOutputsEqual(last.output, first.output), 0);

    // A vector's end: exactly 0.3 from the ray is too far, nearer is picked.
    sDEObject* vector = build(DE_ID_VECTOR_BY_TWO_POINTS3, {point(0, 0, 0), point(0, 2, 0)});
    ASSERT_NE(vector, nullptr);
    // The ray runs straight down, so its distance from the tip (0, 2, 0) is its x value. The limit
    // itself is excluded: 0.3 is refused, while 0.25 below is picked.
    Placed far = placeByRay(DE_ID_VERTEX_OF_VECTOR3, DE_ID_IN_VECTOR, vector, {0.3, 2, 10}, {0, 0, -1});
    EXPECT_EQ(far.answer, 0);
    EXPECT_EQ(position(far.relation), "(-1)");
    Placed tip = placeByRay(DE_ID_VERTEX_OF_VECTOR3, DE_ID_IN_VECTOR, vector, {0.25, 2, 10}, {0, 0, -1});
    EXPECT_EQ(tip.answer, 1);
    EXPECT_TRUE(g3test::near(affine(tip.output), {0, 2, 0}));
    EXPECT_EQ(facet(tip.relation, u"type"), "vertex_of_vector3");
    // Only 0.1 to the side, well within reach, but the ray starts at z = -10 and goes down, so the
    // tip lies behind it.
    Placed behind = placeByRay(DE_ID_VERTEX_OF_VECTOR3, DE_ID_IN_VECTOR, vector, {0.1, 2, -10}, {0, 0, -1});
    EXPECT_EQ(behind.answer, 0);
    Placed origin = placeByRay(DE_ID_VERTEX_OF_VECTOR3, DE_ID_IN_VECTOR, vector, {0.1, 0, 10}, {0, 0, -1});
    EXPECT_EQ(position(origin.relation), "(0)");
    // The type text depends on the stored index: 0 is reported as the origin, 1 as the vertex,
    // although the class is the same.
    EXPECT_EQ(facet(origin.relation, u"type"), "origin_of_vector3");
    // Exactly the vector's tip, and still answered with 0: this class takes its position from a
    // ray or a text, not from coordinates.
    const double place[4] = {0, 2, 0, 1};
    EXPECT_EQ(
        DEProcessMessage(origin.relation, DE_ID_SET_POSITION_FROM_COORDINATES, const_cast<double*>(place)),
        0);
}

}  // namespace

}  // namespace placedelements_test
