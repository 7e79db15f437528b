// Creation, ownership, ids, state bits, member walks and destruction.
#include "Object.h"

#include <algorithm>
#include <climits>

#include "ObjectTesting.h"

namespace object_test {

using namespace ovxtest;

namespace {

using ObjectsTest = ObjectTest;

// A positive id, as named ids are; local ids are the negative ones, counted down from -1.
constexpr int kNamedId = 3012;

TEST_F(ObjectsTest, CreationAsksTheOwnerThenInitialisesThenAttaches) {
    sDEObject* owner = make();
    journal().clear();
    int askedClass = 0;
    // The journal stores the argument pointer alone, so the class id is read while the question is
    // still being handled.
    onMessage() = [&](const Message& m) {
        if (m.message == de::kQueryAcceptMember)
            askedClass = static_cast<DEQueryAcceptMemberInfo*>(m.argument)->classId;
    };
    int argument = 0;
    sDEObject* member = DECreateObject(kThing, owner, &argument);
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(journal().size(), 4u);
    EXPECT_EQ(journal()[0].object, owner);
    EXPECT_EQ(journal()[0].message, de::kQueryAcceptMember);
    EXPECT_EQ(askedClass, kThing);
    // Initialisation comes before attachment, so during kNotifyCreation the member has no owner
    // yet; the argument reaches it as the caller's pointer.
    EXPECT_EQ(journal()[1], (Message{member, de::kNotifyCreation, &argument}));
    EXPECT_EQ(journal()[2], (Message{owner, de::kNotifyMemberAdded, member}));
    EXPECT_EQ(journal()[3], (Message{member, de::kNotifyOwnerChanged, owner}));
    EXPECT_EQ(DEGetOwner(member), owner);
    EXPECT_EQ(DEGetID(member), 0);
    EXPECT_EQ(DEGetClass(member), kThing);
    EXPECT_EQ(DEGetObjectStateBits(member, 0xFFFFFFFF), 0);
}

TEST_F(ObjectsTest, CreationUnderOwnersThatRefuseOrFail) {
    EXPECT_EQ(DECreateObject(99999, nullptr, nullptr), nullptr);
    // The root class answers 0: nothing is made.
    sDEObject* refusing = make(kRefusing);
    journal().clear();
    EXPECT_EQ(DECreateObject(kThing, refusing, nullptr), nullptr);
    // One question in the journal and no creation message: the refusal is known before an object
    // is made.
    EXPECT_EQ(messageIds(journal()), std::vector<int>{de::kQueryAcceptMember});
    // A negative answer does not stop creation.
    sDEObject* failing = make(kFailing);
    // Creation goes on after -1 and attaches the member. DESetOwner does not: the same answer
    // makes it fail in RefusedSetOwnerKeepsTheFormerOwner.
    sDEObject* member = make(kThing, failing);
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(DEGetOwner(member), failing);
}

// Setting the present owner again is not cut short: the member leaves, the owner is asked, and the
// member enters, each with its messages. The id -4 is still mapped afterwards.
TEST_F(ObjectsTest, SetOwnerToTheSameOwnerLeavesAndReenters) {
    sDEObject* owner = make();
    sDEObject* member = make(kThing, owner);
    DEAssignSpecificID(member, -4);
    journal().clear();
    EXPECT_EQ(DESetOwner(member, owner), 1);
    // The address of the question's info is unknown to the test, so the third expected entry
    // borrows it from the journal; object and message are still compared.
    std::vector<Message> expected = {{owner, de::kNotifyMemberRemoved, member},
                                     {member, de::kNotifyOwnerChanged, nullptr},
                                     {owner, de::kQueryAcceptMember, journal()[2].argument},
                                     {owner, de::kNotifyMemberAdded, member},
                                     {member, de::kNotifyOwnerChanged, owner}};
    EXPECT_EQ(journal(), expected);
    EXPECT_EQ(DEGetID(member), -4);
    EXPECT_EQ(DEGetMemberByID(owner, -4), member);
}

// The object comes back to its former owner with its id mapped there, whichever way the new owner
// declines. The answer is handed through: 0 for a refusal, -1 for a failure.
TEST_F(ObjectsTest, RefusedSetOwnerKeepsTheFormerOwner) {
    sDEObject* owner = make();
    sDEObject* member = make(kThing, owner);
    DEAssignSpecificID(member, -2);
    EXPECT_EQ(DESetOwner(member, make(kRefusing)), 0);
    EXPECT_EQ(DEGetOwner(member), owner);
    EXPECT_EQ(DEGetMemberByID(owner, -2), member);
    EXPECT_EQ(DESetOwner(member, make(kFailing)), -1);
    EXPECT_EQ(DEGetOwner(member), owner);
    EXPECT_EQ(DEGetID(member), -2);
    // An unowned object stays unowned.
    sDEObject* loose = make();
    EXPECT_EQ(DESetOwner(loose, make(kRefusing)), 0);
    EXPECT_EQ(DEGetOwner(loose), nullptr);
    // A NULL owner detaches.
    EXPECT_EQ(DESetOwner(member, nullptr), 0);
    // Detaching returns 0 as a refusal does, so a caller passing NULL has to look at the owner and
    // not at the result.
    EXPECT_EQ(DEGetOwner(member), nullptr);
    EXPECT_EQ(DEGetID(member), -2);  // an unowned object keeps its id value
    EXPECT_EQ(DESetOwner(nullptr, owner), -1);
}

// middle owns bottom, so moving middle under bottom would leave the two owning each other and cut
// off from top. The check comes before the first message, as the empty journal shows; an object as
// its own owner counts as a cycle too.
TEST_F(ObjectsTest, SetOwnerRefusesAnOwnershipCycle) {
    sDEObject* top = make();
    sDEObject* middle = make(kThing, top);
    sDEObject* bottom = make(kThing, middle);
    journal().clear();
    EXPECT_EQ(DESetOwner(middle, bottom), -1);
    EXPECT_EQ(DESetOwner(middle, middle), -1);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(DEGetOwner(middle), top);
}

// The new owner destroyed by a message of the owner change. Before the
// object is attached, it keeps its former owner as after a refusal and the
// call fails; once attached, it goes with its new owner.
TEST_F(ObjectsTest, TheNewOwnerMayBeDestroyedDuringAnOwnerChange) {
    // The values index roles[] below, so both must keep the same order.
    enum Role { kFormer, kObject, kNewOwner };
    struct Case {
        Role listener;
        int message;
        // Tells the two kNotifyOwnerChanged messages apart: the one on leaving carries NULL, the
        // one on arrival the new owner. It is not looked at for other messages.
        bool argumentIsNewOwner;
        bool attached;
    };
    const Case cases[] = {
        {kFormer, de::kNotifyMemberRemoved, false, false}, {kObject, de::kNotifyOwnerChanged, false, false},
        {kNewOwner, de::kQueryAcceptMember, false, false}, {kNewOwner, de::kNotifyMemberAdded, false, true},
        {kObject, de::kNotifyOwnerChanged, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "listener " << c.listener << ", message " << c.message);
        sDEObject* former = make();
        sDEObject* object = make(kThing, former);
        sDEObject* newOwner = make();
        DEAssignSpecificID(object, -3);
        sDEObject* roles[] = {former, object, newOwner};
        bool fired = false;
        // Fires once: destroying the new owner sends messages of its own, which come back through
        // this hook.
        onMessage() = [&](const Message& m) {
            if (fired || m.object != roles[c.listener] || m.message != c.message) return;
            if (c.message == de::kNotifyOwnerChanged && (m.argument == newOwner) != c.argumentIsNewOwner)
                return;
            fired = true;
            DEDestroyObject(newOwner);
        };
        const int result = DESetOwner(object, newOwner);
        onMessage() = nullptr;
        EXPECT_TRUE(fired);
        EXPECT_EQ(liveObjects().count(newOwner), 0u);
        if (c.attached) {
            // The call reports 1 since the attachment took place, though the object is already
            // gone when it returns; object must not be used after this.
            EXPECT_EQ(result, 1);
            EXPECT_EQ(liveObjects().count(object), 0u);
            EXPECT_EQ(DEGetMembersMatchingClass(former, 0, nullptr), 0);
        } else {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(DEGetOwner(object), former);
            EXPECT_EQ(DEGetMemberByID(former, -3), object);
        }
        DEDestroyObject(former);
    }
}

// While it is asked, the new owner is moved under the object: attaching the
// object would close an ownership cycle, so the call fails as a refusal.
TEST_F(ObjectsTest, ANewOwnerMovedUnderTheObjectMeanwhileIsRefused) {
    // object has left former when newOwner is asked, so the inner call, which puts newOwner under
    // object, closes no cycle and succeeds. The outer call can't rely on the check it made before
    // asking and has to look again before attaching.
    sDEObject* former = make();
    sDEObject* object = make(kThing, former);
    sDEObject* newOwner = make();
    bool fired = false;
    onMessage() = [&](const Message& m) {
        if (fired || m.object != newOwner || m.message != de::kQueryAcceptMember) return;
        fired = true;
        EXPECT_EQ(DESetOwner(newOwner, object), 1);
    };
    EXPECT_EQ(DESetOwner(object, newOwner), -1);
    onMessage() = nullptr;
    EXPECT_TRUE(fired);
    // Not the state before the call: object is back under former, but newOwner stays under object,
    // since the inner change is complete.
    EXPECT_EQ(DEGetOwner(object), former);
    EXPECT_EQ(DEGetOwner(newOwner), object);
}

// An owner destroyed while it is asked to accept a new member makes nothing;
// one destroyed while the new object initialises leaves the object unowned.
TEST_F(ObjectsTest, CreationUnderAnOwnerDestroyedMeanwhile) {
    // The two messages lie on either side of the object's making: the question comes before it
    // exists, kNotifyCreation once it does.
    for (int message : {de::kQueryAcceptMember, de::kNotifyCreation}) {
        sDEObject* owner = make();
        bool fired = false;
        onMessage() = [&](const Message& m) {
            if (fired || m.message != message) return;
            fired = true;
            DEDestroyObject(owner);
        };
        const std::set<sDEObject*> before = liveObjects();
        sDEObject* object = DECreateObject(kThing, owner, nullptr);
        onMessage() = nullptr;
        EXPECT_TRUE(fired);
        EXPECT_EQ(liveObjects().count(owner), 0u);
        if (message == de::kQueryAcceptMember) {
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(liveObjects().size(), before.size() - 1);
        } else {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(DEGetOwner(object), nullptr);
        }
    }
}

// With -1 and -2 taken the next local id is -3; the positive kNamedId takes no part. An owner with
// just named members starts at -1, as the second half shows. DEAssignID needs an owned object
// without id; otherwise it answers 0, or -1 for NULL.
TEST_F(ObjectsTest, NextLocalIdComesBelowTheLowestLocalId) {
    sDEObject* owner = make();
    sDEObject* a = make(kThing, owner);
    sDEObject* b = make(kThing, owner);
    sDEObject* named = make(kThing, owner);
    sDEObject* fresh = make(kThing, owner);
    EXPECT_EQ(DEAssignSpecificID(a, -1), 1);
    EXPECT_EQ(DEAssignSpecificID(b, -2), 1);
    EXPECT_EQ(DEAssignSpecificID(named, kNamedId), 1);
    EXPECT_EQ(DEAssignID(fresh), 1);
    EXPECT_EQ(DEGetID(fresh), -3);
    EXPECT_EQ(DEAssignID(fresh), 0);   // already has one
    EXPECT_EQ(DEAssignID(make()), 0);  // no owner
    EXPECT_EQ(DEAssignID(nullptr), -1);

    sDEObject* namedOnly = make();
    sDEObject* m = make(kThing, namedOnly);
    sDEObject* n = make(kThing, namedOnly);
    DEAssignSpecificID(m, kNamedId);
    EXPECT_EQ(DEAssignID(n), 1);
    EXPECT_EQ(DEGetID(n), -1);
}

// Numbers start below the lowest local id, so with holder at -2 the members get -3, -4 and -5, and
// the free -1 stays unused. holder keeps its id, the grandchild is not a direct member and gets
// none, and the next id is -6.
TEST_F(ObjectsTest, AssignIdsToMembersInAddressOrder) {
    sDEObject* owner = make();
    sDEObject* holder = make(kThing, owner);
    DEAssignSpecificID(holder, -2);
    std::vector<sDEObject*> members =
        byAddress({make(kThing, owner), make(kThing, owner), make(kThing, owner)});
    sDEObject* grandchild = make(kThing, members[0]);
    EXPECT_EQ(DEAssignIDToMembers(owner), 1);
    EXPECT_EQ(DEGetID(members[0]), -3);
    EXPECT_EQ(DEGetID(members[1]), -4);
    EXPECT_EQ(DEGetID(members[2]), -5);
    EXPECT_EQ(DEGetID(holder), -2);
    EXPECT_EQ(DEGetID(grandchild), 0);
    EXPECT_EQ(de::nextLocalIdInSubtree(de::fromHandle(owner)), -6);
}

// Local ids count down from the lowest one; once the smallest int is used
// there is none left below it, and the counter never wraps round to the
// positive (named) ids.
TEST_F(ObjectsTest, LocalIdsRunOutAtTheSmallestInt) {
    sDEObject* owner = make();
    sDEObject* low = make(kThing, owner);
    ASSERT_EQ(DEAssignSpecificID(low, INT_MIN + 1), 1);
    sDEObject* last = make(kThing, owner);
    EXPECT_EQ(DEAssignID(last), 1);
    EXPECT_EQ(DEGetID(last), INT_MIN);
    sDEObject* late = make(kThing, owner);
    EXPECT_EQ(DEAssignID(late), 0);
    EXPECT_EQ(DEGetID(late), 0);
    // 0 is the sign that no local id is left, which is also the value of an object without id.
    EXPECT_EQ(de::nextLocalIdInSubtree(de::fromHandle(owner)), 0);

    sDEObject* other = make();
    DEAssignSpecificID(make(kThing, other), INT_MIN + 2);
    std::vector<sDEObject*> members = byAddress({make(kThing, other), make(kThing, other), make(kThing, other)});
    // INT_MIN + 2 is taken, which leaves two ids for three members. The call still answers 1, so
    // the result does not tell that the third went without.
    EXPECT_EQ(DEAssignIDToMembers(other), 1);
    EXPECT_EQ(DEGetID(members[0]), INT_MIN + 1);
    EXPECT_EQ(DEGetID(members[1]), INT_MIN);
    EXPECT_EQ(DEGetID(members[2]), 0);
}

// Both owners have a member with id -1. The move succeeds and holder keeps its id; mover loses its
// own and is not given a new one, so a caller who needs an id has to assign it afterwards.
TEST_F(ObjectsTest, AnObjectMovedOntoAnIdInUseArrivesWithoutId) {
    sDEObject* first = make();
    sDEObject* second = make();
    sDEObject* holder = make(kThing, second);
    sDEObject* mover = make(kThing, first);
    DEAssignSpecificID(holder, -1);
    DEAssignSpecificID(mover, -1);
    EXPECT_EQ(DESetOwner(mover, second), 1);
    EXPECT_EQ(DEGetID(mover), 0);
    EXPECT_EQ(DEGetID(holder), -1);
    EXPECT_EQ(DEGetMemberByID(second, -1), holder);
    EXPECT_EQ(DEGetMemberByID(first, -1), nullptr);
}

TEST_F(ObjectsTest, SpecificIdsAndLookupsAlongTheOwnerChain) {
    // object sits one level below namedAbove and localAbove, which are members of top. A named id
    // is compared with the whole owner chain, a local one with the members of middle alone, so
    // kNamedId is refused and -7 accepted though both are in use above.
    sDEObject* top = make();
    sDEObject* middle = make(kThing, top);
    sDEObject* namedAbove = make(kThing, top);
    sDEObject* localAbove = make(kThing, top);
    sDEObject* object = make(kThing, middle);
    DEAssignSpecificID(namedAbove, kNamedId);
    DEAssignSpecificID(localAbove, -7);

    EXPECT_EQ(DEAssignSpecificID(object, -3), 1);
    EXPECT_EQ(DEAssignSpecificID(object, -3), 0);        // the object itself holds it
    EXPECT_EQ(DEAssignSpecificID(object, kNamedId), 0);  // named ids are unique up the chain
    EXPECT_EQ(DEAssignSpecificID(object, -7), 1);        // local ids only within the owner
    EXPECT_EQ(DEGetMemberByID(middle, -3), nullptr);     // the old id is gone
    EXPECT_EQ(DEGetMemberByID(middle, -7), object);
    // Id 0 takes the id away and counts as success; the entry in the owner's map goes with it.
    EXPECT_EQ(DEAssignSpecificID(object, 0), 1);
    EXPECT_EQ(DEGetID(object), 0);
    EXPECT_EQ(DEGetMemberByID(middle, -7), nullptr);
    EXPECT_EQ(DEAssignSpecificID(make(), -1), 0);
    EXPECT_EQ(DEAssignSpecificID(nullptr, -1), 0);

    EXPECT_EQ(DEGetMemberByID(middle, kNamedId), namedAbove);  // named ids are found above
    EXPECT_EQ(DEGetMemberByID(middle, -7), nullptr);           // local ids are not
    EXPECT_EQ(DEGetMemberByID(top, -7), localAbove);
    EXPECT_EQ(DEGetMemberByID(top, 0), nullptr);
    EXPECT_EQ(DEGetMemberByID(nullptr, -7), nullptr);
}

TEST_F(ObjectsTest, StateBits) {
    // Each row sets the state, calls DESetObjectStateBits with mask and bits, and compares answer
    // and result. The answer is 1 when the state changed: clearing active on state 0 gives 1,
    // because active is set in place of being cleared, and repeating it gives 0.
    struct Case {
        uint32_t before;
        unsigned mask, bits;
        int answer;
        uint32_t after;
    } cases[] = {
        // Without inactivable, active can be set but never cleared.
        {0, DE_STATE_ACTIVE, 0, 1, DE_STATE_ACTIVE},
        {DE_STATE_ACTIVE, DE_STATE_ACTIVE, 0, 0, DE_STATE_ACTIVE},
        {DE_STATE_ACTIVE | DE_STATE_INACTIVABLE, DE_STATE_ACTIVE, 0, 1, DE_STATE_INACTIVABLE},
        // Making an object inactivable in the same call lets active go.
        {DE_STATE_ACTIVE, DE_STATE_ACTIVE | DE_STATE_INACTIVABLE, DE_STATE_INACTIVABLE, 1,
         DE_STATE_INACTIVABLE},
        // Bits outside the settable mask never change.
        {0, 0x80, 0x80, 0, 0},
        {0, 0xFFFFFFFF, 0xFFE0E080, 1, DE_STATE_ACTIVE},
        {DE_STATE_DEFINED, DE_STATE_LOCKED, DE_STATE_LOCKED | DE_STATE_SELECTED, 1,
         DE_STATE_DEFINED | DE_STATE_LOCKED},
        {0, DE_STATE_NO_UNDO | DE_STATE_NO_SCHEDULE, DE_STATE_NO_UNDO | DE_STATE_NO_SCHEDULE, 1,
         DE_STATE_NO_UNDO | DE_STATE_NO_SCHEDULE},
    };
    sDEObject* object = make();
    for (const Case& c : cases) {
        // Written directly, so each row starts from its own state whatever the rows before it left
        // and whatever the setter would allow.
        de::fromHandle(object)->state = c.before;
        int answer = DESetObjectStateBits(object, c.mask, c.bits);
        uint32_t after = de::fromHandle(object)->state;
        EXPECT_EQ(answer, c.answer) << std::hex << c.before << " " << c.mask << " " << c.bits;
        EXPECT_EQ(after, c.after) << std::hex << c.before << " " << c.mask << " " << c.bits;
    }
    de::fromHandle(object)->state = DE_STATE_DEFINED | DE_STATE_LOCKED;
    // The state under the mask must equal the bits: DEFINED and LOCKED, seen through DEFINED and
    // SELECTED, is DEFINED, so the answer is 1. In the next line LOCKED is set where 0 is asked
    // for, so it is 0.
    EXPECT_EQ(DECheckObjectStateBits(object, DE_STATE_DEFINED | DE_STATE_SELECTED, DE_STATE_DEFINED), 1);
    EXPECT_EQ(DECheckObjectStateBits(object, DE_STATE_LOCKED, 0), 0);
    EXPECT_EQ(DEGetObjectStateBits(object, DE_STATE_LOCKED | DE_STATE_ACTIVE),
              static_cast<int>(DE_STATE_LOCKED));
    EXPECT_EQ(DECheckObjectStateBits(nullptr, 1, 1), -1);
    EXPECT_EQ(DEGetObjectStateBits(nullptr, 1), -1);
    EXPECT_EQ(DESetObjectStateBits(nullptr, 1, 1), -1);
}

// A class matches its derived classes as well, so relation counts as a kThing, while plain,
// derived from the root class, does not; class 0 takes every member. The walk for rendering leaves
// out hidden for its DE_STATE_NO_DISPLAY bit.
TEST_F(ObjectsTest, MemberWalksFollowAddressOrder) {
    sDEObject* owner = make();
    sDEObject* relation = make(kRelation, owner);
    sDEObject* thing = make(kThing, owner);
    sDEObject* hidden = make(kThing, owner);
    sDEObject* plain = make(kRefusing, owner);
    DESetObjectStateBits(hidden, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY);

    Collector things;
    EXPECT_EQ(DEGetMembersMatchingClass(owner, kThing, things.get()), 3);
    EXPECT_EQ(things.objects(), byAddress({relation, thing, hidden}));
    Collector all;
    EXPECT_EQ(DEGetMembersMatchingClass(owner, 0, all.get()), 4);
    EXPECT_EQ(all.objects(), byAddress({relation, thing, hidden, plain}));
    Collector shown;
    EXPECT_EQ(DEGetMembersFor3DRendering(owner, shown.get()), 3);
    EXPECT_EQ(shown.objects(), byAddress({relation, thing, plain}));
    EXPECT_EQ(DEGetMembersMatchingClass(owner, 99999, all.get()), -1);
    EXPECT_EQ(DEGetMembersMatchingClass(nullptr, 0, all.get()), -1);
    EXPECT_EQ(DEGetMembersFor3DRendering(nullptr, all.get()), -1);
}

// The members of a class follow every way in and out of an owner: the
// answer always equals a filter of the full member walk.
TEST_F(ObjectsTest, MembersOfAClassFollowOwnershipChanges) {
    sDEObject* owner = make();
    sDEObject* other = make();
    std::vector<sDEObject*> things;
    // Even places hold things, odd places relations, which are found under both classes.
    for (int i = 0; i < 6; ++i) things.push_back(make(i % 2 == 0 ? kThing : kRelation, owner));
    sDEObject* plain = make(kRefusing, owner);
    const auto membersOf = [](sDEObject* o, int classId) {
        Collector found;
        DEGetMembersMatchingClass(o, classId, found.get());
        return found.objects();
    };
    EXPECT_EQ(membersOf(owner, kThing), byAddress(things));
    EXPECT_EQ(membersOf(owner, kRelation), byAddress({things[1], things[3], things[5]}));

    // Out by a new owner, by destruction; the last of a class leaves too.
    ASSERT_EQ(DESetOwner(things[1], other), 1);
    DEDestroyObject(things[4]);
    ASSERT_EQ(DESetOwner(things[3], nullptr), 0);
    ASSERT_EQ(DESetOwner(things[5], other), 1);
    // 1, 3 and 5 went by owner changes and 4 by destruction, so 0 and 2 remain; with the last
    // relation gone that class answers with nothing.
    EXPECT_EQ(membersOf(owner, kThing), byAddress({things[0], things[2]}));
    EXPECT_TRUE(membersOf(owner, kRelation).empty());
    EXPECT_EQ(membersOf(other, kThing), byAddress({things[1], things[5]}));
    EXPECT_EQ(membersOf(owner, 0), byAddress({things[0], things[2], plain}));

    // Back in; leaving and re-entering the same owner counts once.
    ASSERT_EQ(DESetOwner(things[3], owner), 1);
    ASSERT_EQ(DESetOwner(things[0], owner), 1);
    EXPECT_EQ(membersOf(owner, kThing), byAddress({things[0], things[2], things[3]}));
    EXPECT_EQ(membersOf(owner, kRelation), std::vector<sDEObject*>{things[3]});
    DEDestroyObject(other);
    EXPECT_EQ(membersOf(owner, kThing), byAddress({things[0], things[2], things[3]}));
}

// Setting returns the former value, 0 for an object that had none set, so a caller can put it
// back.
TEST_F(ObjectsTest, ReplayIds) {
    sDEObject* object = make();
    EXPECT_EQ(DESetReplayID(object, 17), 0);
    EXPECT_EQ(DESetReplayID(object, 4), 17);
    EXPECT_EQ(DEGetReplayID(object), 4);
    EXPECT_EQ(DEGetReplayID(nullptr), 0);
    EXPECT_EQ(DESetReplayID(nullptr, 3), 0);
}

TEST_F(ObjectsTest, DestroyingAnOwnerLeavesItsOwnerFirstAndHearsItsMembersGo) {
    sDEObject* top = make();
    sDEObject* owner = make(kThing, top);
    std::vector<sDEObject*> members = byAddress({make(kThing, owner), make(kThing, owner)});
    journal().clear();
    EXPECT_EQ(DEDestroyObject(owner), 1);
    // The destroyed owner leaves top before its members are touched, and its own
    // kNotifyDestruction comes last, so it can still hear each member go. A member is taken down
    // completely before the next, in address order.
    std::vector<Message> expected = {
        {top, de::kNotifyMemberRemoved, owner},         {owner, de::kNotifyOwnerChanged, nullptr},
        {owner, de::kNotifyMemberRemoved, members[0]},  {members[0], de::kNotifyOwnerChanged, nullptr},
        {members[0], de::kNotifyDestruction, nullptr},  {owner, de::kNotifyMemberRemoved, members[1]},
        {members[1], de::kNotifyOwnerChanged, nullptr}, {members[1], de::kNotifyDestruction, nullptr},
        {owner, de::kNotifyDestruction, nullptr},
    };
    EXPECT_EQ(journal(), expected);
    EXPECT_EQ(DEDestroyObject(nullptr), -1);
}

// The object gets ties of many kinds: an owner and an id, a reference to another object, two
// holders that refer to it, a link as observer, links as subject and a queued task. The checks
// after the destruction show them undone on the other side.
TEST_F(ObjectsTest, DestructionOrderWithReferencesLinksAndTasks) {
    sDEObject* owner = make();
    sDEObject* object = make(kThing, owner);
    sDEObject* referenced = make();
    sDEObject* holder = make();
    sDEObject* subject = make();
    sDEObject* observer = make(kRelation);
    DEAssignSpecificID(object, -5);
    DESetAttribute(object, kIn, 1, &referenced);
    DESetAttribute(holder, kIn, 1, &object);
    DERegisterObserverInSubject(object, subject, 1, 0);
    DESetAttribute(observer, kOut, 1, &object);  // links (2, 3) and (3, 0) on the next run
    DEProcessTasks(0);
    DEScheduleOperate(object);
    ASSERT_EQ(de::fromHandle(referenced)->referrers.count(de::fromHandle(object)), 1u);

    journal().clear();
    DEDestroyObject(object);
    std::vector<sDEObject*> holders = byAddress({holder, observer});
    // Holders are told first, then the owner, then the observers, and the object itself last.
    // observer appears three times: once as holder of kOut and once for each of its two links.
    std::vector<Message> expected = {
        {holders[0], de::kNotifyAttributeDestroyed, object},
        {holders[1], de::kNotifyAttributeDestroyed, object},
        {owner, de::kNotifyMemberRemoved, object},
        {object, de::kNotifyOwnerChanged, nullptr},
        {observer, de::kNotifySubjectDisconnected, object},
        {observer, de::kNotifySubjectDisconnected, object},
        {object, de::kNotifyDestruction, nullptr},
    };
    EXPECT_EQ(journal(), expected);
    EXPECT_TRUE(de::fromHandle(referenced)->referrers.empty());
    // The element stays in place with a null object and id 0, so the attribute keeps its size.
    EXPECT_EQ(DEGetAttributeSize(holder, kIn), 1);
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 0), nullptr);
    EXPECT_EQ(de::fromHandle(holder)->attributes[kIn][0].id, 0);
    EXPECT_TRUE(de::fromHandle(subject)->observerLinks.empty());
    EXPECT_TRUE(de::fromHandle(observer)->subjectLinks.empty());
    EXPECT_EQ(DEGetMemberByID(owner, -5), nullptr);
    // No task is run: the queued operate went with its object, which could no longer receive it.
    EXPECT_EQ(DEProcessTasks(0), 0);
}

// A holder told that an object it refers to is gone may destroy another
// holder (a relation taking its outputs along): that one is not told.
TEST_F(ObjectsTest, AHolderToldOfADestructionMayDestroyTheOtherHolders) {
    sDEObject* object = make();
    // Address order is the order in which holders are told, so holders[1] is destroyed before its
    // turn comes. A list of holders gathered beforehand would still name a dead object here.
    std::vector<sDEObject*> holders = byAddress({make(), make(), make()});
    for (sDEObject* holder : holders) DESetAttribute(holder, kIn, 1, &object);
    onMessage() = [&holders](const Message& m) {
        if (m.message == de::kNotifyAttributeDestroyed && m.object == holders[0]) DEDestroyObject(holders[1]);
    };
    journal().clear();
    EXPECT_EQ(DEDestroyObject(object), 1);
    std::vector<sDEObject*> told;
    for (const Message& m : journal())
        if (m.message == de::kNotifyAttributeDestroyed) told.push_back(m.object);
    EXPECT_EQ(told, (std::vector<sDEObject*>{holders[0], holders[2]}));
    EXPECT_EQ(DEGetAttributeElement(holders[2], kIn, 0), nullptr);
}

// A destruction message whose handler destroys the same object again: the
// second call finds the destruction under way and leaves it to end once.
TEST_F(ObjectsTest, AnObjectBeingDestroyedIsNotDestroyedTwice) {
    enum Role { kOwner, kObject, kMember, kHolder, kObserver };
    struct Case {
        Role listener;
        int message;
    };
    const Case cases[] = {
        {kHolder, de::kNotifyAttributeDestroyed}, {kOwner, de::kNotifyMemberRemoved},
        {kObject, de::kNotifyOwnerChanged},       {kObject, de::kNotifyMemberRemoved},
        {kMember, de::kNotifyDestruction},        {kObserver, de::kNotifySubjectDisconnected},
        {kObject, de::kNotifyDestruction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "listener " << c.listener << ", message " << c.message);
        sDEObject* owner = make();
        sDEObject* object = make(kThing, owner);
        sDEObject* member = make(kThing, object);
        sDEObject* holder = make();
        sDEObject* observer = make();
        DESetAttribute(holder, kIn, 1, &object);
        DERegisterObserverInSubject(observer, object, 1, 0);
        sDEObject* roles[] = {owner, object, member, holder, observer};
        // Holds the inner call's answer and serves as guard: the hook does nothing more once it is
        // not 0. The inner call is expected to answer 1, like the outer one.
        int again = 0;
        onMessage() = [&](const Message& m) {
            if (again != 0 || m.object != roles[c.listener] || m.message != c.message) return;
            again = DEDestroyObject(object);
        };
        journal().clear();
        EXPECT_EQ(DEDestroyObject(object), 1);
        onMessage() = nullptr;
        EXPECT_EQ(again, 1);
        EXPECT_EQ(timesJournalled({object, de::kNotifyDestruction, nullptr}), 1);
        EXPECT_EQ(liveObjects().count(object), 0u);
        EXPECT_EQ(liveObjects().count(member), 0u);
        EXPECT_EQ(DEGetMembersMatchingClass(owner, 0, nullptr), 0);
        EXPECT_EQ(DEGetAttributeElement(holder, kIn, 0), nullptr);
        EXPECT_TRUE(de::fromHandle(observer)->subjectLinks.empty());
        // object and member are gone with the outer call and must not be in this list.
        for (sDEObject* o : {owner, holder, observer}) DEDestroyObject(o);
    }
}

// A member being destroyed whose holder destroys the member's owner: the
// owner's destruction lets the member leave without destroying it again,
// and each goes once.
TEST_F(ObjectsTest, AnOwnerDestroyedWhileItsMemberIsBeingDestroyed) {
    // holder is told before member leaves its owner, so the hook destroys owner while member is
    // still among its members. The inner destruction takes member out, sends kNotifyMemberRemoved
    // once, and leaves the outer call to finish member.
    sDEObject* owner = make();
    sDEObject* member = make(kThing, owner);
    sDEObject* holder = make();
    DESetAttribute(holder, kIn, 1, &member);
    onMessage() = [&](const Message& m) {
        if (m.object == holder && m.message == de::kNotifyAttributeDestroyed) DEDestroyObject(owner);
    };
    journal().clear();
    EXPECT_EQ(DEDestroyObject(member), 1);
    onMessage() = nullptr;
    for (sDEObject* gone : {owner, member}) {
        EXPECT_EQ(timesJournalled({gone, de::kNotifyDestruction, nullptr}), 1);
        EXPECT_EQ(liveObjects().count(gone), 0u);
    }
    EXPECT_EQ(timesJournalled({owner, de::kNotifyMemberRemoved, member}), 1);
}

// An observer linked twice (a relation computing the object) that destroys
// itself when told of the first link hears nothing more.
TEST_F(ObjectsTest, AnObserverMayDestroyItselfWhenToldItsSubjectIsGone) {
    sDEObject* object = make();
    sDEObject* observer = make(kRelation);
    // As output of a relation, object gets two links to observer, and each would bring its own
    // kNotifySubjectDisconnected. The count of 1 below shows that the second link went when the
    // observer destroyed itself.
    DESetAttribute(observer, kOut, 1, &object);
    DEProcessTasks(0);
    onMessage() = [&](const Message& m) {
        if (m.object == observer && m.message == de::kNotifySubjectDisconnected) DEDestroyObject(observer);
    };
    journal().clear();
    EXPECT_EQ(DEDestroyObject(object), 1);
    onMessage() = nullptr;
    EXPECT_EQ(timesJournalled({observer, de::kNotifySubjectDisconnected, object}), 1);
    EXPECT_EQ(liveObjects().count(observer), 0u);
}

TEST_F(ObjectsTest, DelayedDestruction) {
    sDEObject* owner = make();
    sDEObject* member = make(kThing, owner);
    // The object leaves its owner at once; its destruction waits in the task queue. The messages
    // of leaving were sent before the journal was cleared, so kNotifyDestruction alone is seen
    // when the queue runs.
    EXPECT_EQ(DEDestroyObjectLater(member), 0);
    EXPECT_EQ(DEGetOwner(member), nullptr);
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), 1);
    EXPECT_EQ(messageIds(journal()), std::vector<int>{de::kNotifyDestruction});
    EXPECT_EQ(DEDestroyObjectLater(nullptr), -1);

    // Destroyed earlier by other means: the queued task goes with it.
    sDEObject* other = make(kThing, owner);
    DEDestroyObjectLater(other);
    DEDestroyObject(other);
    journal().clear();
    EXPECT_EQ(DEProcessTasks(0), 0);
    EXPECT_TRUE(journal().empty());
}

TEST_F(ObjectsTest, NullHandles) {
    EXPECT_EQ(DEGetClass(nullptr), 0);
    EXPECT_EQ(DEGetOwner(nullptr), nullptr);
    EXPECT_EQ(DEGetID(nullptr), 0);
    EXPECT_EQ(DEAssignIDToMembers(nullptr), -1);
}

}  // namespace

}  // namespace object_test
