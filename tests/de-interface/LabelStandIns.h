// A kind of point whose name labels never find a free place: a label
// relation that refuses every ray it is given (and logs them), and the point
// class that names it as its label class.
#ifndef OVX_TESTS_LABELSTANDINS_H
#define OVX_TESTS_LABELSTANDINS_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEPicking.h>


namespace iftest {

constexpr int kRefusingLabelClass = 9420;
constexpr int kUnlabelablePointClass = 9421;

struct LabelPlacementLog {
    int tries = 0;  // rays given
};

inline LabelPlacementLog& labelPlacement() {
    static LabelPlacementLog log;
    return log;
}

inline int refusingLabelProc(sDEObject* object, int message, void* argument) {
    switch (message) {
        case DE_ID_MOVE_LABEL_ANCHOR: {
            const auto* picks = static_cast<const DEPickList*>(argument);
            if (picks != nullptr && picks->hasRay) ++labelPlacement().tries;
            return 0;
        }
        case DE_ID_GET_LABEL_ANCHOR:
            return 0;
        default:
            return DEGetClassMessageProc(DE_ID_LABEL_RELATION)(object, message, argument);
    }
}

inline int unlabelablePointProc(sDEObject* object, int message, void* argument) {
    const DEMessageProc base = DEGetClassMessageProc(DE_ID_POINT3);
    if (message == DE_ID_GET_LABEL_RELATION_CLASS) return kRefusingLabelClass;
    return base(object, message, argument);
}

// Labels that never find a free place and the points that use them (after
// the geometry module loaded).
inline bool registerRefusingLabels() {
    labelPlacement() = LabelPlacementLog{};
    return DERegisterClass(kRefusingLabelClass, DE_ID_LABEL_RELATION, 0, &refusingLabelProc) > 0 &&
           DERegisterClass(kUnlabelablePointClass, DE_ID_POINT3, 0, &unlabelablePointProc) > 0;
}

}  // namespace iftest

#endif
