// Objects as tree representations and back, and the difference trees
// behind undo and redo.
#ifndef OVXDE_DEOBJECTTREE_H
#define OVXDE_DEOBJECTTREE_H

#include <ovxde/DEObject.h>
#include <ovxde/DETreeRep.h>

// The object element of an object and, recursively, of its members.
DE_API sDETreeRep* DESerializeObject(sDEObject* object);
// The same for undo: undo flag set, members with the no-undo bit left out.
// Members written without id first receive a local id, so that difference
// trees can address every member.
DE_API sDETreeRep* DESerializeObjectForUndo(sDEObject* object);

// Creates or updates the object an element describes; null on failure or
// for a destroy_object element.
DE_API sDEObject* DEParseObject(const sDETreeRep* element, sDEObject* owner, void* argument);
DE_API sDEObject* DEParseObjectChecked(const sDETreeRep* element, sDEObject* owner, void* argument,
                                       int* problems);
// Reads every child of element as an object element under owner; the number
// of objects created or updated. Applying a difference tree (a delta element)
// this way also applies its value and attribute differences to owner.
DE_API int DEParseObjectElements(const sDETreeRep* element, sDEObject* owner,
                                 const DEObjectEnumerator* enumerator);
// The same after giving every id of the tree a fresh local id under owner (paste).
DE_API int DEParseAndCloneObjectElements(const sDETreeRep* element, sDEObject* owner);

// Difference trees between two object elements: forward turns first into
// second, backward second into first. 1 different, 0 same, -1 bad arguments.
DE_API int DEBuildDeltaTrees(const sDETreeRep* first, const sDETreeRep* second, sDETreeRep** forward,
                             sDETreeRep** backward);

#endif
