/*
 * Computes distances, angles and subset measures in homogeneous coordinates, where a weight that
 * is zero under the tolerance means a point at infinity. The point distances construct a
 * perpendicular through the point, meet it with the line or plane, optionally move that foot into
 * a region through its parameter, and measure to the final foot. The subset measures send a
 * processor over the intervals of the subset and then ask it for the result. Results are mostly
 * built in locals, since normalisation works in place and the inputs must stay unchanged.
 */
#include "subsets/LinearMeasures.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "algebra/Vectors.h"
#include "linear/Constructions.h"
#include "reals/Tolerance.h"
#include "subsets/CurveProcessors.h"

namespace mk {

using LinearSystems::Line3;
using LinearSystems::Plane3;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kDegreesPerRadian = 57.29577951308232;

// Zero here means zero under the tolerance, not exactly 0.0, so a tiny weight already counts as a
// point at infinity.
bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// The angle between two directions of space: acos of the cosine, exactly 0
// or the straight angle at the ends.
bool angleBetweenDirections(const double* first, const double* second, bool degrees, double* angle,
                            int bits) {
    // Copies, because normalizeVector scales in place and the directions belong to the caller's
    // line, plane or points.
    double u[3], v[3];
    std::copy(first, first + 3, u);
    std::copy(second, second + 3, v);
    if (!normalizeVector(3, u, 1, bits) || !normalizeVector(3, v, 1, bits)) return false;
    const double c = dotProduct(3, u, 1, v, 1);
    // Rounding can push the cosine of two unit vectors slightly past 1 or below -1, where acos
    // yields NaN. The relative comparison catches those values, and nearly equal ones, before acos
    // is called.
    if (compareRelative(c, 1.0, bits) >= 0)
        *angle = 0.0;
    else if (compareRelative(c, -1.0, bits) <= 0)
        *angle = degrees ? 180.0 : kPi;
    else
        *angle = degrees ? std::acos(c) * kDegreesPerRadian : std::acos(c);
    return true;
}

// A basis point with a weight: the first of A and B that is finite, affine.
bool finiteBasisPoint(const Line3& line, double* point, int bits) {
    // A is preferred and B is the fallback. When both have zero weight the line lies at infinity
    // and there is no finite point to start from.
    const double* source = !isZero(bits, line.a[3]) ? line.a : !isZero(bits, line.b[3]) ? line.b : nullptr;
    if (source == nullptr) return false;
    std::copy(source, source + 4, point);
    return dehomogenize(4, point, 1, bits);
}

}  // namespace

bool distanceBetweenTwoPoints(int n, const double* p, const double* q, double* distance, int bits) {
    double v[3];
    // The difference has n - 1 components and v holds three, so n above 4 must be refused before
    // the call.
    if (n < 2 || n > 4 || !vectorBetweenHomogeneousPoints(n, p, q, v, bits)) return false;
    *distance = vectorNorm(n - 1, v, 1);
    return true;
}

bool distanceBetweenPointAndLine3(const double* point, const Line3& line, const CurveSubset* subset,
                                  double* foot, double* distance, int bits) {
    if (isZero(bits, point[3])) return false;
    // If both basis points are at infinity, so is every point of the line, and no finite foot
    // exists.
    if (isZero(bits, line.a[3]) && isZero(bits, line.b[3])) return false;
    // The foot is where the line pierces the plane through the point perpendicular to it, which
    // avoids any explicit projection formula.
    Plane3 perpendicular;
    if (!planePerpendicularToLineByPoint3(line, point, perpendicular, bits)) return false;
    double x[4];
    meetPoint3(line, perpendicular, x);
    if (!normalizeVector(4, x, 1, bits)) return false;
    // Stored before the subset is looked at, so a failure further down leaves the whole line's
    // foot with the caller.
    std::copy(x, x + 4, foot);
    if (subset != nullptr) {
        int chart = 0;
        double t = 0.0;
        // The subset works on curve parameters, so the foot is turned into a chart and parameter,
        // moved into the subset, and turned back into a point.
        if (!line.parameterFromPoint(foot, &chart, &t, bits)) return false;
        if (!subset->projectParameter(&chart, &t, line, bits, 3)) return false;
        if (!line.pointFromParameter(chart, &t, x, bits)) return false;
        std::copy(x, x + 4, foot);
    }
    // Measured to the final foot, so with a subset this is the distance to the subset and not to
    // the line.
    return distanceBetweenTwoPoints(4, point, foot, distance, bits);
}

bool distanceBetweenPointAndPlane3(const double* point, const Plane3& plane,
                                   const PlaneParameterProjection* projection, double* foot, double* distance,
                                   int bits) {
    if (isZero(bits, point[3])) return false;
    if (isZero(bits, plane.basis[0][3]) && isZero(bits, plane.basis[1][3]) && isZero(bits, plane.basis[2][3]))
        return false;
    // With weight 0 the normal is the point at infinity in that direction, and joining it to the
    // point gives the perpendicular line. For the plane z = 0 and the point (1, 2, 5) the foot is
    // (1, 2, 0) before scaling, and the distance is 5.
    double normal[4] = {plane.coefficients[0], plane.coefficients[1], plane.coefficients[2], 0.0};
    if (!normalizeVector(4, normal, 1, bits)) return false;
    Line3 perpendicular;
    if (!perpendicular.setByTwoPoints(normal, point, bits)) return false;
    double x[4];
    meetPoint3(perpendicular, plane, x);
    if (!normalizeVector(4, x, 1, bits)) return false;
    std::copy(x, x + 4, foot);
    if (projection != nullptr) {
        int chart = 0;
        double u = 0.0, v = 0.0;
        // Same round trip as for the line, with two parameters; the callback may change the chart
        // as well as u and v.
        if (!plane.parameterFromPoint(foot, &chart, &u, &v, bits)) return false;
        if (!(*projection)(&chart, &u, &v)) return false;
        if (!plane.pointFromParameter(chart, &u, &v, x, bits)) return false;
        std::copy(x, x + 4, foot);
    }
    return distanceBetweenTwoPoints(4, point, foot, distance, bits);
}

bool distanceBetweenTwoLines3(const Line3& first, const Line3& second, double* firstFoot, double* secondFoot,
                              double* distance, int bits) {
    double u1[3], u2[3];
    std::copy(first.d(), first.d() + 3, u1);
    std::copy(second.d(), second.d() + 3, u2);
    if (!normalizeVector(3, u1, 1, bits) || !normalizeVector(3, u2, 1, bits)) return false;
    double q1[4], q2[4];
    if (!finiteBasisPoint(first, q1, bits) || !finiteBasisPoint(second, q2, bits)) return false;
    const double c = dotProduct(3, u2, 1, u1, 1);
    // The squared sine of the angle between the lines. It is the divisor below, so lines that are
    // parallel under the tolerance must take the other branch.
    const double k = 1.0 - c * c;
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = q1[i] - q2[i];
    double s1 = 0.0, s2 = 0.0;
    if (!isZero(bits, k)) {
        double a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = u1[i] - c * u2[i];
            b[i] = u2[i] - c * u1[i];
        }
        // Each foot lies at a signed distance from its line's point. With q1 = (0, 0, 0), u1 = (1,
        // 0, 0), q2 = (2, 3, 1) and u2 = (0, 1, 0), c is 0 and k is 1, so s1 = 2 and s2 = -3. The
        // feet are (2, 0, 0) and (2, 0, 1), at distance 1.
        s1 = -dotProduct(3, w, 1, a, 1) / k;
        s2 = dotProduct(3, w, 1, b, 1) / k;
    } else {
        // Parallel lines: the first foot stays at the first line's point.
        s2 = dotProduct(3, w, 1, u1, 1);
        // The product was taken with the first direction; if the second runs the opposite way, its
        // parameter changes sign.
        if (c < 0.0) s2 = -s2;
    }
    double x1[4], x2[4], gap[3];
    for (int i = 0; i < 3; ++i) {
        x1[i] = q1[i] + s1 * u1[i];
        x2[i] = q2[i] + s2 * u2[i];
        gap[i] = x1[i] - x2[i];
    }
    x1[3] = x2[3] = 1.0;
    *distance = vectorNorm(3, gap, 1);
    // The results can be ignored: both weights are 1, so neither vector is zero. The gap was taken
    // before this scaling, while the coordinates were still affine.
    normalizeVector(4, x1, 1, bits);
    normalizeVector(4, x2, 1, bits);
    std::copy(x1, x1 + 4, firstFoot);
    std::copy(x2, x2 + 4, secondFoot);
    return true;
}

bool angleAtVertex3(const double* vertex, const double* p, const double* q, bool degrees, double* angle,
                    int bits) {
    double toP[3], toQ[3];
    if (!vectorBetweenHomogeneousPoints(4, vertex, p, toP, bits)) return false;
    if (!vectorBetweenHomogeneousPoints(4, vertex, q, toQ, bits)) return false;
    return angleBetweenDirections(toP, toQ, degrees, angle, bits);
}

bool angleOfLineAndPlane3(const Line3& line, const Plane3& plane, bool degrees, double* angle, int bits) {
    // The plane's first three coefficients are its normal, and the wanted angle is the deviation
    // from the right angle with it. A line at 120 degrees to the normal gives 30, and so does the
    // reversed line at 60.
    double between = 0.0;
    if (!angleBetweenDirections(line.d(), plane.coefficients, degrees, &between, bits)) return false;
    *angle = std::fabs(between - (degrees ? 90.0 : kHalfPi));
    return true;
}

bool lengthOfSubline(const Curve& curve, const CurveSubset& subset, int dimension, double* length, int bits) {
    LengthProcessor processor(curve, bits, dimension);
    subset.forEachInterval(processor);
    // The intervals have all been handed over by now, so one unbounded interval is enough to
    // refuse a total.
    if (processor.infinite()) return false;
    *length = processor.length();
    return true;
}

bool isobarycenterOfSubline(const Curve& curve, const CurveSubset& subset, int dimension, double* point,
                            int bits) {
    BarycenterProcessor processor(curve, bits, dimension);
    subset.forEachInterval(processor);
    double x[4];
    if (!processor.result(x)) return false;
    // The weight follows the affine coordinates, so dimension 3 fills all of x; a larger dimension
    // would not fit.
    const int n = dimension + 1;
    if (!normalizeVector(n, x, 1, bits)) return false;
    std::copy(x, x + n, point);
    return true;
}

bool endpointsOfSubline(const Curve& curve, const CurveSubset& subset, int size, double* first,
                        double* second, int bits) {
    EndpointsProcessor processor(curve, bits, size);
    subset.forEachInterval(processor);
    double p[4], q[4];
    if (!processor.endpoints(p, q)) return false;
    // Both ends are scaled before either is copied out, so a failure leaves both outputs
    // untouched.
    if (!normalizeVector(size, p, 1, bits) || !normalizeVector(size, q, 1, bits)) return false;
    std::copy(p, p + size, first);
    std::copy(q, q + size, second);
    return true;
}

bool originOfSubline(const Curve& curve, const CurveSubset& subset, int size, double* point, int bits) {
    double p[4], q[4];
    if (!endpointsOfSubline(curve, subset, size, p, q, bits)) return false;
    // Written before the ray test, so the caller sees the first end even when the answer is false.
    std::copy(p, p + size, point);
    const bool pFinite = !isZero(bits, p[size - 1]);
    const bool qFinite = !isZero(bits, q[size - 1]);
    // A ray has exactly one finite end. Two finite ends belong to a bounded segment and two
    // infinite ones to a subset open both ways; neither has an origin.
    if (pFinite == qFinite) return false;
    double* origin = pFinite ? p : q;
    // Dividing by the weight first settles the sign: (-2, 0, 0, -1) becomes (2, 0, 0, 1) and is
    // then scaled to unit length.
    if (!dehomogenize(size, origin, 1, bits) || !normalizeVector(size, origin, 1, bits)) return false;
    std::copy(origin, origin + size, point);
    return true;
}

}  // namespace mk
