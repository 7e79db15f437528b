// Sums the lengths in space of a region's boundary edges, handed as kind 2
// segments between two (u, v) points of a chart.
#ifndef OVXMK_SUBSETS_POLYGONLENGTHPROCESSOR_H
#define OVXMK_SUBSETS_POLYGONLENGTHPROCESSOR_H

#include "linear/Surface.h"
#include "triangulation/SegmentProcessor.h"
#include "subsets/SurfacePoints.h"

namespace mk {

class PolygonLengthProcessor final : public SegmentProcessor {
public:
    PolygonLengthProcessor(const Surface& surface, int bits) : surface_(surface), bits_(bits) {}

    void process(int kind, const double* p0, const double* p1, int chart) override;

    // -1 when a segment was of another kind or could not be evaluated, 0 when
    // an end point lies at infinity, else 1.
    int result() const { return outcome_.result(); }
    double length() const { return length_; }

private:
    const Surface& surface_;
    int bits_;
    double length_ = 0.0;
    PointSumOutcome outcome_;
};

}  // namespace mk

#endif
