// Tree representations: the in-memory form of documents, settings,
// clipboard data and undo differences. Nodes are made and freed only by the
// core's functions.
#ifndef OVXDE_DETREEREP_H
#define OVXDE_DETREEREP_H

#include <ovxde/DEConsole.h>

#define DE_TREEREP_VALUE 0
#define DE_TREEREP_ATTRIBUTE 1
#define DE_TREEREP_OBJECT 2

struct sDETreeRep {
    int elementId;         // interned identifier of the element's name
    DEWChar* text;         // private copy, or null
    int objectId;          // object elements: the described object's id
    int kind;              // DE_TREEREP_VALUE, _ATTRIBUTE or _OBJECT
    unsigned char undo;    // 1 on object elements written for undo
    sDETreeRep* next;      // following sibling
    sDETreeRep* child;     // first child
};

DE_API sDETreeRep* DECreateTreeRep(int elementId, const DEWChar* text);
// Frees the node, its text, its descendants and its following siblings.
DE_API int DEDestroyTreeRep(sDETreeRep* tree);
// Puts the whole sibling list in front of the parent's children.
DE_API int DEInsertTreeRepChild(sDETreeRep* parent, sDETreeRep* list);
// Compares two sibling lists with their subtrees (ids and texts only).
DE_API int DEAreTreeRepEqual(const sDETreeRep* a, const sDETreeRep* b);

#endif
