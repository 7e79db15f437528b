// Conics of the projective plane: three defining points, the symmetric
// matrix M (X on the conic when X^T M X = 0), its adjugate (the dual conic)
// and the polar products of the points, which drive the chart formulas.
//
// Kind 0 proper conic through P0, P1, P2; 1 line pair with double point P0
// and the lines P0P1, P0P2; 2 double line P0P1 (M all zero); -1 a new conic
// that no construction has set yet: it has no chart and no point.
#ifndef OVXMK_CONICS_CONIC2_H
#define OVXMK_CONICS_CONIC2_H

#include "conics/ConicCharts.h"
#include "library/Object.h"
#include "linear/Curve.h"
#include "linear/Line2.h"

namespace mk {
namespace QuadraticSystems {

class Conic2 final : public Object, public Curve {
public:
    Conic2() = default;
    Conic2(const Conic2&) = default;
    Conic2& operator=(const Conic2&) = default;

    // p01, p02, p12 of the stored points and matrix.
    void computePolarProducts();
    // The diagonal and upper triangle of the adjugate of M.
    void computeAdjugate();
    // The point test of the handle: X^T M X zero for kinds 0 and 1,
    // incidence with the line P0P1 for a double line, never for kind -1.
    bool containsPoint(const double* x, int bits) const;
    // The chart record (dimension 3) over P0, P1, P2 with the polar
    // products as coefficients and M for drawing.
    ConicChartRecord chartRecord() const;
    // The plane line of a chart of kinds 1 and 2, with the chart's points A
    // and B as its basis (line chart 0 is A + t B); false for another chart
    // or when A and B coincide.
    bool chartLine(int chart, LinearSystems::Line2& line, int bits) const;

    // Curve operations.
    const CurveTopology* topology() const override;
    bool isValidChart(int chart) const override;
    bool pointFromParameter(int chart, const double* t, double* point, int bits) const override;
    // The ray's origin is the pick position (x, y); the ray takes the
    // Euclidean distance of the hit.
    bool pickParameter(MKPickRay* ray, int* chart, double* t, int bits) const override;
    bool parameterFromPoint(const double*, int*, double*, int) const override { return false; }
    void clip(const double* transform, CurveClipper* clipper, int bits) const override;
    bool discretizeGraphic(int chart, const double* t0, const double* t1, MKGraphicDevice* device,
                           int bits) const override;

    double points[3][3] = {};  // P0, P1, P2
    double p01 = 0.0, p02 = 0.0, p12 = 0.0;
    double matrix[9] = {};    // M by columns; its upper triangle is read
    double adjugate[9] = {};  // diagonal and upper triangle written
    int kind = -1;
};

}  // namespace QuadraticSystems
}  // namespace mk

#endif
