// Fits that turn point sets into frames: the plane of a set of points in
// space, and the direct similitude carrying one triangle onto another.
// Points are homogeneous space points of 4 doubles (weight last).
#ifndef OVXMK_ALGEBRA_GEOMETRICFITS_H
#define OVXMK_ALGEBRA_GEOMETRICFITS_H

namespace mk {

// n points, point i at points + i*stride. True with the frame of the points'
// plane (centre c, orthonormal axes u and w, 3 doubles each) and every point
// rewritten as (u.(p-c), w.(p-c), 1, 1). False when a point is at infinity,
// the points are not planar, coincide or are collinear, or the
// eigen-decomposition did not converge. The points are dehomogenised in
// place even when the fit fails.
bool fitPlaneToPoints(int n, double* points, int stride, double* c, double* u, double* w,
                      int bits);

// True with matrix (4 x 4, by columns) set to the direct similitude T
// (s*R with R a rotation, s > 0, then a translation) with T(source0) =
// target0, mapping the ray source0->source1 onto the ray target0->target1
// and the side of source2 onto the side of target2. False, matrix
// unchanged, when a point is at infinity, a first edge has zero length or a
// triangle is flat.
bool fitSimilitude3(const double* const targets[3], const double* const sources[3],
                    double* matrix, int bits);

}  // namespace mk

#endif
