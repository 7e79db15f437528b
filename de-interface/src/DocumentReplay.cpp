// Construction replay: the drawn objects of a document numbered in an order
// in which they can be built, the current step the renderer draws up to, the
// moves between steps, and cutting the figure after the current step.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxde/DEConsole.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/InterfaceIds.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "CopyPaste.h"
#include "Document.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

bool isA(sDEObject* object, int classId) { return object != nullptr && DEIsA(object, classId) > 0; }

bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"DocumentReplay.cpp", line, text) != 0;
}

void notifyReplayChanged(Document& document) {
    if (sDEObject* owner = document.currentOwner())
        DEProcessMessage(owner, DE_ID_NOTIFY_REPLAY_CONSTRUCTION_STATE_CHANGED, nullptr);
}

void appendObject(void* user, void* item) {
    static_cast<std::vector<sDEObject*>*>(user)->push_back(static_cast<sDEObject*>(item));
}

// The drawn objects a relation is computed from.
std::vector<sDEObject*> drawnInputsOf(sDEObject* relation) {
    std::vector<sDEObject*> inputs;
    if (relation == nullptr) return inputs;
    DEObjectEnumerator enumerator{&appendObject, &inputs};
    DEGetMatchingSubjects(relation, DE_EVENT_VALUE_CHANGED, DE_ID_GOBJECT, &enumerator);
    return inputs;
}

// Objects that are left without a number: already numbered, not locally
// numbered, not drawn, styles and hidden objects.
bool takesReplayId(sDEObject* object) {
    return DEGetReplayID(object) == 0 && DEGetID(object) < 0 && isA(object, DE_ID_GOBJECT) &&
           !isA(object, DE_ID_GSTYLE) && DECheckObjectStateBits(object, DE_STATE_NO_DISPLAY, DE_STATE_NO_DISPLAY) <= 0;
}

// A label appears with the object it is attached to, unless it shows a
// measure of that object (a length, an area, a volume): that is a step of
// its own.
sDEObject* labelStepOwner(sDEObject* relation) {
    if (!isA(relation, DE_ID_LABEL_RELATION)) return nullptr;
    sDEObject* labelled = DELookupAttributeElement(relation, DE_ID_IN_OBJECT, 0, 0, DE_ID_GOBJECT);
    if (labelled == nullptr || DEGetReplayID(labelled) == 0) return nullptr;
    sDEObject* target = DEGetAttributeElement(relation, DE_ID_IN_TARGET, 0);
    if (target == nullptr) return labelled;
    if (target == labelled) return nullptr;
    sDEObject* measure = DEGetControllingRelation(target);
    if (isA(measure, DE_ID_VOLUME_OF_OBJECT3) || isA(measure, DE_ID_AREA_OF_OBJECT3) ||
        isA(measure, DE_ID_LENGTH_OF_OBJECT3))
        return nullptr;
    return labelled;
}

void numberObject(Document& document, sDEObject* object, int* counter) {
    if (DEGetReplayID(object) != 0) return;
    if (sDEObject* labelled = labelStepOwner(DEGetControllingRelation(object))) {
        DESetReplayID(object, DEGetReplayID(labelled));
        return;
    }
    document.replayTable->push_back(object);
    DESetReplayID(object, (*counter)++);
}

}  // namespace

// Numbers the object after every drawn object its construction uses. The
// walk keeps its own stack: a chain of constructions may be very long.
int assignReplayIds(Document& document, sDEObject* object, int* counter) {
    if (object == nullptr || counter == nullptr || *counter < 1) return 0;
    if (!takesReplayId(object)) return 1;
    if (fails(document.replayTable != nullptr, __LINE__, u"mReplayConstructionData.objTable!=0")) return 0;
    struct Step {
        sDEObject* object;
        std::vector<sDEObject*> inputs;
        size_t next;
    };
    std::set<sDEObject*> onStack{object};
    std::vector<Step> stack;
    stack.push_back({object, drawnInputsOf(DEGetControllingRelation(object)), 0});
    while (!stack.empty()) {
        Step& step = stack.back();
        if (step.next < step.inputs.size()) {
            sDEObject* input = step.inputs[step.next++];
            if (takesReplayId(input) && onStack.insert(input).second)
                stack.push_back({input, drawnInputsOf(DEGetControllingRelation(input)), 0});
            continue;
        }
        sDEObject* done = step.object;
        stack.pop_back();
        onStack.erase(done);
        numberObject(document, done, counter);
    }
    return 1;
}

void quitReplayConstruction(Document& document) {
    if (document.replayTable != nullptr) {
        for (sDEObject* entry : *document.replayTable) DESetReplayID(entry, 0);
        document.replayTable.reset();
    }
    document.replaySize = 0;
    document.replayIndex = 0;
}

int Document::enterReplayConstruction() {
    if (sDEObject* documentOwner = currentOwner()) DEProcessMessage(documentOwner, DE_ID_ACTIVATE_TOOL, nullptr);
    quitReplayConstruction(*this);
    replayTable = std::make_unique<std::vector<sDEObject*>>();
    std::vector<sDEObject*> drawn = membersOfClass(object, DE_ID_GOBJECT);
    // Descending ids: locally numbered objects in the order they were made.
    std::sort(drawn.begin(), drawn.end(), [](sDEObject* a, sDEObject* b) {
        const int ia = DEGetID(a), ib = DEGetID(b);
        return ia != ib ? ia > ib : a > b;
    });
    for (sDEObject* member : drawn) DESetReplayID(member, 0);
    int counter = 1;
    for (sDEObject* member : drawn) fails(assignReplayIds(*this, member, &counter) == 1, __LINE__, u"r==1");
    if (!replayTable->empty()) {
        replaySize = static_cast<int>(replayTable->size()) + 1;
        replayIndex = 0;
    } else {
        quitReplayConstruction(*this);
    }
    notifyReplayChanged(*this);
    return 1;
}

namespace {

// The inputs of the object that has just appeared flash.
void flashNewStep(Document& document) {
    sDEObject* shown = (*document.replayTable)[static_cast<size_t>(document.replayIndex - 1)];
    std::vector<sDEObject*> flashed;
    for (sDEObject* input : drawnInputsOf(DEGetControllingRelation(shown)))
        if (!isA(input, DE_ID_GSTYLE)) flashed.push_back(input);
    if (isA(shown, DE_ID_DISTANCE_MARK3)) flashed.push_back(shown);
    if (flashed.empty()) return;
    DEDocumentSetInfo info{4, static_cast<int>(flashed.size()), flashed.data(), nullptr};
    document.send(DE_ID_INSERT_IN_DOCUMENT_SET, &info);
    document.send(DE_ID_REFRESH_WINDOW);
}

int processReplayAction(Document& document, const DEReplayConstructionActionInfo* action) {
    if (fails(action != nullptr, __LINE__, u"rcad!=0") || fails(action->action >= 0, __LINE__, u"rcad->action>=0") ||
        fails(action->action < DE_DOC_REPLAY_CONSTRUCTION_ACTION_COUNT, __LINE__,
              u"rcad->action<DE_DOC_REPLAY_CONSTRUCTION_ACTION_COUNT"))
        return -1;
    if (document.replaySize <= 0 || document.replayTable == nullptr) return -1;
    const int last = document.replaySize - 1;
    int index = document.replayIndex;
    bool cycling = document.cyclingMode;
    switch (action->action) {
        case 0:
            index = 0;
            break;
        case 1:
            if (index > 0) --index;
            break;
        case 2:
            if (index < last) ++index;
            break;
        case 3:
            index = last;
            break;
        case 4:
            if (action->index >= 0 && action->index <= last) index = action->index;
            break;
        case 5:
            cycling = true;
            break;
        default:
            cycling = false;
            break;
    }
    fails(0 <= index, __LINE__, u"0<=mReplayConstructionData.index");
    fails(index < document.replaySize, __LINE__, u"mReplayConstructionData.index<mReplayConstructionData.size");
    index = std::clamp(index, 0, last);
    if (index == document.replayIndex && cycling == document.cyclingMode) return 0;
    document.replayIndex = index;
    document.cyclingMode = cycling;
    if (action->action == 2 && index > 0) flashNewStep(document);
    notifyReplayChanged(document);
    return 1;
}

// Deletes the objects of every step after the current one, with what depends
// on them, as one undo step. The entries are taken from the replay being cut
// (its size before it ends): cutting at step 0 deletes every numbered object.
int truncateReplayConstruction(Document& document) {
    if (document.replaySize <= 0 || document.replayTable == nullptr) return 0;
    const int size = document.replaySize;
    const int index = document.replayIndex;
    document.replaySize = 0;
    std::unique_ptr<sDEObjectSet, decltype(&DEDestroyObjectSet)> set(DECreateObjectSet(), &DEDestroyObjectSet);
    bool any = false;
    if (!fails(set != nullptr, __LINE__, u"cSet != 0")) {
        for (int entry = size - 2; entry >= index; --entry) {
            if (DEInsertObjectInSet(set.get(), (*document.replayTable)[static_cast<size_t>(entry)]) >= 0) any = true;
        }
    }
    quitReplayConstruction(document);
    if (any && deleteObjectsWithDependents(document.object, set.get())) recordUndoStep(document, true);
    set.reset();
    notifyReplayChanged(document);
    return 1;
}

int renderingFilter(const Document& document, sDEObject* object) {
    if (document.replaySize <= 0 || document.replayTable == nullptr) return 1;
    if (object == nullptr) return -1;
    // Only drawn objects other than styles are numbered (takesReplayId, and
    // labels take their object's number): a number says what the object is.
    const int number = DEGetReplayID(object);
    if (number == 0 || DEGetID(object) > 0) return 1;
    if (document.replayIndex == 0) return 0;
    return number <= DEGetReplayID((*document.replayTable)[static_cast<size_t>(document.replayIndex - 1)]) ? 1 : 0;
}

}  // namespace

bool processReplayMessage(Document& document, int message, void* argument, int& answer) {
    switch (message) {
        case DE_ID_REPLAY_CONSTRUCTION_ENTER:
            answer = document.enterReplayConstruction();
            return true;
        case DE_ID_REPLAY_CONSTRUCTION_PROCESS_ACTION:
            answer = processReplayAction(document, static_cast<const DEReplayConstructionActionInfo*>(argument));
            return true;
        case DE_ID_REPLAY_CONSTRUCTION_QUIT:
            quitReplayConstruction(document);
            notifyReplayChanged(document);
            answer = 1;
            return true;
        case DE_ID_REPLAY_CONSTRUCTION_TRUNCATE_FROM_INDEX:
            answer = truncateReplayConstruction(document);
            return true;
        case DE_ID_GET_DOCUMENT_REPLAY_CONSTRUCTION_INFO: {
            auto* info = static_cast<DEReplayConstructionInfo*>(argument);
            if (fails(info != nullptr, __LINE__, u"rci != 0")) {
                answer = -1;
                return true;
            }
            *info = DEReplayConstructionInfo{document.replaySize > 0, document.replaySize, document.replayIndex,
                                             document.cyclingMode};
            answer = 1;
            return true;
        }
        case DE_ID_REPLAY_CONSTRUCTION_RENDERING_OBJECT_FILTER:
            answer = renderingFilter(document, static_cast<sDEObject*>(argument));
            return true;
        default:
            return false;
    }
}

}  // namespace de
