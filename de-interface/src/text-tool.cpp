// The text_tool class: edits the text of a label in place in its view, or
// the whole text of a text view, through the text kit's editors. Leaving
// the tool, a click elsewhere, Return or Escape ends the edit and keeps
// what the editor holds; a label whose text was erased goes with its
// relation.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DETextKit.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DETools.h>
#include <ovxinterface/DEViews.h>

#include <string>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "ToolSupport.h"

namespace {

// One edit is tracked at a time: rep->edited names its object while the text kit runs the editor.
// An open request ends the previous edit, then starts one on a label or on a text view's text;
// startEditing records and watches the object, so a disconnect notice can clear the field. Leaving
// and deactivation both come to endEdit, which forgets the object, closes the kit's editor,
// destroys an emptied label and has the owner mark the document's recovery state.
DEMessageProc baseProc = nullptr;

constexpr int kAcceptedEvents = 1089;
constexpr int kTextCursor = 4;

struct TextToolRep {
    sDEObject* edited;  // a label, or the text of a text view; null when idle
};

TextToolRep* repOf(sDEObject* tool) { return static_cast<TextToolRep*>(DEGetRep(tool, DE_ID_TEXT_TOOL)); }

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"text-tool.cpp", line, text);
}

void startEditing(sDEObject* tool, TextToolRep* rep, sDEObject* object) {
    rep->edited = object;
    de::watchObject(tool, object);
}

// The field is cleared before the kit's editor is closed, so a nested or repeated endEdit finds
// null and returns 0.
sDEObject* stopEditing(sDEObject* tool, TextToolRep* rep) {
    sDEObject* edited = rep->edited;
    rep->edited = nullptr;
    de::unwatchObject(tool, edited);
    return edited;
}

// A text that can't be read counts as not empty, so a failed read doesn't get the label destroyed.
bool labelTextIsEmpty(sTKHandle* handle) {
    de::TextSink sink;
    return TKGetLabelText(handle, sink.stream()) >= 0 && sink.text.empty();
}

// Ends the edit, keeping what the editor holds: the text kit's answer, or 0
// when nothing was edited. erased tells whether an emptied label went.
int endEdit(sDEObject* tool, TextToolRep* rep, bool* erased = nullptr) {
    if (erased != nullptr) *erased = false;
    sDEObject* edited = stopEditing(tool, rep);
    if (edited == nullptr) return 0;
    sTKHandle* handle = de::getTextHandle(edited);
    const int answer = TKEndEdit(handle, true);
    if (answer <= 0) return answer;
    // Taken now, since the label may be destroyed below and its owner still has to be told.
    sDEObject* owner = DEGetOwner(edited);
    if (isA(edited, DE_ID_GLABEL) && labelTextIsEmpty(handle)) {
        // The relation is looked up through the label, so this has to come before the label is
        // destroyed.
        if (sDEObject* relation = DEGetControllingRelation(edited)) DEDestroyObject(relation);
        DEDestroyObject(edited);
        if (erased != nullptr) *erased = true;
    }
    if (owner != nullptr) DEProcessMessage(owner, DE_ID_MARK_DOCUMENT_RECOVERY_STATE, nullptr);
    return answer;
}

// The edit ends and the document's default tool returns.
void leave(sDEObject* tool, sDEObject* from) {
    if (sDEObject* root = DEGetTopOwner(from)) DEProcessMessage(root, DE_ID_ACTIVATE_TOOL, nullptr);
    // Ends the edit even if activating the other tool didn't reach this one; if it did,
    // rep->edited is already null and endEdit returns 0.
    DEProcessMessage(tool, DE_ID_NOTIFY_TOOL_DEACTIVATED, nullptr);
}

int editLabel(sDEObject* tool, TextToolRep* rep, sDEObject* label, const DEOpenTextEditorInfo& info) {
    sTKHandle* handle = nullptr;
    DEGraphicAttributesValuesInfo values{};
    if (DEProcessMessage(label, DE_ID_GET_TEXT_HANDLE, &handle) != 1 || handle == nullptr ||
        DEProcessMessage(label, DE_ID_GET_GRAPHIC_ATTRIBUTES_LOCAL_VALUES, &values) != 1)
        return -1;
    // Recorded before the kit is called so that, if both tries fail, leave clears it again through
    // endEdit.
    startEditing(tool, rep, label);
    // The second try replaces the requested cursor with -2, at the same x and y.
    if (TKEditLabel(handle, info.target, info.cursor, info.x, info.y) > 0 ||
        TKEditLabel(handle, info.target, -2, info.x, info.y) > 0)
        return 1;
    leave(tool, label);
    return 0;
}

// Answers -1 when the target isn't a text view or fails to give its info, 0 when there is no text
// to edit or the kit refuses, and 1 once the editor is open.
int editTextView(sDEObject* tool, TextToolRep* rep, const DEOpenTextEditorInfo& info) {
    sDEObject* view = info.target;
    if (!isA(view, DE_ID_TVIEW)) return -1;
    DETViewInfo tview{};
    const int answer = DEProcessMessage(view, DE_ID_GET_TVIEW_INFO, &tview);
    if (answer < 0) return -1;
    if (answer == 0 || tview.inText == nullptr) return 0;
    startEditing(tool, rep, tview.inText);
    sTKHandle* handle = nullptr;
    if (DEProcessMessage(tview.inText, DE_ID_GET_TEXT_HANDLE, &handle) != 1 || handle == nullptr) return 0;
    // The kit takes the anchor number, or -1 for the whole text.
    const int anchor = info.cursor < -1 ? -1 : info.cursor;
    unsigned char background[3];
    for (int i = 0; i < 3; ++i) background[i] = tview.view.attrValues.background_color[i];
    if (TKEditText(handle, view, anchor, &tview.font, background) > 0) return 1;
    leave(tool, view);
    return 0;
}

// textOwner decides the path: a label is edited in place, otherwise target must be a text view. A
// null request fails before the running edit is touched.
int openTextEditor(sDEObject* tool, TextToolRep* rep, const DEOpenTextEditorInfo* info) {
    if (fails(info != nullptr, __LINE__, u"ote != 0")) return -1;
    endEdit(tool, rep);
    if (isA(info->textOwner, DE_ID_GLABEL)) return editLabel(tool, rep, info->textOwner, *info);
    return editTextView(tool, rep, *info);
}

// The smaller number bounds the loop over the items: count 12 with capacity 8 gives 8. A missing
// list gives 0.
int pickCount(const DEProcessInputEventInfo* event) {
    const DEPickList* picks = event->picks;
    if (picks == nullptr || picks->items == nullptr) return 0;
    return picks->count < picks->capacity ? picks->count : picks->capacity;
}

// The pick of the event showing the edited label, or null.
const DEPickInfo* pickOfLabel(const DEProcessInputEventInfo* event, sDEObject* label) {
    // The text of a text view isn't a label, so while one is edited this gives null: a move is
    // answered with 0 and a click ends the edit.
    if (label == nullptr || !isA(label, DE_ID_GLABEL)) return nullptr;
    for (int i = 0, count = pickCount(event); i < count; ++i)
        if (event->picks->items[i].implicit[0] == label) return &event->picks->items[i];
    return nullptr;
}

// A click on the edited label moves the editor's cursor under the pointer;
// a click elsewhere ends the edit.
int click(sDEObject* tool, TextToolRep* rep, DEProcessManipulatorInputInfo* pmi) {
    const DEProcessInputEventInfo* event = pmi->event;
    sDEObject* label = rep->edited;
    sDEObject* view = event->box != nullptr ? event->box->object : nullptr;
    const DEPickInfo* pick = isA(view, DE_ID_VIEW) ? pickOfLabel(event, label) : nullptr;
    if (pick != nullptr) {
        // A facet value of 5 goes to the kit as cursor 5; 0 or less becomes -2.
        const int cursor = pick->facetValue < 1 ? -2 : pick->facetValue;
        int x = 0;
        int y = 0;
        // Worked out before endEdit, which may destroy the label.
        de::labelEditorPlace(label, *event, &x, &y);
        bool erased = false;
        endEdit(tool, rep, &erased);
        sTKHandle* handle = erased ? nullptr : de::getTextHandle(label);
        // An erased label has no handle here, so the click falls through to leave. endEdit has
        // already cleared the field, so the label is recorded again once the kit accepts it.
        if (handle != nullptr && TKEditLabel(handle, view, cursor, x, y) > 0) {
            startEditing(tool, rep, label);
            return 1;
        }
    }
    leave(tool, pmi->owner);
    return 0;
}

int manipulatorInput(sDEObject* tool, TextToolRep* rep, DEProcessManipulatorInputInfo* pmi) {
    if (fails(pmi != nullptr && pmi->event != nullptr, __LINE__, u"pmi != 0")) return -1;
    DEProcessInputEventInfo* event = pmi->event;
    switch (event->type) {
        case DE_EVENT_CLICK:
            return click(tool, rep, pmi);
        case DE_EVENT_MOVE:
            if (pickOfLabel(event, rep->edited) == nullptr) return 0;
            event->cursor = kTextCursor;
            return 1;
        case DE_EVENT_KEY:
            if (event->keyKind == DE_KEY_RETURN || event->keyKind == DE_KEY_ESCAPE) leave(tool, pmi->owner);
            return 1;
        default:
            return 1;
    }
}

int text_tool_proc(sDEObject* object, int message, void* argument) {
    TextToolRep* rep = repOf(object);
    if (rep == nullptr) return baseProc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            rep->edited = nullptr;
            DESetObjectStateBits(object, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
            break;
        case DE_ID_NOTIFY_DESTRUCTION:
            // Drops the watch without going through endEdit, so no label is erased while the tool
            // is being destroyed.
            stopEditing(object, rep);
            break;
        case DE_ID_NOTIFY_SUBJECT_DISCONNECTED:
            // The object is forgotten without touching its text handle; a notice about another
            // object changes nothing.
            if (argument != nullptr && argument == rep->edited) rep->edited = nullptr;
            return 0;
        case DE_ID_OPEN_TEXT_EDITOR:
            return openTextEditor(object, rep, static_cast<const DEOpenTextEditorInfo*>(argument));
        case DE_ID_GET_TEXT_EDITOR_TARGET: {
            auto* info = static_cast<DEObjectResultInfo*>(argument);
            if (fails(info != nullptr, __LINE__, u"info != 0")) return -1;
            // Null when idle, still with the answer 1, so callers must test the object.
            info->object = rep->edited;
            return 1;
        }
        case DE_ID_NOTIFY_TOOL_DEACTIVATED:
            return endEdit(object, rep);
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return kAcceptedEvents;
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

// DE_ID_TOOL is the base class, so messages not handled here, such as DE_ID_GET_TOOL_INFO, go
// through baseProc to the class in tool.cpp.
bool de::register_text_tool() {
    return registerInterfaceClass(DE_ID_TEXT_TOOL, DE_ID_TOOL, sizeof(TextToolRep), &text_tool_proc, &baseProc,
                                  u"text-tool.cpp", __LINE__);
}
