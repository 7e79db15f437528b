// Attributes with their referrers, links and notification, the link update,
// link queries, redirection and the closure walks over sets.
#include "Links.h"

#include <algorithm>
#include <string>

#include "Attributes.h"
#include "ObjectSet.h"
#include "ObjectTesting.h"
#include "WideText.h"

namespace links_test {

using namespace ovxtest;

namespace {

using LinksTest = ObjectTest;

// Tells how many attribute elements of the holder refer to the target, added up over its
// attributes, so an object that stands twice counts 2. A holder without an entry gives 0.
int referrerCount(sDEObject* target, sDEObject* holder) {
    auto& referrers = de::fromHandle(target)->referrers;
    auto it = referrers.find(de::fromHandle(holder));
    return it == referrers.end() ? 0 : it->second;
}

// A link is stored on both ends: in the observer's subjectLinks under the subject, and in the
// subject's observerLinks under the observer, with the same event and action. The two must agree,
// so a link found on one end only fails the test even where the caller expects false.
bool linked(sDEObject* observer, sDEObject* subject, int event, int action) {
    bool observerSide =
        de::fromHandle(observer)->subjectLinks.count(de::LinkInfo(de::fromHandle(subject), event, action));
    bool subjectSide =
        de::fromHandle(subject)->observerLinks.count(de::LinkInfo(de::fromHandle(observer), event, action));
    EXPECT_EQ(observerSide, subjectSide);
    return observerSide && subjectSide;
}

// The objects come in the order the set reports them, which the closure tests compare with lists
// sorted by byAddress.
std::vector<sDEObject*> setContents(sDEObjectSet* set) {
    Collector c;
    DEGetObjectsInSet(set, c.get());
    return c.objects();
}

TEST_F(LinksTest, SettingAnAttributeQueuesALinkUpdateOnlyWhenItChanges) {
    sDEObject* holder = make();
    sDEObject* a = make();
    sDEObject* b = make();
    sDEObject* ab[] = {a, b};
    sDEObject* ba[] = {b, a};
    // The answers are 1 for a changed value, 0 for an unchanged one and -1 for a refusal. Only the
    // first queues a task, which the DEProcessTasks counts confirm.
    EXPECT_EQ(DESetAttribute(holder, kIn, 2, ab), 1);
    EXPECT_EQ(DEProcessTasks(0), 1);
    EXPECT_EQ(DESetAttribute(holder, kIn, 2, ab), 0);
    EXPECT_EQ(DEProcessTasks(0), 0);
    // The same elements in another order are a different value, so this counts as a change.
    EXPECT_EQ(DESetAttribute(holder, kIn, 2, ba), 1);
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 0), b);
    EXPECT_EQ(DEProcessTasks(0), 1);
    // The value was replaced once, yet the count is 1 and not 2: the references of the old value
    // are taken back when the new one is stored.
    EXPECT_EQ(referrerCount(a, holder), 1);

    EXPECT_EQ(DESetAttribute(holder, kOut, 0, nullptr), 0);  // absent
    EXPECT_EQ(DEProcessTasks(0), 0);
    // A size of 0 with no array removes the attribute, while a size of 1 with no array is an
    // error, as InvalidAttributeArguments shows.
    EXPECT_EQ(DESetAttribute(holder, kIn, 0, nullptr), 1);
    EXPECT_EQ(DEGetAttributeSize(holder, kIn), 0);
    EXPECT_EQ(referrerCount(a, holder), 0);
    EXPECT_EQ(DEProcessTasks(0), 1);
}

TEST_F(LinksTest, InvalidAttributeArguments) {
    sDEObject* holder = make();
    sDEObject* a = make();
    EXPECT_EQ(DESetAttribute(nullptr, kIn, 1, &a), -1);
    EXPECT_EQ(DESetAttribute(holder, kIn, -1, &a), -1);
    EXPECT_EQ(DESetAttribute(holder, kIn, 1, nullptr), -1);
    EXPECT_EQ(DESetAttribute(holder, 0, 1, &a), -1);
    EXPECT_EQ(DEClearAttribute(nullptr, kIn), -1);
    EXPECT_EQ(DEClearAttribute(holder, kIn), 0);
    EXPECT_EQ(DEGetAttributeSize(nullptr, kIn), -1);
    EXPECT_EQ(DEGetAttributeSize(holder, kIn), 0);
    EXPECT_EQ(DEGetAttributeElement(nullptr, kIn, 0), nullptr);
    DESetAttribute(holder, kIn, 1, &a);
    // With one element stored, only index 0 is valid. An index past the end, a negative one and an
    // absent attribute all give null.
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 1), nullptr);
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, -1), nullptr);
    EXPECT_EQ(DEGetAttributeElement(holder, kOut, 0), nullptr);
}

TEST_F(LinksTest, ARefusedAttributeLeavesThePreviousValue) {
    sDEObject* holder = make();
    sDEObject* a = make();
    sDEObject* b = make();
    DESetAttribute(holder, kIn, 1, &a);
    DEProcessTasks(0);
    // Both 0 and, further down, -1 from attributeAnswer() make DESetAttribute return -1.
    attributeAnswer() = 0;
    EXPECT_EQ(DESetAttribute(holder, kIn, 1, &b), -1);
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 0), a);
    // The referrer counts must match the stored value too: a keeps its reference and b never gains
    // one.
    EXPECT_EQ(referrerCount(a, holder), 1);
    EXPECT_EQ(referrerCount(b, holder), 0);
    EXPECT_EQ(DEProcessTasks(0), 0);  // nothing changed, nothing queued
    attributeAnswer() = -1;
    EXPECT_EQ(DESetAttribute(holder, kOut, 1, &b), -1);
    EXPECT_EQ(DEGetAttributeSize(holder, kOut), 0);

    // The root class refuses every attribute.
    sDEObject* refusing = make(kRefusing);
    EXPECT_EQ(DESetAttribute(refusing, kIn, 1, &a), -1);
}

TEST_F(LinksTest, UnresolvedElementsResolveUpTheOwnerChain) {
    sDEObject* top = make();
    sDEObject* middle = make(kThing, top);
    sDEObject* holder = make(kThing, middle);
    sDEObject* far = make(kThing, top);
    DEAssignSpecificID(far, -3);
    // The elements are stored by id with no object yet. -3 is borne by far, 0 names nothing, and
    // -9 is borne by no object here, so only the first can be resolved.
    de::storeAttribute(de::fromHandle(holder), kIn, {{-3, nullptr}, {0, nullptr}, {-9, nullptr}});
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 0), far);  // local ids too, unlike DEGetMemberByID
    // A resolved element counts as a reference like one set directly, so far knows its holder.
    EXPECT_EQ(referrerCount(far, holder), 1);
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 1), nullptr);
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 2), nullptr);

    // A nearer owner with the id wins.
    sDEObject* near = make(kThing, middle);
    // near belongs to middle, the holder's own owner, and far to top, one step further up. Both
    // bear -3, and the search ends at the first match.
    DEAssignSpecificID(near, -3);
    de::storeAttribute(de::fromHandle(holder), kOut, {{-3, nullptr}});
    EXPECT_EQ(DEGetAttributeElement(holder, kOut, 0), near);

    // An unowned holder resolves nothing.
    sDEObject* loose = make();
    de::storeAttribute(de::fromHandle(loose), kIn, {{-3, nullptr}});
    EXPECT_EQ(DEGetAttributeElement(loose, kIn, 0), nullptr);
}

TEST_F(LinksTest, AttributeNamesAndChecks) {
    sDEObject* holder = make();
    sDEObject* a = make();
    DESetAttribute(holder, kOut, 1, &a);
    DESetAttribute(holder, kIn, 1, &a);
    Collector names;
    EXPECT_EQ(DEGetAttributeNames(holder, names.get()), 2);
    ASSERT_EQ(names.items.size(), 2u);
    // The enumerator hands over pointers, so each attribute number travels as a pointer value and
    // is cast back. kIn comes first although kOut was set first.
    EXPECT_EQ(reinterpret_cast<intptr_t>(names.items[0]), kIn);
    EXPECT_EQ(reinterpret_cast<intptr_t>(names.items[1]), kOut);
    EXPECT_EQ(DEGetAttributeNames(nullptr, names.get()), -1);
    EXPECT_EQ(DEGetAttributeNames(holder, nullptr), -1);
    // The object stands once in kIn and once in kOut, and the count adds up both attributes.
    EXPECT_EQ(referrerCount(a, holder), 2);

    // The second argument asks for a defined object and the third for a class, with 0 accepting
    // any class. The object passes the first check, fails the second while it is not yet defined,
    // and is returned itself on success.
    EXPECT_EQ(DECheckAttribute(a, 0, 0), a);
    EXPECT_EQ(DECheckAttribute(a, 1, 0), nullptr);
    DESetObjectStateBits(a, DE_STATE_DEFINED, DE_STATE_DEFINED);
    EXPECT_EQ(DECheckAttribute(a, 1, kThing), a);
    EXPECT_EQ(DECheckAttribute(a, 1, kRelation), nullptr);
    EXPECT_EQ(DECheckAttribute(nullptr, 0, 0), nullptr);
}

TEST_F(LinksTest, RegisteringTwiceAndUnregisteringOnce) {
    sDEObject* observer = make();
    sDEObject* subject = make();
    EXPECT_EQ(DERegisterObserverInSubject(observer, subject, 1, 1), 0);
    EXPECT_EQ(DERegisterObserverInSubject(observer, subject, 1, 1), 0);
    EXPECT_EQ(DERegisterObserverInSubject(observer, subject, 2, 0), 0);
    // Three registrations leave two links: the repeated one has the same observer, subject, event
    // and action and adds nothing, though it still answers 0.
    EXPECT_EQ(de::fromHandle(subject)->observerLinks.size(), 2u);
    // One call drops every link between the pair, whatever the event and action, and on both ends.
    EXPECT_EQ(DEUnregisterObserverInSubject(observer, subject), 0);
    EXPECT_TRUE(de::fromHandle(subject)->observerLinks.empty());
    EXPECT_TRUE(de::fromHandle(observer)->subjectLinks.empty());
    EXPECT_EQ(DERegisterObserverInSubject(nullptr, subject, 1, 1), -1);
    EXPECT_EQ(DEUnregisterObserverInSubject(observer, nullptr), -1);

    sDEObject* other = make();
    DERegisterObserverInSubject(observer, subject, 1, 2);
    DERegisterObserverInSubject(observer, other, 1, 2);
    DERegisterObserverInSubject(other, subject, 1, 2);
    EXPECT_EQ(DEUnregisterObserverInAllSubjects(observer), 0);
    EXPECT_TRUE(de::fromHandle(observer)->subjectLinks.empty());
    // Only links in which observer is the observing side go away, so the link of other to the same
    // subject stays.
    EXPECT_EQ(de::fromHandle(subject)->observerLinks.size(), 1u);
    EXPECT_EQ(DEUnregisterObserverInAllSubjects(nullptr), -1);
}

TEST_F(LinksTest, NotificationPerformsEachActionInLinkOrder) {
    sDEObject* subject = make();
    std::vector<sDEObject*> relations = byAddress({make(kRelation), make(kRelation)});
    sDEObject* listener = make();
    sDEObject* activityWatcher = make();
    sDEObject* linkWatcher = make();
    // The higher address is registered first on purpose: the order checked below must come from
    // the addresses and not from the order of registration.
    DERegisterObserverInSubject(relations[1], subject, 1, 2);
    DERegisterObserverInSubject(relations[0], subject, 1, 2);
    // The actions used here are 1 to send a message at once, 2 to schedule an operate, 3 to queue
    // an activity update and 4 to queue a link update. The message of action 1 depends on the
    // event: 1 tells of a changed value, 2 of a changed activity.
    DERegisterObserverInSubject(listener, subject, 1, 1);
    DERegisterObserverInSubject(listener, subject, 2, 1);
    DERegisterObserverInSubject(activityWatcher, subject, 1, 3);
    DERegisterObserverInSubject(linkWatcher, subject, 1, 4);
    DERegisterObserverInSubject(linkWatcher, subject, 3, 2);  // other events stay silent

    DESetObjectStateBits(relations[0], DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DESetObjectStateBits(relations[1], DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    journal().clear();
    EXPECT_EQ(DENotifyObservers(subject, 1), 0);
    // Only action 1 takes effect inside the call. The other links have just queued tasks, so the
    // journal holds a single message until DEProcessTasks runs.
    EXPECT_EQ(journal(), (std::vector<Message>{{listener, de::kNotifySubjectValueChanged, subject}}));
    EXPECT_EQ(DEOperateScheduled(relations[0]), 1);
    EXPECT_EQ(DEOperateScheduled(relations[1]), 1);
    // The watcher has a link update queued, which does not count as a scheduled operate.
    EXPECT_EQ(DEOperateScheduled(linkWatcher), 0);

    journal().clear();
    DEProcessTasks(0);
    std::vector<sDEObject*> operated;
    for (const Message& m : journal())
        if (m.message == de::kOperate) operated.push_back(m.object);
    // This must stop the test when it fails, because the range built next reads the first two
    // entries.
    ASSERT_GE(operated.size(), 2u);
    EXPECT_EQ(std::vector<sDEObject*>(operated.begin(), operated.begin() + 2),
              relations);  // lower address first
    // The watchers' tasks ran too.
    EXPECT_EQ(timesJournalled(Message{activityWatcher, de::kUpdateActivity, nullptr}), 1);
    EXPECT_EQ(timesJournalled(Message{linkWatcher, de::kCreateLinks, nullptr}), 1);

    journal().clear();
    DENotifyObservers(subject, 2);
    EXPECT_EQ(journal(), (std::vector<Message>{{listener, de::kNotifySubjectActivityChanged, subject}}));
    EXPECT_EQ(DENotifyObservers(nullptr, 1), -1);
}

// A notification skips subjects that never had an observer of its event;
// events outside the usual ones and observers moved over by a redirection
// are still reached.
TEST_F(LinksTest, NotificationReachesObserversOfAnyEventAndRedirectedOnes) {
    sDEObject* subject = make();
    sDEObject* from = make();
    sDEObject* to = make();
    std::vector<sDEObject*> relations = byAddress({make(kRelation), make(kRelation), make(kRelation)});
    for (sDEObject* r : relations) DESetObjectStateBits(r, DE_STATE_ACTIVE, DE_STATE_ACTIVE);
    DERegisterObserverInSubject(relations[0], subject, 9, 2);
    DERegisterObserverInSubject(relations[1], subject, -4, 2);
    DERegisterObserverInSubject(relations[2], from, 1, 2);
    // Tasks left over from the set-up are run first, so that a scheduled operate seen below can
    // come only from the notification under test.
    DEProcessTasks(0);

    // Each row names the one relation the event must schedule. Events 0 and 1 have no observer on
    // subject, and to has no observer at all before the redirection.
    const struct {
        sDEObject* subject;
        int event;
        sDEObject* scheduled;  // null: none
    } cases[] = {
        {subject, 9, relations[0]}, {subject, -4, relations[1]}, {subject, 0, nullptr},
        {subject, 1, nullptr},      {to, 1, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DENotifyObservers(c.subject, c.event), 0) << c.event;
        // All relations are asked, not just the expected one, so scheduling a wrong one fails as
        // well.
        for (sDEObject* r : relations) EXPECT_EQ(DEOperateScheduled(r), r == c.scheduled ? 1 : 0) << c.event;
        // The schedule is emptied here, or an operate from this row would be taken for one of the
        // next.
        DEProcessTasks(0);
    }

    DERedirectAllLinks(from, to);
    // The same notification scheduled nothing in the last row of the table. The link moved over
    // from the other object must now be found, so what a subject knows of its events has to follow
    // a redirection.
    DENotifyObservers(to, 1);
    EXPECT_EQ(DEOperateScheduled(relations[2]), 1);
    DEProcessTasks(0);
    // Unregistered observers are no longer reached, whatever the subject had.
    DEUnregisterObserverInSubject(relations[2], to);
    DENotifyObservers(to, 1);
    EXPECT_EQ(DEOperateScheduled(relations[2]), 0);
}

TEST_F(LinksTest, ALinkUpdateRunAtOnceDuringNotificationIsSafe) {
    sDEObject* subject = make();
    sDEObject* a = make();
    sDEObject* b = make();
    for (sDEObject* o : {a, b}) {
        // With this state bit the link update runs inside DENotifyObservers and is not queued, so
        // the observer list shrinks while it is being walked.
        DESetObjectStateBits(o, DE_STATE_NO_SCHEDULE, DE_STATE_NO_SCHEDULE);
        DERegisterObserverInSubject(o, subject, 1, 4);
    }
    // Both links are dropped by the first link update (create_links declares nothing).
    journal().clear();
    EXPECT_EQ(DENotifyObservers(subject, 1), 0);
    EXPECT_TRUE(de::fromHandle(subject)->observerLinks.empty());
    EXPECT_EQ(timesJournalled(Message{a, de::kCreateLinks, nullptr}), 1);
    // b is still reached after the update of a has already removed a link from the list, and its
    // message shows up without any DEProcessTasks call.
    EXPECT_EQ(timesJournalled(Message{b, de::kCreateLinks, nullptr}), 1);
}

// A notification walks the links the subject had when it began: a link
// removed by an earlier action is skipped, a link added meanwhile waits for
// the next notification.
TEST_F(LinksTest, ANotificationWalksTheLinksItBeganWith) {
    sDEObject* subject = make();
    std::vector<sDEObject*> o = byAddress({make(), make(), make()});
    DERegisterObserverInSubject(o[0], subject, 1, 1);
    DERegisterObserverInSubject(o[1], subject, 1, 1);
    // The hook acts on the message to o[0], which comes first because it has the lowest address.
    // It therefore changes the links while those of the other two still lie ahead.
    onMessage() = [&](const Message& m) {
        if (m.message != de::kNotifySubjectValueChanged || m.object != o[0]) return;
        DEUnregisterObserverInSubject(o[1], subject);
        DERegisterObserverInSubject(o[2], subject, 1, 1);
    };
    journal().clear();
    EXPECT_EQ(DENotifyObservers(subject, 1), 0);
    // o[2] sorts after the current place, so a walk that read the live list would reach it. Its
    // absence shows that new links wait.
    EXPECT_EQ(journal(), (std::vector<Message>{{o[0], de::kNotifySubjectValueChanged, subject}}));
    // Without this the hook would run again on the second notification and change the links once
    // more.
    onMessage() = nullptr;
    journal().clear();
    DENotifyObservers(subject, 1);
    EXPECT_EQ(journal(), (std::vector<Message>{{o[0], de::kNotifySubjectValueChanged, subject},
                                               {o[2], de::kNotifySubjectValueChanged, subject}}));
}

// An observer that destroys the subject on its notification ends the
// notification: the other observers hear nothing of a subject that is gone.
TEST_F(LinksTest, AnObserverMayDestroyTheSubjectItIsToldAbout) {
    sDEObject* subject = make();
    std::vector<sDEObject*> observers = byAddress({make(), make()});
    for (sDEObject* o : observers) DERegisterObserverInSubject(o, subject, 1, 1);
    onMessage() = [subject](const Message& m) {
        if (m.message != de::kNotifySubjectValueChanged) return;
        onMessage() = nullptr;
        DEDestroyObject(subject);
    };
    journal().clear();
    EXPECT_EQ(DENotifyObservers(subject, 1), 0);
    EXPECT_EQ(timesJournalled(Message{observers[0], de::kNotifySubjectValueChanged, subject}), 1);
    EXPECT_EQ(timesJournalled(Message{observers[1], de::kNotifySubjectValueChanged, subject}), 0);
    // The second observer does hear of the destruction, since its link still existed then. Only
    // the value message, which was to follow, is dropped.
    EXPECT_EQ(timesJournalled(Message{observers[1], de::kNotifySubjectDisconnected, subject}), 1);
}

// A relation may destroy itself while it declares its links (its inputs are
// gone, say): the link update does not touch it afterwards.
TEST_F(LinksTest, ARelationMayDestroyItselfWhileDeclaringItsLinks) {
    sDEObject* in = make();
    sDEObject* out = make();
    sDEObject* r = make(kRelation);
    sDEObject* inputs[] = {in};
    sDEObject* outputs[] = {out};
    DESetAttribute(r, kIn, 1, inputs);
    DESetAttribute(r, kOut, 1, outputs);
    onMessage() = [r](const Message& m) {
        // The relation goes away in the middle of its own link update, before that update could
        // finish with it.
        if (m.message == de::kCreateLinks && m.object == r) DEDestroyObject(r);
    };
    // The task counts as run even though its object no longer exists when it ends.
    EXPECT_EQ(DEProcessTasks(0), 1);
    EXPECT_EQ(liveObjects().count(r), 0u);
    // Neither side may keep a link to the destroyed relation, since links hold plain addresses
    // that later notifications would follow.
    EXPECT_TRUE(de::fromHandle(in)->observerLinks.empty());
    EXPECT_TRUE(de::fromHandle(out)->observerLinks.empty());
}

TEST_F(LinksTest, TheControllingRelationIsFoundAmongManyObserversAsTheLinksChange) {
    sDEObject* owner = make();
    sDEObject* y = make(kThing, owner);
    // Observers made before and after the controlling relation, so that its
    // link lies amid theirs.
    auto observe = [&](int count) {
        // Each new relation reads y as its only input and so adds exactly one observer link to it.
        for (int i = 0; i < count; ++i) DESetAttribute(make(kRelation, owner), kIn, 1, &y);
        DEProcessTasks(0);
    };
    auto controlling = [&]() {
        sDEObject* r = make(kRelation, owner);
        // Writing y gives the relation two links on it, for events 2 and 3, as
        // RelationsDeclareTheirLinksFromTheirAttributes shows.
        DESetAttribute(r, kOut, 1, &y);
        DEProcessTasks(0);
        return r;
    };
    observe(150);
    sDEObject* r = controlling();
    observe(150);
    EXPECT_EQ(DEGetControllingRelation(y), r);
    EXPECT_EQ(DEGetRedefinedControllingRelation(y), nullptr);
    observe(10);  // the links changed since the last answer
    EXPECT_EQ(DEGetControllingRelation(y), r);

    // A second relation writing y: redefining the first lets the second control.
    sDEObject* second = controlling();
    DESetObjectStateBits(r, DE_STATE_NO_OPERATE, DE_STATE_NO_OPERATE);
    // Setting the state bit changes no link, so the answer cannot rest on the links alone: a
    // result kept from before must be given up when the bit changes.
    EXPECT_EQ(DEGetControllingRelation(y), second);
    EXPECT_EQ(DEGetRedefinedControllingRelation(y), r);
    DESetObjectStateBits(r, DE_STATE_NO_OPERATE, 0);
    DESetObjectStateBits(second, DE_STATE_NO_OPERATE, DE_STATE_NO_OPERATE);
    // The roles swap with the bits: the relation that may operate controls, and the one marked not
    // to operate is the redefined one.
    EXPECT_EQ(DEGetControllingRelation(y), r);
    EXPECT_EQ(DEGetRedefinedControllingRelation(y), second);

    // Outputs dropped: no controlling relation is left.
    DESetAttribute(second, kOut, 0, nullptr);
    DEProcessTasks(0);
    // Only second had been redefined, so with its output gone nothing is left to report here,
    // while r still controls.
    EXPECT_EQ(DEGetRedefinedControllingRelation(y), nullptr);
    EXPECT_EQ(DEGetControllingRelation(y), r);
    DESetAttribute(r, kOut, 0, nullptr);
    DEProcessTasks(0);
    EXPECT_EQ(DEGetControllingRelation(y), nullptr);
    // What remains is one link for each reading relation, 150 + 150 + 10 = 310. The links of both
    // writing relations are gone.
    EXPECT_EQ(de::fromHandle(y)->observerLinks.size(), 310u);
}

TEST_F(LinksTest, RelationsDeclareTheirLinksFromTheirAttributes) {
    sDEObject* owner = make();
    sDEObject* a = make(kThing, owner);
    sDEObject* b = make(kThing, owner);
    sDEObject* y = make(kThing, owner);
    sDEObject* r = make(kRelation, owner);
    // The null in the middle must be skipped without ending the list, or b would get no link.
    sDEObject* inputs[] = {a, nullptr, b};
    DESetAttribute(r, kIn, 3, inputs);
    DESetAttribute(r, kOut, 1, &y);
    journal().clear();
    DEProcessTasks(0);
    EXPECT_TRUE(linked(r, a, 1, 2));
    EXPECT_TRUE(linked(r, b, 1, 2));
    // An output is linked twice: event 2 with action 3, and event 3 with action 0. The first would
    // queue an activity update on a notification of event 2.
    EXPECT_TRUE(linked(r, y, 2, 3));
    EXPECT_TRUE(linked(r, y, 3, 0));
    // Two inputs with one link each and one output with two make 1 + 1 + 2 = 4, so the null
    // element added nothing.
    EXPECT_EQ(de::fromHandle(r)->subjectLinks.size(), 4u);
    EXPECT_EQ(timesJournalled(Message{r, de::kCreateLinks, nullptr}), 1);
    // The new input links queued an operate, which ran.
    EXPECT_EQ(timesJournalled(Message{r, de::kOperate, nullptr}), 1);
    EXPECT_EQ(DEGetControllingRelation(y), r);
    EXPECT_EQ(DEGetRedefinedControllingRelation(y), nullptr);

    // Dropping an input drops its link at the next run.
    DESetAttribute(r, kIn, 1, &b);
    DEProcessTasks(0);
    EXPECT_FALSE(linked(r, a, 1, 2));
    EXPECT_TRUE(linked(r, b, 1, 2));
    // The declared links already match the stored ones, so a further update reports no change.
    EXPECT_EQ(de::updateLinks(de::fromHandle(r)), 0);  // nothing changes any more

    // A redefined relation keeps its links but no longer controls.
    DESetObjectStateBits(r, DE_STATE_NO_OPERATE, DE_STATE_NO_OPERATE);
    EXPECT_EQ(DEGetControllingRelation(y), nullptr);
    EXPECT_EQ(DEGetRedefinedControllingRelation(y), r);
    EXPECT_EQ(DEGetControllingRelation(nullptr), nullptr);

    // Unresolvable elements link nothing; NULL relations answer -1.
    EXPECT_EQ(DELinkInputAttribute(nullptr, kIn), -1);
    EXPECT_EQ(DELinkOutputAttribute(nullptr, kOut), -1);
    // The relation has no attribute 999. That is not an error but simply links nothing, so the
    // answer is 0.
    EXPECT_EQ(DELinkInputAttribute(r, 999), 0);
}

TEST_F(LinksTest, ARelationWhoseOutputIsDestroyedIsDisconnectedTwice) {
    sDEObject* y = make();
    sDEObject* r = relation({}, {y});
    journal().clear();
    DEDestroyObject(y);
    // The relation holds two links on its output, for events 2 and 3, and is told once for each.
    // Code that handles this message must bear the repetition.
    EXPECT_EQ(timesJournalled(Message{r, de::kNotifySubjectDisconnected, y}), 2);
}

TEST_F(LinksTest, MatchingQueries) {
    sDEObject* subject = make();
    sDEObject* r = make(kRelation);
    sDEObject* t = make(kThing);
    // On event 1 the subject has three links, two from r and one from t, and on event 2 one from
    // t. The counts below follow from this.
    DERegisterObserverInSubject(r, subject, 1, 2);
    DERegisterObserverInSubject(r, subject, 1, 1);
    DERegisterObserverInSubject(t, subject, 1, 2);
    DERegisterObserverInSubject(t, subject, 2, 3);

    EXPECT_EQ(DEGetFirstMatchingObserver(subject, 1, kRelation), r);
    EXPECT_EQ(DEGetFirstMatchingObserver(subject, 2, 0), t);
    EXPECT_EQ(DEGetFirstMatchingObserver(subject, 3, 0), nullptr);
    EXPECT_EQ(DEGetFirstMatchingObserver(subject, 1, 99999), nullptr);
    Collector all;
    // r counts here as well, so an object of class kRelation also matches kThing: two links of r
    // and one of t make 3.
    EXPECT_EQ(DEGetMatchingObservers(subject, 1, kThing, all.get()), 3);  // once per link
    Collector relations;
    EXPECT_EQ(DEGetMatchingObservers(subject, 1, kRelation, relations.get()), 2);
    EXPECT_EQ(relations.objects(), (std::vector<sDEObject*>{r, r}));
    // A class that no object has gives 0, and so does a null subject, where the registering
    // functions would answer -1.
    EXPECT_EQ(DEGetMatchingObservers(subject, 1, 99999, all.get()), 0);
    EXPECT_EQ(DEGetMatchingObservers(nullptr, 1, 0, all.get()), 0);
    Collector subjects;
    EXPECT_EQ(DEGetMatchingSubjects(t, 2, 0, subjects.get()), 1);
    EXPECT_EQ(subjects.objects(), std::vector<sDEObject*>{subject});

    Collector operating;
    // This query filters by event and action instead of event and class. Action 2 leaves one link
    // of each observer, and an action of -1 accepts every action, which gives 3.
    EXPECT_EQ(DEGetObservers(subject, 1, 2, operating.get()), 2);
    EXPECT_EQ(operating.objects(), byAddress({r, t}));
    Collector any;
    EXPECT_EQ(DEGetObservers(subject, 1, -1, any.get()), 3);
    EXPECT_EQ(DEGetSubjects(r, 1, 1, any.get()), 1);
    EXPECT_EQ(DEGetObservers(subject, 1, 2, nullptr), 0);
    EXPECT_EQ(DEGetSubjects(nullptr, 1, 2, any.get()), 0);

    // The callback may change the links: the matches were collected first.
    struct Unlinker {
        sDEObject* subject;
        int calls = 0;
    } unlinker{subject};
    // The lambda captures nothing, as it has to become a plain function pointer, so its state
    // travels through the user pointer.
    DEObjectEnumerator dropping{[](void* user, void* item) {
                                    auto* u = static_cast<Unlinker*>(user);
                                    ++u->calls;
                                    DEUnregisterObserverInSubject(static_cast<sDEObject*>(item), u->subject);
                                },
                                &unlinker};
    EXPECT_EQ(DEGetObservers(subject, 1, -1, &dropping), 3);
    // The first call for r drops both of its links, yet r is still reported a second time. The
    // callback must therefore expect items whose link is already gone.
    EXPECT_EQ(unlinker.calls, 3);
    EXPECT_TRUE(de::fromHandle(subject)->observerLinks.empty());
}

TEST_F(LinksTest, RedirectionMovesLinksAndReferences) {
    sDEObject* from = make();
    sDEObject* to = make();
    sDEObject* subject = make();
    sDEObject* observer = make();
    sDEObject* holder = make();
    // The object is given every role that can be redirected: it observes subject, is observed by
    // observer, and stands twice in an attribute of holder.
    DERegisterObserverInSubject(from, subject, 1, 2);
    DERegisterObserverInSubject(observer, from, 2, 3);
    sDEObject* refs[] = {from, subject, from};
    DESetAttribute(holder, kIn, 3, refs);
    DEProcessTasks(0);

    ConsoleRecorder record;
    EXPECT_EQ(DERedirectAllLinks(from, to), 1);
    record.stop();

    EXPECT_TRUE(linked(to, subject, 1, 2));
    EXPECT_TRUE(linked(observer, to, 2, 3));
    EXPECT_TRUE(de::fromHandle(from)->subjectLinks.empty());
    EXPECT_TRUE(de::fromHandle(from)->observerLinks.empty());
    // The link was moved and not copied, so subject still has one observer link.
    EXPECT_EQ(de::fromHandle(subject)->observerLinks.size(), 1u);
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 0), to);
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 2), to);
    EXPECT_EQ(de::fromHandle(holder)->attributes[kIn][0].id, 0);
    // Both elements that named the old object now count for the new one, and the element between
    // them is untouched.
    EXPECT_EQ(referrerCount(to, holder), 2);
    EXPECT_TRUE(de::fromHandle(from)->referrers.empty());
    EXPECT_EQ(record.markers, (std::vector<int>{DEDebug, DEEnd}));
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix. The address that follows differs from run to run and is left out.
    EXPECT_EQ(u8(record.text).rfind("Redirect attributes to [object (", 0), 0u) << u8(record.text);
    EXPECT_NE(u8(record.text).find("not owned]\n  in [object ("), std::string::npos) << u8(record.text);

    EXPECT_EQ(DERedirectAllLinks(to, to), 0);
    EXPECT_EQ(DERedirectAllLinks(nullptr, to), -1);
    // Destroying the old object no longer touches what moved.
    DEDestroyObject(from);
    // The holder no longer refers to the destroyed object, so its elements are not cleared along
    // with it.
    EXPECT_EQ(DEGetAttributeElement(holder, kIn, 0), to);
}

// A free point p, relation r1 (p -> a), relation r2 (a -> b), relation r3
// (q -> c) elsewhere.
class ClosureTest : public LinksTest {
protected:
    void SetUp() override {
        LinksTest::SetUp();
        home = make();
        elsewhere = make();
        p = make(kThing, home);
        a = make(kThing, home);
        b = make(kThing, home);
        q = make(kThing, home);
        c = make(kThing, home);
        r1 = relation({p}, {a}, home);
        // This relation alone belongs to elsewhere, which gives the owner filter in the Inputs
        // test something to reject.
        r2 = relation({a}, {b}, elsewhere);
        r3 = relation({q}, {c}, home);
        set = DECreateObjectSet();
    }
    void TearDown() override {
        // The set is released before the base fixture clears up the objects that it refers to.
        DEDestroyObjectSet(set);
        LinksTest::TearDown();
    }
    sDEObject *home, *elsewhere, *p, *a, *b, *q, *c, *r1, *r2, *r3;
    sDEObjectSet* set;
};

TEST_F(ClosureTest, OutputsOfAFreePoint) {
    DEInsertObjectInSet(set, p);
    // The walk goes from p to its reader r1, on to the output a, its reader r2 and the output b,
    // which makes 5 objects. The chain q, r3, c is not connected and stays out. The answer is the
    // size of the extended set.
    EXPECT_EQ(DEExtendSetToOutputs(set), 5);
    EXPECT_EQ(setContents(set), byAddress({p, r1, a, r2, b}));
    EXPECT_EQ(DEExtendSetToOutputs(nullptr), -1);
}

TEST_F(ClosureTest, RelationOutputs) {
    DEInsertObjectInSet(set, r1);
    DEInsertObjectInSet(set, p);
    // Only relations already in the set add their outputs: r1 brings a. r2 reads a but is not a
    // member, so neither it nor b is added.
    EXPECT_EQ(DEExtendSetToRelationOutputs(set), 3);
    EXPECT_EQ(setContents(set), byAddress({p, r1, a}));
}

TEST_F(ClosureTest, Inputs) {
    DEInsertObjectInSet(set, b);
    // The second argument asks for the whole chain and the null owner for no filter. From b the
    // walk goes back over r2, a and r1 to p.
    EXPECT_EQ(DEExtendSetToInputs(set, 1, nullptr), 5);
    EXPECT_EQ(setContents(set), byAddress({b, r2, a, r1, p}));

    // Not recursive: one step, then filtered by owner. b's controlling
    // relation r2 belongs elsewhere and stays out; a member owned elsewhere
    // drops out of the set.
    sDEObjectSet* one = DECreateObjectSet();
    DEInsertObjectInSet(one, b);
    DEInsertObjectInSet(one, r2);
    // The member r2 contributes its input a and is then dropped, since it belongs to elsewhere.
    // One step does not reach r1, which writes a, so b and a remain.
    EXPECT_EQ(DEExtendSetToInputs(one, 0, home), 2);
    EXPECT_EQ(setContents(one), byAddress({b, a}));
    DEDestroyObjectSet(one);
}

}  // namespace

}  // namespace links_test
