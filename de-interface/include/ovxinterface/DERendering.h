// The record of glrender_document_workspace: drawing or picking a workspace
// box tree into the current OpenGL context.
#ifndef OVXINTERFACE_DERENDERING_H
#define OVXINTERFACE_DERENDERING_H

#include <ovxde/DEObject.h>

#include <vector>

struct DEBoxHierarchy;
struct DEPickList;
struct DEGraphicDevice;
struct DEDocumentWorkspaceLayoutInfo;
typedef struct sTKRenderDevice sTKRenderDevice;

// Drawing options.
#define DE_RENDER_NO_GRID 0x1
#define DE_RENDER_NO_FRAMES 0x2
#define DE_RENDER_WHITE_PAPER 0x4
#define DE_RENDER_TEXTS_ONLY 0x8
#define DE_RENDER_NO_ACTIVE_FRAME 0x10
#define DE_RENDER_NO_HIGHLIGHT 0x20
#define DE_RENDER_NO_SELECTION 0x40
#define DE_RENDER_NO_PADLOCKS 0x80
// Nothing is drawn: the walk measures, and answers in the clip fields the
// window rectangle (inside the one given) that the highlighted, selected and
// construction-input objects of the 3D views, with their labels, can cover
// at any phase of their pulse; zero width and height when there is none.
#define DE_RENDER_ANIMATED_BOUNDS 0x100
// The walk notes, for every object of the 3D views, where in the window it
// draws (kept with the current context's shared data).
#define DE_RENDER_NOTE_FOOTPRINTS 0x200
// The walk draws, besides the highlighted, selected and construction-input
// objects, only the objects whose footprint, as the last walk that noted
// footprints drew them, reaches the clip rectangle: for a frame drawn over
// the one that walk drew, where only those objects' animation moved since.
#define DE_RENDER_KEPT_FOOTPRINTS 0x400

struct DEGlrenderDocumentWorkspaceInfo {
    DEBoxHierarchy* box;  // the node to draw, with its children and later siblings
    double scale;
    int originX;  // window position of the parent of box
    int originY;
    double shiftX;  // sub-pixel offset of the viewport origin
    double shiftY;
    int clipX;  // window pixels, y downwards
    int clipY;
    int clipWidth;
    int clipHeight;
    int windowHeight;
    DEPickList* picks;  // non-null: a pick pass
    int flags;
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEGlrenderDocumentWorkspaceInfo) == 80, "DEGlrenderDocumentWorkspaceInfo layout");
#endif

// The record of glrender_view: one view's drawing or pick pass.
struct DEGlrenderViewInfo {
    DEBoxHierarchy* box;  // the view's node
    double scale;
    DEPickList* picks;  // non-null: a pick pass
    int flags;
};

// The per-object render step of a 3D view pass. The first two fields are
// laid out as a DEObjectEnumerator so that the visitor can be handed to an
// enumeration directly.
struct DERenderVisitor {
    DEEnumerateProc callback;
    void* user;  // the visitor itself
    int messageId;
    DEGraphicDevice* mDevice;
    bool picking;
    std::vector<sDEObject*> pickedObjects;  // pick pass: an object's GL name is its index
    int styleModifier;                      // 0 normal, 2 hidden parts
    unsigned ignoredStateBits;
};

// The creation data of a print object: a document drawn tile by tile into
// the current OpenGL context, each output pixel the average of n x n
// rendered pixels.
struct DEPrintInitInfo {
    sDEObject* document;
    DEDocumentWorkspaceLayoutInfo* layoutRequest;  // copied; at the output resolution
    int tileSize;                                  // side of the drawing surface, pixels
    int oversampling;                              // n, 1 or more
    bool flip;                                     // output rows top first
    unsigned char background[4];                   // red, green, blue, alpha behind the pages
    int x;                                         // the part of the workspace, output pixels;
    int y;                                         // width or height 0: up to the edge
    int width;
    int height;
    sTKRenderDevice* textDevice;  // non-null: text views are left to print_text
};

// get_print_state.
struct DEPrintStateInfo {
    int tileCount;
    int currentTile;  // column * rows + row
    int state;        // 0 more tiles to come, 1 finished, -1 failed
};

// print_next_tile (all fields out).
struct DEPrintNextTileInfo {
    const unsigned int* pixels;  // 0xAARRGGBB, valid until the next tile
    int width;                   // output pixels
    int height;
    int x;
    int y;
};

// print_to_bitmap to a print object.
struct DEPrintToBitmapInfo {
    sDEObject* bitmap;
    bool incremental;  // only the first tile now; the rest with print_next_tile
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEPrintInitInfo) == 56, "DEPrintInitInfo layout");
static_assert(sizeof(DEPrintStateInfo) == 12, "DEPrintStateInfo layout");
static_assert(sizeof(DEPrintNextTileInfo) == 24, "DEPrintNextTileInfo layout");
static_assert(sizeof(DEPrintToBitmapInfo) == 16, "DEPrintToBitmapInfo layout");
#endif

#endif
