// The paste_tool class: freshly pasted objects (the document's selection),
// with or without a construction, follow the pointer as a group until a
// click, a button release or Return puts them down, selected, in one undo
// step; Escape, or another tool taken meanwhile, takes the paste away again.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <new>
#include <vector>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "SelectionMove.h"
#include "ToolSupport.h"

namespace {

DEMessageProc baseProc = nullptr;

// Every event, but none of the pick bits: the tool works without picks, and
// pick bits would have the document make implicit objects for each event
// that nothing takes away again.
constexpr int kEveryEvent = 0x307F;

struct PasteToolRep {
    de::SelectionMove* move;  // from the first move to the end of the paste; null when idle
    sDEObject* document;      // the document of the last event
};

PasteToolRep* repOf(sDEObject* tool) { return static_cast<PasteToolRep*>(DEGetRep(tool, DE_ID_PASTE_TOOL)); }

void rememberDocument(sDEObject* tool, PasteToolRep* rep, sDEObject* document) {
    if (rep->document == document) return;
    de::unwatchObject(tool, rep->document);
    rep->document = document;
    de::watchObject(tool, document);
}

void freeMove(sDEObject* tool, PasteToolRep* rep) {
    if (rep->move == nullptr) return;
    de::unwatchObject(tool, rep->move->driverRelation);
    delete rep->move;
    rep->move = nullptr;
}

// The move ends with a drag end that reaches the driver alone; the driver
// made for the move goes.
void endMove(sDEObject* tool, PasteToolRep* rep, DEProcessManipulatorInputInfo* pmi) {
    de::unwatchObject(tool, rep->move->driverRelation);
    de::endSelectionMove(pmi, *rep->move);
    freeMove(tool, rep);
}

// Whether the event moves the pasted objects rather than ending the paste.
bool movesThePaste(int type) {
    return type == DE_EVENT_MOVE || type == DE_EVENT_DRAG_START || type == DE_EVENT_DRAG_MOVE;
}

// One step of the move: the first makes the move record.
bool step(sDEObject* tool, PasteToolRep* rep, sDEObjectSet* pasted, DEProcessInputEventInfo& copy,
          DEProcessManipulatorInputInfo* pmi) {
    if (rep->move != nullptr) {
        copy.type = DE_EVENT_DRAG_MOVE;
        return de::moveSelectionStep(pasted, *rep->move, pmi);
    }
    rep->move = new (std::nothrow) de::SelectionMove();
    if (rep->move == nullptr) return false;
    copy.type = DE_EVENT_DRAG_START;
    // Pasted objects without a construction (a copied arc, segment or
    // vector that had none) follow the pointer with the others.
    if (!de::beginSelectionMove(pasted, nullptr, *rep->move, pmi, true)) {
        freeMove(tool, rep);
        return false;
    }
    de::watchObject(tool, rep->move->driverRelation);
    return true;
}

int manipulatorInput(sDEObject* tool, PasteToolRep* rep, DEProcessManipulatorInputInfo* pmi) {
    if (DEFailsHere(pmi != nullptr && pmi->event != nullptr, u"paste-tool.cpp", __LINE__, u"pmi != 0")) return -1;
    DEProcessInputEventInfo* event = pmi->event;
    bool cancel = false;
    DEProcessInputEventInfo copy = *event;
    if (event->type == DE_EVENT_KEY) {
        if (event->keyKind != DE_KEY_RETURN && event->keyKind != DE_KEY_ESCAPE) return 0;
        cancel = event->keyKind == DE_KEY_ESCAPE;
        copy.type = DE_EVENT_DRAG_END;
    }
    sDEObject* document = pmi->owner;
    rememberDocument(tool, rep, document);
    const std::vector<sDEObject*> pasted = de::documentSetMembers(document, 1);
    de::ObjectSet set;
    for (sDEObject* object : pasted) set.insert(object);
    // The tool works on the event without its picks (the pick ray stays).
    DEPickList picks{};
    if (event->picks != nullptr) {
        picks = *event->picks;
        picks.count = 0;
        picks.capacity = 0;
        picks.items = nullptr;
        copy.picks = &picks;
    }
    if (movesThePaste(copy.type) && !pasted.empty()) {
        if (copy.picks == nullptr || !copy.picks->hasRay) return 0;
        pmi->event = &copy;
        const bool moved = step(tool, rep, set.get(), copy, pmi);
        pmi->event = event;
        pmi->object = nullptr;
        return moved ? 1 : 0;
    }
    if (movesThePaste(copy.type) && rep->move == nullptr) return 0;
    // Any other event puts the paste down; a move whose objects are no
    // longer selected ends the same way.
    if (rep->move != nullptr) {
        copy.type = DE_EVENT_DRAG_END;
        pmi->event = &copy;
        endMove(tool, rep, pmi);
        pmi->event = event;
    }
    pmi->object = nullptr;
    // The default tool returns, which empties the selection.
    DEProcessMessage(document, DE_ID_ACTIVATE_TOOL, nullptr);
    if (cancel) {
        DEProcessMessage(document, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr);
        return 1;
    }
    if (!pasted.empty()) {
        DEDocumentSetInfo select{1, static_cast<int>(pasted.size()), const_cast<sDEObject**>(pasted.data()), nullptr};
        DEProcessMessage(document, DE_ID_INSERT_IN_DOCUMENT_SET, &select);
    }
    return 2;
}

// Another tool taken while the pasted objects follow the pointer cancels
// the paste.
int deactivated(sDEObject* tool, PasteToolRep* rep) {
    if (rep->move == nullptr) return 0;
    DEProcessInputEventInfo end{};
    end.type = DE_EVENT_DRAG_END;
    end.keyKind = -1;
    DEProcessManipulatorInputInfo pmi{};
    pmi.event = &end;
    pmi.owner = rep->document;
    endMove(tool, rep, &pmi);
    if (rep->document != nullptr) DEProcessMessage(rep->document, DE_ID_RECOVER_LAST_DOCUMENT_STATE, nullptr);
    return 0;
}

// The driver of the move goes (with its document, or undone): its drag ends
// while it can still hear it, and the move is over.
void subjectDisconnected(sDEObject* tool, PasteToolRep* rep, sDEObject* subject) {
    if (subject == nullptr) return;
    if (rep->move != nullptr && subject == rep->move->driverRelation) {
        if (rep->move->driverDragObject != nullptr) {
            DEProcessInputEventInfo end{};
            end.type = DE_EVENT_DRAG_END;
            DEProcessManipulatorInputInfo pmi{};
            pmi.event = &end;
            pmi.manipulationData = rep->move->driverDragObject;
            DEProcessMessage(subject, DE_ID_PROCESS_MANIPULATOR_INPUT, &pmi);
        }
        rep->move->driverRelation = nullptr;
        freeMove(tool, rep);
    }
    if (subject == rep->document) {
        rep->document = nullptr;
        freeMove(tool, rep);
    }
}

int paste_tool_proc(sDEObject* object, int message, void* argument) {
    PasteToolRep* rep = repOf(object);
    if (rep == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            *rep = PasteToolRep{};
            DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            deactivated(object, rep);
            de::unwatchObject(object, rep->document);
            rep->document = nullptr;
            break;
        case DE_ID_NOTIFY_SUBJECT_DISCONNECTED:
            subjectDisconnected(object, rep, static_cast<sDEObject*>(argument));
            return 0;
        case DE_ID_NOTIFY_TOOL_DEACTIVATED:
            return deactivated(object, rep);
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return kEveryEvent;
        case DE_ID_PROCESS_MANIPULATOR_INPUT:
            return manipulatorInput(object, rep, static_cast<DEProcessManipulatorInputInfo*>(argument));
        case DE_ID_GET_TOOL_HELP:
            return de::arrowToolHelp(object, argument);
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_paste_tool() {
    return registerInterfaceClass(DE_ID_PASTE_TOOL, DE_ID_TOOL, sizeof(PasteToolRep), &paste_tool_proc, &baseProc,
                                  u"paste-tool.cpp", __LINE__);
}
