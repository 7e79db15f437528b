// Points, lines and planes of the line, the plane and space, their
// parameters, and the linear constructions.
#ifndef OVXMK_MKLINEAR_H
#define OVXMK_MKLINEAR_H

#include <ovxmk/MKTypes.h>

// ---- Values: create, destroy, copy ----

MK_API sMKPoint1* MKCreatePoint1();
// The constructions, setters and copies of this header take single pointers for their results, so
// none of them can hand back a new object. A caller first creates a handle of the result's kind
// here, passes it in, and gives it to the destroy function of the same kind when done.
MK_API sMKPoint2* MKCreatePoint2();
MK_API sMKPoint3* MKCreatePoint3();
MK_API sMKLine2* MKCreateLine2();
MK_API sMKLine3* MKCreateLine3();
MK_API sMKPlane3* MKCreatePlane3();
MK_API int MKDestroyPoint1(sMKPoint1* point);
MK_API int MKDestroyPoint2(sMKPoint2* point);
MK_API int MKDestroyPoint3(sMKPoint3* point);
MK_API int MKDestroyLine2(sMKLine2* line);
MK_API int MKDestroyLine3(sMKLine3* line);
MK_API int MKDestroyPlane3(sMKPlane3* plane);
// Source first, destination last, the reverse of memcpy. With two handles of one type the compiler
// cannot notice swapped arguments, and a swap would overwrite the value meant to be kept.
MK_API int MKCopyPoint1(sMKPoint1* source, sMKPoint1* destination);
MK_API int MKCopyPoint2(sMKPoint2* source, sMKPoint2* destination);
MK_API int MKCopyPoint3(sMKPoint3* source, sMKPoint3* destination);
MK_API int MKCopyLine2(sMKLine2* source, sMKLine2* destination);
MK_API int MKCopyLine3(sMKLine3* source, sMKLine3* destination);
MK_API int MKCopyPlane3(sMKPlane3* source, sMKPlane3* destination);

// ---- Parameters: create, destroy, copy ----
// LineParameter2, ConicParameter2 and ConicParameter3 share one class, so a
// handle of any of them passes the check of the others.

MK_API sMKLineParameter2* MKCreateLineParameter2();
MK_API sMKConicParameter2* MKCreateConicParameter2();
MK_API sMKConicParameter3* MKCreateConicParameter3();
MK_API sMKLineParameter3* MKCreateLineParameter3();
MK_API sMKPlaneParameter3* MKCreatePlaneParameter3();
MK_API sMKPolygonParameter3* MKCreatePolygonParameter3();
MK_API sMKQuadricParameter3* MKCreateQuadricParameter3();
MK_API int MKDestroyLineParameter2(sMKLineParameter2* parameter);
MK_API int MKDestroyConicParameter2(sMKConicParameter2* parameter);
MK_API int MKDestroyConicParameter3(sMKConicParameter3* parameter);
MK_API int MKDestroyLineParameter3(sMKLineParameter3* parameter);
MK_API int MKDestroyPlaneParameter3(sMKPlaneParameter3* parameter);
MK_API int MKDestroyPolygonParameter3(sMKPolygonParameter3* parameter);
MK_API int MKDestroyQuadricParameter3(sMKQuadricParameter3* parameter);
MK_API int MKCopyLineParameter2(sMKLineParameter2* source, sMKLineParameter2* destination);
// Because of the shared class, a line parameter or a space conic parameter passed here is not
// answered with -1. The return value therefore does not reveal a mix-up among these three kinds;
// only the declared pointer types can.
MK_API int MKCopyConicParameter2(sMKConicParameter2* source, sMKConicParameter2* destination);
MK_API int MKCopyConicParameter3(sMKConicParameter3* source, sMKConicParameter3* destination);
MK_API int MKCopyLineParameter3(sMKLineParameter3* source, sMKLineParameter3* destination);
MK_API int MKCopyPlaneParameter3(sMKPlaneParameter3* source, sMKPlaneParameter3* destination);
MK_API int MKCopyPolygonParameter3(sMKPolygonParameter3* source, sMKPolygonParameter3* destination);
MK_API int MKCopyQuadricParameter3(sMKQuadricParameter3* source, sMKQuadricParameter3* destination);

// ---- Predicates: 1 true, 0 false, -1 wrong handle ----

MK_API int MKArePointsEqual1(sMKPoint1* first, sMKPoint1* second);
// Coordinates are homogeneous, so (1, 2, 1) and (2, 4, 2) are one point although their numbers
// differ; comparing fetched coordinates does not replace this test. Compare the answer with 1: a
// bare if also takes the -1 of a wrong handle for true.
MK_API int MKArePointsEqual2(sMKPoint2* first, sMKPoint2* second);
MK_API int MKArePointsEqual3(sMKPoint3* first, sMKPoint3* second);
MK_API int MKAreLinesEqual2(sMKLine2* first, sMKLine2* second);
MK_API int MKAreLinesEqual3(sMKLine3* first, sMKLine3* second);
MK_API int MKArePlanesEqual3(sMKPlane3* first, sMKPlane3* second);
// Parallel lines lie in a common plane just as crossing ones do, so a 1 does not promise a meeting
// point at a finite place. Skew lines are the 0 case.
MK_API int MKAreLinesCoplanar3(sMKLine3* first, sMKLine3* second);
MK_API int MKIsPointOnLine2(sMKPoint2* point, sMKLine2* line);
MK_API int MKIsPointOnLine3(sMKPoint3* point, sMKLine3* line);
MK_API int MKIsPointOnPlane3(sMKPoint3* point, sMKPlane3* plane);
MK_API int MKIsLineOnPlane3(sMKLine3* line, sMKPlane3* plane);

// ---- Coordinates: 0, or -1 for a wrong handle or a null coordinate vector ----

MK_API int MKGetPointCoordinates1(sMKPoint1* point, sMKReal* x, sMKReal* w);
// Success is 0 here, while the constructions answer 1 for success and 0 for a degenerate case, so
// one shared check does not fit both groups.
MK_API int MKGetPointCoordinates2(sMKPoint2* point, sMKReal* x, sMKReal* y, sMKReal* w);
MK_API int MKGetPointCoordinates3(sMKPoint3* point, sMKReal* x, sMKReal* y, sMKReal* z, sMKReal* w);
MK_API int MKGetLineCoordinates2(sMKLine2* line, sMKReal* a, sMKReal* b, sMKReal* c);
MK_API int MKGetLineCoordinates3(sMKLine3* line, sMKReal* dx, sMKReal* dy, sMKReal* dz, sMKReal* mx,
                                 sMKReal* my, sMKReal* mz);
MK_API int MKGetPlaneCoordinates3(sMKPlane3* plane, sMKReal* n0, sMKReal* n1, sMKReal* n2, sMKReal* n3);
MK_API int MKSetPointCoordinates1(sMKReal* x, sMKReal* w, sMKPoint1* point);
MK_API int MKSetPointCoordinates2(sMKReal* x, sMKReal* y, sMKReal* w, sMKPoint2* point);
MK_API int MKSetPointCoordinates3(sMKReal* x, sMKReal* y, sMKReal* z, sMKReal* w, sMKPoint3* point);
// Takes no weight, unlike the four-value setter: the affine point (1, 2, 3) is what (2, 4, 6, 2)
// describes there. A point at infinity has weight 0 and no affine coordinates, so it needs the
// other form.
MK_API int MKSetPointAffineCoordinates3(sMKReal* x, sMKReal* y, sMKReal* z, sMKPoint3* point);
MK_API int MKSetLineCoordinates2(sMKReal* a, sMKReal* b, sMKReal* c, sMKLine2* line);
// A line in space has only four degrees of freedom, so these six numbers are not independent:
// direction and moment must be perpendicular. For the line through (0, 1, 0) along x, the
// direction is (1, 0, 0) and the moment (0, 0, 1) up to sign, with dot product 0.
MK_API int MKSetLineCoordinates3(sMKReal* dx, sMKReal* dy, sMKReal* dz, sMKReal* mx, sMKReal* my, sMKReal* mz,
                                 sMKLine3* line);
MK_API int MKSetPlaneCoordinates3(sMKReal* n0, sMKReal* n1, sMKReal* n2, sMKReal* n3, sMKPlane3* plane);

// The array carries no length, so the caller must size it by kind. Going by the handle forms
// above, that is 2 values for Point1, 3 for Point2 and Line2, 4 for Point3 and Plane3, and 6 for
// Line3.
MK_API int MKGetPointDoubleCoordinates1(sMKPoint1* point, double* out);
MK_API int MKGetPointDoubleCoordinates2(sMKPoint2* point, double* out);
MK_API int MKGetPointDoubleCoordinates3(sMKPoint3* point, double* out);
MK_API int MKGetLineDoubleCoordinates2(sMKLine2* line, double* out);
MK_API int MKGetLineDoubleCoordinates3(sMKLine3* line, double* out);
MK_API int MKGetPlaneDoubleCoordinates3(sMKPlane3* plane, double* out);
MK_API int MKSetPointDoubleCoordinates1(const double* in, sMKPoint1* point);
MK_API int MKSetPointDoubleCoordinates2(const double* in, sMKPoint2* point);
MK_API int MKSetPointDoubleCoordinates3(const double* in, sMKPoint3* point);
MK_API int MKSetLineDoubleCoordinates2(const double* in, sMKLine2* line);
MK_API int MKSetLineDoubleCoordinates3(const double* in, sMKLine3* line);
MK_API int MKSetPlaneDoubleCoordinates3(const double* in, sMKPlane3* plane);

// ---- Constructions: 1 built, 0 degenerate (output unchanged), -1 wrong handle ----

MK_API int MKGetPointByTwoLines2(sMKLine2* first, sMKLine2* second, sMKPoint2* result);
// Coinciding points fix no line. On a 0 the result still holds its former value, so a caller that
// ignores the answer goes on with a stale line.
MK_API int MKGetLineByTwoPoints2(sMKPoint2* first, sMKPoint2* second, sMKLine2* result);
MK_API int MKGetLineByPointAndVector2(sMKPoint2* point, sMKVector2* vector, sMKLine2* result);
MK_API int MKGetLineByPointAndVector3(sMKPoint3* point, sMKVector3* vector, sMKLine3* result);
MK_API int MKGetLineByTwoPoints3(sMKPoint3* first, sMKPoint3* second, sMKLine3* result);
MK_API int MKGetLineByTwoPlanes3(sMKPlane3* first, sMKPlane3* second, sMKLine3* result);
// Three points on one line lie in infinitely many planes and so determine none.
MK_API int MKGetPlaneByThreePoints3(sMKPoint3* p0, sMKPoint3* p1, sMKPoint3* p2, sMKPlane3* result);
// The point comes before the line.
MK_API int MKGetPlaneByLineAndPoint3(sMKPoint3* point, sMKLine3* line, sMKPlane3* result);
MK_API int MKGetPointByThreePlanes3(sMKPlane3* p0, sMKPlane3* p1, sMKPlane3* p2, sMKPoint3* result);
// The plane comes before the line.
MK_API int MKGetPointByLineAndPlane3(sMKPlane3* plane, sMKLine3* line, sMKPoint3* result);
// Skew lines have no common point; MKAreLinesCoplanar3 tells beforehand whether the pair
// qualifies.
MK_API int MKGetPointByTwoCoplanarLines3(sMKLine3* first, sMKLine3* second, sMKPoint3* result);
MK_API int MKGetPlaneByTwoCoplanarLines3(sMKLine3* first, sMKLine3* second, sMKPlane3* result);
// The apex of the angle is the middle argument, between the points on its two arms. All three
// share one type, so a wrong order compiles and bisects another angle.
MK_API int MKGetBisectorPlaneByThreePoints3(sMKPoint3* a, sMKPoint3* vertex, sMKPoint3* c, sMKPlane3* result);
MK_API int MKGetPlanePerpendicularToLineByPoint3(sMKLine3* line, sMKPoint3* point, sMKPlane3* result);
// The line's direction as a point of weight 0: 2x + 3y - 6 = 0 gives (3, -2, 0) up to a factor.
MK_API int MKGetPointAtInfinity2(sMKLine2* line, sMKPoint2* result);
MK_API int MKGetPointAtInfinity3(sMKLine3* line, sMKPoint3* result);
// Parallel planes share this line, so z = 0 and z = 5 yield the same result.
MK_API int MKGetLineAtInfinity3(sMKPlane3* plane, sMKLine3* result);
MK_API int MKGetPolarPointAtInfinity2(sMKLine2* line, sMKPoint2* result);
MK_API int MKGetPolarPointAtInfinity3(sMKPlane3* plane, sMKPoint3* result);
MK_API int MKGetPolarPointAtInfinityOnPlane3(sMKPlane3* plane, sMKLine3* line, sMKPoint3* result);
MK_API int MKGetPolarLineAtInfinity3(sMKLine3* source, sMKLine3* result);
// Weights matter: (0, 0, 1) and (4, 0, 2) are the places x = 0 and x = 2, with middle x = 1.
// Averaging the raw numbers would give 2 / 1.5 instead.
MK_API int MKGetMiddleOfTwoPoints2(sMKPoint2* first, sMKPoint2* second, sMKPoint2* result);
MK_API int MKGetMiddleOfTwoPoints3(sMKPoint3* first, sMKPoint3* second, sMKPoint3* result);
// The vector moves the affine place, so it counts times the point's weight: (2, 0, 2) plus (3, 0)
// is x = 4, for example (8, 0, 2).
MK_API int MKGetPointSumOfPointAndVector2(sMKPoint2* point, sMKVector2* vector, sMKPoint2* result);
MK_API int MKGetPointSumOfPointAndVector3(sMKPoint3* point, sMKVector3* vector, sMKPoint3* result);

// Systems of n handles: every entry is kind-checked (-1 on a wrong one).
MK_API int MKGetPointByLines2(int n, sMKLine2** lines, sMKPoint2* result);
// n must not exceed the number of handles in the array, since its length is not passed.
MK_API int MKGetLineByPoints2(int n, sMKPoint2** points, sMKLine2* result);
// The rank of the system; -1 when n is below 1.
MK_API int MKGetPointSystemRank2(int n, sMKPoint2** points);
MK_API int MKGetLineSystemRank2(int n, sMKLine2** lines);
// Four homogeneous coordinates limit the rank to 4: 1 for coinciding points, 2 for collinear, 3
// for coplanar ones, 4 otherwise. The plane versions stop at 3.
MK_API int MKGetPointSystemRank3(int n, sMKPoint3** points);

#endif
