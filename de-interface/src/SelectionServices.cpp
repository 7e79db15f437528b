// Services of a document over its selection (document set 1): merged
// graphic attributes with the lock counts, numbers' precision, the net that
// net commands act on, and the coordinates editor, which reads or sets the
// coordinates of the selected point or vector or creates a new free point.
#include "SelectionServices.h"

#include <ovxbase/DEStyles.h>
#include <ovxgeometry3/DEValues3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEDocuments.h>

#include <vector>

#include "Document.h"
#include "InterfaceClasses.h"
#include "WorkspaceLayout.h"

namespace de {

namespace {

// Used both as an index into document.sets and as the set number sent with an insert message, so
// the two numberings must stay the same.
constexpr int kSelection = 1;
constexpr int kFlashSet = 4;

// Accepts null, so callers can pass the result of a lookup without testing it first.
bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

// Callers pass the condition that must hold; a true result means it did not hold and the caller
// has to back out.
bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"SelectionServices.cpp", line, text) != 0;
}

// Returns a copy, so a loop that sends messages to the members keeps valid iterators even if a
// handler changes the document's set meanwhile.
std::vector<sDEObject*> membersOf(const Document& document, int set) {
    return std::vector<sDEObject*>(document.sets[set].begin(), document.sets[set].end());
}

// Null stands for both an empty selection and one of two or more objects; a caller that must tell
// them apart checks the set's size itself.
sDEObject* onlySelected(const Document& document) {
    return document.sets[kSelection].size() == 1 ? *document.sets[kSelection].begin() : nullptr;
}

// The question goes to the controlling relation, not to the object, so an object without a
// relation is never lockable.
bool lockable(sDEObject* object) {
    sDEObject* relation = DEGetControllingRelation(object);
    return relation != nullptr && DEProcessMessage(relation, DE_ID_QUERY_ACCEPT_LOCKED_BIT, nullptr) == 1;
}

// Null gives false, which lets getCoordinatesTarget pass a label's target unchecked. Only the
// exact answer 1 counts as yes.
bool settableCoordinates(sDEObject* object) {
    return object != nullptr &&
           DEProcessMessage(object, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr) == 1;
}

// A label showing the coordinates of its point or vector.
bool isCoordinatesLabel(sDEObject* label) {
    std::u16string type;
    if (!appendTextFacet(label, u"type", type)) return false;
    return type == u"point3_coords" || type == u"vector3_coords";
}

// The info holds the address of the local parameter, so it is valid only while the message is
// being sent.
void insertInSet(Document& document, int set, sDEObject* object) {
    DEDocumentSetInfo info{set, 1, &object, nullptr};
    document.send(DE_ID_INSERT_IN_DOCUMENT_SET, &info);
}

// The window is detached from its old subjects before a new one is looked for, so when nothing
// suitable is selected it stays unlinked and the answer is 0. A single selected object that is no
// coordinates target is still observed, matching the display-only case of getEditionCoordinates.
int linkCoordinatesWindow(Document& document) {
    sDEObject* owner = document.currentOwner();
    DEObjectResultInfo window{nullptr};
    if (owner == nullptr || DEProcessMessage(owner, DE_ID_GET_COORDINATES_WINDOW, &window) < 0 ||
        window.object == nullptr)
        return 0;
    DEUnregisterObserverInAllSubjects(window.object);
    sDEObject* subject = getCoordinatesTarget(document);
    if (subject == nullptr) subject = onlySelected(document);
    if (subject == nullptr) return 0;
    DERegisterObserverInSubject(window.object, subject, 1, 1);
    return 1;
}

// Answers 1 when the coordinates can be edited, 0 when they can only be shown and -1 when there
// are none to give. An empty selection also answers 1, with newPoint set and the origin as the
// starting value, which leads setEditionCoordinates to create a point.
int getEditionCoordinates(Document& document, DEEditionCoordinatesInfo* info) {
    double xyz[3] = {0, 0, 0};
    if (sDEObject* target = getCoordinatesTarget(document)) {
        if (DEProcessMessage(target, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz) != 1) return -1;
        *info = DEEditionCoordinatesInfo{false, xyz[0], xyz[1], xyz[2]};
        return 1;
    }
    const std::size_t count = document.sets[kSelection].size();
    if (count == 0) {
        *info = DEEditionCoordinatesInfo{true, 0, 0, 0};
        return 1;
    }
    if (count > 1) return -1;
    // Coordinates shown, not editable.
    if (DEProcessMessage(onlySelected(document), DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz) != 1) return -1;
    // Only the three numbers are written here; newPoint keeps the caller's value, and the answer 0
    // is what marks them as display-only.
    info->x = xyz[0];
    info->y = xyz[1];
    info->z = xyz[2];
    return 0;
}

// A new free point in space, selected and flashing; null on failure.
sDEObject* createFreePoint(Document& document, sDEObject** relationOut) {
    sDEObject* layer = getDefaultLayer(document.object);
    if (fails(layer != nullptr, __LINE__, u"layer!=0")) return nullptr;
    sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, document.object, nullptr);
    if (fails(relation != nullptr, __LINE__, u"rel!=0")) return nullptr;
    // From here on a failure must also destroy the relation, since nothing else has been attached
    // to it yet.
    sDEObject* point = DECreateObject(DE_ID_POINT3, document.object, nullptr);
    if (fails(point != nullptr, __LINE__, u"o!=0")) {
        DEDestroyObject(relation);
        return nullptr;
    }
    // The relation gets its output point first, so the point is already in place when the relation
    // is asked to create its links.
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DESetAttribute(point, DE_ID_GRAPHIC_LAYERS, 1, &layer);
    DEAssignID(relation);
    DEAssignID(point);
    DESetObjectStateBits(point, DE_STATE_DEFINED, DE_STATE_DEFINED);
    DEScheduleUpdateLinks(point);
    DEScheduleUpdateActivity(point);
    // The point enters the sets last, once it has its relation, layer, IDs and defined state, so
    // whatever reacts to the insertion meets a finished object.
    insertInSet(document, kFlashSet, point);
    insertInSet(document, kSelection, point);
    *relationOut = relation;
    return point;
}

// Two combinations are accepted: an existing target with newPoint false, which is moved, and no
// target with newPoint true, which creates a point. A mismatch, such as a selection changed since
// the coordinates were read, fails with -1 and changes nothing.
int setEditionCoordinates(Document& document, const DEEditionCoordinatesInfo* info) {
    sDEObject* point = getCoordinatesTarget(document);
    sDEObject* createdRelation = nullptr;
    if (point != nullptr && !info->newPoint) {
        // The target moves.
    } else if (point == nullptr && info->newPoint) {
        point = createFreePoint(document, &createdRelation);
        if (point == nullptr) return -1;
    } else {
        fails(false, __LINE__, u"0");
        return -1;
    }
    double xyz[3] = {info->x, info->y, info->z};
    if (fails(DEProcessMessage(point, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, xyz) == 1, __LINE__, u"r==1")) {
        // Only objects made by this call are removed; a target that existed before stays. The
        // point goes before the relation that controls it.
        if (createdRelation != nullptr) {
            DEDestroyObject(point);
            DEDestroyObject(createdRelation);
        }
        return -1;
    }
    DEProcessTasks(250);
    // Reached only after the coordinates were accepted, so a refused value records no undo step.
    recordUndoStep(document, true);
    document.send(DE_ID_ACTIVATE_DOCUMENT);
    return 1;
}

}  // namespace

// The attributes are reset first, so an empty selection leaves default values rather than the
// caller's old ones. The lock counts are filled in after the merge, so the merge cannot overwrite
// them, and they are set even when the merge fails and the answer is 0.
int getSelectionGraphicAttributes(Document& document, DEGraphicAttributesInfo* attributes) {
    *attributes = DEGraphicAttributesInfo{};
    std::vector<sDEObject*> selected = membersOf(document, kSelection);
    if (selected.empty()) return 0;
    DEMergeGraphicAttributesInfo merge{attributes, static_cast<int>(selected.size()), selected.data()};
    const int merged = DEProcessClassMessage(DE_ID_GOBJECT, DE_ID_GET_MERGE_GRAPHIC_ATTRIBUTES_INFO, &merge);
    const LockableSelection lockables = lockableSelection(document);
    attributes->selectedUnlockedCount = static_cast<int>(lockables.unlocked.size());
    attributes->selectedLockedCount = static_cast<int>(lockables.locked.size());
    return merged == 1 ? 1 : 0;
}

LockableSelection lockableSelection(const Document& document) {
    LockableSelection lockables;
    for (sDEObject* object : membersOf(document, kSelection)) {
        // Objects that cannot be locked land in neither list, so the two sizes may add up to less
        // than the selection. With three selected, one of them locked and one without a relation,
        // each list holds one object.
        if (!lockable(object)) continue;
        (DECheckObjectStateBits(object, DE_STATE_LOCKED, DE_STATE_LOCKED) > 0 ? lockables.locked
                                                                                : lockables.unlocked)
            .push_back(object);
    }
    return lockables;
}

// Members that do not answer 1 are skipped and do not count as differing. Answers 2, 2 and 3 give
// -1; answers 2 and 2 plus one refusal give 2. If nobody answers, *value is left untouched.
bool getCommonNumberSetting(Document& document, int set, int getter, int* value) {
    bool found = false;
    bool differ = false;
    int common = 0;
    for (sDEObject* member : membersOf(document, set)) {
        int record[2] = {0, 0};
        if (DEProcessMessage(member, getter, record) != 1) continue;
        if (!found) common = record[0];
        // Tests found before it is set below, so the first answer becomes the reference and is not
        // compared with anything.
        differ = differ || (found && record[0] != common);
        found = true;
    }
    if (found) *value = differ ? -1 : common;
    return found;
}

bool setCommonNumberSetting(Document& document, int set, int setter, int value) {
    bool any = false;
    for (sDEObject* member : membersOf(document, set)) {
        int record[2] = {value, 0};
        // The message stands to the left of the ||, so it is sent to every member; with any first,
        // the loop would stop sending after the first success.
        any = DEProcessMessage(member, setter, record) == 1 || any;
    }
    return any;
}

// A selected net takes precedence: exactly one selected is the target, and several are ambiguous
// and give null. With none selected, the document's net is taken if it is the only one. So one net
// needs no selection, while two unselected nets give null.
sDEObject* getTargetNet(Document& document) {
    std::vector<sDEObject*> nets;
    // The lambda captures nothing, so that it can serve as a plain callback; the vector reaches it
    // through the user pointer. Only nets that report type 6 are collected.
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   auto* net = static_cast<sDEObject*>(item);
                                   DEPolynet3Info info{};
                                   if (DEProcessMessage(net, DE_ID_GET_POLYNET3_INFO, &info) > 0 && info.type == 6)
                                       static_cast<std::vector<sDEObject*>*>(user)->push_back(net);
                               },
                               &nets};
    DEGetMembersMatchingClass(document.object, DE_ID_POLYNET3, &collect);
    sDEObject* firstSelected = nullptr;
    int selected = 0;
    for (sDEObject* net : nets) {
        if (document.sets[kSelection].count(net) == 0) continue;
        if (selected++ == 0) firstSelected = net;
    }
    if (selected > 0) return selected == 1 ? firstSelected : nullptr;
    return nets.size() == 1 ? nets.front() : nullptr;
}

// For a coordinates label the target is the object its relation measures, so selecting the label
// edits the point or vector behind it. Any other label falls through and is tested like an
// ordinary object.
sDEObject* getCoordinatesTarget(Document& document) {
    sDEObject* selected = onlySelected(document);
    if (selected == nullptr) return nullptr;
    if (isA(selected, DE_ID_GLABEL)) {
        sDEObject* relation = DEGetControllingRelation(selected);
        sDEObject* target = relation != nullptr ? DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0) : nullptr;
        if (settableCoordinates(target) && isCoordinatesLabel(selected)) return target;
    }
    return settableCoordinates(selected) ? selected : nullptr;
}

// The return value says only whether the message belongs here; the outcome goes into answer, with
// -1 for a null argument where one is checked. For an unknown message answer is left untouched.
bool processSelectionMessage(Document& document, int message, void* argument, int& answer) {
    switch (message) {
        case DE_ID_GET_GRAPHIC_ATTRIBUTES_INFO: {
            auto* attributes = static_cast<DEGraphicAttributesInfo*>(argument);
            answer = fails(attributes != nullptr, __LINE__, u"attributes != 0")
                         ? -1
                         : getSelectionGraphicAttributes(document, attributes);
            return true;
        }
        case DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO:
            if (fails(argument != nullptr, __LINE__, u"attributes != 0")) {
                answer = -1;
                return true;
            }
            // The members' own answers are ignored: the result is 1 even if some refuse or the
            // selection is empty.
            for (sDEObject* object : membersOf(document, kSelection))
                DEProcessMessage(object, DE_ID_SET_GRAPHIC_ATTRIBUTES_INFO, argument);
            answer = 1;
            return true;
        case DE_ID_GET_SELECTION_NUMERICAL_PRECISION: {
            auto* value = static_cast<int*>(argument);
            answer = value == nullptr ? -1
                                      : (getCommonNumberSetting(document, kSelection, DE_ID_GET_NUMBER_PRECISION, value)
                                             ? 1
                                             : 0);
            return true;
        }
        case DE_ID_SET_SELECTION_NUMERICAL_PRECISION: {
            auto* value = static_cast<int*>(argument);
            answer = value == nullptr
                         ? -1
                         : (setCommonNumberSetting(document, kSelection, DE_ID_SET_NUMBER_PRECISION, *value) ? 1 : 0);
            return true;
        }
        case DE_ID_GET_TARGET_NET: {
            auto* result = static_cast<DEObjectResultInfo*>(argument);
            if (fails(result != nullptr, __LINE__, u"result != 0")) {
                answer = -1;
                return true;
            }
            result->object = getTargetNet(document);
            answer = result->object != nullptr ? 1 : 0;
            return true;
        }
        case DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_VALUES: {
            sDEObject* target = getCoordinatesTarget(document);
            // Without a target the values are meant for a point that does not exist yet, so the
            // point class is asked instead of an object.
            const int received = target != nullptr
                                     ? DEProcessMessage(target, message, argument)
                                     : DEProcessClassMessage(DE_ID_POINT3, message, argument);
            answer = received == 1 ? 1 : 0;
            return true;
        }
        case DE_ID_LINK_COORDINATES_WINDOW:
            answer = linkCoordinatesWindow(document);
            return true;
        case DE_ID_GET_EDITION_COORDINATES:
        case DE_ID_SET_EDITION_COORDINATES: {
            auto* info = static_cast<DEEditionCoordinatesInfo*>(argument);
            if (fails(info != nullptr, __LINE__, u"decd != 0")) {
                answer = -1;
                return true;
            }
            answer = message == DE_ID_GET_EDITION_COORDINATES ? getEditionCoordinates(document, info)
                                                              : setEditionCoordinates(document, info);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace de
