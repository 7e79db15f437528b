// Distances, angles and the measures of line subsets. Each routine answers
// true when the measure exists and writes its outputs then (the foot points
// of the distances are written along the way, as their callers expect).
#ifndef OVXMK_SUBSETS_LINEARMEASURES_H
#define OVXMK_SUBSETS_LINEARMEASURES_H

#include <functional>

#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "subsets/CurveSubset.h"

namespace mk {

// Euclidean distance of two homogeneous points of n coordinates; false when
// either is at infinity.
bool distanceBetweenTwoPoints(int n, const double* p, const double* q, double* distance, int bits);

// Distance of P to the line, or to the subset when one is given; foot (4
// values, unit length) receives the nearest point.
bool distanceBetweenPointAndLine3(const double* point, const LinearSystems::Line3& line,
                                  const CurveSubset* subset, double* foot, double* distance, int bits);

// Moves a plane parameter (chart, u, v) into a region of the plane; false
// when that cannot be done.
using PlaneParameterProjection = std::function<bool(int* chart, double* u, double* v)>;

// Distance of P to the plane, or to a region of it when a projection is
// given; foot (4 values, unit length) receives the nearest point.
bool distanceBetweenPointAndPlane3(const double* point, const LinearSystems::Plane3& plane,
                                   const PlaneParameterProjection* projection, double* foot, double* distance,
                                   int bits);

// The common perpendicular of two lines: its feet (4 values each, unit
// length) and its length.
bool distanceBetweenTwoLines3(const LinearSystems::Line3& first, const LinearSystems::Line3& second,
                              double* firstFoot, double* secondFoot, double* distance, int bits);

// The angle at the vertex V between the directions to P and to Q, in [0, pi]
// (or [0, 180] in degrees).
bool angleAtVertex3(const double* vertex, const double* p, const double* q, bool degrees, double* angle,
                    int bits);
// The angle between a line and a plane, in [0, pi/2] (or [0, 90]).
bool angleOfLineAndPlane3(const LinearSystems::Line3& line, const LinearSystems::Plane3& plane, bool degrees,
                          double* angle, int bits);

// Measures of a subset of a curve whose points have `dimension` affine
// coordinates.
// Total length; false when the subset reaches infinity.
bool lengthOfSubline(const Curve& curve, const CurveSubset& subset, int dimension, double* length, int bits);
// Length-weighted centre (dimension + 1 values: weight 1, or the point at
// infinity an interval reaches), scaled to unit length; false when the
// total length is zero under the threshold.
bool isobarycenterOfSubline(const Curve& curve, const CurveSubset& subset, int dimension, double* point,
                            int bits);
// The two ends of a connected subset (size homogeneous values each), scaled
// to unit length.
bool endpointsOfSubline(const Curve& curve, const CurveSubset& subset, int size, double* first,
                        double* second, int bits);
// The finite end of a ray, affine then scaled to unit length; `point`
// receives the first end point along the way.
bool originOfSubline(const Curve& curve, const CurveSubset& subset, int size, double* point, int bits);

}  // namespace mk

#endif
