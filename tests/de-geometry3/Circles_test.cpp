// Circles and arcs from points, an axis, two spheres or a plane with a
// centre: what they compute, the picks they accept, the feedback while a
// circle by three points is picked, and their incidence.
#include <gtest/gtest.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>

#include <cmath>
#include <map>

#include "Geometry3Fixture.h"

namespace circles_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;

// Callback for the enumerators below: user must point to a std::vector<sDEObject*>, and each
// object passed in is appended in the order it arrives. Both arguments are cast without a check,
// so any other user pointer is undefined behaviour.
void collect(void* user, void* object) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(object));
}

// Fixture that plays the part of the user's picks: offer() sends them to a class's constructor and
// leaves what came back in created, shown and prompt, and typeOf() and passesThrough() then read
// the resulting conic through its info message.
class CirclesTest : public Geometry3Test {
protected:
    // Offers the whole pick list in one message, not just the newest pick, and returns the
    // constructor's answer: in these tests 0 refuses the picks, 1 accepts them and waits for more,
    // 2 completes the construction. Each call clears created and shown, so a test that needs an
    // earlier relation or output must copy its pointer before offering again.
    int offer(int classId, std::vector<sDEObject*> inputs, int type = DE_EVENT_CLICK) {
        // The reference goes into the map, so the first offer of a class stores its prototype and
        // later offers reuse it. What the prototype remembers between calls therefore survives,
        // which the test of the remembered point relies on; a fresh prototype per call would break
        // it.
        sDEObject*& prototype = prototypes[classId];
        if (prototype == nullptr) prototype = make(classId);
        created.clear();
        shown.clear();
        DEProcessInputEventInfo event{};
        event.type = type;
        event.box = box;
        DEObjectEnumerator adder{&collect, &created};
        DEObjectEnumerator feedbackAdder{&collect, &shown};
        DEProcessConstructorInputInfo pci{};
        pci.nInput = static_cast<int>(inputs.size());
        pci.input = inputs.data();
        pci.event = &event;
        pci.pickIndex = -1;
        pci.owner = figure;
        // A move asks for a preview and a click does not; the tests pass no other event type.
        pci.preview = type == DE_EVENT_MOVE ? 1 : 0;
        pci.adder = &adder;
        pci.feedbackAdder = &feedbackAdder;
        const int answer = DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        prompt = pci.prompt;
        // created[0] is the relation and created[1] its output, the order in which the tests read
        // them. Answers 0 and 1 complete nothing, so nothing is linked for them.
        if (answer == 2 && !created.empty()) link(created[0]);
        return answer;
    }
    // Builds a defined real holding the value. Zero and negative values go through as they are, so
    // a test can offer them as a radius and see them refused.
    sDEObject* real(double value) {
        sDEObject* r = make(DE_ID_REAL);
        const int state = 0;
        DEProcessMessage(r, DE_ID_SET_REAL_DOUBLE_VALUE, &value);
        // The message argument is a plain void pointer, hence the const_cast on the local state.
        DEProcessMessage(r, DE_ID_SET_REAL_STATE_VALUE, const_cast<int*>(&state));
        de::setDefined(r, true);
        return r;
    }
    // The info starts zeroed, so a conic that does not fill it in reads as type 0. The tests here
    // expect 7 for a circle and 6 for the double line.
    int typeOf(sDEObject* conic) {
        DEConic3Info info{};
        DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &info);
        return info.type;
    }
    // A point of the circle's conic, and its radius about a centre.
    bool passesThrough(sDEObject* conic, std::vector<double> p) {
        // p must hold three coordinates. The point is made as a real figure object because the
        // kernel test wants a point handle.
        DEConic3Info info{};
        sDEObject* at = point(p[0], p[1], p[2]);
        // The left side of && comes first, so info.conic is read only after the message has
        // answered 1. An object without conic info gives false.
        return DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &info) == 1 &&
               MK(mk, MKIsPointOnConic3)(de::getPointHandle(at), info.conic) > 0;
    }

    // One prototype per class id, filled on demand by offer().
    std::map<int, sDEObject*> prototypes;
    std::vector<sDEObject*> created;
    // Feedback objects of the last offer, kept apart from created so that a preview is not
    // mistaken for a construction.
    std::vector<sDEObject*> shown;
    int prompt = 0;
    DEBoxHierarchy* box = nullptr;  // the view under the pointer, when set
};

// Covers the same collinear move twice: with free points the circle becomes undefined, while with
// points constructed in a common plane it stays defined and degenerates.
TEST_F(CirclesTest, ACircleByThreePointsIsUndefinedOnALineUnlessAPlaneCarriesIt) {
    sDEObject* ra = nullptr;
    sDEObject* rc = nullptr;
    sDEObject* a = freePoint(0, 0, 0, &ra);
    sDEObject* b = point(2, 0, 0);
    sDEObject* c = freePoint(1, 1, 0, &rc);
    ASSERT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {a, b, c}), 2);
    sDEObject* circle = created[1];
    ASSERT_TRUE(de::isDefined(circle));
    EXPECT_EQ(typeOf(circle), 7);
    // The circle through (0,0,0), (2,0,0) and (1,1,0) has its centre at (1,0,0) and radius 1, so
    // it also passes through (1,-1,0).
    EXPECT_TRUE(passesThrough(circle, {1, -1, 0}));
    // At (1,0,0) the third point falls on the line of the other two. Moving it back must define
    // the same circle again, without a new construction.
    moveTo(rc, 1, 0, 0);
    EXPECT_FALSE(de::isDefined(circle));
    moveTo(rc, 1, 1, 0);
    EXPECT_TRUE(de::isDefined(circle));

    // Three points known to lie in a plane of the figure: the circle stays
    // in it, a double line when they fall on a line.
    sDEObject* ground = plane(0, 0, 1, 0);
    std::vector<sDEObject*> onGround;
    std::vector<sDEObject*> movers;
    // Each vertical line meets z = 0 at (x, 0, 0), or at (1, 1, 0) for x = 1. The points are thus
    // in the ground plane by construction and not just by their coordinates, which is what this
    // half of the test needs.
    for (double x : {0.0, 2.0, 1.0}) {
        ASSERT_EQ(offer(DE_ID_POINT_BY_LINE_AND_PLANE3,
                        {line({x, x == 1 ? 1.0 : 0.0, -1}, {x, x == 1 ? 1.0 : 0.0, 1}), ground}),
                  2);
        onGround.push_back(created[1]);
    }
    ASSERT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, onGround), 2);
    sDEObject* inPlane = created[1];
    DEProcessMessage(created[0], DE_ID_OPERATE, nullptr);  // now that the output knows its plane
    EXPECT_TRUE(de::isDefined(inPlane));
    EXPECT_EQ(typeOf(inPlane), 7);
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, ground), 1);
    // The plane y = 0 cuts the circle without containing it, so incidence is denied.
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, plane(0, 1, 0, 0)), 0);
    // The third point's line moved onto the others': collinear points.
    sDEObject* third = DEGetControllingRelation(onGround[2]);
    sDEObject* vertical = DEGetAttributeElement(third, DE_ID_IN_LINE, 0);
    sMKLine3* h = nullptr;
    DEProcessMessage(vertical, DE_ID_GET_MK_HANDLE, &h);
    // The line's kernel value is overwritten in place, so its dependants do not learn of it by
    // themselves: the notification and the task run after it are what recompute the intersection
    // and then the circle. The new line meets the ground at (1,0,0), between (0,0,0) and (2,0,0).
    MK(mk, MKCopyLine3)(de::getLineHandle(line({1, 0, -1}, {1, 0, 1})), h);
    DENotifyObservers(vertical, DE_EVENT_VALUE_CHANGED);
    DEProcessTasks(0);
    ASSERT_TRUE(de::isDefined(inPlane));
    EXPECT_EQ(typeOf(inPlane), 6);
    // The double line is defined but offers neither a length nor a barycentre, so tools that need
    // one must not accept it.
    EXPECT_EQ(DEProcessMessage(inPlane, DE_ID_QUERY_LENGTH3_TARGET, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(inPlane, DE_ID_QUERY_GET_BARYCENTER, nullptr), 0);
}

TEST_F(CirclesTest, APlaneMadeUndefinedWithThePointsCarriesNoCircle) {
    // The plane through the same three points is undefined once they fall
    // on a line: its last value, which it no longer has, keeps no circle
    // there, whatever plane it held before.
    sDEObject* rc = nullptr;
    sDEObject* a = point(0, 0, 0);
    sDEObject* b = point(1, 0, 0);
    sDEObject* c = freePoint(0, 1, 0, &rc);
    ASSERT_EQ(offer(DE_ID_PLANE_BY_THREE_POINTS3, {a, b, c}), 2);
    sDEObject* through = created[1];
    ASSERT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {a, b, c}), 2);
    sDEObject* circle = created[1];
    // The two starting positions give the plane different last values, z = 0 and then y = z, so
    // the result cannot hang on one particular plane.
    for (const std::vector<double>& before : {std::vector<double>{0, 1, 0}, std::vector<double>{0, 1, 1}}) {
        moveTo(rc, before[0], before[1], before[2]);
        ASSERT_TRUE(de::isDefined(through));
        ASSERT_TRUE(de::isDefined(circle));
        EXPECT_EQ(typeOf(circle), 7);
        // (2,0,0) is collinear with (0,0,0) and (1,0,0) and lies in both of the planes held
        // before. A circle that trusted the stale plane would find its three points in it and stay
        // defined as a double line.
        moveTo(rc, 2, 0, 0);
        EXPECT_FALSE(de::isDefined(through));
        EXPECT_FALSE(de::isDefined(circle)) << before[2];
    }
}

TEST_F(CirclesTest, TwoPointsShowTheirSegmentThenTheCircleThroughTheRememberedPoint) {
    sDEObject* a = point(0, 0, 0);
    sDEObject* near1 = point(0.5, 0, 0);
    sDEObject* b = point(2, 0, 0);
    sDEObject* c = point(0, 3, 0);
    EXPECT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {a}), 1);
    // Less than 1 apart: the segment, nothing remembered.
    EXPECT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {a, near1}, DE_EVENT_MOVE), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(DEGetClass(shown[0]), DE_ID_SUBLINE3);
    EXPECT_EQ(DEGetOwner(shown[0]), figure);
    // The same move again: had the first one remembered its point, this one could show something
    // other than the segment.
    EXPECT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {a, near1}, DE_EVENT_MOVE), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(DEGetClass(shown[0]), DE_ID_SUBLINE3);
    // 2 apart: the segment, and B remembered for the next call.
    EXPECT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {a, b}, DE_EVENT_MOVE), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(DEGetClass(shown[0]), DE_ID_SUBLINE3);
    // Two picks are offered, yet the feedback is a circle: b, remembered from the previous move,
    // serves as the third point, so the conic passes through (0,0,0), (2,0,0) and (0,3,0).
    EXPECT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {a, c}, DE_EVENT_MOVE), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(DEGetClass(shown[0]), DE_ID_CONIC3);
    EXPECT_TRUE(de::isDefined(shown[0]));
    EXPECT_TRUE(passesThrough(shown[0], {2, 0, 0}));
    EXPECT_TRUE(passesThrough(shown[0], {0, 3, 0}));
    // A new first pick forgets the point.
    EXPECT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {a}), 1);
    // This is the short move from the start of the test; a segment here shows that b no longer
    // takes part.
    EXPECT_EQ(offer(DE_ID_CIRCLE_BY_THREE_POINTS3, {a, near1}, DE_EVENT_MOVE), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(DEGetClass(shown[0]), DE_ID_SUBLINE3);
}

TEST_F(CirclesTest, AnArcKeepsItsPointsInPickOrder) {
    sDEObject* a = point(1, 0, 0);
    sDEObject* b = point(0, 1, 0);
    sDEObject* c = point(-1, 0, 0);
    // The prompt keys are entered with 1 before the first offer, so that the lookups with 0
    // further down can find them.
    for (const char16_t* k :
         {u"cabtp3_circle_arc_from_x_string", u"cabtp3_through_x_string", u"cabtp3_to_x_string"})
        DEGetStringIndex(k, 1);
    EXPECT_EQ(offer(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {a}), 1);
    EXPECT_EQ(prompt, DEGetStringIndex(u"cabtp3_circle_arc_from_x_string", 0));
    // The second pick is another object at the same place as the first; position decides the
    // refusal, not identity.
    EXPECT_EQ(offer(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {a, point(1, 0, 0)}), 0);
    ASSERT_EQ(offer(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {a, b, c}), 2);
    EXPECT_EQ(prompt, DEGetStringIndex(u"cabtp3_to_x_string", 0));
    sDEObject* arc = created[1];
    ASSERT_TRUE(de::isDefined(arc));
    DESubconic3Info info{};
    ASSERT_EQ(DEProcessMessage(arc, DE_ID_GET_SUBCONIC3_INFO, &info), 1);
    EXPECT_EQ(info.arcType, 1);
    ASSERT_EQ(info.vertexCount, 3);
    const std::vector<std::vector<double>> expected = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        // Coordinates are homogeneous, four per point, and must be divided by the last one before
        // they are compared.
        double h[4];
        MK(mk, MKGetPointDoubleCoordinates3)(info.vertices[i], h);
        EXPECT_TRUE(near({h[0] / h[3], h[1] / h[3], h[2] / h[3]}, expected[i])) << i;
    }
    // The arc through (0, 1, 0): (0, -1, 0) is on its circle but not on it.
    sMKConicParameter3* t = MK(mk, MKCreateConicParameter3)();
    ASSERT_GT(MK(mk, MKGetParameterFromConicPoint3)(de::getPointHandle(point(0, 1, 0)), info.conic, t), 0);
    EXPECT_EQ(MK(mk, MKIsParameterInConicSubset3)(t, info.conic, info.subset), 1);
    // This point has a parameter too, since the lookup is made on the whole conic. Only the subset
    // check tells the arc from the rest of its circle.
    ASSERT_GT(MK(mk, MKGetParameterFromConicPoint3)(de::getPointHandle(point(0, -1, 0)), info.conic, t), 0);
    EXPECT_EQ(MK(mk, MKIsParameterInConicSubset3)(t, info.conic, info.subset), 0);
    MK(mk, MKDestroyConicParameter3)(t);
}

TEST_F(CirclesTest, AnArcOnCollinearPointsIsUndefinedUntilTheyMoveApart) {
    sDEObject* rb = nullptr;
    sDEObject* a = point(1, 0, 0);
    sDEObject* b = freePoint(0, 1, 0, &rb);
    sDEObject* c = point(-1, 0, 0);
    ASSERT_EQ(offer(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, {a, b, c}), 2);
    sDEObject* arc = created[1];
    ASSERT_TRUE(de::isDefined(arc));
    // Between the ends, beyond one end, and on the line within the tolerance.
    for (const std::vector<double>& on : {std::vector<double>{0, 0, 0}, std::vector<double>{3, 0, 0},
                                          std::vector<double>{0.5, 1e-13, 0}}) {
        moveTo(rb, on[0], on[1], on[2]);
        EXPECT_FALSE(de::isDefined(arc)) << on[0] << " " << on[1];
        // The middle point returns on the other side of the line from where it began, so the arc
        // must be recomputed rather than restored. It also leaves the arc defined for the next
        // round of the loop.
        moveTo(rb, 0, -1, 0);
        ASSERT_TRUE(de::isDefined(arc));
        DESubconic3Info info{};
        ASSERT_EQ(DEProcessMessage(arc, DE_ID_GET_SUBCONIC3_INFO, &info), 1);
        // Asks the kernel for the kind directly: the conic under the recovered arc is a circle
        // again, with nothing left of the degenerate one.
        EXPECT_EQ(MK(mk, MKGetAffineKindOfConic3)(info.conic), 7);
    }
}

TEST_F(CirclesTest, AnArcBuiltOutsideTheViewBoxSaysSoInItsPrompt) {
    const char16_t* outside = u"cabtp3_to_x_outside_box_string";
    for (const char16_t* k : {u"cabtp3_to_x_string", outside}) DEGetStringIndex(k, 1);
    // A view whose clipping maps the cube of half-width 5 onto the view box.
    sDEObject* clipping = make(DE_ID_TRANSFO3);
    // Only the last diagonal entry differs from 1, so (5, 0, 0, 1) becomes (5, 0, 0, 5), which is
    // (1, 0, 0) after division.
    double scale[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 5};
    ASSERT_GE(DEProcessMessage(clipping, DE_ID_SET_TRANSFO3_DOUBLE_VALUE, scale), 0);
    de::setDefined(clipping, true);
    constexpr int kViewClass = 9003;  // a view: any attribute
    ASSERT_EQ(DERegisterClass(kViewClass, DE_ID_OBJECT, 0,
                              [](sDEObject* object, int message, void* argument) {
                                  if (message == DE_ID_QUERY_ACCEPT_ATTRIBUTE) return 1;
                                  return object_proc(object, message, argument);
                              }),
              1);
    sDEObject* view = make(kViewClass);
    ASSERT_EQ(DESetAttribute(view, DEGetStringIndex(u"clipping", 1), 1, &clipping), 1);
    DEBoxHierarchy under{};
    under.object = view;
    // What counts is the arc, not its points. The first arc has centre (5.5, 0.5) and radius 0.5
    // and bulges away from the box, so x stays at 5.5 or more. The arc of radius 6 has its three
    // points outside, but at 45 degrees it passes (4.24, 4.24), inside 5. The fourth dips to x =
    // 4.8. Collinear points give no arc to judge and keep the ordinary prompt.
    struct Case {
        const char* what;
        std::vector<std::vector<double>> points;
        bool inView;
        bool outsideSaid;
    } cases[] = {
        {"just beyond the box", {{5.5, 0, 0}, {6, 0.5, 0}, {5.5, 1, 0}}, true, true},
        {"inside", {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}, true, false},
        {"points outside, the arc across the box", {{6, 0, 0}, {0, 6, 0}, {-6, 0, 0}}, true, false},
        {"points outside, the arc's other side across the box", {{5.5, 0, 0}, {4.8, 0.5, 0}, {5.5, 1, 0}}, true,
         false},
        {"collinear beyond the box", {{6, 0, 0}, {7, 0, 0}, {8, 0, 0}}, true, false},
        {"no view", {{5.5, 0, 0}, {6, 0.5, 0}, {5.5, 1, 0}}, false, false},
    };
    for (const Case& c : cases) {
        // offer() puts this pointer in the event. The last case has no view, so the fixture does
        // not end the test holding the address of the local under.
        box = c.inView ? &under : nullptr;
        std::vector<sDEObject*> picks;
        for (const std::vector<double>& p : c.points) picks.push_back(point(p[0], p[1], p[2]));
        const int want = DEGetStringIndex(c.outsideSaid ? outside : u"cabtp3_to_x_string", 0);
        // Three picks complete the construction on a move as well, so the preview already answers
        // 2.
        EXPECT_EQ(offer(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, picks, DE_EVENT_MOVE), 2) << c.what;
        EXPECT_EQ(prompt, want) << c.what;
        // The click makes the arc all the same, with the same prompt.
        EXPECT_EQ(offer(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, picks), 2) << c.what;
        EXPECT_EQ(prompt, want) << c.what;
    }
}

// The sizes the README's limits name: within them circles and arcs are
// defined (beyond them they are not, which is measured, not promised).
TEST_F(CirclesTest, CirclesAndArcsAreDefinedWithinTheSizesTheLimitsName) {
    // True when the picks complete a construction and its output is defined. The size check comes
    // before created[1] is read, so a refusal gives false instead of an access out of range.
    const auto made = [&](int cls, std::vector<sDEObject*> picks) {
        return offer(cls, std::move(picks)) == 2 && created.size() > 1 && de::isDefined(created[1]);
    };
    sDEObject* ground = plane(0, 0, 1, 0);
    for (double r : {1e-5, 1e-2, 1.0, 1e3, 1e6}) {
        for (int cls : {DE_ID_CIRCLE_BY_THREE_POINTS3, DE_ID_CIRCLE_ARC_BY_THREE_POINTS3})
            EXPECT_TRUE(made(cls, {point(r, 0, 0), point(0, r, 0), point(-r, 0, 0)})) << cls << " radius " << r;
        EXPECT_TRUE(made(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3, {ground, point(0, 0, 0), real(r)})) << r;
    }
    // Here the radius stays 1 and the distance from the origin grows, so the circle is small
    // beside its own coordinates.
    for (double far : {1e3, 1e5}) {
        for (int cls : {DE_ID_CIRCLE_BY_THREE_POINTS3, DE_ID_CIRCLE_ARC_BY_THREE_POINTS3})
            EXPECT_TRUE(made(cls, {point(far + 1, 0, 0), point(far, 1, 0), point(far - 1, 0, 0)})) << far;
        EXPECT_TRUE(made(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3, {ground, point(far, 0, 0), real(1)})) << far;
    }
    // A unit circle about (1e6, 1e6, 1e6), far out along all three axes. The class with a plane is
    // not repeated here: the ground is z = 0 and would refuse that centre.
    for (int cls : {DE_ID_CIRCLE_BY_THREE_POINTS3, DE_ID_CIRCLE_ARC_BY_THREE_POINTS3})
        EXPECT_TRUE(made(cls, {point(1e6 + 1, 1e6, 1e6), point(1e6, 1e6 + 1, 1e6), point(1e6 - 1, 1e6, 1e6)}))
            << cls;
}

TEST_F(CirclesTest, CirclesInAPlaneTakeTheirCentreInItAndAPositiveRadius) {
    sDEObject* ground = plane(0, 0, 1, 0);
    sDEObject* centre = point(1, 1, 0);
    sDEObject* through = point(3, 1, 0);
    sDEObject* off = point(1, 1, 1);
    EXPECT_EQ(offer(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_POINT3, {centre}), 0);  // the plane first
    EXPECT_EQ(offer(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_POINT3, {ground, off}), 0);
    // A point at the centre's position would give radius 0, so it is refused although it lies in
    // the plane.
    EXPECT_EQ(offer(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_POINT3, {ground, centre, point(1, 1, 0)}), 0);
    ASSERT_EQ(offer(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_POINT3, {ground, centre, through}), 2);
    EXPECT_TRUE(de::isDefined(created[1]));
    // The radius is the distance from (1,1,0) to (3,1,0), which is 2, hence (1,3,0).
    EXPECT_TRUE(passesThrough(created[1], {1, 3, 0}));
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_DOES_BELONG_TO, ground), 1);
    DEQueryFreeTranslateConstraintsInfo constraint{};
    EXPECT_EQ(DEProcessMessage(created[0], DE_ID_QUERY_FREE_TRANSLATE_CONSTRAINTS, &constraint), 1);
    EXPECT_EQ(constraint.kind, 2);

    // After the plane, centre and radius may come in either order. A radius of zero or below, a
    // second radius and a centre off the plane are refused. The completing row has to stay last,
    // because the checks after the loop read what it created.
    struct Case {
        std::vector<sDEObject*> picks;
        int answer;
    } cases[] = {
        {{ground, real(2)}, 1},      {{ground, real(0)}, 0},
        {{ground, real(-1)}, 0},     {{ground, centre, real(1), real(2)}, 0},
        {{ground, off, real(1)}, 0}, {{ground, real(1.5), centre}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(offer(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3, c.picks), c.answer);
    EXPECT_TRUE(de::isDefined(created[1]));
    EXPECT_TRUE(passesThrough(created[1], {2.5, 1, 0}));
    // The radius was picked before the centre, yet the centre is found under its own attribute:
    // inputs are stored by role, not by pick order.
    EXPECT_EQ(DEGetAttributeElement(created[0], DE_ID_IN_CENTER, 0), centre);

    // A segment as radius: its length, and no circle once it collapses.
    sDEObject* rb = nullptr;
    sDEObject* end = freePoint(3, 1, 0, &rb);
    ASSERT_EQ(offer(DE_ID_SEGMENT_BY_TWO_POINTS3, {centre, end}), 2);
    sDEObject* radius = created[1];
    // The segment runs from the centre to (3,1,0), so its length 2 is the radius and the circle
    // reaches (1,-1,0).
    ASSERT_EQ(offer(DE_ID_CIRCLE_ON_PLANE_BY_CENTER_AND_RADIUS3, {ground, centre, radius}), 2);
    sDEObject* relation = created[0];
    sDEObject* circle = created[1];
    EXPECT_TRUE(passesThrough(circle, {1, -1, 0}));
    // Both ends now coincide and the length is 0, which leaves the circle undefined. The next move
    // makes the length 3, and the circle then passes through (4,1,0).
    moveTo(rb, 1, 1, 0);
    EXPECT_FALSE(de::isDefined(circle));
    moveTo(rb, 1, 4, 0);
    EXPECT_TRUE(passesThrough(circle, {4, 1, 0}));
    // The segment's other end lies on the circle it measures, in the plane.
    std::vector<sDEObject*> on;
    // The callback takes an sDEObject pointer where collect takes a void pointer, so a lambda
    // without captures adapts one to the other.
    DEGetObjectsOnInfo os{[](void* user, sDEObject* o) { collect(user, o); }, &on};
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_GET_OBJECTS_ON, &os), 0);
}

TEST_F(CirclesTest, TwoSpheresMeetInACircleOnlyWhenTheirSurfacesCross) {
    // Spheres of radius 5 about the origin and about (6, 0, 0): they meet in
    // the circle x = 3 of radius 4.
    sDEObject* centreRelation = nullptr;
    sDEObject* throughRelation = nullptr;
    sDEObject* centres[2] = {point(0, 0, 0), freePoint(6, 0, 0, &centreRelation)};
    // Each through point lies 5 above its centre in y, which gives both spheres radius 5. At x = 3
    // the circle's radius is the root of 25 - 9, which is 4.
    sDEObject* throughs[2] = {point(0, 5, 0), freePoint(6, 5, 0, &throughRelation)};
    sDEObject* spheres[2];
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(offer(DE_ID_SPHERE_BY_CENTER_AND_POINT3, {centres[i], throughs[i]}), 2);
        spheres[i] = created[1];
        ASSERT_TRUE(de::isDefined(spheres[i]));
    }
    ASSERT_EQ(offer(DE_ID_CIRCLE_BY_TWO_SPHERES3, {spheres[0], spheres[1]}), 2);
    sDEObject* relation = created[0];
    sDEObject* circle = created[1];
    ASSERT_TRUE(de::isDefined(circle));
    EXPECT_EQ(typeOf(circle), 7);
    for (const std::vector<double>& p : {std::vector<double>{3, 4, 0}, {3, 0, -4}, {3, -4, 0}})
        EXPECT_TRUE(passesThrough(circle, p));
    EXPECT_FALSE(passesThrough(circle, {3, 5, 0}));
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, spheres[1]), 1);
    // Apart, the spheres have no circle; brought back, the same circle is
    // defined again.
    moveTo(throughRelation, 20, 5, 0);
    moveTo(centreRelation, 20, 0, 0);
    EXPECT_FALSE(de::isDefined(circle));
    moveTo(centreRelation, 6, 0, 0);
    moveTo(throughRelation, 6, 5, 0);
    EXPECT_TRUE(de::isDefined(circle));
    EXPECT_TRUE(passesThrough(circle, {3, 0, 4}));
    // Concentric spheres have none either.
    moveTo(centreRelation, 0, 0, 0);
    EXPECT_FALSE(de::isDefined(circle));
}

TEST_F(CirclesTest, ACircleAroundAnAxis) {
    sDEObject* axis = line({0, 0, 0}, {0, 0, 1});
    sDEObject* p = point(2, 0, 3);
    // The point comes first here and the axis first further down: both orders are accepted, and
    // the axis is stored under the line attribute either way.
    ASSERT_EQ(offer(DE_ID_CIRCLE_BY_AXIS_AND_POINT3, {p, axis}), 2);
    sDEObject* first = created[0];
    EXPECT_EQ(DEGetAttributeElement(first, DE_ID_IN_LINE, 0), axis);
    // The point is 2 away from the z axis at height 3, so the circle has radius 2 in the plane z =
    // 3.
    EXPECT_TRUE(passesThrough(created[1], {0, -2, 3}));
    EXPECT_EQ(typeOf(created[1]), 7);
    ASSERT_EQ(offer(DE_ID_CIRCLE_BY_AXIS_AND_POINT3, {axis, p}), 2);
    // The relation of the first circle recognises a circle built separately from the same inputs,
    // so incidence goes by value and not by object.
    EXPECT_EQ(DEProcessMessage(first, DE_ID_DOES_BELONG_TO, created[1]), 1);
    // A point on the axis: no circle.
    ASSERT_EQ(offer(DE_ID_CIRCLE_BY_AXIS_AND_POINT3, {axis, point(0, 0, 5)}), 2);
    EXPECT_FALSE(de::isDefined(created[1]));
}

}  // namespace

}  // namespace circles_test
