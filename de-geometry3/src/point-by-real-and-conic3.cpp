// point_by_real_and_conic3: the point of a circle at a signed arc length
// from an origin on it.
#include <cmath>

#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"
#include "SignedDistance.h"

namespace de {

namespace {

using namespace construction;
using distance::DistanceRep;

// A circle (or a circle-like conic): type 7 or 1.
sMKConic3* circleOf(sDEObject* object) {
    // The info starts zeroed and its type is read only after the message has answered 1. Other
    // conics come out as null, which the callers treat as no circle.
    DEConic3Info info{};
    return DEIsA(object, DE_ID_CONIC3) == 1 && DEProcessMessage(object, DE_ID_GET_CONIC3_INFO, &info) == 1 &&
                   (info.type == 7 || info.type == 1)
               ? info.conic
               : nullptr;
}

bool isCurve(sDEObject* object, bool& needsOrigin) {
    // Set even when the object is refused: a circle has no natural starting point, so an origin
    // must be picked.
    needsOrigin = true;
    return circleOf(object) != nullptr;
}

bool liesOn(const MKFunctionTable* mk, sDEObject* point, sDEObject* curve) {
    sMKPoint3* p = getPointHandle(point);
    sMKConic3* c = circleOf(curve);
    return p != nullptr && c != nullptr && MK(mk, MKIsPointOnConic3)(p, c) > 0;
}

// The point at arc length s from the origin, affine.
bool alongCircle(const MKFunctionTable* mk, sMKConic3* circle, sMKPoint3* origin, double s, sMKReal* real,
                 sMKPoint3* scratch, double out[4]) {
    // real and scratch are the caller's work objects and are overwritten on each call, so the
    // result has to leave through out.
    return MK(mk, MKSetRealDoubleValue)(s, real) >= 0 &&
           MK(mk, MKGetPointOnConicFromPointAndArcLength3)(circle, origin, real, scratch) == 1 &&
           MK(mk, MKGetPointDoubleCoordinates3)(scratch, out) >= 0 && dehomogenize(out);
}

// The unit arrow along the chord through the points a quarter of the
// circumference before and after the origin: the tangent's direction.
bool arrowEnd(const MKFunctionTable* mk, sDEObject* curve, sMKPoint3* origin, bool reverse, double end[4]) {
    // Takes a circle of radius 2 about (0, 0, 0) with origin (2, 0, 0). A quarter of its length is
    // about 3.14, which leads to (0, -2, 0) and (0, 2, 0). The chord (0, 4, 0) shrinks to (0, 1,
    // 0), so the arrow ends at (2, 1, 0), or at (2, -1, 0) when reversed.
    sMKConic3* circle = circleOf(curve);
    sMKReal* real = MK(mk, MKCreateReal)();
    sMKPoint3* scratch = MK(mk, MKCreatePoint3)();
    double length = 0, before[4], after[4], o[4];
    bool ok = circle != nullptr && real != nullptr && scratch != nullptr &&
              MK(mk, MKGetLengthOfConic3)(circle, real) == 1 &&
              MK(mk, MKGetRealDoubleValue)(real, &length) >= 0 &&
              alongCircle(mk, circle, origin, -length / 4, real, scratch, before) &&
              alongCircle(mk, circle, origin, length / 4, real, scratch, after) &&
              MK(mk, MKGetPointDoubleCoordinates3)(origin, o) >= 0 && dehomogenize(o);
    // Released before the first return that depends on ok, so a failure halfway leaks nothing.
    if (real) MK(mk, MKDestroyReal)(real);
    if (scratch) MK(mk, MKDestroyPoint3)(scratch);
    if (!ok) return false;
    double d[3] = {after[0] - before[0], after[1] - before[1], after[2] - before[2]};
    const double norm = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // Written as a negated comparison so that a NaN norm is refused too, along with chords too
    // short to give a direction.
    if (!(norm >= std::ldexp(1.0, -40))) return false;
    for (int i = 0; i < 3; ++i) end[i] = o[i] + (reverse ? -d[i] : d[i]) / norm;
    end[3] = 1;
    return true;
}

constexpr distance::DistanceCurve kCurve{DE_ID_POINT_BY_REAL_AND_CONIC3, DE_ID_IN_CONIC, &isCurve, &liesOn,
                                         &arrowEnd};

// Measures the arc from the picked origin to the output point. Roles follow the input calls in
// kRow: 0 is the conic, 1 the real and 2 the origin. An origin off the circle makes the point
// undefined, as no arc starts there.
Computed compute(ConstructionInputs& in) {
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    sMKConic3* circle = circleOf(in.objects[0]);
    sMKPoint3* origin = getPointHandle(in.byRole(2));
    if (point == nullptr || circle == nullptr || origin == nullptr ||
        MK(in.mk, MKIsPointOnConic3)(origin, circle) <= 0)
        return Computed::Undefined;
    sMKReal* negated = MK(in.mk, MKCreateReal)();
    // negated is lent to signedLength as working space, so it must outlive the use of length.
    sMKReal* length = distance::signedLength(in, in.byRole(1), negated);
    const bool ok = length != nullptr &&
                    MK(in.mk, MKGetPointOnConicFromPointAndArcLength3)(circle, origin, length, point) == 1;
    // Freed only after the kernel call above, and on failure as well as success.
    if (negated) MK(in.mk, MKDestroyReal)(negated);
    return definedIf(ok);
}

int constructorInput(sDEObject*, DEProcessConstructorInputInfo* pci) {
    return distance::constructorInput(kCurve, pci);
}

// Declared early for kRow, which stores its address; the body passes kRow on.
int doesBelongTo(sDEObject* relation, sDEObject* other);

// Answers successfully without reporting anything.
int objectsOn(sDEObject*, DEGetObjectsOnInfo*) {
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POINT_BY_REAL_AND_CONIC3);
    r.input(DE_ID_IN_CONIC, 1, InputKind::Any);
    r.input(DE_ID_IN_REAL, 1, InputKind::Real);
    r.input(DE_ID_IN_ORIGIN, 1, InputKind::Point);
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    // The description names the real first, then the conic, then the origin, while the roles keep
    // their own order 0, 1, 2.
    r.describeInOrder({1, 0, 2});
    r.descriptionKey = u"pbrax3_description_string";
    r.acceptedEvents = 1921;
    r.constructorInput = &constructorInput;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    // The switch is copied with the relation, so that a clone measures the
    // same way.
    r.dataSize(sizeof(DistanceRep));
    // Exposes the invert byte of DistanceRep under DE_ID_INVERT; the offset holds only while
    // dataSize above reserves that same struct.
    r.element(DE_ID_INVERT, offsetof(DistanceRep, invert), sizeof(unsigned char), codec::onOff);
    r.keys({u"pbrax3_measurement_transfer_of_x_string", u"pbrax3_measurement_transfer_on_x_string",
            u"pbrax3_of_x_string", u"pbrax3_on_x_string", u"pbrax3_with_x_as_origin_string"});
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return distance::doesBelongTo(kRow, relation, other);
}

}  // namespace

bool register_point_by_real_and_conic3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
