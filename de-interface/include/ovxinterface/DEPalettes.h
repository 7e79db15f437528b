// The record of a colour palette: its colours and how a picker lays them out.
#ifndef OVXINTERFACE_DEPALETTES_H
#define OVXINTERFACE_DEPALETTES_H

#include <ovxde/DEObject.h>

#include <cstddef>

// Palette layouts.
#define DE_PALETTE_HEXAGONAL 1
#define DE_PALETTE_RECTANGULAR 2

// get_palette_value. The colour array belongs to the palette and stays valid
// until its next get_palette_value or its destruction.
struct DEPaletteValueInfo {
    sDEObject** colors;    // color objects, in palette order
    int count;             // entries of colors
    int paletteType;       // 1 hexagonal, 2 rectangular, 0 not set
    int paletteItemSize;   // cell size in pixels
    int paletteHexaBase;   // cells along one side of the honeycomb
    int paletteRectWidth;  // cells per row of the grid
};

static_assert(sizeof(void*) != 8 ||
                  (sizeof(DEPaletteValueInfo) == 32 && offsetof(DEPaletteValueInfo, paletteRectWidth) == 24),
              "DEPaletteValueInfo layout on 64-bit");

#endif
