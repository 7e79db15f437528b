// Records of the geometry module's constructions: interactive construction,
// free translation and the placement of free points in space.
#ifndef OVXGEOMETRY3_DECONSTRUCTIONS3_H
#define OVXGEOMETRY3_DECONSTRUCTIONS3_H

#include <ovxde/DEObject.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

struct DEProcessInputEventInfo;

// Argument of process_constructor_input, filled by the document for every
// candidate under the pointer.
typedef struct DEProcessConstructorInputInfo {
    int nInput;                             // picks so far plus the candidate
    sDEObject** input;                      // picks in order, the candidate last
    struct DEProcessInputEventInfo* event;  // may be null
    int pickIndex;                          // pick-list entry of the candidate, -1 for none
    sDEObject* owner;                       // receives the new relation and outputs
    int preview;                            // 1 for a pointer move, 0 for a click
    DEObjectEnumerator* adder;              // the relation, then its outputs
    DEObjectEnumerator* feedbackAdder;      // temporary feedback objects
    DEObjectEnumerator* suspendedAdder;     // relations suspended by the step
    DEObjectEnumerator* coincidentAdder;    // may be null
    int prompt;                             // out: string key id of the prompt, the class id at first
    int outputNameId;                       // out: string key id naming the kind of output
    int flags;                              // out: bit 0 drops the candidate after a click
} DEProcessConstructorInputInfo;

// Argument of get_free_translate_roots.
typedef struct DEGetFreeTranslateRootsInfo {
    DEObjectEnumerator* roots;
    DEObjectEnumerator* constrainers;
} DEGetFreeTranslateRootsInfo;

// Kinds of DEQueryFreeTranslateConstraintsInfo.
#define DE_FREE_TRANSLATE_ALONG_DIRECTION 1
#define DE_FREE_TRANSLATE_IN_PLANE 2

// Argument of query_free_translate_constraints.
typedef struct DEQueryFreeTranslateConstraintsInfo {
    double direction1[3];
    double direction2[3];
    int kind;
    sDEObject* data;
} DEQueryFreeTranslateConstraintsInfo;

// Argument of set_fpis_creation_info: how a point in space is placed from a
// pick ray.
typedef struct DEFpisCreationInfo {
    double x;
    double y;
    double z;
    bool vertical;
    bool snap;
} DEFpisCreationInfo;

#endif
