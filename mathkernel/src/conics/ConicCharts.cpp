/*
 * Evaluates the parameter charts of a conic and finds where it meets planes of constant
 * coordinate. A proper conic uses charts 0 and 1, quadratic in t; line pairs and double lines use
 * pairs of linear charts. Clipping a proper conic and picking share a path: conicAxisData pulls
 * one coordinate and the weights out of the rows, conicAxisCrossings solves a quadratic, and
 * rootToChart turns its roots into chart parameters. Clipping then needs the slope to tell
 * entering from leaving, while picking turns the parameters back into points and compares
 * distances. Nothing is kept between calls; results go to the clipper or ray passed in.
 */
#include "conics/ConicCharts.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/QuadraticSolver.h"
#include "reals/Tolerance.h"
#include "subsets/CurveClipper.h"

namespace mk {
namespace QuadraticSystems {

namespace {

constexpr int kMaxDimension = 4;

bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// The two points A, B of the line chart group of kinds 1 and 2 (charts 2-3,
// 4-5 and 6-7).
bool lineChartPoints(const ConicChartRecord& record, int chart, double* pa, double* pb) {
    // A line is spanned by A and B: E0 + E1 and E1 for charts 2 and 3, E0 + E2 and E2 for charts 4
    // and 5, E0 and E1 for charts 6 and 7. A chart that does not belong to the record's kind is
    // refused.
    const int d = record.dimension;
    int second = 0;
    bool sum = true;
    if (record.kind == 1 && (chart == 2 || chart == 3)) {
        second = 1;
    } else if (record.kind == 1 && (chart == 4 || chart == 5)) {
        second = 2;
    } else if (record.kind == 2 && (chart == 6 || chart == 7)) {
        second = 1;
        sum = false;
    } else {
        return false;
    }
    for (int i = 0; i < d; ++i) {
        pa[i] = record.row(0)[i] + (sum ? record.row(second)[i] : 0.0);
        pb[i] = record.row(second)[i];
    }
    return true;
}

// A root (lambda, mu) as a chart parameter of charts 0 and 1 (|t| <= 1).
bool rootToChart(double lambda, double mu, int bits, int* chart, double* t) {
    // Dividing by the larger of the two keeps t within [-1, 1]: the root (4, 1) becomes t = 0.25
    // on chart 0, and (1, 4) becomes t = -0.25 on chart 1. A tie goes to chart 0, and a root with
    // both parts zero names no point.
    if (isZero(bits, lambda)) lambda = 0.0;
    if (isZero(bits, mu)) mu = 0.0;
    if (lambda == 0.0 && mu == 0.0) return false;
    if (std::fabs(lambda) < std::fabs(mu)) {
        *chart = 1;
        *t = -lambda / mu;
    } else {
        *chart = 0;
        *t = mu / lambda;
    }
    return true;
}

}  // namespace

ConicAxisData conicAxisData(const ConicChartRecord& record, int axis) {
    ConicAxisData data;
    data.axis = axis;
    data.kind = record.kind;
    const int w = record.dimension - 1;
    for (int i = 0; i < 3; ++i) {
        data.k[i] = record.row(i)[axis];
        data.w[i] = record.row(i)[w];
    }
    data.a = record.a;
    data.b = record.b;
    data.c = record.c;
    return data;
}

bool pointFromConicChart(const ConicChartRecord& record, int chart, double t, double* point, int bits) {
    const int d = record.dimension;
    if (d != 3 && d != 4) return false;
    double x[kMaxDimension];
    if (record.kind == 0 && (chart == 0 || chart == 1)) {
        double f[3];
        const double a = record.a, b = record.b, c = record.c;
        // Chart 1 at t = -1/s gives the same point as chart 0 at s, up to the factor s^2. The two
        // charts, each over [-1, 1], thus cover the whole conic, including s at infinity, which is
        // t = 0 on chart 1.
        if (chart == 0) {
            f[0] = -t * c;
            f[1] = a + t * b;
            f[2] = t * (a + t * b);
        } else {
            f[0] = t * c;
            f[1] = t * (t * a - b);
            f[2] = b - t * a;
        }
        for (int i = 0; i < d; ++i)
            x[i] = f[0] * record.row(0)[i] + f[1] * record.row(1)[i] + f[2] * record.row(2)[i];
        // Scaling comes before the normalisation so that its tolerance does not depend on the size
        // of a, b and c.
        if (!scaleToUnitExponent(d, x, 1)) return false;
    } else {
        double pa[kMaxDimension], pb[kMaxDimension];
        if (!lineChartPoints(record, chart, pa, pb)) return false;
        const bool first = chart % 2 == 0;
        // The odd chart is the even one at -1/t: A + 4 B and 0.25 A + B, its value at t = -0.25,
        // are the same point.
        for (int i = 0; i < d; ++i) x[i] = first ? pa[i] + t * pb[i] : -t * pa[i] + pb[i];
    }
    if (!normalizeVector(d, x, 1, bits)) return false;
    std::copy(x, x + d, point);
    return true;
}

int conicAxisCrossings(const ConicAxisData& data, int* charts, double* ts, int bits, double f) {
    if (charts == nullptr || ts == nullptr) return -1;
    // Putting chart 0 into x_k - f w = 0 gives a l1 + (a l2 + b l1 - c l0) t + b l2 t^2 = 0. It is
    // solved homogeneously with t = mu / lambda, so a crossing at infinite t is found as well and
    // lands on chart 1. The solver takes half the middle coefficient.
    double l[3];
    for (int i = 0; i < 3; ++i) l[i] = data.k[i] - f * data.w[i];
    const double qa = data.a * l[1];
    const double qb = (data.a * l[2] + data.b * l[1] - data.c * l[0]) / 2.0;
    const double qc = data.b * l[2];
    double roots[2][2];
    const int count = solveHomogeneousQuadratic(qa, qb, qc, roots[0], roots[1], bits);
    if (count < 0) return -2;
    int kept = 0;
    for (int r = 0; r < count; ++r) {
        if (rootToChart(roots[r][0], roots[r][1], bits, &charts[kept], &ts[kept])) ++kept;
    }
    return kept;
}

bool conicCrossingSlope(double* value, double t, int chart, const ConicAxisData& data) {
    if (value == nullptr) return false;
    // With v = k x w, the numerator k'w - k w' equals v . (f' x f), where f holds the chart's
    // three weights of E0, E1 and E2. The cubic terms cancel, which leaves a quadratic in t.
    double v[3];
    crossProduct3(data.k, 1, data.w, 1, v, 1);
    const double a = data.a, b = data.b, c = data.c;
    const double p = -a * (v[0] * a + v[2] * c);
    const double q = -b * (v[0] * b + v[1] * c);
    if (chart == 0) {
        *value = p - 2.0 * v[0] * a * b * t + q * t * t;
        return true;
    }
    if (chart == 1) {
        *value = q + 2.0 * v[0] * a * b * t + p * t * t;
        return true;
    }
    // The line charts: the determinant of the line's two points.
    const int second = chart == 4 || chart == 5 ? 2 : 1;
    // Charts 6 and 7 take E0 alone as their first point, the same choice as in lineChartPoints.
    const bool sum = chart < 6;
    const double ak = data.k[0] + (sum ? data.k[second] : 0.0);
    const double aw = data.w[0] + (sum ? data.w[second] : 0.0);
    *value = ak * data.w[second] - data.k[second] * aw;
    return chart >= 2 && chart <= 7;
}

int addConicAxisCrossings(const ConicAxisData& data, CurveClipper& clipper, bool* found, int bits, double low,
                          double high) {
    struct Crossing {
        int chart;
        double t;
        int kind;
        bool kept;
    };
    Crossing crossings[2][2];
    int counts[2] = {0, 0};
    const double faces[2] = {low, high};
    // A coordinate that grows goes in through the low face and out through the high one, so the
    // high face turns the sign round.
    const int factors[2] = {1, -1};
    for (int face = 0; face < 2; ++face) {
        int charts[2];
        double ts[2];
        const int n = conicAxisCrossings(data, charts, ts, bits, faces[face]);
        if (n < 0 || n > 3) return -2;
        for (int i = 0; i < n && i < 2; ++i) {
            double slope = 0.0;
            conicCrossingSlope(&slope, ts[i], charts[i], data);
            // At a slope of zero the conic touches the face without passing through it, so no
            // crossing is recorded there.
            if (slope == 0.0 || binaryExponent(slope) <= -bits) continue;
            const int kind =
                sign(slope) * factors[face] == 1 ? CurveClipper::kEntering : CurveClipper::kLeaving;
            crossings[face][counts[face]++] = Crossing{charts[i], ts[i], kind, true};
        }
    }
    // A crossing of both faces at once (the conic touches an edge of the
    // box): the second face's copy goes, and both when they disagree.
    for (int j = 0; j < counts[1]; ++j) {
        // These two names hide the parameters low and high, whose values were already copied into
        // faces.
        Crossing& high = crossings[1][j];
        for (int i = 0; i < counts[0]; ++i) {
            Crossing& low = crossings[0][i];
            if (!low.kept || low.chart != high.chart || !isZero(bits, high.t - low.t)) continue;
            high.kept = false;
            if (high.kind != low.kind) low.kept = false;
            break;
        }
    }
    for (int face = 0; face < 2; ++face) {
        for (int i = 0; i < counts[face]; ++i) {
            const Crossing& x = crossings[face][i];
            if (!x.kept) continue;
            clipper.addCrossing(x.chart, x.t, data.axis, x.kind);
            if (found != nullptr) *found = true;
        }
    }
    return 1;
}

int clipConic(const ConicChartRecord& record, CurveClipper& clipper, int bits) {
    const int d = record.dimension;
    const int w = d - 1;
    if (record.kind == 0) {
        for (int axis = 0; axis < d - 1; ++axis) {
            const ConicAxisData data = conicAxisData(record, axis);
            bool found = false;
            if (addConicAxisCrossings(data, clipper, &found, bits, -1.0, 1.0) != 1) return -2;
            if (found) continue;
            // No crossing: the conic lies on one side of both faces.
            for (int step = 0; step < 10; ++step) {
                // With no crossing on this axis one point settles the side for the whole conic. Up
                // to ten parameters from -1 to 0.8 are tried, because a point at infinity has no
                // affine coordinates to test.
                const double t = -1.0 + 0.2 * step;
                double x[kMaxDimension];
                if (!pointFromConicChart(record, 0, t, x, bits) || !dehomogenize(d, x, 1, bits)) continue;
                const bool outside = std::fabs(x[axis]) >= 1.0;
                clipper.addPin(0, t, axis, outside ? CurveClipper::kOutsideSlab : CurveClipper::kInsideSlab);
                break;
            }
        }
        return 0;
    }
    if (record.kind != 1 && record.kind != 2) return -3;
    // A line pair is clipped as two lines, on charts 2 and 3 and on charts 4 and 5; a double line
    // once, on charts 6 and 7.
    const int firstCharts[2] = {record.kind == 1 ? 2 : 6, 4};
    const int lines = record.kind == 1 ? 2 : 1;
    for (int line = 0; line < lines; ++line) {
        double pa[kMaxDimension], pb[kMaxDimension];
        lineChartPoints(record, firstCharts[line], pa, pb);
        for (int axis = 0; axis < d - 1; ++axis)
            clipper.clipLinePiece(pa, pb, w, axis, firstCharts[line], firstCharts[line] + 1, bits);
    }
    return 0;
}

bool pickConicByAxisCrossings(const ConicChartRecord& record, const double* target, int* chart, double* t,
                              MKPickRay* ray, int bits) {
    const int d = record.dimension;
    if (ray == nullptr || ray->origin == nullptr || (d == 4 && ray->direction == nullptr)) return false;
    bool found = false;
    double best = 0.0;
    int bestChart = 0;
    double bestT = 0.0;
    for (int axis = 0; axis < d - 1; ++axis) {
        const ConicAxisData data = conicAxisData(record, axis);
        int charts[2];
        double ts[2];
        // The planes pass through the target, so the result is the best crossing and not the true
        // nearest point. For the unit circle and the target (0.9, 0.9) the crossing (0.9, 0.436)
        // gives the squared distance 0.215, while the nearest point of the circle gives 0.074.
        const int n = conicAxisCrossings(data, charts, ts, bits, target[axis]);
        if (n < 0) return false;
        for (int i = 0; i < n; ++i) {
            double x[kMaxDimension];
            if (!pointFromConicChart(record, charts[i], ts[i], x, bits) || !dehomogenize(d, x, 1, bits))
                continue;
            double squared = 0.0;
            for (int k = 0; k < d - 1; ++k) squared += (x[k] - target[k]) * (x[k] - target[k]);
            // A tie keeps the crossing found first, so lower axes win.
            if (found && compareAbsolute(squared, bits, best) >= 0) continue;
            found = true;
            best = squared;
            bestChart = charts[i];
            bestT = ts[i];
            if (d > 3) {
                double depth = 0.0;
                // The depth is the offset from the ray's origin projected on its direction; it is
                // in units of length only if the direction has length 1.
                for (int k = 0; k < 3; ++k) depth += (x[k] - ray->origin[k]) * ray->direction[k];
                ray->depth = depth;
            }
        }
    }
    if (!found) return false;
    ray->distance = best;
    *chart = bestChart;
    *t = bestT;
    return true;
}

}  // namespace QuadraticSystems
}  // namespace mk
