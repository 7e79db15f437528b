/*
 * Finds what a pick ray hits on a plane, its vertices or its edges, and converts between points,
 * basis weights, representation coordinates and chart parameters. Weights are the hub: a picked
 * point or a representation becomes weights, and charts and space points are derived from them.
 * The ray is both input and state: its distance is the limit a vertex must beat and shrinks with
 * each hit, while its depth records where along the ray the hit lies. Conversions work in locals
 * and copy out late.
 */
#include "subsets/PlanePicking.h"

#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "linear/Frame.h"
#include "triangulation/Triangulation.h"
#include "reals/Tolerance.h"
#include "subsets/PolygonalSurfaceSubset.h"
#include "subsets/SurfacePoints.h"

namespace mk {

using LinearSystems::Plane3;

namespace {

// The result must not overlap x, which is still read after y[0] is written.
void multiply3(const double (&m)[3][3], const double* x, double* y) {
    for (int i = 0; i < 3; ++i) y[i] = m[i][0] * x[0] + m[i][1] * x[1] + m[i][2] * x[2];
}

// Walk state of the edge pick.
struct EdgePick {
    const Plane3* plane;
    const double* hit;
    int bits;
    // Kept apart from found, because an edge that cannot be evaluated spoils the whole pick even
    // if an earlier edge was already recorded.
    bool failed = false;
    bool found = false;
    double best = 0.0;
    int index = -1;
};

bool pickEdgeVisit(const SegmentRecord* record, void* user) {
    auto& pick = *static_cast<EdgePick*>(user);
    double p0[4], p1[4];
    const int chart = PolygonalSurfaceSubset::kPolygonChart;
    // Both ends must be finite, since the distance below is measured to a bounded segment.
    if (evaluateAffine(*pick.plane, chart, record->origin[0], record->origin[1], p0, pick.bits) !=
            Evaluation::kFinite ||
        evaluateAffine(*pick.plane, chart, record->destination[0], record->destination[1], p1, pick.bits) !=
            Evaluation::kFinite) {
        pick.failed = true;
        return false;
    }
    double e[3], x[3];
    for (int k = 0; k < 3; ++k) {
        e[k] = p1[k] - p0[k];
        x[k] = pick.hit[k] - p0[k];
    }
    const double lengthSquared = dotProduct(3, e, 1, e, 1);
    // An edge of zero length has no direction, so its first end serves as the foot.
    double lambda = lengthSquared > 0.0 ? dotProduct(3, x, 1, e, 1) / lengthSquared : 0.0;
    // Clamping keeps the foot on the edge. For an edge from (0, 0, 0) to (4, 0, 0) and a hit at
    // (5, 3, 0), lambda is 20 / 16 = 1.25 and becomes 1, so the foot is the end (4, 0, 0).
    if (lambda < 0.0) lambda = 0.0;
    if (lambda >= 1.0) lambda = 1.0;
    double foot[3];
    for (int k = 0; k < 3; ++k) foot[k] = (1.0 - lambda) * p0[k] + lambda * p1[k];
    const double distance = std::sqrt(squaredDistance3(pick.hit, foot));
    // The strict comparison keeps the first edge met when two are equally near, as happens at a
    // shared corner.
    if (!pick.found || distance < pick.best) {
        pick.found = true;
        pick.best = distance;
        pick.index = record->edgeIndex;
    }
    return true;
}

int pickVertex(const Plane3& plane, const PolygonalSurfaceSubset& subset, MKPickRay* ray, int* index,
               int bits) {
    int hit = -1;
    for (int i = 0; i < subset.vertices.count(); ++i) {
        const PolygonVertex& entry = subset.vertices[i];
        // Only entries with tag 0 take part in the pick.
        if (entry.tag != 0) continue;
        double u = entry.u, v = entry.v, point[4];
        if (!plane.pointFromParameter(entry.chart, &u, &v, point, bits)) return 0;
        // Each hit lowers the ray's distance, so a later vertex succeeds only if it is nearer to
        // the ray. The last hit is therefore the nearest one.
        if (hitTestPointOnRay(point, ray, bits)) hit = i;
    }
    if (hit < 0) return 0;
    const PolygonVertex& entry = subset.vertices[hit];
    // The position in the list is not the answer; the subset is asked for the number belonging to
    // these parameters, and a negative one counts as no hit.
    int number = -1;
    if (!subset.vertexNumberAt(entry.chart, entry.u, entry.v, &number) || number < 0) return 0;
    *index = number;
    return 1;
}

int pickEdge(const Plane3& plane, const PolygonalSurfaceSubset& subset, MKPickRay* ray, int* index,
             int bits) {
    int chart = 0;
    double u = 0.0, v = 0.0, hit[4];
    // The ray is first reduced to one point of the plane, and the edges are then compared by their
    // distance to that point. The ray's distance is neither tested nor lowered, so the nearest
    // edge wins however far away it is.
    if (!pickPlane3Parameter(plane, ray, &chart, &u, &v, bits)) return 0;
    if (evaluateAffine(plane, chart, u, v, hit, bits) != Evaluation::kFinite) return 0;
    if (!subset.isPolygon()) return 0;
    EdgePick pick{&plane, hit, bits};
    auto& tri = const_cast<Triangulation&>(subset.triangulation(PolygonalSurfaceSubset::kPolygonChart));
    // The visitor leaves its result in pick; a negative walk result, a failed edge or an empty
    // boundary all give 0.
    if (Triangulation::forEachBoundaryEdgeInChains(&pick, &pickEdgeVisit, &tri) < 0 || pick.failed ||
        !pick.found)
        return 0;
    *index = pick.index;
    return 1;
}

}  // namespace

bool hitTestPointOnRay(const double* point, MKPickRay* ray, int bits) {
    if (toleranceSign(bits, point[3]) == 0) return false;
    double offset[3];
    for (int k = 0; k < 3; ++k) offset[k] = point[k] / point[3] - ray->origin[k];
    // The product is the depth only if the direction has unit length, which the caller must
    // provide. With origin (0, 0, 0), direction (0, 0, 1) and the point (3, 4, 10), the depth is
    // 10 and the distance from the ray is 5.
    const double depth = dotProduct(3, offset, 1, ray->direction, 1);
    for (int k = 0; k < 3; ++k) offset[k] -= depth * ray->direction[k];
    const double distance = vectorNorm(3, offset, 1);
    // Written as a negated comparison so that a NaN distance is also refused. A miss changes
    // nothing in the ray.
    if (!(distance < ray->distance)) return false;
    ray->distance = distance;
    ray->depth = depth;
    return true;
}

bool pickPlane3(const Plane3& plane, MKPickRay* ray, double* weights, int bits) {
    const double* n = plane.coefficients;
    const double* o = ray->origin;
    const double* r = ray->direction;
    const double den = dotProduct(3, n, 1, r, 1);
    // The ray runs parallel to the plane, or within it, and has no single hit.
    if (toleranceSign(bits, den) == 0) return false;
    // Solves the plane equation along the ray: the plane z = 5 has coefficients (0, 0, 1, -5), and
    // a ray from the origin along (0, 0, 1) gives 5. Negative values are accepted, so a plane
    // behind the origin is hit too.
    const double lambda = -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2] + n[3]) / den;
    const double x[4] = {o[0] + lambda * r[0], o[1] + lambda * r[1], o[2] + lambda * r[2], 1.0};
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = dotProduct(4, plane.pointToWeights[i], 1, x, 1);
    if (!normalizeVector(3, w, 1, bits)) return false;
    for (int i = 0; i < 3; ++i) weights[i] = w[i];
    ray->depth = lambda;
    return true;
}

bool pickPlane3Parameter(const Plane3& plane, MKPickRay* ray, int* chart, double* u, double* v, int bits) {
    double w[3];
    // Remembered because pickPlane3 overwrites the depth before the chart is known; if no chart is
    // found, the old value is put back and the ray is as before.
    const double depth = ray->depth;
    if (!pickPlane3(plane, ray, w, bits)) return false;
    if (!LinearSystems::planeChartFromWeights(w, chart, u, v, bits)) {
        ray->depth = depth;
        return false;
    }
    return true;
}

bool pickSurfaceParameter(const Surface& surface, MKPickRay* ray, int* chart, double* u, double* v,
                          int bits) {
    // Planes take the direct route above; other surfaces answer through their own operation.
    if (const auto* plane = dynamic_cast<const Plane3*>(&surface))
        return pickPlane3Parameter(*plane, ray, chart, u, v, bits);
    return surface.pickParameter(ray, chart, u, v, bits);
}

bool pointFromPlaneRep(const Plane3& plane, const double* rep, double* point, int bits) {
    double w[3];
    multiply3(plane.repToWeights, rep, w);
    if (!normalizeVector(3, w, 1, bits)) return false;
    double p[4];
    // The point is the weighted sum of the three basis points, taken over all four homogeneous
    // values.
    for (int k = 0; k < 4; ++k)
        p[k] = w[0] * plane.basis[0][k] + w[1] * plane.basis[1][k] + w[2] * plane.basis[2][k];
    if (!normalizeVector(4, p, 1, bits)) return false;
    for (int k = 0; k < 4; ++k) point[k] = p[k];
    return true;
}

bool planeRepFromWeights(const Plane3& plane, const double* weights, double* rep, int bits) {
    double r[3];
    multiply3(plane.weightsToRep, weights, r);
    // Scaled in a local first, so rep keeps its old values when the product cannot be normalised.
    if (!normalizeVector(3, r, 1, bits)) return false;
    for (int k = 0; k < 3; ++k) rep[k] = r[k];
    return true;
}

bool planeRepFromPoint(const Plane3& plane, const double* point, double* rep, int bits) {
    double w[3];
    // The second step runs only if the point has weights; otherwise rep is left alone.
    return plane.weightsFromPoint(point, w, bits) && planeRepFromWeights(plane, w, rep, bits);
}

bool chartFromPlaneRep(const Plane3& plane, const double* rep, int* chart, double* u, double* v, int bits) {
    double w[3];
    // Goes back from the representation to weights, because the chart is chosen from those.
    multiply3(plane.repToWeights, rep, w);
    if (!normalizeVector(3, w, 1, bits)) return false;
    return LinearSystems::planeChartFromWeights(w, chart, u, v, bits);
}

bool planeRepFromChart(const Plane3& plane, int chart, double u, double v, double* rep, int bits) {
    double w[3];
    if (!LinearSystems::planeWeightsFromChart(chart, u, v, w)) return false;
    return planeRepFromWeights(plane, w, rep, bits);
}

int pickSubplaneElement(const Plane3& plane, const PolygonalSurfaceSubset& subset, int elementKind,
                        MKPickRay* ray, int* index, int bits) {
    switch (elementKind) {
        case 1:
            return pickVertex(plane, subset, ray, index, bits);
        case 2:
            return pickEdge(plane, subset, ray, index, bits);
        default:
            // An unknown kind answers -1, which keeps it distinct from 0, the answer when nothing
            // was picked.
            return -1;
    }
}

}  // namespace mk
