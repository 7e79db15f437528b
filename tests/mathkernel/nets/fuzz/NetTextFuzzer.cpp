// Reads any text as a net, a folding context and a reference-polyhedron
// symbol, then writes, measures, draws, picks, folds and cuts what was read.
// Each input byte becomes one UTF-16 unit (the grammar is ASCII) up to the
// first zero byte, in a buffer of exactly that size plus the terminator, so
// any read past the zero shows.
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKReals.h>
#include <ovxmk/MKSubsets.h>
#include <ovxmk/MKSurfaceSubsets.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "linear/Atlases.h"

namespace {

void discard(void*, const DEWChar*, int) {}

unsigned char count(void* user, const MKGraphicCommand*) {
    ++*static_cast<long*>(user);
    return 1;
}

// Face polygons and areas triangulate every face: kept to nets a fuzzing
// run gets through quickly.
constexpr int kMeasuredFaces = 64;
constexpr int kMeasuredCorners = 4096;

void exercise(sMKNet3* net, sMKNetFoldingContext3* context, sMKPoint3* const points[3], sMKReal* real) {
    MKTextSink sink{discard, nullptr};
    MKSerializeNet3(net, &sink);
    const int faces = MKGetNetNFaces(net);

    long commands = 0;
    MKGraphicDevice device{};
    device.acceptedKinds = 7;
    device.callback = count;
    device.user = &commands;
    MKDiscretizeGraphicNet3(net, &device);

    sMKPoint3* corners[2] = {points[0], points[1]};
    const int distinct = MKGetNetUniqueVertices(net, 2, corners);
    MKGetVolumeOfPolynet3(net, 0, real);
    if (faces <= kMeasuredFaces && distinct <= kMeasuredCorners) {
        MKGetAreaOfPolynet3(net, 0, real);
        sMKPlane3* plane = MKCreatePlane3();
        sMKPlaneSubset3* subset = MKCreatePlaneSubset3();
        int result = 0, kind[2];
        MKGetNetFace3(net, -1, plane, subset, &result, kind);
        MKDestroyPlaneSubset3(subset);
        MKDestroyPlane3(plane);
    }
    int out[2];
    MKGetNearestNetVertex3(net, points[2], out);
    MKGetNearestNetEdge3(net, points[0], points[2], out);
    MKGetNetVertex3(net, 0, 1, points[0]);
    MKGetNetEdgeVertices3(net, -1, 0, points[0], points[1]);
    sMKLine3* line = MKCreateLine3();
    sMKLineSubset3* segment = MKCreateLineSubset3();
    MKGetNetEdge3(net, 0, 0, line, segment);
    MKDestroyLineSubset3(segment);
    MKDestroyLine3(line);
    int symbol[2];
    MKGetNetFaceSymbol(net, 0, symbol);

    const double origin[3] = {0.3, 0.2, 10.0};
    const double down[3] = {0.0, 0.0, -1.0};
    for (int mode = 0; mode <= 5; ++mode) {
        MKPickRay ray{origin, down, 0.5, mode == 4 ? 0.0 : 1e300};
        MKPickNetElement3(net, mode, &ray, out);
        MKPickRay inside{origin, down, 0.5, 1e300};
        int element[2] = {-1, 0};
        MKPickNetFaceElement3(net, mode, &inside, element);
    }
    MKPickRay ray{origin, down, 0.5, 1e300};
    MKNetFoldingEdgeInfo info;
    if (MKPickNetFoldingEdge3(net, &ray, &info) == 1) {
        info.currentAngle = 2.0;
        MKUpdateNetFoldingContextEdge3(net, &info, context);
    }

    // Folding: the context read from the text, then one of the net's own.
    MKOperateNetFoldingContext3(context, net);
    MKSerializeNetFoldingContext3(context, &sink);
    MKGetNetFoldingContextFromFace3(net, -1, 1.0, context);
    MKOperateNetFoldingContext3(context, net);
    MKUpdateNetFoldingContextGlobal3(net, 0.5, context);
    MKOperateNetFoldingContext3(context, net);
    MKDiscretizeGraphicNet3(net, &device);

    // Cutting a copy, and the net itself refolded.
    sMKNet3* copy = MKCreateNet3();
    MKCopyNet3(net, copy);
    sMKPlane3* cutPlane = MKCreatePlane3();
    const double coefficients[4] = {0.3, 0.1, 1.0, 0.5};
    MKSetPlaneDoubleCoordinates3(coefficients, cutPlane);
    MKIntersectNetWithHalfSpace3(copy, cutPlane, points[2]);
    MKSerializeNet3(copy, &sink);
    MKDiscretizeGraphicNet3(copy, &device);
    MKGetVolumeOfPolynet3(copy, 1, real);
    MKUpdateNetFoldingContextGlobal3(net, 0.0, context);
    MKOperateNetFoldingContext3(context, net);
    MKIntersectNetWithHalfSpace3(net, cutPlane, points[2]);
    MKDestroyPlane3(cutPlane);
    MKDestroyNet3(copy);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    mk::createTopologies();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t units = 0;
    while (units < size && data[units] != 0) ++units;
    std::unique_ptr<DEWChar[]> text(new DEWChar[units + 1]);
    for (size_t i = 0; i < units; ++i) text[i] = static_cast<DEWChar>(data[i]);
    text[units] = 0;
    const DEWChar* t = text.get();
    const DEWChar* end = nullptr;

    int index = 0;
    MKParseReferencePolyhedronSymbol(&index, t, &end);
    MKTextSink sink{discard, nullptr};
    MKSerializeReferencePolyhedronSymbol(&index, &sink);

    sMKNet3* net = MKCreateNet3();
    sMKNetFoldingContext3* context = MKCreateNetFoldingContext3();
    sMKPoint3* points[3] = {MKCreatePoint3(), MKCreatePoint3(), MKCreatePoint3()};
    const double at[4] = {0.0, 0.0, 0.0, 1.0};
    MKSetPointDoubleCoordinates3(at, points[2]);
    sMKReal* real = MKCreateReal();

    MKParseNet3(net, t, &end);
    // The context text follows the net's where one was read.
    MKParseNetFoldingContext3(context, end != nullptr && end != t ? end : t, nullptr);
    exercise(net, context, points, real);

    // A reference solid under the context and the cut as well.
    if (index >= 1 && index <= 24 && MKGetReferencePolyhedron3(&index, net) > 0)
        exercise(net, context, points, real);

    MKDestroyReal(real);
    for (sMKPoint3* p : points) MKDestroyPoint3(p);
    MKDestroyNetFoldingContext3(context);
    MKDestroyNet3(net);
    return 0;
}
