// Regular and star polygons {n, d}: the triangulated region of a plane
// subset, and the constructions that place one in space.
#ifndef OVXMK_SUBSETS_REGULARPOLYGON_H
#define OVXMK_SUBSETS_REGULARPOLYGON_H

#include "linear/Line3.h"
#include "linear/Plane3.h"

namespace mk {

class PolygonalSurfaceSubset;

// True for a valid symbol: n >= 3, d >= 1 and 2d < n.
bool isValidPolygonSymbol(const int symbol[2]);

// Builds the polygon {n, d} of circumradius r into chart 2 of the subset
// (vertex k at angle 2 pi k / n), empties charts 0 and 1 and fills the
// vertex list; the kind (3 for {3, 1}, 4 for another convex polygon, 5 for
// a star) goes to the subset and to *kind. False on an invalid symbol or a
// failed step.
bool buildPolygonTriangulation(double r, const int symbol[2], PolygonalSurfaceSubset& subset, int* kind,
                               int bits);

// The polygon {n, d} in the plane through P perpendicular to the axis,
// centred on the axis, with P as its first vertex: its kind, 0 on failure.
int regularPolygonByAxisAndPoint3(const int symbol[2], const LinearSystems::Line3& axis, const double* point,
                                  LinearSystems::Plane3& plane, PolygonalSurfaceSubset& subset, int bits);
// The polygon {n, d} in a given plane, with the given centre and P as its
// first vertex: its kind, 0 on failure.
int regularPolygonOnPlaneByCenterAndPoint3(const int symbol[2], const LinearSystems::Plane3& carrier,
                                           const double* centre, const double* point,
                                           LinearSystems::Plane3& plane, PolygonalSurfaceSubset& subset,
                                           int bits);

// Sets the plane's basis to (e1, 0), (e2, 0), (c, 1) and refreshes it; the
// frame of every polygon, whose chart 2 then holds the local coordinates.
bool setPolygonFrame(LinearSystems::Plane3& plane, const double* e1, const double* e2, const double* c,
                     int bits);

}  // namespace mk

#endif
