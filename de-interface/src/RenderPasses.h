// The workspace walk of documents, pages and views, and the per-object
// render step that view passes run over their objects.
#ifndef OVXINTERFACE_SRC_RENDERPASSES_H
#define OVXINTERFACE_SRC_RENDERPASSES_H

#include <ovxinterface/DERendering.h>

namespace de {

struct GLDeviceBounds;

// Draws (or picks) info->box, its children and its later siblings; true when
// every page and view answered without error.
bool renderWorkspaceBox(const DEGlrenderDocumentWorkspaceInfo* info);

// A visitor sending messageId to each object through device.
void initRenderVisitor(DERenderVisitor* visitor, int messageId, DEGraphicDevice* device, bool picking);

// One object through the visitor: filters, device preparation, the message.
void renderObjectCallback(DERenderVisitor* visitor, sDEObject* object);

// The 3D view pass (drawing, or picking when rv->picks is set); the net and
// text view passes.
bool renderGView3(sDEObject* view, const DEGlrenderViewInfo* rv);
bool renderGNetView3(sDEObject* view, sDEObject* target, const DEGlrenderViewInfo* rv);
bool renderTView(sDEObject* view, const DEGlrenderViewInfo* rv);

// A 3D view measured instead of drawn: bounds grows by the window pixels
// (OpenGL rows) that its animated objects can cover at any phase.
bool measureGView3(sDEObject* view, const DEGlrenderViewInfo* rv, GLDeviceBounds& bounds);

// The state a drawn object is shown with: its own bits, and for the label
// of a number the number's as well; without the ignored bits.
unsigned renderedStateBits(sDEObject* object, unsigned ignored);

// The window rectangle that the animated objects of every 3D view in
// info->box (with its children and later siblings) can cover at any phase,
// put in info's clip fields, inside the clip rectangle given; zero width
// and height when there is none.
void measureAnimatedWorkspace(DEGlrenderDocumentWorkspaceInfo* info);

// The objects a 3D view draws, in render order.
std::vector<sDEObject*> collectRenderableObjects(sDEObject* view);

// One flash step of a document's set 4, run before each workspace drawing.
void flashStep(sDEObject* document);

}  // namespace de

#endif
