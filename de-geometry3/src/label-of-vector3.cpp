// label_of_vector3: the label of a vector, two thirds of the way along its
// arrow.
#include "Geometry3Classes.h"
#include "LabelKind.h"

namespace de {

namespace {

// The share of the arrow before the label (0.666, not 2/3).
constexpr double kAlongArrow = 0.666;

struct VectorLabel : labels::ComputedAnchor<labels::OneWord> {
    static constexpr std::array<int, 1> kClassIds{DE_ID_LABEL_OF_VECTOR3};

    static int anchor(sDEObject* label, Rep&, DELabelAnchorInfo* out) {
        DEVector3Info vector{};
        if (DEProcessMessage(labels::labelled(label, true), DE_ID_GET_VECTOR3_INFO, &vector) <= 0) return 0;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        DELabelAnchorInfo origin{};
        double v[3];
        if (labels::anchorAt(mk, vector.pt, &origin) != 1 ||
            MK(mk, MKGetVectorDoubleCoordinates3)(vector.vec, v) < 0)
            return 0;
        *out = DELabelAnchorInfo{origin.x + kAlongArrow * v[0], origin.y + kAlongArrow * v[1],
                                 origin.z + kAlongArrow * v[2], 1.0};
        return 1;
    }
};

}  // namespace

bool register_label_of_vector3() {
    return LabelKindClass<VectorLabel>::registerClass<0>();
}

}  // namespace de
