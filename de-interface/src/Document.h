// The state of a document object and the routines that act on it: document
// sets and values, the message protocol, undo and redo.
#ifndef OVXINTERFACE_SRC_DOCUMENT_H
#define OVXINTERFACE_SRC_DOCUMENT_H

#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace de {

// An owned tree representation.
class TreeRep {
public:
    TreeRep() = default;
    explicit TreeRep(sDETreeRep* tree) : tree_(tree) {}
    TreeRep(TreeRep&& other) noexcept : tree_(other.release()) {}
    TreeRep& operator=(TreeRep&& other) noexcept {
        reset(other.release());
        return *this;
    }
    TreeRep(const TreeRep&) = delete;
    TreeRep& operator=(const TreeRep&) = delete;
    ~TreeRep() { reset(); }

    sDETreeRep* get() const { return tree_; }
    sDETreeRep* release() {
        sDETreeRep* tree = tree_;
        tree_ = nullptr;
        return tree;
    }
    void reset(sDETreeRep* tree = nullptr) {
        if (tree_ != nullptr) DEDestroyTreeRep(tree_);
        tree_ = tree;
    }
    explicit operator bool() const { return tree_ != nullptr; }

private:
    sDETreeRep* tree_ = nullptr;
};

// One recorded change: the tree that undoes it and the one that redoes it.
struct UndoStep {
    TreeRep undo;
    TreeRep redo;
};

// Where a free point in space is placed.
struct DEFpisCreationInfo {
    double x = 0, y = 0, z = 0;
    bool vertical = false;
    bool snap = false;
};

class Document {
public:
    explicit Document(sDEObject* object);
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // Handles one message; unhandled ones go to the base procedure.
    int processMessage(int message, void* argument);

    // Replay state: size 0 when not replaying, else the numbered objects
    // (the table, in numbering order) plus 1; the current step.
    int replaySize = 0;
    int replayIndex = 0;
    std::unique_ptr<std::vector<sDEObject*>> replayTable;
    bool cyclingMode = false;

    // Numbers the drawn objects in construction order and shows step 0.
    int enterReplayConstruction();

    sDEObject* object;
    sDEObject* owner = nullptr;
    std::set<sDEObject*> sets[DE_DOCUMENT_SET_COUNT];
    sDEObject* window = nullptr;
    sDEObject* toolbar = nullptr;
    sDEObject* activeTool = nullptr;
    sDEObject* arrowTool = nullptr;
    DEDocumentValuesInfo values{1.0, nullptr, nullptr, 0, nullptr};
    std::u16string version;

    // Construction state.
    std::vector<sDEObject*> temporaries;
    std::vector<sDEObject*> acceptedInputs;
    std::vector<sDEObject*> createdObjects;
    struct ConstructionStep {
        int inputCount;
        int createdCount;
        bool completed;
    };
    std::vector<ConstructionStep> constructionSteps;

    // Label editing: the object whose name label the keyboard edits, the
    // characters of the input-method composition before the cursor (-1: no
    // composition) and the cursor in the name (-1: unset).
    sDEObject* labelTarget = nullptr;
    int labelIMLength = -1;
    int labelCursor = -1;

    // Input.
    DEPickList lastPick{};
    bool lastPickValid = false;
    DEFpisCreationInfo fpisCreation;
    bool verticalPlacement = false;
    sDEObject* dragObject = nullptr;
    sDEObject* lastReceiver = nullptr;

    // Undo.
    TreeRep snapshot;
    std::deque<UndoStep> undoList;
    std::deque<UndoStep> redoList;
    bool dirty = false;
    int savedPosition = 0;

    int animationState = 0;
    double flashStart = -1;
    sDEObject* flashReals[4] = {nullptr, nullptr, nullptr, nullptr};
    bool freePointsHilite = false;
    // The object a right-click selected for its context menu.
    sDEObject* contextSelected = nullptr;
    std::uint64_t eventCount = 0;

    // Sets the dirty flag; a change retitles the window and, when the
    // document became clean, takes the undo list's length as saved position.
    void setDirty(bool flag);
    int send(int message, void* argument = nullptr) { return DEProcessMessage(object, message, argument); }
    sDEObject* currentOwner() const { return DEGetOwner(object); }

private:
    int handleSetMessage(int message, void* argument);
    int memberRemoved(sDEObject* member);
    int queryAcceptMember(const DEQueryAcceptMemberInfo* info);
    int serializeValues(sDETreeRep* element);
    int parseValue(const sDETreeRep* element);
    int setValues(const DEDocumentValuesInfo* info);
    int insertInSet(DEDocumentSetInfo* info);
    int toggleInSet(DEDocumentSetInfo* info);
    int clearSet(int set);
    void notifySetChanged(int set);
    int forwardToWindow(int message, void* argument, int noWindowAnswer);
    int setWindowTitle();
    int updateWorkspaceLayout(DEUpdateWorkspaceLayoutInfo* info);
    int activateTool(sDEObject* tool);
    int notifyToolActivated(sDEObject* tool);
    int resetDocumentState();
    int saveWindowInfo();
    int loadWindowInfo();
    int processInputEvent(DEProcessInputEventInfo* event);
    int queueDocumentTasks();
    void scheduleRedefinedRelation();
    int setDocumentToolbar();
    int reloadDocumentToolbar();
    int getToolbarsInfo(DEToolbarsInfo* info);
    int languageChanged();
    int copyToClipboard(const DECopyToClipboardInfo* info);
};

Document* documentOf(sDEObject* object);

// Construction replay: the replay messages of the document, the numbering of
// one object (after the objects it is built from; 0 for a bad argument) and
// the end of a replay (the cycling mode stays).
bool processReplayMessage(Document& document, int message, void* argument, int& answer);
int assignReplayIds(Document& document, sDEObject* object, int* counter);
void quitReplayConstruction(Document& document);

// Document animation: the animation state and steps, and the animation of
// the selected point.
bool processAnimationMessage(Document& document, int message, void* argument, int& answer);

// Undo and redo.
int recordUndoStep(Document& document, bool setDirty);
int undoDocumentSteps(Document& document, int count);
int redoDocumentSteps(Document& document, int count);
void clearDocumentStack(std::deque<UndoStep>& list);
int recoverLastDocumentState(Document& document);
int operateDocumentStack(Document& document, int message, DEOperateDocumentStackInfo* info);

// The temporary objects of the construction in progress go away.
void destroyTemporaries(Document& document);
// The construction in progress ends; its created objects are destroyed when
// discard is set, else they stay in the document.
void endConstruction(Document& document, bool discard = true);
// Construction steps: recorded after an accepted input, dropped by Backspace,
// and the roll-back to the last one at the start of every event.
void recordConstructionStep(Document& document, bool completed);
void popConstructionStep(Document& document);
void rollbackConstructionStep(Document& document);
// An existing object of the document equal to object: 1 found, 0 none, -1 failure.
int findExistingDouble(sDEObject* object, Document& document, sDEObject** existing);
// After the picks are prepared: a second pick pass over the workspace drops
// implicit objects no longer under the pointer and swaps those equal to
// existing objects for them (pick kind 29). 1 done, 0 nothing to do.
int replaceImplicitDoubles(const DEGlrenderDocumentWorkspaceInfo* workspace, Document& document,
                           DEPickList* picks);
// Fills the implicit slots of pick index for a receiver of the given mask.
bool createImplicitObjectsForPick(int index, Document& document, DEPickList* picks, int mask, int flags);

// Turns an input event into a result code (the input-event routine).
int processDocumentInputEvent(Document& document, DEProcessInputEventInfo* event);

// The event bits of an event: 0 for cancel, validation and unknown types.
int eventBits(const DEProcessInputEventInfo& event);

// The receiver of an event: the object, the mask it answered, and its kind
// (1 manipulator, 2 constructor).
struct EventReceiver {
    sDEObject* object = nullptr;
    int mask = 0;
    int kind = 0;
};
bool findEventReceiver(const DEProcessInputEventInfo& event, Document& document, EventReceiver& choice);

// The construction branch of an event: offers it to the chosen constructor.
int processConstructorEvent(Document& document, DEProcessInputEventInfo* event, const EventReceiver& choice);

}  // namespace de

#endif
