// What the constructions of solids share: the output's net, kernel points
// of their own for the corners of a base polygon or a solid, the bases a
// pyramid or prism accepts, the solids a cut accepts and the type a
// computation stores.
#ifndef OVX_GEOMETRY3_SOLIDCONSTRUCTIONS_H
#define OVX_GEOMETRY3_SOLIDCONSTRUCTIONS_H

#include <ovxmk/MKNets.h>
#include <ovxmk/MKSolids.h>
#include <ovxmk/MKSubsets.h>

#include <initializer_list>
#include <vector>

#include "Construction.h"

namespace de::construction {

// Kernel points of the construction's own, destroyed with the scope.
class ScratchPoints {
public:
    explicit ScratchPoints(const MKFunctionTable* mk) : mk_(mk) {}
    ScratchPoints(const ScratchPoints&) = delete;
    ScratchPoints& operator=(const ScratchPoints&) = delete;
    ~ScratchPoints();
    // n more points; false when one cannot be made.
    bool add(int n);
    sMKPoint3** data() { return points_.data(); }
    int size() const { return static_cast<int>(points_.size()); }

private:
    const MKFunctionTable* mk_;
    std::vector<sMKPoint3*> points_;
};

// The output's net; null when its record cannot be read.
sMKNet3* outputNet(const ConstructionInputs& in);
// The record of a polynet3, defined or not; false when it does not answer.
bool polynetRecord(sDEObject* object, DEPolynet3Info& info);

// A polygonal region: a subplane3 of type 3 (triangle), 4 (convex polygon)
// or 5 (polygon) with at least three corners; its corner count, or -1.
int polygonCornerCount(sDEObject* subplane, DESubplane3Info* info = nullptr);
// The base of a pyramid as a role's test: a polygonal region.
bool fitsPolygonBase(const PickState& picks, sDEObject* subplane);
// The corners of a polygonal region written into new scratch points; the
// kernel's convexity flag (1 for types 3 and 4) in *convex; false on failure.
bool polygonCorners(const MKFunctionTable* mk, sDEObject* subplane, ScratchPoints& corners, int* convex);

// The kernel's answer r stored as the output's type when it is one of the
// accepted ones; defined when the set answers above 0.
Computed storedSolid(sDEObject* output, int r, std::initializer_list<int> accepted);

// The solid a kernel function makes on a base polygon's corners, with the
// convexity flag: the answer stored when it is one of the accepted ones.
template <class Make>
Computed solidOnBase(ConstructionInputs& in, sDEObject* base, Make make, std::initializer_list<int> accepted) {
    sMKNet3* net = outputNet(in);
    ScratchPoints corners(in.mk);
    int convex = 0;
    if (net == nullptr || !polygonCorners(in.mk, base, corners, &convex)) return Computed::Undefined;
    return storedSolid(in.output, make(corners.size(), corners.data(), convex, net), accepted);
}
// does_belong_to of a solid on a base: the other object is a polynet3 on
// which the base and the other input (attribute) lie as they lie on the output.
int solidOnBaseBelongsTo(sDEObject* relation, sDEObject* other, int otherAttribute);

// The cut of a solid: a copy of the source's net cut by the plane, keeping
// the point's side, stored as a convex polyhedron (also when nothing is
// cut or nothing remains).
Computed cutSolid(ConstructionInputs& in, sDEObject* source, sMKPlane3* plane, sMKPoint3* point);
// get_objects_on of a cut: the objects on both the plane and the source.
int cutObjectsOn(sDEObject* relation, DEGetObjectsOnInfo* os, bool withPoint);

// A solid a cut accepts: a polynet3 answering its record with type 2
// (tetrahedron), 3 (box) or 4 (convex polyhedron).
bool isCuttableSolid(sDEObject* object);

}  // namespace de::construction

#endif
