// label_of_distance_mark3: the label of a distance mark, at the middle of
// its two end points moved by its displacement.
#include "Geometry3Classes.h"
#include "LabelKind.h"

namespace de {

namespace {

struct DistanceMarkLabel : labels::ComputedAnchor<labels::NoData> {
    static constexpr std::array<int, 1> kClassIds{DE_ID_LABEL_OF_DISTANCE_MARK3};

    // -1 without a defined mark; 0 when it does not describe itself.
    static int anchor(sDEObject* label, Rep&, DELabelAnchorInfo* out) {
        sDEObject* markObject = labels::labelled(label, true);
        if (markObject == nullptr) return -1;
        DEDistanceMark3Info mark{};
        if (DEProcessMessage(markObject, DE_ID_GET_DISTANCE_MARK3_INFO, &mark) < 1) return 0;
        double at[3];
        for (int i = 0; i < 3; ++i) at[i] = (mark.end0[i] + mark.end1[i]) / 2.0 + mark.offset[i];
        *out = DELabelAnchorInfo{at[0], at[1], at[2], 1.0};
        return 1;
    }
};

}  // namespace

bool register_label_of_distance_mark3() {
    return LabelKindClass<DistanceMarkLabel>::registerClass<0>();
}

}  // namespace de
