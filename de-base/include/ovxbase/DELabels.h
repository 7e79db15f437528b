// Records of labels: anchors, offsets, positions in a view, and the
// manipulation record with which tools drag labels, points and views.
#ifndef OVXBASE_DELABELS_H
#define OVXBASE_DELABELS_H

#include <ovxde/DEObject.h>

struct DEProcessInputEventInfo;

// get_label_anchor: homogeneous anchor point in space.
struct DELabelAnchorInfo {
    double x;
    double y;
    double z;
    double w;
};

// get_label_offset, set_label_offset.
struct DELabelOffsetInfo {
    double dx;
    double dy;
};

// get_label_pos: the label's position in a view.
struct DEGetLabelPosInfo {
    sDEObject* view;  // in
    double x;         // out
    double y;         // out
};

// Argument of process_manipulator_input. The sender zeroes it before each
// event and keeps manipulationData from drag start to drag end.
struct DEProcessManipulatorInputInfo {
    DEProcessInputEventInfo* event;
    sDEObject* object;       // out: the manipulated object
    sDEObject* owner;        // where feedback objects are created
    void* manipulationData;  // the receiver's per-drag data
    int hover;               // 1 for a pointer move without a button
    DEObjectEnumerator* feedbackAdder;
    int helpString;          // out: string key to show
    int tooltipArgument;     // out: string key replacing "${x}" in the help text
};

#if defined(__LP64__) || defined(_WIN64)
static_assert(sizeof(DELabelAnchorInfo) == 32, "DELabelAnchorInfo layout");
static_assert(sizeof(DELabelOffsetInfo) == 16, "DELabelOffsetInfo layout");
static_assert(sizeof(DEGetLabelPosInfo) == 24, "DEGetLabelPosInfo layout");
static_assert(sizeof(DEProcessManipulatorInputInfo) == 56, "DEProcessManipulatorInputInfo layout");
#endif

#endif
