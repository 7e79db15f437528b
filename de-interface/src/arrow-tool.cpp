// The arrow_tool class: the selection and manipulation tool. Clicks select
// objects, views and texts; double clicks open editors or fit the view;
// hovering shows what can be grabbed; drags move objects through their own
// manipulators or move the selection by free translation, move selected
// views and drag labels out of a view; keys name objects, change the
// displayed precision, delete the selection or clear it.
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEClipboard.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEMenus.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/DETools.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "InterfaceClasses.h"
#include "InterfaceSupport.h"
#include "SelectionMove.h"
#include "ToolSupport.h"

namespace {

constexpr int kAcceptedEvents = 0x443;
constexpr int kTextCursor = 4;
constexpr int kMoveCursor = 9;
constexpr int kFingerCursor = 13;
constexpr int kDragCursor = 17;

// Answers of process_manipulator_input.
constexpr int kNothingDone = 0;
constexpr int kHandled = 1;
// A change of the model (a name, a precision) recorded as one undo step.
constexpr int kChanged = 2;
// A drag that moved objects of the figure ends with an undo step that also
// marks the document changed, so that closing it asks to save the move.
constexpr int kDragEndedChanged = 2;

// Below this squared pointer speed a drag over nothing makes the free
// points flash.
constexpr double kSlowPointer = 0.05;
// A chain of delegates longer than this is a cycle.
constexpr int kMaxDelegates = 64;

DEMessageProc baseProc = nullptr;

bool isA(sDEObject* object, int classId) {
    return object != nullptr && DEIsA(object, classId) > 0;
}

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"arrow-tool.cpp", line, text);
}

void destroyImplicitObjects(DEPickInfo& pick) {
    for (sDEObject*& slot : pick.implicit) {
        if (slot != nullptr && slot != pick.object && slot != pick.object2 && slot != pick.object3)
            DEDestroyObject(slot);
        slot = nullptr;
    }
}

// What one drag keeps from its start to its end; handed to the document as
// the input's drag object in between.
struct DragRecord {
    sDEObject* object = nullptr;       // the object being dragged (also a view being moved)
    sDEObject* manipulator = nullptr;  // the relation (or view) that receives the drag events
    void* outerDragObject = nullptr;   // the manipulator's own drag data
    bool groupMove = false;            // the selection moves by free translation
    sDEObject* freeObject = nullptr;   // the one object moved by free translation
    de::SelectionMove move;
    DEPickInfo pick{};  // a pick whose implicit objects the tool made itself

    DragRecord() = default;
    DragRecord(const DragRecord&) = delete;
    DragRecord& operator=(const DragRecord&) = delete;
    ~DragRecord() { destroyImplicitObjects(pick); }
};

sDEObject* boxObject(const DEProcessInputEventInfo* event) {
    return event->box != nullptr ? event->box->object : nullptr;
}

int pickCount(const DEProcessInputEventInfo* event) {
    const DEPickList* picks = event->picks;
    if (picks == nullptr || picks->items == nullptr) return 0;
    return picks->count < picks->capacity ? picks->count : picks->capacity;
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
    const std::vector<sDEObject*> selected = de::documentSetMembers(document, 1);
    return selected.size() == 1 && selected.front() == object;
}

int hoverString() {
    return DEGetStringIndex(u"arrow_hover_manipulation_string", 1);
}

// The hint over an object that a drag would not move.
int hoverWithoutDragString() {
    return DEGetStringIndex(u"arrow_hover_selection_string", 1);
}

// Whether the host shows documents without letting them be changed.
bool viewerMode(sDEObject* tool) {
    sDEObject* top = DEGetTopOwner(tool);
    return top != nullptr &&
           DEProcessMessage(top, DE_ID_CHECK_SETTINGS_BOOL_VALUE,
                            const_cast<DEWChar*>(u"default_app_settings/plugin_limitation")) == 1;
}

// The object a pick offers to the tool; numbers are passed over. A pick of
// kind 5 whose object makes its implicit objects on request offers the
// object itself for a look (click, hover; the implicit objects go at once)
// and the first implicit object for a grab, which keeps them in the record.
sDEObject* candidateOf(DEProcessManipulatorInputInfo* pmi, int index, DragRecord* grab) {
    DEPickInfo& pick = pmi->event->picks->items[index];
    sDEObject* candidate = pick.implicit[0];
    if (candidate == nullptr && pick.kind == 5 && pick.object != nullptr) {
        DECreateImplicitObjects cio{pmi->event->picks, index, pmi->owner};
        DEProcessMessage(pick.object, DE_ID_CREATE_IMPLICIT_OBJECTS, &cio);
        if (pick.implicit[0] != nullptr) {
            DragRecord look;
            DragRecord* keeper = grab != nullptr ? grab : &look;
            destroyImplicitObjects(keeper->pick);
            keeper->pick = pick;
            for (sDEObject*& slot : pick.implicit) {
                if (slot == nullptr) continue;
                DEScheduleUpdateActivity(slot);
                DESetObjectStateBits(slot, DE_STATE_NO_SERIALIZE, DE_STATE_NO_SERIALIZE);
                slot = nullptr;
            }
            candidate = grab != nullptr ? keeper->pick.implicit[0] : pick.object;
        }
    }
    return isA(candidate, DE_ID_REAL) ? nullptr : candidate;
}

// A candidate whose relation wants clicks and hovers (a fold's hinge) gets
// them first; its positive answer stands.
int offerToRelation(sDEObject* candidate, DEProcessManipulatorInputInfo* pmi) {
    sDEObject* relation = DEGetControllingRelation(candidate);
    if (relation == nullptr || (DEProcessMessage(relation, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr) & 0x1) == 0)
        return 0;
    return DEProcessMessage(relation, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
}

sDEObject* namedFrom(sDEObject* object, const DEWChar* name) { return de::memberNamed(object, name); }

// Opens the text tool on a text view, or on a label in a view.
int openTextEditor(sDEObject* tool, sDEObject* view, DEOpenTextEditorInfo info) {
    sDEObject* textTool = namedFrom(tool, u"text_tool");
    if (textTool == nullptr) return kNothingDone;
    if (sDEObject* owner = DEGetOwner(view)) DEProcessMessage(owner, DE_ID_NOTIFY_TOOL_ACTIVATED, textTool);
    return DEProcessMessage(textTool, DE_ID_OPEN_TEXT_EDITOR, &info);
}

int editLabelInPlace(sDEObject* tool, DEProcessManipulatorInputInfo* pmi, sDEObject* label) {
    const DEProcessInputEventInfo* event = pmi->event;
    sDEObject* view = boxObject(event);
    int facet = -2;
    DEProcessMessage(label, DE_ID_GET_LABEL_PICKED_FACET, &facet);
    int x = 0;
    int y = 0;
    de::labelEditorPlace(label, *event, &x, &y);
    return openTextEditor(tool, view, DEOpenTextEditorInfo{view, facet, label, x, y});
}

int makeLabelTarget(sDEObject* document, sDEObject* object, const DEProcessInputEventInfo* key) {
    DEProcessLabelInputEventInfo info{object, key};
    return DEProcessMessage(document, DE_ID_PROCESS_LABEL_INPUT_EVENT, &info);
}

int click(sDEObject* tool, DEProcessManipulatorInputInfo* pmi) {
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
    if (isA(box, DE_ID_TVIEW)) return openTextEditor(tool, box, DEOpenTextEditorInfo{box, -1, nullptr, 0, 0});
    sDEObject* chosen = nullptr;
    const int count = pickCount(event);
    for (int i = 0; i < count && chosen == nullptr; ++i) chosen = candidateOf(pmi, i, nullptr);
    if (chosen != nullptr && offerToRelation(chosen, pmi) > 0) return kChanged;
    if (control) {
        if (chosen != nullptr) sendSet(document, DE_ID_REMOVE_OR_INSERT_IN_DOCUMENT_SET, 1, chosen);
        return kHandled;
    }
    if (chosen != nullptr && selectionIsExactly(document, chosen)) {
        if (isA(chosen, DE_ID_GLABEL) && isA(box, DE_ID_GVIEW3)) return editLabelInPlace(tool, pmi, chosen);
        DEProcessInputEventInfo target{};
        target.keyKind = -1;
        makeLabelTarget(document, chosen, &target);
        return kHandled;
    }
    clearSet(document, 1);
    if (chosen != nullptr) sendSet(document, DE_ID_INSERT_IN_DOCUMENT_SET, 1, chosen);
    return kHandled;
}

// The label of a pick that shows a settable point or vector, or a number
// computed by a formula.
bool showsCoordinates(sDEObject* label, sDEObject* target) {
    double xyz[3];
    std::u16string type;
    return DEProcessMessage(target, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz) == 1 &&
           de::appendTextFacet(label, u"type", type) && (type == u"point3_coords" || type == u"vector3_coords");
}

int showCoordinatesPalette(sDEObject* tool) {
    std::vector<sDEObject*> palettes;
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                       static_cast<sDEObject*>(item));
                               },
                               &palettes};
    DEGetMembersMatchingClass(DEGetTopOwner(tool), DE_ID_COORDINATES_PALETTE, &collect);
    if (palettes.empty()) return kNothingDone;
    if (DEProcessMessage(palettes.front(), DE_ID_IS_WINDOW_SHOWN, nullptr) == 0)
        DEProcessMessage(palettes.front(), DE_ID_SHOW_WINDOW, nullptr);
    return kHandled;
}

int editExpression(sDEObject* tool, sDEObject* number) {
    sDEObject* expressionTool = namedFrom(tool, u"expression_tool");
    if (expressionTool == nullptr) return kNothingDone;
    DEProcessMessage(DEGetOwner(number), DE_ID_ACTIVATE_TOOL, expressionTool);
    DEProcessMessage(expressionTool, DE_ID_SET_EDIT_EXPRESSION, number);
    return kHandled;
}

int activateMenuItem(sDEObject* receiver, sDEObject* from, const DEWChar* name) {
    DEMenuActivationInfo info{namedFrom(from, name), 0};
    if (info.item == nullptr) return kNothingDone;
    DEProcessMessage(receiver, DE_ID_NOTIFY_MENU_ACTIVATED, &info);
    return kHandled;
}

int doubleClick(sDEObject* tool, DEProcessManipulatorInputInfo* pmi) {
    const DEProcessInputEventInfo* event = pmi->event;
    if (!isA(boxObject(event), DE_ID_VIEW) || event->picks == nullptr) return kNothingDone;
    const int count = pickCount(event);
    bool somethingHit = false;
    for (int i = 0; i < count; ++i) {
        const DEPickInfo& pick = event->picks->items[i];
        somethingHit = somethingHit || (pick.kind != 0 && pick.kind != 30);
        sDEObject* relation = pick.kind == 20 && isA(pick.object, DE_ID_GLABEL)
                                  ? DEGetControllingRelation(pick.object)
                                  : nullptr;
        sDEObject* target = relation != nullptr ? DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0) : nullptr;
        if (target != nullptr) {
            if (isA(DEGetControllingRelation(target), DE_ID_EXPRESSION_INSTANCE) && isA(target, DE_ID_REAL))
                return editExpression(tool, target);
            if (showsCoordinates(pick.object, target)) return showCoordinatesPalette(tool);
            continue;
        }
        double xyz[3];
        if (pick.kind != 20 && pick.object != nullptr &&
            DEProcessMessage(pick.object, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz) == 1)
            return showCoordinatesPalette(tool);
    }
    if (somethingHit) return kNothingDone;
    const bool control = (event->flags & DE_EVENT_FLAG_CONTROL) != 0;
    activateMenuItem(DEGetTopOwner(pmi->owner), pmi->owner,
                     control ? u"document_scale_fit_page_menu" : u"document_scale_fit_view_menu");
    return kHandled;
}

bool dragWouldMove(DEProcessManipulatorInputInfo* pmi, sDEObject* candidate);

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
            sDEObject* candidate = candidateOf(pmi, i, nullptr);
            if (candidate == nullptr) continue;
            if (offerToRelation(candidate, pmi) > 0) return kHandled;
            if (isA(candidate, DE_ID_TEXT)) {
                event->cursor = kTextCursor;
                pmi->object = event->picks->items[i].implicit[1];
                return kHandled;
            }
            const bool editableLabel = isA(candidate, DE_ID_GLABEL) && isA(box, DE_ID_GVIEW3) &&
                                       selectionIsExactly(pmi->owner, candidate);
            event->cursor = editableLabel ? kTextCursor : kFingerCursor;
            pmi->object = candidate;
            pmi->helpString = dragWouldMove(pmi, candidate) ? hoverString() : hoverWithoutDragString();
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
// that accepts manipulation, or the relation of the object it delegates the
// drag to. *dragged becomes the delegate unless object is a point.
sDEObject* manipulatorOf(sDEObject* object, DEProcessInputEventInfo* event, sDEObject** dragged) {
    std::set<sDEObject*> met;
    sDEObject* relation = DEGetControllingRelation(object);
    while (relation != nullptr && met.insert(relation).second && met.size() <= kMaxDelegates) {
        if (DEProcessMessage(relation, DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS, nullptr) != 0) return relation;
        DEQueryDelegateManipulatorInfo query{event, nullptr};
        if (DEProcessMessage(relation, DE_ID_QUERY_DELEGATE_MANIPULATOR_ACCEPTED_EVENTS, &query) == 0 ||
            query.delegate == nullptr)
            return nullptr;
        if (!isA(object, DE_ID_POINT3)) *dragged = query.delegate;
        relation = DEGetControllingRelation(query.delegate);
    }
    return nullptr;
}

void setFreePointsHighlight(const DEProcessInputEventInfo* event, int mode) {
    sDEObject* box = boxObject(event);
    if (sDEObject* owner = box != nullptr ? DEGetOwner(box) : nullptr)
        DEProcessMessage(owner, DE_ID_SET_FREE_POINTS_HILITE_MODE, &mode);
}

bool isLocked(sDEObject* object) { return DECheckObjectStateBits(object, DE_STATE_LOCKED, DE_STATE_LOCKED) > 0; }

bool anyLocked(const std::vector<sDEObject*>& objects) {
    for (sDEObject* object : objects)
        if (isLocked(object)) return true;
    return false;
}

// The selection as a drag start sees it: grabbing one of several selected
// objects moves them all, unless one of them is locked.
class SelectedGroup {
public:
    explicit SelectedGroup(sDEObject* document) {
        const std::vector<sDEObject*> selected = de::documentSetMembers(document, 1);
        if (selected.size() > 1)
            for (sDEObject* object : selected) members_.insert(object);
        movable_ = selected.size() > 1 && !anyLocked(selected);
    }
    // Whether grabbing the object moves the group.
    bool movesWith(sDEObject* object) const { return movable_ && members_.contains(object); }
    sDEObjectSet* get() const { return members_.get(); }

private:
    de::ObjectSet members_;
    bool movable_ = false;
};

// Whether a drag starting on the candidate would move something, asked as
// the drag start decides it: never a locked object; the selected group it
// belongs to, its manipulator, or else its own free translation.
bool dragWouldMove(DEProcessManipulatorInputInfo* pmi, sDEObject* candidate) {
    if (isLocked(candidate)) return false;
    const SelectedGroup group(pmi->owner);
    if (group.movesWith(candidate) && de::canBeginSelectionMove(group.get())) return true;
    sDEObject* dragged = candidate;
    if (manipulatorOf(candidate, pmi->event, &dragged) != nullptr) return true;
    de::ObjectSet alone;
    alone.insert(candidate);
    return de::canBeginSelectionMove(alone.get());
}

int startViewMove(DEProcessManipulatorInputInfo* pmi, std::unique_ptr<DragRecord> record) {
    sDEObject* view = boxObject(pmi->event);
    clearSet(pmi->owner, 3);
    sendSet(pmi->owner, DE_ID_INSERT_IN_DOCUMENT_SET, 3, view);
    DEProcessMessage(view, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi);
    record->object = view;
    record->manipulator = view;
    record->outerDragObject = pmi->manipulationData;
    pmi->manipulationData = record.release();
    pmi->event->cursor = kMoveCursor;
    return kHandled;
}

int dragStart(DEProcessManipulatorInputInfo* pmi) {
    DEProcessInputEventInfo* event = pmi->event;
    sDEObject* document = pmi->owner;
    sDEObject* box = boxObject(event);
    if (box == nullptr) return kNothingDone;
    auto record = std::make_unique<DragRecord>();
    if (isA(box, DE_ID_VIEW) &&
        (event->picks == nullptr || DECheckObjectStateBits(box, DE_STATE_SELECTED, DE_STATE_SELECTED) > 0))
        return startViewMove(pmi, std::move(record));
    clearSet(document, 3);
    if (event->picks == nullptr || isA(box, DE_ID_GNETVIEW3)) return kNothingDone;
    void* outer = pmi->manipulationData;
    const SelectedGroup group(document);
    bool firstCandidate = true;
    const int count = pickCount(event);
    for (int i = 0; i < count; ++i) {
        sDEObject* candidate = candidateOf(pmi, i, record.get());
        if (candidate == nullptr) continue;
        if (isLocked(candidate)) {
            pmi->manipulationData = outer;
            return kNothingDone;
        }
        if (group.movesWith(candidate) && de::beginSelectionMove(group.get(), candidate, record->move, pmi)) {
            record->groupMove = true;
            record->outerDragObject = outer;
            pmi->manipulationData = record.release();
            event->cursor = kDragCursor;
            return kHandled;
        }
        sDEObject* dragged = candidate;
        if (sDEObject* manipulator = manipulatorOf(candidate, event, &dragged)) {
            pmi->manipulationData = outer;
            if (DEProcessMessage(manipulator, DE_ID_PROCESS_MANIPULATOR_INPUT, pmi) > 0) {
                record->object = dragged;
                record->manipulator = manipulator;
                record->outerDragObject = pmi->manipulationData;
                pmi->manipulationData = record.release();
                pmi->object = candidate;
                event->cursor = kDragCursor;
                return kHandled;
            }
            pmi->manipulationData = outer;
        }
        if (!firstCandidate) continue;
        firstCandidate = false;
        de::ObjectSet alone;
        alone.insert(candidate);
        if (de::beginSelectionMove(alone.get(), candidate, record->move, pmi)) {
            record->freeObject = candidate;
            record->outerDragObject = outer;
            pmi->manipulationData = record.release();
            pmi->object = candidate;
            event->cursor = kDragCursor;
            return kHandled;
        }
    }
    record.reset();
    pmi->manipulationData = nullptr;
    const double speed = event->speedX * event->speedX + event->speedY * event->speedY;
    setFreePointsHighlight(event, isA(box, DE_ID_GVIEW3) && count <= 1 && speed < kSlowPointer ? 1 : 0);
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

// A label dragged beyond its view leaves it as data: a clipboard object
// naming the label, which the window drags out.
int dragLabelOut(DEProcessManipulatorInputInfo* pmi, sDEObject* label) {
    sDEObject* clipboard = DECreateObject(DE_ID_CLIPBOARD, nullptr, nullptr);
    if (clipboard == nullptr) return kNothingDone;
    char id[16];
    const auto written = std::to_chars(id, id + sizeof id - 1, DEGetID(label));
    *written.ptr = '\0';
    DEClipboardData data{DE_CLIPBOARD_INTEROBJ, id};
    DEProcessMessage(clipboard, DE_ID_SET_CLIPBOARD_DATA, &data);
    pmi->event->dragObject = clipboard;
    pmi->event->dragSource = boxObject(pmi->event);
    return kHandled;
}

bool pointerLeftPickArea(const DEProcessInputEventInfo* event) {
    return event->picks == nullptr || !event->picks->hasRay;
}

// The selection moved by the group move: the current selection.
void currentSelection(sDEObject* document, de::ObjectSet& set) {
    for (sDEObject* object : de::documentSetMembers(document, 1)) set.insert(object);
}

int dragMove(DEProcessManipulatorInputInfo* pmi) {
    setFreePointsHighlight(pmi->event, 0);
    auto* record = static_cast<DragRecord*>(pmi->manipulationData);
    if (record == nullptr) return kNothingDone;
    if (record->groupMove || record->freeObject != nullptr) {
        de::ObjectSet moved;
        if (record->groupMove)
            currentSelection(pmi->owner, moved);
        else
            moved.insert(record->freeObject);
        de::moveSelectionStep(moved.get(), record->move, pmi);
        pmi->event->cursor = kDragCursor;
        return kHandled;
    }
    if (record->manipulator == nullptr) return -1;
    if (isA(boxObject(pmi->event), DE_ID_GVIEW3) && isA(record->object, DE_ID_GLABEL) &&
        pointerLeftPickArea(pmi->event))
        return dragLabelOut(pmi, record->object);
    const int answer = forward(record, pmi);
    pmi->object = record->object;
    pmi->event->cursor = isA(record->object, DE_ID_VIEW) ? kMoveCursor : kDragCursor;
    return answer;
}

int dragEnd(DEProcessManipulatorInputInfo* pmi) {
    setFreePointsHighlight(pmi->event, 0);
    std::unique_ptr<DragRecord> record(static_cast<DragRecord*>(pmi->manipulationData));
    if (record == nullptr) return kNothingDone;
    if (record->groupMove || record->freeObject != nullptr) {
        de::endSelectionMove(pmi, record->move);
        pmi->manipulationData = nullptr;
        pmi->event->cursor = 0;
        return kDragEndedChanged;
    }
    pmi->manipulationData = nullptr;
    if (record->manipulator == nullptr) return -1;
    forward(record.get(), pmi);
    pmi->manipulationData = nullptr;
    pmi->event->cursor = kFingerCursor;
    return kDragEndedChanged;
}

// "+" and "-" change the displayed precision of the only selected object;
// 0 when the precision cannot be read.
int changePrecision(sDEObject* document, int character) {
    int precision = 0;
    if (DEProcessMessage(document, DE_ID_GET_SELECTION_NUMERICAL_PRECISION, &precision) != 1) return 0;
    const bool raise = character == u'+';
    if ((raise && (precision < 0 || precision > 9)) || (!raise && (precision < 1 || precision > 10)))
        return kHandled;
    precision += raise ? 1 : -1;
    return DEProcessMessage(document, DE_ID_SET_SELECTION_NUMERICAL_PRECISION, &precision) == 1 ? kChanged
                                                                                               : kHandled;
}

int key(DEProcessManipulatorInputInfo* pmi) {
    const DEProcessInputEventInfo* event = pmi->event;
    sDEObject* document = pmi->owner;
    const std::vector<sDEObject*> selected = de::documentSetMembers(document, 1);
    if (selected.size() == 1) {
        const bool sign = event->keyKind == DE_KEY_CHARACTER && (event->keyChar == u'+' || event->keyChar == u'-');
        const int precision = sign ? changePrecision(document, event->keyChar) : 0;
        if (precision > 0) return precision;
        if (makeLabelTarget(document, selected.front(), event) == 1) return kChanged;
    }
    if (event->keyKind == DE_KEY_BACKSPACE || event->keyKind == DE_KEY_DELETE) {
        activateMenuItem(document, document, u"edit_delete_menu");
    } else if (event->keyKind == DE_KEY_ESCAPE) {
        clearSet(document, 1);
        clearSet(document, 3);
    }
    return kNothingDone;
}

int manipulatorInput(sDEObject* tool, DEProcessManipulatorInputInfo* pmi) {
    if (fails(pmi->event != nullptr, __LINE__, u"event != 0")) return -1;
    const int type = pmi->event->type;
    if ((type == DE_EVENT_CLICK || type == DE_EVENT_DOUBLE_CLICK) && viewerMode(tool)) return kHandled;
    switch (type) {
        case DE_EVENT_CLICK:
            return click(tool, pmi);
        case DE_EVENT_DOUBLE_CLICK:
            return doubleClick(tool, pmi);
        case DE_EVENT_MOVE:
            return hover(pmi);
        case DE_EVENT_DRAG_START:
            return dragStart(pmi);
        case DE_EVENT_DRAG_MOVE:
            return dragMove(pmi);
        case DE_EVENT_DRAG_END:
            return dragEnd(pmi);
        case DE_EVENT_KEY:
            return key(pmi);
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
