// Spheres through four points or by centre and radius, and the polar plane
// of a point, shared by the quadric constructions and the inversions.
#ifndef OVXMK_QUADRICS_SPHEREBUILDERS_H
#define OVXMK_QUADRICS_SPHEREBUILDERS_H

#include "linear/Plane3.h"
#include "quadrics/Quadric3.h"

namespace mk {
namespace QuadraticSystems {

// The sphere through four points (4 coordinates each): 1 a sphere, 0 the
// plane (kind 5) of four coplanar points, -1 on failure (a point at
// infinity, no common centre); the quadric is written on 1 and 0 only.
int sphereByFourPoints(const double* const points[4], Quadric3& quadric, int bits);

// The sphere of kind 0 by its centre (as stored) and radius; false, nothing
// written, for a radius that is not positive or a centre at infinity.
bool sphereByCentreAndRadius(const double* centre, double radius, Quadric3& quadric, int bits);

// The plane Q p scaled to unit length, for spheres and cones (kinds 0 and
// 2); false, nothing written, otherwise.
bool polarPlaneOfPoint(const Quadric3& quadric, const double* point, LinearSystems::Plane3& plane, int bits);

}  // namespace QuadraticSystems
}  // namespace mk

#endif
