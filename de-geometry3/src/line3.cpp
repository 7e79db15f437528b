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

// Supplies the shared value-object templates with what they need to know about an infinite line:
// the kernel slots, the constants and the static hooks for drawing, transforming, describing and
// inverting it. The hooks read the line through the handle in Rep, and applyTransfo and invert
// write their result into a handle that belongs to another object. A message reaching handle is
// offered to the carrier code first, then to the distance helper, and last to the switch.
struct Line3Kind : SingleHandleValue<sMKLine3, MK_SLOT_MKCreateLine3, MK_SLOT_MKDestroyLine3,
                                     MK_SLOT_MKCopyLine3, MK_SLOT_MKSerializeLine3, MK_SLOT_MKParseLine3> {
    static constexpr int kClassId = DE_ID_LINE3;
    static constexpr unsigned kMask = 0x19038;
    static constexpr int kDimension = 2;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_LINE3;
    static constexpr const DEWChar* kCoordinatesFacet = u"eqn";

    using Class = ValueKindClass<Line3Kind>;

    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        // An undefined line draws nothing and answers 0, so its handle does not reach the kernel.
        if (!isDefined(object)) return 0;
        MKGraphicDevice device = dev.mkDevice;
        return renderCarrier<sMKLineSubset3, sMKLine3, MK_SLOT_MKCreateLineSubset3,
                             MK_SLOT_MKDestroyLineSubset3, MK_SLOT_MKClipLineSubset3,
                             MK_SLOT_MKDiscretizeGraphicLine3>(mk, rep.handle, dev.clippingTransfo, &device);
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        // Both handles must exist beforehand, because the image is written into the destination's
        // handle and no new one is made here.
        if (G3_FAILS(source.handle != 0 && destination.handle != 0)) return -1;
        return MK(mk, MKGetLineImage3)(transfo, source.handle, destination.handle);
    }

    // The carrier messages.
    static constexpr int kCoordinateCount = 6;
    static constexpr const DEWChar* kUndefinedEquationKey = u"undef_line_eqn_string";
    static constexpr int kSubsetInfoMessage = DE_ID_GET_SUBLINE3_INFO;
    static constexpr int kInversionTarget = DE_ID_CONIC3;
    using SubsetInfo = DESubline3Info;

    static bool getCoordinates(const MKFunctionTable* mk, Rep& rep, double* c) {
        return MK(mk, MKGetLineDoubleCoordinates3)(rep.handle, c) >= 0;
    }
    static void appendEquation(std::u16string& text, const double* c, int precision, bool approximate,
                               DEWChar separator) {
        appendLineEquationText(text, c, precision, approximate, separator);
    }
    static void describeWhole(Rep& rep, DESubline3Info& info) {
        // Lends the rep's own handle and not a copy, so the receiver must not destroy it or keep
        // it longer than the rep does.
        info.line = rep.handle;
        info.subset = nullptr;
        info.type = DE_SUBLINE3_GENERAL;
    }
    // The image of a line by an inversion is a circle, or the line itself
    // for a line through the centre.
    static int invert(const MKFunctionTable* mk, Rep& rep, DEApplyInversion3Info* ai) {
        DEConic3Info conic{};
        if (DEProcessMessage(ai->destination, DE_ID_GET_CONIC3_INFO, &conic) < 0 ||
            G3_FAILS(conic.conic != 0 && rep.handle != 0))
            return -1;
        // The kernel writes into the conic handle obtained from the destination. Only an answer of
        // exactly 1 goes on to be stored; 0 is a failure here just as a negative answer is.
        if (MK(mk, MKGetLineImageByInversion3)(ai->center, ai->factor, rep.handle, conic.conic) != 1)
            return -1;
        return storeConicInversionImage(mk, ai->destination, conic);
    }
    static int createImplicitObjects(sDEObject* object, DECreateImplicitObjects* cio) {
        return implicit::forLine(object, cio);
    }

    // True means that the message is settled and answer holds the result. The order counts: a
    // message known to both helpers is settled by the carrier code.
    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        if (CarrierMessages<Line3Kind>::handle(object, rep, message, argument, answer)) return true;
        if (answerLineLikeDistance(object, message, argument, answer)) return true;
        switch (message) {
            case DE_ID_QUERY_TRACE3_SOURCE:
                return answerTraceSource(object, answer);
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
