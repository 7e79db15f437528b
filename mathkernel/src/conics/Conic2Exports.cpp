// Exported functions of plane conics: values, the point test, picking,
// clipping and drawing of conic subsets, points of conic parameters and the
// common points with a line.
#include <ovxmk/MKConics.h>

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/Conic2.h"
#include "conics/PickRays.h"
#include "conics/QuadraticSolver.h"
#include "linear/ExportSupport.h"
#include "linear/Frame.h"
#include "linear/Line2.h"
#include "linear/Parameters.h"
#include "linear/Points.h"
#include "reals/Tolerance.h"
#include "subsets/CurveSubset.h"
#include "subsets/LineCurveOperations.h"
#include "subsets/PlanePicking.h"
#include "transformations/ProjectiveTransformation2.h"

using namespace mk;
using mk::LinearSystems::Line2;
using mk::LinearSystems::Point2;
using mk::ProjectiveTransformations::ProjectiveTransformation2;
using mk::QuadraticSystems::Conic2;

namespace {

constexpr int kBits = kExportBits;

// A common point of a line and a conic as a root (lambda : mu) of the
// quadratic on the line's basis: its line chart and parameter (chart 0
// unless |lambda| < |mu|) and the point.
bool rootPoint(const Line2& line, const double* root, int* chart, double* t, double* point, int bits) {
    double lambda = root[0], mu = root[1];
    // A root component within tolerance of zero becomes exactly zero, so a common point at the
    // basis point A gets t = 0 and not a rounding remainder.
    if (toleranceSign(bits, lambda) == 0) lambda = 0.0;
    if (toleranceSign(bits, mu) == 0) mu = 0.0;
    // Dividing by the larger component keeps |t| at most 1: the root (2 : 1) gives chart 0 with t
    // = 0.5, and (1 : 2) gives chart 1 with t = -0.5. A tie such as (1 : -1) goes to chart 0.
    if (std::fabs(lambda) < std::fabs(mu)) {
        *chart = 1;
        *t = -lambda / mu;
    } else {
        *chart = 0;
        *t = mu / lambda;
    }
    // If both components were snapped to zero, t is 0 / 0 and the finite test rejects it before
    // the line is asked for a point.
    return std::isfinite(*t) && line.pointFromParameter(*chart, t, point, bits);
}

// The common points of a line and a proper conic in increasing (chart, t)
// along the line: 2, 1 or 0, or -1 when a step fails.
int intersectLine(const Conic2& conic, const Line2& line, double* first, double* second, int bits) {
    // Line pairs, double lines and unset conics answer -1, which a caller must keep apart from 0,
    // a proper conic that the line misses.
    if (conic.kind != 0) return -1;
    double ma[3], mb[3];
    multiplySymmetricMatrixVector(3, conic.matrix, 3, line.a, 1, ma, 1);
    multiplySymmetricMatrixVector(3, conic.matrix, 3, line.b, 1, mb, 1);
    // With X = lambda A + mu B, X^T M X is alpha lambda^2 + 2 beta lambda mu + gamma mu^2, so beta
    // is half the middle coefficient. For M = diag(1, 1, -1), A = (0, 0, 1) and B = (1, 0, 0) the
    // three are -1, 0, 1 and the roots (1 : 1) and (1 : -1).
    const double alpha = dotProduct(3, line.a, 1, ma, 1);
    const double beta = dotProduct(3, line.a, 1, mb, 1);
    const double gamma = dotProduct(3, line.b, 1, mb, 1);
    double roots[2][2];
    const int count = solveHomogeneousQuadratic(alpha, beta, gamma, roots[0], roots[1], bits);
    if (count <= 0) return count < 0 ? -1 : 0;
    int charts[2] = {0, 0};
    double ts[2] = {0.0, 0.0};
    double found[2][3];
    for (int r = 0; r < count; ++r)
        if (!rootPoint(line, roots[r], &charts[r], &ts[r], found[r], bits)) return -1;
    // The parameters t = 1 and t = -1 in chart 0 lead to a swap. Charts and parameters are not
    // read again, so just the points change places.
    if (count == 2 &&
        (charts[1] < charts[0] || (charts[1] == charts[0] && compareAbsolute(ts[1], bits, ts[0]) < 0)))
        std::swap(found[0], found[1]);
    std::copy(found[0], found[0] + 3, first);
    // With one root, second keeps what the caller had in it.
    if (count == 2) std::copy(found[1], found[1] + 3, second);
    return count;
}

}  // namespace

MK_API sMKConic2* MKCreateConic2() {
    return created<sMKConic2, Conic2>();
}
MK_API int MKDestroyConic2(sMKConic2* conic) {
    return destroyValue<Conic2>(conic);
}
MK_API int MKCopyConic2(sMKConic2* source, sMKConic2* destination) {
    return copyValue<Conic2>(source, destination);
}

MK_API int MKIsPointOnConic2(sMKPoint2* point, sMKConic2* conic) {
    return guarded([&] {
        const Point2& p = checked<Point2>(point);
        const Conic2& c = checked<Conic2>(conic);
        if (!allFinite(3, p.coords)) return 0;
        return c.containsPoint(p.coords, kBits) ? 1 : 0;
    });
}

MK_API int MKPickPointOnConic2(sMKConic2* conic, MKPickRay* ray, sMKConicParameter2* parameter) {
    return guarded([&] {
        const Conic2& c = checked<Conic2>(conic);
        MKPickRay& r = checkedRay(ray);
        CurveParameter& p = checked<CurveParameter>(parameter);
        if (!isFiniteRay(r)) return 0;
        int chart = 0;
        double t = 0.0;
        // r refers to the caller's ray, which the pick may change; chart and t are locals, so the
        // parameter handle keeps its old value on a miss.
        if (!c.pickParameter(&r, &chart, &t, kBits)) return 0;
        p.chart = chart;
        p.t = t;
        return 1;
    });
}

MK_API int MKClipConicSubset2(sMKConicSubset2* subset, sMKConic2* conic, sMKTransfo2* transfo) {
    return guarded([&] {
        CurveSubset& s = checked<CurveSubset>(subset);
        const Conic2& c = checked<Conic2>(conic);
        const ProjectiveTransformation2& t = checked<ProjectiveTransformation2>(transfo);
        // The subset is clipped in place. Success is answered by 0 here, unlike the functions that
        // answer 1 for a result.
        s.clip(c, t.matrix, kBits);
        return 0;
    });
}

MK_API int MKDiscretizeGraphicConic2(sMKConicSubset2* subset, sMKConic2* conic, MKGraphicDevice* device) {
    // The device does not pass through checked, so its null test stands on its own before the
    // guarded part.
    if (device == nullptr) return -1;
    return guarded([&] {
        const CurveSubset& s = checked<CurveSubset>(subset);
        const Conic2& c = checked<Conic2>(conic);
        s.discretizeGraphic(c, device, kBits);
        return 0;
    });
}

MK_API int MKGetPointFromConicParameter2(sMKConicParameter2* parameter, sMKConic2* conic, sMKPoint2* result) {
    return guarded([&] {
        const CurveParameter& p = checked<CurveParameter>(parameter);
        const Conic2& c = checked<Conic2>(conic);
        Point2& point = checked<Point2>(result);
        double x[3];
        // The order of the tests matters: x is uninitialized until pointFromParameter has
        // succeeded.
        if (!std::isfinite(p.t) || !c.pointFromParameter(p.chart, &p.t, x, kBits) || !allFinite(3, x))
            return 0;
        point.assign(x);
        return 1;
    });
}

MK_API int MKGetPointsByLineAndConic2(sMKLine2* line, sMKConic2* conic, sMKPoint2* first, sMKPoint2* second) {
    return guarded([&] {
        const Line2& l = checked<Line2>(line);
        const Conic2& c = checked<Conic2>(conic);
        Point2& p = checked<Point2>(first);
        Point2& q = checked<Point2>(second);
        // intersectLine works on the basis points a and b, so these must be finite as well as the
        // coefficients.
        if (!allFinite(3, l.coefficients) || !allFinite(3, l.a) || !allFinite(3, l.b)) return -1;
        double x[3] = {}, y[3] = {};
        const int count = intersectLine(c, l, x, y, kBits);
        // Both points are tested before either is assigned: if the second is not finite, the first
        // handle also keeps its old value.
        if (count < 0 || (count >= 1 && !allFinite(3, x)) || (count == 2 && !allFinite(3, y))) return -1;
        if (count >= 1) p.assign(x);
        if (count == 2) q.assign(y);
        return count;
    });
}
