/*
 * Places regular and star polygons in space and triangulates them. A placing function reduces its
 * input to a unit normal, an affine centre and an affine first vertex. The shared step derives the
 * radius and an orthonormal frame from these, and the triangulation is then made in the frame's
 * local coordinates, with the centre at the origin. The plane is set before the subset, so a
 * failure in the triangulation leaves the plane already changed.
 */
#include "subsets/RegularPolygon.h"

#include <cmath>
#include <numeric>
#include <vector>

#include "algebra/DenseAlgebra.h"
#include "linear/Frame.h"
#include "triangulation/Triangulation.h"
#include "reals/Tolerance.h"
#include "subsets/PolygonalSurfaceSubset.h"

namespace mk {

namespace {

// A point made affine into 3 coordinates; false at infinity.
bool affinePoint(const double* point, double* out, int bits) {
    if (toleranceSign(bits, point[3]) == 0) return false;
    for (int k = 0; k < 3; ++k) out[k] = point[k] / point[3];
    return true;
}

// The polygon of the circle through P about the centre C with the axis
// direction u (unit): e1 towards P, e2 = u x e1.
int placeRegularPolygon(const int symbol[2], const double* u, const double* c, const double* p,
                        LinearSystems::Plane3& plane, PolygonalSurfaceSubset& subset, int bits) {
    double radius[3];
    for (int k = 0; k < 3; ++k) radius[k] = p[k] - c[k];
    const double r = vectorNorm(3, radius, 1);
    // P on the centre gives no direction for e1 and a zero divisor below.
    if (toleranceSign(bits, r) == 0) return 0;
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) e1[k] = radius[k] / r;
    // With C = (0, 0, 0), P = (2, 0, 0) and u = (0, 0, 1), r is 2, e1 is (1, 0, 0) and e2 is (0,
    // 1, 0), so P has the local coordinates (2, 0), which is vertex 0.
    crossProduct3(u, 1, e1, 1, e2, 1);
    if (!setPolygonFrame(plane, e1, e2, c, bits)) return 0;
    int kind = 0;
    return buildPolygonTriangulation(r, symbol, subset, &kind, bits) ? kind : 0;
}

}  // namespace

// Doubling in long long keeps a large d from overflowing int. The strict bound rejects {4, 2},
// whose edges would be diameters.
bool isValidPolygonSymbol(const int symbol[2]) {
    return symbol != nullptr && symbol[0] >= 3 && symbol[1] >= 1 &&
           static_cast<long long>(symbol[1]) * 2 < symbol[0];
}

bool setPolygonFrame(LinearSystems::Plane3& plane, const double* e1, const double* e2, const double* c,
                     int bits) {
    return plane.setByDirectionsAndPoint(e1, e2, c, bits);
}

bool buildPolygonTriangulation(double r, const int symbol[2], PolygonalSurfaceSubset& subset, int* kind,
                               int bits) {
    if (!isValidPolygonSymbol(symbol)) return false;
    const int n = symbol[0], d = symbol[1];
    if (subset.chartCount() < 3) return false;
    // Steps of d close after n / g edges, so the outline is g separate loops: {5, 2} has the
    // single loop 0-2-4-1-3, {6, 2} the two loops 0-2-4 and 1-3-5.
    const int g = std::gcd(n, d);

    std::vector<double> points;
    try {
        points.resize(2 * static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    const double step = 6.283185307179586 / n;
    double angle = 0.0;
    for (int j = 0; j < n; ++j) {
        points[2 * j] = r * std::cos(angle);
        points[2 * j + 1] = r * std::sin(angle);
        angle += step;
    }

    // Chart 2 of the subset keeps its old triangulation until every step on this one has
    // succeeded.
    Triangulation scratch;  // freed on every way out
    scratch.delaunay = 1;
    if (Triangulation::initBoundingBox(bits, &scratch, -r, -r, r, r) != 1) return false;

    // Compound outlines count as stars too: {6, 2} is kind 5, {6, 1} is kind 4.
    const int polygonKind = d != 1 ? 5 : n == 3 ? 3 : 4;
    *kind = polygonKind;
    subset.setKind(polygonKind);
    if (!subset.vertices.reserve(n)) return false;
    subset.vertices.clear();

    // Runs on across the loops and equals the index of the entry appended in the same pass, so the
    // vertex list follows the outline and not the angle.
    int edge = 0;
    for (int loop = 0; loop < g; ++loop) {
        int h = loop;
        for (int i = 0; i < n / g; ++i, ++edge) {
            const int m = (h + d) % n;
            const int triple[3] = {edge, edge + 1, edge};
            if (Triangulation::insertConstraint(&scratch, points[2 * h], points[2 * h + 1], points[2 * m],
                                                points[2 * m + 1], triple, bits) != 1)
                return false;
            PolygonVertex entry;
            entry.tag = 0;
            entry.chart = PolygonalSurfaceSubset::kPolygonChart;
            entry.u = points[2 * h];
            entry.v = points[2 * h + 1];
            if (!subset.vertices.append(entry)) return false;
            h = m;
        }
    }
    // Since 2d < n, no edge passes through the centre.
    if (Triangulation::insertPoint(&scratch, 0.0, 0.0, nullptr, bits) != 1) return false;
    if (Triangulation::classifyRegions(&scratch) != 1) return false;
    // The form is the constant -1, negative at every point, so the cut leaves nothing of these
    // charts.
    for (int chart = 0; chart < 2; ++chart)
        if (Triangulation::cutByLineEquation(bits, &subset.triangulation(chart), 0.0, 0.0, -1.0, nullptr) !=
            1)
            return false;
    return Triangulation::copyFrom(&subset.triangulation(PolygonalSurfaceSubset::kPolygonChart), &scratch) ==
           1;
}

int regularPolygonByAxisAndPoint3(const int symbol[2], const LinearSystems::Line3& axis, const double* point,
                                  LinearSystems::Plane3& plane, PolygonalSurfaceSubset& subset, int bits) {
    if (!isValidPolygonSymbol(symbol)) return 0;
    double p[3];
    if (!affinePoint(point, p, bits)) return 0;
    const double* d = axis.d();
    const double* m = axis.m();
    double u[3] = {d[0], d[1], d[2]};
    if (!normalizeVector(3, u, 1, bits)) return 0;
    // Q: where the axis meets the coordinate plane x_k = 0 of its dominant
    // direction, (m x e_k, -d_k).
    const int k = indexOfMaxAbs(3, d, 1);
    double ek[3] = {0.0, 0.0, 0.0};
    ek[k] = 1.0;
    double q[4];
    crossProduct3(m, 1, ek, 1, q, 1);
    // The largest component of d gives the best divisor. For d = (0, 0, 2) and m = (0, -2, 0), k
    // is 2 and q is (-2, 0, 0, -2), the point (1, 0, 0).
    q[3] = -d[k];
    double qa[3];
    if (!affinePoint(q, qa, bits)) return 0;
    double pq[3];
    for (int i = 0; i < 3; ++i) pq[i] = p[i] - qa[i];
    const double along = dotProduct(3, u, 1, pq, 1);
    double c[3];
    // The foot of the perpendicular from P: with Q = (1, 0, 0), u = (0, 0, 1) and P = (4, 0, 5),
    // along is 5 and C is (1, 0, 5).
    for (int i = 0; i < 3; ++i) c[i] = qa[i] + along * u[i];
    return placeRegularPolygon(symbol, u, c, p, plane, subset, bits);
}

int regularPolygonOnPlaneByCenterAndPoint3(const int symbol[2], const LinearSystems::Plane3& carrier,
                                           const double* centre, const double* point,
                                           LinearSystems::Plane3& plane, PolygonalSurfaceSubset& subset,
                                           int bits) {
    if (!isValidPolygonSymbol(symbol)) return 0;
    const double* n = carrier.coefficients;
    if (toleranceSign(bits, dotProduct(4, n, 1, centre, 1)) != 0 ||
        toleranceSign(bits, dotProduct(4, n, 1, point, 1)) != 0)
        return 0;
    // The sense of the carrier's normal sets the sense in which the vertices turn about the
    // centre.
    double u[3] = {n[0], n[1], n[2]};
    if (!normalizeVector(3, u, 1, bits)) return 0;
    double c[3], p[3];
    if (!affinePoint(centre, c, bits) || !affinePoint(point, p, bits)) return 0;
    return placeRegularPolygon(symbol, u, c, p, plane, subset, bits);
}

}  // namespace mk
