// Records of the document's messages that its window answers or that set up
// its workspace: titles, workspace layout, context menus and document values.
#ifndef OVXINTERFACE_DEDOCUMENTS_H
#define OVXINTERFACE_DEDOCUMENTS_H

#include <ovxde/DEObject.h>

struct DEBoxHierarchy;

// set_window_title, from a document to its window.
struct DESetWindowTitleInfo {
    const DEWChar* title;
    bool dirty;
};

// update_workspace_layout, passed from a document to its window.
struct DEUpdateWorkspaceLayoutInfo {
    bool repaintArea;
    bool setOffsets;
    int xOffset;
    int yOffset;
};

// popup_context_menu, passed from a document to its window.
struct DEPopupContextMenuInfo {
    int x;  // workspace pixels
    int y;
    sDEObject* menu;
};

// Workspace layout flags.
#define DE_LAYOUT_FIT_WIDTH 0x1
#define DE_LAYOUT_FIT_HEIGHT 0x2
#define DE_LAYOUT_SINGLE 0x4
#define DE_LAYOUT_HORIZONTAL 0x8
#define DE_LAYOUT_TWO_PAGES 0x10

// get_document_workspace_layout (zeroed by the sender).
struct DEDocumentWorkspaceLayoutInfo {
    int flags;
    double pixelsPerCmX;
    double pixelsPerCmY;
    int width;  // in: target size; out: laid-out workspace size
    int height;
    int xOffset;  // out: proposed scroll offsets
    int yOffset;
    double zoom;           // in: display scale; out: zoom used
    double margin;         // centimetres
    sDEObject* page;       // laid out alone, or null
    sDEObject* view;       // laid out alone, or null
    DEBoxHierarchy* root;  // out; freed by the caller
};

// get_document_values, set_document_values.
struct DEDocumentValuesInfo {
    double displayScale;
    sDEObject* page;  // shown alone, or null
    sDEObject* view;  // shown alone, or null
    int flags;        // workspace layout flags
    const DEWChar* version;
};

// Document sets: 0 highlighted, 1 selection, 2 construction temporaries,
// 3 selected views, 4 objects to flash.
#define DE_DOCUMENT_SET_COUNT 5

// insert_in_document_set, remove_or_insert_in_document_set,
// clear_document_set, get_document_set, get_document_set_size.
struct DEDocumentSetInfo {
    int set;
    int count;
    sDEObject** objects;
    DEObjectEnumerator* enumerator;  // get_document_set only
};

// get_active_tool, get_active_view, get_target_net, get_text_editor_target.
struct DEObjectResultInfo {
    sDEObject* object;
};

// get_edition_coordinates, set_edition_coordinates: the coordinates of the
// selected point or vector, or of a point to create (newPoint).
struct DEEditionCoordinatesInfo {
    bool newPoint;
    double x;
    double y;
    double z;
};

// operate_document_stack, get_document_stack_size, clear_document_stack:
// stack 1 undo, 2 redo.
struct DEOperateDocumentStackInfo {
    int stack;
    int count;
};

// get_toolbars_info.
struct DEToolbarsInfo {
    sDEObject* defaultToolbar;
    sDEObject* embeddedToolbar;
    sDEObject* documentToolbar;
};

// detect_existing_double.
struct DEDetectExistingDoubleInfo {
    sDEObject* object;
    sDEObject* existing;  // out
};

// copy_to_clipboard: the document, or one of its pages or views, as
// document data (format 5) into an engine clipboard.
struct DECopyToClipboardInfo {
    int format;            // the clipboard format; a document writes 5 only
    sDEObject* part;       // the page or view to copy; null: the whole document
    int unused;
    sDEObject* clipboard;  // the engine clipboard that receives the data
};

// get_document_replay_construction_info.
struct DEReplayConstructionInfo {
    bool active;  // replaying (size above 0)
    int size;     // the numbered objects plus 1; 0 when not replaying
    int index;    // the current step, 0 to size - 1
    bool cycling;
};

// replay_construction_process_action: 0 first step, 1 previous, 2 next,
// 3 last, 4 the step in index, 5 cycling on, 6 cycling off.
#define DE_DOC_REPLAY_CONSTRUCTION_ACTION_COUNT 7
struct DEReplayConstructionActionInfo {
    int action;
    int index;  // action 4 only
};

// get_document_animation_data, set_document_animation_data: 0 stopped,
// 1 starting (the next step initialises the animated points), 2 running.
struct DEDocumentAnimationDataInfo {
    int state;
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DESetWindowTitleInfo) == 16, "DESetWindowTitleInfo layout");
static_assert(sizeof(DEUpdateWorkspaceLayoutInfo) == 12, "DEUpdateWorkspaceLayoutInfo layout");
static_assert(sizeof(DEPopupContextMenuInfo) == 16, "DEPopupContextMenuInfo layout");
static_assert(sizeof(DEDocumentWorkspaceLayoutInfo) == 80, "DEDocumentWorkspaceLayoutInfo layout");
static_assert(sizeof(DEDocumentValuesInfo) == 40, "DEDocumentValuesInfo layout");
static_assert(sizeof(DEEditionCoordinatesInfo) == 32, "DEEditionCoordinatesInfo layout");
static_assert(sizeof(DECopyToClipboardInfo) == 32, "DECopyToClipboardInfo layout");
static_assert(sizeof(DEReplayConstructionInfo) == 16, "DEReplayConstructionInfo layout");
static_assert(sizeof(DEReplayConstructionActionInfo) == 8, "DEReplayConstructionActionInfo layout");
#endif

#endif
