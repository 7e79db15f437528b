// Shared pieces of the label classes: the label's data part, the view class
// and the drag position of a label.
#ifndef OVXBASE_SRC_LABELS_H
#define OVXBASE_SRC_LABELS_H

#include <ovxbase/DELabels.h>
#include <ovxbase/DELayoutTree.h>
#include <ovxbase/DETextKit.h>
#include <ovxinterface/DEInputEvents.h>

namespace de {

// The data part of a glabel.
struct GlabelRep {
    double offsetX;
    double offsetY;
    sTKHandle* text;
    int pickedFacet;
    int pickedIndex;
    int reserved;
};

// The data part of a label_relation.
struct LabelRelationRep {
    double grabX;
    double grabY;
};

// The class named "view"; 0 while no class has that name.
int viewClassId();
bool isView(sDEObject* object);

// The label's offset; false when it is not a glabel.
bool getLabelOffset(sDEObject* label, double* dx, double* dy);
bool setLabelOffset(sDEObject* label, double dx, double dy);

// The position of the mouse for a label drag, in the view's units: relative
// to the view's centre without an anchor, relative to the anchor as the view
// shows it with one. False when it cannot be placed.
bool computeLabelDragPosition(const DEProcessInputEventInfo* event, const DELabelAnchorInfo* anchor, double* x,
                              double* y);

}  // namespace de

#endif
