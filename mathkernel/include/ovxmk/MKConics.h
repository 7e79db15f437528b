// Conics of space and of the plane, and circle-arc parameters: values, the
// point test, picking, clipping and drawing of conic subsets.
//
// Results follow the kernel's conventions: -1 for a handle of the wrong kind
// or a missing record (ray, device), creators null on failure.
#ifndef OVXMK_MKCONICS_H
#define OVXMK_MKCONICS_H

#include <ovxmk/MKGraphics.h>
#include <ovxmk/MKTypes.h>

// ---- Values ----

// A new conic is all zero with kind 0; a new circle-arc parameter is 0.
MK_API sMKConic3* MKCreateConic3();
MK_API sMKCircleArcParameter3* MKCreateCircleArcParameter3();
MK_API int MKDestroyConic3(sMKConic3* conic);
MK_API int MKDestroyCircleArcParameter3(sMKCircleArcParameter3* parameter);
// 0 after copying the complete value, derived data included.
MK_API int MKCopyConic3(sMKConic3* source, sMKConic3* destination);
MK_API int MKCopyCircleArcParameter3(sMKCircleArcParameter3* source, sMKCircleArcParameter3* destination);

// ---- Queries and picking ----

// 1 when the point lies on the conic (and on its plane), 0 otherwise.
MK_API int MKIsPointOnConic3(sMKPoint3* point, sMKConic3* conic);
// 1 with the chart and parameter of the hit, the ray taking its distance
// and depth; 0 when nothing is hit.
MK_API int MKPickPointOnConic3(sMKConic3* conic, struct MKPickRay* ray, sMKConicParameter3* parameter);

// ---- Clipping and drawing: 0, or -1 ----

// The subset keeps what the transformation maps into the view box.
MK_API int MKClipConicSubset3(sMKConicSubset3* subset, sMKConic3* conic, sMKTransfo3* transfo);
// Every interval of the subset as conic pieces (primitive kind 10), or as
// line pieces for line pairs and double lines; -1 for a NULL device before
// any handle is looked at.
MK_API int MKDiscretizeGraphicConic3(sMKConicSubset3* subset, sMKConic3* conic,
                                     struct MKGraphicDevice* device);

// ---- Constructions: 1 built, 0 degenerate input, -1 wrong handle ----
//
// A construction writes its result only when it answers 1. The SP3 variants
// take the plane the caller constructs in: its normal orients the conic.

// The conic through five coplanar points (a line pair when three are
// collinear; 0 for four collinear points or points off one plane).
MK_API int MKGetConicByFiveCoplanarPoints3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPoint3* p3,
                                           sMKPoint3* p4, sMKConic3* result);
MK_API int MKGetConicByFiveCoplanarPointsSP3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPoint3* p3,
                                             sMKPoint3* p4, sMKPlane3* plane, sMKConic3* result);
// The conic tangent to five coplanar lines.
MK_API int MKGetConicByFiveCoplanarLines3(sMKLine3* l0, sMKLine3* l1, sMKLine3* l2, sMKLine3* l3,
                                          sMKLine3* l4, sMKConic3* result);
MK_API int MKGetConicByFiveCoplanarLinesSP3(sMKLine3* l0, sMKLine3* l1, sMKLine3* l2, sMKLine3* l3,
                                            sMKLine3* l4, sMKPlane3* plane, sMKConic3* result);
// The circle through three points; three collinear points give the double
// line through the first two.
MK_API int MKGetCircleByThreePoints3(sMKPoint3* first, sMKPoint3* second, sMKPoint3* third,
                                     sMKConic3* result);
MK_API int MKGetCircleByThreePointsSP3(sMKPoint3* first, sMKPoint3* second, sMKPoint3* third,
                                       sMKPlane3* plane, sMKConic3* result);
// The circle through the three points (the plane may be null) and, in the
// subset, its arc from the first point to the second through the third.
MK_API int MKGetCircleArcByThreePoints3(sMKPoint3* first, sMKPoint3* second, sMKPoint3* third,
                                        sMKPlane3* plane, sMKConic3* result, sMKConicSubset3* arc);
// The circle of the point around the axis (0 for a point on the axis).
MK_API int MKGetCircleByAxisAndPoint3(sMKLine3* axis, sMKPoint3* point, sMKConic3* result);
MK_API int MKGetCircleOnPlaneByCenterAndPoint3(sMKPlane3* plane, sMKPoint3* centre, sMKPoint3* point,
                                               sMKConic3* result);
// 0 unless the centre lies on the plane and the radius is positive.
MK_API int MKGetCircleOnPlaneByCenterAndRadius3(sMKPlane3* plane, sMKPoint3* centre, sMKReal* radius,
                                                sMKConic3* result);

// ---- Readers: 1, 0 when the conic has no such element, -1 ----

MK_API int MKGetPolarLineByPointAndConic3(sMKPoint3* point, sMKConic3* conic, sMKLine3* result);
MK_API int MKGetPolarPointByLineAndConic3(sMKLine3* line, sMKConic3* conic, sMKPoint3* result);
MK_API int MKGetCenterOfConic3(sMKConic3* conic, sMKPoint3* result);
MK_API int MKGetPlaneOfConic3(sMKConic3* conic, sMKPlane3* result);
// 0 unless the conic is a circle.
MK_API int MKGetRadiusOfCircle3(sMKConic3* conic, sMKReal* result);

// ---- Intersections: the number of points written (2, 1, 0; the second
// output only with 2), -1 for a wrong handle or a failed computation ----

MK_API int MKGetPointsByLineAndConic3(sMKLine3* line, sMKConic3* conic, sMKPoint3* first, sMKPoint3* second);
// 0 for the conic's own plane.
MK_API int MKGetPointsByPlaneAndConic3(sMKPlane3* plane, sMKConic3* conic, sMKPoint3* first,
                                       sMKPoint3* second);

// ---- Measures: unbounded and degenerate conics write the largest double
// and answer 0 ----

// 2 ellipse, 3 parabola, 4 hyperbola, 5 line pair, 6 double line, 7
// circle; -1 on failure.
MK_API int MKGetAffineKindOfConic3(sMKConic3* conic);
// The conic's first frame point.
MK_API int MKGetOriginOfConic3(sMKConic3* conic, sMKPoint3* result);
MK_API int MKGetLengthOfConic3(sMKConic3* conic, sMKReal* result);
MK_API int MKGetAreaOfConic3(sMKConic3* conic, sMKReal* result);
// The length of a circle arc or of a double line's segment: 1, or 0 for
// other conics and for a segment through the line's point at infinity.
MK_API int MKGetLengthOfConicArc3(sMKConic3* conic, sMKConicSubset3* subset, sMKReal* result);
// The angle a circle arc turns about the conic's orientation normal, in
// degrees when the low byte of `degrees` is not zero, else in radians; 0 for
// a double line's segment.
MK_API int MKGetAngleByCircleArc3(sMKConic3* conic, sMKConicSubset3* subset, int degrees, sMKReal* result);

// ---- Points and parameters: 1, 0 when the conversion is not possible, -1;
// an output is written only on 1 ----

MK_API int MKGetPointFromConicParameter3(sMKConicParameter3* parameter, sMKConic3* conic, sMKPoint3* result);
MK_API int MKGetParameterFromConicPoint3(sMKPoint3* point, sMKConic3* conic, sMKConicParameter3* result);
// 1 when the parameter's chart and t lie in the subset (boundaries
// included), else 0.
MK_API int MKIsParameterInConicSubset3(sMKConicParameter3* parameter, sMKConic3* conic,
                                       sMKConicSubset3* subset);
// Keeps a parameter inside the subset, else moves it to the nearest
// interval end.
MK_API int MKProjectParameterOnConicSubset3(sMKConicParameter3* parameter, sMKConicSubset3* subset,
                                            sMKConic3* conic);
// The point turned about the axis of a circle by the arc length; 0 for
// other conics.
MK_API int MKGetPointOnConicFromPointAndArcLength3(sMKConic3* conic, sMKPoint3* point, sMKReal* length,
                                                   sMKPoint3* result);
// The first frame point of a circle and its turns by a third and two thirds
// of the circle: 1; 0 for other conics.
MK_API int MKGetThreePointsOnCircleConic3(sMKConic3* conic, sMKPoint3* first, sMKPoint3* second,
                                          sMKPoint3* third);
// The position of a point on a circle arc (or a double line's segment) as
// a fraction of the arc's length from the end nearer the first frame point.
MK_API int MKGetParameterFromCircleArcPoint3(sMKConic3* conic, sMKConicSubset3* subset, sMKPoint3* point,
                                             sMKCircleArcParameter3* result);
// The point at a fraction of the arc's length from P1, turning in the sense
// of P1, P2, P3 (from P1 towards P3 on a double line).
MK_API int MKGetPointFromCircleArcParameter3(sMKCircleArcParameter3* parameter, sMKConic3* conic,
                                             sMKConicSubset3* subset, sMKPoint3* first, sMKPoint3* second,
                                             sMKPoint3* third, sMKPoint3* result);

// ---- Plane conics ----
//
// A new plane conic has no value yet: no point lies on it, it has no chart,
// and every polar, pick and intersection of it fails.

MK_API sMKConic2* MKCreateConic2();
MK_API int MKDestroyConic2(sMKConic2* conic);
MK_API int MKCopyConic2(sMKConic2* source, sMKConic2* destination);
// 1 when the point lies on the conic (on the line of a double line).
MK_API int MKIsPointOnConic2(sMKPoint2* point, sMKConic2* conic);
// The ray's origin is the pick position (x, y): 1 with the chart and
// parameter of the hit, the ray taking its distance; 0 when nothing is hit.
MK_API int MKPickPointOnConic2(sMKConic2* conic, struct MKPickRay* ray, sMKConicParameter2* parameter);
// 0, or -1: the subset keeps what the transformation maps into the view
// square.
MK_API int MKClipConicSubset2(sMKConicSubset2* subset, sMKConic2* conic, sMKTransfo2* transfo);
// Every interval of the subset as groups of cubic pieces (primitive kind 6,
// four vertices per piece), or as line pieces for line pairs and double
// lines; 0, or -1 (also for a NULL device).
MK_API int MKDiscretizeGraphicConic2(sMKConicSubset2* subset, sMKConic2* conic,
                                     struct MKGraphicDevice* device);

// Constructions: 1 built, 0 degenerate input, -1 wrong handle; the result
// is written only on 1.

// The conic through five points (a line pair when three are collinear; 0
// for four collinear or two coincident points).
MK_API int MKGetConicByFivePoints2(sMKPoint2* p0, sMKPoint2* p1, sMKPoint2* p2, sMKPoint2* p3, sMKPoint2* p4,
                                   sMKConic2* result);
// The conic tangent to five lines.
MK_API int MKGetConicByFiveLines2(sMKLine2* l0, sMKLine2* l1, sMKLine2* l2, sMKLine2* l3, sMKLine2* l4,
                                  sMKConic2* result);
// The circle through three finite points; three collinear points give the
// double line through the first two (0 when those two coincide).
MK_API int MKGetCircleByThreePoints2(sMKPoint2* first, sMKPoint2* second, sMKPoint2* third,
                                     sMKConic2* result);
// The circle of that centre through the point (0 for the point at the
// centre).
MK_API int MKGetCircleByCenterAndPoint2(sMKPoint2* centre, sMKPoint2* point, sMKConic2* result);
// Polar line and pole with respect to a proper conic; 0 for other kinds.
MK_API int MKGetPolarLineByPointAndConic2(sMKPoint2* point, sMKConic2* conic, sMKLine2* result);
MK_API int MKGetPolarPointByLineAndConic2(sMKLine2* line, sMKConic2* conic, sMKPoint2* result);

// The common points of a line and a proper conic in increasing (chart, t)
// along the line: 2, 1 (a tangency) or 0; -1 for a wrong handle, a line
// pair, a double line or a failed computation.
MK_API int MKGetPointsByLineAndConic2(sMKLine2* line, sMKConic2* conic, sMKPoint2* first, sMKPoint2* second);
// 1 with the point of the parameter's chart and t; 0 for a chart the
// conic does not have.
MK_API int MKGetPointFromConicParameter2(sMKConicParameter2* parameter, sMKConic2* conic, sMKPoint2* result);

#endif
