// plane3: the value object of an infinite plane.
#include <ovxbase/DEValues.h>
#include <ovxbase/NumberText.h>

#include <cmath>
#include <string>

#include "BaseServices.h"
#include "Geometry3Classes.h"
#include "ImplicitObjects.h"
#include "ValueKind.h"

namespace de {

namespace {

struct Plane3Kind
    : SingleHandleValue<sMKPlane3, MK_SLOT_MKCreatePlane3, MK_SLOT_MKDestroyPlane3, MK_SLOT_MKCopyPlane3,
                        MK_SLOT_MKSerializePlane3, MK_SLOT_MKParsePlane3> {
    static constexpr int kClassId = DE_ID_PLANE3;
    static constexpr unsigned kMask = 0x293B8;
    static constexpr int kDimension = 3;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_PLANE3;
    static constexpr const DEWChar* kCoordinatesFacet = u"eqn";

    using Class = ValueKindClass<Plane3Kind>;

    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        if (!isDefined(object)) return 0;
        MKGraphicDevice device = dev.mkDevice;
        return renderCarrier<sMKPlaneSubset3, sMKPlane3, MK_SLOT_MKCreatePlaneSubset3,
                             MK_SLOT_MKDestroyPlaneSubset3, MK_SLOT_MKClipPlaneSubset3,
                             MK_SLOT_MKDiscretizeGraphicPlane3>(mk, rep.handle, dev.surfaceClippingTransfo,
                                                                &device);
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        if (G3_FAILS(source.handle != 0 && destination.handle != 0)) return -1;
        return MKX(mk, MKGetPlaneImage3)(transfo, source.handle, destination.handle);
    }

    // A free plane proportional to z = 0 has the origin as barycenter.
    static bool hasBarycenter(sDEObject* object, Rep& rep) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (mk == nullptr || DEGetControllingRelation(object) != nullptr || !isDefined(object)) return false;
        double p[4];
        if (MK(mk, MKGetPlaneDoubleCoordinates3)(rep.handle, p) < 0) return false;
        const double tiny = std::ldexp(1.0, -40);
        const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
        return n > 0.0 && std::fabs(p[0]) / n < tiny && std::fabs(p[1]) / n < tiny &&
               std::fabs(p[3]) / n < tiny;
    }

    // The equation text of facet "eqn".
    static int equationText(sDEObject* object, Rep& rep, DEGetTextFacetInfo* gtf) {
        std::u16string text;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        double c[4];
        if (isDefined(object) && mk != nullptr && MK(mk, MKGetPlaneDoubleCoordinates3)(rep.handle, c) >= 0) {
            const int precision = gtf->precision < kMaxNumberPrecision ? gtf->precision : kMaxNumberPrecision;
            text = u"<rxmex>";
            appendPlaneEquationText(c, text, precision, gtf->allowApproximation, getDecimalSeparator(object));
            text += u"</rxmex>";
        } else {
            g3::appendStringValue(object, u"undef_plane_eqn_string", text);
        }
        writeToOutStream(gtf->out, text.c_str());
        return 1;
    }

    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        switch (message) {
            case DE_ID_GET_TEXT_FACET: {
                auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
                if (G3_FAILS(gtf != 0)) {
                    answer = -1;
                    return true;
                }
                if (gtf->facet == nullptr || std::u16string(gtf->facet) != u"eqn") return false;
                answer = equationText(object, *rep, gtf);
                return true;
            }
            case DE_ID_GET_MK_HANDLE:
                answer = getHandle(*rep, argument);
                return true;
            case DE_ID_GET_SUBPLANE3_INFO: {
                auto* info = static_cast<DESubplane3Info*>(argument);
                if (G3_FAILS(info != 0)) {
                    answer = -1;
                    return true;
                }
                *info = DESubplane3Info{};
                info->plane = rep->handle;
                info->type = DE_SUBPLANE3_GENERAL;
                answer = 1;
                return true;
            }
            case DE_ID_APPLY_INVERSION3: {
                auto* ai = static_cast<DEApplyInversion3Info*>(argument);
                if (G3_FAILS(ai != 0)) {
                    answer = -1;
                    return true;
                }
                if (DEIsA(ai->destination, DE_ID_QUADRIC3) != 1) {
                    answer = 0;
                    return true;
                }
                DEQuadric3Info quadric{};
                const MKFunctionTable* mk = DEGetMathKernelInstance();
                if (mk == nullptr ||
                    DEProcessMessage(ai->destination, DE_ID_GET_QUADRIC3_INFO, &quadric) < 0 ||
                    G3_FAILS(quadric.quadric != 0 && rep->handle != 0)) {
                    answer = -1;
                    return true;
                }
                if (MKX(mk, MKGetPlaneImageByInversion3)(ai->center, ai->factor, rep->handle,
                                                         quadric.quadric) < 0) {
                    answer = -1;
                    return true;
                }
                quadric.type = 4;
                answer = DEProcessMessage(ai->destination, DE_ID_SET_QUADRIC3_INFO, &quadric) >= 0 ? 1 : -1;
                return true;
            }
            case DE_ID_CREATE_IMPLICIT_OBJECTS: {
                const int made = implicit::forPlane(object, static_cast<DECreateImplicitObjects*>(argument));
                if (made == -100) return false;
                answer = made;
                return true;
            }
            case DE_ID_QUERY_INVERSION3_TARGET:
                answer = DE_ID_QUADRIC3;
                return true;
            case DE_ID_COMPUTE_DISTANCE3:
                answer = -1;
                return true;
            case DE_ID_QUERY_DISTANCE3_SOURCE:
                answer = 1;
                return true;
            case DE_ID_QUERY_GET_BARYCENTER:
                answer = hasBarycenter(object, *rep) ? 1 : 0;
                return true;
            case DE_ID_GET_BARYCENTER: {
                if (!hasBarycenter(object, *rep)) {
                    answer = 0;
                    return true;
                }
                auto* point = static_cast<sDEObject*>(argument);
                sMKPoint3* target = nullptr;
                const MKFunctionTable* mk = DEGetMathKernelInstance();
                const double origin[4] = {0, 0, 0, 1};
                answer = DEIsA(point, DE_ID_POINT3) == 1 &&
                                 DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &target) == 1 &&
                                 MK(mk, MKSetPointDoubleCoordinates3)(origin, target) >= 0
                             ? 1
                             : -1;
                return true;
            }
            default:
                return false;
        }
    }
};

}  // namespace

bool register_plane3() {
    return Plane3Kind::Class::registerClass();
}

}  // namespace de
