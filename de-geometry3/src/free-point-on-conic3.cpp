// free_point_on_conic3: a point the user slides along a conic or a circle
// arc, kept as a conic parameter and, on a circle arc, as its place along
// the arc.
#include <cmath>

#include "CarrierPoint.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"

namespace de {

namespace {

using namespace carrier;
using ConicParameter = KernelParameter<sMKConicParameter3, MK_SLOT_MKCreateConicParameter3,
                                       MK_SLOT_MKDestroyConicParameter3, MK_SLOT_MKCopyConicParameter3,
                                       MK_SLOT_MKSerializeConicParameter3, MK_SLOT_MKParseConicParameter3>;
using ArcParameter =
    KernelParameter<sMKCircleArcParameter3, MK_SLOT_MKCreateCircleArcParameter3,
                    MK_SLOT_MKDestroyCircleArcParameter3, MK_SLOT_MKCopyCircleArcParameter3,
                    MK_SLOT_MKSerializeCircleArcParameter3, MK_SLOT_MKParseCircleArcParameter3>;

// The fields of Position are untyped, so this cast is unchecked. It must be given the pointer held
// in pos, the slot whose kind is ConicParameter; the one in second belongs to arcParameter.
auto* conicParameter(void* p) {
    return static_cast<sMKConicParameter3*>(p);
}

auto* arcParameter(void* p) {
    return static_cast<sMKCircleArcParameter3*>(p);
}

// The vertex count is part of the test because pointOf reads vertices[0] to vertices[2]. With a
// count of 2 the answer is false and the place comes from the conic parameter instead.
bool isArc(const Carrier& c) {
    return c.conic.subset != nullptr && c.conic.arcType == 1 && c.conic.vertexCount >= 3;
}

// The carrier as it is, defined or not (its record says what it is).
bool read(sDEObject* object, Carrier& c) {
    // The test for a null conic matters because the functions below hand c.conic.conic to the
    // kernel without checking it again.
    return (DEIsA(object, DE_ID_CONIC3) == 1 || DEIsA(object, DE_ID_SUBCONIC3) == 1) &&
           DEProcessMessage(object, DE_ID_GET_SUBCONIC3_INFO, &c.conic) >= 1 && c.conic.conic != nullptr;
}

bool slides(const Carrier&) {
    return true;
}

bool accepts(sDEObject* candidate) {
    return getConicHandle(candidate) != nullptr;
}

// On an arc the place comes from at.second alone, so a change to at.pos does not move the point
// until renewArc has carried it over.
bool pointOf(const MKFunctionTable* mk, const Carrier& c, const Position& at, sMKPoint3* point) {
    if (isArc(c))
        return MK(mk, MKGetPointFromCircleArcParameter3)(arcParameter(at.second), c.conic.conic,
                                                         c.conic.subset, c.conic.vertices[0],
                                                         c.conic.vertices[1], c.conic.vertices[2], point) > 0;
    return MK(mk, MKGetPointFromConicParameter3)(conicParameter(at.pos), c.conic.conic, point) > 0;
}

int pick(const MKFunctionTable* mk, const Carrier& c, MKPickRay* ray, void* pos) {
    return MK(mk, MKPickPointOnConic3)(c.conic.conic, ray, conicParameter(pos));
}

// Like pick, this writes only the conic parameter. On an arc the second parameter is out of step
// until clamp runs.
int parameterOf(const MKFunctionTable* mk, const Carrier& c, sMKPoint3* point, void* pos) {
    return MK(mk, MKGetParameterFromConicPoint3)(point, c.conic.conic, conicParameter(pos));
}

// The arc parameter of the place of the conic parameter.
int renewArc(const MKFunctionTable* mk, const Carrier& c, Position& at) {
    // The two parameters are linked through a temporary point: conic parameter to point, then
    // point to arc parameter. at.pos must therefore hold its final value before the call.
    sMKPoint3* point = MK(mk, MKCreatePoint3)();
    if (point == nullptr) return -1;
    int answer =
        MK(mk, MKGetPointFromConicParameter3)(conicParameter(at.pos), c.conic.conic, point) > 0 ? 1 : -1;
    // The kernel's own answer is passed on here, so a caller can get zero as well as a negative
    // value.
    if (answer > 0)
        answer = MK(mk, MKGetParameterFromCircleArcPoint3)(c.conic.conic, c.conic.subset, point,
                                                           arcParameter(at.second));
    MK(mk, MKDestroyPoint3)(point);
    return answer;
}

// Into the subset; on a circle arc the arc parameter follows. A pick on a
// part of a conic that is no circle arc is refused.
int clamp(const MKFunctionTable* mk, const Carrier& c, Position& at, bool picked) {
    // A whole conic has no bounds, so each of its parameters is accepted unchanged.
    if (c.conic.subset == nullptr) return 1;
    const int inside =
        MK(mk, MKProjectParameterOnConicSubset3)(conicParameter(at.pos), c.conic.subset, c.conic.conic);
    if (inside <= 0) return inside;
    // This comes after the projection, so the arc parameter describes the place inside the subset
    // and not the one first asked for.
    if (isArc(c)) return renewArc(mk, c, at);
    // For the same place on a subset that is no arc, picked gives 0 and a plain move gives 1.
    // at.pos has been projected in both cases.
    return picked ? 0 : 1;
}

// A whole conic: within its plane.
int constraint(const Carrier& c, sDEObject* point, DEQueryFreeTranslateConstraintsInfo* out) {
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    DEConic3Info info{};
    // The plane is taken from the conic's own record, so a carrier that is not of class
    // DE_ID_CONIC3 gets no constraint.
    if (mk == nullptr || DEIsA(c.object, DE_ID_CONIC3) != 1 ||
        DEProcessMessage(c.object, DE_ID_GET_CONIC3_INFO, &info) < 0 || info.plane == nullptr)
        return 0;
    sMKPoint3* pole = MK(mk, MKCreatePoint3)();
    double n[4] = {0, 0, 0, 0};
    // The plane's polar point at infinity gives its normal direction in the first three
    // coordinates; the fourth is not used.
    const bool ok = pole != nullptr && MK(mk, MKGetPolarPointAtInfinity3)(info.plane, pole) > 0 &&
                    MK(mk, MKGetPointDoubleCoordinates3)(pole, n) >= 0;
    if (pole != nullptr) MK(mk, MKDestroyPoint3)(pole);
    const double normal[1][3] = {{n[0], n[1], n[2]}};
    double basis[3][3];
    if (!ok || householderRankAndBasis(1, normal, basis, 1e-12) != 1) return 0;
    // Column 0 of the basis belongs to the normal, so columns 1 and 2 span the plane. For a normal
    // of (0, 0, 1) both directions have z = 0.
    for (int i = 0; i < 3; ++i) {
        out->direction1[i] = basis[i][1];
        out->direction2[i] = basis[i][2];
    }
    out->kind = DE_FREE_TRANSLATE_IN_PLANE;
    out->data = point;
    return 1;
}

// Kinds 7 and 1 animate with or without a subset, and step handles both cases. A conic of another
// kind does so only as a circle arc.
bool animates(const Carrier& c) {
    return c.conic.conicType == 7 || c.conic.conicType == 1 || isArc(c);
}

// Moves from the given point by an arc length along the conic and stores the new place in at. A
// negative answer can come after at.pos was already overwritten, so the caller must not rely on
// the old place being kept.
int step(const MKFunctionTable* mk, const Carrier& c, sMKPoint3* from, double length, Position& at,
         bool& bounced) {
    sMKReal* real = MK(mk, MKCreateReal)();
    sMKPoint3* to = MK(mk, MKCreatePoint3)();
    int answer = -1;
    if (real != nullptr && to != nullptr && MK(mk, MKSetRealDoubleValue)(length, real) >= 0 &&
        MK(mk, MKGetPointOnConicFromPointAndArcLength3)(c.conic.conic, from, real, to) == 1 &&
        MK(mk, MKGetParameterFromConicPoint3)(to, c.conic.conic, conicParameter(at.pos)) == 1) {
        answer = 1;
        // Without a subset there is no end to meet, and bounced keeps the value the caller gave
        // it.
        if (c.conic.subset != nullptr) {
            const int inside =
                MK(mk, MKIsParameterInConicSubset3)(conicParameter(at.pos), c.conic.conic, c.conic.subset);
            bounced = inside == 0;
            if (inside < 0) answer = -1;
            // A step past the end is put back into the subset, and bounced tells the caller that
            // this happened.
            if (bounced)
                answer = MK(mk, MKProjectParameterOnConicSubset3)(conicParameter(at.pos), c.conic.subset,
                                                                  c.conic.conic);
        }
        // The arc parameter is renewed last, from the projected place, because pointOf reads it on
        // an arc.
        if (answer == 1 && isArc(c)) answer = renewArc(mk, c, at);
    }
    if (real) MK(mk, MKDestroyReal)(real);
    if (to) MK(mk, MKDestroyPoint3)(to);
    return answer;
}

// The carrier may be null here, and then the answer is false.
bool usesSecond(const Carrier* c) {
    return c != nullptr && isArc(*c);
}

constexpr CarrierTable kTable = [] {
    CarrierTable t{};
    t.classId = DE_ID_FREE_POINT_ON_CONIC3;
    t.carrierAttribute = DE_ID_IN_CONIC;
    t.prompt = u"fpoc3_point_on_x_string";
    t.pos = &ConicParameter::kind;
    t.second = &ArcParameter::kind;
    t.read = &read;
    t.slides = &slides;
    t.accepts = &accepts;
    t.pointOf = &pointOf;
    t.pick = &pick;
    t.depthTest = true;
    t.parameterOf = &parameterOf;
    t.clamp = &clamp;
    t.constraint = &constraint;
    t.animates = &animates;
    t.step = &step;
    t.usesSecond = &usesSecond;
    // Matches pointOf, which on an arc reads the second parameter in place of the first.
    t.secondReplacesPosition = true;
    return t;
}();

constexpr ConstructionRow kRow = [] {
    ConstructionRow r = CarrierRow<kTable>::row();
    // The arc position is added to the common row as one pointer-sized element inside Position,
    // written and read with the codecs of the table's second kind.
    r.element(DE_ID_ARC_POSITION, offsetof(Position, second), sizeof(void*), ParameterCodecs<kTable>::second);
    return r;
}();

}  // namespace

bool register_free_point_on_conic3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
