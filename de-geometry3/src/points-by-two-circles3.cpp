// points_by_two_circles3: where two circles meet, in one plane or in two.
#include "Geometry3Classes.h"
#include "PointPairs.h"

namespace de {

namespace {

using namespace construction;

// Finds the candidates by one of two routes, chosen by whether the circles' planes are equal, then
// applies the same arc filter to both routes' results. Circles in one plane are intersected
// directly. Otherwise the second circle is cut with the first one's plane, and the points found
// must also pass a test against the first circle.
Computed compute(ConstructionInputs& in) {
    const MKFunctionTable* mk = in.mk;
    PointPair pair;
    DESubconic3Info circle[2];
    if (!readOutputs(in, pair) || !circleInfo(in.objects[0], circle[0]) ||
        !circleInfo(in.objects[1], circle[1]))
        return Computed::Undefined;
    auto first = temporaryPlane(mk);
    auto second = temporaryPlane(mk);
    if (G3_FAILS(first.handle != 0) || G3_FAILS(second.handle != 0)) return Computed::Failed;
    if (MK(mk, MKGetPlaneOfConic3)(circle[0].conic, first.handle) != 1 ||
        MK(mk, MKGetPlaneOfConic3)(circle[1].conic, second.handle) != 1)
        return Computed::Undefined;
    const int coplanar = MK(mk, MKArePlanesEqual3)(first.handle, second.handle);
    // A failed comparison must be caught before the test below, which would take a negative reply
    // for coplanar.
    if (coplanar < 0) return Computed::Undefined;
    if (coplanar != 0) {
        const int n = MK(mk, MKGetPointsByTwoCoplanarCircles3)(circle[0].conic, circle[1].conic,
                                                               pair.points[0], pair.points[1]);
        if (n <= 0) return Computed::Undefined;
        pair.presentFirst(n);
    } else {
        // The second circle meets the first one's plane; those points on the first circle count.
        const int n = MK(mk, MKGetPointsByPlaneAndConic3)(first.handle, circle[1].conic, pair.points[0],
                                                          pair.points[1]);
        // No crossing with the plane means no common point, so the test against the first circle
        // is not needed.
        if (n <= 0) return Computed::Undefined;
        pair.presentFirst(n);
        // Points keep their slots: if two are found and only the second lies on the first circle,
        // the flags become false, true and nothing moves up.
        for (int i = 0; i < 2; ++i)
            pair.present[i] =
                pair.present[i] && MK(mk, MKIsPointOnConic3)(pair.points[i], circle[0].conic) == 1;
    }
    // A candidate has to lie on the picked part of both circles, so the filter runs once for each.
    for (const DESubconic3Info& c : circle)
        if (!filterCandidates(pair, [&](sMKPoint3* p) {
                return conicSubsetTest(mk, p, c.conic, c.subset, NoParameter::Fails);
            }))
            return Computed::Failed;
    return finishPair(in, pair);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r = pairRow(DE_ID_POINTS_BY_TWO_CIRCLES3, u"pbtc3_intersection_of_x_string",
                                u"pbtc3_with_x_string", &compute, &pairMessages<OutputMatch::EitherOrder>);
    // Both circles share one role, so the inputs are interchangeable, in line with the EitherOrder
    // matching above.
    r.input(DE_ID_IN_CIRCLES, 2, InputKind::CircleLike);
    return r;
}();

}  // namespace

bool register_points_by_two_circles3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
