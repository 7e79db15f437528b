// The surface operations of quadrics: charts, the parameter of a point,
// picking along a ray with the outline fallbacks, and drawing.
#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/ConicRenderers.h"
#include "conics/QuadraticSolver.h"
#include "linear/Atlases.h"
#include "linear/Constructions.h"
#include "quadrics/Quadric3.h"
#include "reals/Tolerance.h"
#include "subsets/GraphicCommands.h"
#include "subsets/LineCurveOperations.h"

namespace mk {
namespace QuadraticSystems {

using LinearSystems::Line3;
using LinearSystems::Plane3;

namespace {

// Requested from update() after the basis points a and b of a line have been written directly.
constexpr int kLineFromBasis =
    LinearSystems::kEquationFromBasis | LinearSystems::kPointToWeights | LinearSystems::kRepresentationMaps;
// Apex coordinates beyond this draw a cone as a cylinder.
constexpr double kConeApexLimit = 40.0;
constexpr double kLargeSphereRadius = 6.0;

bool isZero(int bits, double x) {
    return toleranceSign(bits, x) == 0;
}

// The values (o, t, p) of a cone chart (6 to 13).
void coneChartValues(int chart, double u, double v, double* o, double* t, double* p) {
    // Charts 6 to 9 and 10 to 13 use the same four patches. The triple matters only up to scale:
    // the first two patches fix p at 1 or -1 and let o and t run from 0 to 2, the others fix o or
    // t at 2. Chart 7 with u = 0, v = 1 gives (1, 2, -1).
    switch ((chart - 6) % 4) {
        case 0:
            *o = u + 1.0, *t = v + 1.0, *p = 1.0;
            break;
        case 1:
            *o = u + 1.0, *t = v + 1.0, *p = -1.0;
            break;
        case 2:
            *o = 2.0, *t = v + 1.0, *p = u;
            break;
        default:
            *o = u + 1.0, *t = 2.0, *p = v;
            break;
    }
}

// Rounding can push a parameter just past 1, and pointFromParameter rejects such values outright.
// A NaN passes through unchanged, so callers must test for it first.
double clampUnit(double x) {
    return std::fabs(x) >= 1.0 ? (x > 0.0 ? 1.0 : -1.0) : x;
}

// (X - O) . D and |(X - O) x D| of an affine point.
void depthAndDistance(const MKPickRay* ray, const double* x, double* depth, double* distance) {
    // Both results are scaled by the length of the ray's direction. For X - O = (3,0,4) and D =
    // (0,0,2) the depth is 8 and the distance 6, twice the true lengths. Comparisons along one ray
    // are unaffected.
    double v[3], off[3];
    for (int i = 0; i < 3; ++i) v[i] = x[i] - ray->origin[i];
    crossProduct3(v, 1, ray->direction, 1, off, 1);
    *depth = dotProduct(3, v, 1, ray->direction, 1);
    *distance = vectorNorm(3, off, 1);
}

// On the far nappe of a cone with finite apex: beyond the apex seen from
// the base plane g.
bool onFarNappe(const double* x, const double* g, double h) {
    // compareMagnitudes is positive when its second argument is the larger one, the reverse of
    // compareMagnitudesAbsolute. With h = 4, a plane value of 5 is beyond the apex, while 3 lies
    // between base and apex and -1 on the other side of the base.
    const double xg = dotProduct(4, x, 1, g, 1);
    return sign(xg) == sign(h) && compareMagnitudes(h, xg) > 0;
}

}  // namespace

// Blends three homogeneous points with the chart's weights and normalizes the sum. `point` is
// written only on success.
bool pointFromPlaneChart(double u, double v, int chart, const double* p0, const double* p1, const double* p2,
                         double* point, int bits) {
    double w[3];
    if (!LinearSystems::planeWeightsFromChart(chart, u, v, w)) return false;
    double x[4];
    for (int i = 0; i < 4; ++i) x[i] = w[0] * p0[i] + w[1] * p1[i] + w[2] * p2[i];
    if (!normalizeVector(4, x, 1, bits)) return false;
    std::copy(x, x + 4, point);
    return true;
}

// Leaves the vector alone and answers false for radii below the limit and for NaN. Otherwise only
// the fourth entry is set, in two steps: radius 7 at distance 5 reaches 12 and gives 12, at
// distance 6 it reaches 13 and gives 20.
bool largeSphereExtent(double r, const double* centre, double* vector) {
    if (!(r >= kLargeSphereRadius)) return false;
    const double reach = r + std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] + centre[2] * centre[2]);
    vector[0] = vector[1] = vector[2] = 0.0;
    vector[3] = reach > 12.0 ? 20.0 : 12.0;
    return true;
}

const SurfaceTopology* Quadric3::topology() const {
    return quadricTopology();
}

// Builds a point in frame coordinates, maps it through the frame and returns it as a normalized
// homogeneous vector. The charts are split by kind: 0 to 5 for kind 0, 6 to 13 for kind 2, 14 to
// 19 for kind 4 and from 20 for kind 5. Other pairings fail, and `point` is written only on
// success.
bool Quadric3::pointFromParameter(int chart, const double* u, const double* v, double* point,
                                  int bits) const {
    if (!isValidChart(chart) || u == nullptr || v == nullptr || point == nullptr) return false;
    if (std::fabs(*u) > 1.0 || std::fabs(*v) > 1.0) return false;
    double x[4];
    if (kind == 0 && chart <= 5) {
        // The six charts are the faces of a cube projected from the centre. The fourth coordinate
        // is the length of the other three, and its sign picks the face: for u = v = 0, chart 0
        // gives (1,0,0) and chart 1 gives (-1,0,0).
        const double s = std::sqrt(*u * *u + *v * *v + 1.0);
        const double w = chart % 2 == 0 ? s : -s;
        switch (chart / 2) {
            case 0:
                x[0] = 1.0, x[1] = *u, x[2] = *v;
                break;
            case 1:
                x[0] = *v, x[1] = 1.0, x[2] = *u;
                break;
            default:
                x[0] = *u, x[1] = *v, x[2] = 1.0;
                break;
        }
        x[3] = w;
    } else if (kind == 2 && chart >= 6 && chart <= 13) {
        double o, t, p;
        coneChartValues(chart, *u, *v, &o, &t, &p);
        const double a = coefficients[0], b = coefficients[1], c = coefficients[2];
        // At o = t = 0 the products below all vanish and leave no point, so the apex is taken
        // straight from the frame.
        if (o == 0.0 && t == 0.0) {
            std::copy(column(3), column(3) + 4, x);
            if (!normalizeVector(4, x, 1, bits)) return false;
            std::copy(x, x + 4, point);
            return true;
        }
        // In both groups o and t choose the generator and p moves along it through x[3]. The
        // points satisfy a*x0*x1 + b*x0*x2 + c*x1*x2 = 0, so a change to any sign here must keep
        // that sum at zero, and parameterOfPoint must be changed to match.
        if (chart <= 9) {
            x[0] = c * (o + t) * o, x[1] = b * (o + t) * t, x[2] = -a * o * t, x[3] = (o + t) * p;
        } else {
            x[0] = c * o * (o - t), x[1] = -b * t * (o - t), x[2] = a * o * t, x[3] = (o + t) * p;
        }
    } else if (kind == 4 && chart >= 14 && chart <= 16) {
        // The frame columns are already points in the outer coordinates, so these branches return
        // without the frame multiplication below. The two planes of kind 4 share columns 0 and 1.
        return pointFromPlaneChart(*u, *v, chart - 14, column(0), column(1), column(2), point, bits);
    } else if (kind == 4 && chart >= 17 && chart <= 19) {
        return pointFromPlaneChart(*u, *v, chart - 17, column(0), column(1), column(3), point, bits);
    } else if (kind == 5 && chart >= 20) {
        return pointFromPlaneChart(*u, *v, chart - 20, column(0), column(1), column(2), point, bits);
    } else {
        return false;
    }
    double y[4];
    multiplyMatrixVector('N', 1, 1, 4, 4, frame, 4, x, y);
    if (!normalizeVector(4, y, 1, bits)) return false;
    std::copy(y, y + 4, point);
    return true;
}

bool Quadric3::pointAndPlaneCoordinates(int chart, const double* u, const double* v, double* point,
                                        double* planar, int bits) const {
    pointFromParameter(chart, u, v, point, bits);
    planar[0] = *u;
    planar[1] = *v;
    planar[2] = 1.0;
    return true;
}

// Undoes pointFromParameter for kinds 0 and 2 and answers false for the others. The outputs are
// written only when a chart has been found.
bool Quadric3::parameterOfPoint(const double* point, int* chart, double* u, double* v, int bits) const {
    double x[4];
    normalCoordinates(point, x);
    if (!normalizeVector(4, x, 1, bits)) return false;
    if (kind == 0) {
        for (int face = 0; face < 3; ++face) {
            const int sx = toleranceSign(bits, x[face]);
            const int sw = toleranceSign(bits, x[3]);
            // The sign of the affine coordinate, so that a homogeneous vector and its negative
            // land on the same face.
            const int s = sw == 0 ? sx : sx * sw;
            // A line from the centre parallel to this face's plane meets it
            // at infinity: try the next face.
            if (s == 0) continue;
            // Projects from the centre onto the face, so a point slightly off the sphere still
            // gets a parameter. Direction (-2,1,0) is scaled to (-1,0.5,0) and then negated, which
            // gives chart 1 with u = -0.5 and v = 0.
            double y[4] = {x[0], x[1], x[2], s * x[face]};
            if (!normalizeVector(4, y, 1, bits) || !dehomogenize(4, y, 1, bits)) continue;
            // The cyclic order matches the way pointFromParameter places u and v: on face 1, u is
            // the third coordinate and v the first.
            const int e = (face + 1) % 3, d = (face + 2) % 3;
            if (compareMagnitudesAbsolute(y[e], bits, 1.0) > 0 ||
                compareMagnitudesAbsolute(y[d], bits, 1.0) > 0)
                continue;
            if (s < 0) negateVector(3, y, 1);
            *chart = 2 * face + (s < 0 ? 1 : 0);
            *u = clampUnit(y[e]);
            *v = clampUnit(y[d]);
            return true;
        }
        // Reached by the centre itself, which has no direction to project.
        return false;
    }
    if (kind != 2) return false;
    const double a = coefficients[0], b = coefficients[1], c = coefficients[2];
    // For charts 6 to 9 these products carry one common factor, so pa : pb : pp equals o : t : p
    // and the parameters follow from ratios.
    double pa = x[0] * b, pb = x[1] * c, pp = c * b * x[3];
    // On this generator o equals t in the crossed charts, pa and pb both vanish and the ratios are
    // lost; kappa = p / o is recovered from the other two coordinates. A kappa of 0.25 gives chart
    // 12 with u = 0.5, and 0.8 gives chart 10 with u = v = 0.25.
    if (isZero(bits, pa) && isZero(bits, pb) && !isZero(bits, x[2])) {
        // The generator through F2: kappa = a w' / (2 z').
        const double kappa = a * x[3] / (2.0 * x[2]);
        if (compareMagnitudesAbsolute(kappa, bits, 0.5) <= 0) {
            *chart = 12;
            *u = clampUnit(2.0 * kappa);
            *v = 1.0;
        } else {
            *chart = kappa > 0.0 ? 10 : 11;
            *u = *v = clampUnit(1.0 / std::fabs(kappa) - 1.0);
        }
        return true;
    }
    bool crossed = false;
    // Opposite signs belong to charts 10 to 13. The products turn pa : pb : pp back into o : t :
    // p, so both groups share the selection below and differ only by the 4 added to the chart.
    if (sign(pa) * sign(pb) < 0) {
        const double na = pa * (pa - pb), nb = -pb * (pa - pb), np = pp * (pa + pb);
        pa = na, pb = nb, pp = np;
        crossed = true;
    }
    int found = 0;
    double fu = 0.0, fv = 0.0;
    // Charts 6 and 7 reach only as far as o and t being twice p in size. Beyond that the larger of
    // pa and pb becomes the divisor: 4 : 1 : 1 gives chart 8 with u = 0.5 and v = -0.5, while 1 :
    // 1 : 1 stays in chart 6 at u = v = 0.
    if (compareMagnitudes(pa, 2.0 * pp) < 0 || compareMagnitudes(pb, 2.0 * pp) < 0) {
        if (compareMagnitudes(pa, pb) > 0) {
            found = 9, fu = 2.0 * pa / pb - 1.0, fv = 2.0 * pp / pb;
        } else {
            found = 8, fu = 2.0 * pp / pa, fv = 2.0 * pb / pa - 1.0;
        }
    } else if (sign(pp) * sign(pa) < 0) {
        found = 7, fu = -pa / pp - 1.0, fv = -pb / pp - 1.0;
    } else {
        // The apex also ends here: with pa and pb exactly zero it becomes u = v = -1, the corner
        // that pointFromParameter maps back to the apex.
        found = 6, fu = pa / pp - 1.0, fv = pb / pp - 1.0;
    }
    // Must precede the clamping, which would turn an infinite ratio into a plausible 1.
    if (!std::isfinite(fu) || !std::isfinite(fv)) return false;
    *chart = found + (crossed ? 4 : 0);
    *u = clampUnit(fu);
    *v = clampUnit(fv);
    return true;
}

// Used by pickCandidate when the ray hits nothing. It finds the two generators whose tangent
// planes contain the ray's direction, takes the point of each that is picked by the ray, and keeps
// the one closer to the ray.
bool Quadric3::coneOutline(const Conic3& base, const double* g, MKPickRay* ray, double* candidate,
                           double* depth, double* distance, int bits) const {
    double vectors[12];
    if (!base.controlVectors(vectors, bits)) return false;
    double apex[4];
    copyVector(4, column(3), 1, apex, 1);
    const bool finiteApex = dehomogenize(4, apex, 1, bits);
    const double h = dotProduct(4, apex, 1, g, 1);
    double d[4] = {ray->direction[0], ray->direction[1], ray->direction[2], 0.0};
    if (!normalizeVector(4, d, 1, bits)) return false;
    double dq[4];
    // The polar plane of the ray's direction. The points where it meets the base conic are the
    // feet of the outline generators.
    multiplySymmetricMatrixVector(4, matrix, 4, d, 1, dq, 1);
    // The end points of the base arc are at offsets 0 and 4 and the middle control vector at 8,
    // hence the order x0, x1, x2.
    const double* x0 = vectors;
    const double* x1 = vectors + 4;
    const double* x2 = vectors + 8;
    double roots[2][2];
    // Putting p(s) = x0 + 2s x2 + s^2 x1 into the polar plane gives a quadratic whose middle
    // coefficient is passed without its factor 2. Anything but two roots means there is no pair of
    // outline generators.
    if (solveHomogeneousQuadratic(dotProduct(4, dq, 1, x1, 1), dotProduct(4, dq, 1, x2, 1),
                                  dotProduct(4, dq, 1, x0, 1), roots[0], roots[1], bits) != 2)
        return false;
    bool found = false;
    for (int r = 0; r < 2; ++r) {
        if (isZero(bits, roots[r][1])) return false;
        const double s = roots[r][0] / roots[r][1];
        double p[4];
        for (int i = 0; i < 4; ++i) p[i] = x0[i] + 2.0 * s * x2[i] + s * s * x1[i];
        if (!normalizeVector(4, p, 1, bits)) return false;
        Line3 generator;
        std::copy(column(3), column(3) + 4, generator.a);
        std::copy(p, p + 4, generator.b);
        if (!generator.update(kLineFromBasis, bits)) return false;
        double w[2];
        if (!pickLine3(generator, ray, w, bits)) return false;
        double x[4];
        for (int i = 0; i < 4; ++i) x[i] = w[0] * generator.a[i] + w[1] * generator.b[i];
        if (!normalizeVector(4, x, 1, bits)) return false;
        if (!dehomogenize(4, x, 1, bits)) continue;
        if (finiteApex && onFarNappe(x, g, h)) continue;
        double tau = 0.0, off = 0.0;
        depthAndDistance(ray, x, &tau, &off);
        // On equal distances the first generator stays, because only a strictly smaller distance
        // replaces it.
        if (found && !(off < *distance)) continue;
        found = true;
        std::copy(x, x + 4, candidate);
        *depth = tau;
        *distance = off;
    }
    return found;
}

// Prefers a true intersection: the nearest one in front of the origin, with distance 0. Only when
// none qualifies do kinds 0 and 2 fall back to their outline, which reports how far it lies from
// the ray. The candidate is returned in affine form.
bool Quadric3::pickCandidate(MKPickRay* ray, double* candidate, double* depth, double* distance,
                             int bits) const {
    Line3 line;
    double o[4] = {ray->origin[0], ray->origin[1], ray->origin[2], 1.0};
    double d[4] = {ray->direction[0], ray->direction[1], ray->direction[2], 0.0};
    if (!normalizeVector(4, o, 1, bits) || !normalizeVector(4, d, 1, bits)) return false;
    std::copy(o, o + 4, line.a);
    std::copy(d, d + 4, line.b);
    if (!line.update(kLineFromBasis, bits)) return false;
    double g[4] = {};
    double h = 0.0;
    bool finiteApex = false;
    Conic3 base;
    if (kind == 2) {
        Plane3 plane;
        if (!baseConic(base, bits) || !base.plane(plane, bits)) return false;
        std::copy(plane.coefficients, plane.coefficients + 4, g);
        double apex[4];
        copyVector(4, column(3), 1, apex, 1);
        finiteApex = dehomogenize(4, apex, 1, bits);
        // The apex's value in the base plane's equation is the reference for onFarNappe. Zero
        // means that the apex, or a cylinder's direction, lies in the base plane, and there is no
        // usable surface.
        h = dotProduct(4, apex, 1, g, 1);
        if (isZero(bits, h)) return false;
    }
    double points[2][4];
    const int count = intersectLine(line, points[0], points[1], bits);
    if (count < 0) return false;
    bool found = false;
    for (int i = 0; i < count; ++i) {
        double x[4];
        std::copy(points[i], points[i] + 4, x);
        if (!dehomogenize(4, x, 1, bits)) continue;
        double tau = 0.0, off = 0.0;
        depthAndDistance(ray, x, &tau, &off);
        // The tolerance lets an origin lying on the surface count as a hit at depth zero.
        if (toleranceSign(bits, tau) < 0) continue;
        if (kind == 2 && finiteApex && onFarNappe(x, g, h)) continue;
        // Keeps the smaller depth whatever order the intersections come in: depths 5 and 2 end
        // with 2, and so do 2 and 5.
        if (found && compareMagnitudes(*depth, tau) >= 0) continue;
        found = true;
        std::copy(x, x + 4, candidate);
        *depth = tau;
        *distance = 0.0;
    }
    if (found) return true;
    if (kind == 0) {
        // The silhouette: the great circle perpendicular to the ray.
        Line3 perpendicular;
        Plane3 sigma;
        Conic3 circle;
        // The perpendicular directions joined with the centre give the plane facing the ray. It
        // cuts out a full great circle, on which the conic's own picking then chooses the point.
        if (!polarLineAtInfinity3(line, perpendicular, bits)) return false;
        if (!sigma.setByLineAndPoint(perpendicular, column(3), bits)) return false;
        if (!planeSection(sigma, circle, bits)) return false;
        int chart = 0;
        double t = 0.0;
        if (!circle.pickParameter(ray, &chart, &t, bits)) return false;
        double x[4];
        if (!circle.pointFromParameter(chart, &t, x, bits) || !dehomogenize(4, x, 1, bits)) return false;
        std::copy(x, x + 4, candidate);
        depthAndDistance(ray, x, depth, distance);
        return true;
    }
    if (kind == 2) return coneOutline(base, g, ray, candidate, depth, distance, bits);
    return false;
}

// The depth in the ray is both a limit and a result. Picking several surfaces with one record
// therefore keeps the nearest, and an equal depth does not replace the earlier hit.
bool Quadric3::pickParameter(MKPickRay* ray, int* chart, double* u, double* v, int bits) const {
    if (ray == nullptr || ray->origin == nullptr || ray->direction == nullptr) return false;
    // The helpers receive the record as writable, so it is saved here and restored before the
    // decision. Only depth and distance are then updated.
    const MKPickRay entry = *ray;
    double candidate[4], depth = 0.0, distance = 0.0;
    int c = 0;
    double cu = 0.0, cv = 0.0;
    // A hit counts only in front of the depth held on entry; any failure
    // leaves the record as it came.
    const bool accepted = pickCandidate(ray, candidate, &depth, &distance, bits) &&
                          normalizeVector(4, candidate, 1, bits) && depth < entry.depth &&
                          parameterOfPoint(candidate, &c, &cu, &cv, bits);
    *ray = entry;
    if (!accepted) return false;
    ray->depth = depth;
    ray->distance = distance;
    *chart = c;
    *u = cu;
    *v = cv;
    return true;
}

// Ignores the triangle's shape and has the whole quadric drawn. Only chart 0 with non-positive
// second coordinates in uv0 and uv1 triggers this; other calls send nothing and answer false.
bool Quadric3::discretizeTriangle(int chart, const double* uv0, const double* uv1, const double* uv2,
                                  MKGraphicDevice* device, int edgeFlags, int bits) const {
    if (chart != 0 || uv0 == nullptr || uv1 == nullptr || device == nullptr) return false;
    if (uv0[1] > 0.0 || uv1[1] > 0.0) return false;
    return draw(device, bits);
}

bool Quadric3::draw(MKGraphicDevice* device, int bits) const {
    if (kind == 0) {
        double c[4];
        copyVector(4, column(3), 1, c, 1);
        if (!dehomogenize(4, c, 1, bits)) return false;
        const double r = coefficients[0];
        // The fourth value of this vertex is the radius, not a homogeneous weight, so the centre
        // must already be affine.
        const double centre[4] = {c[0], c[1], c[2], r};
        double extent[4] = {0.0, 0.0, 0.0, 0.0};
        // The answer can be ignored because `extent` starts at zero and a small sphere leaves it
        // so. The device thus receives two vertices in either case.
        largeSphereExtent(r, c, extent);
        const double attributes[2] = {0.0, 0.0};
        sendCommand(device, MK_GRAPHIC_BEGIN, kPrimitiveSphere);
        sendCommand(device, MK_GRAPHIC_VERTEX, 0, centre, attributes);
        sendCommand(device, MK_GRAPHIC_VERTEX, 0, extent, attributes);
        return sendCommand(device, MK_GRAPHIC_END, 0) != 0;
    }
    if (kind == 2) return drawCone(device, bits);
    return false;
}

bool Quadric3::drawCone(MKGraphicDevice* device, int bits) const {
    const bool surfaces = acceptsKind(device, MK_GRAPHIC_ACCEPT_TRIANGLES);
    const bool curves = acceptsKind(device, MK_GRAPHIC_ACCEPT_LINES);
    if (!surfaces && !curves) return false;
    Plane3 first, second;
    if (!first.setCoordinates(plane1, bits) || !second.setCoordinates(plane2, bits)) return false;
    Conic3 rims[2];
    // A section that cannot be formed only drops its rim; the later branches consult these flags
    // before touching a rim.
    const bool has[2] = {planeSection(first, rims[0], bits), planeSection(second, rims[1], bits)};
    Conic3 base;
    if (!baseConic(base, bits)) return false;
    // Only closed bases are drawn, as the subdivision runs over both charts of a rim in full.
    const int affine = base.affineKind(bits);
    if (affine != kEllipse && affine != kCircle) return false;
    double apex[4];
    copyVector(4, column(3), 1, apex, 1);
    const bool finiteApex = dehomogenize(4, apex, 1, bits);
    bool cone = finiteApex;
    for (int i = 0; i < 3 && cone; ++i) cone = compareMagnitudesAbsolute(apex[i], bits, kConeApexLimit) <= 0;
    // Each group is sent whole by its processor's flush.
    auto subdivide = [&](const ConicChartRecord& record, ConicRendererBase& processor) {
        // The scale is set before any piece arrives, and the flush comes after both charts, so
        // that a rim goes out as one group.
        processor.scale = -1.0;
        subdivideConicArc(0, record, -1.0, 1.0, processor, kArcFlatnessBits, bits);
        subdivideConicArc(1, record, -1.0, 1.0, processor, kArcFlatnessBits, bits);
        processor.flush();
    };
    if (surfaces) {
        if (cone) {
            if (has[0]) {
                const ConicChartRecord record = rims[0].chartRecord(true);
                ConeRendererProcessor processor(&record, bits, device);
                // The apex must be in place before the subdivision, which ends by flushing the
                // group to the device.
                std::copy(apex, apex + 4, processor.apex);
                subdivide(record, processor);
            }
        } else {
            int drawn = -1;
            if (has[0] && has[1]) {
                double c1[4], x1[4], x2[4], stored[4];
                Line3 axis;
                copyVector(4, column(3), 1, stored, 1);
                if (!normalizeVector(4, stored, 1, bits) || !rims[0].centre(c1, bits) ||
                    !lineByTwoPoints3(stored, c1, axis, bits) ||
                    !pointByLineAndPlane3(axis, first, x1, bits) ||
                    !pointByLineAndPlane3(axis, second, x2, bits) || !dehomogenize(4, x1, 1, bits) ||
                    !dehomogenize(4, x2, 1, bits) || !dehomogenize(4, c1, 1, bits))
                    return false;
                double d1[3], d2[3];
                for (int i = 0; i < 3; ++i) {
                    d1[i] = x1[i] - c1[i];
                    d2[i] = x2[i] - c1[i];
                }
                drawn = compareAbsolute(vectorNorm(3, d1, 1), bits, vectorNorm(3, d2, 1)) >= 0 ? 0 : 1;
            } else if (has[0]) {
                drawn = 0;
            } else if (has[1]) {
                drawn = 1;
            }
            if (drawn < 0) return false;
            const ConicChartRecord record = rims[drawn].chartRecord(true);
            CylinderRendererProcessor processor(&record, bits, device);
            // The affine apex, or the stored direction of the generators.
            std::copy(apex, apex + 4, processor.first);
            // Takes the plane at the end opposite the drawn rim, so this choice must follow
            // `drawn`.
            std::copy(drawn == 0 ? plane2 : plane1, (drawn == 0 ? plane2 : plane1) + 4, processor.second);
            subdivide(record, processor);
        }
    }
    // Independent of the surface branch: a device that accepts both kinds gets the rims as well,
    // each as its own group.
    if (curves) {
        for (int i = 0; i < 2; ++i) {
            if (!has[i]) continue;
            const ConicChartRecord record = rims[i].chartRecord(true);
            ConicRendererProcessor processor(&record, bits, device);
            subdivide(record, processor);
        }
    }
    return true;
}

}  // namespace QuadraticSystems
}  // namespace mk
