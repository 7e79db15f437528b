#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"
#include "subsets/CurveProcessors.h"

namespace mk {

void LengthProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (kind != 1 || infinite_ || dimension_ < 1 || dimension_ > 3) return;
    double a[4], b[4];
    if (!curve_.pointFromParameter(chart, p0, a, bits_)) return;
    if (!curve_.pointFromParameter(chart, p1, b, bits_)) return;
    const int n = dimension_ + 1;
    // Ends of opposite weights: the piece between them passes through
    // infinity, and its chord is not its length.
    const bool crossesInfinity = sign(a[n - 1]) * sign(b[n - 1]) < 0;
    if (crossesInfinity || !dehomogenize(n, a, 1, bits_) || !dehomogenize(n, b, 1, bits_)) {
        infinite_ = true;
        return;
    }
    double difference[3];
    for (int i = 0; i < dimension_; ++i) difference[i] = b[i] - a[i];
    length_ += vectorNorm(dimension_, difference, 1);
}

}  // namespace mk
