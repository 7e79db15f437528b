// Placement of a point in space from a pick ray, shared by the free point's
// relation and its tests.
#ifndef OVX_GEOMETRY3_FREEPOINTINSPACE_H
#define OVX_GEOMETRY3_FREEPOINTINSPACE_H

#include <ovxgeometry3/DEConstructions3.h>

namespace de {

// The point the ray places with the creation info: on the horizontal plane at
// height z, or on the vertical line through (x, y); snapped to the half grid
// when asked. 1 placed into out; 0 rejected (ray too flat or too steep, the
// point behind the origin, beyond 40 from the origin or not finite).
int placeFromRay(const DEFpisCreationInfo& info, const double origin[3], const double direction[3],
                 double out[3]);

}  // namespace de

#endif
