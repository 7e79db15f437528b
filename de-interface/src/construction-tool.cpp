// The construction_tool class: a tool that offers the constructor input of a
// document to each of its member constructors and keeps the best answer.
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "InterfaceClasses.h"

namespace {

// Each constructor input is offered to the members in the order they were added, with a private
// copy of the caller's record whose adders fill local vectors. processInput brings the created
// objects up to date, ranks the answers and passes on the objects of the winner, destroying those
// of the losers. An answer of 0 or less loses, 1 is provisional and 2 ends the round. The member
// list follows the added and removed notifications, and the accepted events are the union of what
// the members accept.
DEMessageProc baseProc = nullptr;

using MemberList = std::vector<sDEObject*>;

struct ConstructionToolRep {
    // The vector is owned, the members in it are not. Their order matters, since it decides ties
    // in processInput.
    MemberList* members;
};

ConstructionToolRep* repOf(sDEObject* tool) {
    return static_cast<ConstructionToolRep*>(DEGetRep(tool, DE_ID_CONSTRUCTION_TOOL));
}

// Enumerator callback: user must be a vector of object pointers. Null items are dropped, so the
// vectors hold real objects.
void appendTo(void* user, void* item) {
    if (item != nullptr)
        static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
}

void destroyAll(std::vector<sDEObject*>& objects) {
    // Outputs after their relation: destroy from the end.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if (*it != nullptr) DEDestroyObject(*it);
    objects.clear();
}

// A missing receiver or callback means that nobody is told; the objects themselves are left
// untouched.
void handOver(const std::vector<sDEObject*>& objects, DEObjectEnumerator* receiver) {
    if (receiver == nullptr || receiver->callback == nullptr) return;
    for (sDEObject* object : objects) receiver->callback(receiver->user, object);
}

bool isDefined(sDEObject* object) {
    return object != nullptr && DECheckObjectStateBits(object, DE_STATE_DEFINED, DE_STATE_DEFINED) > 0;
}

int acceptedEvents(sDEObject* tool) {
    struct Join {
        int mask = 0;
        bool failed = false;
    } join;
    DEObjectEnumerator enumerator{[](void* user, void* item) {
                                      auto* state = static_cast<Join*>(user);
                                      const int answer =
                                          DEProcessMessage(static_cast<sDEObject*>(item),
                                                           DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr);
                                      // One failing member makes the whole query fail, even if
                                      // others gave a usable mask.
                                      if (answer < 0)
                                          state->failed = true;
                                      else
                                          state->mask |= answer;
                                  },
                                  &join};
    DEGetMembersMatchingClass(tool, 0, &enumerator);
    if (join.failed) return -1;
    // The extra bit is added only if some member accepts events. Masks 0x01 and 0x04 join to 0x05
    // and are answered as 0x45, while no events at all stay 0.
    return join.mask != 0 ? join.mask | 0x40 : 0;
}

// Offers the input to every member and hands the caller the objects of the
// best answer; ties go to the earlier member.
int processInput(const MemberList& members, DEProcessConstructorInputInfo* caller) {
    std::vector<sDEObject*> created, feedback, existing, bestCreated, bestFeedback;
    DEObjectEnumerator createdAdder{&appendTo, &created};
    DEObjectEnumerator feedbackAdder{&appendTo, &feedback};
    DEObjectEnumerator existingAdder{&appendTo, &existing};
    // The copy keeps the prompt, name and flags written by members, and the objects they report,
    // away from the caller until an answer has won. The event and input pointers are still those
    // of the caller.
    DEProcessConstructorInputInfo work = *caller;
    work.adder = &createdAdder;
    work.feedbackAdder = &feedbackAdder;
    work.coincidentAdder = &existingAdder;
    const bool move = caller->event != nullptr && caller->event->type == 3;
    int best = 0;
    for (sDEObject* member : members) {
        if (best >= 2) break;
        int answer = DEProcessMessage(member, DE_ID_PROCESS_CONSTRUCTOR_INPUT, &work);
        // A member that fails counts as one that refuses, so the remaining members still get their
        // turn.
        if (answer < 0) answer = 0;
        if (!created.empty() && answer >= 1) {
            // Members must report their relation first and its outputs after it. The relation is
            // linked and operated here because the outputs cannot be judged before they are
            // computed.
            sDEObject* relation = created.front();
            DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
            DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
            // Starts behind the relation. If nothing but the relation was reported the range is
            // empty and the result is false.
            const bool definedOutput = std::any_of(created.begin() + 1, created.end(),
                                                   [](sDEObject* object) { return isDefined(object); });
            if (!definedOutput) {
                // Without a defined output, an answer of 2 can still stand on existing objects
                // alone and only the new ones go. Any other answer drops to 0 and so cannot win.
                if (answer == 2 && !existing.empty())
                    destroyAll(created);
                else
                    answer = 0;
            }
        }
        // The loop stops once best reaches 2, so best is at most 1 here and this answer is sure to
        // win. That is why existing objects may go to the caller before the comparison.
        if (answer == 2 && caller->coincidentAdder != nullptr) {
            handOver(existing, caller->coincidentAdder);
            bool doubleFound = false;
            for (sDEObject* object : created) {
                if (!isDefined(object)) continue;
                DEDetectExistingDoubleInfo info{object, nullptr};
                if (DEProcessMessage(caller->owner, DE_ID_DETECT_EXISTING_DOUBLE, &info) == 1 &&
                    info.existing != nullptr) {
                    handOver({info.existing}, caller->coincidentAdder);
                    doubleFound = true;
                }
            }
            // The equal object already in the document replaces the new ones. During a move they
            // are kept, and the answer stays 2 in both cases.
            if (doubleFound && !move) destroyAll(created);
        }
        if (answer > best) {
            // The swap leaves the former best in created and feedback, where the cleanup below
            // destroys it. With answers 1, 1, 2 the first is kept, the second destroyed, and the
            // third takes over and ends the loop.
            std::swap(created, bestCreated);
            std::swap(feedback, bestFeedback);
            caller->prompt = work.prompt;
            caller->outputNameId = work.outputNameId;
            caller->flags = work.flags;
            best = answer;
        }
        destroyAll(created);
        destroyAll(feedback);
        // Only cleared, not destroyed: these objects belong to others.
        existing.clear();
    }
    // Handed over after the loop, so the caller receives new objects from one member only.
    handOver(bestCreated, caller->adder);
    handOver(bestFeedback, caller->feedbackAdder);
    return best;
}

int construction_tool_proc(sDEObject* object, int message, void* argument) {
    ConstructionToolRep* rep = repOf(object);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            // If the allocation fails members stays null; the other cases test for that, and
            // constructor input then answers -1.
            if (rep != nullptr) rep->members = new (std::nothrow) MemberList();
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            if (rep != nullptr) {
                delete rep->members;
                rep->members = nullptr;
            }
            break;
        case DE_ID_NOTIFY_MEMBER_ADDED:
        case DE_ID_NOTIFY_MEMBER_REMOVED: {
            auto* member = static_cast<sDEObject*>(argument);
            if (member == nullptr) return -1;
            if (rep != nullptr && rep->members != nullptr) {
                MemberList& list = *rep->members;
                if (message == DE_ID_NOTIFY_MEMBER_ADDED) {
                    list.push_back(member);
                } else {
                    auto found = std::find(list.begin(), list.end(), member);
                    // A member that is not in the list is ignored. Added and removed notifications
                    // both go on to the base class afterwards.
                    if (found != list.end()) list.erase(found);
                }
            }
            break;
        }
        case DE_ID_QUERY_ACCEPT_MEMBER:
            return 1;
        case DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS:
            return acceptedEvents(object);
        case DE_ID_PROCESS_CONSTRUCTOR_INPUT: {
            auto* pci = static_cast<DEProcessConstructorInputInfo*>(argument);
            if (pci == nullptr || rep == nullptr || rep->members == nullptr) return -1;
            // A member list that changes while members answer must not be walked.
            const MemberList members = *rep->members;
            return processInput(members, pci);
        }
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_construction_tool() {
    return registerInterfaceClass(DE_ID_CONSTRUCTION_TOOL, DE_ID_TOOL, sizeof(ConstructionToolRep),
                                  &construction_tool_proc, &baseProc, u"construction-tool.cpp", __LINE__);
}
