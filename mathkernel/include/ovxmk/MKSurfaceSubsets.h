// Plane and quadric subsets: regions of a plane (polygons, triangles,
// regular and star polygons, sectors, half-planes) kept as triangulated
// charts, their constructions, queries, clipping, drawing and picking, and
// the parameters of points on planes and polygons.
#ifndef OVXMK_MKSURFACESUBSETS_H
#define OVXMK_MKSURFACESUBSETS_H

#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKTypes.h>

// ---- Values: create, destroy, copy (plane and quadric subsets share one class) ----

// A new subset is the whole surface.
MK_API sMKPlaneSubset3* MKCreatePlaneSubset3();
MK_API sMKQuadricSubset3* MKCreateQuadricSubset3();
MK_API int MKDestroyPlaneSubset3(sMKPlaneSubset3* subset);
MK_API int MKDestroyQuadricSubset3(sMKQuadricSubset3* subset);
MK_API int MKCopyPlaneSubset3(sMKPlaneSubset3* source, sMKPlaneSubset3* destination);
MK_API int MKCopyQuadricSubset3(sMKQuadricSubset3* source, sMKQuadricSubset3* destination);
// 0; the region becomes the whole surface, the vertex list stays.
MK_API int MKSetToFullPlaneSubset3(sMKPlaneSubset3* subset);
MK_API int MKSetToFullQuadricSubset3(sMKQuadricSubset3* subset);

// ---- Constructions: the kind code (1 half-plane, 2 sector, 3 triangle, 4 convex
// polygon, 5 other polygon), 0 degenerate, -1 wrong handle ----

// symbol, when not null, receives {0, 0} or the regular-polygon symbol {n, d}.
MK_API int MKGetTriangleByThreePoints3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPlane3* plane,
                                       sMKPlaneSubset3* subset, int* symbol);
MK_API int MKGetSectorByThreePoints3(sMKPoint3* vertex, sMKPoint3* b, sMKPoint3* c, sMKPlane3* plane,
                                     sMKPlaneSubset3* subset);
MK_API int MKGetHalfPlaneByLineAndPoint3(sMKLine3* line, sMKPoint3* point, sMKPlane3* plane,
                                         sMKPlaneSubset3* subset);
MK_API int MKGetPolygonByNPoints3(int n, sMKPoint3** points, sMKPlane3* plane, sMKPlaneSubset3* subset,
                                  int* symbol);
MK_API int MKGetRegularPolygonByAxisAndPoint3(const int* symbol, sMKLine3* axis, sMKPoint3* point,
                                              sMKPlane3* plane, sMKPlaneSubset3* subset);
MK_API int MKGetRegularPolygonOnPlaneByCenterAndPoint3(const int* symbol, sMKPlane3* plane, sMKPoint3* centre,
                                                       sMKPoint3* point, sMKPlane3* result,
                                                       sMKPlaneSubset3* subset);

// ---- Queries ----

// 1 inside (boundary included), 0 outside or not evaluable.
MK_API int MKIsParameterInPlaneSubset3(sMKPlaneParameter3* parameter, sMKPlane3* plane,
                                       sMKPlaneSubset3* subset);
// 1 when the parameter now lies in the region, 0 when it cannot be handled.
MK_API int MKProjectParameterOnPlaneSubset3(sMKPlaneParameter3* parameter, sMKPlaneSubset3* subset,
                                            sMKPlane3* plane);
// 1 with the vertex (a polygon's index is taken cyclically), 0 when none.
MK_API int MKGetSubplaneVertex3(sMKPlane3* plane, sMKPlaneSubset3* subset, int index, sMKPoint3* point);
// The segment construction's answer for edge index (2 written, 1 equal end
// points), 0 when there is no such edge.
MK_API int MKGetSubplaneEdge3(sMKPlane3* plane, sMKPlaneSubset3* subset, int index, sMKLine3* line,
                              sMKLineSubset3* lineSubset);
// 1 with the index, 0 when none (index -1); -1 also for a null index.
MK_API int MKGetNearestSubplaneVertex3(sMKPlane3* plane, sMKPlaneSubset3* subset, sMKPoint3* point,
                                       int* index);
// 1 with the edge joining the vertices nearest to the two points, 0 when
// they are not adjacent (index -1); -1 also for a null index.
MK_API int MKGetNearestSubplaneEdge3(sMKPlane3* plane, sMKPlaneSubset3* subset, sMKPoint3* first,
                                     sMKPoint3* second, int* index);
// elementKind 1 vertices, 2 edges: 1 hit with the index, 0 none, -1 for
// another kind, a null ray or a null index.
MK_API int MKPickSubplaneElement3(sMKPlane3* plane, sMKPlaneSubset3* subset, int elementKind, MKPickRay* ray,
                                  int* index);

// ---- Clipping and drawing: 0, -1 for a wrong handle or a null device ----

MK_API int MKClipPlaneSubset3(sMKPlaneSubset3* subset, sMKPlane3* plane, sMKTransfo3* transformation);
MK_API int MKDiscretizeGraphicPlane3(sMKPlaneSubset3* subset, sMKPlane3* plane, MKGraphicDevice* device);

// ---- Picking and parameters on planes and polygons: 1 done, 0 failed ----

MK_API int MKPickPointOnPlane3(sMKPlane3* plane, MKPickRay* ray, sMKPlaneParameter3* parameter);
MK_API int MKGetPointFromPlaneParameter3(sMKPlaneParameter3* parameter, sMKPlane3* plane, sMKPoint3* point);
MK_API int MKGetParameterFromPlanePoint3(sMKPoint3* point, sMKPlane3* plane, sMKPlaneParameter3* parameter);
MK_API int MKGetPointFromPolygonParameter3(sMKPolygonParameter3* parameter, sMKPlane3* plane,
                                           sMKPlaneSubset3* subset, sMKPoint3* point);
MK_API int MKGetParameterFromPolygonPoint3(sMKPlane3* plane, sMKPlaneSubset3* subset, sMKPoint3* point,
                                           sMKPolygonParameter3* parameter);
// 1; index -1, s = t = 0.
MK_API int MKResetPolygonParameter3(sMKPolygonParameter3* parameter);

#endif
