// Exported intersections of space conics with lines and planes. A point
// intersection answers how many points it wrote (2, 1 or 0; the second
// output only with 2) and -1 for a wrong handle or a failed computation.
#include <ovxmk/MKConics.h>

#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/Conic3.h"
#include "linear/ExportSupport.h"
#include "linear/Points.h"

using namespace mk;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;
using mk::QuadraticSystems::Conic3;

namespace {

constexpr int kBits = kExportBits;

// Stores the points a routine found: its count, or -1 for a failure.
int storePoints(int count, const double* first, const double* second, Point3& p, Point3& q) {
    if (count < 0) return -1;
    if (count >= 1 && !allFinite(4, first)) return -1;
    if (count == 2 && !allFinite(4, second)) return -1;
    if (count >= 1) p.assign(first);
    if (count == 2) q.assign(second);
    return count;
}

}  // namespace

MK_API int MKGetPointsByLineAndConic3(sMKLine3* line, sMKConic3* conic, sMKPoint3* first, sMKPoint3* second) {
    return guarded([&] {
        const Line3& l = checked<Line3>(line);
        const Conic3& c = checked<Conic3>(conic);
        Point3& p = checked<Point3>(first);
        Point3& q = checked<Point3>(second);
        double n[4];
        if (!allFinite(6, l.pluecker) || !c.planeVector(n, kBits)) return -1;
        double x[4] = {}, y[4] = {};
        return storePoints(c.intersectLine(l, x, y, kBits), x, y, p, q);
    });
}

MK_API int MKGetPointsByPlaneAndConic3(sMKPlane3* plane, sMKConic3* conic, sMKPoint3* first,
                                       sMKPoint3* second) {
    return guarded([&] {
        const Plane3& pl = checked<Plane3>(plane);
        const Conic3& c = checked<Conic3>(conic);
        Point3& p = checked<Point3>(first);
        Point3& q = checked<Point3>(second);
        if (!allFinite(4, pl.coefficients)) return -1;
        double x[4] = {}, y[4] = {};
        return storePoints(c.intersectPlane(pl, x, y, kBits), x, y, p, q);
    });
}
