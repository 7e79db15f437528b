// The input-event record the rendering area fills for every user action on
// a document window (process_input_event).
#ifndef OVXINTERFACE_DEINPUTEVENTS_H
#define OVXINTERFACE_DEINPUTEVENTS_H

#include <ovxde/DEObject.h>

#include <cstddef>
#include <cstdint>

struct DEBoxHierarchy;
struct DEPickList;
struct DEGlrenderDocumentWorkspaceInfo;

// Event types.
#define DE_EVENT_CANCEL 0
#define DE_EVENT_CLICK 1
#define DE_EVENT_DOUBLE_CLICK 2
#define DE_EVENT_MOVE 3
#define DE_EVENT_DRAG_START 4
#define DE_EVENT_DRAG_MOVE 5
#define DE_EVENT_DRAG_END 6
#define DE_EVENT_KEY 9
#define DE_EVENT_DRAG_OVER 10
#define DE_EVENT_DROP 11
#define DE_EVENT_VALIDATE 12

// Flag bits.
#define DE_EVENT_FLAG_ALTERNATE 0x2
#define DE_EVENT_FLAG_SHIFT 0x4
#define DE_EVENT_FLAG_CONTROL 0x8
#define DE_EVENT_FLAG_INSIDE 0x10

struct DEProcessInputEventInfo {
    int type;
    int x;  // pointer in the window, pixels
    int y;
    int boxX;  // pointer relative to the box under it
    int boxY;
    double speedX;  // pointer velocity, y upwards
    double speedY;
    DEBoxHierarchy* box;  // the box under the pointer (its object: page, view), or null
    double pixelSize;     // model units per pixel of the view
    double zoom;
    int flags;
    int keyKind;
    int keyChar;             // key kind 0: one UTF-16 code unit
    const DEWChar* keyText;  // input-method text, NUL-terminated
    DEPickList* picks;       // items under the pointer, or null
    int cursor;              // out
    int nextEventDelay;      // out, ms (0: none)
    sDEObject* dragObject;   // in/out
    sDEObject* dragSource;   // in/out
    DEGlrenderDocumentWorkspaceInfo* workspaceInfo;
    std::uint64_t eventCount;  // out
    int dataFormat;
};

// Key kinds of key events (type 9).
#define DE_KEY_CHARACTER 0
#define DE_KEY_RETURN 1
#define DE_KEY_ESCAPE 2
#define DE_KEY_BACKSPACE 3
#define DE_KEY_CONTROL_SPACE 4
#define DE_KEY_LEFT 5
#define DE_KEY_RIGHT 6
#define DE_KEY_DELETE 7
#define DE_KEY_COMPOSITION_START 4097
#define DE_KEY_COMPOSITION 4098
#define DE_KEY_COMPOSITION_END 4099

// process_label_input_event: a key for the name label of object (or of the
// label object itself). Only keyKind, keyChar and keyText of key are read;
// a keyKind of -1 makes object the label-edit target and types nothing.
struct DEProcessLabelInputEventInfo {
    sDEObject* object;
    const DEProcessInputEventInfo* key;
};

// query_delegate_manipulator_accepted_events, to a relation: the object
// whose relation takes the drag instead (out).
struct DEQueryDelegateManipulatorInfo {
    DEProcessInputEventInfo* event;
    sDEObject* delegate;
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEProcessLabelInputEventInfo) == 16, "DEProcessLabelInputEventInfo layout");
static_assert(sizeof(DEProcessInputEventInfo) == 144, "DEProcessInputEventInfo layout");
static_assert(offsetof(DEProcessInputEventInfo, eventCount) == 128, "DEProcessInputEventInfo layout");
#endif

#endif
