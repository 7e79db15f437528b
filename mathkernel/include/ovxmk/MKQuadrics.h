// Quadrics of space (spheres, cones, cylinders, planes): values, picking,
// clipping and drawing of quadric subsets.
//
// Results follow the kernel's conventions: -1 for a handle of the wrong kind
// or a missing record (ray, device), creators null on failure.
#ifndef OVXMK_MKQUADRICS_H
#define OVXMK_MKQUADRICS_H

#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKTypes.h>

// A new quadric has kind 1 (no surface), an all-zero frame and matrix and
// both bounding planes (0, 0, 0, 1).
MK_API sMKQuadric3* MKCreateQuadric3();
MK_API int MKDestroyQuadric3(sMKQuadric3* quadric);
// 0 after copying the complete value, derived data included.
MK_API int MKCopyQuadric3(sMKQuadric3* source, sMKQuadric3* destination);

// 1 with the chart and parameters of the hit nearest along the ray in front
// of the ray's depth on entry (the ray then takes the hit's depth and
// distance); 0, ray unchanged, when nothing is hit.
MK_API int MKPickPointOnQuadric3(sMKQuadric3* quadric, struct MKPickRay* ray,
                                 sMKQuadricParameter3* parameter);

// A quadric subset is not cut to the view box: 0, subset unchanged.
MK_API int MKClipQuadricSubset3(sMKQuadricSubset3* subset, sMKQuadric3* quadric, sMKTransfo3* transfo);
// The whole quadric, once: a sphere (primitive kind 9) or a cone or
// cylinder (11, 12) with its rims (10); -1 for a NULL device before any
// handle is looked at.
MK_API int MKDiscretizeGraphicQuadric3(sMKQuadricSubset3* subset, sMKQuadric3* quadric,
                                       struct MKGraphicDevice* device);

// ---- Constructions: 1 built, 0 degenerate input, -1 wrong handle ----

// The cone from a proper conic to the apex, bounded by the conic's plane and
// the parallel plane through the apex.
MK_API int MKGetConeByConicAndPoint3(sMKConic3* conic, sMKPoint3* apex, sMKQuadric3* result);
// The cylinder swept by the conic moved along the vector, bounded by the
// conic's plane and its image.
MK_API int MKGetCylinderProductOfConicByVector3(sMKConic3* conic, sMKVector3* vector, sMKQuadric3* result);
// The cylinder on the conic with rulings parallel to the line, bounded
// around the line's point nearest the origin.
MK_API int MKGetCylinderProductOfConicByLine3(sMKConic3* conic, sMKLine3* line, sMKQuadric3* result);
// Circular cylinders around an axis through a point, bounded by the planes
// perpendicular to the axis: around the axis point nearest the origin, or at
// the segment's ends. The ray variant always answers 0, quadric unchanged.
MK_API int MKGetCylinderByAxisAndPoint3(sMKLine3* axis, sMKPoint3* point, sMKQuadric3* result);
MK_API int MKGetCylinderByRayAndPoint3(sMKLine3* axis, sMKLineSubset3* ray, sMKPoint3* point,
                                       sMKQuadric3* result);
MK_API int MKGetCylinderBySegmentAndPoint3(sMKLine3* axis, sMKLineSubset3* segment, sMKPoint3* point,
                                           sMKQuadric3* result);
// 1 sphere, 0 plane (a point or centre at infinity), -1 equal points.
MK_API int MKGetSphereByCenterAndPoint3(sMKPoint3* centre, sMKPoint3* point, sMKQuadric3* result);
MK_API int MKGetSphereByCenterAndRadius3(sMKPoint3* centre, sMKReal* radius, sMKQuadric3* result);
// 1 sphere, 0 plane of four coplanar points, -1 failure.
MK_API int MKGetSphereByFourPoints3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPoint3* p3,
                                    sMKQuadric3* result);

// ---- Polars and readings ----

// Spheres and cones only.
MK_API int MKGetPolarPlaneByPointAndQuadric3(sMKPoint3* point, sMKQuadric3* quadric, sMKPlane3* result);
// Spheres only; 0 for a singular matrix.
MK_API int MKGetPolarPointByPlaneAndQuadric3(sMKPlane3* plane, sMKQuadric3* quadric, sMKPoint3* result);
// Centre of a sphere, centroid of a solid cone, middle of a cylinder's axis
// piece; the subset may be null.
MK_API int MKGetQuadricBarycenter(sMKQuadric3* quadric, sMKQuadricSubset3* subset, sMKPoint3* result);
// Sphere: (cx, cy, cz, 1, r) and 1; plane: its four coefficients, 0 and 0;
// -1 for other kinds, a wrong handle or a null array, nothing written.
MK_API int MKGetSphereDoubleCoordinates3(sMKQuadric3* quadric, double* out);
// The plane of a sphere degenerated into a plane (kind 5).
MK_API int MKGetPlaneOfDegeneratedQuadric3(sMKQuadric3* quadric, sMKPlane3* result);

// ---- Intersections ----

// The number of points written (2, 1, 0; the second output only with 2), -1
// for a wrong handle or a failed computation; 0 for a new quadric.
MK_API int MKGetPointsByLineAndQuadric3(sMKLine3* line, sMKQuadric3* quadric, sMKPoint3* first,
                                        sMKPoint3* second);
// The common points of two coplanar circles (or of a circle and a double
// line, or two double lines); 0 for circles of distinct planes and for
// concentric ones.
MK_API int MKGetPointsByTwoCoplanarCircles3(sMKConic3* firstCircle, sMKConic3* secondCircle, sMKPoint3* first,
                                            sMKPoint3* second);
// The conic cut from the quadric by the plane: 1, or 0.
MK_API int MKGetConicByQuadricAndPlane3(sMKQuadric3* quadric, sMKPlane3* plane, sMKConic3* result);
// The circle common to two spheres: 1, or 0 (touching, apart, one inside
// the other, or a quadric that is no sphere).
MK_API int MKGetCircleByTwoSpheres3(sMKQuadric3* firstSphere, sMKQuadric3* secondSphere, sMKConic3* result);

// ---- Measures: unbounded quadrics write the largest double and answer 0;
// the area may answer a negative step code of the cylinder ----

MK_API int MKGetAreaOfQuadric3(sMKQuadric3* quadric, sMKReal* result);
MK_API int MKGetVolumeOfQuadric3(sMKQuadric3* quadric, sMKReal* result);

// ---- Parameters: 1, 0 when the conversion is not possible, -1 ----

MK_API int MKGetPointFromQuadricParameter3(sMKQuadricParameter3* parameter, sMKQuadric3* quadric,
                                           sMKPoint3* result);
MK_API int MKGetParameterFromQuadricPoint3(sMKPoint3* point, sMKQuadric3* quadric,
                                           sMKQuadricParameter3* result);

#endif
