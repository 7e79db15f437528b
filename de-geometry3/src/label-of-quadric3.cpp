// label_of_quadric3: the label of a quadric, kept at a parameter on its
// surface.
#include "Geometry3Classes.h"
#include "LabelKind.h"

namespace de {

namespace {

// Keeps a quadric's label at a surface parameter and derives the 3D anchor point from it. A pick
// in move writes a new parameter and schedules the label, operate turns the parameter into a point
// on the current quadric, and anchor hands out that point. Only the parameter goes to and from
// text, so the point must be computed again after a read.
struct QuadricLabel {
    static constexpr std::array<int, 1> kClassIds{DE_ID_LABEL_OF_QUADRIC3};
    struct Rep {
        sMKQuadricParameter3* anchorParameter;
        sMKPoint3* anchorPoint;
    };
    static constexpr std::array<int, 1> kElements{DE_ID_LABEL_ANCHOR};

    // The point is made first, and the parameter only if that succeeded; false means at least one
    // of the two is missing.
    static bool create(const MKFunctionTable* mk, Rep& rep) {
        return labels::make(MK(mk, MKCreatePoint3), rep.anchorPoint) &&
               labels::make(MK(mk, MKCreateQuadricParameter3), rep.anchorParameter);
    }
    // Resetting rep leaves no pointer to the released kernel objects behind.
    static void destroy(const MKFunctionTable* mk, Rep& rep) {
        labels::release(MK(mk, MKDestroyPoint3), rep.anchorPoint);
        labels::release(MK(mk, MKDestroyQuadricParameter3), rep.anchorParameter);
        rep = Rep{};
    }

    static int operate(sDEObject* label, Rep& rep) {
        DEQuadric3Info info{};
        // Only a negative status stops here; the kernel call below decides whether the parameter
        // gives a point.
        if (DEProcessMessage(labels::labelled(label, true), DE_ID_GET_QUADRIC3_INFO, &info) < 0) return 0;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        return MK(mk, MKGetPointFromQuadricParameter3)(rep.anchorParameter, info.quadric, rep.anchorPoint) > 0
                   ? 1
                   : 0;
    }

    static int anchor(sDEObject*, Rep& rep, DELabelAnchorInfo* out) {
        return labels::anchorAt(DEGetMathKernelInstance(), rep.anchorPoint, out);
    }

    // The place of the surface the pick ray meets.
    static int move(sDEObject* label, Rep& rep, DEPickList* picks) {
        MKPickRay ray{};
        DEQuadric3Info info{};
        // The ray comes first, so without one the quadric is not even asked for its info.
        if (!labels::pickRay(picks, ray) || DEProcessMessage(labels::labelled(label, true, DE_ID_GOBJECT),
                                                             DE_ID_GET_QUADRIC3_INFO, &info) < 0)
            return 0;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        // The pick writes straight into the stored parameter. The anchor point is still the old
        // one at this moment, which is why the label is scheduled afterwards; a pick that misses
        // schedules nothing.
        if (MK(mk, MKPickPointOnQuadric3)(info.quadric, &ray, rep.anchorParameter) <= 0) return 0;
        DEScheduleOperate(label);
        return 1;
    }

    static int write(sDEObject*, const MKFunctionTable* mk, Rep& rep, int, WideString& text) {
        return labels::writeText(MK(mk, MKSerializeQuadricParameter3), rep.anchorParameter, text);
    }
    static int read(const MKFunctionTable* mk, Rep& rep, int, const DEWChar* text) {
        return labels::readText(MK(mk, MKParseQuadricParameter3), rep.anchorParameter, text);
    }
};

}  // namespace

bool register_label_of_quadric3() {
    return LabelKindClass<QuadricLabel>::registerClass<0>();
}

}  // namespace de
