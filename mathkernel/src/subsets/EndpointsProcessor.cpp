/*
 * Finds the two ends of a connected piece of curve that may be split over charts. process collects
 * the inside intervals, decideIntervalEnds joins them where t = 1 of one chart meets t = -1 of
 * another, and endpoints turns the two outer parameters into points.
 */
#include <algorithm>

#include "reals/Tolerance.h"
#include "subsets/CurveProcessors.h"

namespace mk {

namespace {

bool at(double t, double end, int bits) {
    return compareAbsolute(t, bits, end) == 0;
}

}  // namespace

bool decideIntervalEnds(const ChartInterval* intervals, int count, int bits, int* firstChart, double* firstT,
                        int* secondChart, double* secondT, bool* found) {
    *found = false;
    auto ends = [&](const ChartInterval& start, const ChartInterval& end) {
        *firstChart = start.chart;
        *firstT = start.t0;
        *secondChart = end.chart;
        *secondT = end.t1;
        *found = true;
        return true;
    };
    // An empty subset is a settled answer with found false, which endpoints still turns into
    // false.
    if (count == 0) return true;
    if (count < 0 || count > 3) return false;
    if (count == 1) return ends(intervals[0], intervals[0]);
    if (count == 2) {
        const ChartInterval& i0 = intervals[0];
        const ChartInterval& i1 = intervals[1];
        if (i0.chart == i1.chart) return false;
        // Chart 0 with [0.2, 1] and chart 1 with [-1, 0.5] join at the seam: the piece runs from
        // (0, 0.2) to (1, 0.5).
        if (at(i0.t1, 1.0, bits) && at(i1.t0, -1.0, bits)) return ends(i0, i1);
        if (at(i1.t1, 1.0, bits) && at(i0.t0, -1.0, bits)) return ends(i1, i0);
        return false;
    }
    // Three intervals: the first that covers a whole chart joins the one
    // seen after it and the one seen before it (cyclically).
    for (int middle = 0; middle < 3; ++middle) {
        const ChartInterval& whole = intervals[middle];
        if (!at(whole.t0, -1.0, bits) || !at(whole.t1, 1.0, bits)) continue;
        const ChartInterval& next = intervals[(middle + 1) % 3];
        const ChartInterval& previous = intervals[(middle + 2) % 3];
        // Both neighbours must share the other chart. With [-1, -0.4] and [0.3, 1] in chart 0 and
        // all of chart 1, the piece starts at 0.3 and ends at -0.4.
        if (next.chart != previous.chart) return false;
        if (at(next.t1, 1.0, bits) && at(previous.t0, -1.0, bits)) return ends(next, previous);
        if (at(previous.t1, 1.0, bits) && at(next.t0, -1.0, bits)) return ends(previous, next);
        return false;
    }
    return false;
}

void EndpointsProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (kind != 1) return;
    // Counting goes on past the three stored intervals, so that decideIntervalEnds can refuse a
    // larger number.
    if (count_ < 3) intervals_[count_] = ChartInterval{chart, *p0, *p1};
    ++count_;
}

bool EndpointsProcessor::endpoints(double* first, double* second) const {
    if (size_ < 2 || size_ > 4) return false;
    int c0 = 0, c1 = 0;
    double t0 = 0.0, t1 = 0.0;
    bool found = false;
    if (!decideIntervalEnds(intervals_, count_, bits_, &c0, &t0, &c1, &t1, &found) || !found) return false;
    double p[4], q[4];
    if (!curve_.pointFromParameter(c0, &t0, p, bits_)) return false;
    if (!curve_.pointFromParameter(c1, &t1, q, bits_)) return false;
    // Written only once both points are known, so a failure leaves both outputs as they were.
    std::copy(p, p + size_, first);
    std::copy(q, q + size_, second);
    return true;
}

}  // namespace mk
