// A part of a carrier curve (a segment, a ray, an arc or any finite union of
// such pieces) as one partition tree of parameter intervals per chart of the
// curve's atlas. Lines and conics share it.
#ifndef OVXMK_SUBSETS_CURVESUBSET_H
#define OVXMK_SUBSETS_CURVESUBSET_H

#include <ovxmk/MKGraphics.h>

#include <memory>
#include <vector>

#include "library/Object.h"
#include "linear/Curve.h"
#include "linear/CurveTopology.h"
#include "triangulation/SegmentProcessor.h"
#include "subsets/BSPTree1.h"

namespace mk {

class CurveSubset final : public Object {
public:
    // A new subset is the whole curve: every chart's tree is one inside leaf.
    explicit CurveSubset(const CurveTopology* atlas);
    CurveSubset(const CurveSubset& other);
    CurveSubset& operator=(const CurveSubset& other);
    ~CurveSubset() override;

    const CurveTopology* atlas() const { return atlas_; }
    int chartCount() const { return static_cast<int>(trees_.size()); }
    bool isValidChart(int chart) const { return chart >= 0 && chart < chartCount(); }
    BSPTree1& tree(int chart) { return *trees_.at(chart); }
    const BSPTree1& tree(int chart) const { return *trees_.at(chart); }

    // Every chart becomes one leaf, inside or outside.
    void fill(bool inside);
    // Makes [lo, hi] of a chart inside or outside; nothing for an invalid chart.
    void addInterval(int chart, double lo, double hi, int bits);
    void removeInterval(int chart, double lo, double hi, int bits);
    // 0 outside, 1 inside, 2 on a boundary (see BSPTree1::contains); 0 for
    // an invalid chart.
    int containment(int chart, double t, int bits) const;
    bool containsParameter(int chart, double t, int bits) const { return containment(chart, t, bits) != 0; }
    // process(1, t0, t1, chart) for every maximal inside interval, chart by
    // chart in increasing order, intervals in increasing t.
    void forEachInterval(SegmentProcessor& processor) const;
    // Keeps a parameter that lies in the subset, else moves it to the
    // nearest interval end (curve points of `dimension` affine coordinates).
    // False, parameter unchanged, when its point cannot be evaluated.
    bool projectParameter(int* chart, double* t, const Curve& curve, int bits, int dimension) const;
    // Removes what lies outside the view box reached through the
    // transformation (4 x 4 or 3 x 3 by columns); unchanged when the
    // clipper cannot settle.
    void clip(const Curve& curve, const double* transform, int bits);
    // Every inside interval to the curve's drawing operation.
    void discretizeGraphic(const Curve& curve, MKGraphicDevice* device, int bits) const;
    // This subset becomes a deep copy of the other, its atlas included.
    void copyFrom(const CurveSubset& other);

private:
    const CurveTopology* atlas_;
    std::vector<std::unique_ptr<BSPTree1>> trees_;
};

}  // namespace mk

#endif
