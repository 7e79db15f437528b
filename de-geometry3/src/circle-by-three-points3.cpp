// circle_by_three_points3: the circle through three points. While two
// points are picked it shows their segment and, once they are 1 apart, the
// circle through them and the point remembered then.
#include <cmath>

#include "CircleConstructions.h"
#include "Geometry3Classes.h"
#include "Geometry3Utils.h"
#include "GeometryMath.h"

namespace de {

namespace {

using namespace construction;

// The data part: the remembered feedback point (homogeneous; none while
// its last coordinate is 0).
struct FeedbackRep {
    double point[4];
};

Computed compute(ConstructionInputs& in) {
    DEConic3Info out{};
    sMKPoint3* p[3] = {getPointHandle(in.objects[0]), getPointHandle(in.objects[1]),
                       getPointHandle(in.objects[2])};
    if (p[0] == nullptr || p[1] == nullptr || p[2] == nullptr ||
        DEProcessMessage(in.output, DE_ID_GET_CONIC3_INFO, &out) < 0 || out.conic == nullptr ||
        out.plane == nullptr)
        return Computed::Undefined;
    // Three points off a line lie in one plane only: the circle through them
    // is the circle of any plane of the figure that carries them.
    if (MK(in.mk, MKGetCircleByThreePoints3)(p[0], p[1], p[2], out.conic) > 0 &&
        MK(in.mk, MKGetAffineKindOfConic3)(out.conic) == 7 &&
        MK(in.mk, MKGetPlaneOfConic3)(out.conic, out.plane) > 0)
        return definedIf(storeConicType(in.output, 7) > 0);
    // On a line, only a plane of the figure that carries the points keeps the
    // circle: then it is that double line (the search over the figure's
    // planes is left for this case).
    auto* given = static_cast<sMKPlane3*>(handleOf(findPlaneContainingObject(in.output)));
    if (given == nullptr || MK(in.mk, MKCopyPlane3)(given, out.plane) < 0 ||
        MK(in.mk, MKGetCircleByThreePointsSP3)(p[0], p[1], p[2], out.plane, out.conic) < 1)
        return Computed::Undefined;
    const int type = MK(in.mk, MKGetAffineKindOfConic3)(out.conic);
    return definedIf(type >= 0 && storeConicType(in.output, type) > 0);
}

// The circle through the two picks and the remembered point, in a new
// conic3; null when a step fails.
sDEObject* circleThroughRemembered(const MKFunctionTable* mk, sMKPoint3* a, sMKPoint3* b,
                                   const double* remembered) {
    sDEObject* conic = DECreateObject(DE_ID_CONIC3, nullptr, nullptr);
    sMKPoint3* third = MK(mk, MKCreatePoint3)();
    DEConic3Info info{};
    const bool ok = conic != nullptr && third != nullptr &&
                    DEProcessMessage(conic, DE_ID_GET_CONIC3_INFO, &info) == 1 &&
                    MK(mk, MKSetPointDoubleCoordinates3)(remembered, third) >= 0 &&
                    MK(mk, MKGetCircleByThreePoints3)(a, b, third, info.conic) > 0 &&
                    MK(mk, MKGetPlaneOfConic3)(info.conic, info.plane) > 0 && storeConicType(conic, 7) > 0;
    if (third != nullptr) MK(mk, MKDestroyPoint3)(third);
    if (!ok && conic != nullptr) DEDestroyObject(conic);
    return ok ? conic : nullptr;
}

// The segment between the two picks; B is remembered when they are at least
// 1 apart.
sDEObject* segmentRemembering(const MKFunctionTable* mk, sDEObject* a, sDEObject* b, double* remembered) {
    sMKVector3* ab = MK(mk, MKCreateVector3)();
    double v[3], h[4];
    if (ab != nullptr && MK(mk, MKGetVectorByTwoPoints3)(getPointHandle(a), getPointHandle(b), ab) > 0 &&
        MK(mk, MKGetVectorDoubleCoordinates3)(ab, v) >= 0 &&
        std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) >= 1 &&
        MK(mk, MKGetPointDoubleCoordinates3)(getPointHandle(b), h) >= 0) {
        if (std::fabs(h[3]) >= std::ldexp(1.0, -20))
            for (double& c : h) c /= h[3];
        std::copy(h, h + 4, remembered);
    }
    if (ab != nullptr) MK(mk, MKDestroyVector3)(ab);
    sDEObject* relation = DECreateObject(DE_ID_SEGMENT_BY_TWO_POINTS3, nullptr, nullptr);
    sDEObject* segment = DECreateObject(DE_ID_SUBLINE3, nullptr, nullptr);
    sDEObject* ends[2] = {a, b};
    const bool ok = relation != nullptr && segment != nullptr &&
                    DESetAttribute(relation, DE_ID_IN_POINTS, 2, ends) == 1 &&
                    DESetAttribute(relation, DE_ID_OUT_SUBLINE, 1, &segment) == 1;
    if (ok) DEProcessMessage(relation, DE_ID_OPERATE, nullptr);
    if (relation != nullptr) DEDestroyObject(relation);
    if (!ok && segment != nullptr) DEDestroyObject(segment);
    return ok ? segment : nullptr;
}

void feedback(const PickState& picks) {
    auto* rep = static_cast<FeedbackRep*>(picks.prototypeData());
    if (rep == nullptr || picks.mk == nullptr) return;
    if (picks.count() == 1) {
        *rep = FeedbackRep{};
        return;
    }
    if (picks.count() != 2) return;
    sMKPoint3* a = getPointHandle(picks.objects[0]);
    sMKPoint3* b = getPointHandle(picks.objects[1]);
    if (a == nullptr || b == nullptr) return;
    sDEObject* shown = rep->point[3] != 0
                           ? circleThroughRemembered(picks.mk, a, b, rep->point)
                           : segmentRemembering(picks.mk, picks.objects[0], picks.objects[1], rep->point);
    if (shown == nullptr) return;
    DESetOwner(shown, picks.pci->owner);
    setDefined(shown, true);
    report(picks.pci->feedbackAdder, shown);
}

int doesBelongTo(sDEObject* relation, sDEObject* other);

constexpr ConstructionRow kRow = [] {
    ConstructionRow r(DE_ID_CIRCLE_BY_THREE_POINTS3);
    r.input(DE_ID_IN_POINTS, 3, InputKind::Point);
    r.output(DE_ID_OUT_CONIC, DE_ID_CONIC3);
    r.prompts(u"cbtp3_circle_by_x_string", u"cbtp3_by_x_string", u"cbtp3_and_x_string");
    r.descriptionKey = u"cbtp3_description_string";
    r.acceptedEvents = 1921;
    r.distinctPoints = true;
    r.feedback = &feedback;
    r.compute = &compute;
    r.doesBelongTo = &doesBelongTo;
    r.objectsOn.roles = kAllRoles;
    r.roots.roles = kAllRoles;
    r.dataSize(sizeof(FeedbackRep));
    r.element(0, offsetof(FeedbackRep, point), sizeof(FeedbackRep::point), codec::bytes);
    return r;
}();

// A circle, a plane or a sphere through the three points carries it.
int doesBelongTo(sDEObject* relation, sDEObject* other) {
    if (DEIsA(other, DE_ID_CONIC3) == 1) {
        DEConic3Info info{};
        if (DEProcessMessage(other, DE_ID_GET_CONIC3_INFO, &info) < 0) return -1;
        if (info.type != 7) return 0;
    } else if (DEIsA(other, DE_ID_QUADRIC3) == 1) {
        DEQuadric3Info info{};
        if (DEProcessMessage(other, DE_ID_GET_QUADRIC3_INFO, &info) < 0) return -1;
        if (info.type != 4) return 0;
    } else if (DEIsA(other, DE_ID_PLANE3) != 1) {
        return 0;
    }
    std::vector<sDEObject*> points;
    inputsOf(relation, kRow, kAllRoles, points);
    return belongsThroughCommonObjects(other, input(relation, DE_ID_OUT_CONIC, 0, true, DE_ID_CONIC3), points,
                                       3);
}

}  // namespace

bool register_circle_by_three_points3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
