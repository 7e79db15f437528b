// Planes of space: the coefficients (n_0, n_1, n_2, n_3) of
// n_0 x + n_1 y + n_2 z + n_3 w = 0, scaled to unit length, and the frame:
// basis points P0, P1, P2, the point-to-weights rows and the maps between
// chart weights and the stored parameter of a point on the plane.
#ifndef OVXMK_LINEAR_PLANE3_H
#define OVXMK_LINEAR_PLANE3_H

#include <cstddef>

#include "library/Object.h"
#include "linear/Frame.h"
#include "linear/Surface.h"

namespace mk {
namespace LinearSystems {

class Line3;

// Made with new, a plane lies in the dense slots of its class (DenseSlots.h):
// a figure's planes and polygons are made by the thousand.
class Plane3 final : public Object, public Surface {
public:
    Plane3() = default;
    Plane3(const Plane3&) = default;
    Plane3& operator=(const Plane3&) = default;

    static void* operator new(std::size_t size);
    static void operator delete(void* plane, std::size_t size) noexcept;

    // Stores the coefficients, scales them to unit length and refreshes the
    // frame with kFrameFromEquation; false when they are null (stored
    // unscaled, frame kept) or when the refresh fails.
    bool setCoordinates(const double* n, int bits);
    // Stores coefficients that have unit length already, as they are, and
    // refreshes the frame with kFrameFromEquation.
    bool setUnitCoordinates(const double* n, int bits);
    // Stores the points as P0, P1, P2 and refreshes with kFrameFromBasis.
    bool setByThreePoints(const double* p0, const double* p1, const double* p2, int bits);
    // P0 = (d1, 0) and P1 = (d2, 0), two directions, and P2 = (point, 1):
    // the frame of a polygon. Every field as setByThreePoints writes it from
    // these points; the usual case (directions far from parallel) runs the
    // same arithmetic without the general steps.
    bool setByDirectionsAndPoint(const double* d1, const double* d2, const double* point, int bits);
    // setByDirectionsAndPoint in two halves: the first reads d1 and the
    // point only, so that a caller can start it while it still computes
    // d2; the second, given the same d1 and point (not this plane's own
    // fields), then writes every field as the single call does.
    struct DirectionsAndPointStart {
        double a0[4], a2[4];  // the first reflector and P2 reflected by it
        double tau0, l0, r0;
        bool usual;  // false: the general path decides in the second half
    };
    static void startByDirectionsAndPoint(const double* d1, const double* point, int bits,
                                          DirectionsAndPointStart& start);
    bool finishByDirectionsAndPoint(const DirectionsAndPointStart& start, const double* d1, const double* d2,
                                    const double* point, int bits);
    // P0 = the point, P1 and P2 = the line's basis points.
    bool setByLineAndPoint(const Line3& line, const double* point, int bits);
    // Runs the selected refresh steps (FrameStep flags) in their fixed order;
    // false when a step failed (the later steps still run).
    bool update(int flags, int bits);

    const SurfaceTopology* topology() const override;
    bool isValidChart(int chart) const override { return chart >= 0 && chart <= 2; }
    bool pointFromParameter(int chart, const double* u, const double* v, double* point,
                            int bits) const override;
    bool pointAndPlaneCoordinates(int chart, const double* u, const double* v, double* point, double* planar,
                                  int bits) const override;
    bool parameterFromPoint(const double* point, int* chart, double* u, double* v, int bits) const override;
    // The chart weights (w0, w1, w2) over P0, P1, P2 of a homogeneous point.
    bool weightsFromPoint(const double* point, double* weights, int bits) const;

    double coefficients[4] = {};
    double basis[3][4] = {};  // P0, P1, P2
    double pointToWeights[3][4] = {};
    double weightsToRep[3][3] = {};
    double repToWeights[3][3] = {};

private:
    bool basisFromEquation(int bits);
    bool equationFromBasis(int bits);
    bool closedFormEquation(double* n, int bits) const;
    bool computePointToWeights(int bits);
    bool closedFormPointToWeights(int bits);
    void computeRepMaps(int bits);
};

}  // namespace LinearSystems
}  // namespace mk

#endif
