#include "subsets/SurfaceClipping.h"

#include "algebra/DenseAlgebra.h"
#include "triangulation/Triangulation.h"
#include "subsets/PolygonalSurfaceSubset.h"

namespace mk {

namespace {

// A chart with no inside triangle keeps nothing whatever it is cut by.
bool hasRegion(const Triangulation& tri) {
    for (const Triangulation::Triangle* t = tri.triangles; t != nullptr; t = t->next)
        if (Triangulation::isInside(t)) return true;
    return false;
}

}  // namespace

void clipPlaneSubset(const LinearSystems::Plane3& plane, const double* transform,
                     PolygonalSurfaceSubset& subset, int bits) {
    // The basis points seen through the view transformation.
    double image[3][4];
    for (int i = 0; i < 3; ++i) multiplyMatrixVector('N', 1, 1, 4, 4, transform, 4, plane.basis[i], image[i]);
    // The weight row; the face forms are built from it before it is scaled,
    // so that they stay x_k + w and x_k - w of the same points.
    const double rawWeight[3] = {image[0][3], image[1][3], image[2][3]};
    double weight[3] = {rawWeight[0], rawWeight[1], rawWeight[2]};
    if (!normalizeVector(3, weight, 1, bits)) {
        subset.clearAll();
        return;
    }
    const int dominant = indexOfMaxAbs(3, plane.coefficients, 1);
    for (int axis = 0; axis < 3; ++axis) {
        if (axis == dominant) continue;
        for (int face = 0; face < 2; ++face) {
            // x_axis = -w first (E = W + R), then x_axis = +w (E = W - R).
            const double sign = face == 0 ? 1.0 : -1.0;
            double e[3];
            for (int i = 0; i < 3; ++i) e[i] = rawWeight[i] + sign * image[i][axis];
            if (!normalizeVector(3, e, 1, bits)) continue;
            const int charts = subset.chartCount() < 3 ? subset.chartCount() : 3;
            for (int chart = 0; chart < charts; ++chart) {
                if (!hasRegion(subset.triangulation(chart))) continue;
                double w[3], f[3];
                PolygonalSurfaceSubset::chartForm(weight, chart, w);
                PolygonalSurfaceSubset::chartForm(e, chart, f);
                if (Triangulation::cutByFace(&subset.triangulation(chart), w, f, bits) != 1) return;
            }
        }
    }
}

void clipSurfaceSubset(const Surface& surface, const double* transform, PolygonalSurfaceSubset& subset,
                       int bits) {
    if (const auto* plane = dynamic_cast<const LinearSystems::Plane3*>(&surface))
        clipPlaneSubset(*plane, transform, subset, bits);
    else
        surface.clip(transform, &subset, bits);
}

}  // namespace mk
