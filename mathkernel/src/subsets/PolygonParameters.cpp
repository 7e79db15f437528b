/*
 * Converts a point of a polygon's plane to a fan triangle index with two weights, and back. Both
 * directions recompute the isobarycentre from the vertex list, so a parameter leads back to its
 * point only while the plane and the vertices stay the same.
 */
#include "subsets/PolygonParameters.h"

#include <new>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"
#include "subsets/PolygonalSurfaceSubset.h"
#include "subsets/SurfacePoints.h"

namespace mk {

namespace {

// Any index is wrapped, so the -1 left by a failed search reads the last vertex; callers must
// check that search's answer first.
bool vertexPoint(const LinearSystems::Plane3& plane, const PolygonalSurfaceSubset& subset, long long index,
                 double* point, int bits) {
    const int i = subset.vertices.wrapIndex(index);
    if (i < 0) return false;
    const PolygonVertex& entry = subset.vertices[i];
    return evaluateAffine(plane, entry.chart, entry.u, entry.v, point, bits) == Evaluation::kFinite;
}

}  // namespace

bool polygonParameterFromPoint3(const LinearSystems::Plane3& plane, const PolygonalSurfaceSubset& subset,
                                const double* point, LinearSystems::PointInPolygonRep& parameter, int bits) {
    // This and the next early returns leave parameter untouched; the index becomes -1 only after
    // the whole fan was tried.
    if (toleranceSign(bits, point[3]) == 0) return false;
    double c[4];
    if (!subset.computeIsobarycenter(plane, c)) return false;
    const int n = subset.vertexCount();
    std::vector<double> v(4 * static_cast<size_t>(n));
    int written = 0;
    if (!subset.getVertices(plane, n, v.data(), &written) || written < 2) return false;
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = point[k] / point[3] - c[k];
    // The modulo closes the fan: vertex(written) is vertex 0 again.
    const auto vertex = [&](int i, double* out) {
        for (int k = 0; k < 3; ++k) out[k] = v[4 * static_cast<size_t>(i % written) + k] - c[k];
    };
    // Each fan triangle is tested with its own orientation V_i x V_i+1: a
    // triangle turned against the first one (a reflex corner, a crossing
    // outline) then still gives coordinates that lead back to the point.
    for (int i = 0; i < written; ++i) {
        double a[3], b[3], ap[3], pb[3], ab[3];
        vertex(i, a);
        vertex(i + 1, b);
        crossProduct3(a, 1, b, 1, ab, 1);
        const double area = vectorNorm(3, ab, 1);
        if (toleranceSign(bits, area) == 0) continue;  // a fan triangle without area
        crossProduct3(a, 1, p, 1, ap, 1);
        crossProduct3(p, 1, b, 1, pb, 1);
        // Both products non-negative put p in the wedge between the rays from C through V_i and
        // V_i+1; a point on a shared ray goes to the first triangle tried.
        if (toleranceSign(bits, dotProduct(3, ab, 1, ap, 1)) < 0 ||
            toleranceSign(bits, dotProduct(3, ab, 1, pb, 1)) < 0)
            continue;
        parameter.index = i;
        // With C at the origin, a = (2,0,0), b = (0,2,0) and p = (0.5,1,0), area is 4, pb has
        // length 1 and ap length 2, so s = 0.25 and t = 0.5.
        parameter.s = vectorNorm(3, pb, 1) / area;
        parameter.t = vectorNorm(3, ap, 1) / area;
        return true;
    }
    parameter.index = -1;
    return false;
}

bool pointFromPolygonParameter3(const LinearSystems::PointInPolygonRep& parameter,
                                const LinearSystems::Plane3& plane, const PolygonalSurfaceSubset& subset,
                                double* point, int bits) {
    double c[4], a[4], b[4];
    if (!subset.computeIsobarycenter(plane, c)) return false;
    // Widening before the + 1 keeps the largest int index from overflowing.
    if (!vertexPoint(plane, subset, parameter.index, a, bits) ||
        !vertexPoint(plane, subset, static_cast<long long>(parameter.index) + 1, b, bits))
        return false;
    const double s = parameter.s, t = parameter.t;
    double x[4];
    for (int k = 0; k < 3; ++k) x[k] = (1.0 - s - t) * c[k] + s * a[k] + t * b[k];
    x[3] = 1.0;
    if (!normalizeVector(4, x, 1, bits)) return false;
    for (int k = 0; k < 4; ++k) point[k] = x[k];
    return true;
}

}  // namespace mk
