// Object sets, clone tables and cloning.
#include <algorithm>

#include "CloneTable.h"
#include "ObjectSet.h"
#include "ObjectTesting.h"

namespace cloning_test {

using namespace ovxtest;

namespace {

using CloningTest = ObjectTest;

// Class 0 matches every class. Only direct members are given, not the members of members.
std::vector<sDEObject*> members(sDEObject* owner) {
    Collector c;
    DEGetMembersMatchingClass(owner, 0, c.get());
    return c.objects();
}

TEST_F(CloningTest, ObjectSets) {
    sDEObjectSet* set = DECreateObjectSet();
    sDEObject* a = make();
    sDEObject* b = make();
    // b goes in before a on purpose: the listing below must follow the addresses, not the order of
    // insertion.
    EXPECT_EQ(DEInsertObjectInSet(set, b), 1);
    EXPECT_EQ(DEInsertObjectInSet(set, a), 1);
    EXPECT_EQ(DEInsertObjectInSet(set, a), 0);
    EXPECT_EQ(DEIsObjectInSet(set, a), 1);
    Collector all;
    EXPECT_EQ(DEGetObjectsInSet(set, all.get()), 2);
    // std::less gives a total order even for pointers to unrelated objects, which the plain <
    // operator does not promise.
    EXPECT_EQ(all.objects(), (std::less<sDEObject*>()(a, b) ? std::vector<sDEObject*>{a, b}
                                                            : std::vector<sDEObject*>{b, a}));
    EXPECT_EQ(DERemoveObjectFromSet(set, a), 1);
    EXPECT_EQ(DERemoveObjectFromSet(set, a), 0);
    EXPECT_EQ(DEIsObjectInSet(set, a), 0);
    EXPECT_EQ(DEInsertObjectInSet(nullptr, a), -1);
    EXPECT_EQ(DEInsertObjectInSet(set, nullptr), -1);
    EXPECT_EQ(DERemoveObjectFromSet(set, nullptr), -1);
    EXPECT_EQ(DEIsObjectInSet(nullptr, a), -1);
    EXPECT_EQ(DEGetObjectsInSet(nullptr, all.get()), -1);
    // Sets hold plain handles: destroying an object leaves it in the set.
    DEDestroyObject(b);
    // a was removed above, so the one remaining entry is the handle of the destroyed b. It may be
    // counted, but no longer used as an object.
    EXPECT_EQ(DEGetObjectsInSet(set, all.get()), 1);
    EXPECT_EQ(DEDestroyObjectSet(set), 0);
    EXPECT_EQ(DEDestroyObjectSet(nullptr), -1);
}

TEST_F(CloningTest, CloneTables) {
    sDECloneTable* table = DECreateCloneTable();
    sDEObject* source = make();
    sDEObject* first = make();
    sDEObject* second = make();
    EXPECT_EQ(DEGetClone(table, source), nullptr);
    EXPECT_EQ(DESetClone(table, source, first), 0);
    // A source has at most one clone: the second pair replaces the first, which is why the listing
    // below gives one object and not two.
    EXPECT_EQ(DESetClone(table, source, second), 0);
    EXPECT_EQ(DEGetClone(table, source), second);
    Collector clones;
    EXPECT_EQ(DEGetAllClones(table, clones.get()), 1);
    EXPECT_EQ(clones.objects(), std::vector<sDEObject*>{second});
    EXPECT_EQ(DESetClone(table, source, nullptr), -1);
    EXPECT_EQ(DESetClone(nullptr, source, first), -1);
    // A missing table or source gives null, the same answer as a source without a clone. The
    // functions that return a number use -1 instead.
    EXPECT_EQ(DEGetClone(nullptr, source), nullptr);
    EXPECT_EQ(DEGetClone(table, nullptr), nullptr);
    EXPECT_EQ(DEGetAllClones(table, nullptr), -1);
    EXPECT_EQ(DEGetAllClones(nullptr, clones.get()), -1);
    EXPECT_EQ(DEDestroyCloneTable(table), 0);
    EXPECT_EQ(DEDestroyCloneTable(nullptr), -1);
}

// Sets up a small figure under home, with relation r taking a as input and giving b as output, and
// an empty target to clone into. The set and the table start empty, and each test chooses what
// goes in.
class RelationCloningTest : public CloningTest {
protected:
    void SetUp() override {
        CloningTest::SetUp();
        home = make();
        target = make();
        a = make(kThing, home);
        b = make(kThing, home);
        // Ids belong to an owner's members, so the same numbers can be free or taken under target.
        // The tests on kept ids and on a relation cloned alone rely on these two values.
        DEAssignSpecificID(a, -1);
        DEAssignSpecificID(b, -2);
        r = relation({a}, {b}, home);
        // SELECTED is set so that a test can see it missing from the clone, where only DEFINED is
        // carried over.
        DESetObjectStateBits(a, DE_STATE_DEFINED | DE_STATE_SELECTED, DE_STATE_DEFINED | DE_STATE_SELECTED);
        set = DECreateObjectSet();
        table = DECreateCloneTable();
    }
    void TearDown() override {
        DEDestroyObjectSet(set);
        DEDestroyCloneTable(table);
        CloningTest::TearDown();
    }
    // Gives null until the source has been cloned or paired by hand.
    sDEObject* clone(sDEObject* source) { return DEGetClone(table, source); }
    sDEObject *home, *target, *a, *b, *r;
    sDEObjectSet* set;
    sDECloneTable* table;
};

TEST_F(RelationCloningTest, AttributesPointAtTheClonesOfClonedObjects) {
    for (sDEObject* o : {a, b, r}) DEInsertObjectInSet(set, o);
    journal().clear();
    EXPECT_EQ(DECloneObjects(set, table, target, 0), 0);
    ASSERT_NE(clone(r), nullptr);
    EXPECT_EQ(DEGetOwner(clone(a)), target);
    // Although r refers to a and b, its clone refers to their clones, because both are in the set.
    EXPECT_EQ(DEGetAttributeElement(clone(r), kIn, 0), clone(a));
    EXPECT_EQ(DEGetAttributeElement(clone(r), kOut, 0), clone(b));
    // The clones have no id, so the attributes hold 0 and reach their objects directly.
    EXPECT_EQ(de::fromHandle(clone(r))->attributes[kIn][0].id, 0);
    EXPECT_EQ(de::fromHandle(clone(r))->attributes[kOut][0].id, 0);
    // The link is kept from both sides: the clone of a lists the clone of r as a referrer.
    EXPECT_EQ(de::fromHandle(clone(a))->referrers.count(de::fromHandle(clone(r))), 1u);
    EXPECT_EQ(timesJournalled(Message{clone(a), de::kCopyValue, a}), 1);
    EXPECT_EQ(timesJournalled(Message{clone(r), de::kQueryAcceptAttribute, nullptr}), 0);
    // The root class copied the state.
    EXPECT_EQ(DEGetObjectStateBits(clone(a), 0xFFFFFFFF),
              static_cast<int>(DE_STATE_DEFINED | DE_STATE_NO_DISPLAY | DE_STATE_NO_PICKING));
    EXPECT_EQ(DEGetID(clone(a)), 0);  // ids were not kept

    // Every clone rebuilds its links on the next run.
    for (sDEObject* o : {a, b, r})
        EXPECT_TRUE(de::fromHandle(clone(o))->task(de::kTaskUpdateLinks).pending());
    // Cloning only queues the rebuilding of links. The clone of b knows its controlling relation
    // after this run, and the original b still belongs to r.
    DEProcessTasks(0);
    EXPECT_EQ(DEGetControllingRelation(clone(b)), clone(r));
    EXPECT_EQ(DEGetControllingRelation(b), r);
}

TEST_F(RelationCloningTest, ARelationClonedAloneKeepsItsInputs) {
    // a and b stay out of the set, so the clone of r has no clones to turn to.
    DEInsertObjectInSet(set, r);
    EXPECT_EQ(DECloneObjects(set, table, target, 0), 0);
    // The id -1 is copied from the original attribute, but it names a member of home, not of
    // target.
    EXPECT_EQ(de::fromHandle(clone(r))->attributes[kIn][0].id, -1);
    // The clone is under another owner: its element holds the object itself.
    EXPECT_EQ(DEGetAttributeElement(clone(r), kIn, 0), a);
    // The original a now has a referrer from the copy as well, as it would for any relation that
    // uses it.
    EXPECT_EQ(de::fromHandle(a)->referrers.count(de::fromHandle(clone(r))), 1u);
}

TEST_F(RelationCloningTest, APrefilledPairRedirectsReferencesAndIsNotCloned) {
    sDEObject* given = make(kThing, target);
    // The pair has to be in the table before cloning starts, since that is how the call learns
    // that a already has a counterpart.
    DESetClone(table, a, given);
    for (sDEObject* o : {a, b, r}) DEInsertObjectInSet(set, o);
    journal().clear();
    EXPECT_EQ(DECloneObjects(set, table, target, 0), 0);
    EXPECT_EQ(clone(a), given);
    // The given object keeps its own value: nothing is copied onto it from a.
    EXPECT_EQ(timesJournalled(Message{given, de::kCopyValue, a}), 0);
    EXPECT_EQ(DEGetAttributeElement(clone(r), kIn, 0), given);
    EXPECT_EQ(members(target).size(), 3u);  // given, and the clones of b and r
    // The given object has a new referrer, the clone of r, so its links have to be rebuilt too.
    EXPECT_TRUE(de::fromHandle(given)->task(de::kTaskUpdateLinks).pending());
}

TEST_F(RelationCloningTest, KeptIdsGiveWayToIdsInUse) {
    sDEObject* holder = make(kThing, target);
    // Takes the id that b has under home, so the clone of b meets a conflict and the clone of a
    // does not.
    DEAssignSpecificID(holder, -2);
    DEInsertObjectInSet(set, a);
    DEInsertObjectInSet(set, b);
    // The last argument asks for ids to be kept. The clone of a gets -1, which is free. The clone
    // of b would need -2, which holder has, so it ends up with 0 and holder keeps its id.
    EXPECT_EQ(DECloneObjects(set, table, target, 1), 0);
    EXPECT_EQ(DEGetID(clone(a)), -1);
    EXPECT_EQ(DEGetID(clone(b)), 0);
    EXPECT_EQ(DEGetMemberByID(target, -2), holder);
}

TEST_F(RelationCloningTest, ARefusedCloneFails) {
    DEInsertObjectInSet(set, a);
    // The new owner turns its member down, and the whole call answers -1. The same set and table
    // are used again further down and succeed, so the failure leaves them usable.
    EXPECT_EQ(DECloneObjects(set, table, make(kRefusing), 0), -1);
    EXPECT_EQ(DECloneObjects(nullptr, table, target, 0), -1);
    EXPECT_EQ(DECloneObjects(set, nullptr, target, 0), -1);
    // Without owner nothing refuses.
    EXPECT_EQ(DECloneObjects(set, table, nullptr, 0), 0);
    EXPECT_EQ(DEGetOwner(clone(a)), nullptr);
}

// The structure of the copy does not depend on where objects lie in memory:
// a member whose owner is in the set is cloned with its owner, whichever
// address is lower.
TEST_F(CloningTest, AMemberInTheSetIsClonedWithItsOwner) {
    // The loop runs until the member has been seen both below and above its owner, for at most 64
    // attempts. Swapping roles helps where addresses rise with each allocation: on attempt 0 the
    // owner is the second object and the member lies below it, on attempt 1 the owner is the first
    // and the member lies above.
    bool memberBelow = false, memberAbove = false;
    for (int attempt = 0; attempt < 64 && !(memberBelow && memberAbove); ++attempt) {
        sDEObject* first = make();
        sDEObject* second = make();
        sDEObject* owner = attempt % 2 ? first : second;
        sDEObject* member = attempt % 2 ? second : first;
        DESetOwner(member, owner);
        sDEObject* grandchild = make(kThing, member);
        (std::less<sDEObject*>()(member, owner) ? memberBelow : memberAbove) = true;
        sDEObject* target = make();
        sDEObjectSet* set = DECreateObjectSet();
        sDECloneTable* table = DECreateCloneTable();
        DEInsertObjectInSet(set, owner);
        DEInsertObjectInSet(set, member);
        DEInsertObjectInSet(set, grandchild);
        // A new object may get the address of one destroyed in an earlier attempt, so old entries
        // could be mistaken for messages of this one.
        journal().clear();
        ASSERT_EQ(DECloneObjects(set, table, target, 0), 0);
        sDEObject* ownerClone = DEGetClone(table, owner);
        sDEObject* memberClone = DEGetClone(table, member);
        // Exactly one direct member: had the member or the grandchild been cloned on its own as
        // well, it would stand here beside the owner's clone.
        EXPECT_EQ(members(target), std::vector<sDEObject*>{ownerClone});
        EXPECT_EQ(DEGetOwner(memberClone), ownerClone);
        EXPECT_EQ(DEGetOwner(DEGetClone(table, grandchild)), memberClone);
        // Members receive their values before their owner.
        auto position = [](const Message& m) { return std::find(journal().begin(), journal().end(), m); };
        // Both positions are iterators into the same journal, so the smaller one is the earlier
        // message.
        EXPECT_LT(position(Message{memberClone, de::kCopyValue, member}),
                  position(Message{ownerClone, de::kCopyValue, owner}));
        DEDestroyObjectSet(set);
        DEDestroyCloneTable(table);
        DEDestroyObject(owner);
        DEDestroyObject(target);
    }
    EXPECT_TRUE(memberBelow && memberAbove);
}

// Cloning an object under one of its own members ends: the new clone, which
// appears among the members being cloned, is not cloned again.
TEST_F(CloningTest, CloningIntoItsOwnSubtreeEnds) {
    sDEObject* top = make();
    sDEObject* inner = make(kThing, top);
    sDEObjectSet* set = DECreateObjectSet();
    sDECloneTable* table = DECreateCloneTable();
    // Only top is put in the set. inner is cloned because it is a member of top.
    DEInsertObjectInSet(set, top);
    EXPECT_EQ(DECloneObjects(set, table, inner, 0), 0);
    sDEObject* topClone = DEGetClone(table, top);
    EXPECT_EQ(DEGetOwner(topClone), inner);
    EXPECT_EQ(DEGetOwner(DEGetClone(table, inner)), topClone);
    Collector clones;
    // The clone of top is placed under inner before the members of inner are done, so it shows up
    // among them. It is passed over, and the table ends with two pairs, for top and for inner.
    EXPECT_EQ(DEGetAllClones(table, clones.get()), 2);
    DEDestroyObjectSet(set);
    DEDestroyCloneTable(table);
}

}  // namespace

}  // namespace cloning_test
