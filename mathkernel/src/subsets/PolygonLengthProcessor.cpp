/*
 * Evaluates both ends of a boundary segment on the surface and adds their straight distance; a
 * segment of another kind or with a null end stops the summing.
 */
#include "subsets/PolygonLengthProcessor.h"

#include <cmath>

namespace mk {

void PolygonLengthProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (!outcome_.valid) return;
    if (kind != 2 || p0 == nullptr || p1 == nullptr) {
        outcome_.valid = false;
        return;
    }
    double ends[2][4];
    const double* params[2] = {p0, p1};
    for (int i = 0; i < 2; ++i)
        if (!outcome_.accept(evaluateAffine(surface_, chart, params[i][0], params[i][1], ends[i], bits_)))
            return;
    length_ += std::sqrt(squaredDistance3(ends[0], ends[1]));
}

}  // namespace mk
