// The workspace of a document: its pages in a grid with their views, the
// active page and view, and moving views between pages.
#ifndef OVXINTERFACE_SRC_WORKSPACELAYOUT_H
#define OVXINTERFACE_SRC_WORKSPACELAYOUT_H

#include <ovxinterface/DEDocuments.h>

#include <vector>

namespace de {

// Lays the workspace out into the record; 0 done, -1 failed.
int layoutWorkspace(sDEObject* document, DEDocumentWorkspaceLayoutInfo* layout);
sDEObject* getActiveView(sDEObject* document);
// The active page; without one, the first page by number that can be
// picked becomes the active page.
sDEObject* getActivePage(sDEObject* document);
// Pages by number, a page without an answer counting as number 0; pages of
// one number keep their order.
std::vector<sDEObject*> pagesByNumber(std::vector<sDEObject*> pages);
sDEObject* getDefaultLayer(sDEObject* document);
sDEObject* getHiddenLayer(sDEObject* document);
// Moves view onto page (or keeps it where it is without a page) at (x, y)
// page units, on the page and on the layout grid when snap is set.
bool moveViewToPage(sDEObject* document, sDEObject* view, sDEObject* page, bool snap, double x, double y);
// Destroys a view with the objects of the document only it uses (drawn
// objects stay) and takes it off the pages.
void deleteView(sDEObject* document, sDEObject* view);
// Destroys a page with its views; an active page is no longer active.
void deletePage(sDEObject* document, sDEObject* page);
// Inserts the pages of a document file after the document's pages, with
// their views and what these show; true when they were pasted.
bool insertPagesFromFile(sDEObject* document, const DEWChar* path);

}  // namespace de

#endif
