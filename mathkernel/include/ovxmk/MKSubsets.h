// Subsets of curves (segments, rays, arcs): creation, clipping to the view
// box, drawing, segment and ray constructions, picking and parameters on
// lines, and the linear measures.
//
// Results follow the kernel's conventions: -1 for a handle of the wrong kind
// (or a missing record), 1 when computed, 0 when degenerate. Constructions of
// bounded objects answer kind codes: 2 segment, 3 ray, 0 degenerate.
#ifndef OVXMK_MKSUBSETS_H
#define OVXMK_MKSUBSETS_H

#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKTypes.h>

// ---- Curve subsets: one class behind the line and conic subset kinds ----
// A new subset is the whole curve.

MK_API sMKLineSubset2* MKCreateLineSubset2();
MK_API sMKLineSubset3* MKCreateLineSubset3();
MK_API sMKConicSubset2* MKCreateConicSubset2();
MK_API sMKConicSubset3* MKCreateConicSubset3();
MK_API int MKDestroyLineSubset2(sMKLineSubset2* subset);
MK_API int MKDestroyLineSubset3(sMKLineSubset3* subset);
MK_API int MKDestroyConicSubset2(sMKConicSubset2* subset);
MK_API int MKDestroyConicSubset3(sMKConicSubset3* subset);
MK_API int MKCopyLineSubset2(sMKLineSubset2* source, sMKLineSubset2* destination);
MK_API int MKCopyLineSubset3(sMKLineSubset3* source, sMKLineSubset3* destination);
MK_API int MKCopyConicSubset2(sMKConicSubset2* source, sMKConicSubset2* destination);
MK_API int MKCopyConicSubset3(sMKConicSubset3* source, sMKConicSubset3* destination);
// 0 after making the subset the whole curve.
MK_API int MKSetToFullLineSubset2(sMKLineSubset2* subset);
MK_API int MKSetToFullLineSubset3(sMKLineSubset3* subset);
MK_API int MKSetToFullConicSubset2(sMKConicSubset2* subset);
MK_API int MKSetToFullConicSubset3(sMKConicSubset3* subset);

// ---- Clipping and drawing: 0, or -1 ----

// The subset keeps what the transformation maps into the view square or box.
MK_API int MKClipLineSubset2(sMKLineSubset2* subset, sMKLine2* line, sMKTransfo2* transfo);
MK_API int MKClipLineSubset3(sMKLineSubset3* subset, sMKLine3* line, sMKTransfo3* transfo);
// Every interval of the subset as a group of line pieces; -1 for a NULL
// device before any handle is looked at.
MK_API int MKDiscretizeGraphicLine2(sMKLineSubset2* subset, sMKLine2* line, struct MKGraphicDevice* device);
MK_API int MKDiscretizeGraphicLine3(sMKLineSubset3* subset, sMKLine3* line, struct MKGraphicDevice* device);
// 1 when the point maps into the view square or box (faces included).
MK_API int MKClipPoint2(sMKPoint2* point, sMKTransfo2* transfo);
MK_API int MKClipPoint3(sMKPoint3* point, sMKTransfo3* transfo);

// ---- Parameters in subsets ----

MK_API int MKIsParameterInLineSubset3(sMKLineParameter3* parameter, sMKLine3* line, sMKLineSubset3* subset);
// 1 when the parameter lies in the subset afterwards (kept or moved to the
// nearest end), 0 when it cannot be evaluated.
MK_API int MKProjectParameterOnLineSubset3(sMKLineParameter3* parameter, sMKLineSubset3* subset,
                                           sMKLine3* line);

// ---- Segments and rays ----

// 2; 1 for equal points (nothing written); 0 degenerate.
MK_API int MKGetSegmentByTwoPoints3(sMKPoint3* a, sMKPoint3* b, sMKLine3* line, sMKLineSubset3* subset);
MK_API int MKGetSegmentByPointAndVector3(sMKPoint3* point, sMKVector3* vector, sMKLine3* line,
                                         sMKLineSubset3* subset);
// 3; 0 for equal points or degenerate.
MK_API int MKGetRayByTwoPoints3(sMKPoint3* a, sMKPoint3* b, sMKLine3* line, sMKLineSubset3* subset);

// ---- Picking and parameters on lines ----

MK_API int MKPickPointOnLine2(sMKLine2* line, struct MKPickRay* ray, sMKLineParameter2* parameter);
MK_API int MKPickPointOnLine3(sMKLine3* line, struct MKPickRay* ray, sMKLineParameter3* parameter);
MK_API int MKGetPointFromLineParameter2(sMKLineParameter2* parameter, sMKLine2* line, sMKPoint2* point);
MK_API int MKGetPointFromLineParameter3(sMKLineParameter3* parameter, sMKLine3* line, sMKPoint3* point);
MK_API int MKGetParameterFromLinePoint3(sMKPoint3* point, sMKLine3* line, sMKLineParameter3* parameter);
// result = p moved by length along the line's direction (weight 1).
MK_API int MKGetPointOnLineFromPointAndArcLength3(sMKLine3* line, sMKPoint3* point, sMKReal* length,
                                                  sMKPoint3* result);

// ---- Points in arrays ----

// 1 when a point hits the ray (index of the nearest, the ray taking its
// distance and depth), 0 when none; points at infinity never hit. A wrong
// handle answers -1 at once, earlier hits staying in the ray.
MK_API int MKPickPointInArray3(int count, sMKPoint3** points, struct MKPickRay* ray, int* index);
// 1 with the index of the finite point nearest to the given one, 0 when
// there is none (index -1).
MK_API int MKGetNearestPointInArray3(int count, sMKPoint3** points, sMKPoint3* point, int* index);

// ---- Linear measures: a real output is written only with the answer 1 ----

MK_API int MKGetDistanceBetweenTwoPoints2(sMKPoint2* first, sMKPoint2* second, sMKReal* distance);
MK_API int MKGetDistanceBetweenTwoPoints3(sMKPoint3* first, sMKPoint3* second, sMKReal* distance);
// The subset may be null (the whole line).
MK_API int MKGetDistanceBetweenPointAndLine3(sMKPoint3* point, sMKLine3* line, sMKLineSubset3* subset,
                                             sMKPoint3* foot, sMKReal* distance);
// The subset may be null (the whole plane).
MK_API int MKGetDistanceBetweenPointAndPlane3(sMKPoint3* point, sMKPlane3* plane, sMKPlaneSubset3* subset,
                                              sMKPoint3* foot, sMKReal* distance);
// The subsets may be null; they are checked but the result concerns the
// whole lines.
MK_API int MKGetDistanceBetweenTwoLines3(sMKLine3* first, sMKLineSubset3* firstSubset, sMKLine3* second,
                                         sMKLineSubset3* secondSubset, sMKPoint3* firstFoot,
                                         sMKPoint3* secondFoot, sMKReal* distance);
// The vertex comes first; degrees when the low byte of `degrees` is not 0.
MK_API int MKGetAngleByThreePoints3(sMKPoint3* vertex, sMKPoint3* p, sMKPoint3* q, int degrees,
                                    sMKReal* angle);
MK_API int MKGetAngleByLineAndPlane3(sMKLine3* line, sMKPlane3* plane, int degrees, sMKReal* angle);
MK_API int MKGetLengthOfSubline3(sMKLine3* line, sMKLineSubset3* subset, sMKReal* length);
MK_API int MKGetIsobarycenterOfSubline3(sMKLine3* line, sMKLineSubset3* subset, sMKPoint3* point);
MK_API int MKGetEndpointsOfSubline2(sMKLine2* line, sMKLineSubset2* subset, sMKPoint2* first,
                                    sMKPoint2* second);
MK_API int MKGetEndpointsOfSubline3(sMKLine3* line, sMKLineSubset3* subset, sMKPoint3* first,
                                    sMKPoint3* second);
MK_API int MKGetOriginOfSubline3(sMKLine3* line, sMKLineSubset3* subset, sMKPoint3* origin);

// Plane subsets. Length and area set the real to 0 first: 1 with the value,
// 0 when the region reaches infinity, -1 when a point cannot be evaluated
// (and, for the area, for any kind other than 0, with nothing written).
MK_API int MKGetLengthOfSubplane3(sMKPlane3* plane, sMKPlaneSubset3* subset, sMKReal* length);
MK_API int MKGetAreaOfSubplane3(sMKPlane3* plane, sMKPlaneSubset3* subset, int kind, sMKReal* area);
MK_API int MKGetNumberOfSubplaneVertices3(sMKPlane3* plane, sMKPlaneSubset3* subset, int* count);
// The first n vertices with weight 1; 0 (points untouched) when they cannot
// be had.
MK_API int MKGetCoordinatesOfSubplaneVertices3(int n, sMKPlane3* plane, sMKPlaneSubset3* subset,
                                               sMKPoint3** points);
MK_API int MKGetSubplaneXYZBoundingBox(sMKPlane3* plane, sMKPlaneSubset3* subset, double* min, double* max);

#endif
