/*
 * Finds the parts of a curve that lie outside the slabs -1 <= x_k / x_w <= 1 of three axes.
 * Crossings and pins are first collected per chart; resolve then sorts them and sweeps each chart
 * forward and backward, carrying one state per axis and passing it between charts through shared
 * junction states. forEachOutsideStretch reads the states stored in the entries, so it has to come
 * after a resolve that returned true.
 */
#include "subsets/CurveClipper.h"

#include <algorithm>
#include <cmath>

#include "linear/Frame.h"
#include "reals/Tolerance.h"

namespace mk {

namespace {

using Entry = CurveClipper::Entry;
using States = CurveClipper::States;

constexpr short kUndecided = CurveClipper::kUndecided;

// Order of entries at the same parameter.
int rank(int kind) {
    // A pin applies before a crossing at the same t, so the crossing acts on the pinned state. The
    // chart end comes last so that it hands the final state to its junction.
    switch (kind) {
        case CurveClipper::kChartStart:
            return 0;
        case CurveClipper::kPin:
            return 1;
        case CurveClipper::kChartEnd:
            return 3;
        default:
            return 2;
    }
}

// The entry takes the running states; a decided state that differs is a
// conflict. Answers whether there was a conflict.
bool adoptRunning(Entry& entry, const States& running, bool& changed) {
    bool conflict = false;
    for (int i = 0; i < 3; ++i) {
        // An undecided running state also overwrites a decided entry and counts as a conflict,
        // which makes resolve run another pass.
        if (entry.state[i] == running[i]) continue;
        if (entry.state[i] != kUndecided) conflict = true;
        entry.state[i] = running[i];
        changed = true;
    }
    return conflict;
}

// A pin imposes its decided states on the running ones.
bool applyPin(const Entry& pin, States& running, bool& changed) {
    bool conflict = false;
    for (int i = 0; i < 3; ++i) {
        if (pin.state[i] == kUndecided || pin.state[i] == running[i]) continue;
        if (running[i] != kUndecided) conflict = true;
        running[i] = pin.state[i];
        changed = true;
    }
    return conflict;
}

// A decided running state reaches a junction at a chart end.
bool settleJunction(States& junction, Entry& entry, const States& running, bool& changed) {
    bool conflict = false;
    for (int i = 0; i < 3; ++i) {
        if (running[i] == kUndecided || junction[i] == running[i]) continue;
        // A decided junction keeps its value; only the disagreement is reported.
        if (junction[i] != kUndecided) {
            conflict = true;
            continue;
        }
        junction[i] = running[i];
        entry.state[i] = running[i];
        changed = true;
    }
    return conflict;
}

}  // namespace

CurveClipper::CurveClipper(const CurveTopology* atlas) : atlas_(atlas) {
    const int charts = atlas != nullptr ? atlas->chartCount() : 0;
    lists_.resize(charts);
    for (auto& list : lists_) {
        list.reserve(kTypicalEntries);
        Entry start;
        start.t = -1.0;
        start.kind = kChartStart;
        Entry end;
        end.t = 1.0;
        end.kind = kChartEnd;
        list.push_back(start);
        list.push_back(end);
    }
    junctions_.assign(atlas != nullptr ? atlas->junctionCount() : 0,
                      States{kUndecided, kUndecided, kUndecided});
}

CurveClipper::~CurveClipper() = default;

void CurveClipper::addCrossing(int chart, double t, int axis, int kind) {
    if (chart < 0 || chart >= static_cast<int>(lists_.size()) || axis < 0 || axis > 2) return;
    // NaN has no place in the order by t that the sweeps rely on.
    if (std::isnan(t)) return;
    Entry entry;
    entry.t = t;
    entry.axis = axis;
    entry.kind = kind;
    lists_[chart].push_back(entry);
}

void CurveClipper::addPin(int chart, double t, int axis, int state) {
    if (chart < 0 || chart >= static_cast<int>(lists_.size()) || axis < 0 || axis > 2) return;
    Entry entry;
    entry.t = t;
    entry.axis = axis;
    entry.kind = kPin;
    entry.state[axis] = static_cast<short>(state);
    lists_[chart].push_back(entry);
}

void CurveClipper::clipLinePiece(const double* a, const double* b, int weightIndex, int axis, int firstChart,
                                 int secondChart, int bits) {
    const double ak = a[axis], aw = a[weightIndex];
    const double bk = b[axis], bw = b[weightIndex];
    // The two products compare ak / aw with bk / bw without dividing, so a zero weight needs no
    // special case here.
    const double lhs = aw * bk;
    const double rhs = ak * bw;
    const int charts[2] = {firstChart, secondChart};
    if (compareAbsolute(lhs, bits, rhs) != 0) {
        // The ratio x_k / x_w changes along the line: it crosses both faces.
        const bool increasing = sign(lhs - rhs) > 0;
        // Each pair holds the weights of a and b that combine to a point on a face. With ak = 0,
        // aw = 1, bk = 2, bw = 1 the low pair (3, -1) gives coordinate -2 and weight 2, ratio -1;
        // the high pair (1, 1) gives 2 and 2, ratio 1.
        const double lowFace[2] = {bk + bw, -aw - ak};
        const double highFace[2] = {bk - bw, aw - ak};
        int chart = 0;
        double t = 0.0;
        if (LinearSystems::lineChartFromWeights(lowFace, &chart, &t, bits))
            addCrossing(charts[chart], t, axis, increasing ? kEntering : kLeaving);
        if (LinearSystems::lineChartFromWeights(highFace, &chart, &t, bits))
            addCrossing(charts[chart], t, axis, increasing ? kLeaving : kEntering);
        return;
    }
    // The ratio is constant along the line: the whole line is on one side.
    const bool useA = std::fabs(aw) > std::fabs(bw);
    const double coordinate = useA ? ak : bk;
    const double weight = useA ? aw : bw;
    bool outside = toleranceSign(bits, weight) == 0;
    // Decides a ratio far beyond the faces by exponents alone, without dividing; a zero coordinate
    // is kept out of the exponent test.
    if (!outside && coordinate != 0.0 && binaryExponent(coordinate) >= binaryExponent(weight) + bits)
        outside = true;
    if (!outside) {
        const double ratio = coordinate / weight;
        outside = compareAbsolute(ratio, bits, -1.0) < 0 || compareAbsolute(ratio, bits, 1.0) > 0;
    }
    // One pin is enough, because this call adds no crossing on the axis and the sweeps carry its
    // state both ways along the charts.
    addPin(firstChart, 0.4, axis, outside ? kOutsideSlab : kInsideSlab);
}

void CurveClipper::sortEntries() {
    // The lists are short: a stable insertion sort without extra storage.
    const auto before = [](const Entry& x, const Entry& y) {
        // The comparison is exact, since equality under a threshold is not transitive and could
        // make the order inconsistent; rank only decides between identical t.
        if (x.t != y.t) return x.t < y.t;
        return rank(x.kind) < rank(y.kind);
    };
    for (auto& list : lists_) {
        for (size_t i = 1; i < list.size(); ++i) {
            const Entry entry = list[i];
            size_t j = i;
            for (; j > 0 && before(entry, list[j - 1]); --j) list[j] = list[j - 1];
            list[j] = entry;
        }
    }
}

bool CurveClipper::sweepForward(int chart, bool& changed) {
    bool conflict = false;
    States running{kUndecided, kUndecided, kUndecided};
    for (Entry& entry : lists_[chart]) {
        switch (entry.kind) {
            case kChartStart:
                running = junctions_.at(atlas_->startJunction(chart));
                entry.state = running;
                break;
            case kChartEnd:
                conflict |=
                    settleJunction(junctions_.at(atlas_->endJunction(chart)), entry, running, changed);
                break;
            case kPin:
                conflict |= applyPin(entry, running, changed);
                break;
            default: {
                const short produced = entry.kind == kLeaving ? kOutsideSlab : kInsideSlab;
                // A crossing has to change the state of its axis: leaving a slab the curve is
                // already outside of is a conflict.
                if (running[entry.axis] == produced) conflict = true;
                // Updated before adoptRunning because an entry stores the state that follows it.
                running[entry.axis] = produced;
                conflict |= adoptRunning(entry, running, changed);
                break;
            }
        }
    }
    return conflict;
}

bool CurveClipper::sweepBackward(int chart, bool& changed) {
    bool conflict = false;
    States running{kUndecided, kUndecided, kUndecided};
    auto& list = lists_[chart];
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Entry& entry = *it;
        switch (entry.kind) {
            case kChartEnd:
                running = junctions_.at(atlas_->endJunction(chart));
                break;
            case kChartStart:
                conflict |=
                    settleJunction(junctions_.at(atlas_->startJunction(chart)), entry, running, changed);
                break;
            case kPin:
                conflict |= applyPin(entry, running, changed);
                break;
            default: {
                // The running state is the one after the crossing; before a
                // leaving crossing the curve was inside the slab.
                const short before = entry.kind == kLeaving ? kInsideSlab : kOutsideSlab;
                if (running[entry.axis] == before) conflict = true;
                // Adopt first, then step back over the crossing: the entry keeps the state after
                // it, and the sweep goes on with the one before it.
                conflict |= adoptRunning(entry, running, changed);
                running[entry.axis] = before;
                break;
            }
        }
    }
    return conflict;
}

bool CurveClipper::resolve() {
    if (atlas_ == nullptr) return false;
    sortEntries();
    for (auto& junction : junctions_) junction = States{kUndecided, kUndecided, kUndecided};
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        bool changed = false;
        bool conflict = false;
        for (int chart = 0; chart < static_cast<int>(lists_.size()); ++chart) {
            conflict |= sweepForward(chart, changed);
            conflict |= sweepBackward(chart, changed);
        }
        // A conflict does not fail at once: states found late in one pass may settle the next, so
        // only a pass with neither changes nor conflicts counts as success.
        if (!changed && !conflict) return true;
    }
    return false;
}

void CurveClipper::forEachOutsideStretch(SegmentProcessor& processor) const {
    for (int chart = 0; chart < static_cast<int>(lists_.size()); ++chart) {
        double start = -1.0;
        bool clear = true;  // no outside stretch is open
        for (const Entry& entry : lists_[chart]) {
            if (entry.kind == kPin) continue;
            // Tells whether the curve is inside all three slabs after this entry. A chart end
            // forces it true to close an open stretch, a leaving crossing makes it false, and an
            // undecided axis counts as outside.
            bool flag;
            if (entry.kind == kChartEnd)
                flag = true;
            else if (entry.kind == kLeaving)
                flag = false;
            else
                flag = entry.state[0] == kInsideSlab && entry.state[1] == kInsideSlab &&
                       entry.state[2] == kInsideSlab;
            if (clear && !flag) {
                start = entry.t;
            } else if (!clear && flag) {
                // If one axis leaves at -0.2 and enters at 0.6 while the others stay inside, the
                // interval is [-0.2, 0.6]. A stretch still open at the chart end closes there, and
                // its continuation on another chart is a separate interval.
                const double end = entry.t;
                processor.process(1, &start, &end, chart);
            }
            clear = flag;
        }
    }
}

}  // namespace mk
