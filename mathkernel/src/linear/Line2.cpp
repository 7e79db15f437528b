#include "linear/Line2.h"

#include <algorithm>

#include "algebra/DenseAlgebra.h"
#include "linear/Atlases.h"
#include "linear/Frame.h"

namespace mk {
namespace LinearSystems {

bool Line2::setCoordinates(const double* abc, int bits) {
    double values[3];  // abc may be this line's own coefficients
    std::copy(abc, abc + 3, values);
    std::copy(values, values + 3, coefficients);  // null values stay stored unscaled
    return normalizeVector(3, values, 1, bits) && setUnitCoordinates(values, bits);
}

bool Line2::setUnitCoordinates(const double* abc, int bits) {
    double values[3];  // abc may be this line's own coefficients
    std::copy(abc, abc + 3, values);
    std::copy(values, values + 3, coefficients);
    computeBasis(bits);
    return true;
}

void Line2::computeBasis(int bits) {
    double work[3 * 1 + 1];
    double q[9];
    if (householderRankAndBasis(work, 3, 1, coefficients, 3, q, 3, bits) == 0) return;
    // Rows 1 and 2 of Q span the solutions of the equation.
    for (int j = 0; j < 3; ++j) {
        a[j] = q[1 + 3 * j];
        b[j] = q[2 + 3 * j];
    }
    if (a[2] < 0.0) negateVector(3, a, 1);
    if (b[2] < 0.0) negateVector(3, b, 1);
}

const CurveTopology* Line2::topology() const {
    return lineTopology();
}

bool Line2::pointFromParameter(int chart, const double* t, double* point, int bits) const {
    double w[2];
    if (!lineWeightsFromChart(chart, *t, w)) return false;
    double p[3];
    for (int i = 0; i < 3; ++i) p[i] = w[0] * a[i] + w[1] * b[i];
    if (!normalizeVector(3, p, 1, bits)) return false;
    std::copy(p, p + 3, point);
    return true;
}

}  // namespace LinearSystems
}  // namespace mk
