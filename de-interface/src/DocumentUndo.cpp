// Undo and redo of a document: a serialized snapshot of the last recorded
// state, and per step the core's difference trees in both directions.
#include <ovxde/DEConsole.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxde/DEObjectTree.h>

#include <vector>

#include "Document.h"
#include "InterfaceClasses.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

constexpr const DEWChar* kUndoError = u"An error occured during undo/redo operation.";

// Applies a difference tree to the document and schedules every touched
// object and its controlling relation to operate.
int applyTree(Document& document, const sDETreeRep* tree) {
    // The objects are only gathered during the parse and scheduled after it, once the tree has
    // been read.
    std::vector<sDEObject*> touched;
    DEObjectEnumerator collector{[](void* user, void* item) {
                                     static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                         static_cast<sDEObject*>(item));
                                 },
                                 &touched};
    const int answer = DEParseObjectElements(tree, document.object, &collector);
    // The loop does not depend on answer, so objects reached before a failing parse are scheduled
    // too.
    for (sDEObject* object : touched) {
        if (sDEObject* relation = DEGetControllingRelation(object)) DEScheduleOperate(relation);
        DEScheduleOperate(object);
    }
    return answer;
}

// A step that did not apply is dropped with every redo step; the document
// keeps a fresh snapshot and can no longer become clean by undo or redo.
int failedStep(Document& document) {
    // undoDocumentSteps moves a step to redoList before applying it, so this clear also drops an
    // undo step that failed; redoDocumentSteps takes its failed step off undoList itself.
    clearDocumentStack(document.redoList);
    document.snapshot.reset(DESerializeObjectForUndo(document.object));
    // No list length equals -1, so the comparison in finishSteps keeps answering dirty until
    // savedPosition is set again.
    document.savedPosition = -1;
    document.setDirty(true);
    consoleWarning(kUndoError);
    return -1;
}

// Steps 2 to 6 after undoing or redoing steps.
int finishSteps(Document& document, int applied) {
    const int length = static_cast<int>(document.undoList.size());
    // With the snapshot reset, recordUndoStep only stores the present state and returns. Otherwise
    // it would record the undone change as a new step and clear redoList.
    if (document.snapshot) {
        document.snapshot.reset();
        recordUndoStep(document, true);
    }
    // savedPosition is the length of undoList at which the document is clean. Saved at 3, two
    // undos leave length 1 and a dirty document; two redos bring back 3 and a clean one.
    const bool dirty = document.savedPosition != length;
    if (dirty != document.dirty) {
        document.dirty = dirty;
        document.send(DE_ID_SET_WINDOW_TITLE);
        if (!dirty) document.savedPosition = length;
    }
    document.send(DE_ID_REPLAY_CONSTRUCTION_QUIT);
    return applied;
}

}  // namespace

// The first call finds no snapshot and only stores one, answering 1 without adding a step. Later
// calls answer 1 for a recorded step, 0 for no difference and -1 for a failure.
int recordUndoStep(Document& document, bool setDirty) {
    TreeRep current(DESerializeObjectForUndo(document.object));
    if (!current) return -1;
    if (!document.snapshot) {
        document.snapshot = std::move(current);
        return 1;
    }
    sDETreeRep* redo = nullptr;
    sDETreeRep* undo = nullptr;
    const int result = DEBuildDeltaTrees(document.snapshot.get(), current.get(), &redo, &undo);
    // Both trees get owners before result is tested, so the early returns below release them.
    UndoStep step{TreeRep(undo), TreeRep(redo)};
    if (result == 0) return 0;
    if (result < 0) {
        consoleWarning(kUndoError);
        return -1;
    }
    clearDocumentStack(document.redoList);
    // Saved at 5 and undone to 3, two new steps would reach length 5 again with different content,
    // hence -1. The test has to precede push_back, which would hide a savedPosition one above the
    // old length.
    if (document.savedPosition > static_cast<int>(document.undoList.size())) document.savedPosition = -1;
    document.undoList.push_back(std::move(step));
    document.snapshot = std::move(current);
    if (setDirty && !document.dirty) {
        document.dirty = true;
        document.send(DE_ID_SET_WINDOW_TITLE);
    }
    return 1;
}

// Steps move from the back of undoList to the front of redoList, so redo takes the last undone
// step first. A count above the list length stops at the empty list.
int undoDocumentSteps(Document& document, int count) {
    int applied = 0;
    while (applied < count && !document.undoList.empty()) {
        document.redoList.push_front(std::move(document.undoList.back()));
        document.undoList.pop_back();
        if (applyTree(document, document.redoList.front().undo.get()) < 0) return failedStep(document);
        ++applied;
    }
    return finishSteps(document, applied);
}

int redoDocumentSteps(Document& document, int count) {
    int applied = 0;
    while (applied < count && !document.redoList.empty()) {
        document.undoList.push_back(std::move(document.redoList.front()));
        document.redoList.pop_front();
        if (applyTree(document, document.undoList.back().redo.get()) < 0) {
            document.undoList.pop_back();
            return failedStep(document);
        }
        ++applied;
    }
    return finishSteps(document, applied);
}

void clearDocumentStack(std::deque<UndoStep>& list) { list.clear(); }

// Goes back to the snapshot by applying the undo half of a fresh difference. Neither list nor the
// snapshot changes; the answer is 0 when nothing differs.
int recoverLastDocumentState(Document& document) {
    if (!document.snapshot) return -1;
    TreeRep current(DESerializeObjectForUndo(document.object));
    if (!current) return -1;
    sDETreeRep* redoTree = nullptr;
    sDETreeRep* undoTree = nullptr;
    const int result = DEBuildDeltaTrees(document.snapshot.get(), current.get(), &redoTree, &undoTree);
    TreeRep redo(redoTree);
    TreeRep undo(undoTree);
    if (result == 0) return 0;
    if (result < 0 || !undo) return -1;
    // View orientations changed since the snapshot stay as they are.
    const int crystalBall = DEGetStringIndex(u"free_crystal_ball3", 0);
    if (crystalBall > 0) {
        // link points at the pointer that leads to the element, so a first child is unlinked like
        // a later one.
        sDETreeRep** link = &undo.get()->child;
        while (*link != nullptr) {
            sDETreeRep* element = *link;
            if (element->elementId == crystalBall) {
                *link = element->next;
                element->next = nullptr;
                DEDestroyTreeRep(element);
            } else {
                link = &element->next;
            }
        }
    }
    return applyTree(document, undo.get()) < 0 ? -1 : 1;
}

int operateDocumentStack(Document& document, int message, DEOperateDocumentStackInfo* info) {
    if (DEFailsHere(info != nullptr, u"DocumentUndo.cpp", __LINE__, u"urd != 0")) return -1;
    if (info->stack != 1 && info->stack != 2) return -1;
    std::deque<UndoStep>& list = info->stack == 1 ? document.undoList : document.redoList;
    switch (message) {
        case DE_ID_GET_DOCUMENT_STACK_SIZE:
            info->count = static_cast<int>(list.size());
            return info->count;
        case DE_ID_CLEAR_DOCUMENT_STACK:
            clearDocumentStack(list);
            return 1;
        // Messages other than the two above are taken as undo or redo of info->count steps.
        default:
            document.send(DE_ID_RESET_DOCUMENT_STATE);
            document.verticalPlacement = false;
            destroyTemporaries(document);
            return info->stack == 1 ? undoDocumentSteps(document, info->count)
                                    : redoDocumentSteps(document, info->count);
    }
}

}  // namespace de
