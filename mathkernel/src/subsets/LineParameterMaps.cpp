/*
 * Converts between the stored pair of a space line's point and the weights over its basis, using
 * the line's two 2 x 2 matrices. The chart functions go through the weights, as charts are defined
 * on those.
 */
#include "subsets/LineParameterMaps.h"

#include "algebra/DenseAlgebra.h"
#include "linear/Frame.h"

namespace mk {

namespace {

bool applyMap(const double (&map)[2][2], const double* x, double* y, int bits) {
    double r[2];
    // Worked out in r first, so x and y may be the same array and y keeps its value on failure.
    for (int i = 0; i < 2; ++i) r[i] = map[i][0] * x[0] + map[i][1] * x[1];
    // Only the ratio of the pair matters, so scaling it doesn't move the point.
    if (!normalizeVector(2, r, 1, bits)) return false;
    y[0] = r[0];
    y[1] = r[1];
    return true;
}

}  // namespace

bool lineRepFromWeights(const LinearSystems::Line3& line, const double* weights, double* rep, int bits) {
    return applyMap(line.weightsToRep, weights, rep, bits);
}

bool lineWeightsFromRep(const LinearSystems::Line3& line, const double* rep, double* weights, int bits) {
    return applyMap(line.repToWeights, rep, weights, bits);
}

bool lineChartFromRep(const LinearSystems::Line3& line, const double* rep, int* chart, double* t, int bits) {
    double w[2];
    return lineWeightsFromRep(line, rep, w, bits) && LinearSystems::lineChartFromWeights(w, chart, t, bits);
}

bool lineRepFromChart(const LinearSystems::Line3& line, int chart, double t, double* rep, int bits) {
    double w[2];
    return LinearSystems::lineWeightsFromChart(chart, t, w) && lineRepFromWeights(line, w, rep, bits);
}

}  // namespace mk
