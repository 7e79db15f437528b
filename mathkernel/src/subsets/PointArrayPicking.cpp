// Exported searches in arrays of points: the point a pick ray hits nearest,
// and the point nearest to a given point.
#include <ovxmk/MKSubsets.h>

#include "algebra/Vectors.h"
#include "linear/ExportSupport.h"
#include "linear/Points.h"
#include "subsets/PlanePicking.h"

using namespace mk;
using mk::LinearSystems::Point3;

namespace {

constexpr int kBits = kExportBits;

}  // namespace

MK_API int MKPickPointInArray3(int count, sMKPoint3** points, MKPickRay* ray, int* index) {
    return guarded([&] {
        checkedRay(ray);
        requireArray(index);
        if (count > 0) requireArray(points);
        // Every hit lowers the ray's distance: the last hit is the nearest,
        // and of two at the same distance the earlier stays.
        int hit = -1;
        for (int i = 0; i < count; ++i) {
            const Point3& p = checked<Point3>(points[i]);
            if (hitTestPointOnRay(p.coords, ray, kBits)) hit = i;
        }
        if (hit < 0) return 0;
        *index = hit;
        return 1;
    });
}

MK_API int MKGetNearestPointInArray3(int count, sMKPoint3** points, sMKPoint3* point, int* index) {
    return guarded([&] {
        const Point3& query = checked<Point3>(point);
        requireArray(index);
        checkAll<Point3>(count, points);
        *index = -1;
        int nearest = -1;
        double best = 0.0;
        for (int i = 0; i < count; ++i) {
            const Point3& p = checked<Point3>(points[i]);
            double v[3];
            if (!vectorBetweenHomogeneousPoints(4, query.coords, p.coords, v, kBits)) continue;
            const double distance = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
            if (nearest >= 0 && !(distance < best)) continue;
            nearest = i;
            best = distance;
        }
        *index = nearest;
        return nearest >= 0 ? 1 : 0;
    });
}
