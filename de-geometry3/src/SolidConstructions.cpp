/*
 * Gives solid constructions their common steps: reading the corners of a polygonal base, reaching
 * the net of a solid, cutting it and storing its type. polygonCornerCount decides what counts as a
 * base, and both the pick test and polygonCorners rely on it. polynetRecord does the same for
 * solids, so outputNet, isCuttableSolid and cutSolid work on a net that exists. Kernel points made
 * on the way belong to ScratchPoints, which destroys them at its end.
 */
#include "SolidConstructions.h"

#include <algorithm>

#include "Geometry3Utils.h"

namespace de::construction {

ScratchPoints::~ScratchPoints() {
    for (sMKPoint3* p : points_) MK(mk_, MKDestroyPoint3)(p);
}

// Points are appended to those already held. If one cannot be made, the earlier ones stay in the
// list and are destroyed with it, so a caller can simply return on false.
bool ScratchPoints::add(int n) {
    if (mk_ == nullptr || n < 0) return false;
    for (int i = 0; i < n; ++i) {
        sMKPoint3* p = MK(mk_, MKCreatePoint3)();
        if (p == nullptr) return false;
        points_.push_back(p);
    }
    return true;
}

sMKNet3* outputNet(const ConstructionInputs& in) {
    DEPolynet3Info info{};
    return polynetRecord(in.output, info) ? info.net : nullptr;
}

// The record is cleared first, so a failed call leaves no values from an earlier solid in it.
bool polynetRecord(sDEObject* object, DEPolynet3Info& info) {
    info = DEPolynet3Info{};
    return DEIsA(object, DE_ID_POLYNET3) == 1 && DEProcessMessage(object, DE_ID_GET_POLYNET3_INFO, &info) > 0 &&
           info.net != nullptr;
}

int polygonCornerCount(sDEObject* subplane, DESubplane3Info* info) {
    DESubplane3Info region{};
    const MKFunctionTable* mk = DEGetMathKernelInstance();
    if (mk == nullptr || DEIsA(subplane, DE_ID_SUBPLANE3) != 1 || !isDefined(subplane) ||
        DEProcessMessage(subplane, DE_ID_GET_SUBPLANE3_INFO, &region) < 0)
        return -1;
    // The range test relies on the polygon types lying between TRIANGLE and POLYGON in the
    // enumeration.
    if (region.type < DE_SUBPLANE3_TRIANGLE || region.type > DE_SUBPLANE3_POLYGON) return -1;
    int n = 0;
    if (MK(mk, MKGetNumberOfSubplaneVertices3)(region.plane, region.subset, &n) != 1 || n < 3) return -1;
    if (info != nullptr) *info = region;
    return n;
}

bool fitsPolygonBase(const PickState&, sDEObject* subplane) {
    return polygonCornerCount(subplane) >= 3;
}

bool polygonCorners(const MKFunctionTable* mk, sDEObject* subplane, ScratchPoints& corners, int* convex) {
    DESubplane3Info region{};
    const int n = polygonCornerCount(subplane, &region);
    // Taken before add, so that corners already held are not overwritten: with 4 points held, a
    // triangle fills places 4 to 6.
    const int first = corners.size();
    if (n < 3 || !corners.add(n) ||
        MK(mk, MKGetCoordinatesOfSubplaneVertices3)(n, region.plane, region.subset, corners.data() + first) < 1)
        return false;
    if (convex != nullptr)
        *convex = region.type == DE_SUBPLANE3_TRIANGLE || region.type == DE_SUBPLANE3_CONVEX_POLYGON ? 1 : 0;
    return true;
}

int solidOnBaseBelongsTo(sDEObject* relation, sDEObject* other, int otherAttribute) {
    if (DEIsA(other, DE_ID_POLYNET3) != 1) return 0;
    return belongsThroughCommonObjects(other, input(relation, DE_ID_OUT_POLYNET, 0, false),
                                       {input(relation, DE_ID_IN_SUBPLANE, 0, false),
                                        input(relation, otherAttribute, 0, false)},
                                       0);
}

Computed cutSolid(ConstructionInputs& in, sDEObject* source, sMKPlane3* plane, sMKPoint3* point) {
    DEPolynet3Info from{};
    sMKNet3* net = outputNet(in);
    if (net == nullptr || plane == nullptr || point == nullptr || !isCuttableSolid(source) ||
        !polynetRecord(source, from))
        return Computed::Undefined;
    // The net is copied into the output and cut there, which leaves the source solid as it was.
    if (MK(in.mk, MKCopyNet3)(from.net, net) < 0 || MK(in.mk, MKIntersectNetWithHalfSpace3)(net, plane, point) < 0)
        return Computed::Undefined;
    // Type 4 lies in the range isCuttableSolid accepts, so the result can be cut again.
    storePolynetType(in.output, 4);
    return Computed::Defined;
}

// Reports the objects found on both the plane and the source solid. A missing input answers -1,
// the point counting only when withPoint is set.
int cutObjectsOn(sDEObject* relation, DEGetObjectsOnInfo* os, bool withPoint) {
    sDEObject* plane = input(relation, DE_ID_IN_PLANE, 0, true);
    sDEObject* source = input(relation, DE_ID_IN_POLYNET, 0, true);
    if (plane == nullptr || source == nullptr || (withPoint && input(relation, DE_ID_IN_POINT, 0, true) == nullptr))
        return -1;
    std::vector<sDEObject*> common;
    if (findObjectsOnBoth(common, plane, source) < 0) return -1;
    for (sDEObject* object : common) report(os, object);
    return 0;
}

bool isCuttableSolid(sDEObject* object) {
    DEPolynet3Info info{};
    return polynetRecord(object, info) && info.type >= 2 && info.type <= 4;
}

// The type r is stored even when it is not accepted, so the output does not keep the type of an
// earlier computation. With {4, 5} accepted, r = 0 is stored and the result is undefined.
Computed storedSolid(sDEObject* output, int r, std::initializer_list<int> accepted) {
    const bool known = std::find(accepted.begin(), accepted.end(), r) != accepted.end();
    const int set = storePolynetType(output, r);
    return definedIf(known && set > 0);
}

}  // namespace de::construction
