// The labels of points, vectors, lines, segments, conics, arcs and marks:
// where each is anchored, how a drag moves it along its object, and what it
// keeps in a document.
#include <gtest/gtest.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <string>
#include <vector>

#include "Geometry3Fixture.h"

namespace curvelabels_test {

namespace {

using g3test::Geometry3Test;
using g3test::near;
using ovxtest::u16;
using ovxtest::u8;

// Marks as the measures will make them: classes on the marks that describe
// themselves with a fixed record.
constexpr int kTestAngleMark = 9101;
// Registered in SetUp on top of DE_ID_DISTANCE_MARK3. It has to differ from kTestAngleMark,
// because both classes are registered for the same test.
constexpr int kTestDistanceMark = 9102;
// Null until SetUp fetches the real procs. The two test procs below call these pointers without a
// check, so no object of the test classes may exist before SetUp has filled them.
DEMessageProc angleMarkBase = nullptr;
DEMessageProc distanceMarkBase = nullptr;

// Answers only the request for the angle record, with fixed values; other messages, and a request
// with a null argument, go on to the base class. The middle vector (0.7, 0.7, 0) is the place
// where the label is expected.
int testAngleMarkProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_GET_ANGLE_MARK3_INFO && argument != nullptr) {
        *static_cast<DEAngleMark3Info*>(argument) =
            DEAngleMark3Info{false, {1, 0, 0}, {0.7, 0.7, 0}, {0, 1, 0}};
        return 1;
    }
    return angleMarkBase(object, message, argument);
}

// Works like testAngleMarkProc. The record spans (0, 0, 0) to (4, 0, 0) with the offset (0, 1, 0),
// so a label at the middle plus the offset stands at (2, 1, 0).
int testDistanceMarkProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_GET_DISTANCE_MARK3_INFO && argument != nullptr) {
        *static_cast<DEDistanceMark3Info*>(argument) = DEDistanceMark3Info{{0, 0, 0}, {4, 0, 0}, {0, 1, 0}};
        return 1;
    }
    return distanceMarkBase(object, message, argument);
}

class CurveLabels : public Geometry3Test {
protected:
    void SetUp() override {
        Geometry3Test::SetUp();
        // The base procs are fetched before the classes are registered, so a message sent during
        // or after registration finds a proc to be passed on to.
        angleMarkBase = DEGetClassMessageProc(DE_ID_ANGLE_MARK3);
        distanceMarkBase = DEGetClassMessageProc(DE_ID_DISTANCE_MARK3);
        // A fatal failure in SetUp keeps googletest from running the test body, so no test makes
        // objects of a class that was not registered.
        ASSERT_EQ(DERegisterClass(kTestAngleMark, DE_ID_ANGLE_MARK3, 0, &testAngleMarkProc), 1);
        ASSERT_EQ(DERegisterClass(kTestDistanceMark, DE_ID_DISTANCE_MARK3, 0, &testDistanceMarkProc), 1);
    }

    // The label relation the object names, with a glabel, on the object.
    sDEObject* labelOf(sDEObject* object) {
        // Asking the object for its relation class lets one helper serve points, lines, segments,
        // conics and arcs. The relation is only wired here, not operated; tests that need a
        // computed label drag it or send DE_ID_OPERATE.
        const int labelClass = DEProcessMessage(object, DE_ID_GET_LABEL_RELATION_CLASS, nullptr);
        sDEObject* relation = make(labelClass);
        sDEObject* label = make(DE_ID_GLABEL);
        DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &object);
        DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
        return relation;
    }
    // The anchor as (x, y, z), empty when there is none.
    std::vector<double> anchor(sDEObject* relation, int* answer = nullptr) {
        DELabelAnchorInfo a{};
        const int s = DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, &a);
        // The raw answer is handed out because 0 and -1 both give an empty vector, and the tests
        // tell the two apart.
        if (answer != nullptr) *answer = s;
        if (s != 1) return {};
        // The weight must be exactly 1, so that x, y and z can be compared as plain coordinates
        // without a division.
        EXPECT_EQ(a.w, 1.0);
        return {a.x, a.y, a.z};
    }

    // Sets up a vector through its text form: the components are written into a temporary kernel
    // vector, serialized and parsed into the object, then the origin is parsed under DE_ID_ORIGIN
    // from the saved value of a point. Both arguments need three numbers; nothing checks their
    // length.
    sDEObject* vector(std::vector<double> origin, std::vector<double> components) {
        sDEObject* v = make(DE_ID_VECTOR3);
        const std::string o = savedValue(point(origin[0], origin[1], origin[2]));
        sMKVector3* h = MK(mk, MKCreateVector3)();
        const double c[3] = {components[0], components[1], components[2]};
        MK(mk, MKSetVectorDoubleCoordinates3)(c, h);
        std::u16string text;
        MKTextSink sink{&de::appendTextCallback, &text};
        MK(mk, MKSerializeVector3)(h, &sink);
        // The temporary kernel vector belongs to this helper and is no longer needed once its text
        // has been taken.
        MK(mk, MKDestroyVector3)(h);
        EXPECT_EQ(parseValue(v, text), 1);
        EXPECT_EQ(parseValue(v, u16(o), DE_ID_ORIGIN), 1);
        return v;
    }
    // The saved points follow each other without a separator of their own. The tests pass two
    // points for a segment and three for an arc: start, a point between, end.
    std::string pointsText(std::initializer_list<std::vector<double>> points) {
        std::string text;
        for (const auto& p : points) text += savedValue(point(p[0], p[1], p[2]));
        return text;
    }
    // The names of the value elements the object writes, in order.
    std::string elementNames(sDEObject* object) {
        // The object hangs its elements under a temporary root. Each name is followed by a space,
        // so one element reads "label_anchor " and an object that writes nothing gives an empty
        // string.
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out;
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            out += u8(DEGetString(c->elementId)) + " ";
        DEDestroyTreeRep(root);
        return out;
    }
    // Returns an empty string both when the element is absent and when it has no text; if the id
    // occurs twice, the last text wins. The text is copied into out before the tree is destroyed.
    std::string elementText(sDEObject* object, int id) {
        sDETreeRep* root = DECreateTreeRep(DE_ID_OBJECT, nullptr);
        DEProcessMessage(object, DE_ID_SERIALIZE_VALUE_ELEMENTS, root);
        std::string out;
        for (sDETreeRep* c = root->child; c != nullptr; c = c->next)
            if (c->elementId == id && c->text != nullptr) out = u8(c->text);
        DEDestroyTreeRep(root);
        return out;
    }
};

// The expected anchors follow from the objects: the point itself, 0.666 of the way along the
// vector (0.666 * 3 = 1.998), the middle vector of the angle record, and the middle of the
// distance mark shifted by its offset.
TEST_F(CurveLabels, PointVectorAndMarkLabelsSitOnTheirObjectsAndADragMovesNothing) {
    sDEObject* v = vector({0, 0, 0}, {3, 0, 0});
    sDEObject* angleMark = make(kTestAngleMark);
    sDEObject* distanceMark = make(kTestDistanceMark);
    // No relation computes these marks, so the test has to set their defined state by hand.
    de::setDefined(angleMark, true);
    de::setDefined(distanceMark, true);
    struct Case {
        sDEObject* object;
        int labelClass;
        std::vector<double> anchor;
    } cases[] = {{point(1, 2, 3), DE_ID_LABEL_OF_POINT3, {1, 2, 3}},
                 {v, DE_ID_LABEL_OF_VECTOR3, {1.998, 0, 0}},
                 {angleMark, DE_ID_LABEL_OF_ANGLE_MARK3, {0.7, 0.7, 0}},
                 {distanceMark, DE_ID_LABEL_OF_DISTANCE_MARK3, {2, 1, 0}}};
    for (const Case& c : cases) {
        sDEObject* relation = make(c.labelClass);
        DESetAttribute(relation, DE_ID_IN_OBJECT, 1, const_cast<sDEObject**>(&c.object));
        EXPECT_TRUE(near(anchor(relation), c.anchor)) << c.labelClass;
        // The drag is accepted with 1 although the anchor stays, which is why the anchor is
        // compared again afterwards.
        EXPECT_EQ(drag(relation, {5, 5, 5}, {0, 0, -1}), 1);
        EXPECT_TRUE(near(anchor(relation), c.anchor)) << c.labelClass;
        // With no position of its own to remember, such a label writes no value element.
        EXPECT_EQ(elementNames(relation), "");
    }
}

TEST_F(CurveLabels, LabelsWithoutTheirObjectHaveNoAnchor) {
    // A point at infinity, an undefined vector, missing objects.
    sDEObject* atInfinity = make(DE_ID_POINT3);
    sMKPoint3* h = nullptr;
    DEProcessMessage(atInfinity, DE_ID_GET_MK_HANDLE, &h);
    // The fourth coordinate is the homogeneous weight; zero makes this the point at infinity in
    // the x direction.
    const double direction[4] = {1, 0, 0, 0};
    MK(mk, MKSetPointDoubleCoordinates3)(direction, h);
    // The point is marked defined so that the missing anchor comes from its place at infinity and
    // not from an undefined state.
    de::setDefined(atInfinity, true);
    int answer = 7;
    EXPECT_TRUE(anchor(labelOf(atInfinity), &answer).empty());
    EXPECT_EQ(answer, 0);
    // The answer expected from a relation without an input: -1 for the labels of points and marks,
    // 0 for those of vectors, lines, segments, conics and arcs.
    const struct {
        int labelClass, answer;
    } missing[] = {{DE_ID_LABEL_OF_POINT3, -1},      {DE_ID_LABEL_OF_VECTOR3, 0},
                   {DE_ID_LABEL_OF_ANGLE_MARK3, -1}, {DE_ID_LABEL_OF_DISTANCE_MARK3, -1},
                   {DE_ID_LABEL_OF_LINE3, 0},        {DE_ID_LABEL_OF_SUBLINE3, 0},
                   {DE_ID_LABEL_OF_CONIC3, 0},       {DE_ID_LABEL_OF_SUBCONIC3, 0}};
    for (const auto& m : missing) {
        sDEObject* relation = make(m.labelClass);
        anchor(relation, &answer);
        EXPECT_EQ(answer, m.answer) << m.labelClass;
        EXPECT_LE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
        // A drag with no object is not an error, so any answer from 0 up will do; the -1 at the
        // end of the test is kept for an object of the wrong kind.
        EXPECT_GE(drag(relation, {0, 0, 5}, {0, 0, -1}), 0);
        // A null argument is refused with -1 whatever the label class, also by classes that answer
        // 0 for a missing object.
        EXPECT_EQ(DEProcessMessage(relation, DE_ID_GET_LABEL_ANCHOR, nullptr), -1);
        EXPECT_EQ(DEProcessMessage(relation, DE_ID_MOVE_LABEL_ANCHOR, nullptr), -1);
        DEDestroyObject(relation);
    }
    // The label of a line pointed at a conic refuses the drag.
    sDEObject* wrong = make(DE_ID_LABEL_OF_LINE3);
    sDEObject* v = vector({0, 0, 0}, {1, 0, 0});
    DESetAttribute(wrong, DE_ID_IN_OBJECT, 1, &v);
    EXPECT_EQ(drag(wrong, {0, 0, 5}, {0, 0, -1}), -1);
}

TEST_F(CurveLabels, ALineLabelFollowsThePickAndASegmentLabelStopsAtItsEnd) {
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    sDEObject* segment = make(DE_ID_SUBLINE3);
    ASSERT_EQ(parseValue(segment, u16(pointsText({{0, 0, 0}, {1, 0, 0}}))), 1);
    sDEObject* onLine = labelOf(l);
    sDEObject* onSegment = labelOf(segment);
    // One place inside the segment, one beyond its end and one before its start. The line label
    // takes each x as it is; the segment label ends at 0.25, 1 and 0.
    for (double x : {0.25, 2.0, -3.0}) {
        // The pick ray starts at (x, 5, 0) and runs down the y axis, so it meets the line exactly
        // at (x, 0, 0).
        EXPECT_EQ(drag(onLine, {x, 5, 0}, {0, -1, 0}), 1);
        EXPECT_TRUE(near(anchor(onLine), {x, 0, 0})) << x;
        EXPECT_EQ(drag(onSegment, {x, 5, 0}, {0, -1, 0}), 1);
        EXPECT_TRUE(near(anchor(onSegment), {std::min(std::max(x, 0.0), 1.0), 0, 0})) << x;
    }
    // The parameter is kept: the label follows the line when it moves.
    const std::string saved = elementText(onLine, DE_ID_LABEL_ANCHOR);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(elementNames(onLine), "label_anchor ");
    sDEObject* reloaded = labelOf(l);
    EXPECT_EQ(parseValue(reloaded, u16(saved), DE_ID_LABEL_ANCHOR), 1);
    // Unreadable text is answered with 0, and the good text must still be accepted afterwards.
    EXPECT_EQ(parseValue(reloaded, u"(nonsense", DE_ID_LABEL_ANCHOR), 0);
    EXPECT_EQ(parseValue(reloaded, u16(saved), DE_ID_LABEL_ANCHOR), 1);
    // Parsing only stores the parameter; the relation is operated before the anchor is read. The
    // saved place is that of the last drag in the loop, x = -3.
    DEProcessMessage(reloaded, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(anchor(reloaded), {-3, 0, 0}));

    // A degenerate segment: the label sits on its point and cannot slide.
    sDEObject* single = make(DE_ID_SUBLINE3);
    ASSERT_EQ(parseValue(single, u16(pointsText({{0.5, 0.5, 0}, {0.5, 0.5, 0}}))), 1);
    sDEObject* onPoint = labelOf(single);
    // Answer 0 means that nothing moved, yet the anchor exists, unlike that of a label without an
    // object.
    EXPECT_EQ(drag(onPoint, {3, 5, 0}, {0, -1, 0}), 0);
    EXPECT_TRUE(near(anchor(onPoint), {0.5, 0.5, 0}));
}

TEST_F(CurveLabels, AnArcLabelKeepsItsPlaceAlongTheArcWhenAnEndMoves) {
    sDEObject* a = make(DE_ID_SUBCONIC3);
    ASSERT_EQ(parseValue(a, u16(pointsText({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}}))), 1);
    sDEObject* label = labelOf(a);
    // Picked a quarter of the way along (45 degrees).
    const double s = std::sqrt(0.5);
    // The ray falls from z = 5 onto the plane of the arc and meets it at (s, s, 0), which is 45 of
    // the arc's 180 degrees.
    EXPECT_EQ(drag(label, {s, s, 5}, {0, 0, -1}), 1);
    EXPECT_TRUE(near(anchor(label), {s, s, 0}));
    // The end moves to (0, -1, 0): the arc turns 270 degrees, the label
    // stays a quarter of the way, at 67.5 degrees.
    ASSERT_EQ(parseValue(a, u16(pointsText({{1, 0, 0}, {0, 1, 0}, {0, -1, 0}}))), 1);
    // The new arc was parsed in directly, so the relation is operated to place the label again
    // from the fraction it keeps: 0.25 * 270 = 67.5 degrees.
    DEProcessMessage(label, DE_ID_OPERATE, nullptr);
    const double t = 67.5 * M_PI / 180;
    EXPECT_TRUE(near(anchor(label), {std::cos(t), std::sin(t), 0}));
    // A pick beyond the end stops at the end.
    EXPECT_EQ(drag(label, {s, -s, 5}, {0, 0, -1}), 1);
    const std::vector<double> end = anchor(label);
    // The pick lies at 315 degrees, midway in the gap between the end at 270 and the start at 360.
    // Both are equally near and rounding may decide, so either is accepted.
    EXPECT_TRUE(near(end, {1, 0, 0}) || near(end, {0, -1, 0}));

    // The document keeps the arc's place for an arc, the conic's for a
    // circle; reading the place back puts the label there again.
    EXPECT_EQ(elementNames(label), "label_arc_anchor ");
    const std::string saved = elementText(label, DE_ID_LABEL_ARC_ANCHOR);
    sDEObject* reloaded = labelOf(a);
    EXPECT_EQ(parseValue(reloaded, u16(saved), DE_ID_LABEL_ARC_ANCHOR), 1);
    DEProcessMessage(reloaded, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(anchor(reloaded), end));
    EXPECT_EQ(elementText(reloaded, DE_ID_LABEL_ARC_ANCHOR), saved);
}

TEST_F(CurveLabels, ACircleLabelFollowsThePickAroundTheCircle) {
    sDEObject* c = make(DE_ID_CONIC3);
    // The info record hands out the conic's kernel handle, and the circle is computed straight
    // into it. No relation does this work, so the conic has to be marked defined afterwards.
    DEConic3Info info{};
    DEProcessMessage(c, DE_ID_GET_CONIC3_INFO, &info);
    sMKPoint3* p[3];
    const double at[3][4] = {{2, 0, 0, 1}, {0, 2, 0, 1}, {-2, 0, 0, 1}};
    for (int i = 0; i < 3; ++i) {
        p[i] = MK(mk, MKCreatePoint3)();
        MK(mk, MKSetPointDoubleCoordinates3)(at[i], p[i]);
    }
    ASSERT_GT(MK(mk, MKGetCircleByThreePoints3)(p[0], p[1], p[2], info.conic), 0);
    // These points were only needed to compute the circle of radius 2 around the origin, and the
    // test owns them.
    for (sMKPoint3* q : p) MK(mk, MKDestroyPoint3)(q);
    de::setDefined(c, true);
    sDEObject* label = labelOf(c);
    EXPECT_EQ(drag(label, {0, -2, 5}, {0, 0, -1}), 1);
    EXPECT_TRUE(near(anchor(label), {0, -2, 0}));
    // This ray runs through the centre, where no point of the circle is nearer than another. The
    // drag answers 0 and the label keeps (0, -2, 0), as the reloaded copy shows below.
    EXPECT_EQ(drag(label, {0, 0, 5}, {0, 0, -1}), 0);
    EXPECT_EQ(elementNames(label), "label_anchor ");
    sDEObject* reloaded = labelOf(c);
    EXPECT_EQ(parseValue(reloaded, u16(elementText(label, DE_ID_LABEL_ANCHOR)), DE_ID_LABEL_ANCHOR), 1);
    DEProcessMessage(reloaded, DE_ID_OPERATE, nullptr);
    EXPECT_TRUE(near(anchor(reloaded), {0, -2, 0}));
}

// The label relation hides the label of an object that becomes undefined
// and shows it again where the object is when it comes back.
TEST_F(CurveLabels, TheLabelOfAnUndefinedObjectIsHidden) {
    // The label is placed at x = 0.5 first, so that the last check can tell a kept place from a
    // default one.
    sDEObject* l = line({0, 0, 0}, {1, 0, 0});
    sDEObject* relation = labelOf(l);
    sDEObject* label = DEGetAttributeElement(relation, DE_ID_OUT_LABEL, 0);
    EXPECT_EQ(drag(relation, {0.5, 5, 0}, {0, -1, 0}), 1);
    EXPECT_TRUE(de::isDefined(label));
    de::setDefined(l, false);
    // Operating with an undefined input answers 0 and makes the output label undefined; the place
    // of the label has to survive this.
    EXPECT_EQ(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
    EXPECT_FALSE(de::isDefined(label));
    de::setDefined(l, true);
    EXPECT_GE(DEProcessMessage(relation, DE_ID_OPERATE, nullptr), 0);
    EXPECT_TRUE(de::isDefined(label));
    EXPECT_TRUE(near(anchor(relation), {0.5, 0, 0}));
}

}  // namespace

}  // namespace curvelabels_test
