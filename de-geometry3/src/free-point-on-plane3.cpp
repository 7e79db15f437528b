// free_point_on_plane3: a point the user slides on a plane, a half-plane, a
// sector or a polygon, kept as a plane parameter and, on a triangle or a
// convex polygon, as a polygon parameter.
#include <cmath>

#include "CarrierPoint.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"

namespace de {

namespace {

using namespace carrier;
using PlaneParameter = KernelParameter<sMKPlaneParameter3, MK_SLOT_MKCreatePlaneParameter3,
                                       MK_SLOT_MKDestroyPlaneParameter3, MK_SLOT_MKCopyPlaneParameter3,
                                       MK_SLOT_MKSerializePlaneParameter3, MK_SLOT_MKParsePlaneParameter3>;
using PolygonParameter =
    KernelParameter<sMKPolygonParameter3, MK_SLOT_MKCreatePolygonParameter3,
                    MK_SLOT_MKDestroyPolygonParameter3, MK_SLOT_MKCopyPolygonParameter3,
                    MK_SLOT_MKSerializePolygonParameter3, MK_SLOT_MKParsePolygonParameter3>;

// An unchecked cast, valid only for the pointer in pos. The one in second goes through
// polygonParameter.
auto* planeParameter(void* p) {
    return static_cast<sMKPlaneParameter3*>(p);
}

auto* polygonParameter(void* p) {
    return static_cast<sMKPolygonParameter3*>(p);
}

// A triangle or a convex polygon: the polygon parameter counts.
bool byPolygon(const Carrier& c) {
    // pointOf and clamp must agree on these two types: clamp fills the polygon parameter for
    // exactly the types where pointOf reads it.
    return c.plane.type == DE_SUBPLANE3_TRIANGLE || c.plane.type == DE_SUBPLANE3_CONVEX_POLYGON;
}

bool read(sDEObject* object, Carrier& c) {
    // The plane must be present, since later functions use c.plane.plane without a test of their
    // own.
    return getSubplane3Info(&c.plane, object) && c.plane.plane != nullptr;
}

bool slides(const Carrier&) {
    return true;
}

bool accepts(sDEObject* candidate) {
    return getPlaneHandle(candidate) != nullptr;
}

// The type decides which parameter is read. On a triangle or convex polygon at.pos has no effect
// here, so clamp must have carried a new place over to at.second first.
bool pointOf(const MKFunctionTable* mk, const Carrier& c, const Position& at, sMKPoint3* point) {
    switch (c.plane.type) {
        case DE_SUBPLANE3_TRIANGLE:
        case DE_SUBPLANE3_CONVEX_POLYGON:
            return MK(mk, MKGetPointFromPolygonParameter3)(polygonParameter(at.second), c.plane.plane,
                                                           c.plane.subset, point) > 0;
        case DE_SUBPLANE3_HALF_PLANE:
        case DE_SUBPLANE3_SECTOR:
        case DE_SUBPLANE3_GENERAL:
            return MK(mk, MKGetPointFromPlaneParameter3)(planeParameter(at.pos), c.plane.plane, point) > 0;
        default:
            return false;  // a polygon that is not convex has no place for it
    }
}

int pick(const MKFunctionTable* mk, const Carrier& c, MKPickRay* ray, void* pos) {
    return MK(mk, MKPickPointOnPlane3)(c.plane.plane, ray, planeParameter(pos));
}

// Only the plane parameter is set, as in pick; clamp brings the polygon parameter into line
// afterwards.
int parameterOf(const MKFunctionTable* mk, const Carrier& c, sMKPoint3* point, void* pos) {
    return MK(mk, MKGetParameterFromPlanePoint3)(point, c.plane.plane, planeParameter(pos));
}

// Into the region; on a triangle or convex polygon the polygon parameter of
// that place, elsewhere the polygon parameter back at its start.
int clamp(const MKFunctionTable* mk, const Carrier& c, Position& at, bool) {
    // The projection comes first, so that the polygon parameter below is worked out from a place
    // inside the region. A zero or negative answer ends the call with at.second untouched.
    if (c.plane.subset != nullptr) {
        const int inside =
            MK(mk, MKProjectParameterOnPlaneSubset3)(planeParameter(at.pos), c.plane.subset, c.plane.plane);
        if (inside <= 0) return inside;
    }
    // The reset keeps no stale polygon place behind when the carrier is not a triangle or convex
    // polygon.
    if (!byPolygon(c)) return MK(mk, MKResetPolygonParameter3)(polygonParameter(at.second)) >= 0 ? 1 : -1;
    sMKPoint3* point = MK(mk, MKCreatePoint3)();
    if (point == nullptr) return -1;
    // The plane parameter is turned into a point and the point into a polygon parameter. The
    // temporary point is destroyed whether or not this succeeds.
    int answer =
        MK(mk, MKGetPointFromPlaneParameter3)(planeParameter(at.pos), c.plane.plane, point) > 0 ? 1 : -1;
    if (answer > 0)
        answer = MK(mk, MKGetParameterFromPolygonPoint3)(c.plane.plane, c.plane.subset, point,
                                                         polygonParameter(at.second));
    MK(mk, MKDestroyPoint3)(point);
    return answer;
}

// Picking along the plane's normal from the translated point.
bool translationRay(const MKFunctionTable* mk, const Carrier& c, const double*, double direction[3]) {
    // The normal is read as the plane's polar point at infinity. The coordinates start at zero, so
    // they have defined values for the length below even if a kernel call fails.
    sMKPoint3* pole = MK(mk, MKCreatePoint3)();
    double h[4] = {0, 0, 0, 0};
    const bool ok = pole != nullptr && MK(mk, MKGetPolarPointAtInfinity3)(c.plane.plane, pole) > 0 &&
                    MK(mk, MKGetPointDoubleCoordinates3)(pole, h) >= 0;
    if (pole) MK(mk, MKDestroyPoint3)(pole);
    const double length = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    // Written as !(length > 0) so that a NaN is refused along with zero; isfinite refuses an
    // infinite length.
    if (!ok || !(length > 0) || !std::isfinite(length)) return false;
    // Scales to unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8).
    for (int i = 0; i < 3; ++i) direction[i] = h[i] / length;
    return true;
}

int constraint(const Carrier& c, sDEObject* point, DEQueryFreeTranslateConstraintsInfo* out) {
    // The helper's errors and refusals both become 0, so the caller sees only constrained or not.
    return setPlaneConstraint(c.object, out, point) == 1 ? 1 : 0;
}

// Coordinates go to a point only on the free plane z = 0.
int affineTarget(sDEObject*, const Carrier& c) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    double p[4];
    // A plane with a controlling relation is not free and is turned down. The z coefficient must
    // be at least 1e-11 in size, because the loop divides by it; the negated comparison also turns
    // down a NaN.
    if (mk == nullptr || DEGetControllingRelation(c.object) != nullptr ||
        MK(mk, MKGetPlaneDoubleCoordinates3)(c.plane.plane, p) < 0 || !(std::fabs(p[2]) >= 1e-11))
        return 0;
    // The other coefficients are compared relative to the z coefficient, so the scale of the
    // plane's equation does not matter. (0, 0, 2, 0) passes, while (0, 0, 1, -3), the plane z = 3,
    // fails because its last ratio is -3.
    for (int i : {0, 1, 3})
        if (!(std::fabs(p[i] / p[2]) <= 1e-11)) return 0;
    return 1;
}

// Success is 0 here, not 1 as in clamp, so the two answers must not be tested in the same way.
int resetSecond(const MKFunctionTable* mk, void* second) {
    return MK(mk, MKResetPolygonParameter3)(polygonParameter(second)) >= 0 ? 0 : -1;
}

// True even without a carrier, because clamp writes the second parameter for every type: it is
// either computed or reset.
bool usesSecond(const Carrier*) {
    return true;
}

constexpr CarrierTable kTable = [] {
    CarrierTable t{};
    t.classId = DE_ID_FREE_POINT_ON_PLANE3;
    t.carrierAttribute = DE_ID_IN_PLANE;
    t.prompt = u"fpop3_point_on_x_string";
    t.pos = &PlaneParameter::kind;
    // The second slot must hold a polygon parameter, as clamp, pointOf and resetSecond cast it to
    // that type unchecked.
    t.second = &PolygonParameter::kind;
    t.read = &read;
    t.slides = &slides;
    t.accepts = &accepts;
    t.pointOf = &pointOf;
    t.pick = &pick;
    t.depthTest = true;
    t.parameterOf = &parameterOf;
    t.clamp = &clamp;
    t.translationRay = &translationRay;
    t.constraint = &constraint;
    t.affineTarget = &affineTarget;
    t.affineCoordinates = true;
    t.resetSecond = &resetSecond;
    t.usesSecond = &usesSecond;
    return t;
}();

constexpr ConstructionRow kRow = [] {
    ConstructionRow r = CarrierRow<kTable>::row();
    // Adds the polygon position to the common row. The element is the pointer stored in Position,
    // and the codecs of the table's second kind turn it into saved data and back.
    r.element(DE_ID_POLY_POSITION, offsetof(Position, second), sizeof(void*),
              ParameterCodecs<kTable>::second);
    return r;
}();

}  // namespace

// The table and row above are local to this file, so this function is the way for the module's
// entry point to reach them. Its false result makes the whole registration report failure.
bool register_free_point_on_plane3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
