// The plane subsets built from points: angular sectors, half-planes and
// polygons (the triangle being the polygon of three points). Each answers
// its kind code (1 half-plane, 2 sector, 3 triangle, 4 convex polygon, 5
// other polygon) or 0 when the configuration is degenerate; the carrier is
// written before the subset, and a later failure leaves partial results.
#ifndef OVXMK_SUBSETS_POLYGONCONSTRUCTIONS_H
#define OVXMK_SUBSETS_POLYGONCONSTRUCTIONS_H

#include "linear/Line3.h"
#include "linear/Plane3.h"

namespace mk {

class PolygonalSurfaceSubset;

// The plane ABC and the sector with vertex A between the rays AB and AC.
int sectorByThreePoints3(const double* a, const double* b, const double* c, LinearSystems::Plane3& plane,
                         PolygonalSurfaceSubset& subset, int bits);

// The plane of the line and the point, and the closed half-plane bounded by
// the line on the point's side.
int halfPlaneByLineAndPoint3(const LinearSystems::Line3& line, const double* point,
                             LinearSystems::Plane3& plane, PolygonalSurfaceSubset& subset, int bits);

// The polygon of n points (4 homogeneous coordinates each, point i at
// points + 4 i) in order. symbol, when not null, receives {0, 0} or the
// regular-polygon symbol the points form.
int polygonByPoints3(int n, const double* points, LinearSystems::Plane3& plane,
                     PolygonalSurfaceSubset& subset, int* symbol, int bits);

// Convexity of a closed outline of local points (u, v pairs): every turn
// that is not zero has the sign of the first one, and the outline turns
// once around (a star outline whose turns all agree is not convex).
bool isConvexOutline(int n, const double* local, int bits);

}  // namespace mk

#endif
