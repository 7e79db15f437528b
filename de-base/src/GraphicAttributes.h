// Graphic attributes of drawn objects: collecting their values through the
// style chain, style lookup by name and the merge of several objects.
#ifndef OVXBASE_SRC_GRAPHICATTRIBUTES_H
#define OVXBASE_SRC_GRAPHICATTRIBUTES_H

#include <ovxbase/DEStyles.h>

namespace de {

// The data part of a gobject.
// The values cache is made the first time values are found (when the object
// is first drawn), so that values never drawn (most of a large construction's
// intermediate objects) keep a data block of one cache line.
struct GobjectRep {
    unsigned mask;         // the class mask
    int gstate;
    DEFontInfo labelFont;  // family owned (new[])
    // Values of the object's own attributes (owned; null or mask 0 = empty).
    DEGraphicAttributesValuesInfo* cache;
    unsigned absent;       // wanted bits no attribute and no style gives; emptied with the cache
    sDEObject* animation;  // the animation_data member, or null
};

GobjectRep* gobjectRep(sDEObject* object);
void emptyGraphicValuesCache(sDEObject* object);

// Copies the fields of the bits from one values record to another.
void copyGraphicValues(DEGraphicAttributesValuesInfo& to, const DEGraphicAttributesValuesInfo& from,
                       unsigned bits);

// Up to 8 colours of a color or a seq of colors; 1, or -1 on any failure.
int getColorList(sDEObject* object, unsigned* colors, int* count);

// Adds the wanted values of the object (cache first, then its own attributes)
// to the record, and, when following styles, those of its graphic_style chain.
// 1, or -1 when a value object does not answer. A chain stops at an object
// met before.
int collectGraphicAttributeValues(sDEObject* object, unsigned wanted, DEGraphicAttributesValuesInfo* values,
                                  bool followStyles);

// The style member for the object and modifier, found by name; null when none.
sDEObject* findGraphicStyle(sDEObject* object, int styleModifier, bool defaultsOnly);

// get_graphic_attributes_values of a gobject.
int getGraphicAttributesValues(sDEObject* object, DEGraphicAttributesValuesInfo* values);

// The common attributes of the record's objects, written whole into its result.
// With the fallback, an attribute that neither an object nor its styles give
// is the one of the member "default_fallback_style" (what the selection is
// shown with); adopting styles goes without it.
int mergeGraphicAttributes(DEMergeGraphicAttributesInfo* info, bool withFallback = false);

}  // namespace de

#endif
