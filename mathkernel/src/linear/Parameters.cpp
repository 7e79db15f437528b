// Exported create, destroy and copy functions of the parameter kinds whose
// classes the linear family defines.
#include "linear/Parameters.h"

#include <ovxmk/MKLinear.h>

#include "linear/ExportSupport.h"

using namespace mk;
using mk::LinearSystems::PointInPolygonRep;
using mk::LinearSystems::PointOnLineRep;
using mk::LinearSystems::PointOnPlaneRep;

// Gives each parameter handle type its create, destroy and copy call by pairing it with an
// internal class. Lines and conics of the plane and conics of space share CurveParameter, a
// quadric uses SurfaceParameter, and the remaining three kinds have a class each. The pairing is
// repeated in the three groups of functions and must agree across them.
MK_API sMKLineParameter2* MKCreateLineParameter2() {
    return created<sMKLineParameter2, CurveParameter>();
}
MK_API sMKConicParameter2* MKCreateConicParameter2() {
    return created<sMKConicParameter2, CurveParameter>();
}
MK_API sMKConicParameter3* MKCreateConicParameter3() {
    return created<sMKConicParameter3, CurveParameter>();
}
// A space line does not use a chart and t like the plane line above, but a homogeneous pair, whose
// initial values (0, 0) name no point yet.
MK_API sMKLineParameter3* MKCreateLineParameter3() {
    return created<sMKLineParameter3, PointOnLineRep>();
}
MK_API sMKPlaneParameter3* MKCreatePlaneParameter3() {
    return created<sMKPlaneParameter3, PointOnPlaneRep>();
}
// With a valid index, s = t = 0 is the centre of the polygon and s = 1, t = 0 is the vertex
// V(index).
MK_API sMKPolygonParameter3* MKCreatePolygonParameter3() {
    return created<sMKPolygonParameter3, PointInPolygonRep>();
}
MK_API sMKQuadricParameter3* MKCreateQuadricParameter3() {
    return created<sMKQuadricParameter3, SurfaceParameter>();
}

// The fields of CurveParameter do not record whether it belongs to a line or a conic, so the
// handle type in the signature is what keeps the kinds apart.
MK_API int MKDestroyLineParameter2(sMKLineParameter2* parameter) {
    return destroyValue<CurveParameter>(parameter);
}
MK_API int MKDestroyConicParameter2(sMKConicParameter2* parameter) {
    return destroyValue<CurveParameter>(parameter);
}
MK_API int MKDestroyConicParameter3(sMKConicParameter3* parameter) {
    return destroyValue<CurveParameter>(parameter);
}
MK_API int MKDestroyLineParameter3(sMKLineParameter3* parameter) {
    return destroyValue<PointOnLineRep>(parameter);
}
MK_API int MKDestroyPlaneParameter3(sMKPlaneParameter3* parameter) {
    return destroyValue<PointOnPlaneRep>(parameter);
}
MK_API int MKDestroyPolygonParameter3(sMKPolygonParameter3* parameter) {
    return destroyValue<PointInPolygonRep>(parameter);
}
MK_API int MKDestroyQuadricParameter3(sMKQuadricParameter3* parameter) {
    return destroyValue<SurfaceParameter>(parameter);
}

MK_API int MKCopyLineParameter2(sMKLineParameter2* source, sMKLineParameter2* destination) {
    return copyValue<CurveParameter>(source, destination);
}
MK_API int MKCopyConicParameter2(sMKConicParameter2* source, sMKConicParameter2* destination) {
    return copyValue<CurveParameter>(source, destination);
}
MK_API int MKCopyConicParameter3(sMKConicParameter3* source, sMKConicParameter3* destination) {
    return copyValue<CurveParameter>(source, destination);
}
// Both handles must refer to PointOnLineRep objects. The pair is relative to a line's basis, so
// the same numbers name another point on a line with a different basis.
MK_API int MKCopyLineParameter3(sMKLineParameter3* source, sMKLineParameter3* destination) {
    return copyValue<PointOnLineRep>(source, destination);
}
MK_API int MKCopyPlaneParameter3(sMKPlaneParameter3* source, sMKPlaneParameter3* destination) {
    return copyValue<PointOnPlaneRep>(source, destination);
}
MK_API int MKCopyPolygonParameter3(sMKPolygonParameter3* source, sMKPolygonParameter3* destination) {
    return copyValue<PointInPolygonRep>(source, destination);
}
MK_API int MKCopyQuadricParameter3(sMKQuadricParameter3* source, sMKQuadricParameter3* destination) {
    return copyValue<SurfaceParameter>(source, destination);
}
