// label_of_line3 and label_of_subline3: the label of a line, a segment or a
// ray, kept at a parameter along it that follows the line when it moves and
// that the user drags along it (within a segment or a ray).
#include "Geometry3Classes.h"
#include "LabelKind.h"

namespace de {

namespace {

struct LineLabel {
    static constexpr std::array<int, 2> kClassIds{DE_ID_LABEL_OF_LINE3, DE_ID_LABEL_OF_SUBLINE3};
    struct Rep {
        sMKLineParameter3* anchorParameter;
        sMKPoint3* anchorPoint;
    };
    static constexpr std::array<int, 1> kElements{DE_ID_LABEL_ANCHOR};

    static bool create(const MKFunctionTable* mk, Rep& rep) {
        return labels::make(MK(mk, MKCreatePoint3), rep.anchorPoint) &&
               labels::make(MK(mk, MKCreateLineParameter3), rep.anchorParameter);
    }
    static void destroy(const MKFunctionTable* mk, Rep& rep) {
        labels::release(MK(mk, MKDestroyPoint3), rep.anchorPoint);
        labels::release(MK(mk, MKDestroyLineParameter3), rep.anchorParameter);
        rep = Rep{};
    }

    // The anchor point at the parameter; a degenerate segment's single
    // point.
    static int operate(sDEObject* label, Rep& rep) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        DESubline3Info info{};
        if (DEProcessMessage(labels::labelled(label, true), DE_ID_GET_SUBLINE3_INFO, &info) < 1) return 0;
        if (G3_FAILS(mk != 0) || G3_FAILS(rep.anchorPoint != 0 && rep.anchorParameter != 0)) return -1;
        if (info.type == DE_SUBLINE3_POINT)
            return info.vertexCount >= 1 && MK(mk, MKCopyPoint3)(info.vertices[0], rep.anchorPoint) >= 0 ? 1
                                                                                                         : 0;
        return MK(mk, MKGetPointFromLineParameter3)(rep.anchorParameter, info.line, rep.anchorPoint) > 0 ? 1
                                                                                                         : 0;
    }

    static int anchor(sDEObject*, Rep& rep, DELabelAnchorInfo* out) {
        return labels::anchorAt(DEGetMathKernelInstance(), rep.anchorPoint, out);
    }

    // The place of the line nearest the pick ray, kept within a segment or
    // a ray; a degenerate segment or a zero vector has no line to slide on.
    static int move(sDEObject* label, Rep& rep, DEPickList* picks) {
        MKPickRay ray{};
        sDEObject* line = labels::labelled(label, true);
        if (!labels::pickRay(picks, ray) || line == nullptr) return 0;
        if (DEIsA(line, DE_ID_LINE3) != 1 && DEIsA(line, DE_ID_SUBLINE3) != 1) return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        DESubline3Info info{};
        const int status = DEProcessMessage(line, DE_ID_GET_SUBLINE3_INFO, &info);
        if (G3_FAILS(status >= 0)) return -1;
        if (info.type == DE_SUBLINE3_POINT || info.type == DE_SUBLINE3_NULL_VECTOR) return 0;
        int moved = MK(mk, MKPickPointOnLine3)(info.line, &ray, rep.anchorParameter);
        if (moved > 0 && info.subset != nullptr)
            moved = MK(mk, MKProjectParameterOnLineSubset3)(rep.anchorParameter, info.subset, info.line);
        if (moved <= 0) return 0;
        DEScheduleOperate(label);
        return 1;
    }

    static int write(sDEObject*, const MKFunctionTable* mk, Rep& rep, int, WideString& text) {
        return labels::writeText(MK(mk, MKSerializeLineParameter3), rep.anchorParameter, text);
    }
    static int read(const MKFunctionTable* mk, Rep& rep, int, const DEWChar* text) {
        return labels::readText(MK(mk, MKParseLineParameter3), rep.anchorParameter, text);
    }
};

}  // namespace

bool register_label_of_line3() {
    return LabelKindClass<LineLabel>::registerClass<0>();
}

bool register_label_of_subline3() {
    return LabelKindClass<LineLabel>::registerClass<1>();
}

}  // namespace de
