// Picking on planes and polygons, the point hit test of pick rays, and the
// conversions between plane points and their stored parameters.
#ifndef OVXMK_SUBSETS_PLANEPICKING_H
#define OVXMK_SUBSETS_PLANEPICKING_H

#include <ovxmk/MKGraphics.h>

#include "linear/ExportSupport.h"
#include "linear/Plane3.h"
#include "linear/Surface.h"

namespace mk {

class PolygonalSurfaceSubset;

// A pick ray handed to an export must exist with its origin and direction;
// throws std::bad_cast otherwise.
inline MKPickRay& checkedRay(MKPickRay* ray) {
    requireArray(ray);
    requireArray(ray->origin);
    requireArray(ray->direction);
    return *ray;
}

// The point hit test: a finite point (4 homogeneous coordinates) hits when
// its distance to the ray is strictly below the ray's distance; the ray
// then takes its distance and depth. A point at infinity never hits.
bool hitTestPointOnRay(const double* point, MKPickRay* ray, int bits);

// Where the ray meets the plane, as unit-length weights over the plane's
// basis; writes the ray's depth (not its distance). False, ray untouched,
// for a ray parallel to the plane.
bool pickPlane3(const LinearSystems::Plane3& plane, MKPickRay* ray, double* weights, int bits);
// The same as a chart parameter (the plane's own pick operation).
bool pickPlane3Parameter(const LinearSystems::Plane3& plane, MKPickRay* ray, int* chart, double* u, double* v,
                         int bits);
// The pick of any surface as a chart parameter: planes use the routine
// above, other surfaces their own interface operation.
bool pickSurfaceParameter(const Surface& surface, MKPickRay* ray, int* chart, double* u, double* v, int bits);

// Stored plane parameter (3 values) to point and back, both unit length.
bool pointFromPlaneRep(const LinearSystems::Plane3& plane, const double* rep, double* point, int bits);
bool planeRepFromWeights(const LinearSystems::Plane3& plane, const double* weights, double* rep, int bits);
bool planeRepFromPoint(const LinearSystems::Plane3& plane, const double* point, double* rep, int bits);
// Stored plane parameter to a chart parameter and back.
bool chartFromPlaneRep(const LinearSystems::Plane3& plane, const double* rep, int* chart, double* u,
                       double* v, int bits);
bool planeRepFromChart(const LinearSystems::Plane3& plane, int chart, double u, double v, double* rep,
                       int bits);

// Picks a vertex (element kind 1) or an edge (kind 2) of a plane subset:
// 1 with the triangulation's vertex or edge number, 0 when nothing is hit
// or a step fails, -1 for another element kind.
int pickSubplaneElement(const LinearSystems::Plane3& plane, const PolygonalSurfaceSubset& subset,
                        int elementKind, MKPickRay* ray, int* index, int bits);

}  // namespace mk

#endif
