// Exported picking and parameters on lines, the point at a distance along a
// line, and the view-box test of a point.
#include <ovxmk/MKSubsets.h>

#include "algebra/DenseAlgebra.h"
#include "linear/Constructions.h"
#include "linear/ExportSupport.h"
#include "linear/Line2.h"
#include "linear/Line3.h"
#include "linear/Parameters.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"
#include "subsets/LineCurveOperations.h"
#include "subsets/LineParameterMaps.h"
#include "subsets/PlanePicking.h"
#include "transformations/ProjectiveTransformation2.h"
#include "transformations/ProjectiveTransformation3.h"

using namespace mk;
using mk::LinearSystems::Line2;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Point2;
using mk::LinearSystems::Point3;
using mk::LinearSystems::PointOnLineRep;
using mk::ProjectiveTransformations::ProjectiveTransformation2;
using mk::ProjectiveTransformations::ProjectiveTransformation3;

namespace {

// One tolerance for the whole file, so that a point found by picking and a point evaluated later
// are judged alike.
constexpr int kBits = kExportBits;

// The image of the point lies in [-1, 1] on every axis (faces included).
int insideViewBox(int n, const double* matrix, const double* point) {
    double y[4];
    multiplyMatrixVector('N', 1, 1, n, n, matrix, n, point, y);
    // An image at infinity has no affine position and counts as outside.
    if (!dehomogenize(n, y, 1, kBits)) return 0;
    for (int i = 0; i < n - 1; ++i) {
        // The faces count as inside within the tolerance. The image (2, 1, 0, 2) becomes (1, 0.5,
        // 0) and passes; (3, 0, 0, 2) becomes (1.5, 0, 0) and doesn't.
        if (compareAbsolute(y[i], kBits, -1.0) < 0 || compareAbsolute(y[i], kBits, 1.0) > 0) return 0;
    }
    return 1;
}

}  // namespace

// Only the ray's origin matters here: it is the plane point whose foot on the line is sought. The
// ray receives the distance but no depth.
MK_API int MKPickPointOnLine2(sMKLine2* line, MKPickRay* ray, sMKLineParameter2* parameter) {
    return guarded([&] {
        const Line2& l = checked<Line2>(line);
        MKPickRay& r = checkedRay(ray);
        CurveParameter& p = checked<CurveParameter>(parameter);
        int chart = 0;
        double t = 0.0;
        // The pick goes into local variables, so the caller's parameter changes only on success.
        // The distance is written without comparing it to an earlier one; a caller looking for the
        // nearest of several lines has to compare for itself.
        if (!pickLine2(l, &r, &chart, &t, kBits)) return 0;
        p.chart = chart;
        p.t = t;
        return 1;
    });
}

// Unlike the plane version this stores no chart: a parameter on a space line is a homogeneous
// pair, so the weights of the pick are converted to that form.
MK_API int MKPickPointOnLine3(sMKLine3* line, MKPickRay* ray, sMKLineParameter3* parameter) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        MKPickRay& r = checkedRay(ray);
        PointOnLineRep& p = checked<PointOnLineRep>(parameter);
        double w[2], rep[2];
        if (!pickLine3(l, &r, w, kBits)) return 0;
        // By now pickLine3 has already written distance and depth to the ray.
        if (!lineRepFromWeights(l, w, rep, kBits)) return 0;
        p.r0 = rep[0];
        p.r1 = rep[1];
        return 1;
    });
}

// The parameter holds a chart and t and has meaning only together with the line it was made for.
MK_API int MKGetPointFromLineParameter2(sMKLineParameter2* parameter, sMKLine2* line, sMKPoint2* point) {
    return guarded([&] {
        const CurveParameter& p = checked<CurveParameter>(parameter);
        const Line2& l = checked<Line2>(line);
        Point2& x = checked<Point2>(point);
        double values[3];
        // Evaluated into a local array first, so the point keeps its old value when this fails.
        if (!l.pointFromParameter(p.chart, &p.t, values, kBits)) return 0;
        x.assign(values);
        return 1;
    });
}

// The inverse of MKGetParameterFromLinePoint3, up to the scale of the homogeneous coordinates.
MK_API int MKGetPointFromLineParameter3(sMKLineParameter3* parameter, sMKLine3* line, sMKPoint3* point) {
    return guarded([&] {
        const PointOnLineRep& p = checked<PointOnLineRep>(parameter);
        const Line3& l = checked<Line3>(line);
        Point3& x = checked<Point3>(point);
        const double rep[2] = {p.r0, p.r1};
        double w[2];
        // The stored pair can't be used on a and b directly; it has to become weights first.
        if (!lineWeightsFromRep(l, rep, w, kBits)) return 0;
        double values[4];
        // The weights (1, 0) give the basis point a and (0, 1) gives b; any other pair gives a
        // point between or beyond them, possibly at infinity.
        for (int i = 0; i < 4; ++i) values[i] = w[0] * l.a[i] + w[1] * l.b[i];
        // Rejects a null vector, which is no point, and brings the rest to unit length.
        if (!normalizeVector(4, values, 1, kBits)) return 0;
        x.assign(values);
        return 1;
    });
}

MK_API int MKGetParameterFromLinePoint3(sMKPoint3* point, sMKLine3* line, sMKLineParameter3* parameter) {
    return guarded([&] {
        const Point3& x = checked<Point3>(point);
        const Line3& l = checked<Line3>(line);
        PointOnLineRep& p = checked<PointOnLineRep>(parameter);
        double w[2], rep[2];
        // Weights come first here too, as the stored pair is derived from them and not from the
        // coordinates.
        if (!l.weightsFromPoint(x.coords, w, kBits)) return 0;
        if (!lineRepFromWeights(l, w, rep, kBits)) return 0;
        p.r0 = rep[0];
        p.r1 = rep[1];
        return 1;
    });
}

MK_API int MKGetPointOnLineFromPointAndArcLength3(sMKLine3* line, sMKPoint3* point, sMKReal* length,
                                                  sMKPoint3* result) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const Point3& p = checked<Point3>(point);
        const Real& s = checked<Real>(length);
        Point3& x = checked<Point3>(result);
        double values[4];
        // The result is assigned after the calculation has ended, so result may be the same object
        // as point.
        if (!pointAtDistanceOnLine3(p.coords, l, s.value, values, kBits)) return 0;
        x.assign(values);
        return 1;
    });
}

MK_API int MKClipPoint2(sMKPoint2* point, sMKTransfo2* transfo) {
    return guarded([&] {
        const Point2& p = checked<Point2>(point);
        const ProjectiveTransformation2& t = checked<ProjectiveTransformation2>(transfo);
        // Three homogeneous coordinates, so two axes are tested.
        return insideViewBox(3, t.matrix, p.coords);
    });
}

MK_API int MKClipPoint3(sMKPoint3* point, sMKTransfo3* transfo) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const ProjectiveTransformation3& t = checked<ProjectiveTransformation3>(transfo);
        // Four homogeneous coordinates, so three axes are tested.
        return insideViewBox(4, t.matrix, p.coords);
    });
}
