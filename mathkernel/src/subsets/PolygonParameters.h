// The parameter of a point of a polygon: the fan triangle (C, V_i, V_i+1)
// about the isobarycentre C that holds it, and its coordinates there.
#ifndef OVXMK_SUBSETS_POLYGONPARAMETERS_H
#define OVXMK_SUBSETS_POLYGONPARAMETERS_H

#include "linear/Parameters.h"
#include "linear/Plane3.h"

namespace mk {

class PolygonalSurfaceSubset;

// False when the point is at infinity, the subset is no polygon or no fan
// triangle holds the point (the index then becomes -1).
bool polygonParameterFromPoint3(const LinearSystems::Plane3& plane, const PolygonalSurfaceSubset& subset,
                                const double* point, LinearSystems::PointInPolygonRep& parameter, int bits);

// (1 - s - t) C + s V(index) + t V(index + 1), indices taken cyclically,
// scaled to unit length.
bool pointFromPolygonParameter3(const LinearSystems::PointInPolygonRep& parameter,
                                const LinearSystems::Plane3& plane, const PolygonalSurfaceSubset& subset,
                                double* point, int bits);

}  // namespace mk

#endif
