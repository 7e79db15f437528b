// Quadrics of projective space: a projective frame F (columns F0 ... F3)
// mapping a normal form onto the quadric, the numbers completing the normal
// form and a kind: 0 sphere (radius r), 2 cone over the conic a xy + b xz +
// c yz = 0 of F0, F1, F2 with apex F3 (a cylinder when F3 is at infinity),
// 5 plane (F3 its coefficients). The symmetric matrix Q, the frame factors
// and, for bounded cones, the two bounding planes are derived by update().
#ifndef OVXMK_QUADRICS_QUADRIC3_H
#define OVXMK_QUADRICS_QUADRIC3_H

#include "conics/Conic3.h"
#include "library/Object.h"
#include "linear/Line3.h"
#include "linear/Plane3.h"
#include "linear/Surface.h"

namespace mk {
namespace QuadraticSystems {

class Quadric3 final : public Object, public Surface {
public:
    Quadric3() = default;
    Quadric3(const Quadric3&) = default;
    Quadric3& operator=(const Quadric3&) = default;

    const double* column(int i) const { return frame + 4 * i; }
    double* column(int i) { return frame + 4 * i; }

    bool update(int bits);
    // 1 sphere built, 0 plane built (a centre or point at infinity), -1 when
    // the points coincide or the update fails.
    int setSphereByCentreAndPoint(const double* centre, const double* point, int bits);
    // Kind 2: the conic of F0, F1, F2 with the quadric's coefficients.
    bool baseConic(Conic3& conic, int bits) const;
    bool planeSection(const LinearSystems::Plane3& plane, Conic3& conic, int bits) const;
    int intersectLine(const LinearSystems::Line3& line, double* first, double* second, int bits) const;
    // The chart parameter of a point of a sphere or cone.
    bool parameterOfPoint(const double* point, int* chart, double* u, double* v, int bits) const;
    // The normal coordinates X' of a point (F X' = X).
    void normalCoordinates(const double* point, double* x) const;

    // Surface operations.
    const SurfaceTopology* topology() const override;
    bool isValidChart(int chart) const override { return chart >= 0 && chart <= 22; }
    bool pointFromParameter(int chart, const double* u, const double* v, double* point,
                            int bits) const override;
    bool pointAndPlaneCoordinates(int chart, const double* u, const double* v, double* point, double* planar,
                                  int bits) const override;
    bool pickParameter(MKPickRay* ray, int* chart, double* u, double* v, int bits) const override;
    bool parameterFromPoint(const double* point, int* chart, double* u, double* v, int bits) const override {
        return false;
    }
    void clip(const double* transform, PolygonalSurfaceSubset* subset, int bits) const override {}
    bool discretizeTriangle(int chart, const double* uv0, const double* uv1, const double* uv2,
                            MKGraphicDevice* device, int edgeFlags, int bits) const override;
    // Sends the whole quadric: a sphere (kind 9), or a cone or cylinder
    // (kinds 11, 12) with its rims as conics (kind 10).
    bool draw(MKGraphicDevice* device, int bits) const;

    int kind = 1;
    double frame[16] = {};  // F0, F1, F2, F3
    double factors[16] = {};
    int pivots[4] = {};
    double coefficients[3] = {};  // a, b, c; a sphere's radius first
    double matrix[16] = {};       // Q by columns
    bool bounded = false;
    bool flat = false;  // a cone whose apex lies in its base plane
    double plane1[4] = {0.0, 0.0, 0.0, 1.0};
    double plane2[4] = {0.0, 0.0, 0.0, 1.0};

private:
    bool pickCandidate(MKPickRay* ray, double* candidate, double* depth, double* distance, int bits) const;
    bool coneOutline(const Conic3& base, const double* g, MKPickRay* ray, double* candidate, double* depth,
                     double* distance, int bits) const;
    bool drawCone(MKGraphicDevice* device, int bits) const;
};

// The normalised plane chart point (chart 0 to 2: weights (1, u, v),
// (v, 1, u), (u, v, 1)) over three points.
bool pointFromPlaneChart(double u, double v, int chart, const double* p0, const double* p1, const double* p2,
                         double* point, int bits);

// For r of at least 6: (0, 0, 0, n), n = 20 when r + |c| > 12, else 12.
// False, nothing written, below 6.
bool largeSphereExtent(double r, const double* centre, double* vector);

}  // namespace QuadraticSystems
}  // namespace mk

#endif
