// Images under projective transformations: every kind is mapped through the
// points (or directions) that define it, never through an inverse matrix.
#include "images/Images.h"

#include <cmath>

#include "algebra/DenseAlgebra.h"
#include "reals/Tolerance.h"

namespace mk {
namespace Images {

using LinearAlgebra::Vector3;
using LinearSystems::Line2;
using LinearSystems::Line3;
using LinearSystems::Plane3;
using LinearSystems::Point2;
using LinearSystems::Point3;
using Nets::Face;
using Nets::Net;
using QuadraticSystems::Conic3;
using QuadraticSystems::Quadric3;

namespace {

// T::kSize is passed as the number of entries to test, so one template serves the plane and the
// space transformation. Each public function below calls it first, which turns away a NaN or
// infinite matrix before any result is touched.
template <class T>
bool finiteMatrix(const T& t) {
    return allFinite(T::kSize, t.matrix);
}

// y = M x for a matrix of order n stored by columns; y may not be x.
void apply(int n, const double* m, const double* x, double* y) {
    // Entry (r, c) sits at r + n * c, so for n = 4 row 1 of column 2 is m[9]. y[r] is stored while
    // later rows still have to read the whole of x, which is why the two arrays must differ.
    for (int r = 0; r < n; ++r) {
        double s = 0.0;
        for (int c = 0; c < n; ++c) s += m[r + n * c] * x[c];
        y[r] = s;
    }
}

void apply3(const ProjectiveTransformation3& t, const double* x, double* y) {
    apply(4, t.matrix, x, y);
}

// The upper-left 3×3 block of a space transformation applied to a direction.
void applyLinear(const ProjectiveTransformation3& t, const double* v, double* y) {
    // The translation column and the bottom row are not read, and nothing is divided by M(3,3). A
    // caller that needs true lengths does that division itself, as vectorImage3 does.
    for (int r = 0; r < 3; ++r) y[r] = t.at(r, 0) * v[0] + t.at(r, 1) * v[1] + t.at(r, 2) * v[2];
}

template <class P>
int pointImage(int n, const double* m, const P& point, P& result, int bits) {
    // The product goes to a local array, so point and result may be one object, and a product that
    // is not finite leaves result as it was. Four places are enough for both orders in use, 3 and
    // 4.
    double y[4];
    apply(n, m, point.coords, y);
    if (!allFinite(n, y)) return 0;
    return result.setNormalized(y, bits) ? 1 : 0;
}

// The three basis points of four coordinates are read as one run of twelve numbers.
bool finitePlane(const Plane3& p) {
    return allFinite(4, p.coefficients) && allFinite(12, &p.basis[0][0]);
}

// The frame columns, coefficients and kind of the source mapped into q.
void mapQuadricFrame(const ProjectiveTransformation3& t, const Quadric3& source, Quadric3& q) {
    // q must be another object than source, because apply3 writes a column while it is still
    // reading the one it maps.
    for (int i = 0; i < 4; ++i) apply3(t, source.column(i), q.column(i));
    // Only the frame moves. Coefficients and kind are carried over as they stand, and
    // quadricImage3 calls update on the finished set.
    for (int i = 0; i < 3; ++i) q.coefficients[i] = source.coefficients[i];
    q.kind = source.kind;
}

bool finiteQuadric(const Quadric3& q) {
    return allFinite(16, q.frame) && allFinite(3, q.coefficients) && allFinite(4, q.plane1) &&
           allFinite(4, q.plane2);
}

// The image of a bounding plane given by its coefficients.
bool boundingPlaneImage(const ProjectiveTransformation3& t, const double* coefficients, double* image,
                        int bits) {
    // planeImage3 maps basis points, so bare coefficients must first become a Plane3. The caller's
    // image array is filled only once both steps have succeeded.
    Plane3 plane, mapped;
    if (!plane.setCoordinates(coefficients, bits)) return false;
    if (planeImage3(t, plane, mapped, bits) != 1) return false;
    for (int i = 0; i < 4; ++i) image[i] = mapped.coefficients[i];
    return true;
}

// A sphere is mapped through its centre and one point of its surface, and the builder takes the
// new radius from their images. Nothing is written when the centre is at infinity, the builder
// answers below zero or a number is not finite.
int sphereImage(const ProjectiveTransformation3& t, const Quadric3& sphere, Quadric3& result, int bits) {
    double c[4], s[4];
    for (int i = 0; i < 4; ++i) c[i] = sphere.column(3)[i];
    // The radius can be added to a coordinate only when the weight is 1, so this has to come
    // before the surface point is formed.
    if (!dehomogenize(4, c, 1, bits)) return 0;
    for (int i = 0; i < 4; ++i) s[i] = c[i];
    // Centre (1, 2, 3) with radius 2 gives the surface point (3, 2, 3). A doubling sends the two
    // to (2, 4, 6) and (6, 4, 6), whose distance 4 is the new radius.
    s[0] += sphere.coefficients[0];
    double centre[4], point[4];
    apply3(t, c, centre);
    apply3(t, s, point);
    // A centre sent to infinity makes the image a plane (kind 5): written,
    // and answered 0 as no sphere.
    Quadric3 q(result);
    const int made = q.setSphereByCentreAndPoint(centre, point, bits);
    if (made < 0 || !finiteQuadric(q)) return 0;
    result = q;
    return made == 1 ? 1 : 0;
}

// The similitude test: A (the linear block divided by M(3,3)) must have
// orthogonal columns of one length. On success `rotation` holds A / f, a
// proper rotation, and f is the signed scale.
bool similitudeParts(const ProjectiveTransformation3& t, double block[9], double rotation[9], double* f,
                     int bits) {
    // The first three entries of the bottom row must vanish within tolerance. Otherwise the weight
    // of an image would depend on the position of the point, and no single scale could describe
    // the map.
    const double bottom = t.at(3, 0) * t.at(3, 0) + t.at(3, 1) * t.at(3, 1) + t.at(3, 2) * t.at(3, 2);
    if (toleranceSign(bits, bottom) != 0) return false;
    const double w = t.at(3, 3);
    if (w == 0.0) return false;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) block[r + 3 * c] = t.at(r, c) / w;
    const double* col[3] = {block, block + 3, block + 6};
    // Squared lengths are compared, so the root is taken only once, after every test on the
    // columns has passed.
    const double first = dotProduct(3, col[0], 1, col[0], 1);
    for (int c = 1; c < 3; ++c)
        if (compareAbsolute(dotProduct(3, col[c], 1, col[c], 1), bits, first) != 0) return false;
    if (toleranceSign(bits, dotProduct(3, col[0], 1, col[1], 1)) != 0 ||
        toleranceSign(bits, dotProduct(3, col[0], 1, col[2], 1)) != 0 ||
        toleranceSign(bits, dotProduct(3, col[1], 1, col[2], 1)) != 0)
        return false;
    double scale = std::sqrt(first);
    if (scale == 0.0) return false;
    // Dividing three columns by a negative number flips the sign of the determinant, which makes
    // the rotation proper. For the block diag(-2, -2, -2), first is 4 and the determinant is -8,
    // so the scale becomes -2 and the rotation is the identity.
    if (determinant3(col[0], 1, col[1], 1, col[2], 1) < 0.0) scale = -scale;
    for (int i = 0; i < 9; ++i) rotation[i] = block[i] / scale;
    *f = scale;
    return true;
}

// Rotates, scales and moves one face: its first vertex goes where M sends it.
bool moveFace(const ProjectiveTransformation3& t, const double rotation[9], double f, Face& face, int bits) {
    // A face without vertices has no point to anchor the move, so it fails and netImage3 answers
    // 0.
    if (face.vertexCount() == 0) return false;
    double target[4];
    // The target must be taken from the old vertex position, before placeVertices below replaces
    // it.
    apply3(t, face.vertices[0].position, target);
    if (!dehomogenize(4, target, 1, bits)) return false;
    Nets::Placement& p = face.placement;
    double turned[9];
    // Each run of three entries starting at 3 * k is one vector of the placement, multiplied by
    // the new rotation. The products are collected in turned because each new entry needs three
    // old ones.
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r)
            turned[3 * k + r] = rotation[r] * p.rotation[3 * k] + rotation[r + 3] * p.rotation[3 * k + 1] +
                                rotation[r + 6] * p.rotation[3 * k + 2];
    for (int i = 0; i < 9; ++i) p.rotation[i] = turned[i];
    // f keeps its sign here, so a reflection is carried by the scale while the stored rotation
    // stays proper.
    p.scale *= f;
    // The vertices are placed with the new rotation and scale first, so what still separates
    // vertex 0 from its target is a pure translation. If it lands at x = 3 and the target is x =
    // 5, position gains 2, and the second call brings the vertices along.
    face.placeVertices();
    for (int k = 0; k < 3; ++k) p.position[k] += target[k] - face.vertices[0].position[k];
    face.placeVertices();
    return true;
}

// The known volume under a similitude of linear block A and scale f.
double volumeImage(double volume, const double block[9], double f, int bits) {
    // A negative value is handed back unscaled.
    if (volume < 0.0) return volume;
    bool diagonal = true;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            if (r != c && toleranceSign(bits, block[r + 3 * c]) != 0) diagonal = false;
    if (diagonal && compareRelative(block[0], block[4], bits) == 0 &&
        compareRelative(block[0], block[8], bits) == 0)
        return volume * block[0] * block[4] * block[8];
    const double m = std::fabs(f);
    // A scale within tolerance of 1 returns the stored volume unchanged, so a plain motion adds no
    // rounding. Otherwise the cube counts: a rotation combined with scale 2 turns volume 3 into
    // 24.
    if (compareRelative(m, 1.0, bits) == 0) return volume;
    return volume * m * m * m;
}

}  // namespace

int pointImage2(const ProjectiveTransformation2& t, const Point2& point, Point2& result, int bits) {
    if (!finiteMatrix(t)) return 0;
    return pointImage(3, t.matrix, point, result, bits);
}

int pointImage3(const ProjectiveTransformation3& t, const Point3& point, Point3& result, int bits) {
    if (!finiteMatrix(t)) return 0;
    return pointImage(4, t.matrix, point, result, bits);
}

// The matrix holds the transformation up to a factor (its setter scales it
// to unit length): the linear part maps vectors once divided by the weight
// entry. A transformation that sends the origin to infinity has none.
int vectorImage3(const ProjectiveTransformation3& t, const Vector3& vector, Vector3& result) {
    if (!finiteMatrix(t) || t.at(3, 3) == 0.0) return 0;
    double y[3];
    applyLinear(t, vector.coords, y);
    // The division cancels the free factor of the matrix. A doubling stored as diag(1, 1, 1, 0.5)
    // sends (1, 0, 0) to (1, 0, 0) / 0.5 = (2, 0, 0).
    for (double& v : y) v /= t.at(3, 3);
    if (!allFinite(3, y)) return 0;
    result.set(y[0], y[1], y[2]);
    return 1;
}

int lineImage2(const ProjectiveTransformation2& t, const Line2& line, Line2& result, int bits) {
    if (!finiteMatrix(t)) return 0;
    double points[2][3];
    apply(3, t.matrix, line.a, points[0]);
    apply(3, t.matrix, line.b, points[1]);
    // Changing every sign leaves a homogeneous point the same, so (-2, -4, -2) is kept as (2, 4,
    // 2). Points of weight zero stay as they are.
    for (auto& p : points)
        if (p[2] < 0.0)
            for (double& x : p) x = -x;
    if (!allFinite(6, &points[0][0])) return 0;
    double coefficients[3], work[8];
    // The coefficients of the line are the vector orthogonal to both mapped points. Rank 2 means
    // the images are distinct; with a lower rank finite numbers are still stored, but the answer
    // is 0.
    const int rank = solveNullSpace(3, &points[0][0], 3, coefficients, 1, work, bits);
    if (!allFinite(3, coefficients)) return 0;
    for (int i = 0; i < 3; ++i) {
        result.a[i] = points[0][i];
        result.b[i] = points[1][i];
        result.coefficients[i] = coefficients[i];
    }
    return rank == 2 ? 1 : 0;
}

int lineImage3(const ProjectiveTransformation3& t, const Line3& line, Line3& result, int bits) {
    if (!finiteMatrix(t)) return 0;
    double a[4], b[4];
    apply3(t, line.a, a);
    apply3(t, line.b, b);
    // The line is built in a copy, and result is assigned only after the finite check. A failed
    // build with finite numbers is still stored, so 0 does not by itself mean that result is
    // untouched.
    Line3 image(result);
    const bool built = image.setByTwoPoints(a, b, bits);
    if (!allFinite(4, image.a) || !allFinite(4, image.b) || !allFinite(6, image.pluecker)) return 0;
    result = image;
    return built ? 1 : 0;
}

int planeImage3(const ProjectiveTransformation3& t, const Plane3& plane, Plane3& result, int bits) {
    if (!finiteMatrix(t)) return 0;
    double points[3][4];
    // The three basis points are mapped and setByThreePoints works out the plane from them, so the
    // old coefficients are not used.
    for (int i = 0; i < 3; ++i) apply3(t, plane.basis[i], points[i]);
    Plane3 image(result);
    const bool built = image.setByThreePoints(points[0], points[1], points[2], bits);
    if (!finitePlane(image)) return 0;
    result = image;
    return built ? 1 : 0;
}

int conicImage3(const ProjectiveTransformation3& t, const Conic3& conic, Conic3& result, int bits) {
    if (!finiteMatrix(t)) return 0;
    Conic3 image(result);
    for (int i = 0; i < 3; ++i) apply3(t, conic.frame[i], image.frame[i]);
    image.a = conic.a;
    image.b = conic.b;
    image.c = conic.c;
    image.kind = conic.kind;
    // update runs once the mapped frame, the three coefficients and the kind are all in place.
    const bool built = image.update(bits);
    if (built) applyLinear(t, conic.normal, image.normal);
    if (!allFinite(12, &image.frame[0][0]) || !allFinite(3, image.normal) || !std::isfinite(image.a) ||
        !std::isfinite(image.b) || !std::isfinite(image.c))
        return 0;
    result = image;
    return built ? 1 : 0;
}

int quadricImage3(const ProjectiveTransformation3& t, const Quadric3& quadric, Quadric3& result, int bits) {
    if (!finiteMatrix(t)) return 0;
    // Spheres leave here, because sphereImage rebuilds them from two points instead of moving the
    // frame.
    if (quadric.kind == 0) return sphereImage(t, quadric, result, bits);
    Quadric3 image(result);
    mapQuadricFrame(t, quadric, image);
    bool built = true;
    if (quadric.kind == 2) {
        double first[4], second[4];
        // Both planes go to local arrays first, so image never holds one mapped plane beside one
        // old plane. If either fails, update is skipped and the answer is 0.
        built = boundingPlaneImage(t, quadric.plane1, first, bits) &&
                boundingPlaneImage(t, quadric.plane2, second, bits);
        if (built) {
            for (int i = 0; i < 4; ++i) {
                image.plane1[i] = first[i];
                image.plane2[i] = second[i];
            }
        }
    }
    if (built) {
        // image began as a copy of result, so its bounded flag belongs to the old value and must
        // not reach update.
        image.bounded = false;
        built = image.update(bits);
    }
    if (!finiteQuadric(image)) return 0;
    result = image;
    return built ? 1 : 0;
}

int netImage3(const ProjectiveTransformation3& t, const Net& net, Net& result, int bits) {
    if (!finiteMatrix(t)) return 0;
    // When source and result are one net the copy is skipped and the faces are moved in place.
    if (&net != &result) result.copyFrom(net);
    double block[9], rotation[9], f = 0.0;
    if (!similitudeParts(t, block, rotation, &f, bits)) return 0;
    for (auto& face : result.faces)
        if (!moveFace(t, rotation, f, *face, bits)) return 0;
    result.storedVolume = volumeImage(result.storedVolume, block, f, bits);
    return 1;
}

}  // namespace Images
}  // namespace mk
