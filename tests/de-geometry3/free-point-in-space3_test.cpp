// The free point in space: placement from a pick ray, dragging with its
// modifiers and feedback, translation and typed coordinates.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <limits>

#include "FreePointInSpace.h"
#include "Geometry3Fixture.h"

namespace free_point_in_space3_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;

// Runs the placement on plain vectors and turns a refusal (any answer but 1) into an empty vector,
// so a test can check the point and the refusal with one value. Both vectors need at least three
// entries, since the call gets bare pointers to them.
std::vector<double> placed(const DEFpisCreationInfo& info, std::vector<double> o, std::vector<double> d) {
    double out[3];
    if (de::placeFromRay(info, o.data(), d.data(), out) != 1) return {};
    return {out[0], out[1], out[2]};
}

TEST(FreePointPlacement, FollowsTheRayToThePlaneOrTheVerticalLine) {
    // Value initialisation leaves the numbers at zero and both flags false, which gives the plane
    // z = 0 without snapping.
    const DEFpisCreationInfo ground{};
    EXPECT_TRUE(near(placed(ground, {1, 2, 10}, {0, 0, -1}), {1, 2, 0}));
    EXPECT_TRUE(placed(ground, {1, 2, 10}, {0, 0, 1}).empty());  // behind the origin
    // The direction keeps unit length, as (1 - r*r) + r*r = 1, and sinks only 0.0009 per unit.
    // From height 1 it would reach the ground about 1111 units away, and the placement refuses it.
    const double r = 0.0009;
    EXPECT_TRUE(placed(ground, {0, 0, 1}, {std::sqrt(1 - r * r), 0, -r}).empty());
    // Distance 40 is accepted, 40.000001 is not.
    EXPECT_TRUE(near(placed(ground, {40, 0, 1}, {0, 0, -1}), {40, 0, 0}));
    EXPECT_TRUE(placed(ground, {40.000001, 0, 1}, {0, 0, -1}).empty());

    // With the first flag set the point is held to the vertical line x = 1, y = 2, and the ray
    // decides only the height.
    DEFpisCreationInfo vertical{1, 2, 5, true, false};
    // This ray runs along the line itself, so no single height is picked out and there is no
    // answer.
    EXPECT_TRUE(placed(vertical, {1, 2, 10}, {0, 0, -1}).empty());  // straight down
    // From x = -4 the ray meets the line after 5 units. The result takes the ray's height 3, not
    // the 5 held in the info.
    EXPECT_TRUE(near(placed(vertical, {-4, 2, 3}, {1, 0, 0}), {1, 2, 3}));

    // The second flag rounds to steps of 0.5: 1.24 is 2.48 steps, giving 2 and so 1.0, while -0.26
    // is -0.52 steps, giving -1 and so -0.5.
    DEFpisCreationInfo snap{0, 0, 0, false, true};
    EXPECT_TRUE(near(placed(snap, {1.24, -0.26, 3}, {0, 0, -1}), {1.0, -0.5, 0}));
    // Ties go upwards: 0.25 is half a step and becomes 0.5, and -0.25 is minus half a step and
    // becomes 0. Rounding away from zero would give -0.5 for the second, rounding to even would
    // give 0 for the first.
    EXPECT_TRUE(near(placed(snap, {0.25, -0.25, 3}, {0, 0, -1}), {0.5, 0.0, 0}));

    // NaN makes every ordered comparison false, so a limit tested only as "greater than 40" would
    // let it through. The refusal has to hold for it as well.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(placed(ground, {nan, 0, 1}, {0, 0, -1}).empty());
}

class FreePointInSpace : public Geometry3Test {
protected:
    // The pick list holds no picks, only a ray. The event points at the list, so a later change
    // made by ray() is seen by the next message without wiring anything again.
    void SetUp() override {
        Geometry3Test::SetUp();
        list.capacity = 0;
        list.hasRay = true;
        event.picks = &list;
    }

    // A free point relation with its output, operated once, at (x, y, z).
    sDEObject* freePoint(double x, double y, double z, sDEObject** output = nullptr) {
        // The position is homogeneous; the weight 1 makes it a finite point, where a weight 0
        // would make it a direction.
        const double p[4] = {x, y, z, 1};
        sDEObject* relation = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(p));
        sDEObject* point = make(DE_ID_POINT3);
        // The output is attached before the relation is activated, linked and operated, because
        // operating writes into that point.
        EXPECT_EQ(DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point), 1);
        activate(relation);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        if (output != nullptr) *output = point;
        return relation;
    }

    // Stores the ray for the next message. The direction is taken as given and is not normalised
    // here.
    void ray(std::vector<double> o, std::vector<double> d) {
        for (int i = 0; i < 3; ++i) {
            list.rayOrigin[i] = o[i];
            list.rayDirection[i] = d[i];
        }
    }

    // Sends one step of a drag and returns the relation's answer. The info is a member, not a
    // local, because the manipulationData set at the start must still be there for the moves and
    // the end. Glyphs pile up in `feedback` from call to call, so a test clears it before
    // counting.
    int drag(sDEObject* relation, int type, int flags = 0) {
        event.type = type;
        event.flags = flags;
        pmi.event = &event;
        pmi.owner = figure;
        pmi.feedbackAdder = &feedbackAdder;
        return DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
    }

    // Callback of the enumerators: `user` must be the address of a vector of objects, and each
    // object handed over is appended in the order it arrives.
    static void collect(void* user, void* object) {
        static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(object));
    }

    DEPickList list{};
    DEProcessInputEventInfo event{};
    DEProcessManipulatorInputInfo pmi{};
    std::vector<sDEObject*> feedback;
    DEObjectEnumerator feedbackAdder{&collect, &feedback};
};

TEST_F(FreePointInSpace, OperateCopiesThePositionIntoItsPoint) {
    sDEObject* point = nullptr;
    freePoint(1, 2, 3, &point);
    EXPECT_TRUE(de::isDefined(point));
    EXPECT_TRUE(near(affine(point), {1, 2, 3}));
    EXPECT_EQ(DEProcessMessage(point, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr), 1);
    const double typed[3] = {100, 0, 0};
    // The point itself takes the coordinates, though its position belongs to the relation. The
    // value 100 also shows that the limit of 40 for rays does not bind typed coordinates.
    EXPECT_EQ(DEProcessMessage(point, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, const_cast<double*>(typed)), 1);
    // The change is read only after the pending tasks have run, which bring the new position to
    // the point.
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(point), {100, 0, 0}));
}

TEST_F(FreePointInSpace, PlacementUsesTheCreationInfo) {
    sDEObject* point = nullptr;
    sDEObject* relation = freePoint(0, 0, 0, &point);
    // The plane lies at height 2 and snapping is on, so the ray below lands at (1.24, -0.26, 2)
    // and is rounded to (1.0, -0.5, 2.0).
    DEFpisCreationInfo info{0, 0, 2, false, true};
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_SET_FPIS_CREATION_INFO, &info), 1);
    ray({1.24, -0.26, 9}, {0, 0, -1});
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, &list), 1);
    // The relation is operated by hand here to carry its new position over to the output point.
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(affine(point), {1.0, -0.5, 2.0}));
    // Without a ray, or without any list, the answer is 0.
    list.hasRay = false;
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, &list), 0);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_SET_POSITION_FROM_PICK_VECTOR, nullptr), 0);
}

TEST_F(FreePointInSpace, DraggingMovesInTheHorizontalPlaneOrWithShiftAlongTheVertical) {
    sDEObject* point = nullptr;
    sDEObject* relation = freePoint(1, 1, 2, &point);
    // The ray passes through (3, 4) while the point stands at (1, 1). The move below uses the same
    // ray and still brings the point to (3, 4), so no offset from the start is kept.
    ray({3, 4, 10}, {0, 0, -1});
    ASSERT_EQ(drag(relation, DE_EVENT_DRAG_START), 1);
    ASSERT_NE(pmi.manipulationData, nullptr);
    EXPECT_EQ(pmi.helpString, DEGetStringIndex(u"free_point_in_space3_manipulation_string", 0));

    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE), 1);
    DEProcessTasks(0);
    // The height stays 2: the drag plane goes through the point, not through the ground.
    EXPECT_TRUE(near(affine(point), {3, 4, 2}));
    // One point hint and two arrows, x then y.
    ASSERT_EQ(feedback.size(), 3u);
    EXPECT_EQ(DEGetClass(feedback[0]), DE_ID_POINTHINT3);
    EXPECT_EQ(DEGetClass(feedback[1]), DE_ID_ARROWHINT3);
    EXPECT_EQ(DEGetClass(feedback[2]), DE_ID_ARROWHINT3);
    auto* x = static_cast<DEArrowhintInfo*>(DEGetRep(feedback[1], DE_ID_ARROWHINT3));
    auto* y = static_cast<DEArrowhintInfo*>(DEGetRep(feedback[2], DE_ID_ARROWHINT3));
    EXPECT_EQ(x->dx, 1.0);
    EXPECT_EQ(y->dy, 1.0);
    auto* hint = static_cast<DEPointhintInfo*>(DEGetRep(feedback[0], DE_ID_POINTHINT3));
    EXPECT_EQ(hint->radius, 4.0);
    EXPECT_NEAR(hint->x, 3.0, 1e-9);

    // With Shift only z changes; one arrow, upwards.
    feedback.clear();
    // This horizontal ray reaches the vertical through (3, 4) after 13 units, at height 5, so x
    // and y stay and z becomes 5.
    ray({-10, 4, 5}, {1, 0, 0});
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE, DE_EVENT_FLAG_SHIFT), 1);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(point), {3, 4, 5}));
    ASSERT_EQ(feedback.size(), 2u);
    EXPECT_EQ(static_cast<DEArrowhintInfo*>(DEGetRep(feedback[1], DE_ID_ARROWHINT3))->dz, 1.0);

    // Released Shift: the horizontal plane at the new height; Control snaps.
    ray({1.3, 0.74, 10}, {0, 0, -1});
    // In steps of 0.5, 1.3 is 2.6 and rounds to 3, giving 1.5; 0.74 is 1.48 and rounds to 1,
    // giving 0.5. The height 5 from the Shift drag is kept.
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE, DE_EVENT_FLAG_CONTROL), 1);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(point), {1.5, 0.5, 5}));

    // A step beyond 40 keeps the position and still shows the glyphs there.
    feedback.clear();
    ray({60, 0, 10}, {0, 0, -1});
    // The step still answers 1: a place out of range does not break off the drag.
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE), 1);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(point), {1.5, 0.5, 5}));
    EXPECT_EQ(feedback.size(), 3u);

    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_END), 1);
    // The end takes the drag data away. A move or a second end then finds no drag under way and
    // answers -1.
    EXPECT_EQ(pmi.manipulationData, nullptr);
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE), -1);
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_END), -1);
}

TEST_F(FreePointInSpace, ANearlyHorizontalRayDragsOnTheVerticalPlaneThroughThePoint) {
    sDEObject* point = nullptr;
    sDEObject* relation = freePoint(0, 0, 1, &point);
    // The ray runs level at height 3 and so never meets the plane z = 1. On the vertical plane y =
    // 0 it hits after 10 units at (0, 0, 3), so the height changes without Shift.
    ray({0, -10, 3}, {0, 1, 0});
    ASSERT_EQ(drag(relation, DE_EVENT_DRAG_START), 1);
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE), 1);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(point), {0, 0, 3}));
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_END), 1);
}

TEST_F(FreePointInSpace, TranslationsMoveFinitePointsOnly) {
    sDEObject* point = nullptr;
    sDEObject* relation = freePoint(1, 2, 3, &point);
    const double t[3] = {1, 1, 1};
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DO_FREE_TRANSLATE, const_cast<double*>(t)), 1);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(point), {2, 3, 4}));
    const double inf = std::numeric_limits<double>::infinity();
    const double bad[3] = {inf, 0, 0};
    // One infinite component is enough to refuse the whole change, with -1. The tasks run
    // afterwards to show that nothing was left pending that could still move the point.
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DO_FREE_TRANSLATE, const_cast<double*>(bad)), -1);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, const_cast<double*>(bad)), -1);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(point), {2, 3, 4}));

    // Weight 0 makes this a point at infinity, the direction of the x axis.
    const double direction[4] = {1, 0, 0, 0};
    sDEObject* atInfinity = nullptr;
    sDEObject* far = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(direction));
    atInfinity = make(DE_ID_POINT3);
    DESetAttribute(far, DE_ID_OUT_POINT, 1, &atInfinity);
    activate(far);
    // Translating a direction is accepted but cannot make it finite.
    EXPECT_EQ(DEProcessMessage(far, DE_ID_DO_FREE_TRANSLATE, const_cast<double*>(t)), 1);
    DEProcessMessage(far, DE_ID_OPERATE, nullptr);
    double p[4];
    sMKPoint3* h = de::getPointHandle(atInfinity);
    ASSERT_NE(h, nullptr);
    MK(mk, MKGetPointDoubleCoordinates3)(h, p);
    // The weight is compared exactly, since even a tiny non-zero value would turn the direction
    // into a far but finite point.
    EXPECT_EQ(p[3], 0.0);
}

TEST_F(FreePointInSpace, ConstructorInputPlacesANewPointOnTheGround) {
    sDEObject* prototype = make(DE_ID_FREE_POINT_IN_SPACE3);
    std::vector<sDEObject*> created;
    DEObjectEnumerator adder{&collect, &created};
    DEProcessConstructorInputInfo pci{};
    pci.event = &event;
    pci.owner = figure;
    pci.adder = &adder;
    ray({2, 3, 5}, {0, 0, -1});
    ASSERT_EQ(DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci), 2);
    EXPECT_EQ(pci.prompt, DE_ID_FREE_POINT_IN_SPACE3);
    // The relation arrives first and its output point second; the lines below rely on that order.
    ASSERT_EQ(created.size(), 2u);
    DEProcessMessage(created[0], DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(created[0], DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(affine(created[1]), {2, 3, 0}));
    // A ray too flat, or a count of picks, refuses.
    ray({0, 0, 1}, {1, 0, -0.0009});
    EXPECT_EQ(DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci), 0);
    ray({2, 3, 5}, {0, 0, -1});
    // The ray is a good one again, so the refusal can come only from the count.
    pci.nInput = 1;
    EXPECT_EQ(DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci), 0);
    EXPECT_EQ(DEProcessMessage(prototype, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 2049);
    EXPECT_EQ(DEProcessMessage(prototype, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr), 2);
}

TEST_F(FreePointInSpace, ThePositionIsSavedAndARejectedTextKeepsIt) {
    sDEObject* point = nullptr;
    sDEObject* relation = freePoint(1, 2, 3, &point);
    sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    DEProcessMessage(relation, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
    ASSERT_NE(root->child, nullptr);
    EXPECT_EQ(root->child->elementId, DE_ID_POSITION);
    sDEObject* copy = make(DE_ID_FREE_POINT_IN_SPACE3);
    // The copy reads straight from the saved node, so the tree may be destroyed only after this
    // call.
    EXPECT_EQ(DEProcessMessage(copy, DE_ID_PARSE_VALUE_ELEMENT, root->child), 1);
    DEDestroyTreeRep(root);
    EXPECT_EQ(parseValue(relation, u"(garbage", DE_ID_POSITION), 0);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(affine(point), {1, 2, 3}));
    // The copy read its position before it had any output; the point attached now receives it on
    // operating.
    sDEObject* other = make(DE_ID_POINT3);
    DESetAttribute(copy, DE_ID_OUT_POINT, 1, &other);
    DEProcessMessage(copy, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(affine(other), {1, 2, 3}));
}

// A relation whose position never read (a document naming no point there)
// leaves its point undefined and saves no position, so the saved document
// reads back without complaint.
TEST_F(FreePointInSpace, WithoutAReadablePositionThePointIsUndefinedAndNoPositionIsSaved) {
    sDEObject* point = nullptr;
    sDEObject* relation = linkedRelation(DE_ID_FREE_POINT_IN_SPACE3, DE_ID_OUT_POINT, DE_ID_POINT3, &point);
    // Three ways to name no point: four zero coordinates, a NaN, and a number too large for a
    // double.
    for (const char16_t* text : {u"(0,0,0,0)", u"(nan,2,0,1)", u"(1e999,0,0,1)"})
        EXPECT_EQ(parseValue(relation, text, DE_ID_POSITION), 0) << ovxtest::u8(text);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_FALSE(de::isDefined(point));
    sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
    // Having no position to write is not an error, so the answer must not be negative.
    EXPECT_GE(DEProcessMessage(relation, DE_ID_SERIALIZE_VALUE_ELEMENTS, root), 0);
    // The whole sibling list is searched, as other elements may be written; an empty list passes
    // too.
    for (const sDETreeRep* child = root->child; child != nullptr; child = child->next)
        EXPECT_NE(child->elementId, DE_ID_POSITION);
    DEDestroyTreeRep(root);
}

}  // namespace

namespace {

// Text facets of a point: its coordinates, typed coordinates, real facets.
class PointFacets : public g3test::Geometry3Test {
protected:
    // Collects the facet through a stream whose callback appends to `out`, then converts it to
    // UTF-8 so that it compares with plain literals. A failed request is reported but does not
    // stop the test.
    std::string facetText(sDEObject* p, const char16_t* facet) {
        std::u16string out;
        sDEOutStream stream{&de::appendTextCallback, &out};
        DEGetTextFacetInfo gtf{};
        gtf.facet = facet;
        gtf.precision = 2;
        gtf.out = &stream;
        EXPECT_EQ(DEProcessMessage(p, DE_ID_GET_TEXT_FACET, &gtf), 1);
        return ovxtest::u8(out);
    }
    // Types a text into one facet and hands back the answer: 1 when it was taken, 0 when it was
    // refused.
    int type(sDEObject* p, const char16_t* facet, const char16_t* text) {
        DESetTextFacetInfo stf{};
        stf.facet = facet;
        stf.text = text;
        return DEProcessMessage(p, DE_ID_SET_TEXT_FACET, &stf);
    }
    // Returns the output point, not the relation, because facets are asked of the point and typed
    // into it.
    sDEObject* freePoint(double x, double y, double z) {
        const double p[4] = {x, y, z, 1};
        sDEObject* r = make(DE_ID_FREE_POINT_IN_SPACE3, const_cast<double*>(p));
        sDEObject* out = make(DE_ID_POINT3);
        DESetAttribute(r, DE_ID_OUT_POINT, 1, &out);
        activate(r);
        DEProcessMessage(r, DE_ID_CREATE_LINKS, nullptr);
        DEProcessMessage(r, DE_ID_OPERATE, nullptr);
        return out;
    }
};

TEST_F(PointFacets, APointAtInfinityShowsTheInfinitySign) {
    sDEObject* p = make(DE_ID_POINT3);
    const double direction[4] = {0, 1, 0, 0};
    MK(mk, MKSetPointDoubleCoordinates3)(direction, de::getPointHandle(point(0, 0, 0)));
    sMKPoint3* h = nullptr;
    DEProcessMessage(p, DE_ID_GET_MK_HANDLE, &h);
    MK(mk, MKSetPointDoubleCoordinates3)(direction, h);
    // The coordinates were written straight into the kernel handle, with no relation operating, so
    // the defined state is set by hand.
    de::setDefined(p, true);
    EXPECT_EQ(facetText(p, u"coords"), "<rxmex>(\u221E)</rxmex>");
    sMKReal* value = MK(mk, MKCreateReal)();
    DEGetRealFacetInfo grf{u"x", value, 0, 0, 0, 0};
    EXPECT_EQ(DEProcessMessage(p, DE_ID_GET_REAL_FACET, &grf), 1);
    // The request itself succeeds, and the state tells the cases apart: 2 for this infinite
    // coordinate, 0 for a finite one as in the next test.
    EXPECT_EQ(grf.state, 2);
    MK(mk, MKDestroyReal)(value);
}

TEST_F(PointFacets, CoordinatesAreTypedThroughTheFreeRelation) {
    sDEObject* p = freePoint(1, 2, 3);
    const std::string text = facetText(p, u"coords");
    EXPECT_NE(text.find("facet=x edit=1"), std::string::npos) << text;
    // Only x changes; y and z keep their values, as the check after the tasks shows.
    EXPECT_EQ(type(p, u"x", u"\u221A2"), 1);
    DEProcessTasks(0);
    EXPECT_TRUE(g3test::near(affine(p), {std::sqrt(2.0), 2, 3}));
    // A whole expression is evaluated, not just a number: the root of 9 is 3, plus 1 gives 4.
    EXPECT_EQ(type(p, u"y", u"\u221A(9)+1"), 1);
    DEProcessTasks(0);
    EXPECT_TRUE(g3test::near(affine(p), {std::sqrt(2.0), 4, 3}));
    // Three refusals: a number that is too large, a root followed by no number, and a facet that
    // cannot be typed. None of them may disturb the position already reached.
    EXPECT_EQ(type(p, u"z", u"1001"), 0);
    EXPECT_EQ(type(p, u"z", u"\u221Ax"), 0);
    EXPECT_EQ(type(p, u"w", u"1"), 0);
    DEProcessTasks(0);
    EXPECT_TRUE(g3test::near(affine(p), {std::sqrt(2.0), 4, 3}));
    // The caller creates the real that receives the facet's value and must destroy it afterwards.
    sMKReal* value = MK(mk, MKCreateReal)();
    DEGetRealFacetInfo grf{u"y", value, 0, 0, 0, 0};
    EXPECT_EQ(DEProcessMessage(p, DE_ID_GET_REAL_FACET, &grf), 1);
    double y = 0;
    MK(mk, MKGetRealDoubleValue)(value, &y);
    EXPECT_NEAR(y, 4.0, 1e-12);
    EXPECT_EQ(grf.state, 0);
    MK(mk, MKDestroyReal)(value);
    // A point free in space does not take part in animations.
    EXPECT_EQ(DEProcessMessage(p, DE_ID_SUPPORT_ANIMATION, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_QUERY_ANIMATED, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(p, DE_ID_PERFORM_ANIMATION_INIT, nullptr), 0);
    // A constructed point without a free relation is not editable.
    EXPECT_EQ(type(point(0, 0, 0), u"x", u"1"), 0);
}

}  // namespace

}  // namespace free_point_in_space3_test
