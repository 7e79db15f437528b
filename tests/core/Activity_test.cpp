// Activity of primitives and relations, and the out-of-date flags on chains.
#include "Activity.h"

#include <algorithm>

#include "Links.h"
#include "ObjectTesting.h"

namespace activity_test {

using namespace ovxtest;

namespace {

using ActivityTest = ObjectTest;

bool active(sDEObject* o) {
    return DECheckObjectStateBits(o, DE_STATE_ACTIVE, DE_STATE_ACTIVE) == 1;
}
bool flagged(sDEObject* o) {
    return de::fromHandle(o)->outOfDate != 0;
}
void setInactivable(sDEObject* o) {
    DESetObjectStateBits(o, DE_STATE_INACTIVABLE, DE_STATE_INACTIVABLE);
}

TEST_F(ActivityTest, AnObjectThatIsNotInactivableBecomesActive) {
    sDEObject* o = make();
    journal().clear();
    EXPECT_EQ(DEUpdatePrimitiveActivity(o), 1);
    EXPECT_TRUE(active(o));
    EXPECT_EQ(messageIds(journal()), std::vector<int>{de::kNotifyActivityChanged});
    EXPECT_EQ(DEUpdatePrimitiveActivity(o), 0);
    EXPECT_EQ(DEUpdateRelationActivity(o), 0);
    EXPECT_EQ(DEUpdatePrimitiveActivity(nullptr), -1);
    EXPECT_EQ(DEUpdateRelationActivity(nullptr), -1);
}

TEST_F(ActivityTest, AnInputLosesItsActivityWithItsLastActiveConsumer) {
    sDEObject* point = make();
    sDEObject* y1 = make();
    sDEObject* y2 = make();
    sDEObject* r1 = make(kRelation);
    sDEObject* r2 = make(kRelation);
    for (sDEObject* o : {point, y1, y2, r1, r2}) setInactivable(o);
    DESetAttribute(r1, kIn, 1, &point);
    DESetAttribute(r1, kOut, 1, &y1);
    DESetAttribute(r2, kIn, 1, &point);
    DESetAttribute(r2, kOut, 1, &y2);
    DEProcessTasks(0);
    EXPECT_FALSE(active(point));

    // y1 shown: r1 follows through its output link, then the point.
    de::fromHandle(y1)->state &= ~DE_STATE_INACTIVABLE;
    EXPECT_EQ(DEUpdatePrimitiveActivity(y1), 1);
    EXPECT_EQ(DEProcessTasks(0), 2);  // r1's activity update, then its operate
    EXPECT_TRUE(active(r1));
    EXPECT_FALSE(active(r2));
    // An activation does not reach the inputs by itself.
    EXPECT_FALSE(active(point));
    EXPECT_EQ(DEUpdatePrimitiveActivity(point), 1);
    EXPECT_TRUE(active(point));

    // y1 hidden again: r1's relation update makes the point inactive at once.
    de::fromHandle(y1)->state = (de::fromHandle(y1)->state & ~DE_STATE_ACTIVE) | DE_STATE_INACTIVABLE;
    journal().clear();
    EXPECT_EQ(DEUpdateRelationActivity(r1), 1);
    EXPECT_FALSE(active(r1));
    EXPECT_FALSE(active(point));
    EXPECT_EQ(messageIds(journal()),
              (std::vector<int>{de::kNotifyActivityChanged, de::kNotifyActivityChanged}));
    EXPECT_EQ(DEOperateScheduled(r1), 1);
    // The inactive relation's operate is consumed, counted, and sends nothing.
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), 1);
    EXPECT_TRUE(journal().empty());
}

TEST_F(ActivityTest, AnInactivableRelationWithAnActiveOutputBecomesActiveAndOperates) {
    sDEObject* y = make();
    sDEObject* r = make(kRelation);
    setInactivable(r);
    DESetAttribute(r, kOut, 1, &y);
    DEProcessTasks(0);
    EXPECT_TRUE(active(y));  // not inactivable: made active by the link update
    EXPECT_TRUE(active(r));
    de::fromHandle(r)->state &= ~DE_STATE_ACTIVE;
    EXPECT_EQ(DEUpdateRelationActivity(r), 1);
    EXPECT_TRUE(active(r));
    EXPECT_EQ(DEOperateScheduled(r), 1);
    journal().clear();
    DEProcessTasks(0);
    EXPECT_EQ(messageIds(journal()), std::vector<int>{de::kOperate});
}

// A relation r with two inputs (lower address first). One object answering
// notify_activity_changed destroys another (or itself) in the middle of an
// activity update: the relation update of r as it goes inactive, which then
// updates its inputs, or the link update that gives the active r its inputs.
// Nothing touches the destroyed object afterwards; r, when it survives, has
// its operate queued.
TEST_F(ActivityTest, AHandlerMayDestroyObjectsWhoseActivityIsBeingUpdated) {
    enum Update { kRelationUpdate, kLinkUpdate };
    enum Role { kR, kFirst, kSecond };
    struct Case {
        Update update;
        Role listener;
        Role victim;
    };
    const Case cases[] = {
        {kRelationUpdate, kR, kR},         {kRelationUpdate, kFirst, kSecond}, {kRelationUpdate, kFirst, kR},
        {kRelationUpdate, kFirst, kFirst}, {kLinkUpdate, kFirst, kSecond},     {kLinkUpdate, kFirst, kR},
        {kLinkUpdate, kFirst, kFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "update " << c.update << ", " << c.listener << " destroys " << c.victim);
        sDEObject* r = make(kRelation);
        std::vector<sDEObject*> inputs{make(), make()};
        std::sort(inputs.begin(), inputs.end(), std::less<sDEObject*>());
        for (sDEObject* input : inputs) setInactivable(input);
        sDEObject* roles[] = {r, inputs[0], inputs[1]};
        if (c.update == kRelationUpdate) {
            setInactivable(r);
            DESetAttribute(r, kIn, 2, inputs.data());
            DEProcessTasks(0);
            for (sDEObject* o : roles) de::fromHandle(o)->state |= DE_STATE_ACTIVE;
        } else {
            DESetObjectStateBits(r, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
        }
        sDEObject* listener = roles[c.listener];
        sDEObject* victim = roles[c.victim];
        bool fired = false;
        onMessage() = [&](const Message& m) {
            if (fired || m.object != listener || m.message != de::kNotifyActivityChanged) return;
            fired = true;
            DEDestroyObject(victim);
        };
        if (c.update == kRelationUpdate) {
            EXPECT_EQ(DEUpdateRelationActivity(r), 1);
        } else {
            DESetAttribute(r, kIn, 2, inputs.data());
            DEProcessTasks(0);
        }
        onMessage() = nullptr;
        EXPECT_TRUE(fired);
        EXPECT_EQ(liveObjects().count(victim), 0u);
        if (victim != r) {
            if (c.update == kRelationUpdate) {
                EXPECT_EQ(DEOperateScheduled(r), 1);
            }
            EXPECT_EQ(DEGetAttributeElement(r, kIn, c.victim == kFirst ? 0 : 1), nullptr);
            DEDestroyObject(r);
        }
        for (sDEObject* input : inputs) {
            if (input != victim) DEDestroyObject(input);
        }
        DEProcessTasks(0);
    }
}

// a -> A -> b -> B -> c -> C -> d
class ChainTest : public ActivityTest {
protected:
    void SetUp() override {
        ActivityTest::SetUp();
        a = make();
        b = make();
        c = make();
        d = make();
        A = relation({a}, {b});
        B = relation({b}, {c});
        C = relation({c}, {d});
    }
    sDEObject *a, *b, *c, *d, *A, *B, *C;
};

TEST_F(ChainTest, OutputsOfAnOperatedRelationAreUpToDateAndWhatFollowsIsFlagged) {
    EXPECT_EQ(DEUpdateRelationOutputSynchronized(A), 1);
    EXPECT_FALSE(flagged(b));
    EXPECT_TRUE(flagged(c));
    EXPECT_TRUE(flagged(d));
    EXPECT_EQ(DECheckRelationInputSynchronized(B), 1);
    EXPECT_EQ(DECheckRelationInputSynchronized(C), 0);
    EXPECT_EQ(DECheckPrimitiveSynchronized(a, 0), 1);
    EXPECT_EQ(DECheckPrimitiveSynchronized(a, 1), 0);
    EXPECT_EQ(DECheckPrimitiveSynchronized(c, 0), 0);

    // C's operate is dropped (not counted) while c is out of date.
    journal().clear();
    DEScheduleOperate(C);
    EXPECT_EQ(DEProcessTasks(0), 0);
    EXPECT_TRUE(journal().empty());

    // Once B has operated and notified c, C operates.
    onOperate() = [this](sDEObject* r) {
        if (r == B) DENotifyObservers(c, 1);
    };
    DEScheduleOperate(B);
    EXPECT_EQ(DEProcessTasks(0), 2);
    std::vector<sDEObject*> operated;
    for (const Message& m : journal())
        if (m.message == de::kOperate) operated.push_back(m.object);
    EXPECT_EQ(operated, (std::vector<sDEObject*>{B, C}));
    EXPECT_EQ(DECheckPrimitiveSynchronized(a, 1), 1);
    EXPECT_EQ(DECheckPrimitiveSynchronized(nullptr, 1), -1);
    EXPECT_EQ(DECheckRelationInputSynchronized(nullptr), -1);
    EXPECT_EQ(DEUpdateRelationOutputSynchronized(nullptr), -1);
}

// C waits exactly while c is flagged, whatever else is flagged, made up to
// date or destroyed meanwhile, flagged or not.
TEST_F(ChainTest, ARelationWaitsWhileAnInputIsFlaggedWhateverElseChanges) {
    const auto waits = [this] { return DECheckRelationInputSynchronized(C) == 0; };
    EXPECT_FALSE(waits());
    DEUpdateRelationOutputSynchronized(A);
    EXPECT_TRUE(waits());
    // Flags set again over flags already set.
    DEUpdateRelationOutputSynchronized(A);
    EXPECT_TRUE(waits());
    // C's output, flagged and without observers, made up to date twice.
    DEUpdateRelationOutputSynchronized(C);
    EXPECT_FALSE(flagged(d));
    DEUpdateRelationOutputSynchronized(C);
    EXPECT_TRUE(waits());
    // d flagged again, then destroyed flagged; a destroyed never flagged.
    DEUpdateRelationOutputSynchronized(B);
    EXPECT_FALSE(waits());
    DEUpdateRelationOutputSynchronized(A);
    EXPECT_TRUE(flagged(d));
    DEDestroyObject(d);
    EXPECT_TRUE(waits());
    DEDestroyObject(a);
    EXPECT_TRUE(waits());
    DEUpdateRelationOutputSynchronized(B);
    EXPECT_FALSE(waits());
}

TEST_F(ChainTest, ADraggedPointRecomputesTheChainOnceInOrder) {
    onOperate() = [](sDEObject* r) {
        sDEObject* output = DEGetAttributeElement(r, kOut, 0);
        DESetObjectStateBits(output, DE_STATE_DEFINED, DE_STATE_DEFINED);
        DENotifyObservers(output, 1);
    };
    journal().clear();
    DENotifyObservers(a, 1);
    EXPECT_EQ(DEProcessTasks(0), 3);
    EXPECT_EQ(messageIds(journal()), (std::vector<int>{de::kOperate, de::kOperate, de::kOperate}));
    EXPECT_EQ(journal()[0].object, A);
    EXPECT_EQ(journal()[2].object, C);
    for (sDEObject* o : {b, c, d}) EXPECT_FALSE(flagged(o));
    EXPECT_EQ(DECheckObjectStateBits(d, DE_STATE_DEFINED, DE_STATE_DEFINED), 1);
}

// After a flagging, B's outputs are all flagged; each row then gives B an
// output that is not (another relation that also controls c brings it up to
// date, B gains a new output, or c's links move to a new object). The next
// flagging from a must reach it.
TEST_F(ChainTest, AFlaggingReachesAnOutputThatStoppedBeingFlagged) {
    enum Change { kOtherControllerSynchronizes, kNewOutput, kLinksRedirected };
    for (Change change : {kOtherControllerSynchronizes, kNewOutput, kLinksRedirected}) {
        SCOPED_TRACE(change);
        sDEObject* e = make();
        sDEObject* other = make(kRelation);
        de::addLink(de::fromHandle(other), de::fromHandle(c), DE_EVENT_CONTROLLED_OUTPUT, DE_ACTION_NONE);
        DEUpdateRelationOutputSynchronized(A);
        ASSERT_TRUE(flagged(c));
        sDEObject* unflagged = c;
        switch (change) {
            case kOtherControllerSynchronizes:
                DEUpdateRelationOutputSynchronized(other);
                break;
            case kNewOutput:
                de::addLink(de::fromHandle(B), de::fromHandle(e), DE_EVENT_CONTROLLED_OUTPUT, DE_ACTION_NONE);
                unflagged = e;
                break;
            case kLinksRedirected:
                DERedirectAllLinks(c, e);
                unflagged = e;
                break;
        }
        ASSERT_FALSE(flagged(unflagged));
        DEUpdateRelationOutputSynchronized(A);
        EXPECT_TRUE(flagged(unflagged));
        EXPECT_EQ(DECheckPrimitiveSynchronized(unflagged, 0), 0);
        // Back to the chain as it was.
        if (change == kLinksRedirected) DERedirectAllLinks(e, c);
        de::removeSubjectLinks(de::fromHandle(other));
        de::fromHandle(B)->subjectLinks.erase(de::LinkInfo(de::fromHandle(e), DE_EVENT_CONTROLLED_OUTPUT, 0));
        de::fromHandle(e)->observerLinks.erase(de::LinkInfo(de::fromHandle(B), DE_EVENT_CONTROLLED_OUTPUT, 0));
        DEDestroyObject(other);
        DEDestroyObject(e);
        DEUpdateRelationOutputSynchronized(C);
        DEUpdateRelationOutputSynchronized(B);
        DEUpdateRelationOutputSynchronized(A);
    }
}

TEST_F(ChainTest, ALongChainIsFlaggedWithoutDeepRecursion) {
    // 100,000 relations: a recursive walk would exhaust the stack.
    std::vector<sDEObject*> values{make()};
    std::vector<sDEObject*> relations;
    for (int i = 0; i < 100000; ++i) {
        sDEObject* r = make(kRelation);
        sDEObject* out = make();
        de::addLink(de::fromHandle(r), de::fromHandle(values.back()), 1, 2);
        de::addLink(de::fromHandle(r), de::fromHandle(out), 3, 0);
        relations.push_back(r);
        values.push_back(out);
    }
    DEUpdateRelationOutputSynchronized(relations.front());
    EXPECT_TRUE(flagged(values.back()));
    EXPECT_EQ(DECheckPrimitiveSynchronized(values.front(), 1), 0);
}

}  // namespace

}  // namespace activity_test
