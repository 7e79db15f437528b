// Plane conics as curves: charts, the point test, picking, clipping to the
// view square and drawing as cubic pieces.
#include "conics/Conic2.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/ConicArcs.h"
#include "conics/ConicRenderers.h"
#include "conics/QuadraticSolver.h"
#include "linear/Atlases.h"
#include "reals/Tolerance.h"
#include "subsets/CurveClipper.h"
#include "subsets/GraphicCommands.h"
#include "subsets/LineCurveOperations.h"

namespace mk {
namespace QuadraticSystems {

using LinearSystems::Line2;

namespace {

// Where a clip pin fixes the state of a chart.
constexpr double kChartPin = 0.75;
// Primitive kind of a group of cubic pieces.
constexpr int kPrimitiveCubicPieces = 6;

// Computes x·(M y) for a symmetric M, so exchanging x and y gives the same value up to rounding.
// With x = y it is the conic's equation at x.
double polarProduct(const double* m, const double* x, const double* y) {
    double my[3];
    multiplySymmetricMatrixVector(3, m, 3, y, 1, my, 1);
    return dotProduct(3, x, 1, my, 1);
}

// The plane line with basis A and B as given (no sign change, so that the
// line's charts are the conic's) and the null vector of A and B as its
// coefficients.
bool lineWithBasis(const double* a, const double* b, Line2& line, int bits) {
    double rows[6], work[3 * 2 + 2], n[3];
    std::copy(a, a + 3, rows);
    std::copy(b, b + 3, rows + 3);
    // Rank 2 means that A and B are distinct points; otherwise no single line passes through them.
    // The line is written only after this test.
    if (solveNullSpace(3, rows, 3, n, 1, work, bits) != 2) return false;
    std::copy(n, n + 3, line.coefficients);
    std::copy(a, a + 3, line.a);
    std::copy(b, b + 3, line.b);
    return true;
}

}  // namespace

// chartRecord hands these products on, so they must be computed again whenever the matrix or the
// points change.
void Conic2::computePolarProducts() {
    p01 = polarProduct(matrix, points[0], points[1]);
    p02 = polarProduct(matrix, points[0], points[2]);
    p12 = polarProduct(matrix, points[1], points[2]);
}

void Conic2::computeAdjugate() {
    adjugateSymmetric3(matrix, adjugate);
}

// A double line is tested against the line through its first two points, without the matrix. The
// other kinds test the quadratic form: for the unit circle with matrix diag(1, 1, -1), the point
// (0.6, 0.8, 1) gives 0.36 + 0.64 - 1 = 0.
bool Conic2::containsPoint(const double* x, int bits) const {
    if (kind == 2) {
        Line2 line;
        if (!lineWithBasis(points[0], points[1], line, bits)) return false;
        return toleranceSign(bits, dotProduct(3, line.coefficients, 1, x, 1)) == 0;
    }
    if (kind != 0 && kind != 1) return false;
    return toleranceSign(bits, polarProduct(matrix, x, x)) == 0;
}

ConicChartRecord Conic2::chartRecord() const {
    ConicChartRecord record;
    record.dimension = 3;
    record.kind = kind;
    record.a = p01;
    record.b = p02;
    record.c = p12;
    // The rows and the matrix are passed as pointers into this conic, so the record must not
    // outlive it; the three products are copies.
    record.rows = &points[0][0];
    record.matrix = matrix;
    return record;
}

bool Conic2::chartLine(int chart, Line2& line, int bits) const {
    int second = 0;
    if (kind == 1 && (chart == 2 || chart == 3))
        second = 1;
    else if (kind == 1 && (chart == 4 || chart == 5))
        second = 2;
    else if (kind == 2 && (chart == 6 || chart == 7))
        second = 1;
    else
        return false;
    double a[3];
    // In a line pair, points[0] is shared by both lines. Adding the second point moves A along the
    // same line, so with points (0, 0, 1) and (1, 0, 0) A becomes (1, 0, 1) and the line stays the
    // x axis.
    for (int i = 0; i < 3; ++i) a[i] = points[0][i] + (kind == 1 ? points[second][i] : 0.0);
    return lineWithBasis(a, points[second], line, bits);
}

const CurveTopology* Conic2::topology() const {
    return conicTopology();
}

// The kinds use separate chart numbers: 0 and 1 for kind 0, 2 to 5 for the two lines of kind 1, 6
// and 7 for the double line. Any other kind has no valid chart.
bool Conic2::isValidChart(int chart) const {
    switch (kind) {
        case 0:
            return chart == 0 || chart == 1;
        case 1:
            return chart >= 2 && chart <= 5;
        case 2:
            return chart == 6 || chart == 7;
        default:
            return false;
    }
}

bool Conic2::pointFromParameter(int chart, const double* t, double* point, int bits) const {
    if (t == nullptr || point == nullptr || !isValidChart(chart)) return false;
    return pointFromConicChart(chartRecord(), chart, *t, point, bits);
}

bool Conic2::pickParameter(MKPickRay* ray, int* chart, double* t, int bits) const {
    if (ray == nullptr || ray->origin == nullptr || chart == nullptr || t == nullptr) return false;
    if (kind == 0) {
        const double target[3] = {ray->origin[0], ray->origin[1], 1.0};
        if (!pickConicByAxisCrossings(chartRecord(), target, chart, t, ray, bits)) return false;
        // The crossings are compared by squared distance; the ray keeps the
        // distance itself, as every other pick does.
        ray->distance = std::sqrt(ray->distance);
        return true;
    }
    if (kind == 1) {
        Line2 first, second;
        int firstChart = 0, secondChart = 0;
        double firstT = 0.0, secondT = 0.0;
        const bool hitFirst = chartLine(2, first, bits) && pickLine2(first, ray, &firstChart, &firstT, bits);
        // Both picks write to the same ray, so the first distance has to be saved before the
        // second pick can replace it.
        const double firstDistance = ray->distance;
        const bool hitSecond =
            chartLine(4, second, bits) && pickLine2(second, ray, &secondChart, &secondT, bits);
        // The first line wins only when it is strictly nearer.
        if (hitFirst && (!hitSecond || firstDistance < ray->distance)) {
            // The second pick may have overwritten the distance, so the winner's own is put back.
            ray->distance = firstDistance;
            *chart = 2 + firstChart;
            *t = firstT;
            return true;
        }
        if (!hitSecond) return false;
        *chart = 4 + secondChart;
        *t = secondT;
        return true;
    }
    if (kind == 2) {
        Line2 line;
        int lineChart = 0;
        if (!chartLine(6, line, bits) || !pickLine2(line, ray, &lineChart, t, bits)) return false;
        *chart = 6 + lineChart;
        return true;
    }
    return false;
}

void Conic2::clip(const double* transform, CurveClipper* clipper, int bits) const {
    if (transform == nullptr || clipper == nullptr) return;
    // The polar products do not change when the plane is transformed, so
    // the view copy keeps them.
    Conic2 view(*this);
    // The points are transformed in the copy, so this conic keeps its own. The record made from
    // the copy points into it, so the copy must live until clipConic returns.
    for (int i = 0; i < 3; ++i)
        multiplyMatrixVector('N', 1, 1, 3, 3, transform, 3, points[i], view.points[i]);
    clipConic(view.chartRecord(), *clipper, bits);
    // The loop runs over the whole atlas, not just this kind's charts. For kind 0, charts 0 and 1
    // get one inside pin each, and every other chart gets an outside pin on all three axes.
    for (int chart = 0; chart < clipper->atlas()->chartCount(); ++chart) {
        if (isValidChart(chart)) {
            clipper->addPin(chart, kChartPin, 2, CurveClipper::kInsideSlab);
            continue;
        }
        for (int axis = 0; axis < 3; ++axis)
            clipper->addPin(chart, kChartPin, axis, CurveClipper::kOutsideSlab);
    }
}

bool Conic2::discretizeGraphic(int chart, const double* t0, const double* t1, MKGraphicDevice* device,
                               int bits) const {
    if (device == nullptr || t0 == nullptr || t1 == nullptr || !isValidChart(chart)) return false;
    // The device is asked before any command is sent, so a refusal leaves no opened group behind.
    if (!acceptsKind(device, MK_GRAPHIC_ACCEPT_LINES)) return false;
    if (kind == 0) {
        ConicCubicProcessor processor(device);
        sendCommand(device, MK_GRAPHIC_BEGIN, kPrimitiveCubicPieces);
        // The flag mirrors the BEGIN sent just above and is cleared after the END.
        processor.begun = true;
        const int answer = cubicPiecesOfConicArc(chartRecord(), chart, *t0, *t1, processor, nullptr, bits);
        // END is sent before the answer is looked at, so the group is closed even when the arc
        // could not be built.
        sendCommand(device, MK_GRAPHIC_END, 0);
        processor.begun = false;
        return answer == 0;
    }
    Line2 line;
    if (!chartLine(chart, line, bits)) return false;
    // The remainder turns the conic's chart into the line's own: 2, 4 and 6 become 0, while 3, 5
    // and 7 become 1. It is the reverse of the offsets added in pickParameter.
    return discretizeLineInterval2(line, chart % 2, *t0, *t1, device, bits);
}

}  // namespace QuadraticSystems
}  // namespace mk
