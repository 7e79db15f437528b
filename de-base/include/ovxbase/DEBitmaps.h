// Record of bitmap objects.
#ifndef OVXBASE_DEBITMAPS_H
#define OVXBASE_DEBITMAPS_H

// get_bitmap_info, set_bitmap_info. Pixels are RGBA bytes, rows top first.
struct DEBitmapInfo {
    int width;
    int height;
    int xPixelsPerMetre;  // 0: no resolution
    int yPixelsPerMetre;
    unsigned char* pixels;  // get: the object's buffer, borrowed; set: pixels to copy, or null
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEBitmapInfo) == 24, "DEBitmapInfo layout");
#endif

#endif
