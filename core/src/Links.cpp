// Links between observers and subjects: registration, notification, the link
// update, queries, redirection and the closure walks over object sets.
#include "Links.h"

#include <deque>
#include <list>
#include <vector>

#include "Activity.h"
#include "Attributes.h"
#include "Console.h"
#include "Guard.h"
#include "ObjectSet.h"
#include "Writers.h"

namespace de {

bool addLink(Object* observer, Object* subject, int event, int action) {
    bool added = observer->subjectLinks.insert(LinkInfo(subject, event, action));
    if (event == DE_EVENT_CONTROLLED_OUTPUT) observer->outputsFlagged = false;
    subject->observerLinks.insert(LinkInfo(observer, event, action));
    noteObserved(subject, event);
    return added;
}

void removeSubjectLinks(Object* observer) {
    for (const LinkInfo& link : observer->subjectLinks)
        link.target->observerLinks.erase(LinkInfo(observer, link.event, link.action));
    observer->subjectLinks.clear();
}

void performAction(Object* observer, Object* subject, int event, int action) {
    switch (action) {
        case DE_ACTION_NOTIFY:
            if (event == DE_EVENT_VALUE_CHANGED)
                send(observer, kNotifySubjectValueChanged, toHandle(subject));
            else if (event == DE_EVENT_ACTIVITY_CHANGED)
                send(observer, kNotifySubjectActivityChanged, toHandle(subject));
            break;
        case DE_ACTION_OPERATE:
            scheduleOperate(observer);
            break;
        case DE_ACTION_UPDATE_ACTIVITY:
            DEScheduleUpdateActivity(toHandle(observer));
            break;
        case DE_ACTION_UPDATE_LINKS:
            DEScheduleUpdateLinks(toHandle(observer));
            break;
        default:
            break;
    }
}

// The subjects' activity updates tell them of their new activity, and a
// handler may destroy the object or other subjects (so may the object's
// create_links): each is followed and left alone once gone.
int updateLinks(Object* object) {
    LinkSet before = object->subjectLinks;
    std::list<ObjectWatch> formerSubjects;
    for (const LinkInfo& link : before) formerSubjects.emplace_back(link.target);
    removeSubjectLinks(object);
    const ObjectWatch watch(object);
    send(object, kCreateLinks, nullptr);
    // An object that destroyed itself while declaring its links has no links
    // left to compare, as after any destruction.
    if (watch.get() == nullptr) return before.empty() ? 0 : 1;
    std::vector<LinkInfo> added;
    std::list<ObjectWatch> addedSubjects;
    for (const LinkInfo& link : object->subjectLinks) {
        if (before.count(link) != 0) continue;
        added.push_back(link);
        addedSubjects.emplace_back(link.target);
    }
    std::vector<const ObjectWatch*> removedSubjects;
    auto former = formerSubjects.begin();
    for (const LinkInfo& link : before) {
        const ObjectWatch& subject = *former++;
        if (object->subjectLinks.count(link) == 0) removedSubjects.push_back(&subject);
    }
    auto subject = addedSubjects.begin();
    for (const LinkInfo& link : added) {
        const ObjectWatch& target = *subject++;
        if (target.get() == nullptr) continue;
        if (watch.get() != nullptr) performAction(object, target.get(), link.event, link.action);
        if (target.get() != nullptr) updatePrimitiveActivity(target.get());
    }
    for (const ObjectWatch* removed : removedSubjects) {
        if (removed->get() != nullptr) updatePrimitiveActivity(removed->get());
    }
    return added.empty() && removedSubjects.empty() ? 0 : 1;
}

namespace {

// The targets of the links of a set with this event (and this action unless
// action is -1), in link order, one entry per link.
std::vector<Object*> linkTargets(const LinkSet& links, int event, int action) {
    std::vector<Object*> targets;
    for (const LinkInfo& link : links) {
        if (link.event == event && (action == -1 || link.action == action)) targets.push_back(link.target);
    }
    return targets;
}

std::vector<Object*> matchingTargets(const LinkSet& links, int event, int classId) {
    std::vector<Object*> targets;
    for (const LinkInfo& link : links) {
        if (link.event == event && (classId == 0 || derivesFrom(link.target->classRecord, classId)))
            targets.push_back(link.target);
    }
    return targets;
}

bool classKnown(int classId) {
    return classId == 0 || ClassRegistry::instance().find(classId) != nullptr;
}

Object* controllingRelation(Object* object, bool redefined) {
    size_t left = 0;
    for (LinkList::const_iterator link = object->observerLinks.firstWithEvent(DE_EVENT_CONTROLLED_OUTPUT, &left);
         left > 0; ++link) {
        if (link->event != DE_EVENT_CONTROLLED_OUTPUT) continue;
        if (link->target->hasState(DE_STATE_NO_OPERATE) == redefined) return link->target;
        --left;
    }
    return nullptr;
}

void linkAttribute(Object* relation, int attributeId, bool output) {
    auto it = relation->attributes.find(attributeId);
    if (it == relation->attributes.end()) return;
    for (size_t i = 0; i < it->second.size(); ++i) {
        Object* element = resolveElement(relation, it->second[i]);
        if (element == nullptr) continue;
        if (output) {
            addLink(relation, element, DE_EVENT_ACTIVITY_CHANGED, DE_ACTION_UPDATE_ACTIVITY);
            addLink(relation, element, DE_EVENT_CONTROLLED_OUTPUT, DE_ACTION_NONE);
        } else {
            addLink(relation, element, DE_EVENT_VALUE_CHANGED, DE_ACTION_OPERATE);
        }
    }
}

// Moves the links of one side of "from" onto "to".
void redirectLinks(Object* from, Object* to, LinkSet Object::*ownSide, LinkSet Object::*otherSide) {
    std::vector<LinkInfo> links((from->*ownSide).begin(), (from->*ownSide).end());
    for (const LinkInfo& link : links) {
        LinkSet& mirror = link.target->*otherSide;
        mirror.erase(LinkInfo(from, link.event, link.action));
        mirror.insert(LinkInfo(to, link.event, link.action));
        if (otherSide == &Object::observerLinks) noteObserved(link.target, link.event);
        (to->*ownSide).insert(LinkInfo(link.target, link.event, link.action));
        if (ownSide == &Object::observerLinks) noteObserved(to, link.event);
        // A relation that now controls another object may control one that
        // is not flagged.
        if (link.event == DE_EVENT_CONTROLLED_OUTPUT)
            (ownSide == &Object::subjectLinks ? to : link.target)->outputsFlagged = false;
    }
    (from->*ownSide).clear();
}

void writeRedirectMessage(Object* to, Object* holder) {
    const DEConsole& console = de::console();
    console.marker(console.user, DEDebug);
    writeText(console, u"Redirect attributes to ");
    describeObject(console, to);
    writeText(console, u"\n  in ");
    describeObject(console, holder);
    console.marker(console.user, DEEnd);
}

struct ClosureRule {
    int subjectEvent, subjectAction;
    int observerEvent, observerAction;
};

void appendNeighbours(Object* object, const ClosureRule& rule, std::deque<Object*>& work) {
    for (Object* subject : linkTargets(object->subjectLinks, rule.subjectEvent, rule.subjectAction))
        work.push_back(subject);
    for (Object* observer : linkTargets(object->observerLinks, rule.observerEvent, rule.observerAction))
        work.push_back(observer);
}

int extendSet(sDEObjectSet* set, const ClosureRule& rule, bool transitive, Object* ownerFilter) {
    ObjectOrderedSet& objects = set->objects;
    std::deque<Object*> work(objects.begin(), objects.end());
    if (!transitive) {
        for (Object* member : objects) appendNeighbours(member, rule, work);
    }
    objects.clear();
    while (!work.empty()) {
        Object* item = work.front();
        work.pop_front();
        if (objects.count(item) != 0) continue;
        if (ownerFilter != nullptr && item->owner != ownerFilter) continue;
        objects.insert(item);
        if (transitive) appendNeighbours(item, rule, work);
    }
    return static_cast<int>(objects.size());
}

}  // namespace
}  // namespace de

using de::fromHandle;
using de::Object;
using de::toHandle;

DE_API int DELinkInputAttribute(sDEObject* relation, int attributeId) {
    return de::guarded<int>(-1, [&]() -> int {
        if (relation == nullptr) return -1;
        de::linkAttribute(fromHandle(relation), attributeId, false);
        return 0;
    });
}

DE_API int DELinkOutputAttribute(sDEObject* relation, int attributeId) {
    return de::guarded<int>(-1, [&]() -> int {
        if (relation == nullptr) return -1;
        de::linkAttribute(fromHandle(relation), attributeId, true);
        return 0;
    });
}

DE_API int DERegisterObserverInSubject(sDEObject* observer, sDEObject* subject, int event, int action) {
    return de::guarded<int>(-1, [&]() -> int {
        if (observer == nullptr || subject == nullptr) return -1;
        de::addLink(fromHandle(observer), fromHandle(subject), event, action);
        return 0;
    });
}

DE_API int DEUnregisterObserverInSubject(sDEObject* observer, sDEObject* subject) {
    return de::guarded<int>(-1, [&]() -> int {
        if (observer == nullptr || subject == nullptr) return -1;
        Object* o = fromHandle(observer);
        Object* s = fromHandle(subject);
        for (auto it = o->subjectLinks.begin(); it != o->subjectLinks.end();) {
            if (it->target == s) {
                s->observerLinks.erase(de::LinkInfo(o, it->event, it->action));
                it = o->subjectLinks.erase(it);
            } else {
                ++it;
            }
        }
        return 0;
    });
}

DE_API int DEUnregisterObserverInAllSubjects(sDEObject* object) {
    return de::guarded<int>(-1, [&]() -> int {
        if (object == nullptr) return -1;
        de::removeSubjectLinks(fromHandle(object));
        return 0;
    });
}

namespace de {
namespace {

// The observers are spread over the heap: scheduling one reads its state
// and its task node, which lie in its first cache line, asked for this many
// links ahead.
constexpr size_t kObserversAhead = 8;

void prefetchObserver(const LinkInfo& link) {
    __builtin_prefetch(link.target);
}

// Performs the actions of the subject's links with this event, in link
// order, over the links the subject had when the call began. An action may
// change the links (a message, or a link update run at once) or even destroy
// the subject, which ends the walk: once the links have changed, each link
// is checked again before its action.
//
// Scheduling an operate sends no message and changes no link: up to the
// first other action the links are read in place, with nothing set up. This
// part answers the position of the first link with another action (the
// count when there is none).
inline size_t scheduleObserverOperates(Object* subject, int event) {
    const LinkList& list = subject->observerLinks;
    const uint64_t operate = LinkInfo::key(event, DE_ACTION_OPERATE);
    // False at the first link with this event and another action.
    const auto schedule = [&](const LinkInfo& link) {
        if (link.key() == operate) {
            scheduleOperate(link.target);
            return true;
        }
        return link.event != event;
    };
    size_t done = 0;
    const size_t spans = list.spanCount();
    for (size_t s = 0; s < spans; ++s) {
        const LinkList::Span links = list.span(s);
        const size_t count = links.size;
        size_t i = 0;
        // Long runs: the observers a few links ahead are asked for, at the
        // end of a run those at the start of the next.
        for (; i + kObserversAhead < count; ++i) {
            prefetchObserver(links.data[i + kObserversAhead]);
            if (!schedule(links.data[i])) return done + i;
        }
        if (s + 1 < spans) {
            const LinkList::Span next = list.span(s + 1);
            for (size_t k = 0; k < kObserversAhead && k < next.size; ++k) prefetchObserver(next.data[k]);
        }
        for (; i < count; ++i) {
            if (!schedule(links.data[i])) return done + i;
        }
        done += count;
    }
    return done;
}

// The rest of the walk, from the first link with another action (at
// position first).
__attribute__((noinline)) void performObserverActions(Object* subject, int event, size_t first) {
    const ObjectWatch watch(subject);
    LinkList::const_iterator from = subject->observerLinks.begin();
    for (size_t i = 0; i < first; ++i) ++from;
    LinkList::Walk walk(subject->observerLinks, from, first);
    for (; const LinkInfo* current = walk.current(); walk.advance()) {
        if (current->event != event) continue;
        const LinkInfo link = *current;
        if (walk.changed() && subject->observerLinks.count(link) == 0) continue;
        performAction(link.target, subject, link.event, link.action);
        if (watch.get() == nullptr) break;
    }
}

}  // namespace
}  // namespace de

// Scheduling cannot fail: only the other actions are guarded.
DE_API int DENotifyObservers(sDEObject* subject, int event) {
    if (subject == nullptr) return -1;
    de::Object* s = fromHandle(subject);
    if (!de::mayBeObserved(s, event)) return 0;
    const size_t first = de::scheduleObserverOperates(s, event);
    if (first == s->observerLinks.size()) return 0;
    return de::guarded<int>(-1, [&]() -> int {
        de::performObserverActions(s, event, first);
        return 0;
    });
}

DE_API sDEObject* DEGetControllingRelation(sDEObject* object) {
    return de::guarded<sDEObject*>(nullptr, [&]() -> sDEObject* {
        return object ? toHandle(de::controllingRelation(fromHandle(object), false)) : nullptr;
    });
}

DE_API sDEObject* DEGetRedefinedControllingRelation(sDEObject* object) {
    return de::guarded<sDEObject*>(nullptr, [&]() -> sDEObject* {
        return object ? toHandle(de::controllingRelation(fromHandle(object), true)) : nullptr;
    });
}

DE_API sDEObject* DEGetFirstMatchingObserver(sDEObject* subject, int event, int classId) {
    return de::guarded<sDEObject*>(nullptr, [&]() -> sDEObject* {
        if (subject == nullptr || !de::classKnown(classId)) return nullptr;
        auto matches = de::matchingTargets(fromHandle(subject)->observerLinks, event, classId);
        return matches.empty() ? nullptr : toHandle(matches.front());
    });
}

DE_API int DEGetMatchingObservers(sDEObject* subject, int event, int classId,
                                  const DEObjectEnumerator* enumerator) {
    return de::guarded<int>(-1, [&]() -> int {
        if (subject == nullptr || !de::classKnown(classId)) return 0;
        return de::enumerate(de::matchingTargets(fromHandle(subject)->observerLinks, event, classId),
                             enumerator);
    });
}

DE_API int DEGetMatchingSubjects(sDEObject* observer, int event, int classId,
                                 const DEObjectEnumerator* enumerator) {
    return de::guarded<int>(-1, [&]() -> int {
        if (observer == nullptr || !de::classKnown(classId)) return 0;
        return de::enumerate(de::matchingTargets(fromHandle(observer)->subjectLinks, event, classId),
                             enumerator);
    });
}

DE_API int DEGetObservers(sDEObject* subject, int event, int action, const DEObjectEnumerator* enumerator) {
    return de::guarded<int>(-1, [&]() -> int {
        if (subject == nullptr || enumerator == nullptr) return 0;
        return de::enumerate(de::linkTargets(fromHandle(subject)->observerLinks, event, action), enumerator);
    });
}

DE_API int DEGetSubjects(sDEObject* observer, int event, int action, const DEObjectEnumerator* enumerator) {
    return de::guarded<int>(-1, [&]() -> int {
        if (observer == nullptr || enumerator == nullptr) return 0;
        return de::enumerate(de::linkTargets(fromHandle(observer)->subjectLinks, event, action), enumerator);
    });
}

DE_API int DERedirectAllLinks(sDEObject* from, sDEObject* to) {
    return de::guarded<int>(-1, [&]() -> int {
        if (from == nullptr || to == nullptr) return -1;
        if (from == to) return 0;
        Object* f = fromHandle(from);
        Object* t = fromHandle(to);
        de::redirectLinks(f, t, &Object::subjectLinks, &Object::observerLinks);
        de::redirectLinks(f, t, &Object::observerLinks, &Object::subjectLinks);
        std::vector<Object*> holders;
        for (const auto& entry : f->referrers) holders.push_back(entry.first);
        f->referrers.clear();
        for (Object* holder : holders) {
            de::writeRedirectMessage(t, holder);
            for (auto& attribute : holder->attributes) {
                for (de::AttributeElement& element : attribute.second) {
                    if (element.object != f) continue;
                    element = de::AttributeElement{0, t};
                    de::addReferrer(t, holder);
                }
            }
        }
        return 1;
    });
}

DE_API int DEExtendSetToOutputs(sDEObjectSet* set) {
    return de::guarded<int>(-1, [&]() -> int {
        if (set == nullptr) return -1;
        return de::extendSet(
            set, {DE_EVENT_CONTROLLED_OUTPUT, DE_ACTION_NONE, DE_EVENT_VALUE_CHANGED, DE_ACTION_OPERATE},
            true, nullptr);
    });
}

DE_API int DEExtendSetToRelationOutputs(sDEObjectSet* set) {
    return de::guarded<int>(-1, [&]() -> int {
        if (set == nullptr) return -1;
        return de::extendSet(set, {DE_EVENT_CONTROLLED_OUTPUT, DE_ACTION_NONE, 0, 0}, true, nullptr);
    });
}

DE_API int DEExtendSetToInputs(sDEObjectSet* set, int recursive, sDEObject* owner) {
    return de::guarded<int>(-1, [&]() -> int {
        if (set == nullptr) return -1;
        return de::extendSet(
            set, {DE_EVENT_VALUE_CHANGED, DE_ACTION_OPERATE, DE_EVENT_CONTROLLED_OUTPUT, DE_ACTION_NONE},
            recursive != 0, fromHandle(owner));
    });
}
