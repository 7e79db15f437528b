// The workspace walk of documents, pages and views, and the per-object
// render step that view passes run over their objects.
#ifndef OVXINTERFACE_SRC_RENDERPASSES_H
#define OVXINTERFACE_SRC_RENDERPASSES_H

#include <ovxinterface/DERendering.h>

namespace de {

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

// The objects a 3D view draws, in render order.
std::vector<sDEObject*> collectRenderableObjects(sDEObject* view);

// One flash step of a document's set 4, run before each workspace drawing.
void flashStep(sDEObject* document);

}  // namespace de

#endif
