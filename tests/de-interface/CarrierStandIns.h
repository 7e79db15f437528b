// Free points on a line and on a plane keeping the free points' contract,
// registered while the geometry module has none: the point keeps its place
// projected on its carrier, moves along it by free translation (it answers
// the carrier's directions), and a drag moves it where the pick ray meets
// the carrier.
#ifndef OVX_TESTS_CARRIERSTANDINS_H
#define OVX_TESTS_CARRIERSTANDINS_H

#include <ovxbase/BaseIds.h>
#include <ovxbase/DELabels.h>
#include <ovxde/DEMathKernel.h>
#include <ovxde/DEObject.h>
#include <ovxgeometry3/DEConstructions3.h>
#include <ovxgeometry3/Geometry3Ids.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>
#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKLinear.h>
#include <ovxmk/MKSubsets.h>
#include <ovxmk/MKSurfaceSubsets.h>

#include <cmath>

namespace iftest {

// Looks the function up in the kernel instance by its slot and gives it the type of its
// declaration, so calls are checked by the compiler. Undefined again at the end of the header.
#define STANDIN_MK(name) DEMathKernelFunction<decltype(&::name)>(DEGetMathKernelInstance(), MK_SLOT_##name)

// The point of carrier the ray picks, through the kernel functions of the
// carrier's kind.
template <class Carrier, class Parameter>
bool pickOnCarrier(Carrier* carrier, MKPickRay* ray, sMKPoint3* out, Parameter* (*create)(),
                   int (*destroy)(Parameter*), int (*pick)(Carrier*, MKPickRay*, Parameter*),
                   int (*point)(Parameter*, Carrier*, sMKPoint3*)) {
    // The parameter is a temporary position on the carrier, made for one pick and destroyed on
    // failure too.
    Parameter* t = create();
    // The point is computed only after a hit, so a ray that misses leaves out as it was.
    const bool ok = pick(carrier, ray, t) > 0 && point(t, carrier, out) > 0;
    destroy(t);
    return ok;
}

// The kernel value of the relation's carrier.
template <class Handle>
Handle* carrierHandle(sDEObject* relation, int input) {
    // Handle has to match the carrier's kind: the message fills the pointer through an untyped
    // argument, so the compiler cannot catch a wrong one. No carrier or a negative answer gives
    // null.
    Handle* handle = nullptr;
    sDEObject* carrier = DEGetAttributeElement(relation, input, 0);
    return carrier != nullptr && DEProcessMessage(carrier, DE_ID_GET_MK_HANDLE, &handle) >= 0 ? handle : nullptr;
}

// Lives in the object's own memory, sized at registration, so it has to stay plain data. A
// translation adds to place, and a successful placement replaces it with the point's actual
// coordinates.
struct CarrierPointRep {
    double place[3];  // wanted place; the point is its projection on the carrier
};

// What one carrier kind needs of the kernel.
struct LineCarrier {
    // The templates below use a carrier only through kClass, kInput, handle, project, pick and
    // directions; another kind of carrier needs the same six.
    static constexpr int kClass = DE_ID_FREE_POINT_ON_LINE3;
    static constexpr int kInput = DE_ID_IN_LINE;
    static sMKLine3* handle(sDEObject* relation) { return carrierHandle<sMKLine3>(relation, kInput); }
    // The foot of the perpendicular from point: of the two readings of the
    // moment's sign, the one that lies on the line.
    static bool project(sMKLine3* line, const double p[3], sMKPoint3* out) {
        // The first three numbers are the line's direction d and the last three its moment m.
        double c[6] = {0, 0, 0, 0, 0, 0};
        if (STANDIN_MK(MKGetLineDoubleCoordinates3)(line, c) < 0) return false;
        const double* d = c;
        const double* m = c + 3;
        const double dd = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // Written as a negation so that a NaN is refused along with a zero direction, before
        // anything is divided by dd.
        if (!(dd > 0)) return false;
        // d x m / dd is the line's point nearest the origin if m is q x d for a point q of the
        // line, and its mirror image if m has the other sign. For the line through (0, 1, 0) along
        // x, m = (0, 0, -1) gives (0, 1, 0) with sign 1, while m = (0, 0, 1) needs sign -1.
        for (double sign : {1.0, -1.0}) {
            const double base[3] = {sign * (d[1] * m[2] - d[2] * m[1]) / dd, sign * (d[2] * m[0] - d[0] * m[2]) / dd,
                                    sign * (d[0] * m[1] - d[1] * m[0]) / dd};
            // Measured in lengths of d, so d need not be a unit vector. From base (0, 1, 0) along
            // (1, 0, 0), the point (5, 7, 0) gives t = 5 and the foot (5, 1, 0).
            const double t = ((p[0] - base[0]) * d[0] + (p[1] - base[1]) * d[1] + (p[2] - base[2]) * d[2]) / dd;
            const double foot[4] = {base[0] + t * d[0], base[1] + t * d[1], base[2] + t * d[2], 1};
            STANDIN_MK(MKSetPointDoubleCoordinates3)(foot, out);
            // The kernel decides which sign was right. out doubles as the trial point, so after a
            // failure it holds the second attempt and must not be used.
            if (STANDIN_MK(MKIsPointOnLine3)(out, line) == 1) return true;
        }
        return false;
    }
    static bool pick(sMKLine3* line, MKPickRay* ray, sMKPoint3* out) {
        return pickOnCarrier(line, ray, out, STANDIN_MK(MKCreateLineParameter3), STANDIN_MK(MKDestroyLineParameter3),
                             STANDIN_MK(MKPickPointOnLine3), STANDIN_MK(MKGetPointFromLineParameter3));
    }
    static bool directions(sMKLine3* line, DEQueryFreeTranslateConstraintsInfo* out) {
        double c[6] = {0, 0, 0, 0, 0, 0};
        if (STANDIN_MK(MKGetLineDoubleCoordinates3)(line, c) < 0) return false;
        // The direction is scaled to length 1 and reported with a count of 1; the second direction
        // stays zero.
        const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        if (!(n > 0)) return false;
        *out = DEQueryFreeTranslateConstraintsInfo{{c[0] / n, c[1] / n, c[2] / n}, {0, 0, 0}, 1, nullptr};
        return true;
    }
};

struct PlaneCarrier {
    static constexpr int kClass = DE_ID_FREE_POINT_ON_PLANE3;
    static constexpr int kInput = DE_ID_IN_PLANE;
    static sMKPlane3* handle(sDEObject* relation) { return carrierHandle<sMKPlane3>(relation, kInput); }
    // The coordinates are those of the equation ax + by + cz + d = 0, with (a, b, c) the normal.
    static bool project(sMKPlane3* plane, const double p[3], sMKPoint3* out) {
        double c[4] = {0, 0, 0, 0};
        if (STANDIN_MK(MKGetPlaneDoubleCoordinates3)(plane, c) < 0) return false;
        const double nn = c[0] * c[0] + c[1] * c[1] + c[2] * c[2];
        if (!(nn > 0)) return false;
        // Dividing by the squared length makes the scale of the equation irrelevant. For the plane
        // z = 2 written as (0, 0, 2, -4), the point (3, 4, 5) gives s = 6 / 4 = 1.5 and z = 5 -
        // 1.5 * 2 = 2.
        const double s = (c[0] * p[0] + c[1] * p[1] + c[2] * p[2] + c[3]) / nn;
        const double foot[4] = {p[0] - s * c[0], p[1] - s * c[1], p[2] - s * c[2], 1};
        return STANDIN_MK(MKSetPointDoubleCoordinates3)(foot, out) >= 0;
    }
    static bool pick(sMKPlane3* plane, MKPickRay* ray, sMKPoint3* out) {
        return pickOnCarrier(plane, ray, out, STANDIN_MK(MKCreatePlaneParameter3),
                             STANDIN_MK(MKDestroyPlaneParameter3), STANDIN_MK(MKPickPointOnPlane3),
                             STANDIN_MK(MKGetPointFromPlaneParameter3));
    }
    // Answers two unit directions at right angles that span the plane, with a count of 2.
    static bool directions(sMKPlane3* plane, DEQueryFreeTranslateConstraintsInfo* out) {
        double c[4] = {0, 0, 0, 0};
        if (STANDIN_MK(MKGetPlaneDoubleCoordinates3)(plane, c) < 0) return false;
        const double n = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        if (!(n > 0)) return false;
        const double normal[3] = {c[0] / n, c[1] / n, c[2] / n};
        // Any unit vector across the normal, then the normal's cross product with it.
        double u[3] = {-normal[1], normal[0], 0};
        // The first guess (-ny, nx, 0) shrinks to nothing as the normal nears the z axis, and
        // dividing by its length would then give NaN. Past 0.9 the x axis is used instead; below
        // that the guess is at least 0.43 long.
        if (std::fabs(normal[2]) > 0.9) u[0] = 1, u[1] = 0, u[2] = 0;
        const double dot = u[0] * normal[0] + u[1] * normal[1] + u[2] * normal[2];
        // Removes the part along the normal. The first guess has none, but the x axis may, when
        // the normal leans a little towards x.
        for (int i = 0; i < 3; ++i) u[i] -= dot * normal[i];
        const double un = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (double& x : u) x /= un;
        // Normal and u are perpendicular unit vectors, so their cross product has length 1
        // already. The normal (0, 0, 1) with u = (1, 0, 0) gives v = (0, 1, 0).
        const double v[3] = {normal[1] * u[2] - normal[2] * u[1], normal[2] * u[0] - normal[0] * u[2],
                             normal[0] * u[1] - normal[1] * u[0]};
        *out = DEQueryFreeTranslateConstraintsInfo{{u[0], u[1], u[2]}, {v[0], v[1], v[2]}, 2, nullptr};
        return true;
    }
};

// Shared by recomputing and dragging: without a ray the stored place is projected on the carrier,
// with one the point goes where the ray meets it.
template <class Carrier>
bool placeCarrierPoint(sDEObject* relation, CarrierPointRep* rep, const MKPickRay* ray) {
    auto* carrier = Carrier::handle(relation);
    sDEObject* output = DEGetAttributeElement(relation, DE_ID_OUT_POINT, 0);
    sMKPoint3* target = nullptr;
    // With the carrier or the output missing, it stops before touching the point's state or
    // telling its observers.
    if (carrier == nullptr || output == nullptr || DEProcessMessage(output, DE_ID_GET_MK_HANDLE, &target) < 0)
        return false;
    // The pick takes a ray it may change, so it gets a copy.
    MKPickRay copy = ray != nullptr ? *ray : MKPickRay{};
    const bool ok = ray != nullptr ? Carrier::pick(carrier, &copy, target) : Carrier::project(carrier, rep->place, target);
    double q[4] = {0, 0, 0, 0};
    // Turns homogeneous coordinates into plain ones: (2, 4, 6, 2) becomes (1, 2, 3). On failure,
    // or with a last coordinate of 0, the old place is kept, so a later recompute can still start
    // from it.
    if (ok && STANDIN_MK(MKGetPointDoubleCoordinates3)(target, q) >= 0 && q[3] != 0)
        for (int i = 0; i < 3; ++i) rep->place[i] = q[i] / q[3];
    // Value and state are both final before the observers are told. They are told after a failure
    // too, since the point has then become undefined.
    DESetObjectStateBits(output, DE_STATE_DEFINED, ok ? DE_STATE_DEFINED : 0);
    DENotifyObservers(output, DE_EVENT_VALUE_CHANGED);
    return ok;
}

template <class Carrier>
int carrierPointProc(sDEObject* object, int message, void* argument) {
    // Without an object or its data, as for messages to the class, the base class answers.
    auto* rep = object != nullptr ? static_cast<CarrierPointRep*>(DEGetRep(object, Carrier::kClass)) : nullptr;
    if (rep == nullptr) return object_proc(object, message, argument);
    switch (message) {
        case DE_ID_NOTIFY_CREATION:
            *rep = CarrierPointRep{};
            // The creation argument is optional: three doubles for the wanted place, or null for
            // the origin.
            if (argument != nullptr)
                for (int i = 0; i < 3; ++i) rep->place[i] = static_cast<const double*>(argument)[i];
            return 0;
        case DE_ID_CREATE_LINKS:
            DELinkOutputAttribute(object, DE_ID_OUT_POINT);
            DELinkInputAttribute(object, Carrier::kInput);
            return 0;
        case DE_ID_QUERY_ACCEPT_ATTRIBUTE: {
            auto* info = static_cast<DEQueryAcceptAttributeInfo*>(argument);
            // Accepts exactly one object, and only as the output point or the carrier.
            return info->size == 1 && (info->attributeId == DE_ID_OUT_POINT || info->attributeId == Carrier::kInput);
        }
        case DE_ID_OPERATE:
            // The result is not reported in the answer, but in the output's defined bit.
            placeCarrierPoint<Carrier>(object, rep, nullptr);
            return 0;
        case DE_ID_QUERY_FREE_TRANSLATE: {
            auto* carrier = Carrier::handle(object);
            // 1 means that the directions were filled in; a missing or degenerate carrier gives 0.
            return carrier != nullptr &&
                           Carrier::directions(carrier, static_cast<DEQueryFreeTranslateConstraintsInfo*>(argument))
                       ? 1
                       : 0;
        }
        case DE_ID_DO_FREE_TRANSLATE: {
            const auto* t = static_cast<const double*>(argument);
            // The shift is added as it comes, even if it leads off the carrier; the scheduled
            // operate projects the sum. On the x axis, a shift of (1, 1, 0) from the origin ends
            // at (1, 0, 0).
            for (int i = 0; i < 3; ++i) rep->place[i] += t[i];
            DEScheduleOperate(object);
            return 1;
        }
        case DE_ID_QUERY_ACCEPT_LOCKED_BIT:
        case DE_ID_QUERY_SET_AFFINE_DOUBLE_COORDINATES_TARGET:
            return 1;
        case DE_ID_QUERY_MANIPULATOR_ACCEPTED_EVENTS:
            return 2;
        case DE_ID_PROCESS_MANIPULATOR_INPUT: {
            auto* pmi = static_cast<DEProcessManipulatorInputInfo*>(argument);
            const DEPickList* picks = pmi->event->picks;
            switch (pmi->event->type) {
                case DE_EVENT_DRAG_START:
                    pmi->manipulationData = rep;  // any non-null drag data
                    return 1;
                case DE_EVENT_DRAG_MOVE: {
                    // Without a ray there is nothing to meet the carrier, so the point stays where
                    // it is.
                    if (picks == nullptr || !picks->hasRay) return 0;
                    MKPickRay ray{picks->rayOrigin, picks->rayDirection, 0.3, 200.0};
                    // Placed at once instead of scheduled. A ray that misses answers 0 and leaves
                    // the point undefined until a later placement succeeds.
                    return placeCarrierPoint<Carrier>(object, rep, &ray) ? 1 : 0;
                }
                case DE_EVENT_DRAG_END:
                    // Nothing is left to apply here, because each successful move has already
                    // stored its place.
                    pmi->manipulationData = nullptr;
                    return 1;
                default:
                    return 0;
            }
        }
        default:
            return object_proc(object, message, argument);
    }
}

// The free points on lines and planes of one test, registered before the
// geometry module loads (it leaves the classes it has not built to them).
inline bool registerCarrierStandIns() {
    // Both classes use one procedure, built for their carrier. If the first registration fails,
    // the second is not tried.
    return DERegisterClass(DE_ID_FREE_POINT_ON_LINE3, DE_ID_OBJECT, sizeof(CarrierPointRep),
                           &carrierPointProc<LineCarrier>) > 0 &&
           DERegisterClass(DE_ID_FREE_POINT_ON_PLANE3, DE_ID_OBJECT, sizeof(CarrierPointRep),
                           &carrierPointProc<PlaneCarrier>) > 0;
}

// A point on carrier (a line3 or plane3) near (x, y, z), made as a
// construction makes it.
inline sDEObject* pointOn(sDEObject* document, sDEObject* carrier, double x, double y, double z) {
    const double place[3] = {x, y, z};
    // Whatever is not a line is treated as a plane, so the caller must pass one of the two.
    const bool line = DEIsA(carrier, DE_ID_LINE3) > 0;
    // The place goes in as the creation argument. The cast only fits the parameter's type, since
    // the procedure just reads the numbers.
    sDEObject* relation = DECreateObject(line ? DE_ID_FREE_POINT_ON_LINE3 : DE_ID_FREE_POINT_ON_PLANE3, document,
                                         const_cast<double*>(place));
    sDEObject* point = DECreateObject(DE_ID_POINT3, document, nullptr);
    // Both attributes must be set before the links are made and the relation operates: without
    // carrier and output the placement stops early and the point gets no value.
    DESetAttribute(relation, line ? DE_ID_IN_LINE : DE_ID_IN_PLANE, 1, &carrier);
    DESetAttribute(relation, DE_ID_OUT_POINT, 1, &point);
    DEProcessMessage(relation, DE_ID_CREATE_LINKS, nullptr);
    DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    // Only the point is returned. Its defined bit tells whether the projection succeeded.
    return point;
}

#undef STANDIN_MK

}  // namespace iftest

#endif
