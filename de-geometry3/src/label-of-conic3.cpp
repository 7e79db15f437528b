// label_of_conic3 and label_of_subconic3: the label of a conic or of a
// circle arc. On a conic it is kept at a conic parameter; on a circle arc at
// a place relative to the arc's three defining points, so that it keeps its
// place along the arc when the arc changes.
#include "Geometry3Classes.h"
#include "LabelKind.h"

namespace de {

namespace {

// A circle arc: a subset of arc type 1 with its three defining points.
bool isCircleArc(const DESubconic3Info& info) {
    return info.subset != nullptr && info.arcType == 1;
}

struct ConicLabel {
    static constexpr std::array<int, 2> kClassIds{DE_ID_LABEL_OF_CONIC3, DE_ID_LABEL_OF_SUBCONIC3};
    struct Rep {
        sMKConicParameter3* anchorParameter;
        sMKCircleArcParameter3* arcParameter;
        sMKPoint3* anchorPoint;
    };
    static constexpr std::array<int, 2> kElements{DE_ID_LABEL_ANCHOR, DE_ID_LABEL_ARC_ANCHOR};

    static bool create(const MKFunctionTable* mk, Rep& rep) {
        return labels::make(MK(mk, MKCreatePoint3), rep.anchorPoint) &&
               labels::make(MK(mk, MKCreateConicParameter3), rep.anchorParameter) &&
               labels::make(MK(mk, MKCreateCircleArcParameter3), rep.arcParameter);
    }
    static void destroy(const MKFunctionTable* mk, Rep& rep) {
        labels::release(MK(mk, MKDestroyPoint3), rep.anchorPoint);
        labels::release(MK(mk, MKDestroyConicParameter3), rep.anchorParameter);
        labels::release(MK(mk, MKDestroyCircleArcParameter3), rep.arcParameter);
        rep = Rep{};
    }

    static int operate(sDEObject* label, Rep& rep) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        DESubconic3Info info{};
        if (DEProcessMessage(labels::labelled(label, true, DE_ID_GOBJECT), DE_ID_GET_SUBCONIC3_INFO, &info) <
            0)
            return 0;
        if (G3_FAILS(mk != 0) || G3_FAILS(rep.anchorPoint != 0 && rep.anchorParameter != 0)) return -1;
        if (!isCircleArc(info))
            return MK(mk, MKGetPointFromConicParameter3)(rep.anchorParameter, info.conic, rep.anchorPoint) > 0
                       ? 1
                       : 0;
        if (G3_FAILS(rep.arcParameter != 0)) return -1;
        if (info.vertexCount != 3) return 0;
        return MK(mk, MKGetPointFromCircleArcParameter3)(rep.arcParameter, info.conic, info.subset,
                                                         info.vertices[0], info.vertices[1], info.vertices[2],
                                                         rep.anchorPoint) > 0
                   ? 1
                   : 0;
    }

    static int anchor(sDEObject*, Rep& rep, DELabelAnchorInfo* out) {
        return labels::anchorAt(DEGetMathKernelInstance(), rep.anchorPoint, out);
    }

    // On an arc, the clamped place as a place relative to the arc.
    static int arcPlace(const MKFunctionTable* mk, Rep& rep, const DESubconic3Info& info) {
        sMKPoint3* m = MK(mk, MKCreatePoint3)();
        if (G3_FAILS(m != 0)) return -1;
        int status = MK(mk, MKGetPointFromConicParameter3)(rep.anchorParameter, info.conic, m);
        if (!G3_FAILS(status > 0))
            status = MK(mk, MKGetParameterFromCircleArcPoint3)(info.conic, info.subset, m, rep.arcParameter);
        MK(mk, MKDestroyPoint3)(m);
        return status;
    }

    // The place of the conic nearest the pick ray, kept within an arc.
    static int move(sDEObject* label, Rep& rep, DEPickList* picks) {
        MKPickRay ray{};
        sDEObject* conic = labels::labelled(label, true);
        if (!labels::pickRay(picks, ray) || conic == nullptr) return 0;
        if (DEIsA(conic, DE_ID_CONIC3) != 1 && DEIsA(conic, DE_ID_SUBCONIC3) != 1) return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        DESubconic3Info info{};
        int status = DEProcessMessage(conic, DE_ID_GET_SUBCONIC3_INFO, &info);
        if (G3_FAILS(status >= 0)) return -1;
        status = MK(mk, MKPickPointOnConic3)(info.conic, &ray, rep.anchorParameter);
        if (G3_FAILS(status >= 0)) return -1;
        int moved = status;
        if (moved > 0 && info.subset != nullptr) {
            moved = MK(mk, MKProjectParameterOnConicSubset3)(rep.anchorParameter, info.subset, info.conic);
            if (moved > 0 && isCircleArc(info)) moved = arcPlace(mk, rep, info);
        }
        if (moved <= 0) return 0;
        DEScheduleOperate(label);
        return 1;
    }

    // label_arc_anchor on a circle arc, label_anchor on any other conic.
    static int write(sDEObject* label, const MKFunctionTable* mk, Rep& rep, int element, WideString& text) {
        DESubconic3Info info{};
        const bool arc =
            DEProcessMessage(labels::labelled(label, false), DE_ID_GET_SUBCONIC3_INFO, &info) >= 0 &&
            isCircleArc(info);
        if (element == DE_ID_LABEL_ARC_ANCHOR)
            return arc && rep.arcParameter != nullptr
                       ? labels::writeText(MK(mk, MKSerializeCircleArcParameter3), rep.arcParameter, text)
                       : 0;
        return !arc && rep.anchorParameter != nullptr
                   ? labels::writeText(MK(mk, MKSerializeConicParameter3), rep.anchorParameter, text)
                   : 0;
    }
    static int read(const MKFunctionTable* mk, Rep& rep, int element, const DEWChar* text) {
        if (element == DE_ID_LABEL_ARC_ANCHOR)
            return labels::readText(MK(mk, MKParseCircleArcParameter3), rep.arcParameter, text);
        return labels::readText(MK(mk, MKParseConicParameter3), rep.anchorParameter, text);
    }
};

}  // namespace

bool register_label_of_conic3() {
    return LabelKindClass<ConicLabel>::registerClass<0>();
}

bool register_label_of_subconic3() {
    return LabelKindClass<ConicLabel>::registerClass<1>();
}

}  // namespace de
