// Finds the point of a region nearest to a target point in space: a descent
// over the barycentric weights of each inside triangle.
#ifndef OVXMK_SUBSETS_TRIANGLEPROJECTIONPROCESSOR_H
#define OVXMK_SUBSETS_TRIANGLEPROJECTIONPROCESSOR_H

#include "linear/Surface.h"
#include "triangulation/TriangleProcessor.h"

namespace mk {

class TriangleProjectionProcessor final : public TriangleProcessor {
public:
    // target: an affine point (3 coordinates used).
    TriangleProjectionProcessor(const Surface& surface, const double* target, int bits);

    void process(const TriangleRecord* record, int chart) override;

    // False when a cost could not be evaluated.
    bool valid() const { return valid_; }
    // True once a triangle gave a point.
    bool found() const { return found_; }
    int chart() const { return chart_; }
    double u() const { return u_; }
    double v() const { return v_; }
    double cost() const { return best_; }

private:
    // The squared distance from the target to the surface point of (u, v);
    // 2^1022 for a point at infinity; false when it cannot be evaluated.
    bool costAt(int chart, double u, double v, double* cost) const;

    const Surface& surface_;
    double target_[3];
    int bits_;
    bool valid_ = true;
    bool found_ = false;
    int chart_ = 0;
    double u_ = 0.0, v_ = 0.0;
    double best_ = 0.0;
};

}  // namespace mk

#endif
