// Cutting a curve down to the view box: per chart of the curve's atlas, an
// ordered list of events (chart ends, crossings of the box faces, pins that
// fix the state of one axis), whose inside/outside states per axis are
// propagated along the charts and across their junctions until they agree.
#ifndef OVXMK_SUBSETS_CURVECLIPPER_H
#define OVXMK_SUBSETS_CURVECLIPPER_H

#include <array>
#include <vector>

#include "linear/CurveTopology.h"
#include "triangulation/SegmentProcessor.h"

namespace mk {

class CurveClipper {
public:
    enum EntryKind { kLeaving = 0, kEntering = 1, kChartStart = 2, kChartEnd = 3, kPin = 4 };
    // The state of one axis on the stretch that follows an entry.
    enum AxisState { kInsideSlab = 0, kOutsideSlab = 1, kUndecided = 2 };
    using States = std::array<short, 3>;

    struct Entry {
        double t = 0.0;
        int axis = -1;  // 0, 1 or 2 for a crossing or a pin
        int kind = kPin;
        States state = {kUndecided, kUndecided, kUndecided};
    };

    // Resolving gives up after this many passes without a settled outcome.
    static constexpr int kMaxPasses = 20;
    // Room per chart for its ends, two crossings per axis and a pin.
    static constexpr int kTypicalEntries = 10;

    explicit CurveClipper(const CurveTopology* atlas);
    virtual ~CurveClipper();

    const CurveTopology* atlas() const { return atlas_; }
    const std::vector<Entry>& entries(int chart) const { return lists_.at(chart); }

    // A crossing of a face of the slab of an axis (kind kLeaving or
    // kEntering); an invalid chart adds nothing.
    void addCrossing(int chart, double t, int axis, int kind);
    // Fixes the state of one axis from the point (chart, t) on.
    void addPin(int chart, double t, int axis, int state);

    // The entries of one axis for the line through the transformed points a
    // and b (weight at index weightIndex); the line's charts 0 and 1 are
    // reported as firstChart and secondChart.
    void clipLinePiece(const double* a, const double* b, int weightIndex, int axis, int firstChart,
                       int secondChart, int bits);

    // Sorts each chart's entries by t (stable; at equal t chart start, pins,
    // crossings, chart end) and propagates the states; false when they do
    // not settle.
    bool resolve();

    // Hands every stretch that lies outside the box to the processor as an
    // interval (kind 1) of its chart. Only meaningful after resolve().
    void forEachOutsideStretch(SegmentProcessor& processor) const;

private:
    void sortEntries();
    bool sweepForward(int chart, bool& changed);
    bool sweepBackward(int chart, bool& changed);

    const CurveTopology* atlas_;
    std::vector<std::vector<Entry>> lists_;
    std::vector<States> junctions_;
};

}  // namespace mk

#endif
