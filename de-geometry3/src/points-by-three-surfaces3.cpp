// points_by_three_surfaces3: where three surfaces among planes and spheres
// meet; made only when such a meeting is picked.
#include "Geometry3Classes.h"
#include "PointPairs.h"

namespace de {

namespace {

using namespace construction;

// The meeting points of the planes and spheres: how many, -1 on failure.
int meet(const MKFunctionTable* mk, const std::vector<sMKPlane3*>& planes,
         const std::vector<sMKQuadric3*>& spheres, PointPair& pair) {
    // The three-plane case writes only p; the other cases have room for two points, and the
    // returned count says how many hold.
    sMKPoint3* p = pair.points[0];
    sMKPoint3* q = pair.points[1];
    // The number of spheres selects the route. compute has already checked that planes and spheres
    // add up to three, so the plane indices used below exist: no sphere means three planes, one
    // sphere two, two spheres one.
    switch (spheres.size()) {
        case 0:
            return MK(mk, MKGetPointByThreePlanes3)(planes[0], planes[1], planes[2], p) == 1 ? 1 : -1;
        case 1: {
            auto line = temporaryLine(mk);
            // The two planes must give a line before the sphere can be cut with it; any result but
            // 1 ends the search.
            if (G3_FAILS(line.handle != 0) ||
                MK(mk, MKGetLineByTwoPlanes3)(planes[0], planes[1], line.handle) != 1)
                return -1;
            return MK(mk, MKGetPointsByLineAndQuadric3)(line.handle, spheres[0], p, q);
        }
        // Two spheres share a circle, and the remaining plane cuts that circle in the points
        // common to all three surfaces.
        case 2: {
            auto circle = temporaryConic(mk);
            if (G3_FAILS(circle.handle != 0) ||
                MK(mk, MKGetCircleByTwoSpheres3)(spheres[0], spheres[1], circle.handle) != 1)
                return -1;
            return MK(mk, MKGetPointsByPlaneAndConic3)(planes[0], circle.handle, p, q);
        }
        // Three spheres are reduced to a problem in one plane: the circle shared by the first two
        // fixes the plane, the third sphere is cut by it, and the two circles then lie in the same
        // plane as the last call needs.
        default: {
            auto first = temporaryConic(mk);
            auto second = temporaryConic(mk);
            auto plane = temporaryPlane(mk);
            // The order matters, as each call reads the handle filled by the one before it; the
            // chain stops at the first failure.
            if (G3_FAILS(first.handle != 0) || G3_FAILS(second.handle != 0) || G3_FAILS(plane.handle != 0) ||
                MK(mk, MKGetCircleByTwoSpheres3)(spheres[0], spheres[1], first.handle) != 1 ||
                MK(mk, MKGetPlaneOfConic3)(first.handle, plane.handle) <= 0 ||
                MK(mk, MKGetConicByQuadricAndPlane3)(spheres[2], plane.handle, second.handle) <= 0)
                return -1;
            return MK(mk, MKGetPointsByTwoCoplanarCircles3)(first.handle, second.handle, p, q);
        }
    }
}

Computed compute(ConstructionInputs& in) {
    PointPair pair;
    if (!readOutputs(in, pair)) return Computed::Undefined;
    std::vector<sMKPlane3*> planes;
    std::vector<sMKQuadric3*> spheres;
    for (int i = 0; i < in.count; ++i) {
        // The objects come in no fixed order of kinds, so they are sorted here into planes and
        // spheres.
        if (sMKPlane3* plane = getPlaneHandle(in.objects[i])) {
            planes.push_back(plane);
        } else if (DEIsA(in.objects[i], DE_ID_QUADRIC3) == 1) {
            DEQuadric3Info info{};
            // A quadric that sphereInfo turns down makes the whole result undefined.
            if (!sphereInfo(in.objects[i], info)) return Computed::Undefined;
            spheres.push_back(info.quadric);
        }
    }
    // An object of neither kind is skipped by the loop and shows up here as a short sum: two
    // planes and one such object give 2, not 3.
    if (planes.size() + spheres.size() != 3) return Computed::Undefined;
    const int n = meet(in.mk, planes, spheres, pair);
    // Failure and no meeting end alike: -1 or 0 leaves no point present, 1 keeps the first, 2
    // keeps both.
    pair.presentFirst(n == 1 || n == 2 ? n : 0);
    return definePair(in, pair);
}

// Made by picks on a meeting of surfaces only: no tool builds it.
int noConstructorInput(sDEObject*, DEProcessConstructorInputInfo*) {
    return 0;
}

constexpr ConstructionRow kRow = [] {
    ConstructionRow r = pairRow(DE_ID_POINTS_BY_THREE_SURFACES3, nullptr, nullptr, &compute,
                                &pairMessages<OutputMatch::SamePlace>);
    // One role holds all three objects and takes any kind, which is why compute has to do the
    // sorting.
    r.input(DE_ID_IN_SURFACES, 3, InputKind::Any);
    r.descriptionKey = u"pbxxx3_description_string";
    r.constructorInput = &noConstructorInput;
    return r;
}();

}  // namespace

bool register_points_by_three_surfaces3() {
    return ConstructionClass<kRow>::registerClass();
}

}  // namespace de
