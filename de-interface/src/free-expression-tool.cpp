// The free_expression_tool class: a click in a 3D view drops a new formula
// label there and opens its editor on the formula; what is typed shows in
// the label. Return or a click commits it: the text kit hands the typed
// formula to the expression, which takes only one that parses, and the
// objects get ids and join the document's file and undo. Escape, leaving
// the tool, or a formula not typed or refused takes it all away without a
// trace.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabelPlacement.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include "ExpressionObjects.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "ToolSupport.h"

namespace {

DEMessageProc baseProc = nullptr;

constexpr int kAcceptedEvents = 1089;
constexpr int kTextCursor = 4;
constexpr const DEWChar* kFormulaMarkup = u"<zkobject index=0 facet=expr></zkobject>";
// The text kit numbers the anchors of a label from 1 in text order: the
// formula's, the label's only one, is the first.
constexpr int kFormulaAnchor = 1;

// The edit in progress; all null when idle. The label's relation and the
// real's relation are kept beside the four the formula needs.
struct FreeExpressionRep {
    sDEObject* view;
    sDEObject* label;
    sDEObject* expression;
    sDEObject* real;
    sDEObject* labelRelation;
    sDEObject* instance;
};

FreeExpressionRep* repOf(sDEObject* tool) {
    return static_cast<FreeExpressionRep*>(DEGetRep(tool, DE_ID_FREE_EXPRESSION_TOOL));
}

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

void forget(sDEObject* tool, FreeExpressionRep* rep) {
    for (sDEObject** slot : {&rep->view, &rep->label, &rep->expression, &rep->real, &rep->labelRelation, &rep->instance}) {
        de::unwatchObject(tool, *slot);
        *slot = nullptr;
    }
}

// The document the objects of the edit belong to.
sDEObject* documentOf(const FreeExpressionRep* rep) {
    for (sDEObject* object : {rep->label, rep->expression, rep->instance, rep->real, rep->labelRelation})
        if (object != nullptr) return DEGetOwner(object);
    return nullptr;
}

// Ends the edit: with commit and the editor's text taken as the formula, the
// objects join the document; otherwise (nothing typed, or a formula the
// expression refused) they go. Without its label nothing shows the
// formula: what is left of it goes.
void endEdit(sDEObject* tool, FreeExpressionRep* rep, bool commit) {
    sDEObject* document = documentOf(rep);
    const int answer = rep->label != nullptr ? TKEndEdit(de::getTextHandle(rep->label), commit) : 0;
    if (commit && answer == 1) {
        sDEObject* const byId[5] = {rep->expression, rep->instance, rep->real, rep->labelRelation, rep->label};
        for (sDEObject* object : byId)
            if (object != nullptr) DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE, 0);
        for (sDEObject* object : byId)
            if (object != nullptr) DEAssignID(object);
        if (document != nullptr) DEProcessMessage(document, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    } else {
        // Each destruction may take others with it: the watch clears their slots.
        for (sDEObject** slot : {&rep->label, &rep->labelRelation, &rep->real, &rep->expression, &rep->instance}) {
            sDEObject* object = *slot;
            if (object == nullptr) continue;
            de::unwatchObject(tool, object);
            *slot = nullptr;
            DEDestroyObject(object);
        }
    }
    if (document != nullptr) de::sendDocumentSet(document, DE_ID_CLEAR_DOCUMENT_SET, 1);
    forget(tool, rep);
}

bool editing(const FreeExpressionRep* rep) { return documentOf(rep) != nullptr; }

// The five objects of a new formula in the view's document, none of them
// written or undone until committed, and the editor opened on the label.
int startFormula(sDEObject* tool, FreeExpressionRep* rep, const DEProcessInputEventInfo& event) {
    sDEObject* view = event.box->object;
    sDEObject* document = DEGetOwner(view);
    if (document == nullptr) return 0;
    sDEObject* expression = DECreateObject(DE_ID_EXPRESSION, document, nullptr);
    sDEObject* instance = DECreateObject(DE_ID_EXPRESSION_INSTANCE, document, nullptr);
    sDEObject* real = DECreateObject(DE_ID_REAL, document, nullptr);
    for (sDEObject* object : {expression, instance, real})
        if (object != nullptr) DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
    rep->view = view;
    rep->expression = expression;
    rep->instance = instance;
    rep->real = real;
    for (sDEObject* object : {view, expression, instance, real}) de::watchObject(tool, object);
    if (expression == nullptr || instance == nullptr || real == nullptr) {
        endEdit(tool, rep, false);
        return -1;
    }
    de::linkExpressionInstance(instance, expression, {}, real);
    // The label's reference point goes under the pointer (the view's centre
    // when the pointer cannot be placed).
    double dx = 0;
    double dy = 0;
    de::pinnedLabelOffsetAt(&event, &dx, &dy);
    const de::FreeLabel made = de::makeFreeLabel(document, expression, view, kFormulaMarkup, dx, dy, nullptr);
    if (made.label == nullptr) {
        endEdit(tool, rep, false);
        return -1;
    }
    for (sDEObject* object : {made.relation, made.label})
        DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
    rep->labelRelation = made.relation;
    rep->label = made.label;
    de::watchObject(tool, made.relation);
    de::watchObject(tool, made.label);
    de::selectAlone(document, made.label);
    // Without an editor nothing could be typed: the formula goes at once.
    if (TKEditLabel(de::getTextHandle(made.label), view, kFormulaAnchor, 0, 0) != 1) endEdit(tool, rep, false);
    return 0;
}

int manipulatorInput(sDEObject* tool, FreeExpressionRep* rep, DEProcessManipulatorInputInfo* pmi) {
    if (DEFailsHere(pmi != nullptr && pmi->event != nullptr, u"free-expression-tool.cpp", __LINE__, u"pmi != 0"))
        return -1;
    DEProcessInputEventInfo* event = pmi->event;
    const bool overView = event->picks != nullptr && event->box != nullptr && isA(event->box->object, DE_ID_GVIEW3);
    switch (event->type) {
        case DE_EVENT_CLICK:
            if (editing(rep)) {
                endEdit(tool, rep, true);
                return 1;
            }
            return overView ? startFormula(tool, rep, *event) : 0;
        case DE_EVENT_MOVE:
            if (!overView) return 0;
            event->cursor = kTextCursor;
            return 1;
        case DE_EVENT_KEY:
            if (editing(rep) && (event->keyKind == DE_KEY_RETURN || event->keyKind == DE_KEY_ESCAPE))
                endEdit(tool, rep, event->keyKind == DE_KEY_RETURN);
            return 1;
        default:
            return 1;
    }
}

void subjectDisconnected(FreeExpressionRep* rep, sDEObject* subject) {
    for (sDEObject** slot : {&rep->view, &rep->label, &rep->expression, &rep->real, &rep->labelRelation, &rep->instance})
        if (*slot == subject) *slot = nullptr;
}

int free_expression_tool_proc(sDEObject* object, int message, void* argument) {
    FreeExpressionRep* rep = repOf(object);
    if (rep == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            *rep = FreeExpressionRep{};
            DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            if (editing(rep)) endEdit(object, rep, false);
            break;
        case DE_ID_NOTIFY_SUBJECT_DISCONNECTED:
            subjectDisconnected(rep, static_cast<sDEObject*>(argument));
            return 0;
        case DE_ID_NOTIFY_TOOL_ACTIVATED:
            // A formula left from before is not kept half made.
            if (editing(rep)) endEdit(object, rep, false);
            forget(object, rep);
            return 0;
        case DE_ID_NOTIFY_TOOL_DEACTIVATED:
            if (editing(rep)) endEdit(object, rep, false);
            return 1;
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return kAcceptedEvents;
        case DE_ID_PROCESS_MANIPULATOR_INPUT:
            return manipulatorInput(object, rep, static_cast<DEProcessManipulatorInputInfo*>(argument));
        default:
            break;
    }
    return baseProc(object, message, argument);
}

}  // namespace

bool de::register_free_expression_tool() {
    return registerInterfaceClass(DE_ID_FREE_EXPRESSION_TOOL, DE_ID_TOOL, sizeof(FreeExpressionRep),
                                  &free_expression_tool_proc, &baseProc, u"free-expression-tool.cpp", __LINE__);
}
