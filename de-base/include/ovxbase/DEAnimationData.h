// Animation settings of an animated object (class animation_data).
#ifndef OVXBASE_DEANIMATIONDATA_H
#define OVXBASE_DEANIMATIONDATA_H

// Speed units: 0 "cm/s", 1 "rpm".
#define DE_ANIMATION_SPEED_UNIT_COUNT 2

// The data part of animation_data and the record of get_animation_data,
// set_animation_data and perform_animation.
struct DEAnimationDataInfo {
    bool animated;
    double speed;
    int speedUnit;
    bool reverse;
    double lastStepTime;  // engine time in ms of the last step
    bool restart;         // the next step only records its time
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DEAnimationDataInfo) == 40, "DEAnimationDataInfo layout");
#endif

#endif
