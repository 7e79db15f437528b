// Messages views answer for the objects they show.
#ifndef OVXINTERFACE_DEVIEWS_H
#define OVXINTERFACE_DEVIEWS_H

// calculate_label_offset: the view answers 1 with the anchor's position in
// its own units.
struct DECalculateLabelOffsetInfo {
    double anchor[4];  // in, homogeneous
    double dx;         // out
    double dy;         // out
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DECalculateLabelOffsetInfo) == 48, "DECalculateLabelOffsetInfo layout");
#endif

#endif
