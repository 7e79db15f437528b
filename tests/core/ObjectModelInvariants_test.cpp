// Random sequences of operations on objects, attributes, links, tasks and
// clones, checked after every step: owners, members and id maps agree, links
// are stored on both sides, referrer counts match the attributes, and nothing
// refers to a destroyed object.
#include <ovxde/DEConsole.h>

#include <random>
#include <sstream>

#include "Attributes.h"
#include "CloneTable.h"
#include "ObjectSet.h"
#include "ObjectTesting.h"

namespace objectmodelinvariants_test {

using namespace ovxtest;

namespace {

using Invariants = ObjectTest;

// Returns the broken rules found for o as text, or an empty string when o is consistent. live
// holds the handles known to be alive, and each pointer is looked up there before it is followed,
// since a stale one must be reported and not read.
std::string checkObject(de::Object* o, const std::set<sDEObject*>& live) {
    std::ostringstream problems;
    auto isLive = [&](de::Object* x) { return live.count(de::toHandle(x)) != 0; };
    if (o->owner != nullptr) {
        if (!isLive(o->owner))
            problems << "dead owner; ";
        else if (o->owner->members.count(o) == 0)
            problems << "not among its owner's members; ";
        if (o->id != 0 && isLive(o->owner)) {
            auto it = o->owner->idMap.find(o->id);
            if (it == o->owner->idMap.end() || it->second != o) problems << "id not mapped by its owner; ";
        }
    }
    for (de::Object* m : o->members)
        if (!isLive(m) || m->owner != o) problems << "stray member; ";
    for (const auto& [id, m] : o->idMap)
        if (!isLive(m) || m->owner != o || m->id != id) problems << "stray id " << id << "; ";
    // A link is stored twice, and the two entries differ in the object they name: if o observes s
    // with event 2 and action 3, s must hold (o, 2, 3) among its observer links.
    for (const de::LinkInfo& l : o->subjectLinks) {
        if (!isLive(l.target))
            problems << "link to a dead subject; ";
        else if (l.target->observerLinks.count(de::LinkInfo(o, l.event, l.action)) == 0)
            problems << "link missing on the subject side; ";
    }
    for (const de::LinkInfo& l : o->observerLinks) {
        if (!isLive(l.target))
            problems << "link to a dead observer; ";
        else if (l.target->subjectLinks.count(de::LinkInfo(o, l.event, l.action)) == 0)
            problems << "link missing on the observer side; ";
    }
    for (const auto& [holder, n] : o->referrers) {
        if (!isLive(holder)) {
            problems << "dead referrer; ";
            continue;
        }
        // The count runs over all attributes of the holder: one that has o twice in kIn and once
        // in kOut must be counted as 3. A count of 0 is reported too, so an entry has to go with
        // its last element.
        int held = 0;
        for (const auto& attribute : holder->attributes)
            for (const de::AttributeElement& e : attribute.second) held += e.object == o;
        if (held != n || n <= 0) problems << "referrer count " << n << " for " << held << " elements; ";
    }
    // The loop above visits holders that are already counted; a missing entry shows up here, from
    // the holder's side.
    for (const auto& attribute : o->attributes)
        for (const de::AttributeElement& e : attribute.second) {
            if (e.object == nullptr) continue;
            if (!isLive(e.object))
                problems << "element holds a dead object; ";
            else if (e.object->referrers.count(o) == 0)
                problems << "element not counted; ";
        }
    return problems.str();
}

// ASSERT_TRUE leaves this function at the first inconsistent object but not the test that called
// it, so the caller has to ask HasFatalFailure().
void checkAll() {
    for (sDEObject* o : liveObjects()) {
        std::string problems = checkObject(de::fromHandle(o), liveObjects());
        ASSERT_TRUE(problems.empty()) << problems;
    }
}

TEST_F(Invariants, HoldUnderRandomOperations) {
    DEConsole saved;
    DEGetConsole(&saved);
    DESetConsole(nullptr);
    // An operating relation notifies the observers of its outputs, so that a change can travel on
    // to the relations linked to them.
    onOperate() = [](sDEObject* r) {
        for (int i = 0; i < DEGetAttributeSize(r, kOut); ++i)
            if (sDEObject* out = DEGetAttributeElement(r, kOut, i)) DENotifyObservers(out, 1);
    };
    // The fixed seed repeats the numbers drawn, but pick() counts through a set ordered by
    // address, so a number may select another object in another run.
    std::mt19937 random(20261214);
    auto pick = [&]() -> sDEObject* {
        if (liveObjects().empty()) return nullptr;
        auto it = liveObjects().begin();
        std::advance(it, random() % liveObjects().size());
        return *it;
    };
    auto pickOrNull = [&]() -> sDEObject* { return random() % 5 == 0 ? nullptr : pick(); };

    for (int step = 0; step < 4000; ++step) {
        sDEObject* a = pick();
        sDEObject* b = pickOrNull();
        switch (random() % 16) {
            case 0:
            case 1:
                make(random() % 2 ? kThing : kRelation, b);
                break;
            case 2:
                // Waits for more than 20 live objects, so that the sequence does not keep wiping
                // out the few there are.
                if (a && liveObjects().size() > 20) DEDestroyObject(a);
                break;
            case 3:
                if (a && liveObjects().size() > 20) DEDestroyObjectLater(a);
                break;
            case 4:
                DESetOwner(a, b);
                break;
            case 5:
                // Ids run from 0 to -5: so few values make clashes among members common, and 0
                // takes the id away.
                random() % 2 ? DEAssignID(a) : DEAssignSpecificID(a, -static_cast<int>(random() % 6));
                break;
            case 6:
            case 7: {
                sDEObject* refs[3] = {pickOrNull(), pickOrNull(), pickOrNull()};
                // The count is 0 to 3, within the three entries of refs, and the entries
                // themselves may be null or repeated.
                DESetAttribute(a, random() % 2 ? kIn : kOut, static_cast<int>(random() % 4), refs);
                break;
            }
            case 8:
                DEClearAttribute(a, random() % 2 ? kIn : kOut);
                break;
            case 9:
                if (a && b) DERegisterObserverInSubject(a, b, 1 + random() % 3, random() % 5);
                break;
            case 10:
                if (a && b) DEUnregisterObserverInSubject(a, b);
                break;
            case 11:
                DENotifyObservers(a, 1 + random() % 2);
                break;
            case 12:
                DEProcessTasks(0);
                break;
            case 13:
                if (a && b) DERedirectAllLinks(a, b);
                break;
            case 14: {
                sDEObjectSet* set = DECreateObjectSet();
                sDECloneTable* table = DECreateCloneTable();
                for (int i = 0; i < 3; ++i)
                    if (sDEObject* o = pick()) DEInsertObjectInSet(set, o);
                if (random() % 2) DEExtendSetToOutputs(set);
                // No cloning from 400 objects on, since clones multiply and checkAll() visits the
                // live objects after each step.
                if (liveObjects().size() < 400)
                    DECloneObjects(set, table, pickOrNull(), static_cast<int>(random() % 2));
                DEDestroyObjectSet(set);
                DEDestroyCloneTable(table);
                break;
            }
            case 15:
                DESetObjectStateBits(a, DE_STATE_INACTIVABLE | DE_STATE_ACTIVE | DE_STATE_NO_SCHEDULE,
                                     static_cast<unsigned>(random()));
                if (a) DEScheduleUpdateLinks(a);
                break;
        }
        checkAll();
        // After a broken rule the later steps would report its consequences, so the loop ends
        // here, naming the step, and control still reaches the line that restores the console.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "after step " << step;
            break;
        }
    }
    // Runs what is still queued, delayed destructions among it, and checks once more.
    DEProcessTasks(0);
    checkAll();
    DESetConsole(&saved);
}

}  // namespace

}  // namespace objectmodelinvariants_test
