// Images of points, vectors, lines, planes, conics, quadrics and nets under
// transformations: the mapped data, degenerate images, bad input, and the
// same value given as source and result.
#include <gtest/gtest.h>
#include <ovxmk/MKImages.h>
#include <ovxmk/MKNets.h>
#include <ovxmk/MKTransformations.h>

#include <cmath>
#include <functional>
#include <limits>

#include "../quadrics/QuadricFixtures.h"
#include "algebra/DenseAlgebra.h"
#include "linear/Line2.h"
#include "nets/Net.h"
#include "transformations/ProjectiveTransformation2.h"
#include "transformations/ProjectiveTransformation3.h"

namespace images_test {

namespace {

using namespace quadrictest;
using mk::Nets::Net;
using mk::ProjectiveTransformations::ProjectiveTransformation3;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

using NetHandle = std::unique_ptr<sMKNet3, Destroyer<sMKNet3, MKDestroyNet3>>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A space transformation holding the matrix exactly as given (by rows, for
// reading), without the setter's scaling.
Transfo3 transfo3(std::initializer_list<double> rows) {
    // The list must hold sixteen values, as the loop does not check their number.
    Transfo3 t(MKCreateTransfo3());
    auto& m = mk::checked<ProjectiveTransformation3>(t.get());
    int i = 0;
    for (double v : rows) {
        // Value number 7, for example, goes to row 1, column 3, which is the shift along y.
        m.at(i / 4, i % 4) = v;
        ++i;
    }
    return t;
}

// The shift stands in the last column, so a point is multiplied as a column with its weight
// fourth.
Transfo3 translation3(double x, double y, double z) {
    return transfo3({1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1});
}

// The rotation by a quarter turn about the x axis: y -> z, z -> -y.
Transfo3 quarterTurnAboutX() {
    // In numbers, (1, 2, 3) goes to (1, -3, 2).
    return transfo3({1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1});
}

Transfo3 nonFinite3() {
    // The only bad entry is the shift along x. It lies outside the linear block, yet the bad input
    // test expects 0 for vectors as well.
    return transfo3({1, 0, 0, kNaN, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

// Divides by the fourth coordinate, so the caller must pass four numbers with a nonzero weight.
std::vector<double> affine3(const double* x) {
    return {x[0] / x[3], x[1] / x[3], x[2] / x[3]};
}

// ---- Points and vectors ----

TEST(PointImage, MapsAndScalesToUnitLength) {
    Transfo3 t = translation3(1, 2, 3);
    Point3 p = point3(1, 1, 1), r = point3(0, 0, 0);
    EXPECT_EQ(MKGetPointImage3(t.get(), p.get(), r.get()), 1);
    EXPECT_TRUE(sameDirection(coords(r.get()), {2, 3, 4, 1}));
    // The unscaled image (2, 3, 4, 1) has length sqrt(30). Scaled to unit length its weight is 1 /
    // sqrt(30), so the inverse of the stored weight gives that length back.
    EXPECT_NEAR(std::sqrt(4 + 9 + 16 + 1), 1.0 / coords(r.get())[3], 1e-12);

    Transfo2 t2(MKCreateTransfo2());
    const double m2[9] = {2, 0, 0, 0, 2, 0, 1, 0, 1};  // by columns: x -> 2x + 1
    ASSERT_EQ(MKSetTransfoDoubleMatrix2(m2, t2.get()), 0);
    Point2 p2 = point2(1, 1), r2 = point2(0, 0);
    EXPECT_EQ(MKGetPointImage2(t2.get(), p2.get(), r2.get()), 1);
    // The point (1, 1) goes to x = 2 + 1 = 3 and y = 2.
    EXPECT_TRUE(sameDirection(coords(r2.get()), {3, 2, 1}));
}

TEST(PointImage, ASingularMatrixSendingThePointToZeroAnswersZero) {
    // Every row orthogonal to (1, -1, 0, 0).
    Transfo3 t = transfo3({1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0});
    // The point is at infinity, with weight 0. The first row gives 1 - 1 = 0 and the other rows do
    // not touch its nonzero coordinates.
    Point3 p = point3(1, -1, 0, 0), r = point3(5, 5, 5);
    EXPECT_EQ(MKGetPointImage3(t.get(), p.get(), r.get()), 0);
    // The result is overwritten with zeros here, whereas a non-finite matrix leaves the old result
    // as it was.
    EXPECT_TRUE(near(coords(r.get()), {0, 0, 0, 0}));
}

TEST(VectorImage, IgnoresTranslationsAndMapsByTheLinearBlock) {
    Transfo3 t = translation3(4, 5, 6);
    Vector3 v = vector3(1, 2, 3), r = vector3(0, 0, 0);
    EXPECT_EQ(MKGetVectorImage3(t.get(), v.get(), r.get()), 1);
    double c[3];
    MKGetVectorDoubleCoordinates3(r.get(), c);
    EXPECT_TRUE(near({c[0], c[1], c[2]}, {1, 2, 3}));
    Transfo3 q = quarterTurnAboutX();
    // Source and result are the same vector. Its y and z trade places, so a value overwritten too
    // early would show in the other.
    EXPECT_EQ(MKGetVectorImage3(q.get(), v.get(), v.get()), 1);
    MKGetVectorDoubleCoordinates3(v.get(), c);
    EXPECT_TRUE(near({c[0], c[1], c[2]}, {1, -3, 2}));
}

// The setter scales a matrix to unit length: a vector image is the same
// whatever factor the transformation was given with.
TEST(VectorImage, DoesNotDependOnTheFactorOfTheMatrix) {
    // The matrix is a shift by (1, 1, 1) times the factor, written by columns. After scaling, the
    // linear block alone would shrink the vector, so it counts only relative to the corner entry.
    // The factor -0.5 checks that the sign cancels too.
    Vector3 v = vector3(0, 2, 0), r = vector3(0, 0, 0);
    for (double factor : {1.0, 3.0, -0.5}) {
        Transfo3 t(MKCreateTransfo3());
        const double m[16] = {factor, 0, 0,      0, 0,      factor, 0,      0,
                              0,      0, factor, 0, factor, factor, factor, factor};
        ASSERT_GE(MKSetTransfoDoubleMatrix3(m, t.get()), 0);
        EXPECT_EQ(MKGetVectorImage3(t.get(), v.get(), r.get()), 1);
        double c[3];
        MKGetVectorDoubleCoordinates3(r.get(), c);
        EXPECT_TRUE(near({c[0], c[1], c[2]}, {0, 2, 0})) << factor;
    }
    // The origin sent to infinity: no image.
    Transfo3 t = transfo3({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0});
    // The last column of this matrix is zero, so the corner entry is 0 and there is no weight to
    // relate the linear block to.
    EXPECT_EQ(MKGetVectorImage3(t.get(), v.get(), r.get()), 0);
}

// ---- Lines and planes ----

TEST(LineImage2, ImagePointsOfNegativeWeightAreStoredFlipped) {
    // -I is the identity of the projective plane, but it gives every basis
    // point a negative weight.
    Transfo2 t(MKCreateTransfo2());
    const double m[9] = {-1, 0, 0, 0, -1, 0, 0, 0, -1};
    ASSERT_EQ(MKSetTransfoDoubleMatrix2(m, t.get()), 0);
    Line2 l = line2(1, 2, -3), r = line2(0, 1, 0);
    EXPECT_EQ(MKGetLineImage2(t.get(), l.get(), r.get()), 1);
    const auto& source = mk::checked<mk::LinearSystems::Line2>(l.get());
    const auto& image = mk::checked<mk::LinearSystems::Line2>(r.get());
    // The source weights must be positive for the comparison below to mean anything: -I turns each
    // basis point a into -a with a negative weight, and the stored image is expected to point
    // along a again.
    ASSERT_GT(source.a[2], 0.0);
    ASSERT_GT(source.b[2], 0.0);
    EXPECT_TRUE(sameDirection(std::vector<double>(image.a, image.a + 3), {source.a, source.a + 3}));
    EXPECT_TRUE(sameDirection(std::vector<double>(image.b, image.b + 3), {source.b, source.b + 3}));
    EXPECT_TRUE(sameDirection(coords(r.get()), {1, 2, -3}, false));
}

TEST(LineImage2, BasisPointsMergedByASingularMatrixAnswerZero) {
    Transfo2 t(MKCreateTransfo2());
    auto& m = mk::checked<mk::ProjectiveTransformations::ProjectiveTransformation2>(t.get());
    // Writes the entries directly, without the setter. With only the corner left, (x, y, w) goes
    // to (0, 0, w), so two points of the line no longer span one.
    for (double& x : m.matrix) x = 0.0;
    m.at(2, 2) = 1.0;  // everything to the origin
    Line2 l = line2(1, 2, -3), r = line2(0, 1, 0);
    EXPECT_EQ(MKGetLineImage2(t.get(), l.get(), r.get()), 0);
}

TEST(LineAndPlaneImage, FollowTheirPoints) {
    Transfo3 t = translation3(0, 0, 2);
    Line3 l = line3({0, 0, 0}, {1, 0, 0}), lr(MKCreateLine3());
    EXPECT_EQ(MKGetLineImage3(t.get(), l.get(), lr.get()), 1);
    // The x axis moves up to z = 2, so the first point lies on the image and the second, still on
    // the old axis, does not.
    Point3 on = point3(5, 0, 2), off = point3(5, 0, 0);
    EXPECT_EQ(MKIsPointOnLine3(on.get(), lr.get()), 1);
    EXPECT_EQ(MKIsPointOnLine3(off.get(), lr.get()), 0);

    Plane3 p = plane3(0, 0, 1, -1), pr(MKCreatePlane3());
    EXPECT_EQ(MKGetPlaneImage3(t.get(), p.get(), pr.get()), 1);
    // The plane z = 1 becomes z = 3.
    EXPECT_TRUE(sameDirection(coords(pr.get()), {0, 0, 1, -3}, false));

    // Everything onto one line: the plane's image points are collinear.
    Transfo3 flat = transfo3({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(MKGetPlaneImage3(flat.get(), p.get(), pr.get()), 0);
    // Every point of the y axis goes to the origin under this matrix, so no line is left. The
    // temporary line lives until the call has returned.
    EXPECT_EQ(MKGetLineImage3(flat.get(), line3({0, 0, 0}, {0, 1, 0}).get(), lr.get()), 0);
}

// ---- Conics and quadrics ----

TEST(ConicImage, ACircleUnderARotationKeepsItsRadiusAndTurnsItsNormal) {
    // The circle has centre (0, 1, 0) and radius 2, and the quarter turn takes its centre to (0,
    // 0, 1).
    ConicHandle c = circle(0, 1, 0, 2), r(MKCreateConic3());
    Transfo3 t = quarterTurnAboutX();
    EXPECT_EQ(MKGetConicImage3(t.get(), c.get(), r.get()), 1);
    const Conic3& image = conicOf(r);
    EXPECT_EQ(image.affineKind(kBits), mk::QuadraticSystems::kCircle);
    double centre[4];
    ASSERT_TRUE(image.centre(centre, kBits));
    EXPECT_TRUE(near(affine3(centre), {0, 0, 1}));
    // Each of the frame's points, divided by its weight, must lie on the image circle, at distance
    // 2 from the new centre.
    for (const auto& e : image.frame) {
        const auto p = affine3(e);
        EXPECT_NEAR(std::hypot(p[0], p[1], p[2] - 1), 2.0, 1e-12);
    }
    // This is the quarter turn of (0, 0, 1), since y becomes -z.
    EXPECT_TRUE(near({image.normal[0], image.normal[1], image.normal[2]}, {0, -1, 0}));
}

TEST(QuadricImage, ASphereUnderANegativeDilationIsTheSphereOfScaledRadius) {
    QuadricHandle s = sphere(1, 2, 3, 2), r(MKCreateQuadric3());
    Transfo3 t(MKCreateTransfo3());
    Point3 origin = point3(0, 0, 0);
    Real k = real(-3);
    ASSERT_EQ(MKGetDilationByCenterAndFactor3(origin.get(), k.get(), t.get()), 1);
    EXPECT_EQ(MKGetQuadricImage3(t.get(), s.get(), r.get()), 1);
    const Quadric3& image = quadricOf(r);
    EXPECT_EQ(image.kind, 0);
    EXPECT_TRUE(near(affine3(image.column(3)), {-3, -6, -9}));
    // The radius is 2 times the absolute value of -3; a negative factor must not make it negative.
    EXPECT_NEAR(image.coefficients[0], 6.0, 1e-12);
    std::vector<double> coordinates(5);
    ASSERT_EQ(MKGetSphereDoubleCoordinates3(r.get(), coordinates.data()), 1);
    // The five numbers are the centre, its weight and the radius.
    EXPECT_TRUE(near(coordinates, {-3, -6, -9, 1, 6}));
}

TEST(QuadricImage, ASphereWhoseCentreGoesToInfinityIsNoSphere) {
    QuadricHandle s = sphere(1, 0, 0, 0.5), r(MKCreateQuadric3());
    // w' = w - x: the plane x = 1 goes to infinity.
    Transfo3 t = transfo3({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1});
    // The centre (1, 0, 0, 1) gets the weight 1 - 1 = 0.
    EXPECT_EQ(MKGetQuadricImage3(t.get(), s.get(), r.get()), 0);
}

TEST(QuadricImage, ASphereWhoseCentreGoesToInfinityHasAPlaneAsImage) {
    // The sphere about (1, 2, 3) through (1, 2, 5); w' = x - w sends the
    // centre to infinity in the direction (1, 2, 3).
    QuadricHandle s = sphere(1, 2, 3, 2), r(MKCreateQuadric3());
    Transfo3 t = transfo3({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, -1});
    // The answer is 0 because the image is no sphere, but the result is still written and is read
    // back below.
    EXPECT_EQ(MKGetQuadricImage3(t.get(), s.get(), r.get()), 0);
    std::vector<double> plane(5, 0.0);
    // The return value tells the two readings apart: 1 for a sphere with centre and radius, 0 for
    // a plane whose coefficients come first.
    ASSERT_EQ(MKGetSphereDoubleCoordinates3(r.get(), plane.data()), 0);
    // x + 2y + 3z = 8, up to scale.
    ASSERT_NE(plane[0], 0.0);
    // Dividing by the first coefficient removes the free scale, which is why it is checked against
    // zero before. As a check of the 8, the sphere point (3, 2, 3) gets weight 2 and goes to (1.5,
    // 1, 1.5), where 1.5 + 2 + 4.5 = 8.
    const double k = plane[0];
    EXPECT_TRUE(near({plane[0] / k, plane[1] / k, plane[2] / k, plane[3] / k}, {1, 2, 3, -8}));
}

TEST(QuadricImage, AConeUnderATranslationKeepsItsKindAndMovesItsBoundingPlanes) {
    QuadricHandle c = cone(1, 0, 0, 2, 1), r(MKCreateQuadric3());
    Transfo3 t = translation3(0, 0, 1);
    EXPECT_EQ(MKGetQuadricImage3(t.get(), c.get(), r.get()), 1);
    const Quadric3& source = quadricOf(c);
    const Quadric3& image = quadricOf(r);
    EXPECT_EQ(image.kind, 2);
    EXPECT_FALSE(image.bounded);
    // The fourth frame column was at (0, 0, 2) before the shift.
    EXPECT_TRUE(near(affine3(image.column(3)), {0, 0, 3}));
    const std::vector<double> planes[2] = {{image.plane1, image.plane1 + 4},
                                           {image.plane2, image.plane2 + 4}};
    const std::vector<double> sources[2] = {{source.plane1, source.plane1 + 4},
                                            {source.plane2, source.plane2 + 4}};
    for (int i = 0; i < 2; ++i) {
        std::vector<double> moved = sources[i];
        // Shifting a plane by one along z takes its z coefficient off the constant: (0, 0, 1, -2)
        // would become (0, 0, 1, -3).
        moved[3] -= moved[2];  // n . (x - (0, 0, 1)) + d
        EXPECT_TRUE(sameDirection(planes[i], moved, false)) << i;
    }
    // A point of the moved cone lies on the image.
    const double p[4] = {1, 0, 1, 1};
    double q[4];
    // Computes q = M p, so the sum below is the quadratic form at p, which is zero for points on
    // the surface. The point is (1, 0, 0) of the source cone after the shift.
    mk::multiplySymmetricMatrixVector(4, image.matrix, 4, p, 1, q, 1);
    EXPECT_NEAR(q[0] * p[0] + q[1] * p[1] + q[2] * p[2] + q[3] * p[3], 0.0, 1e-12);
}

// ---- One value as source and result ----

template <class H, class Create, class Image>
void expectInPlaceEqualsSeparate(H source, Create create, Image image, Transfo3& t,
                                 std::function<std::vector<double>(H&)> read) {
    // The separate image has to be computed first, because the in-place call then overwrites the
    // source. The source handle is owned by this function, so the caller loses nothing.
    H separate(create());
    const int expected = image(t.get(), source.get(), separate.get());
    EXPECT_EQ(image(t.get(), source.get(), source.get()), expected);
    EXPECT_TRUE(near(read(source), read(separate)));
}

TEST(Images, TheSameValueAsSourceAndResultGivesTheSeparateImage) {
    // In affine numbers (1, 2, 3) goes to (-3, 4, 9). Code that stored the new x before computing
    // y would get 2 * -3 + 2 = -4 instead of 4.
    Transfo3 t = transfo3({0, -2, 0, 1, 2, 0, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1});  // a turn, scale 2, shift
    // The handle type is given explicitly in these calls; with it fixed, the lambda can convert to
    // the std::function parameter, which deduction would not allow.
    expectInPlaceEqualsSeparate<Point3>(point3(1, 2, 3), MKCreatePoint3, MKGetPointImage3, t,
                                        [](Point3& p) { return coords(p.get()); });
    expectInPlaceEqualsSeparate<Vector3>(vector3(1, 2, 3), MKCreateVector3, MKGetVectorImage3, t,
                                         [](Vector3& v) {
                                             std::vector<double> c(3);
                                             MKGetVectorDoubleCoordinates3(v.get(), c.data());
                                             return c;
                                         });
    expectInPlaceEqualsSeparate<Line3>(line3({1, 2, 3}, {0, 1, 5}), MKCreateLine3, MKGetLineImage3, t,
                                       [](Line3& l) {
                                           const auto& v = mk::checked<mk::LinearSystems::Line3>(l.get());
                                           std::vector<double> c = coords(l.get());
                                           // The two basis points are compared along with the
                                           // coordinates, so the in-place line must also agree in
                                           // how it is stored.
                                           c.insert(c.end(), v.a, v.a + 4);
                                           c.insert(c.end(), v.b, v.b + 4);
                                           return c;
                                       });
    expectInPlaceEqualsSeparate<Plane3>(plane3(1, 2, 3, 4), MKCreatePlane3, MKGetPlaneImage3, t,
                                        [](Plane3& p) {
                                            const auto& v = mk::checked<mk::LinearSystems::Plane3>(p.get());
                                            std::vector<double> c = coords(p.get());
                                            // The basis is read as twelve numbers in a row, three
                                            // points of four coordinates.
                                            c.insert(c.end(), &v.basis[0][0], &v.basis[0][0] + 12);
                                            return c;
                                        });
    expectInPlaceEqualsSeparate<ConicHandle>(circle(1, 2, 3, 2), MKCreateConic3, MKGetConicImage3, t,
                                             [](ConicHandle& c) {
                                                 const Conic3& v = conicOf(c);
                                                 std::vector<double> out(&v.frame[0][0], &v.frame[0][0] + 12);
                                                 out.insert(out.end(), v.normal, v.normal + 3);
                                                 out.insert(out.end(), v.matrix, v.matrix + 9);
                                                 return out;
                                             });
    // Collects the frame, the coefficients, both bounding planes and the kind. It is kept in a
    // variable because the sphere and the cone share it.
    const auto readQuadric = [](QuadricHandle& q) {
        const Quadric3& v = quadricOf(q);
        std::vector<double> out(v.frame, v.frame + 16);
        out.insert(out.end(), v.coefficients, v.coefficients + 3);
        out.insert(out.end(), v.plane1, v.plane1 + 4);
        out.insert(out.end(), v.plane2, v.plane2 + 4);
        out.push_back(v.kind);
        return out;
    };
    expectInPlaceEqualsSeparate<QuadricHandle>(sphere(1, 2, 3, 2), MKCreateQuadric3, MKGetQuadricImage3, t,
                                               readQuadric);
    expectInPlaceEqualsSeparate<QuadricHandle>(cone(1, 0, 0, 2, 1), MKCreateQuadric3, MKGetQuadricImage3, t,
                                               readQuadric);

    Transfo2 t2(MKCreateTransfo2());
    // By columns this is x' = 3 - y, y' = x + 1. The line x + 2y + 3 = 0 used below goes to -2x' +
    // y' + 8 = 0.
    const double m2[9] = {0, 1, 0, -1, 0, 0, 3, 1, 1};
    ASSERT_EQ(MKSetTransfoDoubleMatrix2(m2, t2.get()), 0);
    Point2 p2 = point2(1, 2), r2(MKCreatePoint2());
    ASSERT_EQ(MKGetPointImage2(t2.get(), p2.get(), r2.get()), 1);
    ASSERT_EQ(MKGetPointImage2(t2.get(), p2.get(), p2.get()), 1);
    EXPECT_TRUE(near(coords(p2.get()), coords(r2.get())));
    Line2 l2 = line2(1, 2, 3), s2(MKCreateLine2());
    ASSERT_EQ(MKGetLineImage2(t2.get(), l2.get(), s2.get()), 1);
    ASSERT_EQ(MKGetLineImage2(t2.get(), l2.get(), l2.get()), 1);
    EXPECT_TRUE(near(coords(l2.get()), coords(s2.get())));
}

// ---- Bad input ----

TEST(Images, NonFiniteTransformationsAnswerZeroAndWrongHandlesMinusOne) {
    Transfo3 bad = nonFinite3();
    Point3 p = point3(1, 2, 3), r = point3(7, 7, 7);
    // Kept for exact comparison: a refused call must leave the result untouched, bit for bit, here
    // and at the end of the test.
    const auto before = coords(r.get());
    EXPECT_EQ(MKGetPointImage3(bad.get(), p.get(), r.get()), 0);
    EXPECT_EQ(coords(r.get()), before);
    Vector3 v = vector3(1, 2, 3);
    EXPECT_EQ(MKGetVectorImage3(bad.get(), v.get(), v.get()), 0);
    Plane3 pl = plane3(0, 0, 1, -1), pr = plane3(1, 0, 0, 0);
    EXPECT_EQ(MKGetPlaneImage3(bad.get(), pl.get(), pr.get()), 0);
    EXPECT_EQ(coords(pr.get()), (std::vector<double>{1, 0, 0, 0}));
    QuadricHandle s = sphere(0, 0, 0, 1), q = sphere(5, 5, 5, 1);
    const std::vector<double> frame(quadricOf(q).frame, quadricOf(q).frame + 16);
    EXPECT_EQ(MKGetQuadricImage3(bad.get(), s.get(), q.get()), 0);
    EXPECT_EQ(std::vector<double>(quadricOf(q).frame, quadricOf(q).frame + 16), frame);
    ConicHandle c = circle(0, 0, 0, 1), cr = circle(3, 3, 3, 1);
    EXPECT_EQ(MKGetConicImage3(bad.get(), c.get(), cr.get()), 0);
    // The circle about (3, 3, 3) lies in the plane z = 3, so a frame point still at that height
    // shows that the old conic was kept.
    EXPECT_NEAR(affine3(conicOf(cr).frame[0])[2], 3.0, 1e-12);
    Line3 l = line3({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(MKGetLineImage3(bad.get(), l.get(), l.get()), 0);

    // Huge numbers whose products overflow.
    Transfo3 huge = transfo3({1.7e308, 1.7e308, 1.7e308, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    Point3 far = point3(1, 1, 1, 0);
    // The first row sums three products near the largest double, about 1.8e308, so the x
    // coordinate overflows to infinity and the call answers 0 as for a NaN.
    EXPECT_EQ(MKGetPointImage3(huge.get(), far.get(), r.get()), 0);

    Transfo3 t = translation3(1, 0, 0);
    EXPECT_EQ(MKGetPointImage3(t.get(), p.get(), nullptr), -1);
    EXPECT_EQ(MKGetPointImage3(nullptr, p.get(), r.get()), -1);
    // The casts pass live handles of another type. The answer -1, rather than 0, shows that the
    // type of a handle is checked and not only whether it is null.
    EXPECT_EQ(MKGetPointImage3(t.get(), reinterpret_cast<sMKPoint3*>(v.get()), r.get()), -1);
    EXPECT_EQ(MKGetLineImage3(t.get(), l.get(), reinterpret_cast<sMKLine3*>(pr.get())), -1);
    EXPECT_EQ(MKGetQuadricImage3(t.get(), s.get(), reinterpret_cast<sMKQuadric3*>(c.get())), -1);
    EXPECT_EQ(MKGetConicImage3(reinterpret_cast<sMKTransfo3*>(p.get()), c.get(), cr.get()), -1);
    EXPECT_EQ(MKGetNetImage3(t.get(), nullptr, nullptr), -1);
    EXPECT_EQ(coords(r.get()), before);
}

// ---- Nets ----

class NetImage : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a cube whose
    // volume is 1.
    void SetUp() override {
        ASSERT_EQ(net().setReferencePolyhedron(2, 1.0), 4);  // the unit cube
        ASSERT_EQ(net().computeVolume(&volume), 1);
        ASSERT_NEAR(volume, 1.0, 1e-12);
        // The volume is stored by hand so that an image has a known value to carry over and scale.
        net().storedVolume = volume;
    }
    Net& net() { return mk::checked<Net>(source.get()); }
    Net& netOf(NetHandle& h) { return mk::checked<Net>(h.get()); }

    // Every face vertex of the image is M applied to the source's.
    void expectVerticesMapped(const Net& image, const std::vector<double>& m) {
        // Checked first, because the loops index both nets with the same face number.
        ASSERT_EQ(image.faceCount(), net().faceCount());
        for (int f = 0; f < image.faceCount(); ++f)
            for (int i = 0; i < image.faces[f]->vertexCount(); ++i) {
                const double* x = net().faces[f]->vertices[i].position;
                std::vector<double> y(3);
                for (int r = 0; r < 3; ++r)
                    y[r] = m[4 * r] * x[0] + m[4 * r + 1] * x[1] + m[4 * r + 2] * x[2] + m[4 * r + 3];
                // The source position is used as it stands, while the image position is divided by
                // its weight before the comparison.
                EXPECT_TRUE(near(affine3(image.faces[f]->vertices[i].position), y, 1e-12)) << f << " " << i;
            }
    }

    NetHandle source{MKCreateNet3()};
    NetHandle result{MKCreateNet3()};
    double volume = 0.0;
};

TEST_F(NetImage, ANonUniformScaleIsNoSimilitude) {
    // Only x is stretched, so lengths change by direction and no single scale describes the map.
    Transfo3 t = transfo3({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_EQ(MKGetNetImage3(t.get(), source.get(), result.get()), 0);
    // The last row makes the weight x + 1, so the map is not affine.
    Transfo3 projective = transfo3({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1});
    EXPECT_EQ(MKGetNetImage3(projective.get(), source.get(), result.get()), 0);
    EXPECT_EQ(MKGetNetImage3(nonFinite3().get(), source.get(), result.get()), 0);
}

TEST_F(NetImage, ARotationMovesEveryFaceAndKeepsTheVolume) {
    // The same matrix as below, kept by rows for the vertex check: a quarter turn about x with a
    // shift of 2, taking (1, 1, 0) to (3, 0, 1).
    const std::vector<double> m = {1, 0, 0, 2, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    Transfo3 t = transfo3({1, 0, 0, 2, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(MKGetNetImage3(t.get(), source.get(), result.get()), 1);
    expectVerticesMapped(netOf(result), m);
    EXPECT_NEAR(netOf(result).storedVolume, 1.0, 1e-12);
    double recomputed = 0.0;
    // Recomputing from the moved faces checks that the stored number and the geometry agree.
    ASSERT_EQ(netOf(result).computeVolume(&recomputed), 1);
    EXPECT_NEAR(recomputed, 1.0, 1e-12);
}

TEST_F(NetImage, TheVolumeFollowsTheScale) {
    struct Case {
        const char* name;
        std::vector<double> rows;
        double volume;  // negative: not yet computed
    };
    const Case cases[] = {
        {"dilation by 2", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, 8.0},
        {"dilation by 2 stored at another scale", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5}, 8.0},
        {"point reflection", {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, -1.0},
        {"turn and dilation by 2", {0, -2, 0, 1, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, 8.0},
    };
    for (const Case& c : cases) {
        Transfo3 t(MKCreateTransfo3());
        std::vector<double> byColumns(16);
        // Turns rows into columns for the setter: entry 3, which is row 0 and column 3, goes to
        // place 12.
        for (int i = 0; i < 16; ++i) byColumns[(i % 4) * 4 + i / 4] = c.rows[i];
        ASSERT_EQ(MKSetTransfoDoubleMatrix3(byColumns.data(), t.get()), 0);  // scaled to unit norm
        NetHandle image(MKCreateNet3());
        EXPECT_EQ(MKGetNetImage3(t.get(), source.get(), image.get()), 1) << c.name;
        if (c.volume < 0) {
            // For the reflection only the sign is checked; the -1.0 in the table is a marker and
            // not an expected volume.
            EXPECT_LT(netOf(image).storedVolume, 0.0) << c.name;
        } else {
            // Lengths double, so the unit volume becomes 2 * 2 * 2 = 8.
            EXPECT_NEAR(netOf(image).storedVolume, c.volume, 1e-9) << c.name;
            double recomputed = 0.0;
            ASSERT_EQ(netOf(image).computeVolume(&recomputed), 1);
            EXPECT_NEAR(recomputed, c.volume, 1e-9) << c.name;
        }
        std::vector<double> m = c.rows;
        // Brings the corner to 1, as the vertex check requires: the case with corner 0.5 becomes a
        // plain scale by 2. The divisor is read from the table because the loop changes m, corner
        // included.
        for (double& x : m) x /= c.rows[15];
        expectVerticesMapped(netOf(image), m);
    }
}

TEST_F(NetImage, InPlaceEqualsASeparateResult) {
    Transfo3 t = transfo3({0, -2, 0, 1, 2, 0, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1});
    ASSERT_EQ(MKGetNetImage3(t.get(), source.get(), result.get()), 1);
    NetHandle copy(MKCreateNet3());
    // The image is made in place on a copy, so the source net stays as it was for the separate
    // result.
    ASSERT_EQ(MKCopyNet3(source.get(), copy.get()), 0);
    ASSERT_EQ(MKGetNetImage3(t.get(), copy.get(), copy.get()), 1);
    const Net& a = netOf(result);
    const Net& b = netOf(copy);
    ASSERT_EQ(a.faceCount(), b.faceCount());
    for (int f = 0; f < a.faceCount(); ++f) {
        const auto& pa = a.faces[f]->placement;
        const auto& pb = b.faces[f]->placement;
        // Rotation, position and scale are compared exactly, without a tolerance: both ways must
        // give the same numbers to the last bit.
        EXPECT_EQ(std::vector<double>(pa.rotation, pa.rotation + 9),
                  std::vector<double>(pb.rotation, pb.rotation + 9));
        EXPECT_EQ(std::vector<double>(pa.position, pa.position + 3),
                  std::vector<double>(pb.position, pb.position + 3));
        EXPECT_EQ(pa.scale, pb.scale);
    }
    EXPECT_EQ(a.storedVolume, b.storedVolume);
    EXPECT_NEAR(a.storedVolume, 8.0, 1e-9);
}

TEST_F(NetImage, AFaceWithoutVerticesStopsTheImage) {
    // The new face has no vertices yet, while the cube's other faces are complete. One such face
    // is enough to make the whole call answer 0, even under a plain shift.
    net().appendNewFace();
    Transfo3 t = translation3(1, 0, 0);
    EXPECT_EQ(MKGetNetImage3(t.get(), source.get(), result.get()), 0);
}

}  // namespace

}  // namespace images_test
