// Construction replay of a document: numbering in construction order, the
// moves between steps, the drawing filter, labels, cutting the figure after
// a step, and what ends a replay.
#include <gtest/gtest.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <vector>

#include "PointerScene.h"

namespace documentreplay_test {

namespace {

// A label of object (showing target when given), with its relation.
sDEObject* labelOf(sDEObject* document, sDEObject* object, sDEObject* target = nullptr) {
    // The relation comes first and the label last, and all attributes are set before
    // DE_ID_CREATE_LINKS is sent, since the links join the objects that the attributes name. A
    // caller holds just the label and gets the relation back with DEGetControllingRelation.
    sDEObject* relation = DECreateObject(DE_ID_LABEL_RELATION, document, nullptr);
    sDEObject* label = DECreateObject(DE_ID_GLABEL, document, nullptr);
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &object);
    if (target != nullptr) DESetAttribute(relation, DE_ID_IN_TARGET, 1, &target);
    DESetAttribute(relation, DE_ID_OUT_LABEL, 1, &label);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    return label;
}

// A kind of length measure that links its object and its real whatever the
// geometry module's measure does.
constexpr int kLengthStandInClass = 9430;

int lengthStandInProc(sDEObject* object, int message, void* argument) {
    if (message == DE_ID_QUERY_ACCEPT_ATTRIBUTE) return 1;
    if (message == DE_ID_CREATE_LINKS) {
        // The output link is what lets DEGetControllingRelation find this relation from the real.
        // The label test asserts exactly that before it relies on the measure.
        DELinkInputAttribute(object, DE_ID_IN_OBJECT);
        DELinkOutputAttribute(object, DE_ID_OUT_REAL);
        return 1;
    }
    return DEGetClassMessageProc(DE_ID_LENGTH_OF_OBJECT3)(object, message, argument);
}

sDEObject* lengthOf(sDEObject* document, sDEObject* object) {
    if (DEGetClassMessageProc(kLengthStandInClass) == nullptr)
        DERegisterClass(kLengthStandInClass, DE_ID_LENGTH_OF_OBJECT3, 0, &lengthStandInProc);
    sDEObject* relation = DECreateObject(kLengthStandInClass, document, nullptr);
    sDEObject* real = DECreateObject(DE_ID_REAL, document, nullptr);
    DESetAttribute(relation, DE_ID_IN_OBJECT, 1, &object);
    DESetAttribute(relation, DE_ID_OUT_REAL, 1, &real);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    return real;
}

// Drives a replay through messages to the document. The object fields stay null until buildFigure
// or the test itself fills them.
class DocumentReplayTest : public iftest::PointerSceneTest {
protected:
    // Three free points, the last two joined by a segment.
    void buildFigure() {
        a = freePoint(-3, 0, 0);
        b = freePoint(0, 0, 0);
        c = freePoint(3, 0, 0);
        segment = iftest::segmentThrough(document, b, c);
        settle();
    }
    int enter() { return DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_ENTER, nullptr); }
    // The record starts with values that an idle or freshly entered replay does not have, so a
    // handler that answers 1 without writing the fields fails the checks.
    DEReplayConstructionInfo info() {
        DEReplayConstructionInfo result{true, -1, -1, true};
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_REPLAY_CONSTRUCTION_INFO, &result), 1);
        return result;
    }
    // Actions are 0 first, 1 previous, 2 next, 3 last, 4 go to index, 5 cycling on and 6 cycling
    // off; index matters for 4. The answer is 1 when something changed, 0 when nothing did and -1
    // when the request is refused.
    int act(int action, int index = 0) {
        DEReplayConstructionActionInfo record{action, index};
        return DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION, &record);
    }
    // Answers 1 for an object to draw, 0 for one held back by the current step and -1 for null.
    int drawn(sDEObject* object) {
        return DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_RENDERING_OBJECT_FILTER, object);
    }
    // The callback does nothing because the number wanted is the return value of the enumeration.
    int count(int classId) {
        DEObjectEnumerator none{[](void*, void*) {}, nullptr};
        return DEGetMembersMatchingClass(document, classId, &none);
    }

    sDEObject* a = nullptr;
    sDEObject* b = nullptr;
    sDEObject* c = nullptr;
    sDEObject* segment = nullptr;
};

TEST_F(DocumentReplayTest, EnteringNumbersTheDrawnObjectsAfterWhatTheyAreBuiltFrom) {
    buildFigure();
    const DEReplayConstructionInfo before = info();
    EXPECT_FALSE(before.active);
    EXPECT_EQ(before.size, 0);
    EXPECT_EQ(drawn(a), 1);  // not replaying: everything is drawn
    const int notices = iftest::windowLog().replayNotices;

    ASSERT_EQ(enter(), 1);
    EXPECT_EQ(iftest::windowLog().replayNotices, notices + 1);
    const DEReplayConstructionInfo replay = info();
    EXPECT_TRUE(replay.active);
    EXPECT_EQ(replay.size, 5);  // four drawn objects and step 0
    EXPECT_EQ(replay.index, 0);
    EXPECT_FALSE(replay.cycling);
    // The point a was made first and rests on no other drawn object, so it takes the first number.
    // Step 0 comes before it and shows none of the four.
    EXPECT_EQ(DEGetReplayID(a), 1);
    EXPECT_GT(DEGetReplayID(segment), DEGetReplayID(b));
    EXPECT_GT(DEGetReplayID(segment), DEGetReplayID(c));
    // Relations, views and layers take no number and are never held back.
    EXPECT_EQ(DEGetReplayID(DEGetControllingRelation(segment)), 0);
    EXPECT_EQ(drawn(DEGetControllingRelation(segment)), 1);
    EXPECT_EQ(drawn(scene.view), 1);
    EXPECT_EQ(drawn(nullptr), -1);

    // Step k shows the objects numbered up to k.
    for (int step = 0; step < replay.size; ++step) {
        SCOPED_TRACE(step);
        // Entering already stands at step 0, so going there changes nothing and answers 0. The
        // later steps, 1 to 4, are real moves.
        ASSERT_EQ(act(4, step), step == 0 ? 0 : 1);
        for (sDEObject* object : {a, b, c, segment})
            EXPECT_EQ(drawn(object), DEGetReplayID(object) <= step ? 1 : 0);
    }
    // Quitting takes the numbers back as well, so a replay number other than 0 means that the
    // object belongs to a running replay.
    ASSERT_EQ(DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_QUIT, nullptr), 1);
    EXPECT_EQ(info().size, 0);
    for (sDEObject* object : {a, b, c, segment}) EXPECT_EQ(DEGetReplayID(object), 0);
}

TEST_F(DocumentReplayTest, ActionsMoveWithinTheStepsAndRefuseBadRecords) {
    buildFigure();
    EXPECT_EQ(act(2), -1);  // not replaying
    ASSERT_EQ(enter(), 1);
    struct Case {
        int action;
        int index;
        int answer;
        int step;
        bool cycling;
    };
    // The rows run in order on one replay, each starting from the step the row before left, so a
    // row cannot be moved or removed alone. With five steps the last is 4: row "last" goes from 1
    // to 4, "next" then stays there, and "previous" goes to 3.
    const Case cases[] = {
        {1, 0, 0, 0, false},   // previous at step 0
        {0, 0, 0, 0, false},   // first at step 0
        {2, 0, 1, 1, false},   // next
        {4, 9, 0, 1, false},   // a step outside
        {4, -1, 0, 1, false},  // a step outside
        {4, 1, 0, 1, false},   // the current step
        {3, 0, 1, 4, false},   // last
        {2, 0, 0, 4, false},   // next at the last step
        {1, 0, 1, 3, false},   // previous
        {5, 0, 1, 3, true},    // cycling on
        {5, 0, 0, 3, true},    // already on
        {6, 0, 1, 3, false},   // cycling off
        {7, 0, -1, 3, false},  // no such action
        {-1, 0, -1, 3, false},
        {0, 0, 1, 0, false},  // first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << " index " << c.index);
        const int notices = iftest::windowLog().replayNotices;
        EXPECT_EQ(act(c.action, c.index), c.answer);
        // A notice goes with an answer of 1. Refused actions and those without effect leave the
        // count as it was.
        EXPECT_EQ(iftest::windowLog().replayNotices, notices + (c.answer == 1 ? 1 : 0));
        const DEReplayConstructionInfo now = info();
        EXPECT_EQ(now.index, c.step);
        EXPECT_EQ(now.cycling, c.cycling);
    }
    EXPECT_EQ(DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION, nullptr), -1);
}

TEST_F(DocumentReplayTest, TheInputsOfTheObjectThatAppearsFlash) {
    buildFigure();
    ASSERT_EQ(enter(), 1);
    // The segment has number 4, so this goes to step 3, where a free point appears. It has no
    // points to flash, and the set is empty.
    ASSERT_EQ(act(4, DEGetReplayID(segment) - 1), 1);
    EXPECT_TRUE(set(4).empty());
    ASSERT_EQ(act(2), 1);  // the segment appears: its two points flash
    EXPECT_EQ(set(4), (std::set<sDEObject*>{b, c}));
}

TEST_F(DocumentReplayTest, OnlyNamedOrHiddenObjectsDoNotEnterButNotify) {
    a = freePoint(0, 0, 0);
    b = freePoint(1, 0, 0);
    settle();
    // Here a gets an id made from a string and b is not displayed, which leaves no object to
    // number.
    ASSERT_EQ(DEAssignSpecificID(a, DEGetStringIndex(u"replay_named_point", 1)), 1);
    DESetObjectStateBits(b, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);
    const int notices = iftest::windowLog().replayNotices;
    // Entering answers 1 and sends its notice even though no replay starts. Code that needs to
    // know whether a replay runs has to read the active field.
    ASSERT_EQ(enter(), 1);
    EXPECT_EQ(iftest::windowLog().replayNotices, notices + 1);
    EXPECT_FALSE(info().active);
    EXPECT_EQ(info().size, 0);
    // Outside a replay the filter lets an object through even when its no-display bit is set; that
    // bit is not the filter's concern.
    EXPECT_EQ(drawn(b), 1);
}

TEST_F(DocumentReplayTest, APointsLabelComesWithItAndAMeasuresLabelOnItsOwnStep) {
    a = freePoint(0, 0, 0);
    b = freePoint(2, 0, 0);
    segment = iftest::segmentThrough(document, a, b);
    sDEObject* name = labelOf(document, a);
    sDEObject* measure = lengthOf(document, segment);
    ASSERT_GT(DEIsA(DEGetControllingRelation(measure), DE_ID_LENGTH_OF_OBJECT3), 0);
    sDEObject* length = labelOf(document, segment, measure);
    ASSERT_EQ(DEGetAttributeElement(DEGetControllingRelation(length), DE_ID_IN_TARGET, 0), measure);
    settle();
    ASSERT_EQ(enter(), 1);
    EXPECT_EQ(info().size, 5);  // two points, the segment, the length's label
    // The name label shares the number of its point and so adds no step of its own, which is why
    // the size above is 5 and not 6.
    EXPECT_EQ(DEGetReplayID(name), DEGetReplayID(a));
    EXPECT_GT(DEGetReplayID(length), DEGetReplayID(segment));
    ASSERT_EQ(act(4, DEGetReplayID(a)), 1);
    EXPECT_EQ(drawn(name), 1);
    ASSERT_EQ(act(4, DEGetReplayID(segment)), 1);
    EXPECT_EQ(drawn(length), 0);
}

TEST_F(DocumentReplayTest, TruncatingDeletesTheLaterStepsInOneUndoStep) {
    struct Case {
        int step;
        int pointsLeft;
        int segmentsLeft;
    };
    // Undo brings the figure back for the next case.
    buildFigure();
    // Step 2 keeps two points and loses the third point and the segment, step 0 empties the
    // figure, and step 4 is the last, so nothing is cut. The loop variable hides the fixture's
    // point c.
    for (const Case& c : {Case{2, 2, 0}, Case{0, 0, 0}, Case{4, 3, 1}}) {
        SCOPED_TRACE(c.step);
        // Taken before entering, so the later comparison also shows that entering and moving
        // record no undo step.
        const int steps = undoSteps();
        ASSERT_EQ(enter(), 1);
        // The answer is not checked because it differs by case: going to step 0 changes nothing
        // and gives 0.
        act(4, c.step);
        const int notices = iftest::windowLog().replayNotices;
        // Cutting answers 1, ends the replay and sends one notice even at the last step, where no
        // object is deleted.
        ASSERT_EQ(DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_TRUNCATE_FROM_INDEX, nullptr), 1);
        EXPECT_EQ(iftest::windowLog().replayNotices, notices + 1);
        EXPECT_FALSE(info().active);
        EXPECT_EQ(count(DE_ID_POINT3), c.pointsLeft);
        EXPECT_EQ(count(DE_ID_SUBLINE3), c.segmentsLeft);
        const bool deleted = c.step < 4;
        EXPECT_EQ(undoSteps(), steps + (deleted ? 1 : 0));
        if (deleted) {
            DEOperateDocumentStackInfo undo{1, 1};
            ASSERT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 1);
            EXPECT_EQ(count(DE_ID_POINT3), 3);
            EXPECT_EQ(count(DE_ID_SUBLINE3), 1);
        }
        // Not replaying: nothing to cut.
        EXPECT_EQ(DEProcessMessage(document, DE_ID_REPLAY_CONSTRUCTION_TRUNCATE_FROM_INDEX, nullptr), 0);
    }
}

TEST_F(DocumentReplayTest, AnotherToolUndoAndRemovingAnEntryEndTheReplay) {
    buildFigure();
    ASSERT_EQ(enter(), 1);
    DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, arrow);
    EXPECT_TRUE(info().active);  // the arrow tool keeps it
    sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
    DEProcessMessage(document, DE_ID_NOTIFY_TOOL_ACTIVATED, tool);
    EXPECT_FALSE(info().active);

    // A step to undo: the figure moved.
    ASSERT_EQ(enter(), 1);
    sDEObject* extra = freePoint(5, 5, 0);
    settle();
    DEOperateDocumentStackInfo undo{1, 1};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_OPERATE_DOCUMENT_STACK, &undo), 1);
    EXPECT_FALSE(info().active);
    (void)extra;

    ASSERT_EQ(enter(), 1);
    ASSERT_TRUE(info().active);
    // The segment is one of the numbered objects. Destroying it ends the whole replay, and the
    // remaining objects lose their numbers too, as the check on a shows.
    DEDestroyObject(segment);
    EXPECT_FALSE(info().active);
    EXPECT_EQ(DEGetReplayID(a), 0);
}

TEST_F(DocumentReplayTest, ALongChainOfConstructionsIsNumberedWithoutDeepRecursion) {
    // Every point the middle of the two before it: each number needs the
    // whole chain before it.
    constexpr int kChain = 100000;
    std::vector<sDEObject*> points{freePoint(0, 0, 0), freePoint(1, 0, 0)};
    for (int i = 2; i < kChain; ++i) {
        sDEObject* relation = DECreateObject(DE_ID_POINT_MIDDLE_OF_TWO_POINTS3, document, nullptr);
        sDEObject* middle = DECreateObject(DE_ID_POINT3, document, nullptr);
        // Takes the two newest points: point 2 is the middle of points 0 and 1, point 3 that of
        // points 1 and 2. Each point thus depends on all before it, which allows a single valid
        // order.
        sDEObject* ends[2] = {points[points.size() - 2], points.back()};
        DESetAttribute(relation, DE_ID_IN_POINTS, 2, ends);
        DESetAttribute(relation, DE_ID_OUT_POINT, 1, &middle);
        DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
        points.push_back(middle);
    }
    // The last point is taken first: numbering it walks the whole chain.
    for (auto point = points.rbegin(); point != points.rend(); ++point) DEAssignID(*point);
    // Has to follow the loop above, which gives the points their ids in reverse order first.
    DEAssignIDToMembers(document);
    ASSERT_EQ(enter(), 1);
    EXPECT_EQ(info().size, kChain + 1);
    // The last point rests on the 99999 others, so its number can be no lower than 100000. The
    // size is one more because of step 0.
    EXPECT_EQ(DEGetReplayID(points.back()), kChain);
}

}  // namespace

}  // namespace documentreplay_test
