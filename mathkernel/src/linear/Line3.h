// Lines of space: the Pluecker coordinates (d, m), scaled to unit length
// over all six values, and the frame: basis points A and B, the
// point-to-weights planes and the maps between chart weights and the stored
// parameter of a point on the line. For the line through A = (a, alpha) and
// B = (b, beta): d = beta a - alpha b, m = b x a.
#ifndef OVXMK_LINEAR_LINE3_H
#define OVXMK_LINEAR_LINE3_H

#include <cstddef>

#include "library/Object.h"
#include "linear/Curve.h"
#include "linear/Frame.h"

namespace mk {
namespace LinearSystems {

// Made with new, a line lies in the dense slots of its class (DenseSlots.h):
// a figure's lines are made by the thousand.
class Line3 final : public Object, public Curve {
public:
    Line3() = default;
    Line3(const Line3&) = default;
    Line3& operator=(const Line3&) = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* line, std::size_t size) noexcept;

    const double* d() const { return pluecker; }
    const double* m() const { return pluecker + 3; }

    // Stores d then m, scales them to unit length and refreshes the frame
    // with kFrameFromEquation; false when they are null (stored unscaled,
    // frame kept) or when the refresh fails.
    bool setCoordinates(const double* dm, int bits);
    // Stores six coordinates that have unit length already, as they are,
    // and refreshes the frame with kFrameFromEquation.
    bool setUnitCoordinates(const double* dm, int bits);
    // Stores the two points as A and B and refreshes with kFrameFromBasis.
    bool setByTwoPoints(const double* pointA, const double* pointB, int bits);
    // Runs the selected refresh steps (FrameStep flags) in their fixed order;
    // false when a step failed (the later steps still run).
    bool update(int flags, int bits);

    const CurveTopology* topology() const override;
    bool isValidChart(int chart) const override { return chart == 0 || chart == 1; }
    bool pointFromParameter(int chart, const double* t, double* point, int bits) const override;
    bool parameterFromPoint(const double* point, int* chart, double* t, int bits) const override;
    // The chart weights (w0, w1) over A and B of a homogeneous point.
    bool weightsFromPoint(const double* point, double* weights, int bits) const;

    double pluecker[6] = {};  // d_x, d_y, d_z, m_x, m_y, m_z
    double a[4] = {};         // basis point A
    double b[4] = {};         // basis point B
    double pointToWeights[2][4] = {};
    double weightsToRep[2][2] = {};
    double repToWeights[2][2] = {};

private:
    void basisFromEquation(int bits);
    bool equationFromBasis(int bits);
    void computePointToWeights();
    void computeRepMaps(int bits);
};

}  // namespace LinearSystems
}  // namespace mk

#endif
