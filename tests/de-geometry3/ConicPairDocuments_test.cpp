// A figure with conics, intersection point pairs, edges and vertices saves,
// reloads, recomputes and saves again byte for byte.
#include <gtest/gtest.h>
#include <ovxbase/BaseIds.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>
#include <ovxde/DEXml.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "Geometry3Fixture.h"

namespace conicpairdocuments_test {

namespace {

using g3test::xml;

// Builds one figure from relations and their outputs, writes it as xml, reads that text back, lets
// the copy recompute and compares its xml with the first. relation() makes a relation with its
// outputs, links and operates it, and records the outputs; placed() builds on it and then moves
// the result to a wanted place. freePoint(), number() and cube() supply inputs that are not
// recorded. The test body chains these helpers, so each construction must be operated before a
// later one uses its output, and the recorded outputs are checked for being defined before the
// first save.
class ConicPairDocuments : public g3test::Geometry3Test {
protected:
    // The base fixture goes first. The figure's class needs its name in the string index before
    // the xml is written and read, and a fatal failure here keeps the test body from running.
    void SetUp() override {
        Geometry3Test::SetUp();
        ASSERT_GT(DESetStringIndex(u"test_figure", g3test::kFigureClass), 0);
    }
    // A relation of the class with its inputs and `count` new outputs of
    // the class in `outputAttribute`; linked, active and operated.
    sDEObject* relation(int classId, std::vector<std::pair<int, std::vector<sDEObject*>>> inputs,
                        int outputAttribute, int outputClass, int count = 1) {
        // Inputs and outputs are both attached before the relation is linked and operated, because
        // the operation reads the one and fills the other. The inputs vector is taken by value,
        // which gives DESetAttribute a writable array.
        sDEObject* r = make(classId);
        for (auto& [attribute, objects] : inputs)
            EXPECT_EQ(DESetAttribute(r, attribute, static_cast<int>(objects.size()), objects.data()), 1)
                << classId;
        std::vector<sDEObject*> out;
        for (int i = 0; i < count; ++i) out.push_back(make(outputClass));
        EXPECT_EQ(DESetAttribute(r, outputAttribute, count, out.data()), 1) << classId;
        activate(r);
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        // All the outputs are recorded, but the caller gets the first one only, so count must be
        // at least 1. The second point of a pair is reached later through this list.
        outputs.insert(outputs.end(), out.begin(), out.end());
        return out[0];
    }
    // A placed element at the place (a point, or an edge's two ends).
    sDEObject* placed(int classId, int attribute, sDEObject* object, int outputAttribute, int outputClass,
                      std::vector<double> place) {
        // relation() operates once before any place is set; the relation is then found again from
        // its output, since relation() does not return it.
        sDEObject* out = relation(classId, {{attribute, {object}}}, outputAttribute, outputClass);
        sDEObject* r = DEGetControllingRelation(out);
        // The place is a run of homogeneous points, four doubles each: a vertex passes 4 numbers
        // and an edge 8. Nothing here checks the length, so it has to fit the class.
        EXPECT_EQ(DEProcessMessage(r, DE_ID_SET_POSITION_FROM_COORDINATES, place.data()), 1) << classId;
        DEProcessTasks(0);
        // The second operate brings the output to the position just set; without it the output
        // could still hold the result of the first one.
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        return out;
    }
    sDEObject* freePoint(double x, double y, double z) {
        // The fourth coordinate is the homogeneous weight, and 1 makes the other three plain
        // affine coordinates. The array is handed over as the creation argument of the relation.
        const double p[4] = {x, y, z, 1};
        sDEObject* r = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(p));
        sDEObject* out = make(DE_ID_POINT3);
        DESetAttribute(r, DE_ID_OUT_POINT, 1, &out);
        activate(r);
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        return out;
    }
    // No relation computes this number, so it has to be marked as defined by hand once its value
    // and state are set.
    sDEObject* number(double value) {
        sDEObject* r = make(DE_ID_REAL);
        const int state = 0;
        DEProcessMessage(r, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
        DEProcessMessage(r, DE_ID_SET_REAL_STATE_VALUE, const_cast<int*>(&state));
        de::setDefined(r, true);
        return r;
    }
    // The info is read first to get the net the object already has, the kernel fills that net, and
    // the info goes back with the matching symbol. No relation controls the result, so it is
    // marked defined here.
    sDEObject* cube() {
        sDEObject* n = make(DE_ID_POLYNET3);
        DEPolynet3Info info{};
        DEProcessMessage(n, DE_ID_GET_POLYNET3_INFO, &info);
        const int symbol = 2;
        EXPECT_GE(MK(mk, MKGetReferencePolyhedron3)(&symbol, info.net), 1);
        info.referenceSymbol = symbol;
        DEProcessMessage(n, DE_ID_SET_POLYNET3_INFO, &info);
        de::setDefined(n, true);
        return n;
    }

    // Outputs of relation() and placed() calls in the order they were made; the objects belong to
    // the figure's helpers, and the list only points at them.
    std::vector<sDEObject*> outputs;
};

TEST_F(ConicPairDocuments, AFigureOfEveryClassSavesReloadsAndSavesTheSameBytes) {
    // The coordinates are awkward on purpose of the round trip: 0.1 has no exact binary form, 7/3
    // has no finite decimal one, and 1e-9 stands next to 1e9.
    sDEObject* a = freePoint(2, 3, 4);
    sDEObject* b = freePoint(0.1, 0.2, 0.3);
    sDEObject* c = freePoint(1e-9, 1e9, -7.0 / 3);
    // The unit circle's points and tangents in the plane z = 0.
    std::vector<sDEObject*> rim, tangents;
    // Each tangent runs through the rim point plus and minus the direction (-sin t, cos t). For t
    // = 0.1 the rim point is (0.995, 0.100), p is (0.895, 1.095) and q is (1.095, -0.895), whose
    // middle is the rim point again.
    for (double t : {0.1, 1.3, 2.2, 3.9, 5.1}) {
        rim.push_back(freePoint(std::cos(t), std::sin(t), 0));
        sDEObject* p = freePoint(std::cos(t) - std::sin(t), std::sin(t) + std::cos(t), 0);
        sDEObject* q = freePoint(std::cos(t) + std::sin(t), std::sin(t) - std::cos(t), 0);
        tangents.push_back(
            relation(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {p, q}}}, DE_ID_OUT_LINE, DE_ID_LINE3));
    }
    DEProcessTasks(0);
    sDEObject* conic = relation(DE_ID_CONIC_BY_FIVE_COPLANAR_POINTS3, {{DE_ID_IN_POINTS, rim}},
                                DE_ID_OUT_CONIC, DE_ID_CONIC3);
    relation(DE_ID_CONIC_BY_FIVE_COPLANAR_LINES3, {{DE_ID_IN_LINES, tangents}}, DE_ID_OUT_CONIC,
             DE_ID_CONIC3);
    // This sphere spans z from 0.5 - 7/3 = -1.83 to 2.83, so the ground plane, 0.1 away from the
    // origin, cuts it in a real circle.
    sDEObject* ball =
        relation(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3,
                 {{DE_ID_IN_CENTER, {freePoint(0, 0, 0.5)}}, {DE_ID_IN_RADIUS, {number(7.0 / 3)}}},
                 DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    // Subtracting the equations of the two spheres leaves 2x - 1 = 49/9 - 4, so they meet in the
    // plane x = 11/9, and the section of the first one crosses the second in two points.
    sDEObject* other = relation(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3,
                                {{DE_ID_IN_CENTER, {freePoint(1, 0, 0.5)}}, {DE_ID_IN_RADIUS, {number(2)}}},
                                DE_ID_OUT_QUADRIC, DE_ID_QUADRIC3);
    sDEObject* ground = plane(0, 0, 1, -0.1);
    sDEObject* section =
        relation(DE_ID_CONIC_BY_QUADRIC_AND_PLANE3, {{DE_ID_IN_QUADRIC, {ball}}, {DE_ID_IN_PLANE, {ground}}},
                 DE_ID_OUT_CONIC, DE_ID_CONIC3);
    // The arc uses the rim points at 0.1, 1.3 and 2.2; the last of them is the place given to the
    // subconic's vertex further down.
    sDEObject* arc =
        relation(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {rim[0], rim[1], rim[2]}}},
                 DE_ID_OUT_SUBCONIC, DE_ID_SUBCONIC3);
    relation(DE_ID_CONIC_OF_SUBCONIC3, {{DE_ID_IN_SUBCONIC, {arc}}}, DE_ID_OUT_CONIC, DE_ID_CONIC3);
    // Pairs.
    sDEObject* across = relation(DE_ID_LINE_BY_TWO_POINTS3,
                                 {{DE_ID_IN_POINTS, {freePoint(-3, 0.1, 0), freePoint(3, 0.2, 0)}}},
                                 DE_ID_OUT_LINE, DE_ID_LINE3);
    // The vertical line at (0.1, 0.2) meets the first sphere at z = 0.5 ± 2.323, so both points of
    // that pair exist.
    sDEObject* upright = relation(DE_ID_LINE_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {b, freePoint(0.1, 0.2, 5)}}},
                                  DE_ID_OUT_LINE, DE_ID_LINE3);
    // These three points give the circle with center (1, 0) and radius 0.5. It crosses the unit
    // circle at x = 0.875, y = ±0.484.
    sDEObject* small =
        relation(DE_ID_CIRCLE_BY_THREE_POINTS3,
                 {{DE_ID_IN_POINTS, {freePoint(0.5, 0, 0), freePoint(1, 0.5, 0), freePoint(1.5, 0, 0)}}},
                 DE_ID_OUT_CONIC, DE_ID_CONIC3);
    relation(DE_ID_POINTS_BY_LINE_AND_CONIC3, {{DE_ID_IN_LINE, {across}}, {DE_ID_IN_CONIC, {conic}}},
             DE_ID_OUT_POINTS, DE_ID_POINT3, 2);
    relation(DE_ID_POINTS_BY_LINE_AND_QUADRIC3, {{DE_ID_IN_LINE, {upright}}, {DE_ID_IN_QUADRIC, {ball}}},
             DE_ID_OUT_POINTS, DE_ID_POINT3, 2);
    relation(DE_ID_POINTS_BY_PLANE_AND_CONIC3,
             {{DE_ID_IN_PLANE, {plane(1, 0, 0, -0.5)}}, {DE_ID_IN_CONIC, {conic}}}, DE_ID_OUT_POINTS,
             DE_ID_POINT3, 2);
    relation(DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, {{DE_ID_IN_CIRCLE, {section}}, {DE_ID_IN_SPHERE, {other}}},
             DE_ID_OUT_POINTS, DE_ID_POINT3, 2);
    relation(DE_ID_POINTS_BY_TWO_CIRCLES3, {{DE_ID_IN_CIRCLES, {conic, small}}}, DE_ID_OUT_POINTS,
             DE_ID_POINT3, 2);
    // The same two circles as in the pair before, given in the opposite order to the class for
    // coplanar circles.
    relation(DE_ID_POINTS_BY_TWO_COPLANAR_CIRCLES3, {{DE_ID_IN_CIRCLES, {small, conic}}}, DE_ID_OUT_POINTS,
             DE_ID_POINT3, 2);
    // The three surfaces are the ones behind the circle and sphere pair, so this class reaches the
    // same two places by another way.
    relation(DE_ID_POINTS_BY_THREE_SURFACES3, {{DE_ID_IN_SURFACES, {ball, ground, other}}}, DE_ID_OUT_POINTS,
             DE_ID_POINT3, 2);
    // Edges and vertices.
    sDEObject* net = cube();
    DEPolynet3Info info{};
    DEProcessMessage(net, DE_ID_GET_POLYNET3_INFO, &info);
    // Both points are only storage: the kernel overwrites their coordinates with two vertices of
    // the net, which then serve as places that really are on it.
    sDEObject* corner = point(0, 0, 0);
    sDEObject* next = point(0, 0, 0);
    ASSERT_GE(MK(mk, MKGetNetVertex3)(info.net, 0, 0, de::getPointHandle(corner)), 1);
    ASSERT_GE(MK(mk, MKGetNetVertex3)(info.net, 0, 1, de::getPointHandle(next)), 1);
    const std::vector<double> p = affine(corner), q = affine(next);
    placed(DE_ID_VERTEX_OF_POLYNET3, DE_ID_IN_POLYNET, net, DE_ID_OUT_POINT, DE_ID_POINT3,
           {p[0], p[1], p[2], 1});
    placed(DE_ID_EDGE_OF_POLYNET3, DE_ID_IN_POLYNET, net, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3,
           {p[0], p[1], p[2], 1, q[0], q[1], q[2], 1});
    sDEObject* triangle =
        relation(DE_ID_TRIANGLE_BY_THREE_POINTS3, {{DE_ID_IN_POINTS, {a, b, freePoint(-1, 2, 0.5)}}},
                 DE_ID_OUT_SUBPLANE, DE_ID_SUBPLANE3);
    // The place is that of point a, a corner of the triangle; the edge below runs from a to b in
    // the same way.
    placed(DE_ID_VERTEX_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, triangle, DE_ID_OUT_POINT, DE_ID_POINT3,
           {2, 3, 4, 1});
    placed(DE_ID_EDGE_OF_SUBPLANE3, DE_ID_IN_SUBPLANE, triangle, DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3,
           {2, 3, 4, 1, 0.1, 0.2, 0.3, 1});
    sDEObject* segment = relation(DE_ID_SEGMENT_BY_TWO_POINTS3, {{DE_ID_IN_POINTS, {a, c}}},
                                  DE_ID_OUT_SUBLINE, DE_ID_SUBLINE3);
    placed(DE_ID_VERTEX_OF_SUBLINE3, DE_ID_IN_SUBLINE, segment, DE_ID_OUT_POINT, DE_ID_POINT3,
           {1e-9, 1e9, -7.0 / 3, 1});
    placed(DE_ID_VERTEX_OF_SUBCONIC3, DE_ID_IN_SUBCONIC, arc, DE_ID_OUT_POINT, DE_ID_POINT3,
           {std::cos(2.2), std::sin(2.2), 0, 1});
    sDEObject* vector = relation(DE_ID_VECTOR_BY_TWO_POINTS3, {{DE_ID_IN_ORIGIN, {b}}, {DE_ID_IN_END, {a}}},
                                 DE_ID_OUT_VECTOR, DE_ID_VECTOR3);
    sDEObject* end =
        relation(DE_ID_VERTEX_OF_VECTOR3, {{DE_ID_IN_VECTOR, {vector}}}, DE_ID_OUT_POINT, DE_ID_POINT3);
    // Here the position is set by parsing its text, the way a document reader would, and not from
    // coordinates. The relation is operated afterwards so that its output follows.
    ASSERT_EQ(parseValue(DEGetControllingRelation(end), u"(1)", DE_ID_POSITION), 1);
    DEProcessMessage(DEGetControllingRelation(end), DE_ID_OPERATE, nullptr);
    // Ids are given and the waiting tasks run before the first save, so that the text describes a
    // settled figure.
    DEAssignIDToMembers(figure);
    DEProcessTasks(0);
    for (sDEObject* o : outputs) {
        sDEObject* r = DEGetControllingRelation(o);
        // A pair's second point may not exist; every first output does.
        if (DEGetAttributeElement(r, DE_ID_OUT_POINTS, 1) == o) continue;
        EXPECT_TRUE(de::isDefined(o)) << DEGetClass(r);
    }

    // The tree is only needed while the object is read from it. Tasks run before the return, so
    // the copy has recomputed by the time it is saved again. A text that does not parse gives
    // null, which the caller asserts on.
    const auto reload = [](const std::string& bytes) {
        sDETreeRep* tree = DEParseTreeRepFromString(bytes.data(), static_cast<int>(bytes.size()));
        EXPECT_NE(tree, nullptr);
        sDEObject* copy = tree != nullptr ? DEParseObject(tree, nullptr, nullptr) : nullptr;
        DEDestroyTreeRep(tree);
        DEProcessTasks(0);
        return copy;
    };
    const std::string first = xml(figure);
    // Two equal texts would prove little if positions or pairs were left out of both, so the first
    // one must contain them.
    for (const char* element : {"<position>(0,", "<position>(1)</position>", "<out_points>"})
        EXPECT_NE(first.find(element), std::string::npos) << element;
    sDEObject* copy = reload(first);
    ASSERT_NE(copy, nullptr);
    const std::string second = xml(copy);
    EXPECT_EQ(second, first);
    // The copy was read without an owner, so the test destroys it itself.
    DEDestroyObject(copy);
}

}  // namespace

}  // namespace conicpairdocuments_test
