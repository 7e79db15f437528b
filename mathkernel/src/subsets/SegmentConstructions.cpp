/*
 * Cuts a segment or a ray out of a projective line whose basis is A and B. The two points split
 * the closed line into two arcs, and the position of the point at infinity decides which parts are
 * removed from the full subset.
 */
#include "subsets/SegmentConstructions.h"

#include "algebra/DenseAlgebra.h"
#include "linear/Constructions.h"
#include "linear/Frame.h"
#include "reals/Tolerance.h"

namespace mk {

int segmentOrRayByTwoPoints3(const double* a, const double* b, bool ray, LinearSystems::Line3& line,
                             CurveSubset& subset, int bits) {
    // Must precede setting the line, since equal points span none.
    if (areProportional(4, a, 1, b, 1, bits)) return ray ? 0 : 1;
    if (toleranceSign(bits, a[3]) == 0 || toleranceSign(bits, b[3]) == 0) return 0;
    if (!line.setByTwoPoints(a, b, bits)) return 0;
    // The line's point at infinity, wB A - wA B, in chart terms.
    const double infinity[2] = {line.b[3], -line.a[3]};
    int chart = 0;
    double t = 0.0;
    if (!LinearSystems::lineChartFromWeights(infinity, &chart, &t, bits)) return 0;
    if (toleranceSign(bits, t) == 0) return 0;
    subset.fill(true);
    // Equal weights change the sign of t between the charts, so where 0 and 3 lie on one side of
    // A, 1 and 2 on the other.
    const int where = 2 * chart + (t > 0.0 ? 1 : 0);
    if (!ray) {
        // Keep the points whose two weights have the same sign.
        if (where == 0 || where == 3) {
            subset.removeInterval(0, -1.0, 0.0, bits);
            subset.removeInterval(1, 0.0, 1.0, bits);
        } else {
            subset.removeInterval(0, 0.0, 1.0, bits);
            subset.removeInterval(1, -1.0, 0.0, bits);
        }
        return kSegmentKind;
    }
    // Each case removes the arc from A to infinity that misses B. With weights 1 and 2, infinity
    // is (2, -1), so t is -0.5 in chart 0 and (-0.5, 0) goes.
    switch (where) {
        case 0:
            subset.removeInterval(0, t, 0.0, bits);
            break;
        case 1:
            subset.removeInterval(0, 0.0, t, bits);
            break;
        case 2:
            subset.removeInterval(0, 0.0, 1.0, bits);
            subset.removeInterval(1, -1.0, t, bits);
            break;
        default:
            subset.removeInterval(0, -1.0, 0.0, bits);
            subset.removeInterval(1, t, 1.0, bits);
            break;
    }
    return kRayKind;
}

int segmentByPointAndVector3(const double* point, const double* vector, LinearSystems::Line3& line,
                             CurveSubset& subset, int bits) {
    double end[4];
    pointSumOfPointAndVector(4, point, vector, end);
    // Scaling all four coordinates leaves the point unchanged.
    normalizeVector(4, end, 1, bits);
    return segmentOrRayByTwoPoints3(point, end, false, line, subset, bits);
}

}  // namespace mk
