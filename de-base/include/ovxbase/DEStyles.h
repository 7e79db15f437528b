// Style lookup: the style modifiers and the merge record of a selection.
#ifndef OVXBASE_DESTYLES_H
#define OVXBASE_DESTYLES_H

#include <ovxbase/DEGraphicObject.h>

// Style modifiers: 0 "_style", 1 "_hint_style", 2 "_hidden_style".
#define DE_STYLE_MODIFIER_COUNT 3

// Record of the class message get_merge_graphic_attributes_info to gobject.
struct DEMergeGraphicAttributesInfo {
    DEGraphicAttributesInfo* result;  // written whole
    int count;
    sDEObject** objects;
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEMergeGraphicAttributesInfo) == 24, "DEMergeGraphicAttributesInfo layout");
#endif

#endif
