// The pieces the reference-solid constructions share: homogeneous point
// differences, a solid on a plane's own position and vector, the pick of a
// position in its plane, and the mapping of a face of the kernel's solid
// onto a triangle.
#include "ReferencePolyhedra.h"

#include <ovxbase/DELabels.h>
#include <ovxde/DEIdentifiers.h>
#include <ovxinterface/DEInputEvents.h>
#include <ovxinterface/DEPicking.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"
#include "RegularPolygons.h"

namespace de {

// Computes q - p in affine coordinates without dividing each point by itself. For q = (4, 0, 0, 2)
// and p = (1, 0, 0, 1) the weight is 2 and out[0] = (1*4 - 2*1) / 2 = 1. A weight product below
// 2^-40 in size counts as a point at infinity, and out is then left unchanged.
bool homogeneousPointDifference(const double q[4], const double p[4], double out[3]) {
    const double weight = p[3] * q[3];
    if (weight == 0.0 || std::fabs(weight) < std::ldexp(1.0, -40)) return false;
    for (int i = 0; i < 3; ++i) out[i] = (p[3] * q[i] - q[3] * p[i]) / weight;
    return true;
}

sMKPlane3* referencePlane(sDEObject* relation) {
    return getPlaneHandle(construction::input(relation, DE_ID_IN_PLANE, 0, true));
}

sMKPoint3* referenceCenter(sDEObject* relation) {
    return getPointHandle(construction::input(relation, DE_ID_IN_CENTER, 0, true));
}

namespace {

// Runs the two kernel steps on the relation's plane and centre with a
// temporary point: 1 when both succeed, 0 when one fails or an input is
// missing, -1 without the kernel.
template <class Steps>
int onPlaneAndCenter(sDEObject* relation, bool handles, Steps steps) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr) return -1;
    sMKPlane3* plane = referencePlane(relation);
    sMKPoint3* centre = referenceCenter(relation);
    if (plane == nullptr || centre == nullptr || !handles) return 0;
    // Carries the result of the first kernel step into the second. If it cannot be created the
    // answer is 0, not -1.
    auto point = construction::temporaryPoint(mk);
    return point.handle != nullptr && steps(mk, plane, centre, point.handle) ? 1 : 0;
}

}  // namespace

// Goes from position to point on the plane, then to the vector between centre and point.
// updateReferencePosition is the way back, so whoever changes one of the two values must call the
// matching function to keep them in step.
int updateReferenceVector(sDEObject* relation, sMKPlaneParameter3* position, sMKVector3* vector) {
    return onPlaneAndCenter(relation, position != nullptr && vector != nullptr,
                            [&](const MKFunctionTable* mk, sMKPlane3* plane, sMKPoint3* centre, sMKPoint3* point) {
                                return MK(mk, MKGetPointFromPlaneParameter3)(position, plane, point) > 0 &&
                                       MK(mk, MKGetVectorByTwoPoints3)(centre, point, vector) > 0;
                            });
}

// Adds the vector to the centre and reads the sum's parameter on the plane; a sum for which the
// kernel finds no parameter answers 0.
int updateReferencePosition(sDEObject* relation, sMKVector3* vector, sMKPlaneParameter3* position) {
    return onPlaneAndCenter(relation, position != nullptr && vector != nullptr,
                            [&](const MKFunctionTable* mk, sMKPlane3* plane, sMKPoint3* centre, sMKPoint3* point) {
                                return MK(mk, MKGetPointSumOfPointAndVector3)(centre, vector, point) > 0 &&
                                       MK(mk, MKGetParameterFromPlanePoint3)(point, plane, position) > 0;
                            });
}

int pickReferencePosition(const DEPickList* picks, sDEObject* relation, sMKPlaneParameter3* position) {
    MKPickRay ray{};
    if (!construction::pickRayOf(picks, ray)) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(mk != 0)) return -1;
    sMKPlane3* plane = referencePlane(relation);
    if (plane == nullptr || position == nullptr) return 0;
    const int answer = MK(mk, MKPickPointOnPlane3)(plane, &ray, position);
    if (G3_FAILS(answer >= 0)) return -1;
    // The depth test comes after the kernel has been given position to fill, so an answer of 0
    // does not promise that position is unchanged.
    return construction::isHitInDepth(answer, ray) ? answer : 0;
}

// Dragging a solid on a plane by a vertex.

ReferenceDragRecord* initReferenceDragRecord(const MKFunctionTable* mk) {
    auto* record = new (std::nothrow) ReferenceDragRecord{};
    if (record == nullptr) return nullptr;
    record->draggedPos = MK(mk, MKCreatePlaneParameter3)();
    record->draggedVec = MK(mk, MKCreateVector3)();
    // With a = 1 the solid's vector follows the dragged one directly; referenceDragStart replaces
    // it when the start vector is long enough to divide by.
    record->a = 1.0;
    if (G3_FAILS(record->draggedPos != 0 && record->draggedVec != 0)) {
        // Either handle may be null here; freeReferenceDragRecord tests each one, so a half-built
        // record can be passed to it.
        freeReferenceDragRecord(mk, record);
        return nullptr;
    }
    return record;
}

void freeReferenceDragRecord(const MKFunctionTable* mk, ReferenceDragRecord* record) {
    if (record == nullptr) return;
    if (record->draggedPos != nullptr) MK(mk, MKDestroyPlaneParameter3)(record->draggedPos);
    if (record->draggedVec != nullptr) MK(mk, MKDestroyVector3)(record->draggedVec);
    delete record;
}

// The returned code remembers the choice for the next call: 1 and 3 stand for the first meeting, 2
// and 4 for the second. Whether the meetings are close changes only the code, not which one is
// taken.
int chooseReferenceHit(int before, bool twoHits, bool close, bool secondNearer, bool* second) {
    // At the start the nearer meeting is taken; later the same one in order.
    const bool later = before == 0 ? twoHits && secondNearer : before == 2 || before == 4;
    *second = twoHits && later;
    // Starting from 0 with two distant meetings and the second nearer gives 2. If the next ray has
    // a single meeting, that one is used but 4 is returned, so the second is taken again once two
    // meetings are back.
    return twoHits && !close ? (later ? 2 : 1) : (later ? 4 : 3);
}

namespace {

void cross3(const double u[3], const double v[3], double out[3]) {
    out[0] = u[1] * v[2] - u[2] * v[1];
    out[1] = u[2] * v[0] - u[0] * v[2];
    out[2] = u[0] * v[1] - u[1] * v[0];
}

bool affinePoint(const MKFunctionTable* mk, sMKPoint3* point, double out[3]) {
    double h[4];
    if (point == nullptr || MK(mk, MKGetPointDoubleCoordinates3)(point, h) < 0 || !dehomogenize(h)) return false;
    for (int i = 0; i < 3; ++i) out[i] = h[i];
    return true;
}

// The first three plane coordinates are the normal; the fourth is not needed. The sign is the one
// the plane stores, and n is overwritten even when normalizing fails.
bool unitNormal(const MKFunctionTable* mk, sMKPlane3* plane, double n[3]) {
    double c[4];
    if (plane == nullptr || MK(mk, MKGetPlaneDoubleCoordinates3)(plane, c) < 0) return false;
    for (int i = 0; i < 3; ++i) n[i] = c[i];
    return normalize3(n);
}

// Never below 1, so a tolerance multiplied by it grows with large coordinates and does not vanish
// near the origin: (250, -3, 0) gives 250.
double scaleOf(const double p[3]) {
    return std::max({1.0, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
}

// The ray's meetings with the cone of apex c, unit axis n, through v, in
// order along the ray (t >= 0): their count.
int coneMeetings(const double c[3], const double n[3], const double v[3], const DEPickList* picks, double hits[2][3]) {
    double w[3], o[3];
    for (int i = 0; i < 3; ++i) {
        w[i] = v[i] - c[i];
        o[i] = picks->rayOrigin[i] - c[i];
    }
    const double ww = dot3(w, w);
    // A vertex at the apex spans no cone, and k below would divide by zero; written this way, the
    // test also catches NaN.
    if (!(ww > 0)) return 0;
    const double k = dot3(w, n) * dot3(w, n) / ww;  // cos^2 of the half angle
    const double* d = picks->rayDirection;
    const double dn = dot3(d, n), on = dot3(o, n);
    // A point x is on the cone when ((x - c).n)^2 = k |x - c|^2. Putting x = origin + t d into it
    // gives qa t^2 + qb t + qc = 0. Squaring admits both halves of the cone, so a meeting may lie
    // on the side of the apex opposite v.
    const double qa = dn * dn - k * dot3(d, d), qb = 2 * (dn * on - k * dot3(d, o)), qc = on * on - k * dot3(o, o);
    double roots[2];
    int count = 0;
    // The ray runs parallel to a line of the cone: the quadratic term vanishes and at most one
    // meeting remains, the root of the linear equation.
    if (std::fabs(qa) < 1e-14) {
        if (std::fabs(qb) < 1e-14) return 0;
        roots[count++] = -qc / qb;
    } else {
        const double disc = qb * qb - 4 * qa * qc;
        if (disc < 0) return 0;
        const double r = std::sqrt(disc);
        roots[0] = (-qb - r) / (2 * qa);
        roots[1] = (-qb + r) / (2 * qa);
        // A negative qa reverses the order of the roots. With qa = -1, qb = 4, qc = -3 they come
        // out as 3 and 1 and are exchanged, which keeps "first" and "second" stable for
        // chooseReferenceHit.
        if (roots[0] > roots[1]) std::swap(roots[0], roots[1]);
        count = 2;
    }
    int kept = 0;
    for (int j = 0; j < count; ++j) {
        // Drops meetings behind the ray's origin; the negated comparison drops NaN as well.
        if (!(roots[j] >= 0) || !std::isfinite(roots[j])) continue;
        for (int i = 0; i < 3; ++i) hits[kept][i] = picks->rayOrigin[i] + roots[j] * d[i];
        ++kept;
    }
    return kept;
}

// The foot of p on the axis through c along the unit n.
void footOnAxis(const double c[3], const double n[3], const double p[3], double foot[3]) {
    // Needs n of length 1, since h is used directly as the distance along it. For c = (0, 0, 1), n
    // = (0, 0, 1) and p = (3, 4, 6), h is 5 and the foot is (0, 0, 6).
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = p[i] - c[i];
    const double h = dot3(w, n);
    for (int i = 0; i < 3; ++i) foot[i] = c[i] + h * n[i];
}

void setRay(DEPickList* ray, const double origin[3], const double direction[3]) {
    *ray = DEPickList{};
    ray->hasRay = true;
    for (int i = 0; i < 3; ++i) {
        ray->rayOrigin[i] = origin[i];
        ray->rayDirection[i] = direction[i];
    }
}

}  // namespace

// Turns the pointer's ray into one that meets the plane where the reference position should go, so
// that pickReferencePosition can serve any vertex. A vertex on the plane, one on the axis and one
// elsewhere are handled separately. hitChoice is written only in the last case and invert only in
// the axis case, so callers must set both beforehand. The answer is 1 with a ray, 0 without one,
// and -1 when the kernel or the relation's data is missing.
int computeReferenceDragRay(sDEObject* relation, int face, int vertex, const DEPickList* picks, DEPickList* ray,
                            int* hitChoice, unsigned char* invert) {
    if (picks == nullptr || !picks->hasRay) return 0;
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    ReferenceOnPlaneRep* rep = referenceOnPlaneRep(relation);
    if (G3_FAILS(mk != 0 && rep != 0)) return -1;
    sDEObject* output = construction::input(relation, DE_ID_OUT_POLYNET, 0, true, DE_ID_POLYNET3);
    DEPolynet3Info info{};
    double c[3], n[3], v[3], pv[3];
    auto corner = construction::temporaryPoint(mk);
    if (output == nullptr || DEProcessMessage(output, DE_ID_GET_POLYNET3_INFO, &info) <= 0 || info.net == nullptr ||
        corner.handle == nullptr || !affinePoint(mk, referenceCenter(relation), c) ||
        !unitNormal(mk, referencePlane(relation), n) ||
        MK(mk, MKGetNetVertex3)(info.net, face, vertex, corner.handle) != 1 || !affinePoint(mk, corner.handle, v) ||
        MK(mk, MKGetVectorDoubleCoordinates3)(rep->pointVec, pv) < 0)
        return 0;
    double w[3], foot[3], radial[3];
    for (int i = 0; i < 3; ++i) w[i] = v[i] - c[i];
    const double tolerance = 1e-9 * scaleOf(v);
    // A vertex on the plane follows the ray itself.
    if (std::fabs(dot3(w, n)) <= tolerance) {
        *ray = *picks;
        return 1;
    }
    footOnAxis(c, n, v, foot);
    for (int i = 0; i < 3; ++i) radial[i] = v[i] - foot[i];
    // r0 is the vertex's distance from the axis, length that of the stored vector; their ratio
    // later converts a distance at the vertex into one for the position.
    const double r0 = std::sqrt(dot3(radial, radial));
    const double length = std::sqrt(dot3(pv, pv));
    if (r0 <= tolerance) {
        // An apex: its height on the axis becomes the position's distance
        // from the centre; below the plane the solid turns over.
        double u[3] = {pv[0], pv[1], pv[2]};
        const double* d = picks->rayDirection;
        double o[3];
        for (int i = 0; i < 3; ++i) o[i] = picks->rayOrigin[i] - c[i];
        const double dn = dot3(d, n), dd = dot3(d, d), on = dot3(o, n), od = dot3(o, d);
        // Becomes 0 when the ray is parallel to the axis, where no single axis point is nearest.
        // The limit is relative to dd, so the length of the ray's direction does not matter.
        const double denominator = dd - dn * dn;
        if (!normalize3(u) || !(denominator > 1e-14 * dd)) return 0;
        // For n = (0, 0, 1), o = (5, 0, 2) and d = (-1, 0, 0): dn = 0, dd = 1, on = 2 and od = -5,
        // so s = 2, the height at which the ray crosses the axis.
        double s = (on * dd - dn * od) / denominator;  // the axis point nearest the ray
        if (!std::isfinite(s)) return 0;
        *invert = s < 0 ? 1 : 0;
        // The side is kept in invert and only the size goes on: s = -3 becomes invert 1 and
        // distance 3.
        s = std::fabs(s);
        double origin[3];
        // The ray starts one normal below c + s*u and runs along n, so it meets the plane at c +
        // s*u when centre and vector lie in it. The direction of the stored vector is kept; only
        // its length changes.
        for (int i = 0; i < 3; ++i) origin[i] = c[i] + s * u[i] - n[i];
        setRay(ray, origin, n);
        return 1;
    }
    // Elsewhere the vertex runs on its cone about the axis.
    double hits[2][3];
    const int count = coneMeetings(c, n, v, picks, hits);
    if (count == 0) return 0;
    // Distances are measured from the vertex's present place. A single meeting sets d2 = d1, which
    // also counts as close.
    const double d1 = distance3(hits[0], v), d2 = count > 1 ? distance3(hits[1], v) : d1;
    bool second = false;
    *hitChoice = chooseReferenceHit(*hitChoice, count > 1, std::fabs(d2 - d1) < 0.001, d2 < d1, &second);
    const double* x = hits[second ? 1 : 0];
    double s[3], g[3], direction[3];
    footOnAxis(c, n, x, foot);
    // Keeps the height of x and scales its offset from the axis. With r0 = 2 and length = 3, a
    // meeting at distance 4 from the axis moves to distance 6.
    for (int i = 0; i < 3; ++i) s[i] = foot[i] + length / r0 * (x[i] - foot[i]);
    const double h = (s[0] - c[0]) * n[0] + (s[1] - c[1]) * n[1] + (s[2] - c[2]) * n[2];
    for (int i = 0; i < 3; ++i) {
        // g is the foot of s on the plane through the centre, so the new ray falls straight from s
        // onto it. If s is already in that plane, h is 0 and no direction is left to normalize.
        g[i] = s[i] - h * n[i];
        direction[i] = g[i] - s[i];
    }
    if (!normalize3(direction)) return 0;
    setRay(ray, s, direction);
    return 1;
}

namespace {

// The vertex point must be free and move neither the centre nor the plane.
bool referenceMayMove(sDEObject* relation) {
    // Without an input point the relation's own position is dragged, and no other relation has to
    // agree.
    sDEObject* point = construction::input(relation, DE_ID_IN_POINT, 0, false);
    return point == nullptr || movesAlone(relation, point, {DE_ID_IN_CENTER, DE_ID_IN_PLANE});
}

int referenceDragStart(sDEObject* relation, ReferenceOnPlaneRep* rep, DEProcessManipulatorInputInfo* pmi,
                       const MKFunctionTable* mk) {
    const DEPickList* picks = pmi->event->picks;
    sDEObject* output = construction::input(relation, DE_ID_OUT_POLYNET, 0, true, DE_ID_POLYNET3);
    DEPolynet3Info info{};
    MKPickRay pick{};
    if (!construction::pickRayOf(picks, pick) || output == nullptr ||
        DEProcessMessage(output, DE_ID_GET_POLYNET3_INFO, &info) <= 0 || info.net == nullptr)
        return 0;
    int at[2] = {0, 0};
    const int hit = MK(mk, MKPickNetElement3)(info.net, 1, &pick, at);
    if (G3_FAILS(hit >= 0)) return -1;
    double n[3];
    if (hit == 0 || !unitNormal(mk, referencePlane(relation), n)) return 0;
    // A start that answers 0 or less keeps nothing: no end follows.
    std::unique_ptr<ReferenceDragRecord, void (*)(ReferenceDragRecord*)> record(
        initReferenceDragRecord(mk), [](ReferenceDragRecord* r) { freeReferenceDragRecord(DEGetMathKernelInstance(), r); });
    if (record == nullptr) return -1;
    for (int i = 0; i < 3; ++i) record->normal[i] = n[i];
    record->face = at[0];
    record->vertex = at[1];
    DEPickList ray{};
    // A local copy: the start only measures, and the solid must not turn over before the first
    // move.
    unsigned char invert = rep->invert;
    int r = computeReferenceDragRay(relation, at[0], at[1], picks, &ray, &record->hitChoice, &invert);
    if (r <= 0) return r;
    r = pickReferencePosition(&ray, relation, record->draggedPos);
    if (r > 0) r = updateReferenceVector(relation, record->draggedPos, record->draggedVec);
    double d[3], v[3], u[3];
    if (r <= 0) return r;
    if (G3_FAILS(MK(mk, MKGetVectorDoubleCoordinates3)(record->draggedVec, d) >= 0 &&
                 MK(mk, MKGetVectorDoubleCoordinates3)(rep->pointVec, v) >= 0))
        return -1;
    const double m = dot3(d, d);
    record->hitChoice = 0;
    if (m >= 1e-10) {
        // Expresses the stored vector v in the basis d and normal x d, as v = a*d + b*u. With
        // normal (0, 0, 1), d = (2, 0, 0) and v = (0, 1, 0): u = (0, 2, 0), m = 4, so a = 0 and b
        // = 0.5. Below m = 1e-10 the division is avoided and a and b keep their initial values.
        cross3(record->normal, d, u);
        record->a = dot3(v, d) / m;
        record->b = dot3(v, u) / m;
    }
    // Ownership passes to the manipulation data here, after the last step that can fail; from now
    // on the end of the drag frees the record.
    pmi->manipulationData = record.release();
    return 1;
}

int referenceDragMove(sDEObject* relation, ReferenceOnPlaneRep* rep, DEProcessManipulatorInputInfo* pmi,
                      const MKFunctionTable* mk) {
    auto* record = static_cast<ReferenceDragRecord*>(pmi->manipulationData);
    if (G3_FAILS(record != 0)) return -1;
    const DEPickList* picks = pmi->event->picks;
    sDEObject* point = construction::input(relation, DE_ID_IN_POINT, 0, false);
    sDEObject* control = point != nullptr ? DEGetControllingRelation(point) : nullptr;
    // A move arriving before the last one was computed is dropped.
    if (picks == nullptr || !picks->hasRay || DEOperateScheduled(relation) == 1 ||
        (control != nullptr && DEOperateScheduled(control) == 1))
        return 0;
    // Worked on as a copy and stored only after the steps below have succeeded, so a ray that
    // misses leaves the solid as it was.
    unsigned char invert = rep->invert;
    DEPickList ray{};
    int r = computeReferenceDragRay(relation, record->face, record->vertex, picks, &ray, &record->hitChoice, &invert);
    if (r > 0) r = pickReferencePosition(&ray, relation, record->draggedPos);
    if (r > 0) r = updateReferenceVector(relation, record->draggedPos, record->draggedVec);
    if (r <= 0) return r;
    double d[3];
    if (G3_FAILS(MK(mk, MKGetVectorDoubleCoordinates3)(record->draggedVec, d) >= 0)) return -1;
    // A shorter vector gives no usable direction, so the stored vector and position stay; a change
    // of invert is still taken over.
    if (std::sqrt(dot3(d, d)) > 1e-8) {
        double u[3], v[3];
        cross3(record->normal, d, u);
        // Applies the turn and scale measured at the start. For the start's own d this gives back
        // the stored vector, so the solid does not jump when the drag begins.
        for (int i = 0; i < 3; ++i) v[i] = record->a * d[i] + record->b * u[i];
        if (G3_FAILS(MK(mk, MKSetVectorDoubleCoordinates3)(v, rep->pointVec) >= 0) ||
            updateReferencePosition(relation, rep->pointVec, rep->pointPos) < 0)
            return -1;
    }
    rep->invert = invert;
    // With no relation controlling an input point, the stored position is the source and this
    // relation is computed again. Otherwise the free point is moved to the place of that position.
    if (control == nullptr) {
        DEScheduleOperate(relation);
        return 1;
    }
    auto at = construction::temporaryPoint(mk);
    double place[3];
    sMKPlane3* plane = referencePlane(relation);
    if (at.handle != nullptr && plane != nullptr &&
        MK(mk, MKGetPointFromPlaneParameter3)(rep->pointPos, plane, at.handle) >= 1 &&
        affinePoint(mk, at.handle, place))
        moveFreePointTo(control, place, record->normal);
    return 1;
}

}  // namespace

int manipulateReference(sDEObject* relation, ReferenceOnPlaneRep* rep, DEProcessManipulatorInputInfo* pmi) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (G3_FAILS(pmi != 0) || G3_FAILS(rep != 0) || G3_FAILS(mk != 0)) return -1;
    const int type = pmi->event != nullptr ? pmi->event->type : 0;
    // The end frees the record whatever else holds.
    if (type == DE_EVENT_DRAG_END)
        return rgon::endDrag<ReferenceDragRecord>(pmi, [mk](ReferenceDragRecord* r) { freeReferenceDragRecord(mk, r); });
    // Tested only after the end event has been handled, so a drag whose point is no longer free
    // can still release its record.
    if (!referenceMayMove(relation)) return 0;
    switch (type) {
        case DE_EVENT_DRAG_START:
            return referenceDragStart(relation, rep, pmi, mk);
        case DE_EVENT_DRAG_MOVE:
            return referenceDragMove(relation, rep, pmi, mk);
        default:
            return 0;
    }
}

namespace construction {

namespace {

Temporary<sMKNet3> temporaryNet(const MKFunctionTable* mk) {
    // The lambda captures nothing and so converts to the plain function pointer that Temporary
    // stores; it takes the kernel table as an argument for the same reason.
    return {mk, MK(mk, MKCreateNet3)(), [](const MKFunctionTable* m, sMKNet3* h) { MK(m, MKDestroyNet3)(h); }};
}

Temporary<sMKTransfo3> temporaryTransfo(const MKFunctionTable* mk) {
    return {mk, MK(mk, MKCreateTransfo3)(),
            [](const MKFunctionTable* m, sMKTransfo3* h) { MK(m, MKDestroyTransfo3)(h); }};
}

int initSymbolOne(const ElementContext& c, void*) {
    *static_cast<int*>(c.field) = 1;
    return 0;
}

int parseSymbol(const ElementContext& c, const DEWChar* text) {
    // Parsed into a local first, so a missing or unreadable text answers 0 and leaves the field
    // unchanged.
    int index = 0;
    if (text == nullptr || MK(c.mk, MKParseReferencePolyhedronSymbol)(&index, text, nullptr) < 0) return 0;
    *static_cast<int*>(c.field) = index;
    return 1;
}

int writeSymbol(const ElementContext& c, std::u16string& text) {
    MKTextSink sink{&appendTextCallback, &text};
    return MK(c.mk, MKSerializeReferencePolyhedronSymbol)(static_cast<const int*>(c.field), &sink) >= 0 ? 1 : -1;
}

// The symbol of a prototype of either class; -1 when it has none.
int symbolOf(sDEObject* prototype) {
    // The two classes keep the symbol in different records, so each class is asked for its record
    // before the cast.
    if (void* rep = DEGetRep(prototype, DE_ID_REFERENCE_POLYNET_ON_PLANE_BY_FACE_CENTER_AND_POINT3))
        return static_cast<const ReferenceOnPlaneRep*>(rep)->symbol;
    if (void* rep = DEGetRep(prototype, DE_ID_REFERENCE_POLYNET_ON_REGULAR_POLYGON3))
        return static_cast<const ReferenceOnPolygonRep*>(rep)->symbol;
    return -1;
}

}  // namespace

const ElementCodec referenceSymbol{nullptr, nullptr, nullptr, &parseSymbol, &writeSymbol};
// Reads and writes exactly like referenceSymbol; the only difference is that the field starts at
// 1.
const ElementCodec referenceSymbolOne{&initSymbolOne, nullptr, nullptr, &parseSymbol, &writeSymbol};

void nameReferenceOutput(sDEObject* prototype, DEProcessConstructorInputInfo* pci) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    int symbol = symbolOf(prototype);
    std::u16string text;
    MKTextSink sink{&appendTextCallback, &text};
    if (mk == nullptr || symbol < 1 || MK(mk, MKSerializeReferencePolyhedronSymbol)(&symbol, &sink) < 0) return;
    // A symbol written as x leads to the key out_x_rnet3_string. When no symbol can be written,
    // the function returns earlier and outputNameId stays as it was.
    pci->outputNameId = DEGetStringIndex((u"out_" + text + u"_rnet3_string").c_str(), 0);
}

ReferenceSolid::ReferenceSolid(const MKFunctionTable* table, int index)
    : mk(table), symbol(index), net(temporaryNet(table)) {
    // type takes the kernel's answer while the net is filled, and placeFaceOn later hands it to
    // the output. Without a net it keeps its initial value.
    if (net.handle != nullptr) type = MK(mk, MKGetReferencePolyhedron3)(&symbol, net.handle);
}

bool ReferenceSolid::faceSymbol(int face, int out[2]) const {
    return net.handle != nullptr && MK(mk, MKGetNetFaceSymbol)(net.handle, face, out) > 0;
}

// Returns the lowest matching face index. Both numbers must agree in order, so (3, 5) does not
// match (5, 3); -1 also covers a solid without a net.
int ReferenceSolid::faceWithSymbol(const int wanted[2]) const {
    const int faces = net.handle != nullptr ? MK(mk, MKGetNetNFaces)(net.handle) : 0;
    for (int j = 0; j < faces; ++j) {
        int s[2] = {0, 0};
        if (faceSymbol(j, s) && s[0] == wanted[0] && s[1] == wanted[1]) return j;
    }
    return -1;
}

// Finds the similarity that takes the first three corners of the face onto the target triangle and
// applies it to the whole net, so the rest of the solid follows that one face.
Computed ReferenceSolid::placeFaceOn(int face, sMKPoint3* const target[3], bool invert, sDEObject* output) {
    DEPolynet3Info info{};
    if (DEProcessMessage(output, DE_ID_GET_POLYNET3_INFO, &info) < 0 || info.net == nullptr) return Computed::Undefined;
    Temporary<sMKPoint3> corners[3] = {temporaryPoint(mk), temporaryPoint(mk), temporaryPoint(mk)};
    sMKPoint3* source[3];
    for (int k = 0; k < 3; ++k) {
        source[k] = corners[k].handle;
        if (source[k] == nullptr || MK(mk, MKGetNetVertex3)(net.handle, face, k, source[k]) < 1)
            return Computed::Undefined;
    }
    // The kernel's face turns the other way round the solid: its first and
    // third corners change places unless the solid is inverted.
    if (!invert) std::swap(source[0], source[2]);
    auto transfo = temporaryTransfo(mk);
    if (transfo.handle == nullptr || MK(mk, MKGetSimilitudeByTwoTriangles3)(source, target, transfo.handle) < 1)
        return Computed::Undefined;
    // The image goes directly into the output's own net. The record is sent even if this fails, so
    // type and symbol are up to date while definedIf reports the result.
    const bool imaged = MK(mk, MKGetNetImage3)(transfo.handle, net.handle, info.net) >= 1;
    info.type = type;
    info.referenceSymbol = symbol;
    if (DEProcessMessage(output, DE_ID_SET_POLYNET3_INFO, &info) < 1) return Computed::Undefined;
    return definedIf(imaged);
}

}  // namespace construction

}  // namespace de
