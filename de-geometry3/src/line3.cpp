// line3: the value object of an infinite line.
#include <ovxbase/DEValues.h>
#include <ovxbase/NumberText.h>

#include <string>

#include "BaseServices.h"
#include "Geometry3Classes.h"
#include "ImplicitObjects.h"
#include "ValueKind.h"

namespace de {

namespace {

struct Line3Kind : SingleHandleValue<sMKLine3, MK_SLOT_MKCreateLine3, MK_SLOT_MKDestroyLine3,
                                     MK_SLOT_MKCopyLine3, MK_SLOT_MKSerializeLine3, MK_SLOT_MKParseLine3> {
    static constexpr int kClassId = DE_ID_LINE3;
    static constexpr unsigned kMask = 0x19038;
    static constexpr int kDimension = 2;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_LINE3;
    static constexpr const DEWChar* kCoordinatesFacet = u"eqn";

    using Class = ValueKindClass<Line3Kind>;

    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        if (!isDefined(object)) return 0;
        MKGraphicDevice device = dev.mkDevice;
        return renderCarrier<sMKLineSubset3, sMKLine3, MK_SLOT_MKCreateLineSubset3,
                             MK_SLOT_MKDestroyLineSubset3, MK_SLOT_MKClipLineSubset3,
                             MK_SLOT_MKDiscretizeGraphicLine3>(mk, rep.handle, dev.clippingTransfo, &device);
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        if (G3_FAILS(source.handle != 0 && destination.handle != 0)) return -1;
        return MKX(mk, MKGetLineImage3)(transfo, source.handle, destination.handle);
    }

    static int computeDistance(sDEObject* object, DEComputeDistance3Info* acd) {
        if (G3_FAILS(acd != 0)) return -1;
        if (acd->other == nullptr || acd->anchor0 == nullptr || acd->anchor1 == nullptr ||
            acd->distance == nullptr)
            return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        DESubline3Info self{}, other{};
        if (mk == nullptr || !getSubline3Info(&self, object) || !getSubline3Info(&other, acd->other))
            return -1;
        return MK(mk, MKGetDistanceBetweenTwoLines3)(self.line, self.subset, other.line, other.subset,
                                                     acd->anchor0, acd->anchor1, acd->distance);
    }

    // The equation text of facet "eqn".
    static int equationText(sDEObject* object, Rep& rep, DEGetTextFacetInfo* gtf) {
        std::u16string text;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        double c[6];
        if (isDefined(object) && mk != nullptr && MK(mk, MKGetLineDoubleCoordinates3)(rep.handle, c) >= 0) {
            const int precision = gtf->precision < kMaxNumberPrecision ? gtf->precision : kMaxNumberPrecision;
            text = u"<rxmex>";
            appendLineEquationText(text, c, precision, gtf->allowApproximation, getDecimalSeparator(object));
            text += u"</rxmex>";
        } else {
            g3::appendStringValue(object, u"undef_line_eqn_string", text);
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
            case DE_ID_GET_SUBLINE3_INFO: {
                auto* info = static_cast<DESubline3Info*>(argument);
                if (G3_FAILS(info != 0)) {
                    answer = -1;
                    return true;
                }
                info->line = rep->handle;
                info->subset = nullptr;
                info->type = DE_SUBLINE3_GENERAL;
                answer = 1;
                return true;
            }
            case DE_ID_APPLY_INVERSION3: {
                auto* ai = static_cast<DEApplyInversion3Info*>(argument);
                if (G3_FAILS(ai != 0)) {
                    answer = -1;
                    return true;
                }
                if (DEIsA(ai->destination, DE_ID_CONIC3) != 1) {
                    answer = 0;
                    return true;
                }
                DEConic3Info conic{};
                const MKFunctionTable* mk = DEGetMathKernelInstance();
                if (mk == nullptr || DEProcessMessage(ai->destination, DE_ID_GET_CONIC3_INFO, &conic) < 0 ||
                    G3_FAILS(conic.conic != 0 && rep->handle != 0)) {
                    answer = -1;
                    return true;
                }
                if (MKX(mk, MKGetLineImageByInversion3)(ai->center, ai->factor, rep->handle, conic.conic) !=
                        1 ||
                    MKX(mk, MKGetPlaneOfConic3)(conic.conic, conic.plane) < 0) {
                    answer = -1;
                    return true;
                }
                conic.type = 7;
                answer = DEProcessMessage(ai->destination, DE_ID_SET_CONIC3_INFO, &conic) > 0 ? 1 : -1;
                return true;
            }
            case DE_ID_CREATE_IMPLICIT_OBJECTS: {
                const int made = implicit::forLine(object, static_cast<DECreateImplicitObjects*>(argument));
                if (made == -100) return false;
                answer = made;
                return true;
            }
            case DE_ID_QUERY_INVERSION3_TARGET:
                answer = DE_ID_CONIC3;
                return true;
            case DE_ID_COMPUTE_DISTANCE3:
                answer = computeDistance(object, static_cast<DEComputeDistance3Info*>(argument));
                return true;
            case DE_ID_QUERY_DISTANCE3_SOURCE:
                answer = 1;
                return true;
            case DE_ID_QUERY_DISTANCE3_TARGET:
                answer = DEIsA(static_cast<sDEObject*>(argument), DE_ID_LINE3) == 1;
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

bool register_line3() {
    return Line3Kind::Class::registerClass();
}

}  // namespace de
