// Input events sent to a document as the views send them: one pick (of
// nothing unless another is given) under a ray straight down from height 10
// above (x, y); key events carry no picks.
#ifndef OVX_TESTS_PICKEVENTS_H
#define OVX_TESTS_PICKEVENTS_H

#include <ovxde/DEObject.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxinterface/InterfaceIds.h>

namespace iftest {

constexpr int kPickOfNothing = 30;
constexpr int kKeyEvent = 9;

inline DEPickInfo pickOfNothing() {
    DEPickInfo item{};
    item.kind = kPickOfNothing;
    return item;
}

// The document's answer to the event with the picks (the ray set here);
// `box` is the box under the pointer (a view's, for constructions that place
// labels in it), or none.
inline int sendPickList(sDEObject* document, int type, DEPickList& picks, double x = 0, double y = 0,
                        int keyKind = -1, int flags = 0, DEBoxHierarchy* box = nullptr) {
    picks.hasRay = true;
    picks.rayOrigin[0] = x;
    picks.rayOrigin[1] = y;
    picks.rayOrigin[2] = 10;
    picks.rayDirection[0] = picks.rayDirection[1] = 0;
    picks.rayDirection[2] = -1;
    DEProcessInputEventInfo event{};
    event.type = type;
    event.flags = flags;
    event.keyKind = keyKind;
    event.box = box;
    event.picks = type == kKeyEvent ? nullptr : &picks;
    return DEProcessMessage(document, DE_ID_PROCESS_INPUT_EVENT, &event);
}

// The same with one pick (of nothing unless another is given).
inline int sendPickEvent(sDEObject* document, int type, DEPickInfo item, double x = 0, double y = 0,
                         int keyKind = -1, int flags = 0, DEBoxHierarchy* box = nullptr) {
    DEPickList picks{};
    picks.count = 1;
    picks.capacity = 1;
    picks.items = &item;
    return sendPickList(document, type, picks, x, y, keyKind, flags, box);
}

}  // namespace iftest

#endif
