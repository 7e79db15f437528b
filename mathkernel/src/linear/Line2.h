// Lines of the plane: the coefficients (a, b, c) of a x + b y + c w = 0 and
// two basis points A and B spanning the line.
#ifndef OVXMK_LINEAR_LINE2_H
#define OVXMK_LINEAR_LINE2_H

#include "library/Object.h"
#include "linear/Curve.h"

namespace mk {
namespace LinearSystems {

class Line2 final : public Object, public Curve {
public:
    Line2() = default;
    Line2(const Line2&) = default;
    Line2& operator=(const Line2&) = default;

    // Stores the coefficients, scales them to unit length and recomputes
    // the basis; false when they are null (stored unscaled, basis kept).
    bool setCoordinates(const double* abc, int bits);
    // Stores coefficients that have unit length already, as they are, and
    // recomputes the basis.
    bool setUnitCoordinates(const double* abc, int bits);
    // Two orthonormal solutions of the equation as the basis points, each
    // with a non-negative weight.
    void computeBasis(int bits);

    const CurveTopology* topology() const override;
    bool isValidChart(int chart) const override { return chart == 0 || chart == 1; }
    bool pointFromParameter(int chart, const double* t, double* point, int bits) const override;
    // Plane curves have no point-to-parameter operation: always false.
    bool parameterFromPoint(const double* point, int* chart, double* t, int bits) const override {
        return false;
    }

    double coefficients[3] = {};
    double a[3] = {};  // basis point A
    double b[3] = {};  // basis point B
};

}  // namespace LinearSystems
}  // namespace mk

#endif
