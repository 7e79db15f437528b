// Cutting a surface subset down to the view box: a plane subset keeps, in
// every chart, the part inside the four faces of the two view axes that are
// not the plane's dominant normal axis.
#ifndef OVXMK_SUBSETS_SURFACECLIPPING_H
#define OVXMK_SUBSETS_SURFACECLIPPING_H

#include "linear/Plane3.h"
#include "linear/Surface.h"

namespace mk {

class PolygonalSurfaceSubset;

// transform: the 4 x 4 view transformation, by columns. A plane whose image
// lies at infinity empties the subset; a failing cut stops the clip and
// keeps the cuts already made.
void clipPlaneSubset(const LinearSystems::Plane3& plane, const double* transform,
                     PolygonalSurfaceSubset& subset, int bits);

// The clip of any surface: planes use the routine above, other surfaces
// their own interface operation.
void clipSurfaceSubset(const Surface& surface, const double* transform, PolygonalSurfaceSubset& subset,
                       int bits);

}  // namespace mk

#endif
