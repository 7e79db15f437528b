/*
 * Maps each triangle's chart corners to space and adds half the length of the cross product of two
 * edges; an invalid record clears the outcome, and later calls then return at once.
 */
#include "subsets/PolygonGeometricAreaProcessor.h"

#include "algebra/DenseAlgebra.h"

namespace mk {

void PolygonGeometricAreaProcessor::process(const TriangleRecord* record, int chart) {
    if (!outcome_.valid) return;
    if (record == nullptr || record->kind != 2 || record->points == nullptr) {
        outcome_.valid = false;
        return;
    }
    double corners[3][4];
    for (int i = 0; i < 3; ++i) {
        const double* uv = record->points + 2 * i;
        if (!outcome_.accept(evaluateAffine(surface_, chart, uv[0], uv[1], corners[i], bits_))) return;
    }
    double e1[3], e2[3], n[3];
    for (int i = 0; i < 3; ++i) {
        e1[i] = corners[1][i] - corners[0][i];
        e2[i] = corners[2][i] - corners[0][i];
    }
    // Corners (0,0,0), (2,0,0) and (0,3,0) give n = (0,0,6) and add 3.
    crossProduct3(e1, 1, e2, 1, n, 1);
    area_ += 0.5 * vectorNorm(3, n, 1);
}

}  // namespace mk
