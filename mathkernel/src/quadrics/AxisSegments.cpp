/*
 * Builds the matrix of a view box around a point and collects the intervals delivered for an axis,
 * from which the two end parameters are then chosen.
 */
#include "quadrics/AxisSegments.h"

#include <algorithm>

#include "reals/Tolerance.h"

namespace mk {
namespace QuadraticSystems {

void boxAroundPoint(const double* p, double* matrix, int bits) {
    std::fill(matrix, matrix + 16, 0.0);
    const double w = p[3];
    if (toleranceSign(bits, w) == 0) {
        matrix[0] = matrix[5] = matrix[10] = 1.0;
        matrix[15] = kAxisBoxHalfWidth;
        return;
    }
    // Rows (w, 0, 0, -x), (0, w, 0, -y), (0, 0, w, -z), (0, 0, 0, 8 w).
    matrix[0] = matrix[5] = matrix[10] = w;
    // Keeping w as a factor avoids a division. For p = (2, 0, 0, 1) the point x = 10 goes to 8
    // over 8, the box face at 1.
    matrix[12] = -p[0];
    matrix[13] = -p[1];
    matrix[14] = -p[2];
    matrix[15] = kAxisBoxHalfWidth * w;
}

void ClipAxisSegmentProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (count_ < 3) intervals_[count_] = ChartInterval{chart, *p0, *p1};
    ++count_;
}

bool ClipAxisSegmentProcessor::endParameters(int* firstChart, double* firstT, int* secondChart,
                                             double* secondT, int bits) const {
    // Results arrive in locals, so a refusal leaves the caller's parameters untouched.
    int c0 = 0, c1 = 0;
    double t0 = 0.0, t1 = 0.0;
    bool found = false;
    if (!decideIntervalEnds(intervals_, count_, bits, &c0, &t0, &c1, &t1, &found)) return false;
    if (!found) return true;
    *firstChart = c0;
    *firstT = t0;
    *secondChart = c1;
    *secondT = t1;
    return true;
}

}  // namespace QuadraticSystems
}  // namespace mk
