/*
 * Draws each interval of kind 1 on device_; a failed one doesn't stop the rest.
 */
#include "subsets/CurveProcessors.h"
#include "subsets/LineCurveOperations.h"

namespace mk {

void EdgeIntervalGraphicProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (kind == 1) discretizeCurveInterval(curve_, chart, *p0, *p1, device_, bits_);
}

}  // namespace mk
