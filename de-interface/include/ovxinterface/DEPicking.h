// Picks: the entries a view writes for what lies under the pointer, and the
// list that carries them with the pick ray.
#ifndef OVXINTERFACE_DEPICKING_H
#define OVXINTERFACE_DEPICKING_H

#include <ovxde/DEObject.h>

#include <cstddef>

// One pick entry, made from a zeroed record.
struct DEPickInfo {
    int kind;               // pick kind
    double depth;           // smallest window depth of the hit, 0 <= depth < 1
    sDEObject* object;      // first object
    sDEObject* object2;     // second object of a pair or triple, else null
    sDEObject* object3;     // third object of a triple, else null
    sDEObject* implicit[5]; // implicit objects made later: result first, its relation after
    int facet;              // label entries: the picked facet when above 0
    int facetValue;         // the value written with the picked facet
};

// The entries of one pick and the pick ray in the view's model coordinates.
struct DEPickList {
    int count;               // entries written (out)
    int capacity;            // entries items can hold (in)
    DEPickInfo* items;       // owned by the caller
    bool hasRay;             // the ray fields are valid
    int pickX, pickY;        // pick position in window pixels
    double rayOrigin[3];     // point of the ray on the near plane
    double rayDirection[3];  // unit vector away from the viewer
    double rayXAxis[3];      // unit x axis of the window at the far plane
    double rayYAxis[3];      // unit y axis of the window at the far plane
};

static_assert(sizeof(void*) != 8 || (sizeof(DEPickInfo) == 88 && offsetof(DEPickInfo, depth) == 8 &&
                                     offsetof(DEPickInfo, implicit) == 40 &&
                                     offsetof(DEPickInfo, facet) == 80),
              "DEPickInfo layout on 64-bit");
static_assert(sizeof(void*) != 8 || (sizeof(DEPickList) == 128 && offsetof(DEPickList, hasRay) == 16 &&
                                     offsetof(DEPickList, pickX) == 20 &&
                                     offsetof(DEPickList, rayOrigin) == 32),
              "DEPickList layout on 64-bit");

#endif
