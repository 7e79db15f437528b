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

// Supplies the plane-specific parts of a value object whose single kernel handle is created,
// copied, serialized and destroyed through the slots named in its base. Messages enter at handle,
// which tries the shared CarrierMessages first and then answers the distance and barycenter
// messages itself. The other static methods are the plane's share of drawing, transforming,
// inverting and describing.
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
        // An undefined plane draws nothing, and that counts as success.
        if (!isDefined(object)) return 0;
        // A local copy is passed by address, so the caller's device stays as it was.
        MKGraphicDevice device = dev.mkDevice;
        return renderCarrier<sMKPlaneSubset3, sMKPlane3, MK_SLOT_MKCreatePlaneSubset3,
                             MK_SLOT_MKDestroyPlaneSubset3, MK_SLOT_MKClipPlaneSubset3,
                             MK_SLOT_MKDiscretizeGraphicPlane3>(mk, rep.handle, dev.surfaceClippingTransfo,
                                                                &device);
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        // Both handles must exist: the image is written into the destination's handle, and the
        // source is only read.
        if (G3_FAILS(source.handle != 0 && destination.handle != 0)) return -1;
        return MK(mk, MKGetPlaneImage3)(transfo, source.handle, destination.handle);
    }

    // A free plane proportional to z = 0 has the origin as barycenter.
    static bool hasBarycenter(sDEObject* object, Rep& rep) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        // A plane governed by a relation is refused even when it coincides with z = 0.
        if (mk == nullptr || DEGetControllingRelation(object) != nullptr || !isDefined(object)) return false;
        double p[4];
        if (MK(mk, MKGetPlaneDoubleCoordinates3)(rep.handle, p) < 0) return false;
        // 2^-40 is about 9.1e-13, taken relative to the length of the coordinate vector.
        const double tiny = std::ldexp(1.0, -40);
        // Plane coordinates are fixed only up to a factor, so they are compared after division by
        // their length. (0, 0, 5, 0) passes just like (0, 0, 1, 0), while (0, 0, 1, 1) fails
        // because its last ratio is about 0.71.
        const double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2] + p[3] * p[3]);
        // The test for n > 0 comes first to keep a zero vector from being divided. p[2] needs no
        // test, since it must carry the length once the other three are tiny.
        return n > 0.0 && std::fabs(p[0]) / n < tiny && std::fabs(p[1]) / n < tiny &&
               std::fabs(p[3]) / n < tiny;
    }

    // The carrier messages.
    static constexpr int kCoordinateCount = 4;
    static constexpr const DEWChar* kUndefinedEquationKey = u"undef_plane_eqn_string";
    static constexpr int kSubsetInfoMessage = DE_ID_GET_SUBPLANE3_INFO;
    static constexpr int kInversionTarget = DE_ID_QUADRIC3;
    using SubsetInfo = DESubplane3Info;

    static bool getCoordinates(const MKFunctionTable* mk, Rep& rep, double* c) {
        return MK(mk, MKGetPlaneDoubleCoordinates3)(rep.handle, c) >= 0;
    }
    static void appendEquation(std::u16string& text, const double* c, int precision, bool approximate,
                               DEWChar separator) {
        appendPlaneEquationText(c, text, precision, approximate, separator);
    }
    // Clears the info, then lends the plane's own handle. No copy is made, so the receiver must
    // not destroy it or use it after the plane is gone.
    static void describeWhole(Rep& rep, DESubplane3Info& info) {
        info = DESubplane3Info{};
        info.plane = rep.handle;
        info.type = DE_SUBPLANE3_GENERAL;
    }
    // The image of a plane by an inversion is a sphere, or the plane itself
    // for a plane through the centre.
    static int invert(const MKFunctionTable* mk, Rep& rep, DEApplyInversion3Info* ai) {
        DEQuadric3Info quadric{};
        // The result is written into the handle the destination already owns, so that must be
        // fetched before the kernel call.
        if (DEProcessMessage(ai->destination, DE_ID_GET_QUADRIC3_INFO, &quadric) < 0 ||
            G3_FAILS(quadric.quadric != 0 && rep.handle != 0))
            return -1;
        if (MK(mk, MKGetPlaneImageByInversion3)(ai->center, ai->factor, rep.handle, quadric.quadric) < 0)
            return -1;
        // Comes last because the type can be told only once the image has been written to the
        // quadric.
        return storeSphereImageType(mk, ai->destination, quadric);
    }
    static int createImplicitObjects(sDEObject* object, DECreateImplicitObjects* cio) {
        return implicit::forPlane(object, cio);
    }

    // The return value says whether the message was handled, and answer carries the result. A
    // handled message may therefore still answer 0 or -1.
    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        // The shared carrier messages win: a message answered there does not reach the switch.
        if (CarrierMessages<Plane3Kind>::handle(object, rep, message, argument, answer)) return true;
        switch (message) {
            case DE_ID_COMPUTE_DISTANCE3:
                // Handled but refused: returning true with -1 stops the message from counting as
                // unknown.
                answer = -1;
                return true;
            case DE_ID_QUERY_DISTANCE3_SOURCE:
                answer = 1;
                return true;
            case DE_ID_QUERY_GET_BARYCENTER:
                answer = hasBarycenter(object, *rep) ? 1 : 0;
                return true;
            case DE_ID_GET_BARYCENTER: {
                // The condition is tested again, since this message can arrive without the query
                // before it.
                if (!hasBarycenter(object, *rep)) {
                    answer = 0;
                    return true;
                }
                auto* point = static_cast<sDEObject*>(argument);
                sMKPoint3* target = nullptr;
                const MKFunctionTable* mk = DEGetMathKernelInstance();
                // Homogeneous coordinates: the last 1 makes this the finite point (0, 0, 0).
                const double origin[4] = {0, 0, 0, 1};
                // The type check guards the handle request, and that request must fill target
                // before the kernel writes to it. Any step that fails gives -1.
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
