// The protocol the surface constructions share (accepted events, the first
// step, attribute counts, a missing output) and the constructions of whole
// planes: picks and prompts, previews, recomputation, incidence, drags and
// descriptions.
#include <gtest/gtest.h>

#include "ConstructionPicks.h"

namespace planeconstructions_test {

namespace {

using g3test::ConstructionPicksTest;
using g3test::notifications;

// Tests offer picks to a class's prototype and read three results: the answer (0 refused, 1 more
// picks wanted, 2 complete), the prompt in pci, and created, which holds the new relation at 0 and
// its output at 1. A later offer() or build() replaces created, so tests that need a relation
// longer copy it first.
class PlaneConstructions : public ConstructionPicksTest {
protected:
    void SetUp() override {
        // The base fixture is set up first, since the keys are bound in the environment it
        // prepares.
        ConstructionPicksTest::SetUp();
        // The language tables bind the prompt keys before tools run.
        for (const char16_t* k :
             {u"plbtp3_plane_by_x_string", u"plbtp3_by_x_string", u"plbtp3_and_by_x_string",
              u"plptplbp3_plane_parallel_to_x_string", u"plptplbp3_plane_parallel_by_x_string",
              u"plptplbp3_to_x_string", u"plptplbp3_by_x_string", u"ppbos_bisector_of_x_string"})
            key(k);
    }
};

TEST_F(PlaneConstructions, EveryClassAnswersTheProtocolsFirstQuestions) {
    struct Case {
        int classId;
        int events;  // 0: no constructor input
    } cases[] = {
        {DE_ID_PLANE_BY_THREE_POINTS3, 1921},
        {DE_ID_PLANE_BY_LINE_AND_POINT3, 1921},
        {DE_ID_PLANE_BY_TWO_COPLANAR_LINES3, 1921},
        {DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3, 1921},
        {DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, 1921},
        {DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3, 1921},
        {DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3, 1921},
        {DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, 1921},
        {DE_ID_POLAR_PLANE_BY_POINT_AND_QUADRIC3, 1921},
        {DE_ID_PLANE_OF_SUBPLANE3, 0},
        {DE_ID_HALF_PLANE_BY_LINE_AND_POINT3, 1921},
        {DE_ID_HALF_PLANE_BY_THREE_POINTS3, 1921},
        {DE_ID_SECTOR_BY_THREE_POINTS3, 1921},
        {DE_ID_TRIANGLE_BY_THREE_POINTS3, 1921},
        {DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, 10113},
        {DE_ID_CONE_BY_CONIC_AND_POINT3, 1921},
        {DE_ID_CYLINDER_BY_AXIS_AND_POINT3, 1921},
        {DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_LINE3, 1921},
        {DE_ID_CYLINDER_PRODUCT_OF_CONIC_AND_VECTOR3, 1921},
        {DE_ID_SPHERE_BY_CENTER_AND_POINT3, 1921},
        {DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, 1921},
        {DE_ID_SPHERE_BY_FOUR_POINTS3, 1921},
        {DE_ID_FACE_OF_POLYNET3, 1025},
    };
    for (const Case& c : cases) {
        sDEObject* prototype = prototypeOf(c.classId);
        EXPECT_EQ(DEProcessMessage(prototype, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), c.events)
            << c.classId;
        // Accepting events is not the same as being built by picks. The face of a net answers
        // 1025, yet it refuses constructor input just like the plane of a region, which accepts no
        // events at all.
        const bool picked = c.events != 0 && c.classId != DE_ID_FACE_OF_POLYNET3;
        // Offered no picks, a tool answers 1 and shows its own class id as prompt, without
        // creating anything. Classes that are not built by picks answer 0 and leave the prompt at
        // 0.
        EXPECT_EQ(offer(c.classId, {}), picked ? 1 : 0) << c.classId;
        EXPECT_EQ(pci.prompt, picked ? c.classId : 0) << c.classId;
        EXPECT_TRUE(created.empty()) << c.classId;
        // Without an info structure, the classes built by picks report an error with -1, while the
        // others give the same 0 as for any input.
        EXPECT_EQ(DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, nullptr), picked ? -1 : 0)
            << c.classId;
    }
}

TEST_F(PlaneConstructions, AttributesAreAcceptedWithTheirCountsOnly) {
    // Fixed counts are tried from both sides: three points are accepted for the plane, two and
    // four are not. The polygon has only a lower limit of 3, so 1000 passes and -5 fails. An
    // attribute the class does not have is refused even with a plausible count, as IN_POINT is for
    // the plane by three points.
    struct Case {
        int classId;
        int attribute;
        int size;
        int answer;
    } cases[] = {
        {DE_ID_PLANE_BY_THREE_POINTS3, DE_ID_IN_POINTS, 3, 1},
        {DE_ID_PLANE_BY_THREE_POINTS3, DE_ID_IN_POINTS, 2, 0},
        {DE_ID_PLANE_BY_THREE_POINTS3, DE_ID_IN_POINTS, 4, 0},
        {DE_ID_PLANE_BY_THREE_POINTS3, DE_ID_OUT_PLANE, 1, 1},
        {DE_ID_PLANE_BY_THREE_POINTS3, DE_ID_OUT_PLANE, 2, 0},
        {DE_ID_PLANE_BY_THREE_POINTS3, DE_ID_IN_POINT, 1, 0},
        {DE_ID_SECTOR_BY_THREE_POINTS3, DE_ID_IN_ORIGIN, 1, 1},
        {DE_ID_SECTOR_BY_THREE_POINTS3, DE_ID_IN_POINTS, 2, 1},
        {DE_ID_SECTOR_BY_THREE_POINTS3, DE_ID_IN_POINTS, 3, 0},
        {DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, DE_ID_IN_POINTS, 2, 0},
        {DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, DE_ID_IN_POINTS, 3, 1},
        {DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, DE_ID_IN_POINTS, 1000, 1},
        {DE_ID_POLYGON_BY_N_COPLANAR_POINTS3, DE_ID_IN_POINTS, -5, 0},
        {DE_ID_SPHERE_BY_FOUR_POINTS3, DE_ID_IN_POINTS, 4, 1},
        {DE_ID_SPHERE_BY_CENTER_AND_RADIUS3, DE_ID_IN_RADIUS, 1, 1},
        {DE_ID_FACE_OF_POLYNET3, DE_ID_IN_POLYNET, 1, 1},
        {DE_ID_FACE_OF_POLYNET3, DE_ID_OUT_SUBPLANE, 1, 1},
        {DE_ID_FACE_OF_POLYNET3, DE_ID_IN_POLYNET, 0, 0},
    };
    // The prototype is asked and nothing is set on it, so the order of the cases does not matter.
    for (const Case& c : cases)
        EXPECT_EQ(accepts(prototypeOf(c.classId), c.attribute, c.size), c.answer)
            << c.classId << " " << c.attribute << " " << c.size;
}

TEST_F(PlaneConstructions, ARelationWithoutOutputNeitherComputesNorNotifies) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(1, 0, 0);
    sDEObject* c = point(0, 1, 0);
    // One case for each kind of output: two planes, a plane region and a quadric. The inputs are
    // in general position, so the outputs are defined before the attribute is cleared.
    struct Case {
        int classId;
        std::vector<sDEObject*> picks;
        int outputAttribute;
    } cases[] = {
        {DE_ID_PLANE_BY_THREE_POINTS3, {a, b, c}, DE_ID_OUT_PLANE},
        {DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {plane(0, 0, 1, 0), point(0, 0, 2)}, DE_ID_OUT_PLANE},
        {DE_ID_TRIANGLE_BY_THREE_POINTS3, {a, b, c}, DE_ID_OUT_SUBPLANE},
        {DE_ID_SPHERE_BY_FOUR_POINTS3, {a, b, c, point(0, 0, 1)}, DE_ID_OUT_QUADRIC},
    };
    for (const Case& k : cases) {
        ASSERT_EQ(offer(k.classId, k.picks), 2) << k.classId;
        sDEObject* relation = created[0];
        sDEObject* output = created[1];
        // The state is noted while the output is still attached, to show afterwards that the
        // relation no longer touches it.
        const bool defined = de::isDefined(output);
        observe(output);
        DEClearAttribute(relation, k.outputAttribute);
        // The counter is reset after the attribute is cleared, so that anything clearing sends is
        // not counted and only the effect of OPERATE remains.
        notifications() = 0;
        EXPECT_EQ(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0) << k.classId;
        // Pending tasks are run before the count is read; a notification that was merely queued
        // would otherwise be missed.
        DEProcessTasks(0);
        EXPECT_EQ(notifications(), 0) << k.classId;
        EXPECT_EQ(de::isDefined(output), defined) << k.classId;
    }
}

TEST_F(PlaneConstructions, ThreePointsPromptShowTheirLineAndMakeAPlaneThatComesBack) {
    sDEObject* relationC = nullptr;
    sDEObject* a = freePoint(0, 0, 0);
    sDEObject* b = freePoint(2, 0, 0);
    sDEObject* c = freePoint(0, 2, 0, &relationC);
    // The prompt changes with the number of picks: one key after the first point, another after
    // the second, and a third when the plane is complete.
    EXPECT_EQ(offer(DE_ID_PLANE_BY_THREE_POINTS3, {a}), 1);
    EXPECT_EQ(pci.prompt, key(u"plbtp3_plane_by_x_string"));
    EXPECT_EQ(offer(DE_ID_PLANE_BY_THREE_POINTS3, {a, b}), 1);
    EXPECT_EQ(pci.prompt, key(u"plbtp3_by_x_string"));
    EXPECT_TRUE(feedback.empty());  // a click shows nothing
    // The same two picks under a move event. Only then does the tool preview what is fixed so far:
    // a relation for the line through both points, followed by its line.
    EXPECT_EQ(offer(DE_ID_PLANE_BY_THREE_POINTS3, {a, b}, 0, DE_EVENT_MOVE), 1);
    ASSERT_EQ(feedback.size(), 2u);
    EXPECT_EQ(DEGetClass(feedback[0]), DE_ID_LINE_BY_TWO_POINTS3);
    EXPECT_EQ(DEGetClass(feedback[1]), DE_ID_LINE3);
    EXPECT_TRUE(de::isDefined(feedback[1]));
    // The same point, a point at the same place, a line, a fourth pick.
    EXPECT_EQ(offer(DE_ID_PLANE_BY_THREE_POINTS3, {a, b, a}), 0);
    // Equal places are refused at the pick, even for two different point objects. Collinear points
    // that arise later by moving are handled in another way: the plane remains and becomes
    // undefined.
    EXPECT_EQ(offer(DE_ID_PLANE_BY_THREE_POINTS3, {a, b, point(2, 0, 0)}), 0);
    EXPECT_EQ(offer(DE_ID_PLANE_BY_THREE_POINTS3, {a, line({0, 0, 0}, {0, 0, 1})}), 0);
    // Four picks are refused although the first three would make a plane; surplus picks are not
    // ignored.
    EXPECT_EQ(offer(DE_ID_PLANE_BY_THREE_POINTS3, {a, b, c, point(5, 5, 5)}), 0);

    ASSERT_EQ(offer(DE_ID_PLANE_BY_THREE_POINTS3, {a, b, c}), 2);
    EXPECT_EQ(pci.prompt, key(u"plbtp3_and_by_x_string"));
    ASSERT_EQ(created.size(), 2u);
    sDEObject* relation = created[0];
    sDEObject* output = created[1];
    EXPECT_EQ(DEGetClass(output), DE_ID_PLANE3);
    // The points are stored in the order of the picks.
    EXPECT_EQ(DEGetAttributeElement(relation, DE_ID_IN_POINTS, 2), c);
    // The points span the plane z = 0, so (7, -3, 0) lies on it and (0, 0, 1) does not.
    EXPECT_TRUE(onPlane(output, 7, -3, 0));
    EXPECT_FALSE(onPlane(output, 0, 0, 1));
    // Collinear: undefined; off the line again: the same object defined.
    moveTo(relationC, 5, 0, 0);
    EXPECT_FALSE(de::isDefined(output));
    moveTo(relationC, 0, 0, 3);
    EXPECT_TRUE(de::isDefined(output));
    EXPECT_EQ(DEGetAttributeElement(relation, DE_ID_OUT_PLANE, 0), output);
    EXPECT_TRUE(onPlane(output, 4, 0, -6));
}

// Each class's plane, picked in the order given: places on it and one off it.
TEST_F(PlaneConstructions, EachConstructionMakesItsPlane) {
    // The places are chosen to tell the right plane from a likely wrong one. For the angle
    // bisector, the arms have lengths 2 and 3, so the plane is x = y and not the one halfway
    // between the end points. For the parallel, the given plane is z = 2 and the point has z = 5,
    // so a place on the given plane must be off the result.
    struct Case {
        const char* name;
        int classId;
        std::vector<sDEObject*> picks;
        std::vector<std::vector<double>> on;
        std::vector<double> off;
    } cases[] = {
        {"three points",
         DE_ID_PLANE_BY_THREE_POINTS3,
         {point(0, 0, 1), point(1, 0, 1), point(0, 1, 1)},
         {{5, 5, 1}},
         {0, 0, 0}},
        {"line and point",
         DE_ID_PLANE_BY_LINE_AND_POINT3,
         {point(0, 0, 1), line({0, 0, 0}, {1, 0, 0})},
         {{3, 0, 7}},
         {0, 1, 0}},
        {"segment and point",
         DE_ID_PLANE_BY_LINE_AND_POINT3,
         {subline({0, 0, 0}, {1, 0, 0}), point(0, 0, 1)},
         {{9, 0, -2}},
         {0, 1, 0}},
        {"two lines",
         DE_ID_PLANE_BY_TWO_COPLANAR_LINES3,
         {line({0, 0, 0}, {1, 0, 0}), line({0, 0, 0}, {0, 0, 1})},
         {{3, 0, 7}},
         {0, 1, 0}},
        {"two parallels",
         DE_ID_PLANE_BY_TWO_COPLANAR_LINES3,
         {line({0, 0, 0}, {1, 0, 0}), line({0, 2, 0}, {1, 2, 0})},
         {{3, 5, 0}},
         {0, 0, 1}},
        {"angle bisector",
         DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3,
         {point(2, 0, 0), point(0, 0, 0), point(0, 3, 0)},
         {{1, 1, 5}, {-2, -2, 0}},
         {1, 0, 0}},
        {"parallel",
         DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3,
         {plane(0, 0, 1, -2), point(1, 1, 5)},
         {{7, -3, 5}},
         {0, 0, 2}},
        {"bisector of a segment",
         DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3,
         {subline({0, 0, 0}, {2, 0, 0})},
         {{1, 5, 5}},
         {0, 0, 0}},
        {"bisector of two points",
         DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3,
         {point(0, 0, 0), point(0, 4, 0)},
         {{6, 2, -1}},
         {0, 0, 0}},
        {"perpendicular",
         DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3,
         {point(3, 3, 3), line({0, 0, 0}, {0, 0, 1})},
         {{-1, 8, 3}},
         {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // The result is checked for null before use, because build() gives no output when the
        // picks are refused. A null here is a different failure from an output that exists but is
        // undefined.
        sDEObject* out = build(c.classId, c.picks);
        ASSERT_NE(out, nullptr) << c.name;
        EXPECT_TRUE(de::isDefined(out)) << c.name;
        for (const auto& p : c.on) EXPECT_TRUE(onPlane(out, p[0], p[1], p[2])) << c.name;
        EXPECT_FALSE(onPlane(out, c.off[0], c.off[1], c.off[2])) << c.name;
    }
    // Skew lines and a point on the line leave their planes undefined.
    sDEObject* skew = build(DE_ID_PLANE_BY_TWO_COPLANAR_LINES3,
                            {line({0, 0, 0}, {1, 0, 0}), line({0, 1, 1}, {0, 2, 1})});
    ASSERT_NE(skew, nullptr);
    EXPECT_FALSE(de::isDefined(skew));
    // (4, 0, 0) lies on the x axis, so line and point do not fix one plane. As with the skew
    // lines, the relation is made and its output is undefined.
    sDEObject* onTheLine = build(DE_ID_PLANE_BY_LINE_AND_POINT3, {line({0, 0, 0}, {1, 0, 0}), point(4, 0, 0)});
    ASSERT_NE(onTheLine, nullptr);
    EXPECT_FALSE(de::isDefined(onTheLine));
}

TEST_F(PlaneConstructions, MixedPicksFillTheirRolesInEitherOrder) {
    sDEObject* pl = plane(0, 0, 1, 0);
    sDEObject* p = point(1, 2, 3);
    EXPECT_EQ(offer(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {pl}), 1);
    EXPECT_EQ(pci.prompt, key(u"plptplbp3_plane_parallel_to_x_string"));
    EXPECT_EQ(offer(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {p}), 1);
    EXPECT_EQ(pci.prompt, key(u"plptplbp3_plane_parallel_by_x_string"));
    // The roles come from the kinds of the picks, not from their order: the plane goes to IN_PLANE
    // and the point to IN_POINT both times. Only the prompt depends on the order, as it names the
    // pick that came last.
    for (auto order : {std::vector<sDEObject*>{pl, p}, std::vector<sDEObject*>{p, pl}}) {
        ASSERT_EQ(offer(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, order), 2);
        EXPECT_EQ(pci.prompt, key(order[1] == pl ? u"plptplbp3_to_x_string" : u"plptplbp3_by_x_string"));
        EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_PLANE, 0), pl);
        EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_POINT, 0), p);
    }
    // Two planes, two points, two lines for the perpendicular plane.
    EXPECT_EQ(offer(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {pl, plane(1, 0, 0, 0)}), 0);
    EXPECT_EQ(offer(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {p, point(0, 0, 0)}), 0);
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {l, line({0, 0, 0}, {0, 1, 0})}), 0);
    // The same line twice; two different lines complete.
    EXPECT_EQ(offer(DE_ID_PLANE_BY_TWO_COPLANAR_LINES3, {l, l}), 0);
    EXPECT_EQ(offer(DE_ID_PLANE_BY_TWO_COPLANAR_LINES3, {l, line({0, 0, 0}, {0, 1, 0})}), 2);
}

TEST_F(PlaneConstructions, TheSegmentBisectorTakesOneSegmentOnly) {
    // One pick is enough, so the first offer already answers 2.
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3, {subline({0, 0, 0}, {2, 0, 0})}), 2);
    EXPECT_EQ(pci.prompt, key(u"ppbos_bisector_of_x_string"));
    // The same places with the last argument set give an object this tool refuses; a whole line
    // and a point are refused below as well.
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3, {subline({0, 0, 0}, {2, 0, 0}, true)}), 0);
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3, {line({0, 0, 0}, {2, 0, 0})}), 0);
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_SEGMENT3, {point(0, 0, 0)}), 0);
}

TEST_F(PlaneConstructions, ThePerpendicularPlanesToolFlagRefusesUnderControl) {
    sDEObject* l = line({0, 0, 0}, {0, 0, 1});
    sDEObject* p = point(1, 1, 1);
    // Before the flag is set, control makes no difference. This is the reference for the refusals
    // below.
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {l}, DE_EVENT_FLAG_CONTROL), 1);
    // An unreadable value is answered with 0, and the readable one after it with 1.
    EXPECT_EQ(parseValue(prototypeOf(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3), u"maybe",
                         DE_ID_TOOL_DISABLED_IF_CTRL),
              0);
    ASSERT_EQ(parseValue(prototypeOf(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3), u"true",
                         DE_ID_TOOL_DISABLED_IF_CTRL),
              1);
    // With the flag set and control held, the tool refuses from the very first step, without picks
    // and without a prompt. Two lines further on, the same tool completes when control is
    // released.
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {}, DE_EVENT_FLAG_CONTROL), 0);
    EXPECT_EQ(pci.prompt, 0);
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {l}, DE_EVENT_FLAG_CONTROL), 0);
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {l, p}), 2);
    // The flag is configuration: never written, but kept by a clone.
    EXPECT_EQ(g3test::xml(prototypeOf(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3)).find("tool_disabled"),
              std::string::npos);
    sDEObject* copy = make(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3);
    ASSERT_EQ(DEProcessMessage(copy, DE_ID_COPY_VALUE, prototypeOf(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3)),
              0);
    // offer() works through the prototype, so the clone takes its place in the table. The refusal
    // under control then shows that the flag was copied, and the offer without control that the
    // clone is otherwise usable.
    prototypes[DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3] = copy;
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {l}, DE_EVENT_FLAG_CONTROL), 0);
    EXPECT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {l}), 1);
}

TEST_F(PlaneConstructions, DragsOfParallelAndPerpendicularPlanesAreConstrained) {
    sDEObject* base = plane(0, 0, 2, -1);
    sDEObject* p = point(1, 2, 3);
    ASSERT_EQ(offer(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {base, p}), 2);
    // Kept aside, since the next offer replaces created.
    sDEObject* parallel = created[0];
    DEQueryFreeTranslateConstraintsInfo normal{};
    EXPECT_EQ(DEProcessMessage(parallel, DE_ID_QUERY_FREE_TRANSLATE_CONSTRAINTS, &normal), 1);
    EXPECT_EQ(normal.kind, 1);
    // The base plane's normal is (0, 0, 2) but the reported direction has length 1, so it is
    // normalised. Its sign is left open, because a plane can be moved either way along its normal.
    EXPECT_NEAR(std::fabs(normal.direction1[2]), 1.0, 1e-12);
    EXPECT_EQ(DEProcessMessage(parallel, DE_ID_QUERY_FREE_TRANSLATE_CONSTRAINTS, nullptr), 0);
    int answer = 0;
    std::vector<sDEObject*> constrainers;
    // Dragging the parallel plane moves the point it passes through, never the plane it is
    // parallel to. The relation itself is named as constrainer, so the move is limited to the
    // normal direction queried above.
    EXPECT_EQ(roots(parallel, &answer, &constrainers), std::vector<sDEObject*>{p});
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(constrainers, std::vector<sDEObject*>{parallel});

    sDEObject* axis = line({0, 0, 0}, {0, 3, 0});
    ASSERT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {axis, p}), 2);
    DEQueryFreeTranslateConstraintsInfo along{};
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_QUERY_FREE_TRANSLATE_CONSTRAINTS, &along), 1);
    EXPECT_EQ(along.kind, 1);
    // The axis runs to (0, 3, 0), so again a unit direction is expected, this time along y.
    EXPECT_NEAR(std::fabs(along.direction1[1]), 1.0, 1e-12);
    // Planes that cannot be dragged answer 0.
    ASSERT_EQ(offer(DE_ID_PLANE_PERPENDICULAR_BISECTOR_OF_TWO_POINTS3, {p, point(0, 0, 0)}), 2);
    // The variable still holds 1 from the first query, so the 0 checked next really comes from
    // this call.
    EXPECT_TRUE(roots(created[0], &answer).empty());
    EXPECT_EQ(answer, 0);
}

TEST_F(PlaneConstructions, IncidenceByTheObjectsOnBothAndByTheSameConstruction) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(1, 0, 0);
    sDEObject* c = point(0, 1, 0);
    sDEObject* z0 = build(DE_ID_PLANE_BY_THREE_POINTS3, {a, b, c});
    // Must be taken before the next build() replaces created.
    sDEObject* through = created[0];
    ASSERT_NE(z0, nullptr);
    // The same three points in another order. For this class the order does not matter, unlike for
    // the bisector below.
    sDEObject* again = build(DE_ID_PLANE_BY_THREE_POINTS3, {c, a, b});
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(DEProcessMessage(through, DE_ID_DOES_BELONG_TO, again), 1);
    // Shares two points with the first plane, which fix only a line, so the planes are not taken
    // as equal.
    EXPECT_EQ(DEProcessMessage(through, DE_ID_DOES_BELONG_TO, build(DE_ID_PLANE_BY_THREE_POINTS3,
                                                                     {a, b, point(0, 0, 1)})),
              0);
    // The point does lie on the plane, but the question is whether the plane lies on the object
    // given. The points on the plane are listed by objectsOn() in the next check.
    EXPECT_EQ(DEProcessMessage(through, DE_ID_DOES_BELONG_TO, a), 0);
    EXPECT_EQ(objectsOn(through), (std::vector<sDEObject*>{a, b, c}));

    // The bisector: only its vertex lies on it; the same three points in order.
    ASSERT_NE(build(DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3, {a, b, c}), nullptr);
    sDEObject* bisector = created[0];
    EXPECT_EQ(objectsOn(bisector), std::vector<sDEObject*>{b});
    EXPECT_EQ(DEProcessMessage(bisector, DE_ID_DOES_BELONG_TO,
                               build(DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3, {a, b, c})),
              1);
    // With the arms exchanged the bisector is the same plane in space, yet the answer is 0: this
    // class compares its inputs in their order.
    EXPECT_EQ(DEProcessMessage(bisector, DE_ID_DOES_BELONG_TO,
                               build(DE_ID_PLANE_BISECTOR_BY_THREE_POINTS3, {c, b, a})),
              0);

    // A parallel through a point of the plane is the plane; through a point
    // off it, it is the parallel of the same plane through that point.
    sDEObject* p = point(0, 0, 4);
    // a is one of the points z0 was built from, so the parallel is recognised as z0 itself.
    ASSERT_NE(build(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {z0, a}), nullptr);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, z0), 1);
    ASSERT_NE(build(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {z0, p}), nullptr);
    sDEObject* high = created[0];
    EXPECT_EQ(DEProcessMessage(high, DE_ID_DOES_BELONG_TO, z0), 0);
    // The inputs are picked in reverse, but they fill the same roles and therefore count as the
    // same construction.
    EXPECT_EQ(DEProcessMessage(high, DE_ID_DOES_BELONG_TO, build(DE_ID_PLANE_PARALLEL_TO_PLANE_BY_POINT3, {p, z0})),
              1);
    // This plane is z = 4, exactly where the parallel lies, and still the answer is 0. Incidence
    // follows from how the objects were constructed, not from their coordinates, so a plane
    // without a common input is not recognised.
    EXPECT_EQ(DEProcessMessage(high, DE_ID_DOES_BELONG_TO, plane(0, 0, 1, -4)), 0);

    // Two lines: both and what lies on each.
    sDEObject* ab = build(DE_ID_LINE_BY_TWO_POINTS3, {a, b});
    sDEObject* ac = build(DE_ID_LINE_BY_TWO_POINTS3, {a, c});
    ASSERT_NE(build(DE_ID_PLANE_BY_TWO_COPLANAR_LINES3, {ab, ac}), nullptr);
    // The two lines come first, then the points on each of them. The common point a appears twice;
    // the list is not freed of duplicates.
    EXPECT_EQ(objectsOn(created[0]), (std::vector<sDEObject*>{ab, ac, a, b, a, c}));
    // z0 was made from points and this plane from lines, but a, b and c lie on both and are not
    // collinear, which makes them the same plane.
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, z0), 1);
}

TEST_F(PlaneConstructions, DescriptionsNameTheInputsOrListThemWithoutAKey) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(1, 0, 0);
    sDEObject* c = point(0, 1, 0);
    ASSERT_NE(build(DE_ID_PLANE_BY_THREE_POINTS3, {a, b, c}), nullptr);
    int answer = 0;
    // No description string exists yet, so the references of the inputs are listed in brackets.
    // This must be checked before addString() provides the key.
    EXPECT_EQ(facet(created[0], u"desc", &answer), "(" + ref(a) + "," + ref(b) + "," + ref(c) + ")");
    EXPECT_EQ(answer, 1);
    addString(u"plbtp3_description_string", u"Plane through ${0}, ${1} and ${2}");
    EXPECT_EQ(facet(created[0], u"desc"), "Plane through " + ref(a) + ", " + ref(b) + " and " + ref(c));
    // A facet this class does not offer is answered with 0, not with an empty success.
    facet(created[0], u"parents", &answer);
    EXPECT_EQ(answer, 0);

    sDEObject* l = line({0, 0, 0}, {0, 0, 1});
    ASSERT_NE(build(DE_ID_PLANE_PERPENDICULAR_TO_LINE_BY_POINT3, {a, l}), nullptr);
    addString(u"plptlbp3_description_string", u"Plane perpendicular to ${0} through ${1}");
    // The point was picked first, but ${0} stands for the line: the placeholders follow the roles
    // of the class, not the order of the picks. Translators' texts depend on this numbering.
    EXPECT_EQ(facet(created[0], u"desc"), "Plane perpendicular to " + ref(l) + " through " + ref(a));
}

}  // namespace

}  // namespace planeconstructions_test
