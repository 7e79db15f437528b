// Exported functions of quadrics: values, picking, clipping and drawing.
#include <ovxmk/MKQuadrics.h>

#include "conics/PickRays.h"
#include "linear/ExportSupport.h"
#include "linear/Parameters.h"
#include "quadrics/Quadric3.h"
#include "subsets/PlanePicking.h"
#include "subsets/PolygonalSurfaceSubset.h"
#include "transformations/ProjectiveTransformation3.h"

using namespace mk;
using mk::ProjectiveTransformations::ProjectiveTransformation3;
using mk::QuadraticSystems::Quadric3;

namespace {

// Offers creation, copying, picking, clipping and drawing of quadrics through handles, leaving the
// geometry to Quadric3. Drawing takes a detour: the subset walks over its triangles and calls back
// a surface, and DrawOnce stands in for the quadric there so that the whole shape goes out in one
// piece.
constexpr int kBits = kExportBits;

// A quadric seen through the subset's drawing walk: the first triangle of
// chart 0 sends the whole quadric, every later one nothing, so a quadric
// reaches the device once per call whatever the order of the corners in the
// subset's triangulation.
class DrawOnce final : public Surface {
public:
    // Keeps a reference, so the quadric must outlive the wrapper; the drawing function below
    // creates the wrapper on its stack for a single walk.
    explicit DrawOnce(const Quadric3& quadric) : quadric_(quadric) {}
    const SurfaceTopology* topology() const override { return quadric_.topology(); }
    bool isValidChart(int chart) const override { return quadric_.isValidChart(chart); }
    bool pointFromParameter(int chart, const double* u, const double* v, double* point,
                            int bits) const override {
        return quadric_.pointFromParameter(chart, u, v, point, bits);
    }
    bool pointAndPlaneCoordinates(int chart, const double* u, const double* v, double* point, double* planar,
                                  int bits) const override {
        return quadric_.pointAndPlaneCoordinates(chart, u, v, point, planar, bits);
    }
    bool parameterFromPoint(const double* point, int* chart, double* u, double* v, int bits) const override {
        return quadric_.parameterFromPoint(point, chart, u, v, bits);
    }
    bool discretizeTriangle(int chart, const double* uv0, const double* uv1, const double* uv2,
                            MKGraphicDevice* device, int edgeFlags, int bits) const override {
        // A triangle of another chart does not use up the single drawing, so a subset without
        // triangles in chart 0 sends nothing. The flag is set before draw() runs, which means a
        // failed drawing is not tried again at the next triangle.
        if (drawn_ || chart != 0) return false;
        drawn_ = true;
        return quadric_.draw(device, bits);
    }

private:
    const Quadric3& quadric_;
    // Mutable because the walk calls a const method that has to remember the drawing.
    mutable bool drawn_ = false;
};

}  // namespace

MK_API sMKQuadric3* MKCreateQuadric3() {
    return created<sMKQuadric3, Quadric3>();
}
MK_API int MKDestroyQuadric3(sMKQuadric3* quadric) {
    return destroyValue<Quadric3>(quadric);
}
MK_API int MKCopyQuadric3(sMKQuadric3* source, sMKQuadric3* destination) {
    return copyValue<Quadric3>(source, destination);
}

MK_API int MKPickPointOnQuadric3(sMKQuadric3* quadric, MKPickRay* ray, sMKQuadricParameter3* parameter) {
    return guarded([&] {
        const Quadric3& q = checked<Quadric3>(quadric);
        MKPickRay& r = checkedRay(ray);
        SurfaceParameter& p = checked<SurfaceParameter>(parameter);
        // Stops a ray with non-finite values before it enters the picking computation.
        if (!isFiniteRay(r)) return 0;
        int chart = 0;
        double u = 0.0, v = 0.0;
        if (!q.pickParameter(&r, &chart, &u, &v, kBits)) return 0;
        // Written after a successful pick, so a miss leaves the caller's previous parameter in
        // place.
        p.chart = chart;
        p.u = u;
        p.v = v;
        return 1;
    });
}

MK_API int MKClipQuadricSubset3(sMKQuadricSubset3* subset, sMKQuadric3* quadric, sMKTransfo3* transfo) {
    return guarded([&] {
        PolygonalSurfaceSubset& s = checked<PolygonalSurfaceSubset>(subset);
        const Quadric3& q = checked<Quadric3>(quadric);
        const ProjectiveTransformation3& t = checked<ProjectiveTransformation3>(transfo);
        q.clip(t.matrix, &s, kBits);
        return 0;
    });
}

MK_API int MKDiscretizeGraphicQuadric3(sMKQuadricSubset3* subset, sMKQuadric3* quadric,
                                       MKGraphicDevice* device) {
    // Tested ahead of the handles: a null device answers -1 whatever the other arguments are.
    if (device == nullptr) return -1;
    return guarded([&] {
        const PolygonalSurfaceSubset& s = checked<PolygonalSurfaceSubset>(subset);
        const Quadric3& q = checked<Quadric3>(quadric);
        // A new wrapper for each call starts with the flag cleared, so repeated calls draw again.
        // The answer is 0 once the walk ends, even if draw() failed.
        DrawOnce once(q);
        s.discretizeGraphic(once, device);
        return 0;
    });
}
