// The layout tree of a workspace: screen rectangles of pages and views.
#ifndef OVXBASE_DELAYOUTTREE_H
#define OVXBASE_DELAYOUTTREE_H

#include <ovxbase/BaseExport.h>
#include <ovxde/DEObject.h>

// One box; siblings follow the drawing order (a later one lies on top).
struct DEBoxHierarchy {
    int x;  // relative to the parent box, pixels
    int y;
    int width;
    int height;
    sDEObject* object;  // what the box shows, or null
    DEBoxHierarchy* next;
    DEBoxHierarchy* children;
    DEBoxHierarchy* parent;
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEBoxHierarchy) == 48, "DEBoxHierarchy layout");
#endif

// A new zeroed node (next and children null); null when memory is exhausted.
// The caller links it into its parent's child list.
BASE_API DEBoxHierarchy* DECreateBoxHierarchy(int x, int y, int width, int height, sDEObject* object,
                                            DEBoxHierarchy* parent);
// Frees the node, its children and its following siblings. 0 for null, 1 done.
BASE_API int DEDestroyBoxHierarchy(DEBoxHierarchy* node);
// The box under (x, y), given in the coordinates of the tree's parent; px, py
// receive the point relative to the box found.
BASE_API DEBoxHierarchy* DEPickBox(DEBoxHierarchy* tree, int x, int y, int* px, int* py, int classFilter,
                                 int tolerance);
// Finds the box showing object; every out pointer may be null.
BASE_API bool DEGetObjectBoxInHierarchy(DEBoxHierarchy* tree, sDEObject* object, DEBoxHierarchy** box, int* x,
                                      int* y);

#endif
