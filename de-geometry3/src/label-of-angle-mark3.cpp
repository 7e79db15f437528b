// label_of_angle_mark3: the label of an angle mark, at the mark's middle
// point on the bisector of the angle.
#include "Geometry3Classes.h"
#include "LabelKind.h"

namespace de {

namespace {

struct AngleMarkLabel : labels::ComputedAnchor<labels::NoData> {
    static constexpr std::array<int, 1> kClassIds{DE_ID_LABEL_OF_ANGLE_MARK3};

    // -1 without a defined mark that describes itself.
    static int anchor(sDEObject* label, Rep&, DELabelAnchorInfo* out) {
        DEAngleMark3Info mark{};
        if (DEProcessMessage(labels::labelled(label, true), DE_ID_GET_ANGLE_MARK3_INFO, &mark) != 1)
            return -1;
        *out = DELabelAnchorInfo{mark.middle[0], mark.middle[1], mark.middle[2], 1.0};
        return 1;
    }
};

}  // namespace

bool register_label_of_angle_mark3() {
    return LabelKindClass<AngleMarkLabel>::registerClass<0>();
}

}  // namespace de
