// Linear constructions: meets, joins, points and lines at infinity, polar
// elements, midpoints, sums of a point and a vector, bisector and
// perpendicular planes, and ranks of systems of points or lines.
//
// Every construction answers true when it built its result and false when
// the inputs do not determine it; it writes its output only on true, and
// reads all its inputs before writing, so the output may be one of them.
// Point results are homogeneous coordinate arrays (3 values in the plane,
// 4 in space) scaled to unit length unless said otherwise.
#ifndef OVXMK_LINEAR_CONSTRUCTIONS_H
#define OVXMK_LINEAR_CONSTRUCTIONS_H

#include "linear/Line2.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"

namespace mk {

using LinearSystems::Line2;
using LinearSystems::Line3;
using LinearSystems::Plane3;

// ---- Incidence forms of space lines ----

// The plane through the line and the point X = (x, xi):
// (xi m + d x x, -m.x); null when the point is on the line.
void joinPlane3(const Line3& line, const double* point, double* plane);
// The point where the line crosses the plane (n, delta):
// (delta d + m x n, -d.n); null when the line lies in the plane.
void meetPoint3(const Line3& line, const Plane3& plane, double* point);
// d.m' + d'.m zero under the threshold: crossing, parallel or equal lines.
bool areLinesCoplanar3(const Line3& first, const Line3& second, int bits);

// ---- Plane ----

bool pointByTwoLines2(const Line2& first, const Line2& second, double* point, int bits);
// Basis A and B = the points (each with a non-negative weight), the
// coefficients the null vector of A and B.
bool lineByTwoPoints2(const double* first, const double* second, Line2& line, int bits);
// The line through the point in the direction (vx, vy).
bool lineByPointAndVector2(const double* point, const double* vector, Line2& line, int bits);
// (-b, a, 0): the line's direction.
bool pointAtInfinityOfLine2(const Line2& line, double* point, int bits);
// (beta a + alpha b, 2 alpha beta) for two points of `size` coordinates:
// the affine midpoint, or the point at infinity when one is; the sum of the
// two directions when both are.
bool middleOfTwoPoints(int size, const double* first, const double* second, double* point, int bits);
// (x + xi v, xi), not scaled.
void pointSumOfPointAndVector(int size, const double* point, const double* vector, double* result);

// ---- Space ----

bool lineByTwoPoints3(const double* first, const double* second, Line3& line, int bits);
// Basis A = the point, B = (v, 0).
bool lineByPointAndVector3(const double* point, const double* vector, Line3& line, int bits);
bool lineByTwoPlanes3(const Plane3& first, const Plane3& second, Line3& line, int bits);
bool planeByThreePoints3(const double* p0, const double* p1, const double* p2, Plane3& plane, int bits);
bool planeByLineAndPoint3(const Line3& line, const double* point, Plane3& plane, int bits);
bool pointByThreePlanes3(const Plane3& p0, const Plane3& p1, const Plane3& p2, double* point, int bits);
bool pointByLineAndPlane3(const Line3& line, const Plane3& plane, double* point, int bits);
// The two coplanar-line constructions, without the coplanarity test.
bool pointByTwoCoplanarLines3(const Line3& first, const Line3& second, double* point, int bits);
bool planeByTwoCoplanarLines3(const Line3& first, const Line3& second, Plane3& plane, int bits);
// The bisector plane of the angle A, B, C at the vertex B.
bool bisectorPlaneByThreePoints3(const double* a, const double* b, const double* c, Plane3& plane, int bits);
bool planePerpendicularToLineByPoint3(const Line3& line, const double* point, Plane3& plane, int bits);
// (-d, 0): the line's point at infinity.
bool pointAtInfinityOfLine3(const Line3& line, double* point, int bits);
bool lineAtInfinity3(const Plane3& plane, Line3& line, int bits);
// (-x, -y, -z, 0) of the first three coordinates of a 4-vector.
bool oppositePointAtInfinity3(const double* x, double* point, int bits);
// (n, 0): the plane's normal direction.
bool normalPointAtInfinity3(const Plane3& plane, double* point, int bits);
// (d x n, 0): the direction within the plane perpendicular to the line.
bool crossPointAtInfinity3(const Line3& line, const Plane3& plane, double* point, int bits);
// d = 0, m = the source's d: the line at infinity of the planes
// perpendicular to the source.
bool polarLineAtInfinity3(const Line3& source, Line3& line, int bits);
// P made affine, then P + s u with u the line's unit direction; weight 1,
// not scaled to unit length.
bool pointAtDistanceOnLine3(const double* point, const Line3& line, double distance, double* result,
                            int bits);
bool middleOfTwoPoints3(const double* first, const double* second, double* point, int bits);

// ---- Ranks ----

// The rank of `count` vectors of `size` values (vector i at vectors[i]):
// the number of independent directions under the threshold.
int rankOfVectors(int count, int size, const double* const* vectors, int bits);

}  // namespace mk

#endif
