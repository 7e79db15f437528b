// Pieces of the cylinders bounded along an axis: the view box around a
// point that cuts a whole axis line down to a segment, the processor that
// records the intervals of an axis subset, and the choice of the segment's
// two end parameters from them.
#ifndef OVXMK_QUADRICS_AXISSEGMENTS_H
#define OVXMK_QUADRICS_AXISSEGMENTS_H

#include "subsets/CurveProcessors.h"
#include "triangulation/SegmentProcessor.h"

namespace mk {
namespace QuadraticSystems {

// Half-width of the box around an axis point.
constexpr double kAxisBoxHalfWidth = 8.0;

// The 4 x 4 matrix (by columns) mapping the cube of half-width 8 centred on
// p (on the origin for a point at infinity) onto the view box [-1, 1]^3.
void boxAroundPoint(const double* p, double* matrix, int bits);

// Records the first three intervals it sees and counts them all.
class ClipAxisSegmentProcessor final : public SegmentProcessor {
public:
    void process(int kind, const double* p0, const double* p1, int chart) override;
    int count() const { return count_; }
    const ChartInterval& interval(int i) const { return intervals_[i]; }
    // The two end parameters of the recorded piece by the rule of the
    // endpoints processor; false when they are not one piece with two ends.
    // Without intervals: true, the parameters left as they are.
    bool endParameters(int* firstChart, double* firstT, int* secondChart, double* secondT, int bits) const;

private:
    ChartInterval intervals_[3] = {};
    int count_ = 0;
};

}  // namespace QuadraticSystems
}  // namespace mk

#endif
