// Conics through five points, tangent to five lines, plane sections of
// quadrics and the conic of an arc: picks, types and incidence.
#include <gtest/gtest.h>

#include <cmath>

#include "ConstructionPicks.h"

namespace conicconstructions_test {

namespace {

class ConicConstructionsTest : public g3test::ConstructionPicksTest {
protected:
    void SetUp() override {
        g3test::ConstructionPicksTest::SetUp();
        // The prompt keys exist before the first pick names one.
        for (const de::ConstructionRow* row : de::construction::registeredRows())
            for (const DEWChar* k : de::construction::keysOf(*row)) key(k);
    }
    int typeOf(sDEObject* conic) {
        DEConic3Info info{};
        DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &info);
        return info.type;
    }
    bool passesThrough(sDEObject* conic, double x, double y, double z) {
        DEConic3Info info{};
        sDEObject* at = point(x, y, z);
        const bool on = DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &info) == 1 &&
                        MK(mk, MKIsPointOnConic3)(de::getPointHandle(at), info.conic) > 0;
        DEDestroyObject(at);
        return on;
    }
    // The tangent to the unit circle of the plane z = 0 at the angle t.
    sDEObject* tangent(double t) {
        const double c = std::cos(t), s = std::sin(t);
        return line({c - s, s + c, 0}, {c + s, s - c, 0});
    }
    sDEObject* sphere(double x, double y, double z, double radius) {
        return build(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, {point(x, y, z), real(radius)});
    }
    // A relation of the class on the inputs with a new output, linked and operated.
    sDEObject* relate(int classId, int inputAttribute, sDEObject* input, int outputAttribute,
                      int outputClass) {
        sDEObject* relation = make(classId);
        sDEObject* output = make(outputClass);
        DESetAttribute(relation, inputAttribute, 1, &input);
        DESetAttribute(relation, outputAttribute, 1, &output);
        activate(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        return output;
    }
};

TEST_F(ConicConstructionsTest, FivePointsOfOnePlaneMakeAConicTypedByItsKind) {
    const int cls = DE_ID_CONIC_BY_FIVE_COPLANAR_POINTS3;
    std::vector<sDEObject*> circle = {point(1, 0, 0), point(0, 1, 0), point(-1, 0, 0), point(0, -1, 0),
                                      point(0.6, 0.8, 0)};
    EXPECT_EQ(offer(cls, {}), 1);
    EXPECT_EQ(pci.prompt, cls);
    EXPECT_EQ(offer(cls, {circle[0]}), 1);
    EXPECT_EQ(pci.prompt, key(u"cbfcp3_conic_by_x_string"));
    EXPECT_EQ(offer(cls, {circle[0], circle[1], circle[2]}), 1);
    EXPECT_EQ(pci.prompt, key(u"cbfcp3_by_x_string"));
    // The fourth point must stay in the plane of the first three; so must
    // the fifth. A refused pick leaves no prompt.
    EXPECT_EQ(offer(cls, {circle[0], circle[1], circle[2], point(0, 0, 1)}), 0);
    EXPECT_EQ(pci.prompt, 0);
    EXPECT_EQ(offer(cls, {circle[0], circle[1], circle[2], circle[3]}), 1);
    EXPECT_EQ(pci.prompt, key(u"cbfcp3_by_x_string"));
    EXPECT_EQ(offer(cls, {circle[0], circle[1], circle[2], circle[3], point(0, 0, 1)}), 0);
    EXPECT_EQ(pci.prompt, 0);
    // The same place twice is refused; a sixth point fails.
    EXPECT_EQ(offer(cls, {circle[0], circle[1], point(1, 0, 0)}), 0);
    std::vector<sDEObject*> six = circle;
    six.push_back(point(-0.6, 0.8, 0));
    EXPECT_EQ(offer(cls, six), -1);

    ASSERT_EQ(offer(cls, circle), 2);
    EXPECT_EQ(pci.prompt, key(u"cbfcp3_and_x_string"));
    sDEObject* relation = created[0];
    sDEObject* conic = created[1];
    ASSERT_TRUE(de::isDefined(conic));
    EXPECT_EQ(typeOf(conic), 1);  // a circle through five points is a circular conic, not a circle
    EXPECT_TRUE(passesThrough(conic, -0.6, -0.8, 0));
    int answer = 0;
    EXPECT_EQ(roots(relation, &answer), circle);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(objectsOn(relation, &answer), circle);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, line({0, 0, 0}, {1, 0, 0})), 0);

    // An ellipse and a hyperbola keep the kernel's kinds.
    sDEObject* ellipse =
        build(cls, {point(2, 0, 0), point(0, 1, 0), point(-2, 0, 0), point(0, -1, 0), point(1.2, 0.8, 0)});
    ASSERT_NE(ellipse, nullptr);
    EXPECT_EQ(typeOf(ellipse), MK(mk, MKGetAffineKindOfConic3)(de::getConicHandle(ellipse)));
    EXPECT_NE(typeOf(ellipse), 1);
    // A point dragged out of the plane leaves the conic undefined.
    sDEObject* mover = nullptr;
    sDEObject* moved = build(cls, {freePoint(2, 0, 0, &mover), point(0, 1, 0), point(-2, 0, 0),
                                   point(0, -1, 0), point(1.2, 0.8, 0)});
    ASSERT_NE(moved, nullptr);
    ASSERT_TRUE(de::isDefined(moved));
    moveTo(mover, 2, 0, 1);
    EXPECT_FALSE(de::isDefined(moved));
    moveTo(mover, 2, 0, 0);
    EXPECT_TRUE(de::isDefined(moved));
}

TEST_F(ConicConstructionsTest, FiveCoplanarLinesMakeTheConicTangentToThem) {
    const int cls = DE_ID_CONIC_BY_FIVE_COPLANAR_LINES3;
    std::vector<sDEObject*> lines;
    for (double t : {0.0, M_PI, 1.0, 2.0, 4.0}) lines.push_back(tangent(t));
    // Parallel lines are coplanar; a skew line is refused, so is a point.
    EXPECT_EQ(offer(cls, {lines[0], lines[1]}), 1);
    EXPECT_EQ(pci.prompt, key(u"cbfcl3_by_x_string"));
    EXPECT_EQ(offer(cls, {lines[0], line({0, 0, 1}, {1, 0, 1})}), 0);
    EXPECT_EQ(pci.prompt, 0);
    EXPECT_EQ(offer(cls, {lines[0], lines[1], lines[2], line({0, 0, 1}, {1, 0, 1})}), 0);
    EXPECT_EQ(pci.prompt, 0);
    EXPECT_EQ(offer(cls, {lines[0], point(0, 0, 0)}), 0);
    EXPECT_EQ(offer(cls, {lines[0], lines[0]}), 0);
    ASSERT_EQ(offer(cls, lines), 2);
    EXPECT_EQ(pci.prompt, key(u"cbfcl3_and_x_string"));
    sDEObject* conic = created[1];
    ASSERT_TRUE(de::isDefined(conic));
    EXPECT_EQ(typeOf(conic), 1);
    EXPECT_TRUE(passesThrough(conic, std::cos(3.0), std::sin(3.0), 0));
    // A conic of the same lines in another order is the same conic.
    sDEObject* relation = created[0];
    std::vector<sDEObject*> shuffled = {lines[3], lines[1], lines[4], lines[0], lines[2]};
    sDEObject* again = build(cls, shuffled);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, again), 1);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO,
                               build(DE_ID_CONIC_BY_FIVE_COPLANAR_POINTS3,
                                     {point(1, 0, 0), point(0, 1, 0), point(-1, 0, 0), point(0, -1, 0),
                                      point(0.6, 0.8, 0)})),
              0);
}

TEST_F(ConicConstructionsTest, APlaneCutsASphereInACircleAndNamesIt) {
    const int cls = DE_ID_CONIC_BY_QUADRIC_AND_PLANE3;
    sDEObject* ball = sphere(0, 0, 0, 2);
    ASSERT_NE(ball, nullptr);
    sDEObject* ground = plane(0, 0, 1, -1);
    // Either order; a second plane or another kind is refused.
    EXPECT_EQ(offer(cls, {ground}), 1);
    EXPECT_EQ(pci.prompt, key(u"cbqap3_conic_by_x_string"));
    EXPECT_EQ(offer(cls, {ground, plane(1, 0, 0, 0)}), 0);
    EXPECT_EQ(offer(cls, {ground, point(0, 0, 0)}), 0);
    ASSERT_EQ(offer(cls, {ground, ball}), 2);
    EXPECT_EQ(pci.prompt, key(u"cbqap3_and_x_string"));
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_QUADRIC, 0), ball);
    sDEObject* relation = created[0];
    sDEObject* section = created[1];
    ASSERT_TRUE(de::isDefined(section));
    EXPECT_EQ(typeOf(section), 7);
    EXPECT_TRUE(passesThrough(section, std::sqrt(3.0), 0, 1));
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, ground), 1);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, ball), 1);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, plane(1, 0, 0, 0)), 0);

    // Its implicit definition is the text named by the surface's kind.
    addString(u"conic_by_sphere3_and_plane3_implicit_string", u"a sphere's section");
    int answer = 0;
    EXPECT_EQ(facet(relation, u"implicit_def", &answer), "a sphere's section");
    EXPECT_EQ(answer, 1);
    addString(u"cbqap3_description_string", u"Section of ${0} by ${1}");
    EXPECT_EQ(facet(relation, u"desc"), "Section of " + ref(ball) + " by " + ref(ground));

    // A plane missing the sphere leaves the section undefined.
    ASSERT_EQ(offer(cls, {ball, plane(0, 0, 1, -5)}), 2);
    EXPECT_FALSE(de::isDefined(created[1]));
}

TEST_F(ConicConstructionsTest, TheConicOfACircleArcIsACircle) {
    sDEObject* arc =
        build(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {point(1, 0, 0), point(0, 1, 0), point(-1, 0, 0)});
    ASSERT_NE(arc, nullptr);
    sDEObject* conic =
        relate(DE_ID_CONIC_OF_SUBCONIC3, DE_ID_IN_SUBCONIC, arc, DE_ID_OUT_CONIC, DE_ID_CONIC3);
    ASSERT_TRUE(de::isDefined(conic));
    EXPECT_EQ(typeOf(conic), 7);
    EXPECT_TRUE(passesThrough(conic, 0, -1, 0));  // beyond the arc
    sDEObject* relation = DEGetControllingRelation(conic);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, arc), 0);
    int answer = -1;
    EXPECT_TRUE(objectsOn(relation, &answer).empty());
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 0);
    addString(u"tool_cosc3_description_string", u"whole conic of ${0}");
    EXPECT_EQ(facet(relation, u"desc", nullptr, u"tool"), "whole conic of " + ref(arc));
}

}  // namespace

}  // namespace conicconstructions_test
