// Document animation: the animation state and its notices, one step of the
// animated points (held while the figure waits for recomputation), and the
// animation settings of the selected point.
#include <gtest/gtest.h>
#include <ovxbase/DEAnimationData.h>
#include <ovxgeometry3/Geometry3Ids.h>

#include <vector>

#include "PointerScene.h"

namespace documentanimation_test {

namespace {

class DocumentAnimationTest : public iftest::PointerSceneTest {
protected:
    // A segment along the x axis from -4 to 4 and a point on it at the origin,
    // made by a click with a tool making points on lines.
    void buildPointOnSegment() {
        ends[0] = freePoint(-4, 0, 0);
        ends[1] = freePoint(4, 0, 0);
        segment = iftest::segmentThrough(document, ends[0], ends[1]);
        settle();
        sDEObject* tool = DECreateObject(DE_ID_CONSTRUCTION_TOOL, document, nullptr);
        ASSERT_NE(DECreateObject(DE_ID_FREE_POINT_ON_LINE3, tool, nullptr), nullptr);
        state->activeTool = tool;
        ASSERT_EQ(send(DE_EVENT_CLICK, 0, 0), 2);
        state->activeTool = arrow;
        settle();
        const std::vector<sDEObject*> relations = membersOf(document, DE_ID_FREE_POINT_ON_LINE3);
        ASSERT_EQ(relations.size(), 1u);
        point = DEGetAttributeElement(relations[0], DE_ID_OUT_POINT, 0);
        ASSERT_NE(point, nullptr);
    }
    int animationState() {
        DEDocumentAnimationDataInfo info{-1};
        EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_ANIMATION_DATA, &info), 1);
        return info.state;
    }
    int setAnimationState(int value) {
        DEDocumentAnimationDataInfo info{value};
        return DEProcessMessage(document, DE_ID_SET_DOCUMENT_ANIMATION_DATA, &info);
    }
    int step() { return DEProcessMessage(document, DE_ID_PERFORM_ANIMATION, nullptr); }
    static int notices() { return iftest::windowLog().animationNotices; }

    sDEObject* ends[2] = {nullptr, nullptr};
    sDEObject* segment = nullptr;
    sDEObject* point = nullptr;
};

TEST_F(DocumentAnimationTest, TheStateChangesOnlyToAnotherValidState) {
    EXPECT_EQ(animationState(), 0);
    EXPECT_EQ(setAnimationState(0), 0);
    EXPECT_EQ(notices(), 0);
    EXPECT_EQ(setAnimationState(3), -1);
    EXPECT_EQ(setAnimationState(-1), -1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_DOCUMENT_ANIMATION_DATA, nullptr), -1);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_DOCUMENT_ANIMATION_DATA, nullptr), -1);
    EXPECT_EQ(setAnimationState(1), 1);
    EXPECT_EQ(notices(), 1);
    EXPECT_EQ(setAnimationState(1), 0);
    EXPECT_EQ(notices(), 1);
    // A re-activated document initialises its points again.
    EXPECT_EQ(setAnimationState(2), 1);
    DEProcessMessage(document, DE_ID_NOTIFY_DOCUMENT_ACTIVATED, nullptr);
    EXPECT_EQ(animationState(), 1);
}

TEST_F(DocumentAnimationTest, AStoppedDocumentDoesNotStepAndAStartedOneRunsAfterOneStep) {
    buildPointOnSegment();
    const std::uint64_t events = state->eventCount;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(state->eventCount, events);
    EXPECT_EQ(animationState(), 0);
    EXPECT_EQ(notices(), 0);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SUPPORT_ANIMATION, nullptr), 1);

    // No point is animated: the step moves nothing but the state runs.
    ASSERT_EQ(setAnimationState(1), 1);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(animationState(), 2);
    EXPECT_EQ(notices(), 2);
    EXPECT_EQ(state->eventCount, events + 1);
}

TEST_F(DocumentAnimationTest, TheSelectedPointsSettingsAreReadAndWritten) {
    buildPointOnSegment();
    DEAnimationDataInfo data{true, 7.5, 1, true, 3.0, true};
    const DEAnimationDataInfo untouched = data;
    auto same = [](const DEAnimationDataInfo& x, const DEAnimationDataInfo& y) {
        return x.animated == y.animated && x.speed == y.speed && x.speedUnit == y.speedUnit &&
               x.reverse == y.reverse && x.lastStepTime == y.lastStepTime && x.restart == y.restart;
    };
    // Nothing, two points, or a point that cannot move: 0.
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_ANIMATION_DATA, &data), 0);
    select({point, ends[0]});
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_ANIMATION_DATA, &data), 0);
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_SELECTION_ANIMATION_DATA, &data), 0);
    select({ends[0]});
    EXPECT_EQ(DEProcessMessage(document, DE_ID_SET_SELECTION_ANIMATION_DATA, &data), 0);
    EXPECT_TRUE(membersOf(ends[0], DE_ID_ANIMATION_DATA).empty());

    // A point on a segment never animated: 1, the record untouched.
    select({point});
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_ANIMATION_DATA, &data), 1);
    EXPECT_TRUE(same(data, untouched));
    EXPECT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_ANIMATION_DATA, nullptr), -1);

    ASSERT_EQ(setAnimationState(2), 1);
    DEAnimationDataInfo set{true, 2.0, 0, false, 0.0, false};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_SET_SELECTION_ANIMATION_DATA, &set), 1);
    EXPECT_EQ(animationState(), 1);  // the points start again
    EXPECT_EQ(notices(), 2);
    const std::vector<sDEObject*> members = membersOf(point, DE_ID_ANIMATION_DATA);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_LT(DEGetID(members[0]), 0);
    EXPECT_EQ(DECheckObjectStateBits(members[0], DE_STATE_DEFINED | DE_STATE_NO_SERIALIZE, DE_STATE_DEFINED), 1);
    DEAnimationDataInfo read{};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_GET_SELECTION_ANIMATION_DATA, &read), 2);
    EXPECT_TRUE(read.animated);
    EXPECT_EQ(read.speed, 2.0);
    // A second set changes the same member.
    set.speed = 3.0;
    ASSERT_EQ(DEProcessMessage(document, DE_ID_SET_SELECTION_ANIMATION_DATA, &set), 1);
    EXPECT_EQ(membersOf(point, DE_ID_ANIMATION_DATA).size(), 1u);
}

TEST_F(DocumentAnimationTest, AnAnimatedPointMovesAlongItsSegmentUnlessTheFigureWaits) {
    buildPointOnSegment();
    select({point});
    DEAnimationDataInfo set{true, 2.0, 0, false, 0.0, false};
    ASSERT_EQ(DEProcessMessage(document, DE_ID_SET_SELECTION_ANIMATION_DATA, &set), 1);
    ASSERT_EQ(setAnimationState(1), 1);
    step();  // records the time only
    ASSERT_EQ(animationState(), 2);
    DEProcessTasks(0);
    // Half a second has gone by since the last step.
    sDEObject* member = membersOf(point, DE_ID_ANIMATION_DATA).at(0);
    DEAnimationDataInfo data{};
    ASSERT_EQ(DEProcessMessage(member, DE_ID_GET_ANIMATION_DATA, &data), 1);
    data.lastStepTime -= 500;
    ASSERT_EQ(DEProcessMessage(member, DE_ID_SET_ANIMATION_DATA, &data), 1);

    // The figure waits for recomputation: no step.
    DEUpdateRelationOutputSynchronized(DEGetControllingRelation(ends[0]));
    ASSERT_EQ(DECheckPrimitiveSynchronized(point, 1), 0);
    const auto before = position(point);
    const std::uint64_t events = state->eventCount;
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(state->eventCount, events);
    DEProcessMessage(document, DE_ID_QUEUE_DOCUMENT_TASKS, nullptr);
    DEProcessTasks(0);
    ASSERT_EQ(DECheckPrimitiveSynchronized(point, 1), 1);

    EXPECT_EQ(step(), 1);
    EXPECT_EQ(state->eventCount, events + 1);
    DEProcessTasks(0);
    const auto after = position(point);
    EXPECT_GT(std::fabs(after[0] - before[0]), 0.1);
    EXPECT_NEAR(after[1], 0, 1e-9);
    EXPECT_NEAR(after[2], 0, 1e-9);
}

}  // namespace

}  // namespace documentanimation_test
