// The curve operations of space conics: charts, picking, the point to
// parameter conversion, clipping to the view box and drawing.
#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/Conic3.h"
#include "conics/ConicRenderers.h"
#include "conics/QuadraticSolver.h"
#include "linear/Atlases.h"
#include "linear/Constructions.h"
#include "reals/Tolerance.h"
#include "subsets/CurveClipper.h"
#include "subsets/GraphicCommands.h"
#include "subsets/LineCurveOperations.h"
#include "subsets/PlanePicking.h"

namespace mk {
namespace QuadraticSystems {

using LinearSystems::Line3;
using LinearSystems::Plane3;

namespace {

// Pins that remove a whole chart from the clipped subset.
constexpr double kRejectedChartPin = 0.1;
// Line refresh without the orientation step.
constexpr int kLineFromBasis =
    LinearSystems::kEquationFromBasis | LinearSystems::kPointToWeights | LinearSystems::kRepresentationMaps;

// The precision argument decides how small counts as zero, so roots are compared with a tolerance
// and not with exact equality.
bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// The common points of the ellipse with the plane through H, the centre and
// the normal, as chart parameters; the one nearer to H is chosen.
bool pickEllipse(const Conic3& conic, const Plane3& plane, const double* centre, const double* h, int* chart,
                 double* t, int bits) {
    // The cutting plane is spanned by the line from the hit to the centre and the normal through
    // the centre. It meets the ellipse where the line from the centre through the hit does. A hit
    // exactly at the centre fixes no such line.
    Line3 toCentre, normalLine;
    double normalPoint[4];
    if (!lineByTwoPoints3(h, centre, toCentre, bits)) return false;
    if (!normalPointAtInfinity3(plane, normalPoint, bits)) return false;
    if (!lineByTwoPoints3(centre, normalPoint, normalLine, bits)) return false;
    Plane3 sigma;
    if (!planeByTwoCoplanarLines3(toCentre, normalLine, sigma, bits)) return false;
    double l[3];
    // l[i] is the plane's value at frame point Ei, so x E0 + y E1 + z E2 lies in the plane exactly
    // when l[0] x + l[1] y + l[2] z = 0.
    for (int i = 0; i < 3; ++i) l[i] = dotProduct(4, sigma.coefficients, 1, conic.frame[i], 1);
    // Put x = -c lambda mu, y = lambda (a lambda + b mu), z = mu (a lambda + b mu), which
    // satisfies the conic equation for each ratio. Inserting it in the plane equation gives qa
    // lambda^2 + 2 qb lambda mu + qc mu^2 = 0, hence the halved middle term. With a = b = c = 1
    // and l = (0, 1, -1) the coefficients are 1, 0, -1, so lambda : mu is 1 : 1 or 1 : -1. The
    // first gives (-1, 2, 2), which lies on the conic.
    const double qa = conic.a * l[1];
    const double qb = (conic.a * l[2] + conic.b * l[1] - conic.c * l[0]) / 2.0;
    const double qc = conic.b * l[2];
    double roots[2][2];
    const int count = solveHomogeneousQuadratic(qa, qb, qc, roots[0], roots[1], bits);
    if (count <= 0) return false;
    const ConicChartRecord record = conic.chartRecord(false);
    bool found = false;
    double best = 0.0;
    for (int r = 0; r < count; ++r) {
        double lambda = roots[r][0], mu = roots[r][1];
        // Values within tolerance of zero become exact zeros, so the exact test below catches a
        // root with both parts zero. Such a root names no point and fails the whole pick, even
        // after an earlier root was accepted.
        if (isZero(bits, lambda)) lambda = 0.0;
        if (isZero(bits, mu)) mu = 0.0;
        int c = 0;
        double s = 0.0;
        // Dividing by the larger part keeps |s| at most 1, and a tie goes to chart 0. For example
        // (2, 1) gives chart 0 with s = 0.5, and (1, -2) gives chart 1 with s = 0.5.
        if (std::fabs(lambda) < std::fabs(mu)) {
            c = 1;
            s = -lambda / mu;
        } else if (lambda != 0.0) {
            c = 0;
            s = mu / lambda;
        } else {
            return false;
        }
        double x[4];
        if (!pointFromConicChart(record, c, s, x, bits) || !dehomogenize(4, x, 1, bits)) return false;
        double squared = 0.0;
        for (int i = 0; i < 3; ++i) squared += (x[i] - h[i]) * (x[i] - h[i]);
        // The strict comparison keeps the first root when both points are equally far from the
        // hit. Squared distances suffice for the ordering.
        if (found && !(squared < best)) continue;
        found = true;
        best = squared;
        *chart = c;
        *t = s;
    }
    return found;
}

// A ray pick of a line made of two points with charts first, first + 1;
// the ray's distance and depth written.
bool pickChartLine(const Line3& line, MKPickRay* ray, int firstChart, int* chart, double* t, int bits) {
    // The weights of the picked point on the basis A, B turn into a local chart 0 or 1, which is
    // then shifted to the line's chart pair.
    double w[2];
    int c = 0;
    if (!pickLine3(line, ray, w, bits) || !LinearSystems::lineChartFromWeights(w, &c, t, bits)) return false;
    *chart = firstChart + c;
    return true;
}

}  // namespace

// One topology serves the three kinds. The charts that do not belong to the current kind are
// sorted out by isValidChart() and pinned away in clip().
const CurveTopology* Conic3::topology() const {
    return conicTopology();
}

bool Conic3::isValidChart(int chart) const {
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

bool Conic3::pointFromParameter(int chart, const double* t, double* point, int bits) const {
    if (t == nullptr || point == nullptr) return false;
    return pointFromConicChart(chartRecord(false), chart, *t, point, bits);
}

bool Conic3::chartLine(int line, Line3& result, int bits) const {
    // Charts 2-3 (line 0) and 4-5 (line 1) of a line pair: A = E0 + Ei,
    // B = Ei; charts 6-7 of a double line: A = E0, B = E1.
    const int second = line == 0 ? 1 : 2;
    for (int i = 0; i < 4; ++i) {
        result.a[i] = frame[0][i] + (kind == 1 ? frame[second][i] : 0.0);
        result.b[i] = frame[second][i];
    }
    // Picking and drawing both take their parameters from this basis, so it has to agree with the
    // points that pointFromParameter() gives for the same charts.
    return result.update(kLineFromBasis, bits);
}

// Each stage needs the one before it, and the flags record how far it got. Line kinds stop after
// the plane vector, which parameterFromPointIn() still needs for them. A view goes stale once the
// frame or matrix changes.
ConicPickView Conic3::pickView(int bits) const {
    ConicPickView view;
    view.hasPlane = planeVector(view.n, bits);
    if (kind != 0 || !view.hasPlane) return view;
    view.planeSet = view.plane.setCoordinates(view.n, bits);
    if (view.planeSet) view.affine = affineKindAndCentre(view.centre, &view.hasCentre, bits);
    return view;
}

bool Conic3::pickParameter(MKPickRay* ray, int* chart, double* t, int bits) const {
    if (ray == nullptr || ray->origin == nullptr || ray->direction == nullptr) return false;
    // Only a proper conic's pick reads the view.
    return pickParameterIn(kind == 0 ? pickView(bits) : ConicPickView{}, ray, chart, t, bits);
}

bool Conic3::pickParameterIn(const ConicPickView& view, MKPickRay* ray, int* chart, double* t,
                             int bits) const {
    if (ray == nullptr || ray->origin == nullptr || ray->direction == nullptr) return false;
    if (kind == 0) {
        if (!view.hasPlane || !view.planeSet) return false;
        const Plane3& plane = view.plane;
        double w[3];
        if (!pickPlane3(plane, ray, w, bits)) return false;
        double h[4];
        for (int i = 0; i < 4; ++i)
            h[i] = w[0] * plane.basis[0][i] + w[1] * plane.basis[1][i] + w[2] * plane.basis[2][i];
        // The distances in pickEllipse() use the first three coordinates directly, so the hit
        // needs weight 1.
        if (!dehomogenize(4, h, 1, bits)) return false;
        const int affine = view.affine;
        // The result goes to locals first, so a failed pick of a proper conic leaves the caller's
        // chart and parameter untouched.
        int c = 0;
        double s = 0.0;
        const bool found = affine != kEllipse && affine != kCircle
                               ? pickConicByAxisCrossings(chartRecord(false), h, &c, &s, ray, bits)
                               : view.hasCentre && pickEllipse(*this, plane, view.centre, h, &c, &s, bits);
        double x[4];
        if (!found || !pointFromParameter(c, &s, x, bits) || !dehomogenize(4, x, 1, bits)) return false;
        // The record takes the hit's distance to the ray and its depth.
        double v[3], off[3];
        for (int i = 0; i < 3; ++i) v[i] = x[i] - ray->origin[i];
        // The cross product's length is the distance to the ray only for a unit direction. With v
        // = (3, 4, 0) and direction (1, 0, 0) the distance is 4 and the depth 3.
        crossProduct3(v, 1, ray->direction, 1, off, 1);
        ray->distance = vectorNorm(3, off, 1);
        ray->depth = dotProduct(3, v, 1, ray->direction, 1);
        *chart = c;
        *t = s;
        return true;
    }
    if (kind == 1) {
        Line3 first, second;
        if (!chartLine(0, first, bits) || !chartLine(1, second, bits)) return false;
        int firstChart = 0;
        double firstT = 0.0;
        const bool hitFirst = pickChartLine(first, ray, 2, &firstChart, &firstT, bits);
        // Both picks write to the same ray, so the first line's values are saved before the second
        // pick can overwrite them.
        const double firstDistance = ray->distance;
        const double firstDepth = ray->depth;
        int secondChart = 0;
        double secondT = 0.0;
        const bool hitSecond = pickChartLine(second, ray, 4, &secondChart, &secondT, bits);
        // Ties go to the first line.
        if (hitFirst && (!hitSecond || firstDistance <= ray->distance)) {
            // The second pick may have replaced these values, and the ray must describe the line
            // that won.
            ray->distance = firstDistance;
            ray->depth = firstDepth;
            *chart = firstChart;
            *t = firstT;
            return true;
        }
        if (!hitSecond) return false;
        *chart = secondChart;
        *t = secondT;
        return true;
    }
    if (kind == 2) {
        Line3 line;
        if (!chartLine(0, line, bits)) return false;
        return pickChartLine(line, ray, 6, chart, t, bits);
    }
    return false;
}

bool Conic3::parameterFromPoint(const double* point, int* chart, double* t, int bits) const {
    return parameterFromPointIn(pickView(bits), point, chart, t, bits);
}

bool Conic3::parameterFromPointIn(const ConicPickView& view, const double* point, int* chart, double* t,
                                  int bits) const {
    if (!view.hasPlane) return false;
    // The point is turned into a pick: a ray along the unit plane normal that starts one unit
    // before the point and so meets the plane there at depth 1. The distance and depth of this
    // local ray are dropped.
    double direction[3] = {view.n[0], view.n[1], view.n[2]};
    if (!normalizeVector(3, direction, 1, bits)) return false;
    double p[4];
    std::copy(point, point + 4, p);
    if (!dehomogenize(4, p, 1, bits)) return false;
    const double origin[3] = {p[0] - direction[0], p[1] - direction[1], p[2] - direction[2]};
    MKPickRay ray{origin, direction, 0.0, 0.0};
    return pickParameterIn(view, &ray, chart, t, bits);
}

void Conic3::clip(const double* transform, CurveClipper* clipper, int bits) const {
    if (transform == nullptr || clipper == nullptr) return;
    for (int chart = 0; chart < clipper->atlas()->chartCount(); ++chart) {
        if (isValidChart(chart)) continue;
        for (int axis = 0; axis < 3; ++axis)
            clipper->addPin(chart, kRejectedChartPin, axis, CurveClipper::kOutsideSlab);
    }
    // Only the frame points are transformed, on a copy. The coefficients a, b, c refer to frame
    // coordinates and stay valid, but the copied factors still belong to the old frame, so the
    // record is requested without them.
    Conic3 view(*this);
    for (int i = 0; i < 3; ++i) multiplyMatrixVector('N', 1, 1, 4, 4, transform, 4, frame[i], view.frame[i]);
    clipConic(view.chartRecord(false), *clipper, bits);
}

bool Conic3::discretizeGraphic(int chart, const double* t0, const double* t1, MKGraphicDevice* device,
                               int bits) const {
    if (device == nullptr || t0 == nullptr || t1 == nullptr) return false;
    if (!acceptsKind(device, MK_GRAPHIC_ACCEPT_LINES)) return false;
    if (!isValidChart(chart)) return false;
    if (kind == 0) {
        double length = 0.0;
        const int measured = perimeter(bits, &length);
        if (measured < 0) return false;
        const ConicChartRecord record = chartRecord(true);
        ConicRendererProcessor processor(&record, bits, device);
        // A measured length is scaled to the nearest whole number, so a length of 7.3 gives 7 /
        // 7.3, about 0.959. Without a usable length the scale is 1, while a negative result has
        // already ended the drawing.
        processor.scale = measured == 1 && length > 0.0 ? std::floor(length + 0.5) / length : 1.0;
        subdivideConicArc(chart, record, *t0, *t1, processor, kArcFlatnessBits, bits);
        return processor.flush();
    }
    Line3 line;
    if (!chartLine(kind == 1 && chart >= 4 ? 1 : 0, line, bits)) return false;
    // Each line's chart pair starts at an even number, so the remainder is the line's own chart: 4
    // becomes 0 and 5 becomes 1.
    return discretizeLineInterval3(line, chart % 2, *t0, *t1, device, bits);
}

}  // namespace QuadraticSystems
}  // namespace mk
