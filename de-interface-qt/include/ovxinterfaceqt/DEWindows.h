// Records the windows of the Qt module exchange with the engine: window
// geometry, the parent of new child windows, showing a document window, the
// layout of an object in it and the rendering of a document into a bitmap.
// Qt-free: widgets are only named.
#ifndef OVXINTERFACEQT_DEWINDOWS_H
#define OVXINTERFACEQT_DEWINDOWS_H

#include <ovxde/DEObject.h>

#ifdef __cplusplus
class QWidget;
#else
typedef struct QWidget QWidget;
#endif

// Window states of DEWindowInfo.
#define DE_WINDOW_NORMAL 1
#define DE_WINDOW_MAXIMIZED 2
#define DE_WINDOW_MINIMIZED 3
#define DE_WINDOW_DOCKED_LEFT 4
#define DE_WINDOW_DOCKED_RIGHT 5
#define DE_WINDOW_DOCKED_TOP 6
#define DE_WINDOW_DOCKED_BOTTOM 7

// get_window_info, set_window_info.
struct DEWindowInfo {
    int x;  // frame's left edge: screen, or workspace for an MDI child
    int y;
    int width;   // frame width; 0 leaves the geometry alone
    int height;  // -1 with width -1: move to (x, y) at the minimum size
    int state;   // DE_WINDOW_...
    bool hidden;
    int dockInfo;  // bit 0 new line, bits 1-15 index, bits 16-31 signed extra offset
};

// get_child_window_creation_data, get_screen_window (zeroed by the asker).
struct DEChildWindowCreationData {
    QWidget* window;  // the answering window's own widget, where it wants to be found
    QWidget* parent;  // parent of a new child window, or null
};

// show_window to a document window.
struct DEShowWindowInfo {
    int state;  // 1 normal, 2 maximised, 3 minimised, other: plain show
    bool deferred;
};

// get_object_layout_in_window.
struct DEObjectLayoutInWindowInfo {
    sDEObject* object;  // in
    int x;              // out: the object's box, area pixels
    int y;
    int width;
    int height;
    double zoom;
    double pixelSize;  // centimetres per pixel
};

// print_to_bitmap, sent to a document and forwarded to its window.
struct DEPrintDocumentToBitmapInfo {
    sDEObject* document;
    sDEObject* page;  // either restricts what is rendered
    sDEObject* view;
    int width;  // pixels; 0 lets the layout decide
    int height;
    int resolution;     // dots per inch
    int oversampling;   // n x n samples per pixel
    sDEObject* bitmap;  // receives the picture; null: a temporary one
    bool progress;      // tile by tile with a progress dialog
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEWindowInfo) == 28, "DEWindowInfo layout");
static_assert(sizeof(DEChildWindowCreationData) == 16, "DEChildWindowCreationData layout");
static_assert(sizeof(DEShowWindowInfo) == 8, "DEShowWindowInfo layout");
static_assert(sizeof(DEObjectLayoutInWindowInfo) == 40, "DEObjectLayoutInWindowInfo layout");
static_assert(sizeof(DEPrintDocumentToBitmapInfo) == 56, "DEPrintDocumentToBitmapInfo layout");
#endif

#endif
