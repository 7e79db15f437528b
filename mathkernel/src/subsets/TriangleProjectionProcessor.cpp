/*
 * Searches a triangle in parameter space for the surface point closest to a target, and keeps the
 * best result over the calls to process. The search starts at the centroid and shifts weight
 * between two corners at a time; a sweep without gain halves the step. One failed evaluation ends
 * the work: later triangles are ignored, so valid() has to be read before the result.
 */
#include "subsets/TriangleProjectionProcessor.h"

#include <cmath>

#include "reals/Tolerance.h"
#include "subsets/SurfacePoints.h"

namespace mk {

namespace {

constexpr int kSweepLimit = 100;

}  // namespace

TriangleProjectionProcessor::TriangleProjectionProcessor(const Surface& surface, const double* target,
                                                         int bits)
    : surface_(surface), target_{target[0], target[1], target[2]}, bits_(bits) {}

bool TriangleProjectionProcessor::costAt(int chart, double u, double v, double* cost) const {
    double point[4];
    switch (evaluateAffine(surface_, chart, u, v, point, bits_)) {
        case Evaluation::kFailed:
            return false;
        // The cost is huge but finite, so a start at infinity can still lose to a finite trial
        // point.
        case Evaluation::kAtInfinity:
            *cost = std::ldexp(1.0, 1022);
            return true;
        case Evaluation::kFinite:
            break;
    }
    *cost = squaredDistance3(point, target_);
    return true;
}

void TriangleProjectionProcessor::process(const TriangleRecord* record, int chart) {
    if (!valid_ || record == nullptr || record->kind != 2 || record->points == nullptr) return;
    const double* p = record->points;
    const auto at = [&](const double w[3], double* u, double* v) {
        *u = w[0] * p[0] + w[1] * p[2] + w[2] * p[4];
        *v = w[0] * p[1] + w[1] * p[3] + w[2] * p[5];
    };
    double weights[3] = {1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0};
    double step = 1.0 / 6.0;
    double u, v, cost;
    at(weights, &u, &v);
    if (!costAt(chart, u, v, &cost)) {
        valid_ = false;
        return;
    }
    for (int sweep = 0; sweep < kSweepLimit && toleranceSign(bits_, step) != 0; ++sweep) {
        bool moved = false;
        // Moves 0 to 2 shift the step from weight j to weight i and moves 3 to 5 shift it back, so
        // the sum stays 1. From the centroid with step 1/6, move 0 tries (1/2, 1/6, 1/3).
        for (int move = 0; move < 6; ++move) {
            const int i = move % 3, j = (move + 1) % 3;
            double trial[3] = {weights[0], weights[1], weights[2]};
            const double delta = move < 3 ? step : -step;
            trial[i] += delta;
            trial[j] -= delta;
            // A negative weight would put the trial outside the triangle.
            if (toleranceSign(bits_, trial[i]) < 0 || toleranceSign(bits_, trial[j]) < 0) continue;
            double tu, tv, trialCost;
            at(trial, &tu, &tv);
            if (!costAt(chart, tu, tv, &trialCost)) {
                valid_ = false;
                return;
            }
            if (trialCost < cost) {
                for (int k = 0; k < 3; ++k) weights[k] = trial[k];
                cost = trialCost;
                u = tu;
                v = tv;
                moved = true;
            }
        }
        if (!moved) step *= 0.5;
    }
    // On equal costs the earlier triangle is kept.
    if (!found_ || cost < best_) {
        found_ = true;
        best_ = cost;
        chart_ = chart;
        u_ = u;
        v_ = v;
    }
}

}  // namespace mk
