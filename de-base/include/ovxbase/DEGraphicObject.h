// Records of drawn objects: the graphic attribute objects of a drawn object
// and the values they resolve to.
#ifndef OVXBASE_DEGRAPHICOBJECT_H
#define OVXBASE_DEGRAPHICOBJECT_H

#include <ovxbase/DEHelpers.h>
#include <ovxde/DEObject.h>

// Attribute bits of a class mask and of the values mask.
#define DE_GA_POINT_STYLE 0x1u
#define DE_GA_POINT_SIZE 0x2u
#define DE_GA_POINT_COLOR 0x4u
#define DE_GA_CURVE_STYLE 0x8u
#define DE_GA_CURVE_RADIUS 0x10u
#define DE_GA_CURVE_COLOR1 0x20u
#define DE_GA_CURVE_COLOR2 0x40u
#define DE_GA_SURFACE_STYLE 0x80u
#define DE_GA_SURFACE_THICKNESS 0x100u
#define DE_GA_SURFACE_COLOR1 0x200u
#define DE_GA_SURFACE_COLOR2 0x400u
#define DE_GA_LAYERS 0x1000u
#define DE_GA_LABEL_FONT 0x2000u
#define DE_GA_LABEL_COLOR 0x4000u
#define DE_GA_GSTATE 0x8000u
#define DE_GA_ALL 0xFFFFu

// Bits of a gstate.
#define DE_GSTATE_NO_HIDDEN 0x1
#define DE_GSTATE_DEFINED 0x2

// Most colours a colour attribute delivers.
#define DE_GA_MAX_COLORS 8

// The attribute objects of a drawn object (get_graphic_attributes_info,
// set_graphic_attributes_info). Senders zero it; null means no value.
struct DEGraphicAttributesInfo {
    unsigned mask;
    sDEObject* graphicStyle;
    sDEObject* layers;
    sDEObject* pointStyle;
    sDEObject* pointSize;
    sDEObject* pointColor;
    sDEObject* curveStyle;
    sDEObject* curveRadius;
    sDEObject* curveColor1;
    sDEObject* curveColor2;
    sDEObject* surfaceStyle;
    sDEObject* surfaceThickness;
    sDEObject* surfaceColor1;
    sDEObject* surfaceColor2;
    sDEObject* labelColor;
    DEFontInfo labelFont;  // family borrowed from the object holding it
    sDEObject* basePointSize;
    sDEObject* baseCurveRadius;
    sDEObject* baseSurfaceThickness;
    int gstate;
    unsigned gstateUnion;         // filled by the merge only
    int selectedUnlockedCount;    // filled by the document only
    int selectedLockedCount;      // filled by the document only
};

// Resolved values of a drawn object (get_graphic_attributes_values,
// get_graphic_attributes_local_values) and the layout of its values cache.
// Senders zero it. Colours are RGBA words: bytes red, green, blue, alpha in
// memory order.
struct DEGraphicAttributesValuesInfo {
    int styleModifier;  // in: 0 normal, 1 hint, 2 hidden parts
    unsigned mask;      // out: the bits of the values delivered
    int layers;
    double pointSize;
    int pointStyle;
    unsigned pointColors[DE_GA_MAX_COLORS];
    int pointColorCount;
    double curveRadius;
    int curveStyle;
    unsigned curveColors1[DE_GA_MAX_COLORS];
    int curveColor1Count;
    unsigned curveColors2[DE_GA_MAX_COLORS];
    int curveColor2Count;
    double surfaceThickness;
    int surfaceStyle;
    unsigned surfaceColors1[DE_GA_MAX_COLORS];
    int surfaceColor1Count;
    unsigned surfaceColors2[DE_GA_MAX_COLORS];
    int surfaceColor2Count;
    unsigned labelColor;
    DEFontInfo labelFont;  // family borrowed from the object holding the font
    int gstate;
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEGraphicAttributesInfo) == 176, "DEGraphicAttributesInfo layout");
static_assert(sizeof(DEGraphicAttributesValuesInfo) == 264, "DEGraphicAttributesValuesInfo layout");
#endif

#endif
