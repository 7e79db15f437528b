// Exported functions of net folding contexts.
#include <ovxmk/MKNets.h>

#include "algebra/TupleText.h"
#include "library/Object.h"
#include "nets/FoldingContext.h"
#include "nets/Net.h"
#include "reals/NumberText.h"

using namespace mk;
using mk::Nets::FoldingContext;
using mk::Nets::Net;

// Wraps folding contexts and their use on nets as plain functions over handles. A context is
// created, filled from a face of a net or from text, adjusted by factors, angles or a root
// placement, and finally applied to a net. Changing a context moves nothing in the net; only
// MKOperateNetFoldingContext3 does. The functions that read or change a context turn handles into
// objects through checked, inside guarded. Their own results are 1 when done, 0 for a face or net
// that does not fit, and -1 for a null argument or an empty context.
MK_API sMKNetFoldingContext3* MKCreateNetFoldingContext3() {
    return created<sMKNetFoldingContext3, FoldingContext>();
}

MK_API int MKDestroyNetFoldingContext3(sMKNetFoldingContext3* context) {
    return destroyValue<FoldingContext>(context);
}

MK_API int MKCopyNetFoldingContext3(sMKNetFoldingContext3* source, sMKNetFoldingContext3* destination) {
    return copyValue<FoldingContext>(source, destination);
}

MK_API int MKSerializeNetFoldingContext3(sMKNetFoldingContext3* context, MKTextSink* sink) {
    return guarded([&] {
        const FoldingContext& c = checked<FoldingContext>(context);
        return serializeValueText(sink, [&](WideTextWriter& out) { c.write(out); });
    });
}

MK_API int MKParseNetFoldingContext3(sMKNetFoldingContext3* context, const DEWChar* text,
                                     const DEWChar** end) {
    return guarded([&] {
        // Set before the context is checked, so that the caller finds the start of the text there
        // if nothing gets parsed.
        if (end != nullptr) *end = text;
        FoldingContext& c = checked<FoldingContext>(context);
        return parseValueText(text, end, [&](WideTextReader& in) { return c.parse(in); });
    });
}

MK_API int MKGetNetFoldingContextFromFace3(sMKNet3* net, int face, double factor,
                                           sMKNetFoldingContext3* context) {
    return guarded([&] {
        Net& n = checked<Net>(net);
        FoldingContext& c = checked<FoldingContext>(context);
        c.buildFromFace(n, face);
        // Replaces the factors that buildFromFace has just taken from the present angles. Of the
        // net's state, the tree and the root placement remain: a factor of 0 describes the closed
        // solid, 1 the flat net.
        c.setFactor(factor);
        return 1;
    });
}

MK_API int MKUpdateNetFoldingContextGlobal3(sMKNet3* net, double factor, sMKNetFoldingContext3* context) {
    return guarded([&] {
        // The net is checked as a handle but not read; the factor goes to every hinge of the
        // context.
        checked<Net>(net);
        checked<FoldingContext>(context).setFactor(factor);
        return 1;
    });
}

MK_API int MKUpdateNetFoldingContextEdge3(sMKNet3* net, MKNetFoldingEdgeInfo* info,
                                          sMKNetFoldingContext3* context) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        FoldingContext& c = checked<FoldingContext>(context);
        if (info == nullptr) return -1;
        // The partner fields must name the parent side of the hinge, as setEdgeAngle compares them
        // with the parent face and edge. The result is 1 even when no hinge matches.
        c.setEdgeAngle(n, info->partnerFace, info->partnerEdge, info->currentAngle);
        return 1;
    });
}

MK_API int MKSetNetFoldingContextMappingFromFaceMapping3(sMKNet3* net, int face,
                                                         sMKNetFoldingContext3* context) {
    return guarded([&] {
        const Net& n = checked<Net>(net);
        FoldingContext& c = checked<FoldingContext>(context);
        const Nets::Face* f = n.face(face);
        if (f == nullptr) return 0;
        // Copies the whole placement but leaves the hinges as they are, so the tree may be rooted
        // at a different face.
        c.placement = f->placement;
        return 1;
    });
}

MK_API int MKSetNetFoldingContextMappingToIdentity3(sMKNetFoldingContext3* context) {
    return guarded([&] {
        checked<FoldingContext>(context).placement.setIdentity();
        return 1;
    });
}

MK_API int MKGetNetFoldingContextFirstFixedFace3(sMKNetFoldingContext3* context, double* factor) {
    return guarded([&] {
        const FoldingContext& c = checked<FoldingContext>(context);
        // The answer for an empty context is -1 in both the result and the factor, which is
        // optional.
        if (c.hinges.empty()) {
            if (factor != nullptr) *factor = -1.0;
            return -1;
        }
        if (factor != nullptr) *factor = c.hinges.front().factor;
        // The parent of the first hinge is the root that apply places first. A negative index, as
        // a parsed text may hold, is reported as -1 too.
        return c.hinges.front().parentFace < 0 ? -1 : c.hinges.front().parentFace;
    });
}

MK_API int MKGetNetFoldingContextDoubleTranslation3(sMKNetFoldingContext3* context, double* translation) {
    return guarded([&] {
        const FoldingContext& c = checked<FoldingContext>(context);
        if (translation == nullptr) return -1;
        for (int k = 0; k < 3; ++k) translation[k] = c.placement.position[k];
        return 1;
    });
}

MK_API int MKSetNetFoldingContextDoubleTranslation3(const double* translation,
                                                    sMKNetFoldingContext3* context) {
    return guarded([&] {
        FoldingContext& c = checked<FoldingContext>(context);
        if (translation == nullptr) return -1;
        // Only the position changes; the rotation, the scale and the hinges stay. The array must
        // hold three values.
        for (int k = 0; k < 3; ++k) c.placement.position[k] = translation[k];
        return 1;
    });
}

MK_API int MKOperateNetFoldingContext3(sMKNetFoldingContext3* context, sMKNet3* net) {
    return guarded([&] {
        FoldingContext& c = checked<FoldingContext>(context);
        Net& n = checked<Net>(net);
        // Has to come before apply, which reads the first hinge unasked and trusts the order of
        // the rest. On 0 the net has not been changed.
        if (!c.isValidFor(n)) return 0;
        c.apply(n);
        return 6;
    });
}
