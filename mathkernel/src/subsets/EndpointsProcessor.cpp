#include <algorithm>

#include "reals/Tolerance.h"
#include "subsets/CurveProcessors.h"

namespace mk {

namespace {

bool at(double t, double end, int bits) {
    return compareAbsolute(t, bits, end) == 0;
}

}  // namespace

void EndpointsProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (kind != 1) return;
    if (count_ < 3)
        intervals_[count_] = Interval{chart, *p0, *p1};
    else
        overflow_ = true;
    ++count_;
}

bool EndpointsProcessor::decide(int* firstChart, double* firstT, int* secondChart, double* secondT) const {
    auto ends = [&](const Interval& start, const Interval& end) {
        *firstChart = start.chart;
        *firstT = start.t0;
        *secondChart = end.chart;
        *secondT = end.t1;
        return true;
    };
    if (overflow_ || count_ == 0) return false;
    if (count_ == 1) return ends(intervals_[0], intervals_[0]);
    if (count_ == 2) {
        const Interval& i0 = intervals_[0];
        const Interval& i1 = intervals_[1];
        if (i0.chart == i1.chart) return false;
        if (at(i0.t1, 1.0, bits_) && at(i1.t0, -1.0, bits_)) return ends(i0, i1);
        if (at(i1.t1, 1.0, bits_) && at(i0.t0, -1.0, bits_)) return ends(i1, i0);
        return false;
    }
    // Three intervals: one covers a whole chart and joins the two others.
    for (int middle = 0; middle < 3; ++middle) {
        const Interval& whole = intervals_[middle];
        if (!at(whole.t0, -1.0, bits_) || !at(whole.t1, 1.0, bits_)) continue;
        const Interval& next = intervals_[(middle + 1) % 3];
        const Interval& after = intervals_[(middle + 2) % 3];
        if (next.chart != after.chart) return false;
        if (at(next.t1, 1.0, bits_) && at(after.t0, -1.0, bits_)) return ends(next, after);
        if (at(after.t1, 1.0, bits_) && at(next.t0, -1.0, bits_)) return ends(after, next);
        return false;
    }
    return false;
}

bool EndpointsProcessor::endpoints(double* first, double* second) const {
    if (size_ < 2 || size_ > 4) return false;
    int c0 = 0, c1 = 0;
    double t0 = 0.0, t1 = 0.0;
    if (!decide(&c0, &t0, &c1, &t1)) return false;
    double p[4], q[4];
    if (!curve_.pointFromParameter(c0, &t0, p, bits_)) return false;
    if (!curve_.pointFromParameter(c1, &t1, q, bits_)) return false;
    std::copy(p, p + size_, first);
    std::copy(q, q + size_, second);
    return true;
}

}  // namespace mk
