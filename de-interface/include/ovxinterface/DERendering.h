// The record of glrender_document_workspace: drawing or picking a workspace
// box tree into the current OpenGL context.
#ifndef OVXINTERFACE_DERENDERING_H
#define OVXINTERFACE_DERENDERING_H

#include <ovxde/DEObject.h>

#include <vector>

struct DEBoxHierarchy;
struct DEPickList;
struct DEGraphicDevice;

// Drawing options.
#define DE_RENDER_NO_GRID 0x1
#define DE_RENDER_NO_FRAMES 0x2
#define DE_RENDER_WHITE_PAPER 0x4
#define DE_RENDER_TEXTS_ONLY 0x8
#define DE_RENDER_NO_ACTIVE_FRAME 0x10
#define DE_RENDER_NO_HIGHLIGHT 0x20
#define DE_RENDER_NO_SELECTION 0x40
#define DE_RENDER_NO_PADLOCKS 0x80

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

#endif
