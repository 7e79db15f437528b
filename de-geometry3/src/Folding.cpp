// The hinge picks, hints and angles of a net's free folding.
#include "Folding.h"

#include <ovxgeometry3/DEValues3.h>
#include <ovxinterface/DEPicking.h>

#include <cmath>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "PointPairs.h"

namespace de {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 1e-12;  // a length that cannot be normalised

double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

bool normalise(double v[3]) {
    const double length = std::sqrt(dot(v, v));
    // Written as a negated test so that a NaN length fails too. On failure v keeps its unscaled
    // values, so callers must check the result before using it as a direction.
    if (!(length > kTiny)) return false;
    for (int i = 0; i < 3; ++i) v[i] /= length;
    return true;
}

// The grabbed point of the hinge: (1 - t) A + t B.
void grabbedPoint(const MKNetFoldingEdgeInfo& edge, double out[3]) {
    // With parameter 0.25, start (0, 0, 0) and end (4, 0, 0) this gives (1, 0, 0).
    for (int i = 0; i < 3; ++i) out[i] = (1 - edge.parameter) * edge.start[i] + edge.parameter * edge.end[i];
}

}  // namespace

// List order decides: the first entry whose net is hit wins, even if a later one would also be
// hit. The picked field is cleared before anything can fail, but the folding and edge fields keep
// their former content when null is returned, so read them only after a hit.
sDEObject* pickFoldingHinge(const DEPickList* picks, FoldingHinge& hinge) {
    MKPickRay ray{};
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    hinge.picked = nullptr;
    if (mk == nullptr || !construction::pickRayOf(picks, ray)) return nullptr;
    for (int i = 0; i < picks->count; ++i) {
        const DEPickInfo& entry = picks->items[i];
        sDEObject* candidate = entry.implicit[0] != nullptr ? entry.implicit[0] : entry.object;
        NetFoldingInfo folding{};
        if (!getNetFoldingInfo(candidate, &folding)) continue;
        MKNetFoldingEdgeInfo edge{};
        // The module's pick tolerance replaces the distance in the ray before each kernel query.
        // The edge record is also fresh for each candidate, so a miss carries nothing over to the
        // next one.
        ray.distance = construction::kPickTolerance;
        if (MK(mk, MKPickNetFoldingEdge3)(folding.net, &ray, &edge) > 0) {
            hinge = FoldingHinge{candidate, folding, edge};
            return candidate;
        }
    }
    return nullptr;
}

// Works in a frame at the grabbed point: e runs along the hinge, n is the neighbouring face's
// normal, and k = e x n lies in that face at right angles to the hinge. The pointer's direction x
// in the plane across the hinge is then read as an angle: x = k gives 0, x = -n gives pi/2, x = -k
// gives pi and x = n gives 3pi/2. The record is written only at the end, so each early return
// leaves the old angle.
bool computeHingeAngle(MKNetFoldingEdgeInfo& edge, const double origin[3], const double direction[3]) {
    double p[3], n[3] = {edge.partnerNormal[0], edge.partnerNormal[1], edge.partnerNormal[2]}, e[3], k[3];
    grabbedPoint(edge, p);
    for (int i = 0; i < 3; ++i) e[i] = edge.end[i] - edge.start[i];
    if (!normalise(n) || !normalise(e)) return false;
    cross(e, n, k);
    if (!normalise(k)) return false;
    const double s = dot(e, direction);
    // For a unit direction, s is the cosine between ray and hinge. Near zero the ray runs within
    // the plane across the hinge, and the division by s below would blow up.
    if (std::fabs(s) < 1e-6) return false;
    double op[3];
    for (int i = 0; i < 3; ++i) op[i] = origin[i] - p[i];
    // Moving along the ray changes the offset along the hinge by s per unit, so subtracting along
    // * direction brings that offset to zero. With p at the origin, e = (0, 0, 1), a ray from (3,
    // 4, 10) and direction (0, 0, -1), s is -1, along is -10 and x becomes (3, 4, 0).
    const double along = dot(op, e) / s;
    double x[3];
    for (int i = 0; i < 3; ++i) x[i] = op[i] - along * direction[i];
    // A ray that meets the hinge at the grabbed point itself leaves x without a direction, and so
    // without an angle.
    if (!normalise(x)) return false;
    double angle = std::atan2(-dot(x, n), dot(x, k));
    // atan2 answers between -pi and pi; the negative half is moved up a full turn, so -pi/2
    // becomes 3pi/2.
    if (angle < 0) angle += 2 * kPi;
    edge.currentAngle = angle;
    return true;
}

double snapFoldingAngle(double angle, bool fine) {
    const double step = fine ? kPi / 12 : kPi;
    // Adding a half before floor rounds to the nearest step. In fine mode 50 degrees gives
    // floor(3.83) = 3 steps, which is 45 degrees.
    const double q = step * std::floor(angle / step + 0.5);
    if (fine) return q;
    // The limit is strict: 177 degrees snaps to 180, while 176 lies on the limit and is not meant
    // to snap. An angle of 358 degrees snaps to 360 rather than to 0, so the result can be a full
    // turn although computeHingeAngle stays below it.
    return std::fabs(angle - q) < 4 * kPi / 180 ? q : angle;
}

bool createFoldingHints(sDEObject* owner, const MKNetFoldingEdgeInfo& edge, DEObjectEnumerator* adder) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr) return false;
    // The three objects are created before any result is tested; a partial failure is sorted out
    // by the common cleanup below. The order line, point, conic is also the order in which they
    // are reported.
    sDEObject* made[3] = {DECreateObject(DE_ID_LINE3, owner, nullptr), DECreateObject(DE_ID_POINT3, owner, nullptr),
                          DECreateObject(DE_ID_CONIC3, owner, nullptr)};
    auto a = construction::temporaryPoint(mk);
    auto b = construction::temporaryPoint(mk);
    auto* line = static_cast<sMKLine3*>(construction::handleOf(made[0]));
    auto* point = static_cast<sMKPoint3*>(construction::handleOf(made[1]));
    DEConic3Info circle{};
    // The null tests come first in the chain, so the conic is asked for its record only if it was
    // created. The kernel calls below write straight into the conic and plane that record points
    // to.
    bool ok = made[0] != nullptr && made[1] != nullptr && made[2] != nullptr && line != nullptr && point != nullptr &&
              a.handle != nullptr && b.handle != nullptr &&
              DEProcessMessage(made[2], DE_ID_GET_CONIC3_INFO, &circle) >= 0 && circle.conic != nullptr;
    if (ok) {
        const double start[4] = {edge.start[0], edge.start[1], edge.start[2], 1};
        const double end[4] = {edge.end[0], edge.end[1], edge.end[2], 1};
        double p[3], side[3], e[3];
        grabbedPoint(edge, p);
        for (int i = 0; i < 3; ++i) e[i] = edge.end[i] - edge.start[i];
        // This is the direction k of computeHingeAngle, so the hint point sits at angle 0, in the
        // plane of the neighbouring face. The hinge vector needs no scaling because the product is
        // normalised next. With e = (2, 0, 0), normal (0, 0, 1), p = (1, 0, 0) and distance 3,
        // side is (0, -1, 0) and the point is (1, -3, 0).
        cross(e, edge.partnerNormal, side);
        ok = normalise(side);
        const double at[4] = {p[0] + edge.distance * side[0], p[1] + edge.distance * side[1],
                              p[2] + edge.distance * side[2], 1};
        // The order matters, as each call uses the results before it: the end points give the
        // line, line and point give the circle, and the circle gives its plane. The chain stops at
        // the first failure, including a side that could not be normalised. The line and circle
        // calls need a positive answer, while the others accept 0.
        ok = ok && MK(mk, MKSetPointDoubleCoordinates3)(start, a.handle) >= 0 &&
             MK(mk, MKSetPointDoubleCoordinates3)(end, b.handle) >= 0 &&
             MK(mk, MKGetLineByTwoPoints3)(a.handle, b.handle, line) > 0 &&
             MK(mk, MKSetPointDoubleCoordinates3)(at, point) >= 0 &&
             MK(mk, MKGetCircleByAxisAndPoint3)(line, point, circle.conic) >= 1 &&
             MK(mk, MKGetPlaneOfConic3)(circle.conic, circle.plane) >= 0;
        // The type is completed once the kernel has filled conic and plane, and before the set
        // message hands the record back to the conic object.
        circle.type = 7;
        ok = ok && DEProcessMessage(made[2], DE_ID_SET_CONIC3_INFO, &circle) >= 0;
    }
    if (!ok) {
        // Nothing has been passed to the adder at this point, so destroying the objects that were
        // created undoes everything.
        for (sDEObject* object : made)
            if (object != nullptr) DEDestroyObject(object);
        return false;
    }
    // Defining and reporting wait until all steps have succeeded; otherwise the adder could hold
    // an object that the failure path destroys.
    for (sDEObject* object : made) {
        setDefined(object, true);
        construction::report(adder, object);
    }
    return true;
}

}  // namespace de
