/*
 * Sums arc length and turning angle over the intervals of one circle. setUp() must succeed first:
 * it clears the sums and stores the centre and normal that process() measures against. A point
 * that cannot be evaluated clears valid_, after which later intervals are ignored until setUp()
 * runs again.
 */
#include "conics/LengthAndAngleOfCircleArcProcessor.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"

namespace mk {
namespace QuadraticSystems {

namespace {

constexpr double kFullTurn = 6.283185307179586;

}  // namespace

bool LengthAndAngleOfCircleArcProcessor::setUp() {
    valid_ = false;
    length_ = angle_ = 0.0;
    if (!conic_.centre(centre_, bits_) || !dehomogenize(4, centre_, 1, bits_)) return false;
    double e0[4];
    copyVector(4, conic_.frame[0], 1, e0, 1);
    if (!dehomogenize(4, e0, 1, bits_)) return false;
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = e0[i] - centre_[i];
    radius_ = vectorNorm(3, v, 1);
    copyVector(3, conic_.normal, 1, normal_, 1);
    valid_ = std::isfinite(radius_);
    return valid_;
}

void LengthAndAngleOfCircleArcProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (!valid_ || (chart != 0 && chart != 1)) return;
    double ends[2][4];
    const double* t[2] = {p0, p1};
    double u[2][3];
    for (int e = 0; e < 2; ++e) {
        if (!conic_.pointFromParameter(chart, t[e], ends[e], bits_) || !dehomogenize(4, ends[e], 1, bits_)) {
            valid_ = false;
            return;
        }
        for (int i = 0; i < 3; ++i) u[e][i] = ends[e][i] - centre_[i];
        if (!normalizeVector(3, u[e], 1, bits_)) {
            valid_ = false;
            return;
        }
    }
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    double theta = std::acos(std::clamp(dotProduct(3, u[0], 1, u[1], 1), -1.0, 1.0));
    double turn[3];
    crossProduct3(u[0], 1, u[1], 1, turn, 1);
    // acos gives at most half a turn, so the normal decides the side: a quarter turn against the
    // orientation counts as 3/4 of a full turn.
    if (dotProduct(3, turn, 1, normal_, 1) < 0.0) theta = kFullTurn - theta;
    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = ends[0][i] - centre_[i];
    // The radius is measured at this interval's start point, not taken from radius_.
    length_ += vectorNorm(3, v, 1) * theta;
    angle_ += theta;
}

}  // namespace QuadraticSystems
}  // namespace mk
