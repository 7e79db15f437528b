// Evaluating surface points for the walks over a subset's triangles and
// edges.
#ifndef OVXMK_SUBSETS_SURFACEPOINTS_H
#define OVXMK_SUBSETS_SURFACEPOINTS_H

#include "linear/Surface.h"
#include "reals/Tolerance.h"

namespace mk {

enum class Evaluation { kFailed, kFinite, kAtInfinity };

// The surface point of a chart parameter divided by its last coordinate
// (4 doubles, weight 1), or kAtInfinity with the unit-length point left in
// `point`.
inline Evaluation evaluateAffine(const Surface& surface, int chart, double u, double v, double point[4],
                                 int bits) {
    if (!surface.pointFromParameter(chart, &u, &v, point, bits)) return Evaluation::kFailed;
    if (toleranceSign(bits, point[3]) == 0) return Evaluation::kAtInfinity;
    for (int i = 0; i < 3; ++i) point[i] /= point[3];
    point[3] = 1.0;
    return Evaluation::kFinite;
}

// The outcome of a sum over the surface points of a region's pieces: a
// piece with a point that cannot be evaluated makes the sum invalid, one
// with a point at infinity makes it infinite; either piece adds nothing.
struct PointSumOutcome {
    bool valid = true;
    bool infinite = false;

    // -1 when invalid, 0 when infinite, else 1.
    int result() const { return !valid ? -1 : infinite ? 0 : 1; }
    // Records the evaluation of a piece's point; true when it is finite.
    bool accept(Evaluation evaluation) {
        if (evaluation == Evaluation::kFailed) valid = false;
        if (evaluation == Evaluation::kAtInfinity) infinite = true;
        return evaluation == Evaluation::kFinite;
    }
};

inline double squaredDistance3(const double* a, const double* b) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) sum += (a[i] - b[i]) * (a[i] - b[i]);
    return sum;
}

}  // namespace mk

#endif
