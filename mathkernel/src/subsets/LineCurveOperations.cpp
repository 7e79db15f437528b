/*
 * Clips, draws and picks plane and space lines, and routes any other curve to its own operations.
 * The last three functions are the entry points: they test for the two line types by dynamic cast
 * and otherwise call the curve's interface. The line routines work with weights over the line's
 * basis points a and b, or with a chart and a parameter t that pointFromParameter turns into a
 * homogeneous point.
 */
#include "subsets/LineCurveOperations.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "linear/Frame.h"
#include "reals/Tolerance.h"
#include "subsets/CurveClipper.h"
#include "subsets/GraphicCommands.h"

namespace mk {

using LinearSystems::Line2;
using LinearSystems::Line3;

namespace {

void transformPoint(int n, const double* transform, const double* x, double* y) {
    multiplyMatrixVector('N', 1, 1, n, n, transform, n, x, y);
}

// Position along a unit direction of a homogeneous point of n coordinates:
// (X' . D) / X_w, or 0 at infinity.
double positionAlong(int n, const double* point, const double* direction, int bits) {
    const double w = point[n - 1];
    // Tested before the division: a point at infinity has no finite position.
    if (toleranceSign(bits, w) == 0) return 0.0;
    return dotProduct(n - 1, point, 1, direction, 1) / w;
}

// begin 2, the two vertices with their attributes, end.
bool sendLinePiece(MKGraphicDevice* device, const double* p0, double attribute0, const double* p1,
                   double attribute1) {
    sendCommand(device, MK_GRAPHIC_BEGIN, MK_PRIMITIVE_LINE_PIECES, nullptr, nullptr);
    sendCommand(device, MK_GRAPHIC_VERTEX, 0, p0, &attribute0);
    sendCommand(device, MK_GRAPHIC_VERTEX, 0, p1, &attribute1);
    // Only the answer to the end command counts; those to begin and to the vertices are dropped.
    return sendCommand(device, MK_GRAPHIC_END, 0, nullptr, nullptr) != 0;
}

}  // namespace

void clipLine3(const Line3& line, const double* transform, CurveClipper& clipper, int bits) {
    double a[4], b[4];
    // The basis points are transformed, not the parameters, so the cuts found on the image are
    // cuts in the line's own charts.
    transformPoint(4, transform, line.a, a);
    transformPoint(4, transform, line.b, b);
    for (int axis = 0; axis < 3; ++axis) clipper.clipLinePiece(a, b, 3, axis, 0, 1, bits);
}

void clipLine2(const Line2& line, const double* transform, CurveClipper& clipper, int bits) {
    double a[3], b[3];
    transformPoint(3, transform, line.a, a);
    transformPoint(3, transform, line.b, b);
    for (int axis = 0; axis < 2; ++axis) clipper.clipLinePiece(a, b, 2, axis, 0, 1, bits);
    // The plane has no third axis, so this pin declares axis 2 inside and leaves the decision to
    // axes 0 and 1.
    clipper.addPin(0, 0.2, 2, CurveClipper::kInsideSlab);
}

bool discretizeLineInterval3(const Line3& line, int chart, double t0, double t1, MKGraphicDevice* device,
                             int bits) {
    // A device that doesn't want lines is no failure.
    if (!acceptsKind(device, MK_GRAPHIC_ACCEPT_LINES)) return true;
    double direction[3];
    // Copied because normalizeVector works in place and the line must keep its own direction.
    std::copy(line.d(), line.d() + 3, direction);
    normalizeVector(3, direction, 1, bits);
    double p0[4], p1[4];
    if (!line.pointFromParameter(chart, &t0, p0, bits)) return false;
    if (!line.pointFromParameter(chart, &t1, p1, bits)) return false;
    // The attributes are positions along the whole line, not lengths from the start of the piece.
    // On the x axis the point (6, 0, 0, 2) gets 3 or -3, depending on the direction, whichever
    // piece it ends, so neighbouring pieces agree at a shared finite end.
    return sendLinePiece(device, p0, positionAlong(4, p0, direction, bits), p1,
                         positionAlong(4, p1, direction, bits));
}

bool discretizeLineInterval2(const Line2& line, int chart, double t0, double t1, MKGraphicDevice* device,
                             int bits) {
    if (!acceptsKind(device, MK_GRAPHIC_ACCEPT_LINES)) return true;
    // The normal (a, b) turned by a quarter, which gives a unit direction after scaling.
    double direction[2] = {line.coefficients[1], -line.coefficients[0]};
    normalizeVector(2, direction, 1, bits);
    double p0[3], p1[3];
    if (!line.pointFromParameter(chart, &t0, p0, bits)) return false;
    if (!line.pointFromParameter(chart, &t1, p1, bits)) return false;
    return sendLinePiece(device, p0, positionAlong(3, p0, direction, bits), p1,
                         positionAlong(3, p1, direction, bits));
}

bool pickLine3(const Line3& line, MKPickRay* ray, double* weights, int bits) {
    const double* origin = ray->origin;
    const double* r = ray->direction;
    // N = r x (r x d): the plane through the origin with normal N holds the
    // ray and the common perpendicular of ray and line.
    double rd[3], n[3];
    crossProduct3(r, 1, line.d(), 1, rd, 1);
    crossProduct3(r, 1, rd, 1, n, 1);
    double plane[4] = {n[0], n[1], n[2], -dotProduct(3, n, 1, origin, 1)};
    // For a ray parallel to the line both cross products vanish, the plane is null and the pick
    // ends here.
    if (!normalizeVector(4, plane, 1, bits)) return false;
    // The meet of the line and the plane (n, delta): (delta d + m x n, -d.n).
    double x[4];
    double mn[3];
    crossProduct3(line.m(), 1, plane, 1, mn, 1);
    for (int i = 0; i < 3; ++i) x[i] = plane[3] * line.d()[i] + mn[i];
    x[3] = -dotProduct(3, line.d(), 1, plane, 1);
    if (!dehomogenize(4, x, 1, bits)) return false;
    // These weights solve plane . (w0 a + w1 b) = 0, since the two products cancel. They describe
    // the same point as x, without going back from x to the basis.
    double w[2] = {dotProduct(4, plane, 1, line.b, 1), -dotProduct(4, plane, 1, line.a, 1)};

    double v[3];
    for (int i = 0; i < 3; ++i) v[i] = x[i] - origin[i];
    // The depth is a true distance, and the rest below is perpendicular to the ray, only when r
    // has unit length.
    const double depth = dotProduct(3, v, 1, r, 1);
    double off[3];
    for (int i = 0; i < 3; ++i) off[i] = v[i] - depth * r[i];
    // The ray is written after the last test that can fail, so a false answer leaves it untouched.
    ray->depth = depth;
    ray->distance = vectorNorm(3, off, 1);
    weights[0] = w[0];
    weights[1] = w[1];
    return true;
}

bool pickLine2(const Line2& line, MKPickRay* ray, int* chart, double* t, int bits) {
    const double x = ray->origin[0];
    const double y = ray->origin[1];
    const double a = line.coefficients[0];
    const double b = line.coefficients[1];
    // The line through P perpendicular to the line.
    const double m[3] = {-b, a, b * x - a * y};
    // The same cancelling weights as in pickLine3. For the line y = 0 with coefficients (0, 1, 0)
    // and the origin (3, 4), m is (-1, 0, 3), the foot is (3, 0) and the distance 4.
    const double w[2] = {dotProduct(3, m, 1, line.b, 1), -dotProduct(3, m, 1, line.a, 1)};
    int footChart = 0;
    double footT = 0.0;
    if (!LinearSystems::lineChartFromWeights(w, &footChart, &footT, bits)) return false;
    double foot[3];
    // Going through the chart parameter means that the distance belongs to exactly the parameter
    // that is returned.
    if (!line.pointFromParameter(footChart, &footT, foot, bits)) return false;
    if (!dehomogenize(3, foot, 1, bits)) return false;
    ray->distance = std::hypot(foot[0] - x, foot[1] - y);
    *chart = footChart;
    *t = footT;
    return true;
}

// Lines must be caught before the last branch; a new curve type needs no change here as long as it
// has its own clip operation.
void fillClipper(const Curve& curve, const double* transform, CurveClipper& clipper, int bits) {
    if (auto* line = dynamic_cast<const Line3*>(&curve))
        clipLine3(*line, transform, clipper, bits);
    else if (auto* line = dynamic_cast<const Line2*>(&curve))
        clipLine2(*line, transform, clipper, bits);
    else
        curve.clip(transform, &clipper, bits);
}

bool discretizeCurveInterval(const Curve& curve, int chart, double t0, double t1, MKGraphicDevice* device,
                             int bits) {
    if (auto* line = dynamic_cast<const Line3*>(&curve))
        return discretizeLineInterval3(*line, chart, t0, t1, device, bits);
    if (auto* line = dynamic_cast<const Line2*>(&curve))
        return discretizeLineInterval2(*line, chart, t0, t1, device, bits);
    return curve.discretizeGraphic(chart, &t0, &t1, device, bits);
}

bool pickCurveParameter(const Curve& curve, MKPickRay* ray, int* chart, double* t, int bits) {
    if (auto* line = dynamic_cast<const Line3*>(&curve)) {
        double w[2];
        // The weights become a chart parameter only after a successful pick, because w is not set
        // otherwise.
        return pickLine3(*line, ray, w, bits) && LinearSystems::lineChartFromWeights(w, chart, t, bits);
    }
    if (auto* line = dynamic_cast<const Line2*>(&curve)) return pickLine2(*line, ray, chart, t, bits);
    return curve.pickParameter(ray, chart, t, bits);
}

}  // namespace mk
