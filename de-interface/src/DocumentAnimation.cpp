// Document animation: the document's animation state, one step of every
// animated point, and the animation settings of the selected point.
#include <ovxbase/BaseIds.h>
#include <ovxbase/DEAnimationData.h>
#include <ovxde/DEConsole.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/InterfaceIds.h>

#include <vector>

#include "Document.h"
#include "InterfaceSupport.h"

namespace de {

namespace {

// A document goes from stopped to starting by a set message, and performAnimation takes it from
// starting to running. The numeric order matters, since setAnimationState checks its input as a
// range from the first to the last.
constexpr int kStopped = 0;
constexpr int kStarting = 1;
constexpr int kRunning = 2;

// The condition is what must hold: the result is true when it does not, so callers leave at once
// on true.
bool fails(bool condition, int line, const DEWChar* text) {
    return DEFailsHere(condition, u"DocumentAnimation.cpp", line, text) != 0;
}

void notifyAnimationChanged(Document& document) {
    if (sDEObject* owner = document.currentOwner())
        DEProcessMessage(owner, DE_ID_NOTIFY_ANIMATION_STATE_CHANGED, nullptr);
}

// Answers 1 for a change, 0 when the state is already set and -1 for a null record or a state
// outside 0 to 2. The owner is notified only on a change.
int setAnimationState(Document& document, const DEDocumentAnimationDataInfo* info) {
    if (fails(info != nullptr, __LINE__, u"dad != 0")) return -1;
    if (fails(info->state >= kStopped && info->state <= kRunning, __LINE__, u"dad->state>=0 && dad->state<=2"))
        return -1;
    if (info->state == document.animationState) return 0;
    document.animationState = info->state;
    notifyAnimationChanged(document);
    return 1;
}

// One step: every animated point moves, unless one of them (or something it
// depends on) still waits for recomputation. The first step after starting
// initialises the points and sets the animation running.
int performAnimation(Document& document) {
    if (document.animationState == kStopped) return 0;
    const std::vector<sDEObject*> points = membersOfClass(document.object, DE_ID_POINT3);
    // Every point gets the initialisation, animated or not, because the loop that asks which ones
    // are animated comes after it.
    if (document.animationState == kStarting) {
        for (sDEObject* point : points) DEProcessMessage(point, DE_ID_PERFORM_ANIMATION_INIT, nullptr);
    }
    std::vector<sDEObject*> animated;
    bool synchronized = true;
    for (sDEObject* point : points) {
        if (DEProcessMessage(point, DE_ID_QUERY_ANIMATED, nullptr) <= 0) continue;
        animated.push_back(point);
        if (DECheckPrimitiveSynchronized(point, 1) == 0) synchronized = false;
    }
    bool moved = false;
    if (synchronized) {
        // A step held back by an unsynchronized point leaves the count alone; otherwise it rises
        // even if no point reports a move.
        ++document.eventCount;
        for (sDEObject* point : animated) {
            if (DEProcessMessage(point, DE_ID_PERFORM_ANIMATION, nullptr) == 1) moved = true;
        }
    }
    // This also runs when the step was held back, so the points are not initialised again on the
    // next call. Going through the set message, instead of writing the field, lets
    // setAnimationState notify the owner.
    if (document.animationState != kRunning) {
        DEDocumentAnimationDataInfo info{};
        document.send(DE_ID_GET_DOCUMENT_ANIMATION_DATA, &info);
        info.state = kRunning;
        document.send(DE_ID_SET_DOCUMENT_ANIMATION_DATA, &info);
    }
    return moved ? 1 : 0;
}

// One supporting point is enough for 1; a document without points answers 0.
int supportAnimation(Document& document) {
    int answer = 0;
    for (sDEObject* point : membersOfClass(document.object, DE_ID_POINT3)) {
        if (DEProcessMessage(point, DE_ID_SUPPORT_ANIMATION, nullptr) == 1) answer = 1;
    }
    return answer;
}

// The only selected object when it can be animated, else null.
sDEObject* animatableSelection(const Document& document) {
    // Set 1 holds the selection. The size check also guarantees that begin() can be dereferenced.
    if (document.sets[1].size() != 1) return nullptr;
    sDEObject* selected = *document.sets[1].begin();
    return DEProcessMessage(selected, DE_ID_SUPPORT_ANIMATION, nullptr) == 1 ? selected : nullptr;
}

// The first record found counts. On null, getSelectionAnimation answers 1 and
// setSelectionAnimation creates a record.
sDEObject* animationDataOf(sDEObject* object) {
    const std::vector<sDEObject*> data = membersOfClass(object, DE_ID_ANIMATION_DATA);
    return data.empty() ? nullptr : data.front();
}

// 2 the record was written, 1 the point was never animated (record
// untouched), 0 no single animatable selection or no answer.
int getSelectionAnimation(const Document& document, DEAnimationDataInfo* info) {
    if (fails(info != nullptr, __LINE__, u"ad != 0")) return -1;
    sDEObject* selected = animatableSelection(document);
    if (selected == nullptr) return 0;
    sDEObject* data = animationDataOf(selected);
    if (data == nullptr) return 1;
    return DEProcessMessage(data, DE_ID_GET_ANIMATION_DATA, info) == 1 ? 2 : 0;
}

int setSelectionAnimation(Document& document, DEAnimationDataInfo* info) {
    if (fails(info != nullptr, __LINE__, u"ad != 0")) return -1;
    sDEObject* selected = animatableSelection(document);
    if (selected == nullptr) return 0;
    sDEObject* data = animationDataOf(selected);
    if (data == nullptr) {
        // The record is created under the selected point, where animationDataOf looks for it on
        // later calls.
        data = DECreateObject(DE_ID_ANIMATION_DATA, selected, nullptr);
        if (fails(data != nullptr, __LINE__, u"ad != 0")) return -1;
        DEAssignID(data);
        // The mask names both bits but the value only one: the record becomes defined and its
        // no-serialize bit is cleared.
        DESetObjectStateBits(data, DE_STATE_DEFINED | DE_STATE_NO_SERIALIZE, DE_STATE_DEFINED);
    }
    if (DEProcessMessage(data, DE_ID_SET_ANIMATION_DATA, info) != 1) return -1;
    // A running document (2) drops back to starting (1), so the next step initialises the points
    // again with the new settings; a stopped one stays stopped. The notification that follows is
    // sent in either case.
    if (document.animationState != kStopped) document.animationState = kStarting;
    notifyAnimationChanged(document);
    return 1;
}

}  // namespace

// The return value tells whether the message belongs here; the result itself goes into answer,
// which stays untouched when false is returned.
bool processAnimationMessage(Document& document, int message, void* argument, int& answer) {
    switch (message) {
        case DE_ID_GET_DOCUMENT_ANIMATION_DATA: {
            auto* info = static_cast<DEDocumentAnimationDataInfo*>(argument);
            if (fails(info != nullptr, __LINE__, u"dad != 0")) {
                answer = -1;
                return true;
            }
            info->state = document.animationState;
            answer = 1;
            return true;
        }
        case DE_ID_SET_DOCUMENT_ANIMATION_DATA:
            answer = setAnimationState(document, static_cast<const DEDocumentAnimationDataInfo*>(argument));
            return true;
        // The same message id serves two levels: sent to the document it runs a whole step, which
        // passes it on to each animated point.
        case DE_ID_PERFORM_ANIMATION:
            answer = performAnimation(document);
            return true;
        case DE_ID_SUPPORT_ANIMATION:
            answer = supportAnimation(document);
            return true;
        case DE_ID_GET_SELECTION_ANIMATION_DATA:
            answer = getSelectionAnimation(document, static_cast<DEAnimationDataInfo*>(argument));
            return true;
        case DE_ID_SET_SELECTION_ANIMATION_DATA:
            answer = setSelectionAnimation(document, static_cast<DEAnimationDataInfo*>(argument));
            return true;
        default:
            return false;
    }
}

}  // namespace de
