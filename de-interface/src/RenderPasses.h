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

// One flash step of a document's set 4, run before each workspace drawing.
void flashStep(sDEObject* document);

}  // namespace de

#endif
