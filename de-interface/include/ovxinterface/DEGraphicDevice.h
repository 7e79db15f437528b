// The graphic device a renderer hands to drawn objects with render_graphic3,
// and the text-draw record of labels.
#ifndef OVXINTERFACE_DEGRAPHICDEVICE_H
#define OVXINTERFACE_DEGRAPHICDEVICE_H

#include <ovxbase/DEGraphicObject.h>
#include <ovxmk/MKGraphics.h>

struct sTKHandle;

// Argument of the text callback: one label to draw.
struct DEGraphicTextInfo {
    sTKHandle* textHandle;      // null: nothing is drawn
    const double* anchorPoint;  // 4 doubles, homogeneous world point
    double offsetX;             // eye-space units
    double offsetY;
    bool anchored;     // false for a label fixed in a view (anchorPoint ignored)
    int* pickedFacet;  // out in selection mode; may be null
    int* anchorId;     // in: highlighted anchor; out in selection mode; may be null
};

typedef void (*DEGraphicTextProc)(void* user, const DEGraphicTextInfo* text);

struct DEGraphicDevice {
    DEGraphicTextProc textCallback;
    DEGraphicTextProc auxCallback;
    void* userData;
    MKGraphicDevice mkDevice;
    unsigned stateBits;  // of the object being drawn
    DEGraphicAttributesValuesInfo graphicAttributes;
    sDEObject* padlockBitmap;
    int nblayers;
    const int* visibleLayers;
    const double* surfaceClippingMatrix;  // 16 doubles, column-major
    const double* clippingMatrix;         // 16 doubles, column-major
    sMKTransfo3* clippingTransfo;
    sMKTransfo3* surfaceClippingTransfo;
    double renderScale;
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEGraphicTextInfo) == 56, "DEGraphicTextInfo layout");
static_assert(sizeof(MKGraphicDevice) == 48, "MKGraphicDevice layout");
static_assert(sizeof(DEGraphicDevice) == 408, "DEGraphicDevice layout");
#endif

#endif
