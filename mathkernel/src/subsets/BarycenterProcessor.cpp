/*
 * Averages the midpoints of the intervals it receives, each weighted by its chord length. process
 * adds up lengths and weighted midpoints until a piece reaches infinity; from then on later
 * intervals are ignored and result gives that point instead of the mean.
 */
#include <algorithm>

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"
#include "subsets/CurveProcessors.h"

namespace mk {

BarycenterProcessor::BarycenterProcessor(const Curve& curve, int bits, int dimension)
    : curve_(curve), bits_(bits), dimension_(std::clamp(dimension, 1, 3)) {
    sum_[dimension_] = 1.0;
}

void BarycenterProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (kind != 1 || infinite_) return;
    const int n = dimension_ + 1;
    double a[4], b[4];
    if (!curve_.pointFromParameter(chart, p0, a, bits_)) return;
    if (!curve_.pointFromParameter(chart, p1, b, bits_)) return;
    double fa[4], fb[4];
    std::copy(a, a + n, fa);
    std::copy(b, b + n, fb);
    const bool aFinite = dehomogenize(n, fa, 1, bits_);
    const bool bFinite = dehomogenize(n, fb, 1, bits_);
    // The signs are read from a and b because fa and fb have been dehomogenized. In one dimension,
    // ends (1, 1) and (3, -1) give the point (-4, 0).
    if (aFinite && bFinite && sign(a[n - 1]) * sign(b[n - 1]) < 0) {
        // The piece between ends of opposite weights passes through
        // infinity: its point there is the result.
        for (int i = 0; i < n; ++i) infinitePoint_[i] = a[i] * b[n - 1] - b[i] * a[n - 1];
        infinitePoint_[n - 1] = 0.0;
        infinite_ = true;
        return;
    }
    if (!aFinite || !bFinite) {
        const double* atInfinity = aFinite ? b : a;
        std::copy(atInfinity, atInfinity + n, infinitePoint_);
        infinite_ = true;
        return;
    }
    double difference[3];
    for (int i = 0; i < dimension_; ++i) difference[i] = fb[i] - fa[i];
    const double l = vectorNorm(dimension_, difference, 1);
    length_ += l;
    // Pieces from 0 to 2 and from 4 to 5 add 2 * 1 and 1 * 4.5, so the mean is 6.5 / 3.
    for (int i = 0; i < dimension_; ++i) sum_[i] += l * (fa[i] + fb[i]) / 2.0;
}

bool BarycenterProcessor::result(double* point) const {
    const int n = dimension_ + 1;
    if (infinite_) {
        std::copy(infinitePoint_, infinitePoint_ + n, point);
        return true;
    }
    // Guards the division below; point is left unwritten.
    if (toleranceSign(bits_, length_) == 0) return false;
    for (int i = 0; i < dimension_; ++i) point[i] = sum_[i] / length_;
    point[dimension_] = 1.0;
    return true;
}

}  // namespace mk
