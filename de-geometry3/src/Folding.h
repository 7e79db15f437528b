// Free folding of a solid's net: the hinge under the pointer, the hints shown
// while hovering it, the angle a drag gives the grabbed hinge and the angle
// snapping of a drag.
#ifndef OVX_GEOMETRY3_FOLDING_H
#define OVX_GEOMETRY3_FOLDING_H

#include <ovxbase/DEHelpers.h>

#include "Geometry3Utils.h"
#include "Kernel.h"

struct DEPickList;

namespace de {

// A hinge picked on a folded net.
struct FoldingHinge {
    sDEObject* picked;         // the folded polynet3; null when none
    NetFoldingInfo folding;    // its net, context and folding relation
    MKNetFoldingEdgeInfo edge;  // the kernel's hinge record
};

// The first entry of the pick list showing a folded net with a hinge under
// the pick ray: its polynet3 (the record filled), or null.
sDEObject* pickFoldingHinge(const DEPickList* picks, FoldingHinge& hinge);

// The hover hints of a hinge: its line, the grabbed point of its face and
// the circle that point travels on, made defined under the owner and handed
// to the adder in that order; false (nothing left) when a step fails.
bool createFoldingHints(sDEObject* owner, const MKNetFoldingEdgeInfo& edge, DEObjectEnumerator* adder);

// The hinge's angle for a pointer ray: where the ray crosses the plane
// through the grabbed point perpendicular to the hinge, measured from the
// neighbouring face, in [0, 2pi). Stored as the record's current angle;
// false (the angle unchanged) when the ray runs along that plane or a
// direction vanishes.
bool computeHingeAngle(MKNetFoldingEdgeInfo& edge, const double origin[3], const double direction[3]);

// Fine: the nearest multiple of 15 degrees. Otherwise the nearest multiple
// of pi when within 4 degrees of it, else the angle itself.
double snapFoldingAngle(double angle, bool fine);

}  // namespace de

#endif
