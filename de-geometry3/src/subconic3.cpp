// subconic3: a part of a conic, in practice a circle arc built through
// three points: the start point, a point the arc passes through and the end
// point. The three points are its stored value; the arc is rebuilt from
// them after loading and after a transformation.
#include <ovxbase/DEValues.h>

#include <cmath>
#include <string>

#include "Geometry3Classes.h"
#include "GraphicCommands.h"
#include "ImplicitObjects.h"
#include "ValueKind.h"

namespace de {

namespace {

constexpr int kCircleArc = 1;

// The arc of the circle through the three defining points (start, through,
// end): the kernel takes the two ends first and the point passed through
// last. Above 0 when built; three collinear points, which the kernel puts on
// a double line, give no circle arc (0).
int buildArc(const MKFunctionTable* mk, sMKPoint3* const* points, sMKConic3* conic, sMKConicSubset3* subset) {
    const int built =
        MK(mk, MKGetCircleArcByThreePoints3)(points[0], points[2], points[1], nullptr, conic, subset);
    return built > 0 && MK(mk, MKGetAffineKindOfConic3)(conic) != 7 ? 0 : built;
}

bool finitePoint(const MKFunctionTable* mk, sMKPoint3* point) {
    double c[4];
    if (MK(mk, MKGetPointDoubleCoordinates3)(point, c) < 0) return false;
    for (double v : c)
        if (!std::isfinite(v)) return false;
    return true;
}

struct Subconic3Kind {
    using Rep = DESubconic3Info;
    static constexpr int kClassId = DE_ID_SUBCONIC3;
    static constexpr unsigned kMask = 0x1903F;
    static constexpr int kDimension = 2;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_SUBCONIC3;
    static constexpr const DEWChar* kCoordinatesFacet = nullptr;
    static constexpr std::array<int, 1> kValueElements{DE_ID_VALUE};

    using Class = ValueKindClass<Subconic3Kind>;

    // Bit names of allowed_subtypes, bit i for arc type i.
    static constexpr std::array<const DEWChar*, 2> kSubtypeNames{u"undefined", u"circle_arc"};
    static int subtypeOf(const Rep& rep) { return rep.arcType; }
    static const DEWChar* typeFacet(const Rep& rep) {
        return rep.arcType == kCircleArc ? u"circle_arc3" : u"subconic3";
    }

    static bool create(const MKFunctionTable* mk, Rep& rep) {
        rep.conic = MK(mk, MKCreateConic3)();
        if (G3_FAILS(rep.conic != 0)) return false;
        rep.subset = MK(mk, MKCreateConicSubset3)();
        return !G3_FAILS(rep.subset != 0);
    }
    static bool destroy(const MKFunctionTable* mk, Rep& rep) {
        bool ok = true;
        if (rep.conic != nullptr) ok = MK(mk, MKDestroyConic3)(rep.conic) >= 0 && ok;
        if (rep.subset != nullptr) ok = MK(mk, MKDestroyConicSubset3)(rep.subset) >= 0 && ok;
        rep.conic = nullptr;
        rep.subset = nullptr;
        clearVertexArray(mk, rep.vertexCount, rep.vertices);
        return ok;
    }
    // The copy keeps its own carrier type and allowed subtypes.
    static bool copy(const MKFunctionTable* mk, const Rep& source, Rep& destination) {
        if (MK(mk, MKCopyConic3)(source.conic, destination.conic) < 0 ||
            MK(mk, MKCopyConicSubset3)(source.subset, destination.subset) < 0)
            return false;
        destination.arcType = source.arcType;
        return copyVertexArray(mk, destination.vertexCount, destination.vertices, source.vertexCount,
                               source.vertices);
    }

    // The value: the three defining points one after the other.
    static bool writesValue(const Rep& rep) { return rep.vertexCount == 3; }
    static bool writeValue(const MKFunctionTable* mk, const Rep& rep, int, WideString& text) {
        for (int i = 0; i < rep.vertexCount; ++i)
            if (!appendPointValueText(mk, rep.vertices[i], text)) return false;
        return true;
    }
    static bool readValue(const MKFunctionTable* mk, Rep& rep, int, const DEWChar* text) {
        sMKPoint3* p[3] = {nullptr, nullptr, nullptr};
        bool read = true;
        for (sMKPoint3*& point : p) {
            point = MK(mk, MKCreatePoint3)();
            read = read && !G3_FAILS(point != 0);
        }
        const DEWChar* at = text;
        for (int i = 0; read && i < 3; ++i) {
            const DEWChar* end = nullptr;
            read = MK(mk, MKParsePoint3)(p[i], at, i < 2 ? &end : nullptr) >= 0 && finitePoint(mk, p[i]) &&
                   (i == 2 || end != nullptr);
            at = end;
        }
        read = read && buildArc(mk, p, rep.conic, rep.subset) > 0 &&
               copyVertexArray(mk, rep.vertexCount, rep.vertices, 3, p);
        if (read) rep.arcType = kCircleArc;
        for (sMKPoint3* point : p)
            if (point != nullptr) MK(mk, MKDestroyPoint3)(point);
        return read;
    }

    // The arc, and its two end points (not the point passed through) where
    // they are inside the view box and the device accepts points.
    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        if (!isDefined(object)) return 0;
        sMKConicSubset3* subset = MK(mk, MKCreateConicSubset3)();
        if (G3_FAILS(subset != 0)) return -1;
        MKGraphicDevice device = dev.mkDevice;
        const bool drawn = MK(mk, MKCopyConicSubset3)(rep.subset, subset) >= 0 &&
                           MK(mk, MKClipConicSubset3)(subset, rep.conic, dev.clippingTransfo) >= 0 &&
                           MK(mk, MKDiscretizeGraphicConic3)(subset, rep.conic, &device) >= 0;
        MK(mk, MKDestroyConicSubset3)(subset);
        if (!drawn) return -1;
        if (!deviceAccepts(device, MK_GRAPHIC_ACCEPT_POINTS) || rep.vertexCount != 3) return 0;
        sendBegin(device, MK_PRIMITIVE_POINTS);
        for (int i : {0, 2}) {
            const int inside = MK(mk, MKClipPoint3)(rep.vertices[i], dev.clippingTransfo);
            double p[4];
            if (inside > 0 && MK(mk, MKGetPointDoubleCoordinates3)(rep.vertices[i], p) >= 0)
                sendVertex(device, p);
        }
        sendEnd(device);
        return 0;
    }

    // The images of the carrier and of the defining points, from which the
    // arc is rebuilt.
    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        const int status = MK(mk, MKGetConicImage3)(transfo, source.conic, destination.conic);
        if (G3_FAILS(status >= 0)) return -1;
        const int status2 = MK(mk, MKCopyConicSubset3)(source.subset, destination.subset);
        if (G3_FAILS(status2 >= 0)) return -1;
        destination.arcType = source.arcType;
        if (!resizeVertexArray(mk, destination.vertexCount, destination.vertices, source.vertexCount))
            return -1;
        for (int i = 0; i < source.vertexCount; ++i)
            if (MK(mk, MKGetPointImage3)(transfo, source.vertices[i], destination.vertices[i]) < 0) return -1;
        if (source.vertexCount == 3)
            buildArc(mk, destination.vertices, destination.conic, destination.subset);
        return status;
    }

    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        if (SubtypeMessages<Subconic3Kind>::handle(rep, message, argument, answer)) return true;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        switch (message) {
            case DE_ID_GET_SUBCONIC3_INFO:
                return answerInfo(argument, *rep, answer);
            // Only the arc type and the defining points are taken.
            case DE_ID_SET_SUBCONIC3_INFO: {
                auto* info = static_cast<DESubconic3Info*>(argument);
                if (G3_FAILS(info != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                rep->arcType = info->arcType;
                answer =
                    copyVertexArray(mk, rep->vertexCount, rep->vertices, info->vertexCount, info->vertices)
                        ? 1
                        : -1;
                return true;
            }
            case DE_ID_COMPUTE_LENGTH3: {
                auto* acl = static_cast<DEComputeLength3Info*>(argument);
                if (G3_FAILS(acl != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = acl->length != nullptr && rep->arcType == kCircleArc
                             ? MK(mk, MKGetLengthOfConicArc3)(rep->conic, rep->subset, acl->length)
                             : -1;
                return true;
            }
            case DE_ID_QUERY_LENGTH3_TARGET:
                answer = rep->arcType == kCircleArc ? 1 : 0;
                return true;
            case DE_ID_GET_DILATION_FACTOR:
            case DE_ID_QUERY_DEFINE_DILATION_FACTOR:
            case DE_ID_QUERY_DISTANCE3_SOURCE:
            case DE_ID_QUERY_DISTANCE3_TARGET:
                answer = 0;
                return true;
            case DE_ID_CREATE_IMPLICIT_OBJECTS:
                return answerImplicit(
                    implicit::forSubconic(object, static_cast<DECreateImplicitObjects*>(argument)), answer);
            default:
                return false;
        }
    }
};

}  // namespace

bool register_subconic3() {
    return Subconic3Kind::Class::registerClass();
}

}  // namespace de
