// Exported measures of plane subsets: boundary length, area, vertices and
// their bounding box.
#include <ovxmk/MKSubsets.h>

#include <algorithm>
#include <vector>

#include "linear/ExportSupport.h"
#include "linear/Plane3.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"
#include "subsets/PolygonalSurfaceSubset.h"

using namespace mk;
using mk::LinearSystems::Plane3;
using mk::LinearSystems::Point3;

namespace {

// The real is set to 0 first and takes the value only with the answer 1.
template <class Measure>
int measureRegion(Real& real, Measure&& measure) {
    real.value = 0.0;
    double value = 0.0;
    const int answer = measure(&value);
    if (answer == 1) real.value = value;
    // The measure's own answer is passed on, so a caller can tell a region that reaches infinity
    // (0) from one that could not be evaluated (-1); the real is 0 in both cases.
    return answer;
}

// The first n vertices of the subset (4 values each, weight 1); false when
// they cannot all be had.
bool vertexPoints(const Plane3& plane, const PolygonalSurfaceSubset& subset, int n,
                  std::vector<double>& points, int* written) {
    // Tested before the buffer is sized, because a negative n converted to size_t would ask for a
    // huge one.
    if (n < 0 || n > subset.vertexCount()) return false;
    points.assign(4 * static_cast<size_t>(n), 0.0);
    return subset.getVertices(plane, n, points.data(), written);
}

}  // namespace

MK_API int MKGetLengthOfSubplane3(sMKPlane3* plane, sMKPlaneSubset3* subset, sMKReal* length) {
    return guarded([&] {
        const Plane3& q = checked<Plane3>(plane);
        const PolygonalSurfaceSubset& s = checked<PolygonalSurfaceSubset>(subset);
        Real& r = checked<Real>(length);
        return measureRegion(r, [&](double* value) { return s.computeLength(q, value); });
    });
}

MK_API int MKGetAreaOfSubplane3(sMKPlane3* plane, sMKPlaneSubset3* subset, int kind, sMKReal* area) {
    return guarded([&] {
        const Plane3& q = checked<Plane3>(plane);
        const PolygonalSurfaceSubset& s = checked<PolygonalSurfaceSubset>(subset);
        Real& r = checked<Real>(area);
        // Only kind 0 is measured. Another kind answers -1 before measureRegion runs, so the real
        // keeps its previous value.
        if (kind != 0) return -1;
        return measureRegion(r, [&](double* value) { return s.computeArea(q, value); });
    });
}

MK_API int MKGetNumberOfSubplaneVertices3(sMKPlane3* plane, sMKPlaneSubset3* subset, int* count) {
    return guarded([&] {
        // The count comes from the subset alone; the plane is only checked as a handle.
        checked<Plane3>(plane);
        const PolygonalSurfaceSubset& s = checked<PolygonalSurfaceSubset>(subset);
        requireArray(count);
        *count = s.vertexCount();
        return 1;
    });
}

MK_API int MKGetCoordinatesOfSubplaneVertices3(int n, sMKPlane3* plane, sMKPlaneSubset3* subset,
                                               sMKPoint3** points) {
    return guarded([&] {
        const Plane3& q = checked<Plane3>(plane);
        const PolygonalSurfaceSubset& s = checked<PolygonalSurfaceSubset>(subset);
        // With n = 0 the array may be null, since nothing is written. A negative n passes here too
        // and gets the answer 0 from vertexPoints.
        if (n > 0) requireArray(points);
        std::vector<double> values;
        int written = 0;
        // Only entries tagged 0 among the first n give a point, so written can be less than n. The
        // points are packed from index 0, and handles from index written on are not touched.
        if (!vertexPoints(q, s, n, values, &written)) return 0;
        // Each handle is checked just before its point is written.
        for (int i = 0; i < written; ++i) checked<Point3>(points[i]).assign(&values[4 * i]);
        return 1;
    });
}

// The box spans the vertices alone, not the boundary between them. For the vertices (0, 0, 0) and
// (2, -1, 3) it runs from (0, -1, 0) to (2, 0, 3).
MK_API int MKGetSubplaneXYZBoundingBox(sMKPlane3* plane, sMKPlaneSubset3* subset, double* min, double* max) {
    return guarded([&] {
        const Plane3& q = checked<Plane3>(plane);
        const PolygonalSurfaceSubset& s = checked<PolygonalSurfaceSubset>(subset);
        requireArray(min);
        requireArray(max);
        std::vector<double> values;
        int written = 0;
        if (!vertexPoints(q, s, s.vertexCount(), values, &written) || written == 0) return 0;
        double low[3], high[3];
        // Until a vertex has been accepted, low and high are unset; the flag is tested first, so
        // they are filled before they are ever compared.
        bool started = false;
        for (int i = 0; i < written; ++i) {
            const double* p = &values[4 * static_cast<size_t>(i)];
            if (toleranceSign(kExportBits, p[3]) == 0) continue;
            for (int k = 0; k < 3; ++k) {
                if (!started || p[k] < low[k]) low[k] = p[k];
                if (!started || p[k] > high[k]) high[k] = p[k];
            }
            // Set after the whole coordinate loop, so that the first vertex fills all three axes.
            started = true;
        }
        if (!started) return 0;
        // The caller's arrays are written only here, so an answer of 0 leaves them as they were.
        std::copy(low, low + 3, min);
        std::copy(high, high + 3, max);
        return 1;
    });
}
