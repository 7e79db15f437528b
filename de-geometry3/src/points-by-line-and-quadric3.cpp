// points_by_line_and_quadric3: where a line meets a quadric; a finite cone
// keeps the points between its apex and its base plane, a finite cylinder
// those along its axis segment.
#include <algorithm>
#include <cmath>

#include "Geometry3Classes.h"
#include "PointPairs.h"

namespace de {

namespace {

using namespace construction;

// The affine place of a homogeneous point; false when it lies (nearly) at
// infinity or cannot be read.
bool affinePlace(const MKFunctionTable* mk, sMKPoint3* point, double out[3]) {
    double h[4];
    if (MK(mk, MKGetPointDoubleCoordinates3)(point, h) < 0 || !(std::fabs(h[3]) >= std::ldexp(1.0, -30)))
        return false;
    for (int i = 0; i < 3; ++i) out[i] = h[i] / h[3];
    return true;
}

// The cone's candidates between its base plane and its apex: false when a
// coordinate cannot be read.
bool keepWithinCone(const MKFunctionTable* mk, const DEQuadric3Info& cone, PointPair& pair) {
    double plane[4], apex[3];
    if (MK(mk, MKGetPlaneDoubleCoordinates3)(cone.plane, plane) < 0 || !affinePlace(mk, cone.vertex, apex))
        return false;
    auto value = [&](const double* p) {
        return plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3];
    };
    const double r = value(apex);
    for (int i = 0; i < 2; ++i) {
        if (!pair.present[i]) continue;
        double p[3];
        if (!affinePlace(mk, pair.points[i], p)) return false;
        const double v = value(p);
        pair.present[i] = v * r >= 0 && std::fabs(v) < std::fabs(r);
    }
    return true;
}

// The cylinder's candidates whose foot on the axis lies on its axis
// segment: false when a step fails.
bool keepWithinCylinder(const MKFunctionTable* mk, const DEQuadric3Info& cylinder, PointPair& pair) {
    auto across = temporaryPlane(mk);
    auto foot = temporaryPoint(mk);
    if (across.handle == nullptr || foot.handle == nullptr) return false;
    for (int i = 0; i < 2; ++i) {
        if (!pair.present[i]) continue;
        if (MK(mk, MKGetPlanePerpendicularToLineByPoint3)(cylinder.axis, pair.points[i], across.handle) <=
                0 ||
            MK(mk, MKGetPointByLineAndPlane3)(across.handle, cylinder.axis, foot.handle) <= 0)
            return false;
        const int inside = lineSubsetTest(mk, foot.handle, cylinder.axis, cylinder.subset, false);
        if (inside < 0) return false;
        pair.present[i] = inside > 0;
    }
    return true;
}

Computed compute(ConstructionInputs& in) {
    const MKFunctionTable* mk = in.mk;
    PointPair pair;
    DESubline3Info line{};
    DEQuadric3Info quadric{};
    sMKLine3* support = getLineHandle(in.objects[0]);
    if (support == nullptr || !readOutputs(in, pair) ||
        DEProcessMessage(in.objects[0], DE_ID_GET_SUBLINE3_INFO, &line) < 0 ||
        DEProcessMessage(in.objects[1], DE_ID_GET_QUADRIC3_INFO, &quadric) < 0 || quadric.quadric == nullptr)
        return Computed::Undefined;
    const int n =
        MK(mk, MKGetPointsByLineAndQuadric3)(support, quadric.quadric, pair.points[0], pair.points[1]);
    pair.presentFirst(n < 1 ? 0 : std::min(n, 2));
    filterCandidates(pair, [&](sMKPoint3* p) { return lineSubsetTest(mk, p, support, line.subset, true); });
    bool read = true;
    if (quadric.type == 1 && quadric.plane != nullptr && quadric.vertex != nullptr)
        read = keepWithinCone(mk, quadric, pair);
    else if (quadric.type == 3 && quadric.axis != nullptr && quadric.subset != nullptr)
        read = keepWithinCylinder(mk, quadric, pair);
    if (!read) pair.presentFirst(0);
    return finishPair(in, pair);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r = pairRow(DE_ID_POINTS_BY_LINE_AND_QUADRIC3, u"pblq3_intersection_of_x_string",
                                u"pblq3_with_x_string", &compute, &pairMessages<OutputMatch::SameOrder>);
    r.input(DE_ID_IN_LINE, 1, InputKind::LineLike);
    r.input(DE_ID_IN_QUADRIC, 1, InputKind::Quadric);
    r.promptFor = &sphereFirstPrompt;
    r.otherKeys[0] = kSphereFirstPrompt;
    return r;
}();

}  // namespace

bool register_points_by_line_and_quadric3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
