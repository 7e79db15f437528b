// A label font: family, point size and style bits.
#ifndef OVXBASE_DEFONTINFO_H
#define OVXBASE_DEFONTINFO_H

#include <ovx/DEWChar.h>

// Style bits: 1 bold, 2 italic, 4 strike, 8 underline.
struct DEFontInfo {
    DEWChar* family;  // owned by whoever holds the record (new[]); null = none
    int pointSize;
    unsigned style;
};

#endif
