// The arrow_tool class: the selection and manipulation tool. A click selects
// the object under the pointer, a hover shows what can be grabbed, and a drag
// that starts over an object whose relation accepts manipulation hands the
// drag to that relation.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include "InterfaceClasses.h"

namespace {

constexpr int kAcceptedEvents = 0x443;
constexpr int kTextCursor = 4;
constexpr int kMoveCursor = 9;
constexpr int kFingerCursor = 13;
constexpr int kDragCursor = 17;

// Answers of process_manipulator_input.
constexpr int kNothingDone = 0;
constexpr int kHandled = 1;
// A drag that moved objects of the figure ends with an undo step that also
// marks the document changed, so that closing it asks to save the move.
constexpr int kDragEndedChanged = 2;

DEMessageProc baseProc = nullptr;

// What one drag keeps from its start to its end; handed to the document as
// the input's drag object in between.
struct DragRecord {
    sDEObject* object = nullptr;       // the object being dragged (also a view being moved)
    sDEObject* manipulator = nullptr;  // the relation (or view) that receives the drag events
    void* outerDragObject = nullptr;   // the manipulator's own drag data
};

bool isA(sDEObject* object, int classId) {
    return object != nullptr && DEIsA(object, classId) > 0;
}

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"arrow-tool.cpp", line, text);
}

sDEObject* boxObject(const DEProcessInputEventInfo* event) {
    return event->box != nullptr ? event->box->object : nullptr;
}

int pickCount(const DEProcessInputEventInfo* event) {
    const DEPickList* picks = event->picks;
    if (picks == nullptr || picks->items == nullptr) return 0;
    return picks->count < picks->capacity ? picks->count : picks->capacity;
}

// The object a pick offers to the tool; numbers are passed over.
sDEObject* candidateOf(const DEPickInfo& pick) {
    sDEObject* candidate = pick.implicit[0];
    return isA(candidate, DE_ID_REAL) ? nullptr : candidate;
}

int sendSet(sDEObject* document, int message, int set, sDEObject* object = nullptr) {
    sDEObject* objects[1] = {object};
    DEDocumentSetInfo info{set, object != nullptr ? 1 : 0, object != nullptr ? objects : nullptr, nullptr};
    return DEProcessMessage(document, message, &info);
}

void clearSet(sDEObject* document, int set) {
    sendSet(document, DE_ID_CLEAR_DOCUMENT_SET, set);
}

// Whether the selection (document set 1) holds exactly object.
bool selectionIsExactly(sDEObject* document, sDEObject* object) {
    DEDocumentSetInfo size{1, 0, nullptr, nullptr};
    if (DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET_SIZE, &size) != 1) return false;
    sDEObject* only = nullptr;
    DEObjectEnumerator enumerator{
        [](void* user, void* item) { *static_cast<sDEObject**>(user) = static_cast<sDEObject*>(item); },
        &only};
    DEDocumentSetInfo get{1, 0, nullptr, &enumerator};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &get);
    return only == object;
}

int hoverString() {
    return DEGetStringIndex(u"arrow_hover_manipulation_string", 1);
}

int click(DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* event = pmi->event;
    sDEObject* document = pmi->owner;
    if (event->box == nullptr) {
        DEProcessMessage(document, DE_ID_ACTIVATE_TOOL, nullptr);
        return kNothingDone;
    }
    sDEObject* box = boxObject(event);
    const bool control = (event->flags & DE_EVENT_FLAG_CONTROL) != 0;
    if (isA(box, DE_ID_VIEW) && event->picks == nullptr) {
        // The pointer is on the view's frame band: the view is selected.
        if (control) {
            sendSet(document, DE_ID_REMOVE_OR_INSERT_IN_DOCUMENT_SET, 3, box);
        } else {
            clearSet(document, 3);
            sendSet(document, DE_ID_INSERT_IN_DOCUMENT_SET, 3, box);
        }
        return kHandled;
    }
    clearSet(document, 3);
    if (event->picks == nullptr) return kNothingDone;
    sDEObject* chosen = nullptr;
    const int count = pickCount(event);
    for (int i = 0; i < count && chosen == nullptr; ++i) chosen = candidateOf(event->picks->items[i]);
    if (control) {
        if (chosen != nullptr) sendSet(document, DE_ID_REMOVE_OR_INSERT_IN_DOCUMENT_SET, 1, chosen);
        return kHandled;
    }
    if (chosen != nullptr && selectionIsExactly(document, chosen)) return kHandled;
    clearSet(document, 1);
    if (chosen != nullptr) sendSet(document, DE_ID_INSERT_IN_DOCUMENT_SET, 1, chosen);
    return kHandled;
}

int hover(DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* event = pmi->event;
    sDEObject* box = boxObject(event);
    if (isA(box, DE_ID_VIEW) && DECheckObjectStateBits(box, DE_STATE_SELECTED, DE_STATE_SELECTED) > 0) {
        event->cursor = kMoveCursor;
        return kHandled;
    }
    if (event->picks != nullptr) {
        const int count = pickCount(event);
        for (int i = 0; i < count; ++i) {
            const DEPickInfo& pick = event->picks->items[i];
            sDEObject* candidate = candidateOf(pick);
            if (candidate == nullptr) continue;
            if (isA(candidate, DE_ID_TEXT)) {
                event->cursor = kTextCursor;
                pmi->object = pick.implicit[1];
                return kHandled;
            }
            const bool editableLabel = isA(candidate, DE_ID_GLABEL) && isA(box, DE_ID_GVIEW3) &&
                                       selectionIsExactly(pmi->owner, candidate);
            event->cursor = editableLabel ? kTextCursor : kFingerCursor;
            pmi->object = candidate;
            pmi->helpString = hoverString();
            return kHandled;
        }
        if (isA(box, DE_ID_TVIEW)) {
            event->cursor = kTextCursor;
            pmi->object = box;
        }
        return kNothingDone;
    }
    if (isA(box, DE_ID_VIEW)) {
        pmi->object = box;
        pmi->helpString = hoverString();
    }
    return kHandled;
}

// The relation that takes the drag of object: its controlling relation when
// that accepts manipulation.
sDEObject* manipulatorOf(sDEObject* object) {
    sDEObject* relation = DEGetControllingRelation(object);
    if (relation == nullptr) return nullptr;
    return DEProcessMessage(relation, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr) > 0 ? relation
                                                                                            : nullptr;
}

int dragStart(DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* event = pmi->event;
    sDEObject* document = pmi->owner;
    sDEObject* box = boxObject(event);
    if (box == nullptr) return kNothingDone;
    if (isA(box, DE_ID_VIEW) &&
        (event->picks == nullptr || DECheckObjectStateBits(box, DE_STATE_SELECTED, DE_STATE_SELECTED) > 0)) {
        // Moving a view.
        clearSet(document, 3);
        sendSet(document, DE_ID_INSERT_IN_DOCUMENT_SET, 3, box);
        DEProcessMessage(box, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
        auto* record = new DragRecord{box, box, pmi->manipulationData};
        pmi->manipulationData = record;
        event->cursor = kMoveCursor;
        return kHandled;
    }
    clearSet(document, 3);
    if (event->picks == nullptr || isA(box, DE_ID_GNETVIEW3)) return kNothingDone;
    void* outer = pmi->manipulationData;
    const int count = pickCount(event);
    for (int i = 0; i < count; ++i) {
        sDEObject* candidate = candidateOf(event->picks->items[i]);
        if (candidate == nullptr) continue;
        if (DECheckObjectStateBits(candidate, DE_STATE_LOCKED, DE_STATE_LOCKED) > 0) return kNothingDone;
        sDEObject* manipulator = manipulatorOf(candidate);
        if (manipulator == nullptr) continue;
        pmi->manipulationData = outer;
        if (DEProcessMessage(manipulator, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi) > 0) {
            auto* record = new DragRecord{candidate, manipulator, pmi->manipulationData};
            pmi->manipulationData = record;
            pmi->object = candidate;
            event->cursor = kDragCursor;
            return kHandled;
        }
    }
    pmi->manipulationData = nullptr;
    return kNothingDone;
}

// Hands one drag event to the manipulator with its own drag data; the record
// stays the input's drag object.
int forward(DragRecord* record, DEProcessManipulatorInputInfo* pmi) {
    pmi->manipulationData = record->outerDragObject;
    const int answer = DEProcessMessage(record->manipulator, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    record->outerDragObject = pmi->manipulationData;
    pmi->manipulationData = record;
    return answer;
}

int dragMove(DEProcessManipulatorInputInfo* pmi) {
    auto* record = static_cast<DragRecord*>(pmi->manipulationData);
    if (record == nullptr) return kNothingDone;
    if (record->manipulator == nullptr) return -1;
    const int answer = forward(record, pmi);
    pmi->object = record->object;
    pmi->event->cursor = isA(record->object, DE_ID_VIEW) ? kMoveCursor : kDragCursor;
    return answer;
}

int dragEnd(DEProcessManipulatorInputInfo* pmi) {
    auto* record = static_cast<DragRecord*>(pmi->manipulationData);
    if (record == nullptr) return kNothingDone;
    if (record->manipulator == nullptr) return -1;
    forward(record, pmi);
    delete record;
    pmi->manipulationData = nullptr;
    pmi->event->cursor = kFingerCursor;
    return kDragEndedChanged;
}

int manipulatorInput(sDEObject* tool, DEProcessManipulatorInputInfo* pmi) {
    if (fails(pmi->event != nullptr, __LINE__, u"event != 0")) return -1;
    switch (pmi->event->type) {
        case DE_EVENT_CLICK:
            return click(pmi);
        case DE_EVENT_MOVE:
            return hover(pmi);
        case DE_EVENT_DRAG_START:
            return dragStart(pmi);
        case DE_EVENT_DRAG_MOVE:
            return dragMove(pmi);
        case DE_EVENT_DRAG_END:
            return dragEnd(pmi);
        default:
            return baseProc(tool, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    }
}

int arrow_tool_proc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return kAcceptedEvents;
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            if (fails(pmi != nullptr, __LINE__, u"pmi != 0")) return -1;
            return manipulatorInput(object, pmi);
        }
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

bool de::register_arrow_tool() {
    return registerInterfaceClass(DE_ID_ARROW_TOOL, DE_ID_TOOL, 0, &arrow_tool_proc, &baseProc,
                                  u"arrow-tool.cpp", __LINE__);
}
