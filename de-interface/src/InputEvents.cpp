// Input events of a document: event bits, the choice of the receiver, the
// manipulation branch with its synthesized drag end, and the feedback
// objects that live from one event to the next.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>

#include <cstring>

#include "Document.h"
#include "Feedback.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

// Takes one input event from arrival to answer. processDocumentInputEvent first removes what the
// previous event left behind, then asks the candidate tools and the box object which of them
// accepts the event. Implicit objects are made for the picks before the chosen receiver runs, as a
// manipulator or as a constructor. The document carries the state between events: the last
// receiver, its drag object and the temporaries, which stay until the next event.
constexpr int kAlternate = 2;
constexpr int kShift = 4;
constexpr int kKeyReturn = 1;
constexpr int kKeyEscape = 2;
constexpr int kKeyBackspace = 3;

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

void clearSet(Document& document, int set) {
    DEDocumentSetInfo info{set, 0, nullptr, nullptr};
    document.send(DE_ID_CLEAR_DOCUMENT_SET, &info);
}

// Walks from the box up: views and pages met become the active ones.
void activateBoxObjects(Document& document, DEBoxHierarchy* box) {
    // Of nested views the outermost is met last and ends up active. The comparisons avoid setting
    // an attribute to the value it already has, and the owner is notified only when the view
    // really changes.
    for (; box != nullptr; box = box->parent) {
        sDEObject* object = box->object;
        if (isA(object, DE_ID_VIEW)) {
            if (DEGetAttributeElement(document.object, DE_ID_ACTIVE_VIEW, 0) != object) {
                DESetAttribute(document.object, DE_ID_ACTIVE_VIEW, 1, &object);
                if (sDEObject* owner = document.currentOwner())
                    DEProcessMessage(owner, DE_ID_NOTIFY_LAYOUT_ACTIVE_CHANGED, nullptr);
            }
        } else if (isA(object, DE_ID_PAGE)) {
            if (DEGetAttributeElement(document.object, DE_ID_ACTIVE_PAGE, 0) != object)
                DESetAttribute(document.object, DE_ID_ACTIVE_PAGE, 1, &object);
        }
    }
}

// Callback given to manipulators as feedbackAdder. What they pass joins the temporaries and so
// goes away at the start of the next event.
void addFeedback(void* user, void* item) {
    auto* document = static_cast<Document*>(user);
    if (item != nullptr) document->temporaries.push_back(static_cast<sDEObject*>(item));
}

double speedThreshold(Document& document) {
    // Stays in force when there is no owner or the setting is not answered.
    double threshold = 4.0;
    doubleSetting(document.currentOwner(), u"app_settings/arrow_tool_mouse_speed_threshold", &threshold);
    return threshold;
}

void highlight(Document& document, sDEObject* target) {
    sDEObject* objects[2] = {target, nullptr};
    int count = 1;
    // A label is highlighted together with the first input object of its controlling relation,
    // when there is one.
    if (isA(target, DE_ID_GLABEL)) {
        sDEObject* relation = DEGetControllingRelation(target);
        sDEObject* shown = relation != nullptr ? DEGetAttributeElement(relation, DE_ID_IN_OBJECT, 0) : nullptr;
        if (shown != nullptr) objects[count++] = shown;
    }
    DEDocumentSetInfo info{0, count, objects, nullptr};
    document.send(DE_ID_INSERT_IN_DOCUMENT_SET, &info);
}

int processManipulatorEvent(DEProcessInputEventInfo* event, Document& document, const EventReceiver& choice) {
    const bool key = event->type == 9;
    // A drag is still open but the event goes to another receiver: the old one gets a copy of the
    // event retyped as 6, with its own drag data, so that it can finish. Key events are exempt and
    // leave the drag open.
    if (!key && choice.object != document.lastReceiver && document.dragObject != nullptr) {
        if (document.lastReceiver != nullptr) {
            DEProcessInputEventInfo end = *event;
            end.type = 6;
            DEProcessManipulatorInputInfo pmi{};
            pmi.event = &end;
            pmi.owner = document.object;
            pmi.manipulationData = document.dragObject;
            DEProcessMessage(document.lastReceiver, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
        }
        document.dragObject = nullptr;
    }
    // Types 5 and 6 continue or end what the last receiver began, so another receiver does not get
    // them.
    if ((event->type == 5 || event->type == 6) && choice.object != document.lastReceiver) {
        hideConstructionTooltip(document);
        return 0;
    }
    DEObjectEnumerator feedback{&addFeedback, &document};
    DEProcessManipulatorInputInfo pmi{};
    pmi.event = event;
    pmi.owner = document.object;
    pmi.manipulationData = document.dragObject;
    pmi.hover = event->type == 3 ? 1 : 0;
    pmi.feedbackAdder = &feedback;
    const int answer = DEProcessMessage(choice.object, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
    // The receiver hands its drag data back through manipulationData, to be passed in again with
    // the next event. A key event changes neither the drag nor the last receiver.
    if (!key) {
        document.lastReceiver = choice.object;
        document.dragObject = static_cast<sDEObject*>(pmi.manipulationData);
        // After type 6 the receiver must have handed back null; anything else is reported and
        // fails the event.
        if (event->type == 6 && document.dragObject != nullptr) {
            DEFailsHere(false, u"InputEvents.cpp", __LINE__, u"dragObject == 0");
            return -1;
        }
    }
    if (answer < 0) return answer;
    ConstructionTooltip tooltip;
    tooltip.text = pmi.helpString;
    tooltip.argument = pmi.tooltipArgument;
    tooltip.x = event->x;
    tooltip.y = event->y + 20;
    if (pmi.object != nullptr) {
        bool fast = false;
        if (event->type == 3) {
            // Both sides are squared, which saves the root: with threshold 4, speeds 3 and 3 give
            // 18 > 16 and count as fast, 2 and 3 give 13 and do not. The test for speed > 0 keeps
            // a resting pointer from counting as fast.
            const double speed = event->speedX * event->speedX + event->speedY * event->speedY;
            const double threshold = speedThreshold(document);
            fast = speed > 0 && speed > threshold * threshold;
        }
        highlight(document, pmi.object);
        tooltip.count = 1;
        tooltip.objects = &pmi.object;
        showConstructionTooltip(document, tooltip);
        sDEObject* shown = DEDereference(pmi.object);
        if (shown == nullptr) shown = pmi.object;
        const bool solid = DEProcessMessage(shown, DE_ID_GET_PRIMITIVE_DIMENSION, nullptr) == 3;
        // A fast pointer or a target of dimension 3 asks for a delay of 200 before the next event.
        event->nextEventDelay = fast || solid ? 200 : 0;
        // A cursor already chosen by the receiver is kept.
        if (event->cursor == 0) event->cursor = 13;
    } else {
        showConstructionTooltip(document, tooltip);
    }
    // An answer of 0 is raised to 1, so that the caller sees the event as handled; larger answers
    // pass unchanged.
    return answer > 1 ? answer : 1;
}

}  // namespace

int eventBits(const DEProcessInputEventInfo& event) {
    const bool alternate = (event.flags & kAlternate) != 0;
    switch (event.type) {
        case 1:
        case 2:
        case 3:
            return alternate ? 0x8 : 0x1;
        case 4:
        case 5:
        case 6:
            return alternate ? 0x10 : 0x2;
        case 7:
        case 8:
            return alternate ? 0x20 : 0x4;
        case 9: {
            int bits = 0x40;
            if (event.keyKind == kKeyReturn) bits |= 0x2000;
            // These keys also carry the bit of types 1 to 3, so a receiver accepting just 0x1 gets
            // them too: Escape alone gives 0x41, with the alternate flag 0x48.
            if (event.keyKind == kKeyEscape || event.keyKind == kKeyBackspace) bits |= alternate ? 0x8 : 0x1;
            return bits;
        }
        case 10:
        case 11:
            return 0x1000;
        default:
            return 0;
    }
}

bool findEventReceiver(const DEProcessInputEventInfo& event, Document& document, EventReceiver& choice) {
    const int bits = eventBits(event);
    if (bits == 0) return false;
    sDEObject* boxObject = event.box != nullptr ? event.box->object : nullptr;
    // In order of preference. The active tool comes first outside any box and over a view; over
    // any other box, the box object is asked before it. The arrow tool is the last resort.
    sDEObject* candidates[4] = {
        event.box == nullptr || isA(boxObject, DE_ID_VIEW) ? document.activeTool : nullptr,
        boxObject,
        document.activeTool,
        document.arrowTool != nullptr ? document.arrowTool : memberNamed(document.currentOwner(), u"arrow_tool"),
    };
    for (sDEObject* candidate : candidates) {
        if (candidate == nullptr) continue;
        // Each candidate is asked as a constructor before it is asked as a manipulator, so one
        // that accepts the event both ways is used as a constructor (kind 2).
        int mask = DEProcessMessage(candidate, DE_ID_QUERY_CONSTRUCTOR_ACCEPTED_EVENTS, nullptr);
        if (mask > 0 && (mask & bits) != 0) {
            // The cleared bits are none that eventBits returns, so the match above still holds. A
            // mask of 0x701 becomes 0x501, and with Shift 0x001.
            if (document.verticalPlacement) {
                mask &= ~0x200;
                if ((event.flags & kShift) != 0) mask &= ~0x500;
            }
            choice = EventReceiver{candidate, mask, 2};
            return true;
        }
        mask = DEProcessMessage(candidate, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr);
        if (mask > 0 && (mask & bits) != 0) {
            choice = EventReceiver{candidate, mask, 1};
            return true;
        }
    }
    return false;
}

int processDocumentInputEvent(Document& document, DEProcessInputEventInfo* event) {
    event->eventCount = ++document.eventCount;
    if (event->type != 3 && event->box != nullptr) {
        activateBoxObjects(document, event->box);
        if (event->picks != nullptr) {
            // Keeps the pick without its items, so the document holds no pointer into the event's
            // list once the event is over.
            document.lastPick = *event->picks;
            document.lastPick.count = 0;
            document.lastPick.capacity = 0;
            document.lastPick.items = nullptr;
            document.lastPickValid = true;
        } else {
            document.lastPick.hasRay = false;
            document.lastPickValid = false;
        }
    }
    // The sets are emptied before the temporaries are destroyed, and all of it happens before a
    // receiver is sought, so old feedback disappears even when nobody takes the event.
    clearSet(document, 2);
    clearSet(document, 0);
    destroyTemporaries(document);
    rollbackConstructionStep(document);
    EventReceiver choice;
    if (!findEventReceiver(*event, document, choice)) return 0;
    if (event->picks != nullptr && event->picks->items != nullptr) {
        // The count may exceed what the array holds, so the smaller number limits the loop: count
        // 12 with capacity 8 visits 8 items.
        const int count = event->picks->count < event->picks->capacity ? event->picks->count : event->picks->capacity;
        for (int i = 0; i < count; ++i) createImplicitObjectsForPick(i, document, event->picks, choice.mask, event->flags);
        replaceImplicitDoubles(event->workspaceInfo, document, event->picks);
    }
    int result = 0;
    switch (choice.kind) {
        case 1:
            result = processManipulatorEvent(event, document, choice);
            break;
        case 2:
            result = processConstructorEvent(document, event, choice);
            break;
        default:
            return -1;
    }
    if (result < 0) return -1;
    // Puts the temporaries of this event into set 2, which the next event clears. A failed event
    // returns before this step.
    for (sDEObject* object : document.temporaries) {
        if (object == nullptr || document.sets[2].count(object) > 0) continue;
        sDEObject* one = object;
        DEDocumentSetInfo info{2, 1, &one, nullptr};
        document.send(DE_ID_INSERT_IN_DOCUMENT_SET, &info);
    }
    return result;
}

}  // namespace de
