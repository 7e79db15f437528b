// Intersection point pairs: how many points each output holds, the bounds
// of segments, arcs and finite cones, existing points left out, equal
// relations matched output by output, and the picks that build them.
#include <gtest/gtest.h>

#include <cmath>

#include "ConstructionPicks.h"

namespace pointpairs_test {

namespace {

class PointPairsTest : public g3test::ConstructionPicksTest {
protected:
    void SetUp() override {
        g3test::ConstructionPicksTest::SetUp();
        for (const de::ConstructionRow* row : de::construction::registeredRows())
            for (const DEWChar* k : de::construction::keysOf(*row)) key(k);
    }
    // The unit circle of the plane z = 0 through three points.
    sDEObject* unitCircle() {
        return build(DE_ID_CIRCLE_BY_THREE_POINTS3, {point(1, 0, 0), point(0, 1, 0), point(-1, 0, 0)});
    }
    sDEObject* sphere(double x, double y, double z, double radius) {
        return build(DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, {point(x, y, z), real(radius)});
    }
    // The pair's relation on the inputs with two new points, linked and operated.
    sDEObject* pair(int classId, std::vector<std::pair<int, std::vector<sDEObject*>>> inputs) {
        sDEObject* relation = make(classId);
        for (auto& in : inputs)
            DESetAttribute(relation, in.first, static_cast<int>(in.second.size()), in.second.data());
        sDEObject* points[2] = {make(DE_ID_POINT3), make(DE_ID_POINT3)};
        DESetAttribute(relation, DE_ID_OUT_POINTS, 2, points);
        activate(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        return relation;
    }
    static sDEObject* out(sDEObject* relation, int i) {
        return DEGetAttributeElement(relation, DE_ID_OUT_POINTS, i);
    }
    // The outputs' places, "-" for an undefined one.
    std::string places(sDEObject* relation) {
        std::string text;
        for (int i = 0; i < 2; ++i) {
            sDEObject* p = out(relation, i);
            if (!de::isDefined(p)) {
                text += "- ";
                continue;
            }
            char buffer[64];
            std::vector<double> a = affine(p);
            for (double& c : a) c = std::round(c * 1e6) / 1e6 + 0.0;
            std::snprintf(buffer, sizeof buffer, "(%.3g,%.3g,%.3g) ", a[0], a[1], a[2]);
            text += buffer;
        }
        return text;
    }
    int outputBelongs(sDEObject* relation, sDEObject* asking, sDEObject* other) {
        DEDoesOutputBelongToInfo info{asking, other};
        return DEProcessMessage(relation, DE_ID_DOES_OUTPUT_BELONG_TO, &info);
    }
};

TEST_F(PointPairsTest, ALineAndACircleMeetInTwoOneOrNoPoints) {
    sDEObject* circle = unitCircle();
    ASSERT_NE(circle, nullptr);
    struct Case {
        const char* name;
        std::vector<double> a, b;
        std::string expected;
    };
    const Case cases[] = {
        {"missing", {-3, 2, 0}, {3, 2, 0}, "- - "},
        {"crossing", {-3, 0, 0}, {3, 0, 0}, "(-1,0,0) (1,0,0) "},
        {"touching", {-3, 1, 0}, {3, 1, 0}, "(0,1,0) (0,1,0) "},
        {"through the plane only", {0.5, 0, -1}, {0.5, 0, 1}, "- - "},
    };
    for (const Case& k : cases) {
        sDEObject* r = pair(DE_ID_POINTS_BY_LINE_AND_CONIC3,
                            {{DE_ID_IN_LINE, {line(k.a, k.b)}}, {DE_ID_IN_CONIC, {circle}}});
        EXPECT_EQ(places(r), k.expected) << k.name;
    }
    // A segment crossing once keeps the point inside it, in the output the kernel gave it.
    sDEObject* right = pair(DE_ID_POINTS_BY_LINE_AND_CONIC3,
                            {{DE_ID_IN_LINE, {subline({0, 0, 0}, {3, 0, 0})}}, {DE_ID_IN_CONIC, {circle}}});
    sDEObject* left = pair(DE_ID_POINTS_BY_LINE_AND_CONIC3,
                           {{DE_ID_IN_LINE, {subline({-3, 0, 0}, {0, 0, 0})}}, {DE_ID_IN_CONIC, {circle}}});
    const std::string one = places(right), other = places(left);
    EXPECT_TRUE((one == "(1,0,0) - " && other == "- (-1,0,0) ") ||
                (one == "- (1,0,0) " && other == "(-1,0,0) - "))
        << one << "| " << other;
    // An arc keeps the points on it.
    sDEObject* arc =
        build(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {point(0, -1, 0), point(1, 0, 0), point(0, 1, 0)});
    sDEObject* onArc = pair(DE_ID_POINTS_BY_LINE_AND_CONIC3,
                            {{DE_ID_IN_LINE, {line({-3, 0, 0}, {3, 0, 0})}}, {DE_ID_IN_CONIC, {arc}}});
    EXPECT_NE(places(onArc).find("(1,0,0)"), std::string::npos);
    EXPECT_EQ(places(onArc).find("(-1,0,0)"), std::string::npos);
}

TEST_F(PointPairsTest, AnExistingPointOnBothLeavesTheOtherInOutputZero) {
    sDEObject* a = point(1, 0, 0);
    sDEObject* b = point(0, 1, 0);
    sDEObject* circle = build(DE_ID_CIRCLE_BY_THREE_POINTS3, {a, b, point(-1, 0, 0)});
    ASSERT_NE(circle, nullptr);
    sDEObject* through = build(DE_ID_LINE_BY_TWO_POINTS3, {a, b});
    ASSERT_NE(through, nullptr);
    // The line through (1, 0, 0) and (0, 1, 0): both already exist.
    sDEObject* both =
        pair(DE_ID_POINTS_BY_LINE_AND_CONIC3, {{DE_ID_IN_LINE, {through}}, {DE_ID_IN_CONIC, {circle}}});
    EXPECT_EQ(places(both), "- - ");
    sDEObject* diagonal = build(DE_ID_LINE_BY_TWO_POINTS3, {a, point(-1, 2, 0)});
    sDEObject* r =
        pair(DE_ID_POINTS_BY_LINE_AND_CONIC3, {{DE_ID_IN_LINE, {diagonal}}, {DE_ID_IN_CONIC, {circle}}});
    EXPECT_EQ(places(r), "(0,1,0) - ");

    // Picked with the tool: the existing point is handed to the coincident adder.
    std::vector<sDEObject*> existing;
    DEObjectEnumerator coincident{&collect, &existing};
    created.clear();
    DEObjectEnumerator adder{&collect, &created};
    DEProcessInputEventInfo event{};
    event.type = DE_EVENT_CLICK;
    std::vector<sDEObject*> inputs = {diagonal, circle};
    DEProcessConstructorInputInfo step{};
    step.nInput = 2;
    step.input = inputs.data();
    step.event = &event;
    step.pickIndex = -1;
    step.owner = figure;
    step.adder = &adder;
    step.coincidentAdder = &coincident;
    ASSERT_EQ(DEProcessMessage(prototypeOf(DE_ID_POINTS_BY_LINE_AND_CONIC3), DE_ID_PROCESS_CONSTRUCTOR_INPUT,
                               &step),
              2);
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(DEGetClass(created[0]), DE_ID_POINTS_BY_LINE_AND_CONIC3);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_OUT_POINTS, 0), created[1]);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_OUT_POINTS, 1), created[2]);
    EXPECT_EQ(existing, std::vector<sDEObject*>{a});
    EXPECT_EQ(step.prompt, key(u"pblq3_with_x_string"));
}

TEST_F(PointPairsTest, EqualRelationsMatchTheirOutputs) {
    sDEObject* circle = unitCircle();
    sDEObject* across = line({-3, 0, 0}, {3, 0, 0});
    sDEObject* first =
        pair(DE_ID_POINTS_BY_LINE_AND_CONIC3, {{DE_ID_IN_LINE, {across}}, {DE_ID_IN_CONIC, {circle}}});
    sDEObject* second =
        pair(DE_ID_POINTS_BY_LINE_AND_CONIC3, {{DE_ID_IN_LINE, {across}}, {DE_ID_IN_CONIC, {circle}}});
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(outputBelongs(first, out(first, i), out(second, j)), i == j ? 1 : 0) << i << j;
    EXPECT_EQ(outputBelongs(first, out(first, 0), point(1, 0, 0)), 0);
    // The point asks through its incidence: the same output of an equal relation lies on it.
    EXPECT_EQ(DEProcessMessage(out(first, 0), DE_ID_DOES_BELONG_TO, out(second, 0)), 1);

    // Two circles built the other way round match crosswise.
    sDEObject* other = build(DE_ID_CIRCLE_BY_THREE_POINTS3, {point(0, 0, 0), point(1, 1, 0), point(2, 0, 0)});
    sDEObject* ab = pair(DE_ID_POINTS_BY_TWO_CIRCLES3, {{DE_ID_IN_CIRCLES, {circle, other}}});
    sDEObject* ba = pair(DE_ID_POINTS_BY_TWO_CIRCLES3, {{DE_ID_IN_CIRCLES, {other, circle}}});
    ASSERT_TRUE(de::isDefined(out(ab, 0)) && de::isDefined(out(ab, 1)));
    EXPECT_EQ(outputBelongs(ab, out(ab, 0), out(ba, 1)), 1);
    EXPECT_EQ(outputBelongs(ab, out(ab, 1), out(ba, 0)), 1);
    EXPECT_EQ(outputBelongs(ab, out(ab, 0), out(ba, 0)), 0);
    // A touching pair defines output 0 alone: output 1 then matches it.
    sDEObject* touching =
        build(DE_ID_CIRCLE_BY_THREE_POINTS3, {point(1, 0, 0), point(2, 1, 0), point(3, 0, 0)});
    sDEObject* ct = pair(DE_ID_POINTS_BY_TWO_CIRCLES3, {{DE_ID_IN_CIRCLES, {circle, touching}}});
    sDEObject* tc = pair(DE_ID_POINTS_BY_TWO_CIRCLES3, {{DE_ID_IN_CIRCLES, {touching, circle}}});
    EXPECT_EQ(places(ct), "(1,0,0) - ");
    EXPECT_EQ(outputBelongs(ct, out(ct, 0), out(tc, 0)), 1);
    EXPECT_EQ(outputBelongs(ab, out(ab, 0), out(first, 0)), 0);
    // The other classes' relations are not matched.
    EXPECT_EQ(outputBelongs(first, out(first, 0), out(ab, 0)), 0);
    EXPECT_EQ(outputBelongs(first, nullptr, out(ab, 0)), -1);
}

TEST_F(PointPairsTest, CirclesMeetInTheirPlaneOrAcrossPlanes) {
    sDEObject* circle = unitCircle();
    sDEObject* crossing =
        build(DE_ID_CIRCLE_BY_THREE_POINTS3, {point(1, 0, 0), point(1, 1, 1), point(1, 2, 0)});
    // In the plane x = 1 through (1, 0, 0): it touches the unit circle there only.
    sDEObject* r = pair(DE_ID_POINTS_BY_TWO_CIRCLES3, {{DE_ID_IN_CIRCLES, {circle, crossing}}});
    const std::string found = places(r);
    EXPECT_TRUE(found == "(1,0,0) - " || found == "- (1,0,0) ") << found;
    sDEObject* coplanar =
        build(DE_ID_CIRCLE_BY_THREE_POINTS3, {point(0, 0, 0), point(1, 1, 0), point(2, 0, 0)});
    sDEObject* two = pair(DE_ID_POINTS_BY_TWO_COPLANAR_CIRCLES3, {{DE_ID_IN_CIRCLES, {circle, coplanar}}});
    const std::string meet = places(two);
    EXPECT_NE(meet.find("(0.5,0.866,0)"), std::string::npos) << meet;
    EXPECT_NE(meet.find("(0.5,-0.866,0)"), std::string::npos) << meet;
    // Only circles are picked for the coplanar pair.
    EXPECT_EQ(offer(DE_ID_POINTS_BY_TWO_COPLANAR_CIRCLES3, {circle, line({0, 0, 0}, {1, 0, 0})}), 0);
    EXPECT_EQ(offer(DE_ID_POINTS_BY_TWO_COPLANAR_CIRCLES3, {circle, circle}), 0);
    EXPECT_EQ(offer(DE_ID_POINTS_BY_TWO_COPLANAR_CIRCLES3, {circle, coplanar}), 2);
    EXPECT_EQ(pci.prompt, key(u"pbtcc3_with_x_string"));

    // A circle and a sphere, a plane and a conic.
    sDEObject* ball = sphere(0, 0, 1, std::sqrt(2.0));
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(offer(DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, {ball, circle}), 2);
    EXPECT_EQ(places(created[0]), "- - ");  // the circle lies on the sphere: no two points
    sDEObject* shifted =
        build(DE_ID_CIRCLE_BY_THREE_POINTS3, {point(2, 0, 0), point(1, 1, 0), point(0, 0, 0)});
    sDEObject* cs =
        pair(DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, {{DE_ID_IN_CIRCLE, {shifted}}, {DE_ID_IN_SPHERE, {ball}}});
    const std::string onBall = places(cs);
    EXPECT_NE(onBall.find("(0.5,0.866,0)"), std::string::npos) << onBall;
    sDEObject* pc = pair(DE_ID_POINTS_BY_PLANE_AND_CONIC3,
                         {{DE_ID_IN_PLANE, {plane(1, 0, 0, 0)}}, {DE_ID_IN_CONIC, {circle}}});
    const std::string cut = places(pc);
    EXPECT_NE(cut.find("(0,1,0)"), std::string::npos) << cut;
    EXPECT_NE(cut.find("(0,-1,0)"), std::string::npos) << cut;
    // A conic lying in the picked plane is refused.
    sDEObject* ground = plane(0, 0, 1, 0);
    sDEObject* inGround =
        build(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_POINT3, {ground, point(0, 0, 0), point(1, 0, 0)});
    ASSERT_NE(inGround, nullptr);
    EXPECT_EQ(offer(DE_ID_POINTS_BY_PLANE_AND_CONIC3, {ground, inGround}), 0);
    EXPECT_EQ(offer(DE_ID_POINTS_BY_PLANE_AND_CONIC3, {plane(1, 0, 0, 0), inGround}), 2);
}

// Two spheres meet in a circle, which the point pairs do not build: a
// sphere picked first is answered with the prompt that names the circle
// tool of two spheres; a second sphere is refused.
TEST_F(PointPairsTest, ASpherePickedFirstNamesTheCircleToolOfTwoSpheres) {
    sDEObject* ball = sphere(0, 0, 0, 1);
    sDEObject* other = sphere(1, 0, 0, 1);
    sDEObject* axis = line({0, 0, 0}, {1, 0, 0});
    sDEObject* circle = unitCircle();
    const int sphereFirst = key(u"pbxx3_sphere_x_string");
    struct Case {
        int classId;
        std::vector<sDEObject*> inputs;
        int answer;
        int prompt;
    };
    const Case cases[] = {
        {DE_ID_POINTS_BY_LINE_AND_QUADRIC3, {ball}, 1, sphereFirst},
        {DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, {ball}, 1, sphereFirst},
        {DE_ID_POINTS_BY_LINE_AND_QUADRIC3, {axis}, 1, key(u"pblq3_intersection_of_x_string")},
        {DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, {circle}, 1, key(u"pbcaq3_intersection_of_x_string")},
        {DE_ID_POINTS_BY_LINE_AND_QUADRIC3, {ball, axis}, 2, key(u"pblq3_with_x_string")},
        {DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, {ball, circle}, 2, key(u"pbcaq3_with_x_string")},
        {DE_ID_POINTS_BY_LINE_AND_QUADRIC3, {ball, other}, 0, -1},
        {DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, {ball, other}, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offer(c.classId, c.inputs, 0, DE_EVENT_MOVE), c.answer) << c.classId << " " << c.inputs.size();
        if (c.prompt >= 0) {
            EXPECT_EQ(pci.prompt, c.prompt) << c.classId << " " << c.inputs.size();
        }
    }
}

TEST_F(PointPairsTest, AFiniteConeKeepsThePointsBetweenBaseAndApex) {
    // The cone over the unit circle with its apex at (0, 0, 2).
    sDEObject* cone = build(DE_ID_CONE_BY_CONIC_AND_POINT3, {point(0, 0, 2), unitCircle()});
    ASSERT_NE(cone, nullptr);
    // The vertical line x = 0.5 meets the double cone at z = 1 and z = 3; only z = 1 is on the solid.
    sDEObject* r = pair(DE_ID_POINTS_BY_LINE_AND_QUADRIC3,
                        {{DE_ID_IN_LINE, {line({0.5, 0, -5}, {0.5, 0, 5})}}, {DE_ID_IN_QUADRIC, {cone}}});
    EXPECT_EQ(places(r), "(0.5,0,1) - ");
    sDEObject* ball = sphere(0, 0, 0, 1);
    sDEObject* s = pair(DE_ID_POINTS_BY_LINE_AND_QUADRIC3,
                        {{DE_ID_IN_LINE, {subline({0, 0, 0}, {0, 0, 3})}}, {DE_ID_IN_QUADRIC, {ball}}});
    const std::string top = places(s);
    EXPECT_TRUE(top == "(0,0,1) - " || top == "- (0,0,1) ") << top;
}

TEST_F(PointPairsTest, ThreeSurfacesMeetInUpToTwoPoints) {
    sDEObject* a = sphere(0, 0, 0, 2);
    sDEObject* b = sphere(2, 0, 0, 2);
    sDEObject* ground = plane(0, 0, 1, 0);
    sDEObject* r = pair(DE_ID_POINTS_BY_THREE_SURFACES3, {{DE_ID_IN_SURFACES, {a, ground, b}}});
    const std::string found = places(r);
    EXPECT_NE(found.find("(1,1.73,0)"), std::string::npos) << found;
    EXPECT_NE(found.find("(1,-1.73,0)"), std::string::npos) << found;
    sDEObject* planes =
        pair(DE_ID_POINTS_BY_THREE_SURFACES3,
             {{DE_ID_IN_SURFACES, {plane(1, 0, 0, -1), plane(0, 1, 0, -2), plane(0, 0, 1, -3)}}});
    EXPECT_EQ(places(planes), "(1,2,3) - ");
    // The same surfaces in another order: outputs at one place match.
    sDEObject* again = pair(DE_ID_POINTS_BY_THREE_SURFACES3, {{DE_ID_IN_SURFACES, {b, a, ground}}});
    int matches = 0;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) matches += outputBelongs(r, out(r, i), out(again, j));
    EXPECT_EQ(matches, 2);
    EXPECT_EQ(DEProcessMessage(r, DE_ID_DOES_BELONG_TO, ground), 1);
    EXPECT_EQ(DEProcessMessage(r, DE_ID_DOES_BELONG_TO, plane(0, 1, 0, 0)), 0);
    // No tool builds it.
    EXPECT_EQ(offer(DE_ID_POINTS_BY_THREE_SURFACES3, {a, b}), 0);
    // A pick where the three meet makes it, whichever surface the pick lists
    // first: spheres about (-1, 0, 0) and (1, 0, 0) of radius 2 and the plane
    // y = 0 meet at (0, 0, +-sqrt(3)), on the pick's ray down the z axis.
    sDEObject* left = sphere(-1, 0, 0, 2);
    sDEObject* right = sphere(1, 0, 0, 2);
    sDEObject* upright = plane(0, 1, 0, 0);
    const std::vector<sDEObject*> orders[] = {
        {upright, left, right}, {left, upright, right}, {left, right, upright}};
    for (const auto& order : orders) {
        EXPECT_EQ(pick(order[0], 6, order[0], order[1], order[2]), 1);
        ASSERT_NE(entry.implicit[0], nullptr);
        sDEObject* made = DEGetControllingRelation(entry.implicit[0]);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(DEGetClass(made), DE_ID_POINTS_BY_THREE_SURFACES3);
    }
}

TEST_F(PointPairsTest, WrongElementCountsAreRefusedAndNeverLookedUp) {
    sDEObject* relation = make(DE_ID_POINTS_BY_LINE_AND_CONIC3);
    for (int size : {1, 3}) EXPECT_NE(accepts(relation, DE_ID_OUT_POINTS, size), 1) << size;
    EXPECT_EQ(accepts(relation, DE_ID_OUT_POINTS, 2), 1);
    EXPECT_NE(accepts(make(DE_ID_CONIC_BY_FIVE_COPLANAR_POINTS3), DE_ID_IN_POINTS, 6), 1);
    // With one output only, operate computes nothing and answers 0.
    sDEObject* inputs[2] = {line({-3, 0, 0}, {3, 0, 0}), unitCircle()};
    DESetAttribute(relation, DE_ID_IN_LINE, 1, &inputs[0]);
    DESetAttribute(relation, DE_ID_IN_CONIC, 1, &inputs[1]);
    sDEObject* lone = make(DE_ID_POINT3);
    DESetAttribute(relation, DE_ID_OUT_POINTS, 1, &lone);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
    EXPECT_FALSE(de::isDefined(lone));
}

}  // namespace

}  // namespace pointpairs_test
