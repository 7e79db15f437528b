// Points on a carrier: placement by a pick ray and by coordinates, dragging
// with its limits, free translation, animation, the locus driver, their
// texts, and the points a pick on a line or plane makes.
#include <gtest/gtest.h>
#include <ovxbase/DEAnimationData.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DEValues.h>
#include <ovxde/DEEngine.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <limits>

#include "Geometry3Fixture.h"

namespace carrierpoint_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;

// Appends in the order of the calls, and clickOn relies on that order: it takes the first object
// reported as the relation and the second as the point.
void collect(void* user, void* object) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(object));
}

// Holds one pick list and one event that the helpers share. A test aims with ray or rayDownAt, and
// the next clickOn or drag uses that aim; it stays in force until it is changed, so a call without
// a new ray repeats the last one.
class CarrierPointTest : public Geometry3Test {
protected:
    void SetUp() override {
        Geometry3Test::SetUp();
        list.hasRay = true;
        // The event keeps a pointer to the list, not a copy, so setting it once is enough: later
        // changes to the ray or to hasRay reach the following events.
        event.picks = &list;
        // The language tables bind the prompt keys before tools run.
        for (const char16_t* k : {u"fpol3_point_on_x_string", u"fpop3_point_on_x_string"})
            DEGetStringIndex(k, 1);
    }

    // The segment between two points, made by its construction.
    sDEObject* segment(sDEObject* a, sDEObject* b) {
        // The relation gets its inputs and its output before link, so the returned subline is
        // already computed from both ends when a test picks on it.
        sDEObject* relation = make(DE_ID_SEGMENT_BY_TWO_POINTS3);
        sDEObject* out = make(DE_ID_SUBLINE3);
        sDEObject* ends[2] = {a, b};
        DESetAttribute(relation, DE_ID_IN_POINTS, 2, ends);
        DESetAttribute(relation, DE_ID_OUT_SUBLINE, 1, &out);
        link(relation);
        return out;
    }

    // The circle or the arc through three points, made by its construction.
    sDEObject* throughThree(int classId, sDEObject* a, sDEObject* b, sDEObject* c) {
        // The class decides both the type of the output and the attribute that holds it, and the
        // two must agree: an arc is a subconic, a whole circle a conic.
        const bool arc = classId == DE_ID_CIRCLE_ARC_BY_THREE_POINTS3;
        sDEObject* relation = make(classId);
        sDEObject* out = make(arc ? DE_ID_SUBCONIC3 : DE_ID_CONIC3);
        sDEObject* points[3] = {a, b, c};
        DESetAttribute(relation, DE_ID_IN_POINTS, 3, points);
        DESetAttribute(relation, arc ? DE_ID_OUT_SUBCONIC : DE_ID_OUT_CONIC, 1, &out);
        link(relation);
        return out;
    }

    // Both vectors need at least three entries, since they are indexed without a check. hasRay is
    // left as it is, so a test that cleared it has to set it again itself.
    void ray(std::vector<double> o, std::vector<double> d) {
        for (int i = 0; i < 3; ++i) {
            list.rayOrigin[i] = o[i];
            list.rayDirection[i] = d[i];
        }
    }
    // A ray straight down onto (x, y, 0).
    void rayDownAt(double x, double y) { ray({x, y, 10}, {0, 0, -1}); }

    // The carrier point a click makes; its relation through *relation.
    sDEObject* clickOn(int classId, sDEObject* carrier, sDEObject** relation = nullptr,
                       int* answer = nullptr) {
        // The object that receives the click only acts as a prototype. The relation that counts is
        // the one it reports through the adder, and only that one is linked.
        sDEObject* prototype = make(classId);
        std::vector<sDEObject*> created;
        DEObjectEnumerator adder{&collect, &created};
        sDEObject* inputs[1] = {carrier};
        event.type = DE_EVENT_CLICK;
        DEProcessConstructorInputInfo pci{};
        pci.nInput = 1;
        pci.input = inputs;
        pci.event = &event;
        pci.pickIndex = -1;
        pci.owner = figure;
        pci.adder = &adder;
        const int a = DEProcessMessage(prototype, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &pci);
        // The answer and the prompt are stored before the early return, so a test can also read
        // them after a refused click. *relation, in contrast, is written only on success.
        if (answer != nullptr) *answer = a;
        prompt = pci.prompt;
        // Success means the answer 2 together with exactly two reported objects. Anything else
        // gives nullptr and links nothing.
        if (a != 2 || created.size() != 2) return nullptr;
        // Linking comes before the return, so callers can read the point's place at once.
        link(created[0]);
        if (relation != nullptr) *relation = created[0];
        return created[1];
    }

    // Sends a single drag event with the current ray. The manipulator record is new for each call,
    // so nothing is carried in it from DRAG_START to DRAG_MOVE; some tests send a move without a
    // start.
    int drag(sDEObject* relation, int type) {
        event.type = type;
        DEProcessManipulatorInputInfo pmi{};
        pmi.event = &event;
        pmi.owner = figure;
        const int answer = DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
        // Runs the pending updates, so that the point's coordinates are current when the test
        // reads them.
        DEProcessTasks(0);
        return answer;
    }

    // The message receives a bare pointer without a length, so the vector must hold as many
    // numbers as the message reads: four for homogeneous coordinates, three for a translation or
    // an affine place. The vector is a copy, so the caller's numbers stay unchanged.
    int send(sDEObject* relation, int message, std::vector<double> values) {
        const int answer = DEProcessMessage(relation, message, values.data());
        DEProcessTasks(0);
        return answer;
    }

    std::string facet(sDEObject* object, const char16_t* name) {
        std::u16string text;
        return de::appendTextFacet(object, name, text) ? ovxtest::u8(text) : "<none>";
    }
    std::string element(sDEObject* object, int id) {
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out = "<none>";
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            if (c->elementId == id && c->text != nullptr) out = ovxtest::u8(c->text);
        // The text has been copied into out by now; the tree and its strings must not be used
        // after this.
        DEDestroyTreeRep(root);
        return out;
    }

    // A new relation of the class on the carrier whose position is read
    // from a saved text; its output point in *out.
    sDEObject* readInto(int classId, int carrierAttribute, sDEObject* carrier, const std::string& saved,
                        sDEObject** out) {
        // The relation is returned unlinked on purpose: callers first compare or attack the
        // position it read, then link it and look at the point.
        sDEObject* relation = make(classId);
        *out = make(DE_ID_POINT3);
        DESetAttribute(relation, carrierAttribute, 1, &carrier);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, out);
        EXPECT_EQ(parseValue(relation, ovxtest::u16(saved), DE_ID_POSITION), 1);
        return relation;
    }

    // Shared by the pick helpers through event.picks. The test of implicit objects also points its
    // items at a local array for a while and must clear them again.
    DEPickList list{};
    DEProcessInputEventInfo event{};
    // The prompt of the latest clickOn, overwritten by each call, including a refused one.
    int prompt = 0;
};

// Runs the same steps on a segment from x = 0 to x = 4 and on the whole x axis, so the two differ
// only in the limit: a drag to x = 10 ends at 4 on the segment and at 10 on the line.
TEST_F(CarrierPointTest, ADragStopsAtASegmentsEndAndFollowsAWholeLine) {
    sDEObject* s = segment(freePoint(0, 0, 0), freePoint(4, 0, 0));
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    const int key = DEGetStringIndex(u"fpol3_point_on_x_string", 1);
    for (sDEObject* carrier : {s, l}) {
        sDEObject* relation = nullptr;
        // The ray passes 0.1 beside the carrier, so the expected place (1, 0, 0) shows that a near
        // miss is projected onto it.
        rayDownAt(1, 0.1);
        sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_LINE3, carrier, &relation);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(prompt, key);
        EXPECT_TRUE(near(affine(p), {1, 0, 0}));
        EXPECT_EQ(drag(relation, DE_EVENT_DRAG_START), 1);
        rayDownAt(10, 0);
        EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE), 1);
        EXPECT_TRUE(near(affine(p), {carrier == s ? 4.0 : 10.0, 0, 0}));
        // A hit behind the viewer leaves the point where it was, though the
        // kernel wrote the parameter it found.
        ray({2, 0, 10}, {0, 0, 1});
        EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE), 0);
        // Recomputes the point from the position the relation has stored. If the refused drag had
        // left its parameter there, the point would now jump to x = 2.
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        EXPECT_TRUE(near(affine(p), {carrier == s ? 4.0 : 10.0, 0, 0}));
        EXPECT_EQ(drag(relation, DE_EVENT_DRAG_END), 1);
    }
    // A pick behind the viewer or without a ray makes nothing.
    ray({1, 0, 10}, {0, 0, 1});
    // Starts at a value that differs from the expected 0, so the check proves that the click
    // really answered.
    int answer = -5;
    EXPECT_EQ(clickOn(DE_ID_FREE_POINT_ON_LINE3, l, nullptr, &answer), nullptr);
    EXPECT_EQ(answer, 0);
    // The ray's numbers are still filled in; clearing the flag alone must be enough to refuse the
    // pick. It is set again below for the next case.
    list.hasRay = false;
    EXPECT_EQ(clickOn(DE_ID_FREE_POINT_ON_LINE3, l, nullptr, &answer), nullptr);
    EXPECT_EQ(answer, 0);
    list.hasRay = true;
    rayDownAt(1, 0);
    // A carrier of the wrong kind is refused with the same answer 0 as a missed pick, although the
    // ray does meet the plane.
    EXPECT_EQ(clickOn(DE_ID_FREE_POINT_ON_LINE3, plane(0, 0, 1, 0), nullptr, &answer), nullptr);
    EXPECT_EQ(answer, 0);
}

TEST_F(CarrierPointTest, CoordinatesTranslationAndTypedPositionsProjectOntoTheCarrier) {
    sDEObject* s = segment(freePoint(0, 0, 0), freePoint(4, 0, 0));
    sDEObject* relation = nullptr;
    rayDownAt(1, 0);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_LINE3, s, &relation);
    ASSERT_NE(p, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The rows run in order on one point, so each starts where the previous one ended; reordering
    // them changes the expected places. For example, the clamped x = 4 becomes 3 after the
    // translation by -1, and the translation by -9 from 3 would reach -6 and stops at 0. A row
    // with a non-finite number answers -1 and repeats the place before it.
    struct Case {
        int message;
        std::vector<double> values;
        int answer;
        std::vector<double> at;
    } cases[] = {
        {DE_ID_SET_POSITION_FROM_COORDINATES, {2, 5, 0, 1}, 1, {2, 0, 0}},
        {DE_ID_SET_POSITION_FROM_COORDINATES, {18, 2, 0, 2}, 1, {4, 0, 0}},  // (9, 1, 0) clamped
        {DE_ID_SET_POSITION_FROM_COORDINATES, {1, nan, 0, 1}, -1, {4, 0, 0}},
        {DE_ID_DO_FREE_TRANSLATE, {-1, 0, 0}, 1, {3, 0, 0}},
        {DE_ID_DO_FREE_TRANSLATE, {0, 0, 0}, 1, {3, 0, 0}},
        {DE_ID_DO_FREE_TRANSLATE, {nan, 0, 0}, -1, {3, 0, 0}},
        {DE_ID_DO_FREE_TRANSLATE, {-9, 0, 0}, 1, {0, 0, 0}},
        {DE_ID_SET_AFFINE_DOUBLE_COORDINATES, {3, 3, 3}, 1, {3, 0, 0}},
        {DE_ID_SET_AFFINE_DOUBLE_COORDINATES, {std::numeric_limits<double>::infinity(), 0, 0}, -1, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<double> values = c.values;
        EXPECT_EQ(send(relation, c.message, values), c.answer) << c.message << " " << c.values[0];
        // Recomputing from the stored position shows that a refused input left no trace in the
        // relation, not just that the point had not been updated yet.
        DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
        EXPECT_TRUE(near(affine(p), c.at)) << c.message << " " << c.values[0];
    }
    // The relation answers 0 here although it accepted DE_ID_SET_AFFINE_DOUBLE_COORDINATES above,
    // so this query does not tell whether that message will work.
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr), 0);
    DEQueryFreeTranslateConstraintsInfo constraint{};
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_FREE_TRANSLATE, &constraint), 1);
    // Kind 1 comes with a single direction, the segment's own. Its sign is open, hence the
    // absolute value below; a point on a plane reports kind 2.
    EXPECT_EQ(constraint.kind, 1);
    EXPECT_NEAR(std::fabs(constraint.direction1[0]), 1.0, 1e-12);
    EXPECT_EQ(constraint.data, p);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_FREE_TRANSLATE, nullptr), 0);
}

TEST_F(CarrierPointTest, ThePointFollowsItsSegmentAndSitsOnADegenerateOne) {
    sDEObject* a = nullptr;
    sDEObject* b = nullptr;
    // a and b receive the relations behind the two ends, not the points themselves, because moveTo
    // works on the relation.
    sDEObject* s = segment(freePoint(0, 0, 0, &a), freePoint(4, 0, 0, &b));
    sDEObject* relation = nullptr;
    rayDownAt(3, 0);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_LINE3, s, &relation);
    ASSERT_NE(p, nullptr);
    moveTo(a, 0, 2, 0);
    moveTo(b, 4, 2, 0);
    EXPECT_TRUE(near(affine(p), {3, 2, 0}));
    // Both ends at one place: a segment of type 1 holds the point at its
    // first end, and a drag moves nothing.
    moveTo(b, 0, 2, 0);
    EXPECT_TRUE(de::isDefined(p));
    EXPECT_TRUE(near(affine(p), {0, 2, 0}));
    rayDownAt(1, 2);
    // The ray meets the plane of the old segment at x = 1, but a segment of no length offers no
    // parameter to move along, so the drag and the translation query both answer 0.
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE), 0);
    EXPECT_TRUE(near(affine(p), {0, 2, 0}));
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_FREE_TRANSLATE, nullptr), 0);
    moveTo(b, 4, 2, 0);
    // Back at x = 3, three quarters of the way along: neither the collapse nor the refused drag
    // overwrote the stored position.
    EXPECT_TRUE(near(affine(p), {3, 2, 0}));
}

TEST_F(CarrierPointTest, AnimationRunsAlongASegmentAndTurnsAtItsEnds) {
    sDEObject* s = segment(freePoint(0, 0, 0), freePoint(4, 0, 0));
    sDEObject* relation = nullptr;
    rayDownAt(1, 0);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_LINE3, s, &relation);
    ASSERT_NE(p, nullptr);
    // The fifth value is the time of the last step and the last one is the restart flag. With
    // restart set, the first call only records the time, so the old time 0.0 never counts as
    // elapsed.
    DEAnimationDataInfo data{true, 2.0, 0, false, 0.0, true};
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_PERFORM_ANIMATION, &data), 1);  // restart: time only
    EXPECT_FALSE(data.restart);
    // Sets the last step half a second back instead of waiting. At a speed of 2 per second the
    // point should go about 1 further, from x = 1 to x = 2.
    data.lastStepTime -= 500;
    const double last = data.lastStepTime;
    // The step reads the clock somewhere between t0 and t1, so these two readings bound the
    // distance it can have covered. Comparing with one fixed x would fail whenever the machine is
    // slow.
    const double t0 = DEGetTimeInMS();
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_PERFORM_ANIMATION, &data), 1);
    const double t1 = DEGetTimeInMS();
    DEProcessTasks(0);
    const double x = affine(p)[0];
    EXPECT_GE(x, 1 + 2 * (t0 - last) / 1000 - 1e-9);
    EXPECT_LE(x, 1 + 2 * (t1 - last) / 1000 + 1e-9);
    // The step stores its own clock reading, from which the next one measures. Without that, the
    // same time would be counted twice.
    EXPECT_GE(data.lastStepTime, t0);
    EXPECT_FALSE(data.reverse);

    // Past the end: it stops there and turns back.
    data.lastStepTime -= 5000;
    // Five seconds at speed 2 are a length of 10, far past the end at x = 4 from wherever the
    // point stands. The rest of the way is dropped, not run backwards in the same step.
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_PERFORM_ANIMATION, &data), 1);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(p), {4, 0, 0}));
    EXPECT_TRUE(data.reverse);

    // A speed read from a document that is no number: nothing changes.
    DEAnimationDataInfo bad = data;
    bad.speed = std::numeric_limits<double>::quiet_NaN();
    bad.lastStepTime -= 100;
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_PERFORM_ANIMATION, &bad), -1);
    // The time must stay as well: a refused step that still moved it would lose the elapsed time.
    EXPECT_EQ(bad.lastStepTime, data.lastStepTime - 100);
    EXPECT_TRUE(bad.reverse);
    bad.speedUnit = 1;
    // The speed is still NaN here, yet the answer is 0 and not -1: this speed unit is turned down
    // before the speed matters.
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_PERFORM_ANIMATION, &bad), 0);
    // A whole line does not animate.
    rayDownAt(1, 0);
    sDEObject* onLine = nullptr;
    ASSERT_NE(clickOn(DE_ID_FREE_POINT_ON_LINE3, line({0, 0, 0}, {1, 0, 0}), &onLine), nullptr);
    // Restart is false, so this is a real step of about 10 ms and the refusal comes from the
    // carrier. A line answers -1, whereas a plane answers 0.
    DEAnimationDataInfo running{true, 2.0, 0, false, DEGetTimeInMS() - 10, false};
    EXPECT_EQ(DEProcessMessage(onLine, DE_ID_PERFORM_ANIMATION, &running), -1);
}

TEST_F(CarrierPointTest, TheLocusDriverPlacesByAFractionOfTheSegment) {
    sDEObject* s = segment(freePoint(0, 0, 0), freePoint(4, 0, 0));
    sDEObject* relation = nullptr;
    rayDownAt(1, 0);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_LINE3, s, &relation);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_CAN_BE_LOCUS_DRIVER, nullptr), 1);
    // The test owns this kernel number: it must outlive both move messages and is destroyed at the
    // end.
    sMKReal* t = MK(mk, MKCreateReal)();
    MK(mk, MKSetRealDoubleValue)(0.5, t);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_MOVE_LOCUS_DRIVER, t), 1);
    // The driver message sets the position, and this recomputes the point from it: half of the
    // segment from 0 to 4 is x = 2.
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(affine(p), {2, 0, 0}));
    sDEObject* onLine = nullptr;
    ASSERT_NE(clickOn(DE_ID_FREE_POINT_ON_LINE3, line({0, 0, 0}, {1, 0, 0}), &onLine), nullptr);
    EXPECT_EQ(DEProcessMessage(onLine, DE_ID_QUERY_CAN_BE_LOCUS_DRIVER, nullptr), 0);
    // A whole line has no ends to take a fraction of, so the move is refused in agreement with the
    // query before it.
    EXPECT_EQ(DEProcessMessage(onLine, DE_ID_MOVE_LOCUS_DRIVER, t), 0);
    MK(mk, MKDestroyReal)(t);
}

TEST_F(CarrierPointTest, PositionsAreSavedReadCopiedAndHostileTextsKeepThem) {
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    sDEObject* relation = nullptr;
    rayDownAt(1.5, 0);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_LINE3, l, &relation);
    ASSERT_NE(p, nullptr);
    const std::string saved = element(relation, DE_ID_POSITION);
    ASSERT_NE(saved, "<none>");
    sDEObject* out = nullptr;
    sDEObject* other = readInto(DE_ID_FREE_POINT_ON_LINE3, DE_ID_IN_LINE, l, saved, &out);
    const std::string read = element(other, DE_ID_POSITION);
    EXPECT_EQ(read, saved);  // a saved position reads back as itself
    for (const char16_t* hostile : {u"", u"(", u"garbage", u"(1,2", u"((((((((((((((((", u"\uFFFD"}) {
        EXPECT_EQ(parseValue(other, hostile, DE_ID_POSITION), 0) << ovxtest::u8(hostile);
        // Compared after each text, so a parse that fails halfway and leaves part of its result is
        // noticed at the text that caused it.
        EXPECT_EQ(element(other, DE_ID_POSITION), read);
    }
    // Linked only after all the bad texts, so the place x = 1.5 also confirms that the position
    // behind the text survived them.
    link(other);
    EXPECT_TRUE(near(affine(out), {1.5, 0, 0}));

    // A clone of the relation keeps its place.
    sDEObject* clone = make(DE_ID_FREE_POINT_ON_LINE3);
    // The answer is 0 although the copy takes place; the comparison of the two saved texts is what
    // proves it.
    EXPECT_EQ(DEProcessMessage(clone, DE_ID_COPY_VALUE, relation), 0);
    EXPECT_EQ(element(clone, DE_ID_POSITION), element(relation, DE_ID_POSITION));

    // Its texts: the carrier's kind names the implicit definition.
    sDEObject* s = segment(freePoint(0, 0, 0), freePoint(4, 0, 0));
    sDEObject* onSegment = nullptr;
    ASSERT_NE(clickOn(DE_ID_FREE_POINT_ON_LINE3, s, &onSegment), nullptr);
    sDEObject* text = make(DE_ID_STRING);
    // The string gets the index of its key as its id, which is how the facet finds it.
    DEAssignSpecificID(text, DEGetStringIndex(u"free_point_on_segment3_implicit_string", 1));
    DEProcessMessage(text, DE_ID_SET_STRING_VALUE, const_cast<char16_t*>(u"a point on the segment"));
    EXPECT_EQ(facet(onSegment, u"implicit_def"), "a point on the segment");
    EXPECT_EQ(facet(relation, u"implicit_def"), "<none>");  // no string for a line yet
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, l), 1);
    EXPECT_EQ(DEProcessMessage(onSegment, DE_ID_DOES_BELONG_TO, l), 0);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr), 1025);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr), 2);
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_ACCEPT_LOCKED_BIT, nullptr), 1);
}

TEST_F(CarrierPointTest, APointOnAPlaneSlidesInItAndTakesCoordinatesOnlyOnTheFreeGround) {
    sDEObject* ground = plane(0, 0, 1, 0);
    sDEObject* relation = nullptr;
    rayDownAt(1, 2);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_PLANE3, ground, &relation);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(prompt, DEGetStringIndex(u"fpop3_point_on_x_string", 1));
    EXPECT_TRUE(near(affine(p), {1, 2, 0}));
    EXPECT_NE(element(relation, DE_ID_POSITION), "<none>");
    EXPECT_NE(element(relation, DE_ID_POLY_POSITION), "<none>");
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr), 1);
    // The ground is z = 0, so the 7 is dropped by the projection and (5, 6, 0) remains. The
    // translation by (1, 1, 1) loses its z in the same way.
    EXPECT_EQ(send(relation, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, {5, 6, 7}), 1);
    EXPECT_TRUE(near(affine(p), {5, 6, 0}));
    EXPECT_EQ(send(relation, DE_ID_DO_FREE_TRANSLATE, {1, 1, 1}), 1);
    EXPECT_TRUE(near(affine(p), {6, 7, 0}));
    DEQueryFreeTranslateConstraintsInfo constraint{};
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_FREE_TRANSLATE, &constraint), 1);
    EXPECT_EQ(constraint.kind, 2);
    // Another plane, or the same plane moved: no typed coordinates.
    sMKPlane3* h = nullptr;
    DEProcessMessage(ground, DE_ID_GET_MK_HANDLE, &h);
    // Copies the plane z = 1 over the ground's own kernel value. This bypasses the object, so
    // observers hear nothing until the notification below; without it the point would stay at z =
    // 0.
    MK(mk, MKCopyPlane3)(de::getPlaneHandle(plane(0, 0, 1, -1)), h);
    DENotifyObservers(ground, DE_EVENT_VALUE_CHANGED);
    DEProcessTasks(0);
    EXPECT_TRUE(near(affine(p), {6, 7, 1}));
    // The same relation accepted typed coordinates before the move, so the answer depends on where
    // the plane lies now, not on where it was when the point was made.
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr), 0);
    sDEObject* tilted = nullptr;
    rayDownAt(0, 0);
    // The plane x + z = 0 passes through the origin like the ground did, so here the tilt alone
    // causes the refusal.
    ASSERT_NE(clickOn(DE_ID_FREE_POINT_ON_PLANE3, plane(1, 0, 1, 0), &tilted), nullptr);
    EXPECT_EQ(DEProcessMessage(tilted, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr), 0);
    EXPECT_EQ(DEProcessMessage(tilted, DE_ID_QUERY_CAN_BE_LOCUS_DRIVER, nullptr), 0);
    DEAnimationDataInfo running{true, 2.0, 0, false, DEGetTimeInMS() - 10, false};
    EXPECT_EQ(DEProcessMessage(tilted, DE_ID_PERFORM_ANIMATION, &running), 0);
}

TEST_F(CarrierPointTest, APointOnASphereIsDraggedOverItFollowsItAndIsSavedAndReadBack) {
    // The sphere about C = (0, 0, 0) through (0, 0, 3), made by its construction.
    sDEObject* centreRelation = nullptr;
    sDEObject* centre = freePoint(0, 0, 0, &centreRelation);
    sDEObject* sphereRelation = make(DE_ID_SPHERE_BY_CENTER_AND_POINT3);
    sDEObject* sphere = make(DE_ID_QUADRIC3);
    sDEObject* through = freePoint(0, 0, 3);
    DESetAttribute(sphereRelation, DE_ID_IN_CENTER, 1, &centre);
    DESetAttribute(sphereRelation, DE_ID_IN_POINT, 1, &through);
    DESetAttribute(sphereRelation, DE_ID_OUT_QUADRIC, 1, &sphere);
    link(sphereRelation);
    ASSERT_TRUE(de::isDefined(sphere));
    auto distanceFrom = [this](sDEObject* point, std::vector<double> c) {
        const std::vector<double> p = affine(point);
        return std::hypot(p[0] - c[0], p[1] - c[1], p[2] - c[2]);
    };

    sDEObject* relation = nullptr;
    rayDownAt(1, 1);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_QUADRIC3, sphere, &relation);
    ASSERT_NE(p, nullptr);
    // On the sphere of radius 3, z squared is 9 - 1 - 1 = 7. The ray comes from above, so the
    // positive root is the nearer hit. The drag to (2, 0.5) gives 9 - 4 - 0.25 = 4.75 in the same
    // way.
    EXPECT_TRUE(near(affine(p), {1, 1, std::sqrt(7.0)}));  // the hit nearer the viewer
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_START), 1);
    rayDownAt(2, 0.5);
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_MOVE), 1);
    EXPECT_TRUE(near(affine(p), {2, 0.5, std::sqrt(4.75)}));
    EXPECT_EQ(drag(relation, DE_EVENT_DRAG_END), 1);
    // The sphere changes with its centre (now through (0, 0, 3) at a distance
    // of sqrt 3): the point stays on it.
    moveTo(centreRelation, 1, -1, 2);
    // Only the distance from the new centre is checked; the test leaves open which place on the
    // sphere the point takes.
    EXPECT_NEAR(distanceFrom(p, {1, -1, 2}), std::sqrt(3.0), 1e-9);

    // Its position is saved and read back into a relation on the same sphere.
    const std::string saved = element(relation, DE_ID_POSITION);
    ASSERT_NE(saved, "<none>");
    sDEObject* out = nullptr;
    sDEObject* other = readInto(DE_ID_FREE_POINT_ON_QUADRIC3, DE_ID_IN_QUADRIC, sphere, saved, &out);
    EXPECT_EQ(element(other, DE_ID_POSITION), saved);
    EXPECT_EQ(parseValue(other, u"garbage", DE_ID_POSITION), 0);
    EXPECT_EQ(element(other, DE_ID_POSITION), saved);
    link(other);
    // Compared with the first point instead of fixed numbers, since that point's place after the
    // centre moved is not known here.
    EXPECT_TRUE(near(affine(out), affine(p)));
}

TEST_F(CarrierPointTest, APointOnAPolygonIsUndefinedWhileThePolygonIsNotConvex) {
    sDEObject* dent = nullptr;
    sDEObject* corners[5] = {freePoint(0, 0, 0), freePoint(4, 0, 0), freePoint(4, 4, 0), freePoint(2, 5, 0, &dent),
                             freePoint(0, 4, 0)};
    sDEObject* relation = make(DE_ID_POLYGON_BY_N_COPLANAR_POINTS3);
    sDEObject* polygon = make(DE_ID_SUBPLANE3);
    DESetAttribute(relation, DE_ID_IN_POINTS, 5, corners);
    DESetAttribute(relation, DE_ID_OUT_SUBPLANE, 1, &polygon);
    link(relation);
    // Asks the polygon anew at each call, because its type changes when a corner moves.
    auto type = [polygon] {
        DESubplane3Info info{};
        DEProcessMessage(polygon, DE_ID_GET_SUBPLANE3_INFO, &info);
        return info.type;
    };
    ASSERT_EQ(type(), DE_SUBPLANE3_CONVEX_POLYGON);
    rayDownAt(1, 1);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_PLANE3, polygon);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(near(affine(p), {1, 1, 0}));
    // The fourth corner pushed inwards: a polygon that is not convex has no
    // place for the point.
    moveTo(dent, 2, 1, 0);
    EXPECT_EQ(type(), DE_SUBPLANE3_POLYGON);
    // (1, 1) still lies inside the dented polygon, whose edge from (2, 1) to (0, 4) is at y = 2.5
    // there. The point is undefined because of the shape, not because it fell outside.
    EXPECT_FALSE(de::isDefined(p));
    moveTo(dent, 2, 5, 0);
    EXPECT_TRUE(de::isDefined(p));
    // The position outlives the undefined phase, so the point returns to its old place without a
    // new pick.
    EXPECT_TRUE(near(affine(p), {1, 1, 0}));
}

TEST_F(CarrierPointTest, PicksOfKinds16And25MakeCarrierPoints) {
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    sDEObject* ground = plane(0, 0, 1, 0);
    // Both rows use the same ray at (2, 0.1): the line pulls the point to y = 0, while the plane
    // keeps 0.1.
    struct Case {
        int kind;
        sDEObject* picked;
        int relationClass;
        std::vector<double> at;
    } cases[] = {{16, l, DE_ID_FREE_POINT_ON_LINE3, {2, 0, 0}},
                 {25, ground, DE_ID_FREE_POINT_ON_PLANE3, {2, 0.1, 0}}};
    for (const Case& c : cases) {
        DEPickInfo items[1] = {};
        items[0].kind = c.kind;
        items[0].object = c.picked;
        list.count = 1;
        list.capacity = 1;
        list.items = items;
        rayDownAt(2, 0.1);
        DECreateImplicitObjects cio{&list, 0, figure};
        EXPECT_EQ(DEProcessMessage(c.picked, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio), 1) << c.kind;
        // Slot 1 holds the relation and slot 0 the point. The assertion stops the test before
        // DEGetClass would be asked about a null object.
        ASSERT_NE(items[0].implicit[1], nullptr) << c.kind;
        EXPECT_EQ(DEGetClass(items[0].implicit[1]), c.relationClass);
        EXPECT_TRUE(near(affine(items[0].implicit[0]), c.at)) << c.kind;
        // The array lives only for this pass of the loop, so the shared list must not keep
        // pointing at it.
        list.items = nullptr;
        list.count = list.capacity = 0;
    }
}

TEST_F(CarrierPointTest, OnAWholeCircleTheAnimationKeepsTurning) {
    // The unit circle about the origin in the ground.
    sDEObject* circle =
        throughThree(DE_ID_CIRCLE_BY_THREE_POINTS3, point(1, 0, 0), point(0, 1, 0), point(-1, 0, 0));
    ASSERT_TRUE(de::isDefined(circle));
    sDEObject* relation = nullptr;
    rayDownAt(1, 0);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_CONIC3, circle, &relation);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(near(affine(p), {1, 0, 0}));
    // Dragged inside the circle: the point goes to the circle.
    rayDownAt(0, 0.5);
    // (0, 0.5) lies inside the circle; the nearest place on it, straight outwards from the centre,
    // is (0, 1, 0). The next drag returns to (1, 0, 0), the start of the animation below.
    drag(relation, DE_EVENT_DRAG_MOVE);
    EXPECT_TRUE(near(affine(p), {0, 1, 0}));
    rayDownAt(1, 0);
    drag(relation, DE_EVENT_DRAG_MOVE);

    // Runs of a quarter and of more than a whole turn: it stays on the
    // circle and never turns back.
    DEAnimationDataInfo data{true, 1.0, 0, false, 0.0, true};
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_PERFORM_ANIMATION, &data), 1);
    // At radius 1 and speed 1 the length covered equals the angle: pi/2 is a quarter turn and 2.5
    // pi one and a quarter. Together they make 3 pi, which ends opposite the start at (-1, 0, 0).
    for (double ms : {1000 * M_PI / 2, 1000 * 2.5 * M_PI}) {
        data.lastStepTime -= ms;
        EXPECT_EQ(DEProcessMessage(relation, DE_ID_PERFORM_ANIMATION, &data), 1);
        DEProcessTasks(0);
        const std::vector<double> at = affine(p);
        EXPECT_NEAR(std::hypot(at[0], at[1]), 1, 1e-9);
        EXPECT_NEAR(at[2], 0, 1e-9);
        EXPECT_FALSE(data.reverse);
    }
    // A length of three half turns in all: opposite the start.
    // (The clock moved on a little between the calls.)
    const std::vector<double> at = affine(p);
    EXPECT_NEAR(at[0], -1, 1e-2);
    // Time lost between the calls turns the point a little further. Near (-1, 0) this shows almost
    // fully in y and hardly in x, so y has the wider tolerance: 0.05 allows about 50 ms.
    EXPECT_NEAR(at[1], 0, 0.05);
}

TEST_F(CarrierPointTest, OnAnArcThePointKeepsItsPlaceAlongTheArcWhenItsPointsMove) {
    sDEObject* ra = nullptr;
    sDEObject* rc = nullptr;
    sDEObject* a = freePoint(1, 0, 0, &ra);
    sDEObject* c = freePoint(-1, 0, 0, &rc);
    sDEObject* arc = throughThree(DE_ID_CIRCLE_ARC_BY_THREE_POINTS3, a, point(0, 1, 0), c);
    ASSERT_TRUE(de::isDefined(arc));
    sDEObject* relation = nullptr;
    rayDownAt(0, 1);
    sDEObject* p = clickOn(DE_ID_FREE_POINT_ON_CONIC3, arc, &relation);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(near(affine(p), {0, 1, 0}));
    EXPECT_NE(element(relation, DE_ID_ARC_POSITION), "<none>");
    // The arc from (1, 0, 0) through (0, 1, 0) to (0, -1, 0): three quarters
    // of the circle. The point stays half way along it.
    moveTo(rc, 0, -1, 0);
    ASSERT_TRUE(de::isDefined(p));
    const double h = std::sqrt(0.5);
    // The arc now spans 270 degrees, so its half way place is at 135 degrees, (-h, h). A point
    // that kept its place in space would still be at (0, 1, 0).
    EXPECT_TRUE(near(affine(p), {-h, h, 0}));
    // Dragged past the arc's end, it stops at that end.
    rayDownAt(0.9, -0.5);
    drag(relation, DE_EVENT_DRAG_MOVE);
    const std::vector<double> end = affine(p);
    // Either end passes, because the test does not fix which one a drag into the open quarter
    // reaches.
    EXPECT_TRUE(near(end, {1, 0, 0}) || near(end, {0, -1, 0}));

    // A point on the arc's whole circle is no point of the arc: a pick there
    // makes no point, a pick on the arc does.
    rayDownAt(0.6, -0.6);
    int answer = -9;
    sDEObject* off = clickOn(DE_ID_FREE_POINT_ON_CONIC3, arc, nullptr, &answer);
    // Two outcomes pass: no point at all, or a point held at one of the arc's ends. A point left
    // in the open quarter of the circle fails.
    if (off != nullptr) {
        const std::vector<double> at = affine(off);
        EXPECT_TRUE(near(at, {1, 0, 0}) || near(at, {0, -1, 0}));
    }
}

}  // namespace

}  // namespace carrierpoint_test
