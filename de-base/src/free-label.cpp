// The free_label class: a label without anchor, always pinned to a view.
#include <ovxbase/DELabels.h>

#include "BaseClasses.h"
#include "GuardedProc.h"

namespace de {

namespace {

// Answers the two anchor messages for a label that has no anchor and leaves the others to the
// parent class.
DEMessageProc baseProc = nullptr;

int free_label_proc(sDEObject* object, int message, void* argument) {
    if (object == nullptr) return baseProc(object, message, argument);
    switch (message) {
        // The origin is written with w = 1, but the 0 returned means no anchor: renderGraphic3 in
        // glabel.cpp draws only on a positive answer.
        case DE_ID_GET_LABEL_ANCHOR:
            if (argument == nullptr) return -1;
            *static_cast<DELabelAnchorInfo*>(argument) = DELabelAnchorInfo{0.0, 0.0, 0.0, 1.0};
            return 0;
        case DE_ID_MOVE_LABEL_ANCHOR:
            return 1;
        default:
            return baseProc(object, message, argument);
    }
}

}  // namespace

int registerFreeLabelClass() {
    return registerBaseClass(DE_ID_FREE_LABEL, DE_ID_LABEL_RELATION, 0, &guardedProc<&free_label_proc>,
                             &baseProc);
}

}  // namespace de
