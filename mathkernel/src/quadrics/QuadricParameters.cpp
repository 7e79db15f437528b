// Exported conversions between points and chart parameters on quadrics.
#include <ovxmk/MKQuadrics.h>

#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "linear/ExportSupport.h"
#include "linear/Parameters.h"
#include "linear/Points.h"
#include "quadrics/Quadric3.h"

using namespace mk;
using mk::LinearSystems::Point3;
using mk::QuadraticSystems::Quadric3;

namespace {

constexpr int kBits = kExportBits;

}  // namespace

// Answers 1 and assigns the point, or 0 and leaves the result untouched, because the coordinates
// are built in a local array.
MK_API int MKGetPointFromQuadricParameter3(sMKQuadricParameter3* parameter, sMKQuadric3* quadric,
                                           sMKPoint3* result) {
    return guarded([&] {
        const SurfaceParameter& p = checked<SurfaceParameter>(parameter);
        const Quadric3& q = checked<Quadric3>(quadric);
        Point3& point = checked<Point3>(result);
        double x[4];
        // The finite test has to come first: a NaN would slip through the range check in
        // pointFromParameter, where comparing its magnitude with 1 is false.
        if (!std::isfinite(p.u) || !std::isfinite(p.v) || !q.isValidChart(p.chart)) return 0;
        if (!q.pointFromParameter(p.chart, &p.u, &p.v, x, kBits) || !allFinite(4, x)) return 0;
        point.assign(x);
        return 1;
    });
}

// The inverse of the export above for kinds 0 and 2. Other kinds answer 0, even those whose charts
// can be evaluated.
MK_API int MKGetParameterFromQuadricPoint3(sMKPoint3* point, sMKQuadric3* quadric,
                                           sMKQuadricParameter3* result) {
    return guarded([&] {
        const Point3& p = checked<Point3>(point);
        const Quadric3& q = checked<Quadric3>(quadric);
        SurfaceParameter& parameter = checked<SurfaceParameter>(result);
        int chart = 0;
        double u = 0.0, v = 0.0;
        if (!allFinite(4, p.coords) || !q.parameterOfPoint(p.coords, &chart, &u, &v, kBits)) return 0;
        // Chart, u and v are stored together only after success, so the record cannot end up with
        // a chart from one point and values from another.
        parameter.chart = chart;
        parameter.u = u;
        parameter.v = v;
        return 1;
    });
}
