// The circle (or line) through three points of space, shared by the circle
// constructions and the inversions.
#ifndef OVXMK_CONICS_CIRCLEBUILDER_H
#define OVXMK_CONICS_CIRCLEBUILDER_H

#include "conics/Conic3.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "subsets/CurveSubset.h"

namespace mk {
namespace QuadraticSystems {

// The circle through P1, P2, P3 (4 coordinates each), oriented by the
// reference plane's normal when one is given, else by the order of the
// points; three collinear points give the double line P1P2 (kind 2). False
// when two points coincide, one is at infinity or null, or the conic cannot
// be built.
bool circleByThreePoints(const double* p1, const double* p2, const double* p3,
                         const LinearSystems::Plane3* reference, Conic3& conic, int bits);

// The circle of the point around the axis, oriented against the axis
// direction; for an axis at infinity the double line of the point and the
// axis. False, nothing written, for a point on the axis or at infinity.
bool circleAroundAxis(const LinearSystems::Line3& axis, const double* point, Conic3& conic, int bits);

// The subset becomes the arc of the circle (or the piece of the double line)
// from A to B that contains C, the three given by their (chart, t).
void fillCircleArc(CurveSubset& subset, const int* chart, const double* t, int bits);

}  // namespace QuadraticSystems
}  // namespace mk

#endif
