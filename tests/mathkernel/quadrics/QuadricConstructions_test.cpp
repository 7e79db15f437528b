// Quadric constructions: spheres by centre and point, radius or four
// points, polar planes and poles, cones and cylinders on conics, circular
// cylinders bounded along an axis, barycentres and sphere coordinates.
#include <gtest/gtest.h>
#include <ovxmk/MKSubsets.h>

#include <cmath>

#include "QuadricFixtures.h"
#include "algebra/DenseAlgebra.h"

namespace quadricconstructions_test {

namespace {

using namespace quadrictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// A failed call is recorded without stopping the test, so the caller's own comparison still runs.
std::vector<double> barycentre(sMKQuadric3* q) {
    lineartest::Point3 p = point3(0, 0, 0);
    EXPECT_EQ(MKGetQuadricBarycenter(q, nullptr, p.get()), 1);
    return affine(coords(p.get()));
}

// The sphere has centre (1, 2, 3) and radius 5 - 3 = 2.
TEST(Spheres, CentreAndPointCoordinatesAndPolars) {
    lineartest::Point3 c = point3(1, 2, 3), p = point3(1, 2, 5), origin = point3(0, 0, 0);
    QuadricHandle s(MKCreateQuadric3());
    ASSERT_EQ(MKGetSphereByCenterAndPoint3(c.get(), p.get(), s.get()), 1);
    double out[5] = {};
    ASSERT_EQ(MKGetSphereDoubleCoordinates3(s.get(), out), 1);
    // The five values are the centre with its weight, then the radius.
    EXPECT_TRUE(near({out[0], out[1], out[2], out[3], out[4]}, {1, 2, 3, 1, 2}));
    lineartest::Plane3 polar = plane3(1, 0, 0, 0);
    ASSERT_EQ(MKGetPolarPlaneByPointAndQuadric3(origin.get(), s.get(), polar.get()), 1);
    // The polar plane is the quadric's matrix times the point. For the origin that is the last
    // column of (x - 1)^2 + (y - 2)^2 + (z - 3)^2 - 4, whose constant is 1 + 4 + 9 - 4 = 10.
    EXPECT_TRUE(sameDirection(coords(polar.get()), {-1, -2, -3, 10}));
    // The pole of the plane at infinity is the centre of the sphere.
    lineartest::Plane3 infinity = plane3(0, 0, 0, 1);
    lineartest::Point3 pole = point3(0, 0, 0);
    ASSERT_EQ(MKGetPolarPointByPlaneAndQuadric3(infinity.get(), s.get(), pole.get()), 1);
    EXPECT_TRUE(near(affine(coords(pole.get())), {1, 2, 3}));
    EXPECT_TRUE(near(barycentre(s.get()), {1, 2, 3}));

    // A point equal to the centre would give radius zero and is refused with -1.
    EXPECT_EQ(MKGetSphereByCenterAndPoint3(c.get(), c.get(), s.get()), -1);
    EXPECT_EQ(MKGetSphereDoubleCoordinates3(s.get(), nullptr), -1);
}

// With its centre at infinity in the z direction, the sphere through (0, 0, 5) flattens into the
// plane z = 5, that is (0, 0, 1, -5). The return value 0 marks this degenerate result, which is
// still written and can be read back.
TEST(Spheres, CentreAtInfinityGivesAPlane) {
    lineartest::Point3 c = point3(0, 0, 1, 0), p = point3(0, 0, 5);
    QuadricHandle s(MKCreateQuadric3());
    ASSERT_EQ(MKGetSphereByCenterAndPoint3(c.get(), p.get(), s.get()), 0);
    double out[5] = {};
    // For a plane the reading also returns 0, with the plane's coordinates in the first four
    // places and zero where the radius would be.
    ASSERT_EQ(MKGetSphereDoubleCoordinates3(s.get(), out), 0);
    EXPECT_TRUE(sameDirection({out[0], out[1], out[2], out[3]}, {0, 0, 1, -5}, false));
    EXPECT_EQ(out[4], 0.0);
    lineartest::Plane3 plane = plane3(1, 0, 0, 0);
    ASSERT_EQ(MKGetPlaneOfDegeneratedQuadric3(s.get(), plane.get()), 1);
    EXPECT_TRUE(sameDirection(coords(plane.get()), {0, 0, 1, -5}, false));
    // A degenerate quadric gives no pole, even for its own plane.
    lineartest::Point3 pole = point3(0, 0, 0);
    EXPECT_EQ(MKGetPolarPointByPlaneAndQuadric3(plane.get(), s.get(), pole.get()), 0);
}

TEST(Spheres, RadiusAndFourPoints) {
    lineartest::Point3 c = point3(1, 0, 0);
    Real r = real(2.0), zero = real(0.0);
    QuadricHandle s(MKCreateQuadric3());
    ASSERT_EQ(MKGetSphereByCenterAndRadius3(c.get(), r.get(), s.get()), 1);
    EXPECT_EQ(quadricOf(s).coefficients[0], 2.0);
    // Here 0 means that nothing was built: the earlier sphere of radius 2 stays in the handle.
    EXPECT_EQ(MKGetSphereByCenterAndRadius3(c.get(), zero.get(), s.get()), 0);
    EXPECT_EQ(quadricOf(s).coefficients[0], 2.0);

    // All four points lie at distance 2 from (1, 0, 0), so the solved sphere must have that centre
    // and radius, up to rounding.
    lineartest::Point3 a = point3(3, 0, 0), b = point3(1, 2, 0), d = point3(1, 0, 2), e = point3(-1, 0, 0);
    ASSERT_EQ(MKGetSphereByFourPoints3(a.get(), b.get(), d.get(), e.get(), s.get()), 1);
    EXPECT_TRUE(near(barycentre(s.get()), {1, 0, 0}));
    EXPECT_NEAR(quadricOf(s).coefficients[0], 2.0, 1e-12);
    // The corners of a unit square share the plane z = 0, so they fix no sphere. Unlike the zero
    // radius above, this 0 comes with a changed quadric, now of kind 5.
    lineartest::Point3 f = point3(0, 0, 0), g = point3(1, 0, 0), h = point3(0, 1, 0), k = point3(1, 1, 0);
    ASSERT_EQ(MKGetSphereByFourPoints3(f.get(), g.get(), h.get(), k.get(), s.get()), 0);
    EXPECT_EQ(quadricOf(s).kind, 5);
    // A point of weight 0 is refused with -1.
    lineartest::Point3 far = point3(1, 0, 0, 0);
    EXPECT_EQ(MKGetSphereByFourPoints3(f.get(), g.get(), h.get(), far.get(), s.get()), -1);
}

TEST(Cones, ConeOnACircleAndItsProductByAVector) {
    ConicHandle base = circle(0, 0, 0, 1);
    lineartest::Point3 apex = point3(0, 0, 1);
    QuadricHandle cone(MKCreateQuadric3());
    ASSERT_EQ(MKGetConeByConicAndPoint3(base.get(), apex.get(), cone.get()), 1);
    const Quadric3& q = quadricOf(cone);
    EXPECT_EQ(q.kind, 2);
    // The first bounding plane is the base plane z = 0 and the second is its parallel z = 1
    // through the apex.
    EXPECT_TRUE(sameDirection({q.plane1, q.plane1 + 4}, {0, 0, 1, 0}, false));
    EXPECT_TRUE(sameDirection({q.plane2, q.plane2 + 4}, {0, 0, 1, -1}, false));
    // The barycentre of a solid cone lies a quarter of the way from base to apex.
    EXPECT_TRUE(near(barycentre(cone.get()), {0, 0, 0.25}));

    // The vector sets both direction and height, so the second plane is z = 2 and the barycentre
    // sits halfway up, at z = 1.
    lineartest::Vector3 v = vector3(0, 0, 2);
    QuadricHandle cylinder(MKCreateQuadric3());
    ASSERT_EQ(MKGetCylinderProductOfConicByVector3(base.get(), v.get(), cylinder.get()), 1);
    const Quadric3& c = quadricOf(cylinder);
    EXPECT_TRUE(sameDirection({c.plane2, c.plane2 + 4}, {0, 0, 1, -2}));
    EXPECT_TRUE(near(barycentre(cylinder.get()), {0, 0, 1}));
    // Only the weight of this point is nonzero, so qc[3] is the value of the quadratic form at the
    // base centre; the test fixes its sign.
    double centre[4] = {0, 0, 0, 1}, qc[4];
    mk::multiplySymmetricMatrixVector(4, c.matrix, 4, centre, 1, qc, 1);
    EXPECT_GE(qc[3], 0.0);

    // Three of the points lie on y = 0 and two on y = 1, so the conic is a pair of parallel lines.
    // It is a valid conic, but no cone is built on it.
    ConicHandle pair(MKCreateConic3());
    std::vector<double> points = fivePoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    ASSERT_EQ(conicOf(pair).setByFivePoints(points.data(), kBits), 1);
    EXPECT_EQ(MKGetConeByConicAndPoint3(pair.get(), apex.get(), cone.get()), 0);
}

// A full axis has no ends to bound the cylinder, so the planes are set 8 units either side of the
// origin.
TEST(Cylinders, AroundAnAxisBoundedAlongIt) {
    lineartest::Line3 axis = lineartest::line3({0, 0, 0, 1}, {0, 0, 1, 1});
    lineartest::Point3 p = point3(1, 0, 0);
    QuadricHandle cylinder(MKCreateQuadric3());
    ASSERT_EQ(MKGetCylinderByAxisAndPoint3(axis.get(), p.get(), cylinder.get()), 1);
    const Quadric3& q = quadricOf(cylinder);
    EXPECT_EQ(q.kind, 2);
    // A plane (0, 0, c, d) cuts the z axis at -d / c. Which plane is the lower one is left open,
    // hence the minimum and maximum below.
    const double z1 = -q.plane1[3] / q.plane1[2], z2 = -q.plane2[3] / q.plane2[2];
    EXPECT_NEAR(std::min(z1, z2), -8.0, 1e-12);
    EXPECT_NEAR(std::max(z1, z2), 8.0, 1e-12);
    // A point on the axis lies inside the cylinder, where the form must not be positive.
    double onAxis[4] = {0, 0, 3, 1}, qx[4];
    mk::multiplySymmetricMatrixVector(4, q.matrix, 4, onAxis, 1, qx, 1);
    EXPECT_LE(mk::dotProduct(4, onAxis, 1, qx, 1), 0.0);

    // This must be a copy: q refers to the object inside the handle and would show any change made
    // by the next call.
    const Quadric3 before = q;
    // A newly created subset is not a ray, so the call returns 0 and must leave the cylinder's
    // planes alone.
    LineSubset3 ray = lineSubset3();
    EXPECT_EQ(MKGetCylinderByRayAndPoint3(axis.get(), ray.get(), p.get(), cylinder.get()), 0);
    EXPECT_EQ(q.plane1[3], before.plane1[3]);
    EXPECT_EQ(MKGetCylinderByAxisAndPoint3(axis.get(), nullptr, cylinder.get()), -1);
}

// The segment's ends bound the cylinder at z = 1 and z = 4; the point (2, 0, 2) only sets the
// radius to 2.
TEST(Cylinders, OnASegmentAndOnAConicAlongALine) {
    lineartest::Point3 a = point3(0, 0, 1), b = point3(0, 0, 4), p = point3(2, 0, 2);
    lineartest::Line3 axis = lineartest::line3({0, 0, 0, 1}, {0, 0, 1, 1});
    LineSubset3 segment = lineSubset3();
    ASSERT_EQ(MKGetSegmentByTwoPoints3(a.get(), b.get(), axis.get(), segment.get()), 2);
    QuadricHandle cylinder(MKCreateQuadric3());
    ASSERT_EQ(MKGetCylinderBySegmentAndPoint3(axis.get(), segment.get(), p.get(), cylinder.get()), 1);
    const Quadric3& q = quadricOf(cylinder);
    const double z1 = -q.plane1[3] / q.plane1[2], z2 = -q.plane2[3] / q.plane2[2];
    EXPECT_NEAR(std::min(z1, z2), 1.0, 1e-12);
    EXPECT_NEAR(std::max(z1, z2), 4.0, 1e-12);

    ConicHandle base = circle(0, 0, 0, 1);
    // The line runs in direction (1, 0, 1), oblique to the circle's plane z = 0.
    lineartest::Line3 slanted = lineartest::line3({0, 0, 0, 1}, {1, 0, 1, 1});
    QuadricHandle oblique(MKCreateQuadric3());
    ASSERT_EQ(MKGetCylinderProductOfConicByLine3(base.get(), slanted.get(), oblique.get()), 1);
    const Quadric3& o = quadricOf(oblique);
    EXPECT_EQ(o.kind, 2);
    // The last column holds the apex, and its weight 0 puts it at infinity, which makes the
    // surface a cylinder and not a cone.
    EXPECT_EQ(o.column(3)[3], 0.0);
    // Both bounding planes are perpendicular to the line.
    EXPECT_TRUE(sameDirection({o.plane1[0], o.plane1[1], o.plane1[2]}, {1, 0, 1}, false));
    EXPECT_TRUE(sameDirection({o.plane2[0], o.plane2[1], o.plane2[2]}, {1, 0, 1}, false));
}

TEST(Readings, OtherKindsAndWrongHandles) {
    QuadricHandle fresh(MKCreateQuadric3());
    lineartest::Point3 p = point3(0, 0, 0);
    // The sevens show that a refused reading leaves the array untouched.
    double out[5] = {7, 7, 7, 7, 7};
    EXPECT_EQ(MKGetSphereDoubleCoordinates3(fresh.get(), out), -1);
    EXPECT_EQ(out[0], 7.0);
    // A quadric not yet set gives 0 for the barycentre, while a null handle gives -1.
    EXPECT_EQ(MKGetQuadricBarycenter(fresh.get(), nullptr, p.get()), 0);
    EXPECT_EQ(MKGetQuadricBarycenter(nullptr, nullptr, p.get()), -1);
}

}  // namespace

}  // namespace quadricconstructions_test
