// point_by_real_and_line3: the point of a ray, a vector or a line at a
// signed distance from its origin, measured along it.
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "SignedDistance.h"

namespace de {

namespace {

using namespace construction;
using distance::DistanceRep;

// A ray, a whole line or a vector; a whole line needs an origin.
bool isCurve(sDEObject* object, bool& needsOrigin) {
    DESubline3Info info{};
    if (!getSubline3Info(&info, object)) return false;
    // A ray or a vector starts somewhere by itself, so only a whole line asks for a picked origin.
    needsOrigin = info.type == DE_SUBLINE3_GENERAL;
    // A plain segment is not accepted, although it has subline info; originOf likewise has no
    // origin for it.
    return info.type == DE_SUBLINE3_RAY || info.type == DE_SUBLINE3_GENERAL ||
           info.type == DE_SUBLINE3_VECTOR;
}

// Tests against the line handle alone, so the ends of a ray or vector play no part here.
bool liesOn(const MKFunctionTable* mk, sDEObject* point, sDEObject* curve) {
    sMKPoint3* p = getPointHandle(point);
    sMKLine3* l = getLineHandle(curve);
    return p != nullptr && l != nullptr && MK(mk, MKIsPointOnLine3)(p, l) > 0;
}

// Steps one unit from the origin along the line's own direction, or against it when reversed. On
// the x axis directed towards larger x, origin (3, 0, 0) gives (4, 0, 0), or (2, 0, 0) reversed.
bool arrowEnd(const MKFunctionTable* mk, sDEObject* curve, sMKPoint3* origin, bool reverse, double end[4]) {
    sMKLine3* line = getLineHandle(curve);
    sMKReal* length = MK(mk, MKCreateReal)();
    sMKPoint3* to = MK(mk, MKCreatePoint3)();
    const bool ok = line != nullptr && length != nullptr && to != nullptr &&
                    MK(mk, MKSetRealDoubleValue)(reverse ? -1.0 : 1.0, length) >= 0 &&
                    MK(mk, MKGetPointOnLineFromPointAndArcLength3)(line, origin, length, to) == 1 &&
                    MK(mk, MKGetPointDoubleCoordinates3)(to, end) >= 0;
    // The work objects are freed whether or not the chain succeeded; end already holds its own
    // copy of the coordinates.
    if (length) MK(mk, MKDestroyReal)(length);
    if (to) MK(mk, MKDestroyPoint3)(to);
    return ok;
}

constexpr distance::DistanceCurve kCurve{DE_ID_POINT_BY_REAL_AND_LINE3, DE_ID_IN_LINE, &isCurve, &liesOn,
                                         &arrowEnd};

// The origin of the measure: a ray's own, a vector's, or the picked one on a
// whole line. Null when there is none; a ray's is made in `scratch`.
sMKPoint3* originOf(ConstructionInputs& in, const DESubline3Info& line, sMKPoint3* scratch) {
    switch (line.type) {
        case DE_SUBLINE3_RAY:
            // The kernel computes the ray's origin into scratch. The returned pointer is that same
            // object, so the caller still owns it and must free it just once.
            return scratch != nullptr &&
                           MK(in.mk, MKGetOriginOfSubline3)(line.line, line.subset, scratch) == 1
                       ? scratch
                       : nullptr;
        case DE_SUBLINE3_VECTOR: {
            DEVector3Info vector{};
            // The start comes from the vector's info and is not made here, so the caller must not
            // destroy it.
            return DEProcessMessage(in.objects[0], DE_ID_GET_VECTOR3_INFO, &vector) >= 0 ? vector.pt
                                                                                         : nullptr;
        }
        case DE_SUBLINE3_GENERAL:
            // Role 2 is the optional origin; without one the result is null and the point stays
            // undefined.
            return getPointHandle(in.byRole(2));
        default:
            return nullptr;
    }
}

// Places the output point at a signed length from the origin that suits the kind of line. The
// line's info is read first because originOf chooses by its type, and signedLength then supplies
// the distance from the real in role 1.
Computed compute(ConstructionInputs& in) {
    DESubline3Info line{};
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    // An answer of 0 is refused along with errors, so the type and handle used below come from a
    // filled info.
    if (point == nullptr || DEProcessMessage(in.objects[0], DE_ID_GET_SUBLINE3_INFO, &line) < 1 ||
        line.line == nullptr)
        return Computed::Undefined;
    sMKPoint3* scratch = MK(in.mk, MKCreatePoint3)();
    sMKReal* negated = MK(in.mk, MKCreateReal)();
    sMKPoint3* origin = originOf(in, line, scratch);
    sMKReal* length = distance::signedLength(in, in.byRole(1), negated);
    // Failed creations and missing origins are caught here together, which lets the code run on to
    // the one clean-up below.
    const bool ok = origin != nullptr && length != nullptr &&
                    MK(in.mk, MKGetPointOnLineFromPointAndArcLength3)(line.line, origin, length, point) == 1;
    // Must follow the kernel call: for a ray, origin is this very scratch object.
    if (scratch) MK(in.mk, MKDestroyPoint3)(scratch);
    if (negated) MK(in.mk, MKDestroyReal)(negated);
    return definedIf(ok);
}

const DEWChar* describe(sDEObject* relation) {
    // Chosen per relation, because a ray or vector is described without an origin and a whole line
    // with one.
    return input(relation, DE_ID_IN_ORIGIN, 0, false) != nullptr ? u"pbrax3_description_string"
                                                                 : u"pbrax3_no_description_string";
}

int constructorInput(sDEObject*, DEProcessConstructorInputInfo* pci) {
    return distance::constructorInput(kCurve, pci);
}

// Declared before kRow, which needs its address, and defined after it, as the body needs kRow.
int doesBelongTo(sDEObject* relation, sDEObject* other);

// Reports no objects and still answers success.
int objectsOn(sDEObject*, DEGetObjectsOnInfo*) {
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POINT_BY_REAL_AND_LINE3);
    r.input(DE_ID_IN_LINE, 1, InputKind::Any);
    r.input(DE_ID_IN_REAL, 1, InputKind::Real);
    // Optional because rays and vectors bring their own origin; for a whole line, compute needs
    // it.
    r.input(DE_ID_IN_ORIGIN, 1, InputKind::Point).shape = RoleShape::Optional;
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.describeInOrder({1, 0, 2});
    // A function takes the place of a fixed description key, since the text depends on whether an
    // origin is present.
    r.describe = &describe;
    r.acceptedEvents = 1921;
    r.constructorInput = &constructorInput;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.getObjectsOn = &objectsOn;
    r.dataSize(sizeof(DistanceRep));
    // Lets the direction switch be reached as an element; size and offset must both match
    // DistanceRep.
    r.element(DE_ID_INVERT, offsetof(DistanceRep, invert), sizeof(unsigned char), codec::onOff);
    // Both texts that describe may return are listed here beside the prompts, so a key changed
    // there must change here.
    r.keys({u"pbrax3_measurement_transfer_of_x_string", u"pbrax3_measurement_transfer_on_x_string",
            u"pbrax3_of_x_string", u"pbrax3_on_x_string", u"pbrax3_with_x_as_origin_string",
            u"pbrax3_description_string", u"pbrax3_no_description_string"});
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* other) {
    return distance::doesBelongTo(kRow, relation, other);
}

}  // namespace

bool register_point_by_real_and_line3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
