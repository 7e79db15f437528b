// conic3: a conic in space (a circle, an ellipse, a parabola, a hyperbola or
// a degenerate conic) with the plane that carries it and the subtype its
// construction stored. Never free: its value is recomputed after loading.
#include <ovxbase/DEValues.h>

#include <string>

#include "Geometry3Classes.h"
#include "ImplicitObjects.h"
#include "ValueKind.h"

namespace de {

namespace {

// Defines how a conic in space is stored, copied, drawn, transformed and questioned. Conic3Kind
// supplies static functions and constants to ValueKindClass, while the state sits in a
// DEConic3Info: a kernel conic, its plane and a type number. These three describe one figure and
// have to change together. The stored type, not the kernel conic, decides whether a centre, a
// measure or an inversion is offered, and handle routes the messages to the functions that check
// it.
constexpr int kCircular = 1;
constexpr int kEllipse = 2;
constexpr int kCircle = 7;

// Types 1 and 7 both count as circles, for the centre and inversion alike; dilationFactor is
// stricter and takes 7 alone.
bool isCircle(int type) {
    return type == kCircle || type == kCircular;
}
bool isMeasured(int type) {
    return isCircle(type) || type == kEllipse;
}

struct Conic3Kind {
    using Rep = DEConic3Info;
    static constexpr int kClassId = DE_ID_CONIC3;
    static constexpr unsigned kMask = 0x19038;
    static constexpr int kDimension = 2;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_CONIC3;
    static constexpr const DEWChar* kCoordinatesFacet = nullptr;
    static constexpr std::array<int, 0> kValueElements{};

    using Class = ValueKindClass<Conic3Kind>;

    // Bit names of allowed_subtypes, bit i for type i.
    static constexpr std::array<const DEWChar*, 9> kSubtypeNames{u"undefined", u"circular",  u"ellipse",
                                                                 u"parabola",  u"hyperbola", u"two_lines",
                                                                 u"one_line",  u"circle",    u"general"};
    static int subtypeOf(const Rep& rep) { return rep.type; }
    static const DEWChar* typeFacet(const Rep& rep) {
        static const DEWChar* const kFacets[] = {u"conic3",          u"circular3",  u"ellipse3",
                                                 u"parabola3",       u"hyperbola3", u"two_lines_conic3",
                                                 u"one_line_conic3", u"circle3"};
        // The table covers types 0 to 7. Type 8, general, and any value out of range fall back to
        // the plain conic3 facet, so a new subtype with its own facet needs a table entry and a
        // wider bound.
        return rep.type >= 0 && rep.type <= kCircle ? kFacets[rep.type] : u"conic3";
    }

    // Every subtype is allowed at the start. If the plane cannot be made, rep still holds its
    // conic, which destroy can release alone because it tests each handle for null.
    static bool create(const MKFunctionTable* mk, Rep& rep) {
        rep.allowedSubtypes = ~0u;
        rep.conic = MK(mk, MKCreateConic3)();
        if (G3_FAILS(rep.conic != 0)) return false;
        rep.plane = MK(mk, MKCreatePlane3)();
        return !G3_FAILS(rep.plane != 0);
    }
    static bool destroy(const MKFunctionTable* mk, Rep& rep) {
        bool ok = true;
        if (rep.conic != nullptr) ok = MK(mk, MKDestroyConic3)(rep.conic) >= 0 && ok;
        // The kernel call stands before && ok on purpose: with the operands swapped, a failure on
        // the conic would leave the plane undestroyed.
        if (rep.plane != nullptr) ok = MK(mk, MKDestroyPlane3)(rep.plane) >= 0 && ok;
        // Cleared handles make a second call harmless.
        rep.conic = nullptr;
        rep.plane = nullptr;
        return ok;
    }
    // The copy keeps its own allowed subtypes.
    static bool copy(const MKFunctionTable* mk, const Rep& source, Rep& destination) {
        if (MK(mk, MKCopyConic3)(source.conic, destination.conic) < 0 ||
            MK(mk, MKCopyPlane3)(source.plane, destination.plane) < 0)
            return false;
        // The type is taken over only when both kernel copies have succeeded.
        destination.type = source.type;
        return true;
    }

    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        // An undefined conic draws nothing, which is not an error.
        if (!isDefined(object)) return 0;
        // dev is const, so the drawing call gets a pointer to this local copy of the device.
        MKGraphicDevice device = dev.mkDevice;
        return renderCarrier<sMKConicSubset3, sMKConic3, MK_SLOT_MKCreateConicSubset3,
                             MK_SLOT_MKDestroyConicSubset3, MK_SLOT_MKClipConicSubset3,
                             MK_SLOT_MKDiscretizeGraphicConic3>(mk, rep.conic, dev.clippingTransfo, &device);
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        const bool written = MK(mk, MKGetConicImage3)(transfo, source.conic, destination.conic) >= 0 &&
                             MK(mk, MKGetPlaneImage3)(transfo, source.plane, destination.plane) >= 0;
        if (G3_FAILS(written)) return -1;
        // The subtype is carried over, not classified again, which relies on the transformation
        // keeping the kind of conic. An inversion does not, so invert goes through
        // storeConicInversionImage instead.
        destination.type = source.type;
        return 1;
    }

    // The image of a circle by an inversion: a circle, or a line for a
    // circle through the centre, typed as the kernel classifies it.
    static int invert(const MKFunctionTable* mk, Rep& rep, DEApplyInversion3Info* ai) {
        if (G3_FAILS(ai != 0)) return -1;
        // A destination of another class is answered with 0, as not applicable; the failures
        // further down give -1.
        if (DEIsA(ai->destination, DE_ID_CONIC3) != 1) return 0;
        DEConic3Info image{};
        if (DEProcessMessage(ai->destination, DE_ID_GET_CONIC3_INFO, &image) < 0) return -1;
        // The type test matches DE_ID_QUERY_INVERSION3_TARGET, which offers an inversion for
        // circles only.
        if (G3_FAILS(rep.conic != 0 && image.conic != 0) || !isCircle(rep.type)) return -1;
        if (MK(mk, MKGetCircleImageByInversion3)(ai->center, ai->factor, rep.conic, image.conic) != 1)
            return -1;
        return storeConicInversionImage(mk, ai->destination, image);
    }

    static int barycenter(const MKFunctionTable* mk, Rep& rep, sDEObject* target) {
        sMKPoint3* point = nullptr;
        // The target is checked before the type, so an unusable target gives -1 even for a conic
        // without a centre to offer, while a usable one then gives 0. The centre is written
        // straight into the target's kernel point.
        if (DEIsA(target, DE_ID_POINT3) != 1 || DEProcessMessage(target, DE_ID_GET_MK_HANDLE, &point) != 1 ||
            point == nullptr)
            return -1;
        if (!isCircle(rep.type)) return 0;
        return MK(mk, MKGetCenterOfConic3)(rep.conic, point) >= 0 ? 1 : -1;
    }

    // The ratio of two circles' radii (circle constructions only).
    static int dilationFactor(const MKFunctionTable* mk, Rep& rep, DEGetDilationFactorInfo* gdf) {
        if (G3_FAILS(gdf != 0)) return -1;
        if (rep.type != kCircle) return 0;
        DEConic3Info other{};
        if (DEProcessMessage(gdf->other, DE_ID_GET_CONIC3_INFO, &other) != 1) return -1;
        // measureRatio asks for the radii by index, 0 for this circle and 1 for the other, and the
        // result goes to gdf->factor.
        return measureRatio(
            mk,
            [&](sMKReal* real, int i) {
                return MK(mk, MKGetRadiusOfCircle3)(i == 0 ? rep.conic : other.conic, real) == 1;
            },
            gdf->factor);
    }

    // The measure queries: types 1, 2 and 7, naming the quantity when asked.
    static int measureTarget(const Rep& rep, void* stream, const DEWChar* quantity) {
        // An answer of 0 means that the type has no such measure, and nothing is written. The
        // stream is optional: without one the caller just learns whether the measure exists.
        if (!isMeasured(rep.type)) return 0;
        if (stream != nullptr) writeToOutStream(static_cast<sDEOutStream*>(stream), quantity);
        return 1;
    }

    // The return value says whether the message was taken, and answer holds its result, so a
    // failed message still returns true with a negative answer. SubtypeMessages comes first, and
    // what it takes never reaches the switch.
    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        if (SubtypeMessages<Conic3Kind>::handle(rep, message, argument, answer)) return true;
        // Not checked here because many messages need no kernel. Each case that calls it tests mk
        // itself, and a new one must do the same.
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        switch (message) {
            case DE_ID_GET_CONIC3_INFO:
                return answerInfo(argument, *rep, answer);
            case DE_ID_SET_CONIC3_INFO:
                // Only the type is taken from the caller's info; the conic and plane handles stay
                // as they are. A construction writes the figure through the handles from
                // DE_ID_GET_CONIC3_INFO and stores the type separately.
                return answerSetInfo<DEConic3Info>(argument, answer, [rep](const DEConic3Info& info) {
                    rep->type = info.type;
                });
            // A whole conic described as a part of itself.
            case DE_ID_GET_SUBCONIC3_INFO: {
                auto* info = static_cast<DESubconic3Info*>(argument);
                if (G3_FAILS(info != 0)) return answerFailed(answer);
                // The receiver gets the object's own conic handle, not a copy, so it must not
                // destroy it. The null subset and arc type 0 go with a conic that is not cut down
                // to an arc.
                info->conic = rep->conic;
                info->subset = nullptr;
                info->conicType = rep->type;
                info->arcType = 0;
                info->allowedSubtypes = rep->allowedSubtypes;
                answer = 1;
                return true;
            }
            case DE_ID_APPLY_INVERSION3:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = invert(mk, *rep, static_cast<DEApplyInversion3Info*>(argument));
                return true;
            case DE_ID_QUERY_INVERSION3_TARGET:
                answer = isCircle(rep->type) ? DE_ID_CONIC3 : 0;
                return true;
            case DE_ID_COMPUTE_LENGTH3: {
                auto* acl = static_cast<DEComputeLength3Info*>(argument);
                if (G3_FAILS(acl != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                // The type is not tested here; DE_ID_QUERY_LENGTH3_TARGET tells beforehand whether
                // a length makes sense. Without a place for the result the answer is -1.
                answer = acl->length != nullptr ? MK(mk, MKGetLengthOfConic3)(rep->conic, acl->length) : -1;
                return true;
            }
            case DE_ID_COMPUTE_AREA3: {
                auto* aca = static_cast<DEComputeArea3Info*>(argument);
                if (G3_FAILS(aca != 0) || G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = aca->area != nullptr ? MK(mk, MKGetAreaOfConic3)(rep->conic, aca->area) : -1;
                return true;
            }
            case DE_ID_QUERY_LENGTH3_TARGET:
                // For the two measure queries the argument is the output stream itself, or null,
                // not an info structure.
                answer = measureTarget(*rep, argument, u"circumference");
                return true;
            case DE_ID_QUERY_AREA3_TARGET:
                answer = measureTarget(*rep, argument, u"enclosed_area");
                return true;
            case DE_ID_GET_BARYCENTER:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = barycenter(mk, *rep, static_cast<sDEObject*>(argument));
                return true;
            case DE_ID_QUERY_GET_BARYCENTER:
                answer = isCircle(rep->type) ? 1 : 0;
                return true;
            case DE_ID_GET_DILATION_FACTOR:
                if (G3_FAILS(mk != 0)) return answerFailed(answer);
                answer = dilationFactor(mk, *rep, static_cast<DEGetDilationFactorInfo*>(argument));
                return true;
            case DE_ID_QUERY_DEFINE_DILATION_FACTOR:
                // The same condition as in dilationFactor, so a factor is offered exactly for the
                // type that function accepts.
                answer = rep->type == kCircle ? 1 : 0;
                return true;
            case DE_ID_QUERY_TRACE3_SOURCE:
                return answerTraceSource(object, answer);
            case DE_ID_CREATE_IMPLICIT_OBJECTS:
                return answerImplicit(
                    implicit::forConic(object, static_cast<DECreateImplicitObjects*>(argument)), answer);
            default:
                return false;
        }
    }
};

}  // namespace

bool register_conic3() {
    return Conic3Kind::Class::registerClass();
}

}  // namespace de
