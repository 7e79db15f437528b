// The visitors of curve-subset intervals: clipping, drawing, projection of a
// parameter, length, barycentre and end points. Each one lives for one walk
// of CurveSubset::forEachInterval and sees every interval as kind 1,
// [*p0, *p1] of a chart.
#ifndef OVXMK_SUBSETS_CURVEPROCESSORS_H
#define OVXMK_SUBSETS_CURVEPROCESSORS_H

#include <ovxmk/MKGraphics.h>

#include "linear/Curve.h"
#include "triangulation/SegmentProcessor.h"

namespace mk {

class CurveSubset;

// Removes every interval it receives from the subset.
class EdgeIntervalClipperProcessor final : public SegmentProcessor {
public:
    EdgeIntervalClipperProcessor(CurveSubset& subset, int bits) : subset_(subset), bits_(bits) {}
    void process(int kind, const double* p0, const double* p1, int chart) override;

private:
    CurveSubset& subset_;
    int bits_;
};

// Hands every interval to the curve's drawing operation.
class EdgeIntervalGraphicProcessor final : public SegmentProcessor {
public:
    EdgeIntervalGraphicProcessor(const Curve& curve, MKGraphicDevice* device, int bits)
        : curve_(curve), device_(device), bits_(bits) {}
    void process(int kind, const double* p0, const double* p1, int chart) override;

private:
    const Curve& curve_;
    MKGraphicDevice* device_;
    int bits_;
};

// Moves a parameter to the interval end nearest to a target point (affine,
// `dimension` coordinates); ends at infinity are skipped. The first end
// measured, and then every strictly nearer one, is taken.
class EdgeIntervalProjectionProcessor final : public SegmentProcessor {
public:
    EdgeIntervalProjectionProcessor(const Curve& curve, int* chart, double* t, int bits, int dimension,
                                    const double* target);
    void process(int kind, const double* p0, const double* p1, int chart) override;
    bool found() const { return found_; }

private:
    void consider(int chart, double t);

    const Curve& curve_;
    int* chart_;
    double* t_;
    int bits_;
    int dimension_;
    double target_[3] = {};
    double best_ = 0.0;
    bool found_ = false;
};

// Sum of the chord lengths of the intervals; an end at infinity makes the
// length infinite and stops the sum.
class LengthProcessor final : public SegmentProcessor {
public:
    LengthProcessor(const Curve& curve, int bits, int dimension)
        : curve_(curve), bits_(bits), dimension_(dimension) {}
    void process(int kind, const double* p0, const double* p1, int chart) override;
    double length() const { return length_; }
    bool infinite() const { return infinite_; }

private:
    const Curve& curve_;
    int bits_;
    int dimension_;
    double length_ = 0.0;
    bool infinite_ = false;
};

// The midpoints of the intervals weighted by their lengths; an end at
// infinity becomes the result and ends the walk's effect.
class BarycenterProcessor final : public SegmentProcessor {
public:
    BarycenterProcessor(const Curve& curve, int bits, int dimension);
    void process(int kind, const double* p0, const double* p1, int chart) override;
    // The homogeneous result (dimension + 1 values): the point at infinity
    // met, or the weighted mean with weight 1; false when the total length
    // is zero under the threshold.
    bool result(double* point) const;

private:
    const Curve& curve_;
    int bits_;
    int dimension_;
    double length_ = 0.0;
    double sum_[4] = {0.0, 0.0, 0.0, 1.0};
    double infinitePoint_[4] = {};
    bool infinite_ = false;
};

// One interval [t0, t1] of a curve chart.
struct ChartInterval {
    int chart;
    double t0, t1;
};

// The two ends (chart and parameter each) of a connected subset from its
// first intervals in the order they were seen, count being the number of
// all its intervals: one interval gives its own ends; two on different
// charts join where one ends at 1 and the other starts at -1; three join
// through the one that covers a whole chart. False when the intervals are
// not one piece with two ends; true with *found false, nothing written,
// when there is no interval.
bool decideIntervalEnds(const ChartInterval* intervals, int count, int bits, int* firstChart, double* firstT,
                        int* secondChart, double* secondT, bool* found);

// Keeps the first three intervals and counts them all, then decides the two
// ends of a connected subset.
class EndpointsProcessor final : public SegmentProcessor {
public:
    // size: homogeneous coordinates of the curve's points (at most 4).
    EndpointsProcessor(const Curve& curve, int bits, int size) : curve_(curve), bits_(bits), size_(size) {}
    void process(int kind, const double* p0, const double* p1, int chart) override;
    // The two end points as homogeneous points; false when the subset is
    // not one piece with two ends or an end cannot be evaluated.
    bool endpoints(double* first, double* second) const;

private:
    const Curve& curve_;
    int bits_;
    int size_;
    ChartInterval intervals_[3] = {};
    int count_ = 0;
};

}  // namespace mk

#endif
