/*
 * Takes every interval of kind 1 that a traversal reports out of subset_.
 */
#include "subsets/CurveProcessors.h"
#include "subsets/CurveSubset.h"

namespace mk {

void EdgeIntervalClipperProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (kind == 1) subset_.removeInterval(chart, *p0, *p1, bits_);
}

}  // namespace mk
