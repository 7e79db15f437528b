// point_by_two_coplanar_lines3: the meeting point of two lines.
#include "Construction.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "PointConstructions.h"

namespace de {

namespace {

using namespace construction;

// What a line-like input stands for: a point (a degenerate segment, a zero
// vector) or its line.
struct Carrier {
    // Its line is checked only when point stays null, so users of a carrier must look at point
    // first.
    DESubline3Info info{};
    // Borrowed from the input's own data and not destroyed here; null means that the input is a
    // proper line.
    sMKPoint3* point = nullptr;
};

// Succeeds only when there is something to intersect: a point for the two degenerate types, a
// non-null line for the others. The caller can therefore use whichever one is set without another
// null check.
bool carrierOf(sDEObject* object, Carrier& c) {
    if (!getSubline3Info(&c.info, object)) return false;
    if (c.info.type == DE_SUBLINE3_POINT) {
        c.point = c.info.vertexCount > 0 ? c.info.vertices[0] : nullptr;
        return c.point != nullptr;
    }
    if (c.info.type == DE_SUBLINE3_NULL_VECTOR) {
        DEVector3Info vector{};
        // Only a negative answer fails here; the null test on the zeroed record then catches an
        // answer that gave no point.
        if (DEProcessMessage(object, DE_ID_GET_VECTOR3_INFO, &vector) < 0) return false;
        c.point = vector.pt;
        return c.point != nullptr;
    }
    return c.info.line != nullptr;
}

// Splits into three cases: two points must coincide, a point and a line must be incident, and two
// lines go to the kernel. Each case writes the output point itself, and the subset tests at the
// end apply to all of them.
Computed compute(ConstructionInputs& in) {
    const MKFunctionTable* mk = in.mk;
    auto* point = static_cast<sMKPoint3*>(handleOf(in.output));
    Carrier a, b;
    if (point == nullptr || !carrierOf(in.objects[0], a) || !carrierOf(in.objects[1], b))
        return Computed::Undefined;
    bool defined = false;
    if (a.point != nullptr && b.point != nullptr) {
        // The comparison must answer exactly 1, so a kernel failure is treated like two different
        // points. The copy runs only after a match.
        defined =
            MK(mk, MKArePointsEqual3)(a.point, b.point) == 1 && MK(mk, MKCopyPoint3)(a.point, point) >= 0;
    } else if (a.point != nullptr || b.point != nullptr) {
        sMKPoint3* p = a.point != nullptr ? a.point : b.point;
        // Exactly one input is a point here, so the line comes from the other one: if a is the
        // point, b supplies the line.
        sMKLine3* l = a.point != nullptr ? b.info.line : a.info.line;
        defined = MK(mk, MKIsPointOnLine3)(p, l) == 1 && MK(mk, MKCopyPoint3)(p, point) >= 0;
    } else {
        // A positive answer means that the point was written, and 0 leads to the fallback on known
        // common objects. A negative answer matches neither branch and leaves the result
        // undefined.
        const int s = MK(mk, MKGetPointByTwoCoplanarLines3)(a.info.line, b.info.line, point);
        if (s > 0) {
            defined = true;
        } else if (s == 0) {
            // No single meeting point (the same line twice): a point known to
            // lie on both inputs gives the place.
            std::vector<sDEObject*> common;
            if (findObjectsOnBoth(common, in.objects[0], in.objects[1]) > 0 &&
                DEIsA(common[0], DE_ID_POINT3) == 1) {
                auto* known = static_cast<sMKPoint3*>(handleOf(common[0]));
                defined = known != nullptr && MK(mk, MKCopyPoint3)(known, point) >= 0;
            }
        }
    }
    // The subset tests read the output point, so they must follow a successful write; && skips
    // them when defined is false. A meeting point of the full lines that lies outside either
    // input's subset is turned down here.
    return definedIf(defined && passesLineSubset(mk, point, a.info) && passesLineSubset(mk, point, b.info));
}

int doesBelongTo(sDEObject* relation, sDEObject* y);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_POINT_BY_TWO_COPLANAR_LINES3);
    r.input(DE_ID_IN_LINES, 2, InputKind::LineLike);
    r.output(DE_ID_OUT_POINT, DE_ID_POINT3);
    r.prompts(u"pbtcl3_intersection_of_x_string", u"pbtcl3_with_x_string");
    r.descriptionKey = u"pbxx3_description_string";
    r.acceptedEvents = 1921;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    return r;
}();

int doesBelongTo(sDEObject* relation, sDEObject* y) {
    std::vector<sDEObject*> lines;
    if (!inputsOf(relation, kRow, kAllRoles, lines)) return -1;
    if (isOneOf(y, {lines[0], lines[1]})) return 1;
    // Whatever contains one of the lines also contains their meeting point, so a single positive
    // answer is enough.
    for (sDEObject* line : lines) {
        const int answer = DEProcessMessage(line, DE_ID_DOES_BELONG_TO, y);
        if (answer < 0) return -1;
        if (answer > 0) return 1;
    }
    if (DEIsA(y, DE_ID_POINT3) != 1) return 0;
    // With only two inputs, one pair settles whether y lies on both. The construction comparison
    // comes last and catches a point built from the same lines, also in swapped order.
    if (isOnBoth(y, lines[0], lines[1]) == 1) return 1;
    return isSameConstruction(kRow, relation, y, SameInputs::AnyOrder) == 1 ? 1 : 0;
}

}  // namespace

bool register_point_by_two_coplanar_lines3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
