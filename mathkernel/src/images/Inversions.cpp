// Inversions, built from the polar plane of a point with respect to the
// inversion sphere and from the circle and sphere builders: lines, circles,
// planes and spheres are inverted through sample points on them, none of
// which is the centre.
#include "images/Inversions.h"

#include <algorithm>
#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "conics/CircleBuilder.h"
#include "linear/Constructions.h"
#include "quadrics/SphereBuilders.h"
#include "reals/Tolerance.h"

namespace mk {
namespace Images {

using LinearSystems::Line3;
using LinearSystems::Plane3;
using QuadraticSystems::Conic3;
using QuadraticSystems::Quadric3;

namespace {

// Half of it is the sine of 120 degrees, which places the equator points in invertSphere.
constexpr double kSqrt3 = 1.7320508075688772;

bool finiteInputs(const double* centre, double power) {
    return allFinite(4, centre) && std::isfinite(power);
}

bool isCentre(const double* centre, const double* point, int bits) {
    // Proportional coordinates mean the same point, so neither side needs weight 1: (2, 4, 6, 2)
    // matches (1, 2, 3, 1).
    return areProportional(4, centre, 1, point, 1, bits);
}

bool isZero(int n, const double* x, int bits) {
    for (int i = 0; i < n; ++i)
        if (toleranceSign(bits, x[i]) != 0) return false;
    return true;
}

// The affine point a + s v.
void affineStep(const double* a, double s, const double* v, double* out) {
    // The weight of a is not read, so a must already be dehomogenized; v is a plain direction of
    // three numbers.
    for (int i = 0; i < 3; ++i) out[i] = a[i] + s * v[i];
    out[3] = 1.0;
}

// Inverts n affine points; false at the first that has no image.
bool invertPoints(const double* centre, double power, int n, const double (*points)[4], double (*images)[4],
                  int bits) {
    // Rows before a failing point are already filled, so callers pass local arrays and drop them
    // on false.
    for (int i = 0; i < n; ++i)
        if (invertPoint(centre, power, points[i], images[i], bits) != 1) return false;
    return true;
}

// The line through two points as the circle builder's double line: the
// builder gets a third point between them.
bool lineThroughTwo(const double* p, const double* q, Conic3& result, int bits) {
    double a[4], b[4], mid[4];
    std::copy(p, p + 4, a);
    std::copy(q, q + 4, b);
    // With both weights at 1 the average is the true midpoint: (0, 0, 0, 1) and (4, 0, 0, 1) give
    // (2, 0, 0, 1).
    if (!dehomogenize(4, a, 1, bits) || !dehomogenize(4, b, 1, bits)) return false;
    for (int i = 0; i < 4; ++i) mid[i] = (a[i] + b[i]) / 2.0;
    return QuadraticSystems::circleByThreePoints(p, q, mid, nullptr, result, bits);
}

int sphereThrough(const double (*points)[4], Quadric3& result, int bits) {
    const double* list[4] = {points[0], points[1], points[2], points[3]};
    // The sphere is built aside, so result changes only when the builder's answer is not negative
    // and the numbers are finite.
    Quadric3 built;
    const int answer = QuadraticSystems::sphereByFourPoints(list, built, bits);
    if (answer < 0 || !allFinite(16, built.frame) || !allFinite(3, built.coefficients)) return -1;
    result = built;
    return answer;
}

}  // namespace

// The image is where the ray from the centre through the point meets the polar plane of that
// point, taken for the sphere of radius sqrt(|power|). With centre at the origin, power 4 and
// point (1, 0, 0), the radius is 2, the polar plane is x = 4 and the image is (4, 0, 0).
int invertPoint(const double* centre, double power, const double* point, double* result, int bits) {
    if (!finiteInputs(centre, power) || !allFinite(4, point)) return 0;
    double p[4];
    std::copy(point, point + 4, p);
    if (!dehomogenize(4, p, 1, bits)) {
        std::copy(centre, centre + 4, result);
        return 1;
    }
    if (power < 0.0) {
        double c[4];
        std::copy(centre, centre + 4, c);
        if (!dehomogenize(4, c, 1, bits)) return 0;
        // For a negative power the point is first reflected in the centre and then inverted with
        // |power|. With centre x = 1, power -4 and point x = 3, the reflection gives -1 at
        // distance 2, and the image is 1 - 4 / 2 = -1.
        for (int i = 0; i < 3; ++i) p[i] = 2.0 * c[i] - p[i];
        p[3] = 1.0;
        if (!normalizeVector(4, p, 1, bits)) return 0;
    }
    Quadric3 sphere;
    if (!QuadraticSystems::sphereByCentreAndRadius(centre, std::sqrt(std::fabs(power)), sphere, bits))
        return 0;
    Plane3 polar;
    if (!QuadraticSystems::polarPlaneOfPoint(sphere, p, polar, bits)) return 0;
    Line3 ray;
    if (!lineByTwoPoints3(centre, p, ray, bits)) return 0;
    double image[4];
    if (!pointByLineAndPlane3(ray, polar, image, bits) || !allFinite(4, image)) return 0;
    std::copy(image, image + 4, result);
    return 1;
}

int invertLine(const double* centre, double power, const Line3& line, Conic3& result, int bits) {
    if (!finiteInputs(centre, power) || !allFinite(6, line.pluecker)) return 0;
    double d[3];
    std::copy(line.d(), line.d() + 3, d);
    // A unit direction makes the sample points one unit apart. A line without a finite direction
    // fails here.
    if (!normalizeVector(3, d, 1, bits)) return 0;
    double points[3][4];
    double join[4];
    // The plane joining line and centre vanishes exactly when the centre lies on the line, and
    // only then could a sample point hit it.
    joinPlane3(line, centre, join);
    if (isZero(4, join, bits)) {
        // The start is one unit from the centre, so the samples lie at distances 1, 2 and 3 and
        // none is the centre. The step is multiplied by the weight because centre is homogeneous:
        // (2, 4, 6, 2) with d = (1, 0, 0) gives (4, 4, 6, 2), the point (2, 2, 3).
        for (int i = 0; i < 3; ++i) points[0][i] = centre[i] + centre[3] * d[i];
        points[0][3] = centre[3];
        if (!dehomogenize(4, points[0], 1, bits)) return 0;
    } else {
        // Off the centre any finite point of the line will do, so b is tried when a is at
        // infinity.
        std::copy(line.a, line.a + 4, points[0]);
        if (!dehomogenize(4, points[0], 1, bits)) {
            std::copy(line.b, line.b + 4, points[0]);
            if (!dehomogenize(4, points[0], 1, bits)) return 0;
        }
    }
    affineStep(points[0], 1.0, d, points[1]);
    affineStep(points[1], 1.0, d, points[2]);
    double images[3][4];
    if (!invertPoints(centre, power, 3, points, images, bits)) return 0;
    Conic3 built;
    if (!QuadraticSystems::circleByThreePoints(images[0], images[1], images[2], nullptr, built, bits))
        return 0;
    result = built;
    return 1;
}

int invertCircle(const double* centre, double power, const Conic3& circle, Conic3& result, int bits) {
    if (!finiteInputs(centre, power) || !allFinite(12, &circle.frame[0][0])) return 0;
    if (circle.affineKind(bits) != QuadraticSystems::kCircle) return 0;
    double points[3][4];
    // Stays -1 unless a frame point coincides with the centre. A centre elsewhere on the circle
    // needs no branch, since the three images then fall on one line and go to the same builder.
    int atCentre = -1;
    for (int i = 0; i < 3; ++i) {
        std::copy(circle.frame[i], circle.frame[i] + 4, points[i]);
        if (!dehomogenize(4, points[i], 1, bits)) return 0;
        if (isCentre(centre, points[i], bits)) atCentre = i;
    }
    Conic3 built;
    if (atCentre >= 0) {
        // The circle passes through the centre at a frame point: its image
        // is the line through the images of the other two.
        double others[2][4], images[2][4];
        for (int i = 0, k = 0; i < 3; ++i)
            if (i != atCentre) std::copy(points[i], points[i] + 4, others[k++]);
        if (!invertPoints(centre, power, 2, others, images, bits)) return 0;
        if (!lineThroughTwo(images[0], images[1], built, bits)) return 0;
    } else {
        double images[3][4];
        if (!invertPoints(centre, power, 3, points, images, bits)) return 0;
        if (!QuadraticSystems::circleByThreePoints(images[0], images[1], images[2], nullptr, built, bits))
            return 0;
    }
    result = built;
    return 1;
}

int invertPlane(const double* centre, double power, const Plane3& plane, Quadric3& result, int bits) {
    if (!finiteInputs(centre, power) || !allFinite(4, plane.coefficients) ||
        !allFinite(12, &plane.basis[0][0]))
        return -1;
    double points[4][4];
    bool finite[3];
    int lastFinite = -1, lastInfinite = -1;
    // Three finite basis points serve as samples directly. The last finite and last infinite
    // indices are kept to build replacements otherwise.
    for (int i = 0; i < 3; ++i) {
        std::copy(plane.basis[i], plane.basis[i] + 4, points[i]);
        finite[i] = dehomogenize(4, points[i], 1, bits);
        (finite[i] ? lastFinite : lastInfinite) = i;
    }
    if (lastFinite < 0) return -1;
    if (lastInfinite >= 0) {
        double f[4], dir[3], side[3];
        // f is copied out first because the finite point may sit in a row that is overwritten
        // below.
        std::copy(points[lastFinite], points[lastFinite] + 4, f);
        std::copy(plane.basis[lastInfinite], plane.basis[lastInfinite] + 3, dir);
        if (!normalizeVector(3, dir, 1, bits)) return -1;
        // The normal crossed with a direction in the plane gives a second direction in it. For z =
        // 0 with dir (1, 0, 0), side is (0, 1, 0), so the samples are f, f + dir and f + side.
        crossProduct3(plane.coefficients, 1, dir, 1, side, 1);
        if (!normalizeVector(3, side, 1, bits)) return -1;
        std::copy(f, f + 4, points[0]);
        affineStep(f, 1.0, dir, points[1]);
        affineStep(f, 1.0, side, points[2]);
    }
    // The centroid lies inside the triangle, hence not on the circle through its corners. The four
    // images are therefore not on one circle and fix a single sphere.
    for (int i = 0; i < 3; ++i) points[3][i] = (points[0][i] + points[1][i] + points[2][i]) / 3.0;
    points[3][3] = 1.0;
    double c[4];
    std::copy(centre, centre + 4, c);
    // A plane through the centre never reaches invertPoints, so a centre at infinity and a zero
    // power have to be turned away here.
    if (!dehomogenize(4, c, 1, bits) || toleranceSign(bits, std::sqrt(std::fabs(power))) == 0) return -1;
    // A plane through the centre is its own image.
    if (toleranceSign(bits, dotProduct(4, plane.coefficients, 1, centre, 1)) == 0) {
        // The samples are used without inversion, and as they are coplanar only the plane answer 0
        // is accepted.
        return sphereThrough(points, result, bits) == 0 ? 0 : -1;
    }
    double images[4][4];
    if (!invertPoints(centre, power, 4, points, images, bits)) return -1;
    return sphereThrough(images, result, bits);
}

int invertSphere(const double* centre, double power, const Quadric3& sphere, Quadric3& result, int bits) {
    if (sphere.kind != 0 || !finiteInputs(centre, power) || !allFinite(4, sphere.column(3)) ||
        !std::isfinite(sphere.coefficients[0]))
        return -1;
    double s[4];
    std::copy(sphere.column(3), sphere.column(3) + 4, s);
    if (!dehomogenize(4, s, 1, bits)) return -1;
    const double r = sphere.coefficients[0];
    // For r = 2 these are 1 and about 1.732, and (-1, 1.732) again has length 2, so the points
    // stay on the equator.
    const double h = r / 2.0, v = r * kSqrt3 / 2.0;
    // The top pole and three equator points 120 degrees apart; when one of
    // them is the centre, the bottom pole and the equator points between.
    const double first[4][3] = {{0, 0, r}, {-h, v, 0}, {-h, -v, 0}, {r, 0, 0}};
    // The two sets share no point, so a centre that coincides with one of the first cannot be in
    // the second.
    const double second[4][3] = {{0, 0, -r}, {h, v, 0}, {-r, 0, 0}, {h, -v, 0}};
    double points[4][4];
    for (int i = 0; i < 4; ++i) affineStep(s, 1.0, first[i], points[i]);
    bool throughCentre = false;
    // Only a centre equal to a sample forces the switch. If it lies elsewhere on the sphere, the
    // images are coplanar and the builder answers 0 for a plane.
    for (const auto& p : points) throughCentre = throughCentre || isCentre(centre, p, bits);
    if (throughCentre)
        for (int i = 0; i < 4; ++i) affineStep(s, 1.0, second[i], points[i]);
    double images[4][4];
    if (!invertPoints(centre, power, 4, points, images, bits)) return -1;
    return sphereThrough(images, result, bits);
}

}  // namespace Images
}  // namespace mk
