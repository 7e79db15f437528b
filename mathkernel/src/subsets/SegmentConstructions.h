// Segments and rays: a space line through two points and the subset of it
// that the piece covers. The answers are the kind codes of bounded linear
// objects: 2 segment, 3 ray, 1 for a segment between equal points (nothing
// written), 0 degenerate.
#ifndef OVXMK_SUBSETS_SEGMENTCONSTRUCTIONS_H
#define OVXMK_SUBSETS_SEGMENTCONSTRUCTIONS_H

#include "linear/Line3.h"
#include "subsets/CurveSubset.h"

namespace mk {

constexpr int kSegmentKind = 2;
constexpr int kRayKind = 3;

// The line AB (A and B as its basis) and the segment from A to B, or the
// ray from A through B with its point at infinity.
int segmentOrRayByTwoPoints3(const double* a, const double* b, bool ray, LinearSystems::Line3& line,
                             CurveSubset& subset, int bits);
// The segment from P to the point sum P + v = (x + w v, w).
int segmentByPointAndVector3(const double* point, const double* vector, LinearSystems::Line3& line,
                             CurveSubset& subset, int bits);

}  // namespace mk

#endif
