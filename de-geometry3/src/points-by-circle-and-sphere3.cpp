// points_by_circle_and_sphere3: where a circle meets a sphere.
#include "Geometry3Classes.h"
#include "PointPairs.h"

namespace de {

namespace {

using namespace construction;

// Finds where a circle meets a sphere by reducing the problem to one plane. The sphere is cut by
// the circle's plane, and the resulting circle is intersected with the input circle. Candidates
// outside the circle's subset are filtered out, then finishPair settles the two outputs. The plane
// must be computed before the section, which is built from it.
Computed compute(ConstructionInputs& in) {
    const MKFunctionTable* mk = in.mk;
    PointPair pair;
    DESubconic3Info circle{};
    DEQuadric3Info sphere{};
    if (!readOutputs(in, pair) || !circleInfo(in.objects[0], circle) || !sphereInfo(in.objects[1], sphere))
        return Computed::Undefined;
    // The sphere's circle in the circle's plane, then the two coplanar circles.
    auto section = temporaryConic(mk);
    auto plane = temporaryPlane(mk);
    // A temporary that could not be created is reported as Failed, unlike a circle and sphere that
    // do not meet, which is Undefined.
    if (G3_FAILS(section.handle != 0) || G3_FAILS(plane.handle != 0)) return Computed::Failed;
    if (MK(mk, MKGetPlaneOfConic3)(circle.conic, plane.handle) <= 0 ||
        MK(mk, MKGetConicByQuadricAndPlane3)(sphere.quadric, plane.handle, section.handle) <= 0)
        return Computed::Undefined;
    const int n = MK(mk, MKGetPointsByTwoCoplanarCircles3)(circle.conic, section.handle, pair.points[0],
                                                           pair.points[1]);
    if (n <= 0) return Computed::Undefined;
    // The kernel's count says how many leading slots hold a point: with n = 1 only the first is a
    // candidate.
    pair.presentFirst(n);
    if (!filterCandidates(pair, [&](sMKPoint3* p) {
            return conicSubsetTest(mk, p, circle.conic, circle.subset, NoParameter::Tested);
        }))
        return Computed::Failed;
    return finishPair(in, pair);
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r = pairRow(DE_ID_POINTS_BY_CIRCLE_AND_SPHERE3, u"pbcaq3_intersection_of_x_string",
                                u"pbcaq3_with_x_string", &compute, &pairMessages<OutputMatch::SameOrder>);
    // The order of these two calls matters: compute reads the circle from objects[0] and the
    // sphere from objects[1].
    r.input(DE_ID_IN_CIRCLE, 1, InputKind::CircleLike);
    r.input(DE_ID_IN_SPHERE, 1, InputKind::Sphere);
    r.promptFor = &sphereFirstPrompt;
    r.otherKeys[0] = kSphereFirstPrompt;
    return r;
}();

}  // namespace

bool register_points_by_circle_and_sphere3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
