/*
 * Converts between a chart index with its parameters and homogeneous weights over a line's two or
 * a plane's three basis points, in both directions. The reverse functions divide by the weight of
 * largest magnitude, so the parameters they give are at most 1 in magnitude, and they write their
 * outputs only on success.
 */
#include "linear/Frame.h"

#include <cmath>

#include "reals/Tolerance.h"

namespace mk {
namespace LinearSystems {

bool lineWeightsFromChart(int chart, double t, double* weights) {
    switch (chart) {
        case 0:
            weights[0] = 1.0;
            weights[1] = t;
            return true;
        case 1:
            weights[0] = -t;
            weights[1] = 1.0;
            return true;
        default:
            return false;
    }
}

bool lineChartFromWeights(const double* weights, int* chart, double* t, int bits) {
    const int k = std::fabs(weights[1]) > std::fabs(weights[0]) ? 1 : 0;
    // For weights (3, -6), k is 1 and t = -3 / -6 = 0.5; chart 1 gives back (-0.5, 1), the same
    // weights divided by -6.
    if (toleranceSign(bits, weights[k]) == 0) return false;
    *chart = k;
    *t = k == 0 ? weights[1] / weights[0] : -weights[0] / weights[1];
    return true;
}

bool planeWeightsFromChart(int chart, double u, double v, double* weights) {
    if (chart < 0 || chart > 2) return false;
    // Chart i holds (1, u, v) rotated to the positions (i, i + 1, i + 2).
    weights[chart] = 1.0;
    weights[(chart + 1) % 3] = u;
    weights[(chart + 2) % 3] = v;
    return true;
}

bool planeChartFromWeights(const double* weights, int* chart, double* u, double* v, int bits) {
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(weights[i]) > std::fabs(weights[k])) k = i;
    if (toleranceSign(bits, weights[k]) == 0) return false;
    *chart = k;
    *u = weights[(k + 1) % 3] / weights[k];
    *v = weights[(k + 2) % 3] / weights[k];
    return true;
}

}  // namespace LinearSystems
}  // namespace mk
