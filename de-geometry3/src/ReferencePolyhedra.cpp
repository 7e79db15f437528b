// The pieces the reference-solid constructions share: homogeneous point
// differences, a solid on a plane's own position and vector, the pick of a
// position in its plane, and the mapping of a face of the kernel's solid
// onto a triangle.
#include "ReferencePolyhedra.h"

#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>
#include <string>
#include <utility>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

bool homogeneousPointDifference(const double q[4], const double p[4], double out[3]) {
    const double weight = p[3] * q[3];
    if (weight == 0.0 || std::fabs(weight) < std::ldexp(1.0, -40)) return false;
    for (int i = 0; i < 3; ++i) out[i] = (p[3] * q[i] - q[3] * p[i]) / weight;
    return true;
}

sMKPlane3* referencePlane(sDEObject* relation) {
    return getPlaneHandle(construction::input(relation, DE_ID_IN_PLANE, 0, true));
}

sMKPoint3* referenceCenter(sDEObject* relation) {
    return getPointHandle(construction::input(relation, DE_ID_IN_CENTER, 0, true));
}

int updateReferenceVector(sDEObject* relation, sMKPlaneParameter3* position, sMKVector3* vector) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr) return -1;
    sMKPlane3* plane = referencePlane(relation);
    sMKPoint3* centre = referenceCenter(relation);
    if (plane == nullptr || centre == nullptr || position == nullptr || vector == nullptr) return 0;
    auto point = construction::temporaryPoint(mk);
    return point.handle != nullptr && MK(mk, MKGetPointFromPlaneParameter3)(position, plane, point.handle) > 0 &&
                   MK(mk, MKGetVectorByTwoPoints3)(centre, point.handle, vector) > 0
               ? 1
               : 0;
}

int updateReferencePosition(sDEObject* relation, sMKVector3* vector, sMKPlaneParameter3* position) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr) return -1;
    sMKPlane3* plane = referencePlane(relation);
    sMKPoint3* centre = referenceCenter(relation);
    if (plane == nullptr || centre == nullptr || position == nullptr || vector == nullptr) return 0;
    auto point = construction::temporaryPoint(mk);
    return point.handle != nullptr && MK(mk, MKGetPointSumOfPointAndVector3)(centre, vector, point.handle) > 0 &&
                   MK(mk, MKGetParameterFromPlanePoint3)(point.handle, plane, position) > 0
               ? 1
               : 0;
}

int pickReferencePosition(const DEPickList* picks, sDEObject* relation, sMKPlaneParameter3* position) {
    MKPickRay ray{};
    if (!construction::pickRayOf(picks, ray)) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    sMKPlane3* plane = referencePlane(relation);
    if (plane == nullptr || position == nullptr) return 0;
    const int answer = MK(mk, MKPickPointOnPlane3)(plane, &ray, position);
    if (G3_FAILS(answer >= 0)) return -1;
    return construction::isHitInDepth(answer, ray) ? answer : 0;
}

namespace construction {

namespace {

Temporary<sMKNet3> temporaryNet(const MKFunctionTable* mk) {
    return {mk, MK(mk, MKCreateNet3)(), [](const MKFunctionTable* m, sMKNet3* h) { MK(m, MKDestroyNet3)(h); }};
}

Temporary<sMKTransfo3> temporaryTransfo(const MKFunctionTable* mk) {
    return {mk, MK(mk, MKCreateTransfo3)(),
            [](const MKFunctionTable* m, sMKTransfo3* h) { MK(m, MKDestroyTransfo3)(h); }};
}

int initSymbolOne(const ElementContext& c, void*) {
    *static_cast<int*>(c.field) = 1;
    return 0;
}

int parseSymbol(const ElementContext& c, const DEWChar* text) {
    int index = 0;
    if (text == nullptr || MK(c.mk, MKParseReferencePolyhedronSymbol)(&index, text, nullptr) < 0) return 0;
    *static_cast<int*>(c.field) = index;
    return 1;
}

int writeSymbol(const ElementContext& c, std::u16string& text) {
    MKTextSink sink{&appendTextCallback, &text};
    return MK(c.mk, MKSerializeReferencePolyhedronSymbol)(static_cast<const int*>(c.field), &sink) >= 0 ? 1 : -1;
}

// The symbol of a prototype of either class; -1 when it has none.
int symbolOf(sDEObject* prototype) {
    if (void* rep = DEGetRep(prototype, DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3))
        return static_cast<const ReferenceOnPlaneRep*>(rep)->symbol;
    if (void* rep = DEGetRep(prototype, DE_ID_REFERENCE_POLYNET_ON_REGULAR_POLYGON3))
        return static_cast<const ReferenceOnPolygonRep*>(rep)->symbol;
    return -1;
}

}  // namespace

const ElementCodec referenceSymbol{nullptr, nullptr, nullptr, &parseSymbol, &writeSymbol};
const ElementCodec referenceSymbolOne{&initSymbolOne, nullptr, nullptr, &parseSymbol, &writeSymbol};

void nameReferenceOutput(sDEObject* prototype, DEProcessConstructorInputInfo* pci) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    int symbol = symbolOf(prototype);
    std::u16string text;
    MKTextSink sink{&appendTextCallback, &text};
    if (mk == nullptr || symbol < 1 || MK(mk, MKSerializeReferencePolyhedronSymbol)(&symbol, &sink) < 0) return;
    pci->outputNameId = DEGetStringIndex((u"out_" + text + u"_rnet3_string").c_str(), 0);
}

ReferenceSolid::ReferenceSolid(const MKFunctionTable* table, int index)
    : mk(table), symbol(index), net(temporaryNet(table)) {
    if (net.handle != nullptr) type = MK(mk, MKGetReferencePolyhedron3)(&symbol, net.handle);
}

bool ReferenceSolid::faceSymbol(int face, int out[2]) const {
    return net.handle != nullptr && MK(mk, MKGetNetFaceSymbol)(net.handle, face, out) > 0;
}

int ReferenceSolid::faceWithSymbol(const int wanted[2]) const {
    const int faces = net.handle != nullptr ? MK(mk, MKGetNetNFaces)(net.handle) : 0;
    for (int j = 0; j < faces; ++j) {
        int s[2] = {0, 0};
        if (faceSymbol(j, s) && s[0] == wanted[0] && s[1] == wanted[1]) return j;
    }
    return -1;
}

Computed ReferenceSolid::placeFaceOn(int face, sMKPoint3* const target[3], bool invert, sDEObject* output) {
    DEPolynet3Info info{};
    if (DEProcessMessage(output, DE_ID_GET_POLYNET3_INFO, &info) < 0 || info.net == nullptr) return Computed::Undefined;
    Temporary<sMKPoint3> corners[3] = {temporaryPoint(mk), temporaryPoint(mk), temporaryPoint(mk)};
    sMKPoint3* source[3];
    for (int k = 0; k < 3; ++k) {
        source[k] = corners[k].handle;
        if (source[k] == nullptr || MK(mk, MKGetNetVertex3)(net.handle, face, k, source[k]) < 1)
            return Computed::Undefined;
    }
    // The kernel's face turns the other way round the solid: its first and
    // third corners change places unless the solid is inverted.
    if (!invert) std::swap(source[0], source[2]);
    auto transfo = temporaryTransfo(mk);
    if (transfo.handle == nullptr || MK(mk, MKGetSimilitudeByTwoTriangles3)(source, target, transfo.handle) < 1)
        return Computed::Undefined;
    const bool imaged = MK(mk, MKGetNetImage3)(transfo.handle, net.handle, info.net) >= 1;
    info.type = type;
    info.referenceSymbol = symbol;
    if (DEProcessMessage(output, DE_ID_SET_POLYNET3_INFO, &info) < 1) return Computed::Undefined;
    return definedIf(imaged);
}

}  // namespace construction

}  // namespace de
