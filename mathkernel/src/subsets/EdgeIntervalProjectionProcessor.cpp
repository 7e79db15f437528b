/*
 * Searches the ends of the inside intervals for the one whose curve point is nearest to a target
 * of affine coordinates. Each better end is written straight through the caller's pointers, so
 * these stay unchanged when no end can be evaluated.
 */
#include <algorithm>

#include "algebra/DenseAlgebra.h"
#include "subsets/CurveProcessors.h"

namespace mk {

EdgeIntervalProjectionProcessor::EdgeIntervalProjectionProcessor(const Curve& curve, int* chart, double* t,
                                                                 int bits, int dimension,
                                                                 const double* target)
    : curve_(curve), chart_(chart), t_(t), bits_(bits), dimension_(std::clamp(dimension, 1, 3)) {
    // The clamp to 1..3 keeps this copy and the four homogeneous coordinates in consider within
    // their arrays.
    std::copy(target, target + dimension_, target_);
}

void EdgeIntervalProjectionProcessor::consider(int chart, double t) {
    double point[4];
    if (!curve_.pointFromParameter(chart, &t, point, bits_)) return;
    if (!dehomogenize(dimension_ + 1, point, 1, bits_)) return;
    double difference[3];
    for (int i = 0; i < dimension_; ++i) difference[i] = point[i] - target_[i];
    const double distance = vectorNorm(dimension_, difference, 1);
    // Strictly nearer only: of two equally distant ends the first seen stays.
    if (found_ && !(distance < best_)) return;
    found_ = true;
    best_ = distance;
    *chart_ = chart;
    *t_ = t;
}

void EdgeIntervalProjectionProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (kind != 1) return;
    consider(chart, *p0);
    consider(chart, *p1);
}

}  // namespace mk
