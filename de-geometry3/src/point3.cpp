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
#include "CoordinateFacets.h"
#include "Geometry3Classes.h"
#include "GeometryMath.h"
#include "GraphicCommands.h"
#include "Trace.h"
#include "ValueKind.h"

namespace de {

namespace {

// Supplies the point-specific behaviour of a value object whose state is one kernel point handle.
// ValueKindClass takes this struct as its parameter and registers the class. In handle, the
// coordinate messages get the first chance, then the switch, and false tells the caller that the
// message was not taken. Incidence and animation depend on how the point was built, so they go
// through its controlling relation. Most answers follow one scale: 1 for done or yes, 0 for no or
// not applicable, -1 for failure.
struct Point3Kind
    : SingleHandleValue<sMKPoint3, MK_SLOT_MKCreatePoint3, MK_SLOT_MKDestroyPoint3, MK_SLOT_MKCopyPoint3,
                        MK_SLOT_MKSerializePoint3, MK_SLOT_MKParsePoint3> {
    static constexpr int kClassId = DE_ID_POINT3;
    static constexpr unsigned kMask = 0x9007;
    static constexpr int kDimension = 1;
    static constexpr int kLabelClass = DE_ID_LABEL_OF_POINT3;
    static constexpr const DEWChar* kCoordinatesFacet = u"coords";
    static constexpr const DEWChar* kUndefinedCoordinatesKey = u"undef_point_eqn_string";

    using Class = ValueKindClass<Point3Kind>;

    // The definedness test comes before the kernel reads the handle. On false, c may hold no
    // usable coordinates and must not be read.
    static bool homogeneous(sDEObject* object, Rep& rep, double c[4]) {
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        return mk != nullptr && isDefined(object) && MK(mk, MKGetPointDoubleCoordinates3)(rep.handle, c) >= 0;
    }

    static int render(const MKFunctionTable* mk, sDEObject* object, Rep& rep, const DEGraphicDevice& dev) {
        // Points are drawn only by devices that accept them, defined or not.
        if ((dev.mkDevice.acceptedKinds & MK_GRAPHIC_ACCEPT_POINTS) == 0 || dev.mkDevice.callback == nullptr)
            return 0;
        // An undefined point is nothing to draw rather than an error, hence 0 and not -1.
        if (!isDefined(object)) return 0;
        double p[4];
        // The coordinates are read before anything is sent, so a failure cannot leave the device
        // with a primitive that was begun but not ended.
        if (MK(mk, MKGetPointDoubleCoordinates3)(rep.handle, p) < 0) return -1;
        sendBegin(dev.mkDevice, MK_PRIMITIVE_POINTS);
        sendVertex(dev.mkDevice, p);
        sendEnd(dev.mkDevice);
        return 0;
    }

    static int applyTransfo(const MKFunctionTable* mk, sMKTransfo3* transfo, Rep& source, Rep& destination) {
        if (G3_FAILS(source.handle != 0 && destination.handle != 0)) return -1;
        return MK(mk, MKGetPointImage3)(transfo, source.handle, destination.handle);
    }

    // The controlling relation has the full say when there is one: any nonzero answer, including a
    // failure, is returned as it stands. The coordinate tests further down are reached only by a
    // point without a relation.
    static int doesBelongTo(sDEObject* object, Rep& rep, sDEObject* carrier) {
        if (sDEObject* relation = DEGetControllingRelation(object)) {
            const int answer = DEProcessMessage(relation, DE_ID_DOES_BELONG_TO, carrier);
            if (answer != 0) return answer;
            // Asked only after the relation answered 0 for itself. The record names this point as
            // well as the carrier, so a relation with several outputs can tell which one is meant.
            DEDoesOutputBelongToInfo info{object, carrier};
            return DEProcessMessage(relation, DE_ID_DOES_OUTPUT_BELONG_TO, &info);
        }
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(mk != 0)) return -1;
        const int s =
            carrierIncidence(carrier, rep.handle, MK(mk, MKIsPointOnPlane3), MK(mk, MKIsPointOnLine3));
        // kOtherCarrier means that the carrier was not handled as a plane or line; every other
        // value is already the final answer. What remains can only match as another point at the
        // same place.
        if (s != kOtherCarrier) return s;
        if (DEGetClass(carrier) != DE_ID_POINT3) return 0;
        sMKPoint3* other = nullptr;
        if (DEProcessMessage(carrier, DE_ID_GET_MK_HANDLE, &other) < 0 || other == nullptr) return -1;
        return MK(mk, MKArePointsEqual3)(rep.handle, other) == 1 ? 1 : 0;
    }

    // Fills the distance and the two ends of the measured span: anchor0 gets this point, anchor1
    // the end on the other object. Every pointer in the record must be set, and other must be a
    // point, a line-like or a plane-like object; otherwise the answer is -1.
    static int computeDistance(sDEObject* object, Rep& rep, DEComputeDistance3Info* acd) {
        if (G3_FAILS(acd != 0)) return -1;
        if (acd->other == nullptr || acd->anchor0 == nullptr || acd->anchor1 == nullptr ||
            acd->distance == nullptr)
            return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        sMKPoint3* self = getPointHandle(object);
        // anchor0 is written before the other object is examined, so it may already have changed
        // when a later step returns -1.
        if (mk == nullptr || self == nullptr || MK(mk, MKCopyPoint3)(self, acd->anchor0) < 0) return -1;
        sDEObject* other = acd->other;
        if (DEIsA(other, DE_ID_POINT3) == 1) {
            sMKPoint3* p = getPointHandle(other);
            if (p == nullptr || MK(mk, MKCopyPoint3)(p, acd->anchor1) < 0) return -1;
            return MK(mk, MKGetDistanceBetweenTwoPoints3)(self, p, acd->distance);
        }
        DESubline3Info line{};
        // A false answer means only that the object cannot be read as a line, so the plane is
        // tried next. The kernel receives anchor1 together with the subset and places that end
        // itself.
        if (getSubline3Info(&line, other))
            return MK(mk, MKGetDistanceBetweenPointAndLine3)(self, line.line, line.subset, acd->anchor1,
                                                             acd->distance);
        DESubplane3Info plane{};
        if (getSubplane3Info(&plane, other))
            return MK(mk, MKGetDistanceBetweenPointAndPlane3)(self, plane.plane, plane.subset, acd->anchor1,
                                                              acd->distance);
        return -1;
    }

    // Computes the factor as the distance from the center to this point divided by the distance
    // from the center to the other point. With distances 6 and 3 the factor is 2; it carries no
    // sign, so it does not tell on which side of the center the points lie. The answer is 1 when
    // the factor was set, 0 when either distance is zero, and -1 on failure.
    static int dilationFactor(Rep& rep, DEGetDilationFactorInfo* gdf) {
        if (G3_FAILS(gdf != 0)) return -1;
        const MKFunctionTable* mk = DEGetMathKernelInstance();
        if (G3_FAILS(mk != 0) || gdf->factor == nullptr) return -1;
        sMKPoint3* other = nullptr;
        sMKPoint3* center = nullptr;
        if (DEProcessMessage(gdf->other, DE_ID_GET_MK_HANDLE, &other) != 1 ||
            DEProcessMessage(gdf->center, DE_ID_GET_MK_HANDLE, &center) != 1)
            return -1;
        // One temporary real serves both distances, so d1 must be read out before the second
        // measurement overwrites it. From here on no path may return early, or the real would not
        // be destroyed.
        sMKReal* d = MK(mk, MKCreateReal)();
        if (G3_FAILS(d != 0)) return -1;
        int answer = -1;
        double d1 = 0.0, d2 = 0.0;
        if (MK(mk, MKGetDistanceBetweenTwoPoints3)(center, rep.handle, d) >= 0) {
            if (MK(mk, MKIsRealZero)(d) == 1) {
                answer = 0;
            } else if (MK(mk, MKGetRealDoubleValue)(d, &d1) >= 0 &&
                       MK(mk, MKGetDistanceBetweenTwoPoints3)(center, other, d) >= 0) {
                // This zero test guards the division below: a point that coincides with the center
                // gives no factor.
                if (MK(mk, MKIsRealZero)(d) == 1)
                    answer = 0;
                else if (MK(mk, MKGetRealDoubleValue)(d, &d2) >= 0)
                    answer = MK(mk, MKSetRealDoubleValue)(d1 / d2, gdf->factor) >= 0 ? 1 : -1;
            }
        }
        MK(mk, MKDestroyReal)(d);
        return answer;
    }

    // A point moving along a segment or a circle while the document animates.
    static bool animatable(sDEObject* object) {
        sDEObject* relation = DEGetControllingRelation(object);
        if (DEIsA(relation, DE_ID_FREE_POINT_ON_LINE3) == 1) {
            DESubline3Info info{};
            sDEObject* line = g3::lookupAttributeElement(relation, DE_ID_IN_LINE, 0, 0, 0);
            // The type is compared only after a positive answer has filled the record. A ray or a
            // whole line is not accepted, so a point on one is not animated.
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
        // The enumerator appends matches to this local vector through the callback. Only the first
        // match is used, and an empty list ends the search before members[0] is touched.
        std::vector<sDEObject*> members;
        DEObjectEnumerator list{&appendObjectToList, &members};
        DEGetMembersMatchingClass(object, DE_ID_ANIMATION_DATA, &list);
        if (members.empty() || DEProcessMessage(members[0], DE_ID_GET_ANIMATION_DATA, &ad) != 1)
            return nullptr;
        // Keeps a unit outside 0 to DE_ANIMATION_SPEED_UNIT_COUNT - 1 from being passed on to the
        // relation.
        if (G3_FAILS(ad.speedUnit >= 0 && ad.speedUnit < DE_ANIMATION_SPEED_UNIT_COUNT)) return nullptr;
        return members[0];
    }

    // Serves three messages with one path. The query answers from the record and changes nothing,
    // while the init message sets restart and then performs a step like the ordinary one. A point
    // that cannot be animated or has no usable record answers 0.
    static int animate(sDEObject* object, int message) {
        DEAnimationDataInfo ad{};
        sDEObject* data = animatable(object) ? animationData(object, ad) : nullptr;
        if (data == nullptr) return 0;
        // The sign of the speed does not matter, only its size: -0.5 counts as animated, 0.0000005
        // does not.
        if (message == DE_ID_QUERY_ANIMATED) return ad.animated && std::fabs(ad.speed) > 1e-6 ? 1 : 0;
        if (message == DE_ID_PERFORM_ANIMATION_INIT) ad.restart = true;
        sDEObject* relation = DEGetControllingRelation(object);
        if (DEProcessMessage(relation, DE_ID_PERFORM_ANIMATION, &ad) != 1) return 0;
        // Stores the record as the relation left it, so its changes are there for the next step.
        // When the relation does not answer 1, the stored record stays as it was.
        DEProcessMessage(data, DE_ID_SET_ANIMATION_DATA, &ad);
        return 1;
    }

    // Sent to the class when nothing is selected: whether a new point could
    // take the coordinates the coordinates palette holds.
    static bool handleClassMessage(int message, void* argument, int& answer) {
        return CoordinateMessages<Point3Kind>::handleClassMessage(message, argument, answer);
    }

    static bool handle(sDEObject* object, Rep* rep, int message, void* argument, int& answer) {
        // Must come before the switch, so that a message the coordinate code takes never reaches
        // the cases below.
        if (CoordinateMessages<Point3Kind>::handle(object, rep, message, argument, answer)) return true;
        switch (message) {
            case DE_ID_SUPPORT_ANIMATION:
                answer = animatable(object) ? 1 : 0;
                return true;
            case DE_ID_QUERY_ANIMATED:
            case DE_ID_PERFORM_ANIMATION:
            case DE_ID_PERFORM_ANIMATION_INIT:
                answer = animate(object, message);
                return true;
            case DE_ID_GET_MK_HANDLE:
                answer = getHandle(*rep, argument);
                return true;
            case DE_ID_GET_OBJECTS_ON:
                answer = Class::base(object, message, argument);
                return true;
            case DE_ID_DOES_BELONG_TO:
                answer = doesBelongTo(object, *rep, static_cast<sDEObject*>(argument));
                return true;
            case DE_ID_CONSTRUCT_FREE_RELATION: {
                if (G3_FAILS(argument != 0)) return answerFailed(answer);
                const MKFunctionTable* mk = DEGetMathKernelInstance();
                double p[4];
                // Without readable coordinates there is nothing to start a free relation from. The
                // answer is 0 and the caller's pointer is left untouched.
                if (!isDefined(object) || mk == nullptr ||
                    MK(mk, MKGetPointDoubleCoordinates3)(rep->handle, p) < 0) {
                    answer = 0;
                    return true;
                }
                // The current coordinates are passed as creation data, so the new relation starts
                // from where the point is now.
                sDEObject* relation = DECreateObject(DE_ID_FREE_POINT_IN_SPACE3, nullptr, p);
                if (G3_FAILS(relation != 0)) return answerFailed(answer);
                *static_cast<sDEObject**>(argument) = relation;
                // Makes this object the relation's output, so the existing point is kept instead
                // of a new one being created.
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
                // A destination of another class is a plain no, answered with 0; a missing kernel
                // or handle is a failure, answered with -1.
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
                    MK(mk, MKGetPointImageByInversion3)(ai->center, ai->factor, rep->handle, destination);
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
            case DE_ID_QUERY_DISTANCE3_TARGET:
                answer = isPointDistanceTarget(static_cast<sDEObject*>(argument)) ? 1 : 0;
                return true;
            case DE_ID_GET_BARYCENTER: {
                sMKPoint3* target = nullptr;
                const MKFunctionTable* mk = DEGetMathKernelInstance();
                auto* point = static_cast<sDEObject*>(argument);
                // The barycenter of a single point is the point itself, so it is copied into the
                // point passed as argument. Each condition protects the next one, and the copy
                // runs only with a non-null target. A target that is not a point gives -1, not 0.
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
                return answerTraceSource(object, answer);
            default:
                return false;
        }
    }
};

}  // namespace

// Lets code outside this file reach the kernel handle without sending a message. The handle still
// belongs to the object, so callers must not destroy it.
sMKPoint3* pointHandleOf(sDEObject* object) {
    // Requires the exact class, because the representation is then read as this struct's own
    // layout; other objects give null.
    if (DEGetClass(object) != DE_ID_POINT3) return nullptr;
    auto* rep = repOf<Point3Kind::Rep>(object, DE_ID_POINT3);
    return rep != nullptr ? rep->handle : nullptr;
}

bool register_point3() {
    return Point3Kind::Class::registerClass();
}

}  // namespace de
