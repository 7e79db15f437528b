#include "subsets/PolygonLengthProcessor.h"

#include <cmath>

#include "subsets/SurfacePoints.h"

namespace mk {

void PolygonLengthProcessor::process(int kind, const double* p0, const double* p1, int chart) {
    if (!valid_) return;
    if (kind != 2 || p0 == nullptr || p1 == nullptr) {
        valid_ = false;
        return;
    }
    double ends[2][4];
    const double* params[2] = {p0, p1};
    for (int i = 0; i < 2; ++i) {
        switch (evaluateAffine(surface_, chart, params[i][0], params[i][1], ends[i], bits_)) {
            case Evaluation::kFailed:
                valid_ = false;
                return;
            case Evaluation::kAtInfinity:
                infinite_ = true;
                return;
            case Evaluation::kFinite:
                break;
        }
    }
    length_ += std::sqrt(squaredDistance3(ends[0], ends[1]));
}

}  // namespace mk
