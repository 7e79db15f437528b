// Small helpers shared by the tools that edit texts in place or stand in
// for the arrow tool for a while.
#ifndef OVXINTERFACE_SRC_TOOLSUPPORT_H
#define OVXINTERFACE_SRC_TOOLSUPPORT_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DEHelpers.h>
#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxde/DEObject.h>
#include <ovxinterface/DEDocuments.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEViews.h>
#include <ovxinterface/InterfaceIds.h>

#include <cmath>
#include <vector>

#include "InterfaceSupport.h"

namespace de {

// Where an in-place editor opens on label for a pointer event over a view's
// box: pixels relative to the label, from the label's position in that view.
inline void labelEditorPlace(sDEObject* label, const DEProcessInputEventInfo& event, int* x, int* y) {
    sDEObject* view = event.box != nullptr ? event.box->object : nullptr;
    DEGetLabelPosInfo at{view, 0, 0};
    DEProcessMessage(label, DE_ID_GET_LABEL_POS, &at);
    double across = 1.0;
    double up = 1.0;
    labelPixelsPerUnit(view, event.pixelSize, &across, &up);
    // Half the box in whole pixels.
    const int halfWidth = event.box != nullptr ? event.box->width / 2 : 0;
    const int halfHeight = event.box != nullptr ? event.box->height / 2 : 0;
    *x = event.boxX - static_cast<int>(std::trunc(halfWidth + at.x * across));
    *y = static_cast<int>(std::trunc(halfHeight - at.y * up)) - event.boxY;
}

// A tool that keeps no help of its own answers with the arrow tool's.
inline int arrowToolHelp(sDEObject* tool, void* argument) {
    sDEObject* arrow = memberNamed(DEGetTopOwner(tool), u"arrow_tool");
    return arrow != nullptr ? DEProcessMessage(arrow, DE_ID_GET_TOOL_HELP, argument) : -1;
}

// The objects of a document set (1: the selection).
inline std::vector<sDEObject*> documentSetMembers(sDEObject* document, int set) {
    std::vector<sDEObject*> objects;
    DEObjectEnumerator collect{[](void* user, void* item) {
                                   static_cast<std::vector<sDEObject*>*>(user)->push_back(
                                       static_cast<sDEObject*>(item));
                               },
                               &objects};
    DEDocumentSetInfo get{set, 0, nullptr, &collect};
    DEProcessMessage(document, DE_ID_GET_DOCUMENT_SET, &get);
    return objects;
}

// A tool watches an object it keeps through a link that sends it nothing
// but the object's disconnection (notify_subject_disconnected): undo or a
// document going may destroy what the tool keeps.
inline void watchObject(sDEObject* tool, sDEObject* object) {
    if (object != nullptr) DERegisterObserverInSubject(tool, object, DE_EVENT_ACTIVITY_CHANGED, DE_ACTION_NONE);
}
inline void unwatchObject(sDEObject* tool, sDEObject* object) {
    if (object != nullptr) DEUnregisterObserverInSubject(tool, object);
}

}  // namespace de

#endif
