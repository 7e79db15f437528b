// point3: the value object of a point in space.
#include <ovxbase/DEAnimationData.h>
#include <ovxbase/DEGraphicObject.h>
#include <ovxbase/DEValues.h>
#include <ovxbase/NumberText.h>
#include <ovxde/DEValueText.h>

#include <cmath>
#include <string>
#include <vector>

#include "BaseServices.h"
#include "Geometry3Classes.h"
#include "GeometryMath.h"
#include "GraphicCommands.h"
#include "ValueKind.h"

namespace de {

namespace {

constexpr double kCoordinateBound = 1000.0;

struct Point3Kind
    : SingleHandleValue<sMKPoint3, MK_SLOT_MKCreatePoint3, MK_SLOT_MKDestroyPoint3, MK_SLOT_MKCopyPoint3,
                        MK_SLOT_MKSerializePoint3, MK_SLOT_MKParsePoint3> {
    static constexpr int kClassId = DE_ID_POINT3;
    static constexpr unsigned kMask = 0x9007;
    static constexpr int kDimension = 1;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_POINT3;
    static constexpr const DEWChar* kCoordinatesFacet = u"coords";

    using Class = ValueKindClass<Point3Kind>;

    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        // Points are drawn only by devices that accept them, defined or not.
        if ((dev.mkDevice.acceptedKinds & MK_GRAPHIC_ACCEPT_POINTS) == 0 || dev.mkDevice.callback == nullptr)
            return 0;
        if (!isDefined(object)) return 0;
        double p[4];
        if (MK(mk, MKGetPointDoubleCoordinates3)(rep.handle, p) < 0) return -1;
        sendBegin(dev.mkDevice, MK_PRIMITIVE_POINTS);
        sendVertex(dev.mkDevice, p);
        sendEnd(dev.mkDevice);
        return 0;
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        if (G3_FAILS(source.handle != 0 && destination.handle != 0)) return -1;
        return MKX(mk, MKGetPointImage3)(transfo, source.handle, destination.handle);
    }

    // The affine coordinates: false when undefined or at infinity.
    static bool affine(sDEObject* object, Rep& rep, double xyz[3]) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (mk == nullptr || !isDefined(object)) return false;
        double p[4];
        if (MK(mk, MKGetPointDoubleCoordinates3)(rep.handle, p) < 0 || !dehomogenize(p)) return false;
        for (int i = 0; i < 3; ++i) xyz[i] = p[i];
        return true;
    }

    static int settableTarget(sDEObject* object) {
        sDEObject* relation = DEGetControllingRelation(object);
        return relation != nullptr
                   ? DEProcessMessage(relation, DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET, nullptr)
                   : 0;
    }

    static int doesBelongTo(sDEObject* object, Rep& rep, sDEObject* carrier) {
        if (sDEObject* relation = DEGetControllingRelation(object)) {
            const int answer = DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, carrier);
            if (answer != 0) return answer;
            DEDoesOutputBelongToInfo info{object, carrier};
            return DEProcessMessage(relation, DE_ID_DOES_OUTPUT_BELONG_TO, &info);
        }
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(mk != 0)) return -1;
        const int carrierClass = DEGetClass(carrier);
        int s = 0;
        if (carrierClass == DE_ID_PLANE3) {
            DESubplane3Info info{};
            if (DEProcessMessage(carrier, DE_ID_GET_SUBPLANE3_INFO, &info) < 0) return -1;
            s = MK(mk, MKIsPointOnPlane3)(rep.handle, info.plane);
        } else if (carrierClass == DE_ID_LINE3) {
            DESubline3Info info{};
            if (DEProcessMessage(carrier, DE_ID_GET_SUBLINE3_INFO, &info) < 0) return -1;
            s = MK(mk, MKIsPointOnLine3)(rep.handle, info.line);
        } else if (carrierClass == DE_ID_POINT3) {
            sMKPoint3* other = nullptr;
            if (DEProcessMessage(carrier, DE_ID_GET_MK_HANDLE, &other) < 0 || other == nullptr) return -1;
            return MK(mk, MKArePointsEqual3)(rep.handle, other) == 1 ? 1 : 0;
        } else {
            return 0;
        }
        return s == 1 ? 1 : s == 0 ? 0 : -1;
    }

    static int computeDistance(sDEObject* object, Rep& rep, DEComputeDistance3Info* acd) {
        if (G3_FAILS(acd != 0)) return -1;
        if (acd->other == nullptr || acd->anchor0 == nullptr || acd->anchor1 == nullptr ||
            acd->distance == nullptr)
            return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        sMKPoint3* self = getPointHandle(object);
        if (mk == nullptr || self == nullptr || MK(mk, MKCopyPoint3)(self, acd->anchor0) < 0) return -1;
        sDEObject* other = acd->other;
        if (DEIsA(other, DE_ID_POINT3) == 1) {
            sMKPoint3* p = getPointHandle(other);
            if (p == nullptr || MK(mk, MKCopyPoint3)(p, acd->anchor1) < 0) return -1;
            return MK(mk, MKGetDistanceBetweenTwoPoints3)(self, p, acd->distance);
        }
        DESubline3Info line{};
        if (getSubline3Info(&line, other))
            return MK(mk, MKGetDistanceBetweenPointAndLine3)(self, line.line, line.subset, acd->anchor1,
                                                             acd->distance);
        DESubplane3Info plane{};
        if (getSubplane3Info(&plane, other))
            return MK(mk, MKGetDistanceBetweenPointAndPlane3)(self, plane.plane, plane.subset, acd->anchor1,
                                                              acd->distance);
        return -1;
    }

    static int dilationFactor(Rep& rep, DEGetDilationFactorInfo* gdf) {
        if (G3_FAILS(gdf != 0)) return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(mk != 0) || gdf->factor == nullptr) return -1;
        sMKPoint3* other = nullptr;
        sMKPoint3* center = nullptr;
        if (DEProcessMessage(gdf->other, DE_ID_GET_MK_HANDLE, &other) != 1 ||
            DEProcessMessage(gdf->center, DE_ID_GET_MK_HANDLE, &center) != 1)
            return -1;
        sMKReal* d = MK(mk, MKCreateReal)();
        if (G3_FAILS(d != 0)) return -1;
        int answer = -1;
        double d1 = 0.0, d2 = 0.0;
        if (MK(mk, MKGetDistanceBetweenTwoPoints3)(center, rep.handle, d) >= 0) {
            if (MK(mk, MKIsRealZero)(d) == 1) {
                answer = 0;
            } else if (MK(mk, MKGetRealDoubleValue)(d, &d1) >= 0 &&
                       MK(mk, MKGetDistanceBetweenTwoPoints3)(center, other, d) >= 0) {
                if (MK(mk, MKIsRealZero)(d) == 1)
                    answer = 0;
                else if (MK(mk, MKGetRealDoubleValue)(d, &d2) >= 0)
                    answer = MK(mk, MKSetRealDoubleValue)(d1 / d2, gdf->factor) >= 0 ? 1 : -1;
            }
        }
        MK(mk, MKDestroyReal)(d);
        return answer;
    }

    static int coordinatesText(sDEObject* object, Rep& rep, DEGetTextFacetInfo* gtf) {
        std::u16string text;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        double p[4];
        if (isDefined(object) && mk != nullptr && MK(mk, MKGetPointDoubleCoordinates3)(rep.handle, p) >= 0) {
            const int precision = gtf->precision < kMaxNumberPrecision ? gtf->precision : kMaxNumberPrecision;
            text = u"<rxmex>(";
            appendPointCoordinatesText(text, getCoordinatesSeparator(object), p, precision,
                                       gtf->allowApproximation, getDecimalSeparator(object),
                                       settableTarget(object) == 1);
            text += u")</rxmex>";
            appendInputVarNameText(text, object);
        } else {
            g3::appendStringValue(object, u"undef_point_eqn_string", text);
        }
        writeToOutStream(gtf->out, text.c_str());
        return 1;
    }

    // The index of the facet "x", "y" or "z"; -1 for any other.
    static int axisOf(const DEWChar* facet) {
        if (facet == nullptr || facet[0] == 0 || facet[1] != 0) return -1;
        return facet[0] == u'x' ? 0 : facet[0] == u'y' ? 1 : facet[0] == u'z' ? 2 : -1;
    }

    // "√(" becomes "sqrt(" and "√n" becomes "sqrt(n)".
    static bool rewriteRoots(std::u16string& text) {
        for (std::size_t at = text.find(u'\u221A'); at != std::u16string::npos; at = text.find(u'\u221A')) {
            if (at + 1 < text.size() && text[at + 1] == u'(') {
                text.replace(at, 1, u"sqrt");
                continue;
            }
            const DEWChar* start = text.c_str() + at + 1;
            const DEWChar* end = nullptr;
            int value = 0;
            if (DEParseInt(start, &end, &value) != 1 || end == nullptr) return false;
            text.insert(at + 1 + static_cast<std::size_t>(end - start), u")");
            text.replace(at, 1, u"sqrt(");
        }
        return true;
    }

    static int setCoordinateText(sDEObject* object, Rep& rep, DESetTextFacetInfo* stf) {
        const int axis = axisOf(stf->facet);
        if (axis < 0 || stf->text == nullptr || !isDefined(object) || settableTarget(object) != 1) return 0;
        std::u16string text = stf->text;
        if (!rewriteRoots(text)) return 0;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (mk == nullptr) return 0;
        sMKReal* real = MK(mk, MKCreateReal)();
        if (G3_FAILS(real != 0)) return 0;
        double value = 0.0;
        const bool evaluated = g3::evaluateExpressionToReal(text.c_str(), real) == 1 &&
                               MK(mk, MKGetRealDoubleValue)(real, &value) >= 0;
        MK(mk, MKDestroyReal)(real);
        double xyz[3];
        if (!evaluated || !std::isfinite(value) || !affine(object, rep, xyz)) return 0;
        xyz[axis] = value;
        int accepted = 0;
        for (int i = 0; i < 3; ++i) accepted += xyz[i] >= -kCoordinateBound && xyz[i] <= kCoordinateBound;
        if (accepted != 3) return 0;
        return DEProcessMessage(object, DE_ID_SET_AFFINE_DOUBLE_COORDINATES, xyz) == 1 ? 1 : 0;
    }

    static int realFacet(sDEObject* object, Rep& rep, DEGetRealFacetInfo* grf) {
        grf->state = 2;
        double xyz[3];
        if (!affine(object, rep, xyz)) return 1;
        grf->state = 0;
        const int axis = axisOf(grf->facet);
        if (axis < 0) return 0;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(grf->value != 0) || mk == nullptr) return -1;
        return MK(mk, MKSetRealDoubleValue)(xyz[axis], grf->value) >= 0 ? 1 : -1;
    }

    // A point moving along a segment or a circle while the document animates.
    static bool animatable(sDEObject* object) {
        sDEObject* relation = DEGetControllingRelation(object);
        if (DEIsA(relation, DE_ID_FREE_POINT_ON_LINE3) == 1) {
            DESubline3Info info{};
            sDEObject* line = g3::lookupAttributeElement(relation, DE_ID_IN_LINE, 0, 0, 0);
            return line != nullptr && DEProcessMessage(line, DE_ID_GET_SUBLINE3_INFO, &info) > 0 &&
                   info.type == DE_SUBLINE3_SEGMENT;
        }
        if (DEIsA(relation, DE_ID_FREE_POINT_ON_CONIC3) == 1) {
            DESubconic3Info info{};
            sDEObject* conic = g3::lookupAttributeElement(relation, DE_ID_IN_CONIC, 0, 0, 0);
            return conic != nullptr && DEProcessMessage(conic, DE_ID_GET_SUBCONIC3_INFO, &info) > 0 &&
                   (info.conicType == 7 || info.conicType == 1 || info.arcType == 1);
        }
        return false;
    }

    // The first animation_data member and its record; null without one.
    static sDEObject* animationData(sDEObject* object, DEAnimationDataInfo& ad) {
        std::vector<sDEObject*> members;
        DEObjectEnumerator list{&appendObjectToList, &members};
        DEGetMembersMatchingClass(object, DE_ID_ANIMATION_DATA, &list);
        if (members.empty() || DEProcessMessage(members[0], DE_ID_GET_ANIMATION_DATA, &ad) != 1)
            return nullptr;
        if (G3_FAILS(ad.speedUnit >= 0 && ad.speedUnit < DE_ANIMATION_SPEED_UNIT_COUNT)) return nullptr;
        return members[0];
    }

    static int animate(sDEObject* object, int message) {
        DEAnimationDataInfo ad{};
        sDEObject* data = animatable(object) ? animationData(object, ad) : nullptr;
        if (data == nullptr) return 0;
        if (message == DE_ID_QUERY_ANIMATED) return ad.animated && std::fabs(ad.speed) > 1e-6 ? 1 : 0;
        if (message == DE_ID_PERFORM_ANIMATION_INIT) ad.restart = true;
        sDEObject* relation = DEGetControllingRelation(object);
        if (DEProcessMessage(relation, DE_ID_PERFORM_ANIMATION, &ad) != 1) return 0;
        DEProcessMessage(data, DE_ID_SET_ANIMATION_DATA, &ad);
        return 1;
    }

    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        switch (message) {
            case DE_ID_SUPPORT_ANIMATION:
                answer = animatable(object) ? 1 : 0;
                return true;
            case DE_ID_QUERY_ANIMATED:
            case DE_ID_PERFORM_ANIMATION:
            case DE_ID_PERFORM_ANIMATION_INIT:
                answer = animate(object, message);
                return true;
            case DE_ID_GET_TEXT_FACET: {
                auto* gtf = static_cast<DEGetTextFacetInfo*>(argument);
                if (G3_FAILS(gtf != 0)) return answerFailed(answer);
                if (!isFacet(gtf->facet, u"coords")) return false;
                answer = coordinatesText(object, *rep, gtf);
                return true;
            }
            case DE_ID_SET_TEXT_FACET: {
                auto* stf = static_cast<DESetTextFacetInfo*>(argument);
                if (G3_FAILS(stf != 0)) return answerFailed(answer);
                answer = setCoordinateText(object, *rep, stf);
                return true;
            }
            case DE_ID_GET_REAL_FACET: {
                auto* grf = static_cast<DEGetRealFacetInfo*>(argument);
                if (G3_FAILS(grf != 0)) return answerFailed(answer);
                answer = realFacet(object, *rep, grf);
                return true;
            }
            case DE_ID_GET_MK_HANDLE:
                answer = getHandle(*rep, argument);
                return true;
            case DE_ID_GET_OBJECTS_ON:
                answer = Class::base(object, message, argument);
                return true;
            case DE_ID_DOES_BELONG_TO:
                answer = doesBelongTo(object, *rep, static_cast<sDEObject*>(argument));
                return true;
            case DE_ID_GET_AFFINE_DOUBLE_COORDINATES: {
                if (G3_FAILS(argument != 0)) return answerFailed(answer);
                answer = affine(object, *rep, static_cast<double*>(argument)) ? 1 : -1;
                return true;
            }
            case DE_ID_SET_AFFINE_DOUBLE_COORDINATES: {
                sDEObject* relation = DEGetControllingRelation(object);
                answer = isDefined(object) && argument != nullptr && settableTarget(object) == 1 &&
                                 relation != nullptr && DEProcessMessage(relation, message, argument) == 1
                             ? 1
                             : -1;
                return true;
            }
            case DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET:
                answer = settableTarget(object);
                return true;
            case DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_VALUES: {
                if (G3_FAILS(argument != 0)) return answerFailed(answer);
                const double* xyz = static_cast<const double*>(argument);
                answer = 1;
                for (int i = 0; i < 3; ++i)
                    if (!(xyz[i] >= -kCoordinateBound && xyz[i] <= kCoordinateBound)) answer = 0;
                return true;
            }
            case DE_ID_CONSTRUCT_FREE_RELATION: {
                if (G3_FAILS(argument != 0)) return answerFailed(answer);
                const MKFunctionTable* mk = DEGetMathKernelInstance();
                double p[4];
                if (!isDefined(object) || mk == nullptr ||
                    MK(mk, MKGetPointDoubleCoordinates3)(rep->handle, p) < 0) {
                    answer = 0;
                    return true;
                }
                sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, nullptr, p);
                if (G3_FAILS(relation != 0)) return answerFailed(answer);
                *static_cast<sDEObject**>(argument) = relation;
                DESetAttribute(relation, DE_ID_OUT_POINT, 1, &object);
                answer = 1;
                return true;
            }
            case DE_ID_QUERY_FREE_RELATION:
                answer = 1;
                return true;
            case DE_ID_APPLY_INVERSION3: {
                auto* ai = static_cast<DEApplyInversion3Info*>(argument);
                if (G3_FAILS(ai != 0)) return answerFailed(answer);
                if (DEIsA(ai->destination, DE_ID_POINT3) != 1) {
                    answer = 0;
                    return true;
                }
                sMKPoint3* destination = nullptr;
                const MKFunctionTable* mk = DEGetMathKernelInstance();
                if (mk == nullptr ||
                    DEProcessMessage(ai->destination, DE_ID_GET_MK_HANDLE, &destination) < 0) {
                    answer = -1;
                    return true;
                }
                const int s =
                    MKX(mk, MKGetPointImageByInversion3)(ai->center, ai->factor, rep->handle, destination);
                answer = s >= 0 ? 1 : -1;
                return true;
            }
            case DE_ID_QUERY_INVERSION3_TARGET:
                answer = DE_ID_POINT3;
                return true;
            case DE_ID_COMPUTE_DISTANCE3:
                answer = computeDistance(object, *rep, static_cast<DEComputeDistance3Info*>(argument));
                return true;
            case DE_ID_QUERY_DISTANCE3_SOURCE:
                answer = 1;
                return true;
            case DE_ID_QUERY_DISTANCE3_TARGET: {
                auto* other = static_cast<sDEObject*>(argument);
                answer = DEIsA(other, DE_ID_POINT3) == 1 || DEIsA(other, DE_ID_LINE3) == 1 ||
                         DEIsA(other, DE_ID_PLANE3) == 1;
                return true;
            }
            case DE_ID_GET_BARYCENTER: {
                sMKPoint3* target = nullptr;
                const MKFunctionTable* mk = DEGetMathKernelInstance();
                auto* point = static_cast<sDEObject*>(argument);
                answer = mk != nullptr && DEIsA(point, DE_ID_POINT3) == 1 &&
                                 DEProcessMessage(point, DE_ID_GET_MK_HANDLE, &target) >= 0 &&
                                 target != nullptr && MK(mk, MKCopyPoint3)(rep->handle, target) >= 0
                             ? 1
                             : -1;
                return true;
            }
            case DE_ID_QUERY_GET_BARYCENTER:
            case DE_ID_QUERY_DEFINE_DILATION_FACTOR:
                answer = 1;
                return true;
            case DE_ID_GET_DILATION_FACTOR:
                answer = dilationFactor(*rep, static_cast<DEGetDilationFactorInfo*>(argument));
                return true;
            case DE_ID_QUERY_TRACE3_SOURCE:
                answer = DEGetControllingRelation(object) != nullptr ? 1 : 0;
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

bool register_point3() {
    return Point3Kind::Class::registerClass();
}

}  // namespace de
