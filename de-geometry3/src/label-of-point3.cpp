// label_of_point3: the label of a point, anchored at the point itself.
#include "Geometry3Classes.h"
#include "LabelKind.h"

namespace de {

namespace {

struct PointLabel : labels::ComputedAnchor<labels::OneWord> {
    static constexpr std::array<int, 1> kClassIds{DE_ID_LABEL_OF_POINT3};

    // The point made affine; -1 without a defined labelled object.
    static int anchor(sDEObject* label, Rep&, DELabelAnchorInfo* out) {
        sDEObject* point = labels::labelled(label, true, DE_ID_GOBJECT);
        if (point == nullptr) return -1;
        sMKPoint3* handle = nullptr;
        if (DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &handle) < 0) return 0;
        return labels::anchorAt(DEGetMathKernelInstance(), handle, out);
    }
};

}  // namespace

bool register_label_of_point3() {
    return LabelKindClass<PointLabel>::registerClass<0>();
}

}  // namespace de
