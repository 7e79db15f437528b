// Name labels for the label typing tests: a label relation of points that
// keeps the label contract (anchored at its point once a pick ray placed it,
// refusing as many rays as told), standing in for the points' label class
// while the geometry module has not built it, and a kind of point whose
// labels never find a free place.
#ifndef OVX_TESTS_LABELSTANDINS_H
#define OVX_TESTS_LABELSTANDINS_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEPicking.h>

#include <vector>

namespace iftest {

constexpr int kRefusingLabelClass = 9420;
constexpr int kUnlabelablePointClass = 9421;

struct LabelPlacementLog {
    int refuse = 0;  // rays refused before one is taken
    int tries = 0;
    std::vector<DEPickList> rays;  // the rays tried
};

inline LabelPlacementLog& labelPlacement() {
    static LabelPlacementLog log;
    return log;
}

struct StandInLabelRep {
    bool placed;
};

template <int ClassId, bool Refusing>
int standInLabelProc(sDEObject* object, int message, void* argument) {
    const DEMessageProc base = DEGetClassMessageProc(DE_ID_LABEL_RELATION);
    auto* rep = object != nullptr ? static_cast<StandInLabelRep*>(DEGetRep(object, ClassId)) : nullptr;
    if (rep == nullptr) return base(object, message, argument);
    LabelPlacementLog& log = labelPlacement();
    switch (message) {
        case DE_ID_MOVE_LABEL_ANCHOR: {
            const auto* picks = static_cast<const DEPickList*>(argument);
            if (picks == nullptr || !picks->hasRay) return 0;
            ++log.tries;
            log.rays.push_back(*picks);
            if (Refusing || log.tries <= log.refuse) return 0;
            rep->placed = true;
            return 1;
        }
        case DE_ID_GET_LABEL_ANCHOR: {
            sDEObject* point = DEGetAttributeElement(object, DE_ID_IN_OBJECT, 0);
            auto* anchor = static_cast<DELabelAnchorInfo*>(argument);
            double xyz[3];
            if (!rep->placed || anchor == nullptr ||
                DEProcessMessage(point, DE_ID_GET_AFFINE_DOUBLE_COORDINATES, xyz) != 1)
                return 0;
            *anchor = DELabelAnchorInfo{xyz[0], xyz[1], xyz[2], 1.0};
            return 1;
        }
        default:
            return base(object, message, argument);
    }
}

inline int unlabelablePointProc(sDEObject* object, int message, void* argument) {
    const DEMessageProc base = DEGetClassMessageProc(DE_ID_POINT3);
    if (message == DE_ID_GET_LABEL_RELATION_CLASS) return kRefusingLabelClass;
    return base(object, message, argument);
}

// The points' labels of one test, registered before the geometry module
// loads (it leaves the classes it has not built to them).
inline bool registerPointLabelStandIn() {
    labelPlacement() = LabelPlacementLog{};
    return DERegisterClass(DE_ID_LABEL_OF_POINT3, DE_ID_LABEL_RELATION, sizeof(StandInLabelRep),
                           &standInLabelProc<DE_ID_LABEL_OF_POINT3, false>) > 0;
}

// Labels that never find a free place and the points that use them (after
// the geometry module loaded).
inline bool registerRefusingLabels() {
    return DERegisterClass(kRefusingLabelClass, DE_ID_LABEL_RELATION, sizeof(StandInLabelRep),
                           &standInLabelProc<kRefusingLabelClass, true>) > 0 &&
           DERegisterClass(kUnlabelablePointClass, DE_ID_POINT3, 0, &unlabelablePointProc) > 0;
}

}  // namespace iftest

#endif
