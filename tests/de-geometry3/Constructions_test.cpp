// Constructions driven by their rows: picking with prompts, links,
// recomputation with the task queue, incidence rules and implicit objects.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>

#include "ConstructionPicks.h"

namespace constructions_test {

namespace {

using g3test::near;

// Constructions are driven here the way picking drives them: a list of objects goes to a class
// prototype, and its answer, prompt and created objects are checked. An answer of 0 refuses the
// picks, 1 wants more and 2 completes the construction, with the relation in created[0] and its
// result in created[1]. On 2 offer() also links and computes the relation, so a test can look at
// the result at once. Each offer overwrites prompt and empties created, so anything needed later
// has to be saved first. Later tests change inputs and check that the result follows.
class Constructions : public g3test::ConstructionPicksTest {
protected:
    // Offers the objects to a prototype of the class as the document does;
    // the answer, with the prompt and the created objects kept.
    int offer(int classId, std::vector<sDEObject*> inputs, int flags = 0, bool withEvent = true) {
        sDEObject* prototype = prototypeOf(classId);
        created.clear();
        DEProcessInputEventInfo event{};
        event.type = DE_EVENT_CLICK;
        event.flags = flags;
        // The collect callback gets &created as its user pointer, so what the prototype makes
        // lands there in the order it is reported. The tests rely on that order: relation first,
        // result second.
        DEObjectEnumerator adder{&collect, &created};
        DEProcessConstructorInputInfo pci{};
        pci.nInput = static_cast<int>(inputs.size());
        pci.input = inputs.data();
        // Without an event the prototype has no Control state to look at, which the tool flag test
        // uses to get past the flags.
        pci.event = withEvent ? &event : nullptr;
        pci.pickIndex = -1;
        pci.owner = figure;
        pci.adder = &adder;
        const int answer = DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        // The prompt is copied for refusals too. pci starts zeroed, so a prototype that sets no
        // prompt leaves 0 here.
        prompt = pci.prompt;
        // Only a completed construction is activated, linked and then computed, in that order. The
        // emptiness check keeps created[0] from being read when nothing was reported.
        if (answer == 2 && !created.empty()) {
            activate(created[0]);
            DEProcessMessage(created[0], DE_ID_CREATE_LINKS, nullptr);
            DEProcessMessage(created[0], DE_ID_OPERATE, nullptr);
        }
        return answer;
    }

    void SetUp() override {
        ConstructionPicksTest::SetUp();
        // The language tables bind the prompt keys before tools run.
        for (const char16_t* k :
             {u"lpetlbp3_perpendicular_line_to_x_string", u"lpetlbp3_perpendicular_line_by_x_string",
              u"lpetlbp3_by_x_string", u"lpetlbp3_to_x_string", u"lpatlbp3_to_x_string",
              u"pbtn3_second_coord_x_string", u"pplc3_pole_of_x_string"})
            key(k);
    }

    // Prompt of the last offer, to be compared with the number key() gives for a string key.
    int prompt = 0;
};

TEST_F(Constructions, LineThroughTwoPointsPicksTwoDistinctPoints) {
    // These two keys are not among those SetUp binds, so they are looked up before the first offer
    // whose prompt is compared with them.
    const int byX = key(u"lbtp3_line_by_x_string");
    const int andX = key(u"lbtp3_and_x_string");
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(1, 0, 0);
    // A separate object at the same place as a, so the test can tell equal positions from equal
    // objects.
    sDEObject* atA = point(0, 0, 0);
    EXPECT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {}), 1);
    EXPECT_EQ(prompt, 3128);
    EXPECT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {a}), 1);
    EXPECT_EQ(prompt, byX);
    EXPECT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {a, a}), 0);
    EXPECT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {a, atA}), 0);
    // A surplus point spoils the offer, although the first two alone would complete the line.
    EXPECT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {a, b, point(2, 2, 2)}), 0);
    EXPECT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {line({0, 0, 0}, {0, 1, 0})}), 0);
    EXPECT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {a, b}), 2);
    // The completing offer still reports a prompt, the one belonging to the second point.
    EXPECT_EQ(prompt, andX);
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(DEGetClass(created[0]), DE_ID_LINE_BY_TWO_POINTS3);
    EXPECT_EQ(DEGetClass(created[1]), DE_ID_LINE3);
    EXPECT_TRUE(de::isDefined(created[1]));
    // The attribute keeps pick order: a at index 0, b at index 1.
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_POINTS, 1), b);
    // An in_points attribute of three elements is refused.
    sDEObject* three[3] = {a, b, atA};
    EXPECT_EQ(DESetAttribute(created[0], DE_ID_IN_POINTS, 3, three), -1);
    EXPECT_EQ(DEProcessMessage(prototypeOf(DE_ID_LINE_BY_TWO_POINTS3),
                               DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr),
              1921);
    // A missing info block answers -1, distinct from the 0 of refused picks.
    EXPECT_EQ(
        DEProcessMessage(prototypeOf(DE_ID_LINE_BY_TWO_POINTS3), DE_ID_PROCESS_CONSTRUCTOR_INPUT, nullptr),
        -1);
}

TEST_F(Constructions, TheLineFollowsItsPointsAndComesBackDefined) {
    sDEObject* relationA = nullptr;
    sDEObject* relationB = nullptr;
    // freePoint also hands out the relation behind the point. moveTo works on that relation, not
    // on the point itself.
    sDEObject* a = freePoint(0, 0, 0, &relationA);
    sDEObject* b = freePoint(1, 2, 3, &relationB);
    ASSERT_EQ(offer(DE_ID_LINE_BY_TWO_POINTS3, {a, b}), 2);
    sDEObject* l = created[1];
    ASSERT_TRUE(de::isDefined(l));
    // b now coincides with a at the origin, so no single line passes through them. The line object
    // stays but turns undefined, and the next move to (0, 0, 5) defines the same object again.
    moveTo(relationB, 0, 0, 0);
    EXPECT_FALSE(de::isDefined(l));
    moveTo(relationB, 0, 0, 5);
    EXPECT_TRUE(de::isDefined(l));
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_OUT_LINE, 0), l);
    // With a at the origin and b at (0, 0, 5) the line is the z axis. (0, 0, -2) lies outside the
    // stretch between them, so this checks the whole line and not just the segment.
    sDEObject* onIt = point(0, 0, -2);
    sMKLine3* h = nullptr;
    DEProcessMessage(l, DE_ID_GET_MK_HANDLE, &h);
    EXPECT_EQ(MK(mk, MKIsPointOnLine3)(de::getPointHandle(onIt), h), 1);
    // Its points lie on it; a point argument does not carry it.
    std::vector<sDEObject*> on;
    DEGetObjectsOnInfo os{
        [](void* user, sDEObject* o) { static_cast<std::vector<sDEObject*>*>(user)->push_back(o); }, &on};
    // The answer is 0 even though points are reported, so the collected list is what counts.
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_GET_OBJECTS_ON, &os), 0);
    EXPECT_EQ(on, (std::vector<sDEObject*>{a, b}));
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, a), 0);
}

TEST_F(Constructions, ToolFlagsOfThePerpendicularsFollowControl) {
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    sDEObject* p = point(0, 1, 0);
    sDEObject* pl = plane(0, 0, 1, 0);
    EXPECT_EQ(parseValue(prototypeOf(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3), u"true",
                         DE_ID_TOOL_DISABLED_UNLESS_CTRL),
              1);
    EXPECT_EQ(parseValue(prototypeOf(DE_ID_LINE_PERPENDICULAR_TO_PLANE_BY_POINT3), u"TRUE",
                         DE_ID_TOOL_DISABLED_IF_CTRL),
              1);
    EXPECT_EQ(parseValue(prototypeOf(DE_ID_LINE_PERPENDICULAR_TO_LINE_IN_PLANE_BY_POINT3), u"true",
                         DE_ID_TOOL_DISABLED_UNLESS_CTRL),
              1);
    // Unreadable text answers 0 and leaves the earlier TRUE in force: below, this prototype still
    // refuses the point with Control and takes it without.
    EXPECT_EQ(parseValue(prototypeOf(DE_ID_LINE_PERPENDICULAR_TO_PLANE_BY_POINT3), u"maybe",
                         DE_ID_TOOL_DISABLED_IF_CTRL),
              0);
    // The point is a valid first pick, as the next two offers show, so this 0 comes from the flag
    // alone.
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {p}), 0);
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {p}, DE_EVENT_FLAG_CONTROL), 1);
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {p}, 0, false), 1);
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_PLANE_BY_POINT3, {p}, DE_EVENT_FLAG_CONTROL), 0);
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_PLANE_BY_POINT3, {p}), 1);
    // The in-plane perpendicular needs Control only before its third pick.
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_IN_PLANE_BY_POINT3, {l, pl}), 0);
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_IN_PLANE_BY_POINT3, {l, pl, p}), 2);
    EXPECT_TRUE(de::isDefined(created[1]));

    // A prototype cloned into a document keeps its flag.
    sDEObject* copy = make(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3);
    // The value is copied before the map entry is replaced, because prototypeOf still has to
    // deliver the original as the source. The offer that follows is then meant to reach the copy.
    DEProcessMessage(copy, DE_ID_COPY_VALUE, prototypeOf(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3));
    prototypes[DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3] = copy;
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {p}), 0);
}

TEST_F(Constructions, MixedPicksInEitherOrderMakeTheSameRelation) {
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    sDEObject* p = point(0, 1, 0);
    // The first pick decides the prompt: a line asks for the perpendicular "to" it, a point for
    // the one "by" it.
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {l}), 1);
    EXPECT_EQ(prompt, key(u"lpetlbp3_perpendicular_line_to_x_string"));
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {p}), 1);
    EXPECT_EQ(prompt, key(u"lpetlbp3_perpendicular_line_by_x_string"));
    for (auto order : {std::vector<sDEObject*>{l, p}, std::vector<sDEObject*>{p, l}}) {
        ASSERT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, order), 2);
        // The final prompt depends on which object came second: "by" for the point, "to" for the
        // line.
        EXPECT_EQ(prompt, key(order[1] == p ? u"lpetlbp3_by_x_string" : u"lpetlbp3_to_x_string"));
        // Inputs are sorted into attributes by their type, so both pick orders store the same
        // relation.
        EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_LINE, 0), l);
        EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_POINT, 0), p);
        ASSERT_TRUE(de::isDefined(created[1]));
        sMKLine3* h = nullptr;
        DEProcessMessage(created[1], DE_ID_GET_MK_HANDLE, &h);
        // The perpendicular from (0, 1, 0) meets the x axis at the origin, so the result is the y
        // axis, which holds (0, -3, 0).
        EXPECT_EQ(MK(mk, MKIsPointOnLine3)(de::getPointHandle(point(0, -3, 0)), h), 1);
    }
    // A point on the line, two points, or a plane are refused.
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {l, point(4, 0, 0)}), 0);
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {p, point(4, 4, 0)}), 0);
    EXPECT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {plane(0, 0, 1, 0)}), 0);
    // The parallel through the point.
    ASSERT_EQ(offer(DE_ID_LINE_PARALLEL_TO_LINE_BY_POINT3, {p, l}), 2);
    EXPECT_EQ(prompt, key(u"lpatlbp3_to_x_string"));
    sMKLine3* h = nullptr;
    DEProcessMessage(created[1], DE_ID_GET_MK_HANDLE, &h);
    EXPECT_EQ(MK(mk, MKIsPointOnLine3)(de::getPointHandle(point(7, 1, 0)), h), 1);
}

TEST_F(Constructions, ParallelPlanesGiveAnUndefinedLine) {
    sDEObject* a = plane(0, 0, 1, 0);
    // The four numbers are the coefficients of ax + by + cz + d = 0, so this is the plane z = 1,
    // parallel to a at z = 0.
    sDEObject* b = plane(0, 0, 1, -1);
    sDEObject* c = plane(1, 0, 0, 0);
    // Parallel but different planes are accepted and only the result is undefined, since the
    // planes may later move to meet. The same plane given twice is refused outright.
    ASSERT_EQ(offer(DE_ID_LINE_BY_TWO_PLANES3, {a, b}), 2);
    EXPECT_FALSE(de::isDefined(created[1]));
    ASSERT_EQ(offer(DE_ID_LINE_BY_TWO_PLANES3, {a, c}), 2);
    EXPECT_TRUE(de::isDefined(created[1]));
    EXPECT_EQ(offer(DE_ID_LINE_BY_TWO_PLANES3, {a, a}), 0);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, a), 1);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, b), 0);
}

TEST_F(Constructions, ThePerpendicularsConstrainTheirDrags) {
    // The line runs along y with its points 3 apart, yet the direction checked below has length 1.
    // fabs is used there because either sense along the line is acceptable.
    sDEObject* l = line({0, 0, 0}, {0, 3, 0});
    sDEObject* p = point(2, 0, 0);
    ASSERT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_LINE_BY_POINT3, {l, p}), 2);
    DEQueryFreeTranslateConstraintsInfo constraint{};
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_QUERY_FREE_TRANSLATE_CONSTRAINTS, &constraint), 1);
    EXPECT_EQ(constraint.kind, 1);
    EXPECT_NEAR(std::fabs(constraint.direction1[1]), 1.0, 1e-12);
    std::vector<sDEObject*> roots, constrainers;
    // Each enumerator has its own vector, so roots and constrainers can be told apart: the point
    // is the root and the relation itself the constrainer.
    DEObjectEnumerator r{&collect, &roots}, c{&collect, &constrainers};
    DEGetFreeTranslateRootsInfo ftr{&r, &c};
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_GET_FREE_TRANSLATE_ROOTS, &ftr), 1);
    EXPECT_EQ(roots, std::vector<sDEObject*>{p});
    EXPECT_EQ(constrainers, std::vector<sDEObject*>{created[0]});

    // The normal (0, 0, 2) is not of unit length, so the last check shows that the reported
    // direction is normalized.
    sDEObject* pl = plane(0, 0, 2, -1);
    ASSERT_EQ(offer(DE_ID_LINE_PERPENDICULAR_TO_PLANE_BY_POINT3, {pl, p}), 2);
    DEQueryFreeTranslateConstraintsInfo inPlane{};
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_QUERY_FREE_TRANSLATE_CONSTRAINTS, &inPlane), 1);
    EXPECT_EQ(inPlane.kind, 2);
    // Two zero z components mean that both directions lie in the plane, so the point may slide
    // within it but not leave it.
    EXPECT_NEAR(inPlane.direction1[2], 0.0, 1e-12);
    EXPECT_NEAR(inPlane.direction2[2], 0.0, 1e-12);
    DEQueryFreeTranslateConstraintsInfo normal{};
    EXPECT_EQ(de::setPlaneNormalConstraint(pl, &normal), 1);
    EXPECT_NEAR(std::fabs(normal.direction1[2]), 1.0, 1e-12);
}

TEST_F(Constructions, APointOnASegmentExistsOnlyWithinItsEnds) {
    sDEObject* s = make(DE_ID_SUBLINE3);
    // A segment is read from the saved values of its two ends, one after the other. It covers z =
    // 1 to z = 3 on the z axis.
    ASSERT_EQ(parseValue(s, ovxtest::u16(savedValue(point(0, 0, 1)) + savedValue(point(0, 0, 3)))), 1);
    sDEObject* pl = plane(0, 0, 1, 0);
    // The plane z = 0 meets the carrying line at the origin, below the segment's lower end, so the
    // construction completes but its point is undefined.
    ASSERT_EQ(offer(DE_ID_POINT_BY_LINE_AND_PLANE3, {pl, s}), 2);
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_LINE, 0), s);
    sDEObject* meet = created[1];
    EXPECT_FALSE(de::isDefined(meet));
    // The plane moves onto the segment: the point is defined there.
    sMKPlane3* h = nullptr;
    DEProcessMessage(pl, DE_ID_GET_MK_HANDLE, &h);
    sMKPlane3* moved = de::getPlaneHandle(plane(0, 0, 1, -2));
    // The new plane, z = 2, is written straight into the handle's data, so dependents have to be
    // told by hand. The notification announces the change and DEProcessTasks then runs the queued
    // recomputation; without these two steps meet would keep its old state.
    MK(mk, MKCopyPlane3)(moved, h);
    DENotifyObservers(pl, DE_EVENT_VALUE_CHANGED);
    DEProcessTasks(0);
    EXPECT_TRUE(de::isDefined(meet));
    EXPECT_TRUE(near(affine(meet), {0, 0, 2}));
}

TEST_F(Constructions, ThreeNumbersInAttributeOrder) {
    sDEObject* x = real(1);
    sDEObject* y = real(2);
    sDEObject* z = real(3);
    EXPECT_EQ(offer(DE_ID_POINT_BY_THREE_NUMBERS3, {x, y}), 1);
    EXPECT_EQ(prompt, key(u"pbtn3_second_coord_x_string"));
    ASSERT_EQ(offer(DE_ID_POINT_BY_THREE_NUMBERS3, {x, y, z}), 2);
    EXPECT_TRUE(near(affine(created[1]), {1, 2, 3}));
    const int undefinedState = 2;
    // Only the state of y changes, not its connection to the relation. The relation is then
    // computed by a direct message instead of through the task queue, and one undefined coordinate
    // is enough to make the point undefined.
    DEProcessMessage(y, DE_ID_SET_REAL_STATE_VALUE, const_cast<int*>(&undefinedState));
    DEProcessMessage(created[0], DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(created[1]));
    EXPECT_EQ(offer(DE_ID_POINT_BY_THREE_NUMBERS3, {x, point(0, 0, 0)}), 0);
}

TEST_F(Constructions, PointConstructionsPickTheirInputs) {
    sDEObject* a = plane(1, 0, 0, -1);
    sDEObject* b = plane(0, 1, 0, -2);
    sDEObject* c = plane(0, 0, 1, -3);
    EXPECT_EQ(offer(DE_ID_POINT_BY_THREE_PLANES3, {a, a}), 0);
    // Twice the coefficients of a still describe x = 1, so planes are compared by position and not
    // by number.
    EXPECT_EQ(offer(DE_ID_POINT_BY_THREE_PLANES3, {a, plane(2, 0, 0, -2)}), 0);
    ASSERT_EQ(offer(DE_ID_POINT_BY_THREE_PLANES3, {a, b, c}), 2);
    EXPECT_TRUE(near(affine(created[1]), {1, 2, 3}));

    sDEObject* p = point(0, 0, 0);
    sDEObject* q = point(2, 4, 6);
    ASSERT_EQ(offer(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, {p, q}), 2);
    EXPECT_TRUE(near(affine(created[1]), {1, 2, 3}));
    // Another point at the place of p is refused, just as for the line through two points.
    EXPECT_EQ(offer(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, {p, point(0, 0, 0)}), 0);

    sDEObject* s = make(DE_ID_SUBLINE3);
    ASSERT_EQ(parseValue(s, ovxtest::u16(savedValue(p) + savedValue(q))), 1);
    ASSERT_EQ(offer(DE_ID_POINT_MIDDLE_OF_SEGMENT3, {s}), 2);
    EXPECT_TRUE(near(affine(created[1]), {1, 2, 3}));
    // An unbounded line has no ends and so no middle; only the segment is accepted.
    EXPECT_EQ(offer(DE_ID_POINT_MIDDLE_OF_SEGMENT3, {line({0, 0, 0}, {1, 1, 1})}), 0);

    sDEObject* l1 = line({0, 0, 0}, {1, 0, 0});
    sDEObject* l2 = line({3, -1, 0}, {3, 1, 0});
    ASSERT_EQ(offer(DE_ID_POINT_BY_TWO_COPLANAR_LINES3, {l1, l2}), 2);
    EXPECT_TRUE(near(affine(created[1]), {3, 0, 0}));
    // This line is parallel to y at x = 0 and z = 1, so it never meets the x axis. Skew lines are
    // accepted as picks but give an undefined point.
    ASSERT_EQ(offer(DE_ID_POINT_BY_TWO_COPLANAR_LINES3, {l1, line({0, 1, 1}, {0, 2, 1})}), 2);
    EXPECT_FALSE(de::isDefined(created[1]));
    // A line-like candidate refused where a conic is wanted.
    EXPECT_EQ(offer(DE_ID_POLAR_POINT_BY_LINE_AND_CONIC3, {s}), 0);
    EXPECT_EQ(offer(DE_ID_POLAR_POINT_BY_LINE_AND_CONIC3, {l1}), 1);
    EXPECT_EQ(prompt, key(u"pplc3_pole_of_x_string"));
}

TEST_F(Constructions, PicksOnLinesAndPlanesMakeTheirRelations) {
    sDEObject* a = plane(1, 0, 0, -1);
    sDEObject* b = plane(0, 1, 0, -2);
    sDEObject* c = plane(0, 0, 1, -3);
    sDEObject* l1 = line({0, 0, 0}, {1, 0, 0});
    sDEObject* l2 = line({3, -1, 0}, {3, 1, 0});
    // One entry for each kind of pick: the object that receives the message, the picked objects
    // and the class of the relation expected. Unused object slots are null.
    struct Case {
        int kind;
        sDEObject* receiver;
        sDEObject* objects[3];
        int relationClass;
    } cases[] = {{6, a, {a, b, c}, DE_ID_POINT_BY_THREE_PLANES3},
                 {7, l1, {l1, l2, nullptr}, DE_ID_POINT_BY_TWO_COPLANAR_LINES3},
                 {8, c, {l1, c, nullptr}, DE_ID_POINT_BY_LINE_AND_PLANE3},
                 {18, a, {a, b, nullptr}, DE_ID_LINE_BY_TWO_PLANES3}};
    for (const Case& k : cases) {
        // The item starts zeroed, so a non-null implicit entry afterwards was put there by the
        // message.
        DEPickInfo items[1] = {};
        items[0].kind = k.kind;
        items[0].object = k.objects[0];
        items[0].object2 = k.objects[1];
        items[0].object3 = k.objects[2];
        DEPickList list{};
        list.count = 1;
        list.capacity = 1;
        list.items = items;
        DECreateImplicitObjects cio{&list, 0, figure};
        EXPECT_EQ(DEProcessMessage(k.receiver, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 1) << k.kind;
        // The order is the reverse of created: implicit[0] is the resulting object and implicit[1]
        // its relation.
        ASSERT_NE(items[0].implicit[1], nullptr) << k.kind;
        EXPECT_EQ(DEGetClass(items[0].implicit[1]), k.relationClass);
        // The test sends no link or compute message of its own here, so the result has to come
        // back already computed.
        EXPECT_TRUE(de::isDefined(items[0].implicit[0]));
    }
    // Both picked objects this plane: -1; a kind not handled: 0.
    DEPickInfo items[1] = {};
    items[0].kind = 8;
    items[0].object = a;
    items[0].object2 = a;
    DEPickList list{};
    list.count = 1;
    list.capacity = 1;
    list.items = items;
    DECreateImplicitObjects cio{&list, 0, figure};
    EXPECT_EQ(DEProcessMessage(a, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), -1);
    items[0].kind = 22;
    EXPECT_EQ(DEProcessMessage(a, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 0);
    // The list holds a single item, so index 5 is out of range and answers -1, unlike the 0 the
    // same unhandled kind gave at index 0.
    cio.index = 5;
    EXPECT_EQ(DEProcessMessage(a, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), -1);
}

}  // namespace

}  // namespace constructions_test
