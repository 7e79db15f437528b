// Quadrics as values: spheres and their matrices, the sphere builder's
// planes, cones and cylinders, plane sections and line intersections.
#include <gtest/gtest.h>

#include <cmath>

#include "QuadricFixtures.h"
#include "algebra/DenseAlgebra.h"
#include "linear/Constructions.h"

namespace quadricvalues_test {

namespace {

using namespace quadrictest;
using mk::LinearSystems::Line3;
using mk::LinearSystems::Plane3;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Looks inside quadrics built from simple data and checks what they hold: matrix entries, kinds,
// bounding planes and factors, then the conics and points that plane sections and line
// intersections derive from them. Most tests reach the object behind a handle with quadricOf and
// call its methods directly; the exports serve for copying, destroying and testing points on a
// conic. The plane helper takes a, b, c, d of ax + by + cz + d = 0.
Plane3 plane(double a, double b, double c, double d) {
    Plane3 p;
    const double n[4] = {a, b, c, d};
    EXPECT_TRUE(p.setCoordinates(n, kBits));
    return p;
}

TEST(Spheres, MatrixOfCentreAndRadius) {
    QuadricHandle s = sphere(1.0, 2.0, 3.0, 2.0);
    const Quadric3& q = quadricOf(s);
    EXPECT_EQ(q.kind, 0);
    const double* m = q.matrix;
    EXPECT_EQ(m[0], 1.0);
    EXPECT_EQ(m[5], 1.0);
    EXPECT_EQ(m[10], 1.0);
    // The matrix holds |x - c|^2 - r^2: ones on the diagonal, -c in the last row and column, and
    // c.c - r^2 = 1 + 4 + 9 - 4 = 10 in the corner.
    EXPECT_NEAR(m[15], 10.0, 1e-12);
    EXPECT_EQ(m[12], -1.0);
    EXPECT_EQ(m[13], -2.0);
    EXPECT_EQ(m[14], -3.0);
    // The mirror entry of m[12]: both halves of the symmetric matrix are filled.
    EXPECT_EQ(m[3], -1.0);
}

TEST(Spheres, PointsAtInfinityGivePlanes) {
    Quadric3 q;
    // The fourth coordinate is the weight; 0 makes the point infinitely far away in direction z.
    const double c[4] = {1, 2, 3, 1}, infinite[4] = {0, 0, 1, 0};
    EXPECT_EQ(q.setSphereByCentreAndPoint(c, infinite, kBits), 0);
    EXPECT_EQ(q.kind, 5);
    // A finite centre with a point at infinity gives an infinite radius, and the result is the
    // plane at infinity (0, 0, 0, 1), kept in column 3.
    EXPECT_TRUE(near(std::vector<double>(q.column(3), q.column(3) + 4), {0, 0, 0, 1}, 1e-15));
    // A centre at infinity: the plane through the point across the direction.
    const double p[4] = {0, 0, 2, 1};
    EXPECT_EQ(q.setSphereByCentreAndPoint(infinite, p, kBits), 0);
    EXPECT_EQ(q.kind, 5);
    EXPECT_TRUE(sameDirection(std::vector<double>(q.column(3), q.column(3) + 4), {0, 0, 1, -2}));
    // Centre and point coincide, which leaves no radius; this and a NaN coordinate are refused
    // with -1, while the planes above answer 0.
    EXPECT_EQ(q.setSphereByCentreAndPoint(c, c, kBits), -1);
    const double nan[4] = {NAN, 0, 0, 1};
    EXPECT_EQ(q.setSphereByCentreAndPoint(nan, p, kBits), -1);
}

TEST(Cones, BoundingPlanesAndFlatCones) {
    QuadricHandle c = cone(1.0, 0.0, 0.0, 1.0, 1.0);
    const Quadric3& q = quadricOf(c);
    // Plane 1 is the base plane z = 0, and its normal may point either way.
    EXPECT_TRUE(sameDirection(std::vector<double>(q.plane1, q.plane1 + 4), {0, 0, 1, 0}) ||
                sameDirection(std::vector<double>(q.plane1, q.plane1 + 4), {0, 0, -1, 0}));
    // Plane 2 passes through the apex parallel to the base, at z = 1. The x and y of this point
    // are arbitrary, so the test fails if the plane is tilted.
    const double onPlane2[4] = {5, 7, 1, 1};
    EXPECT_NEAR(
        q.plane2[0] * onPlane2[0] + q.plane2[1] * onPlane2[1] + q.plane2[2] * onPlane2[2] + q.plane2[3], 0.0,
        1e-12);
    // Points of the cone make Q vanish: the apex and (1, 0, 0).
    for (const std::vector<double>& x : {std::vector<double>{0, 0, 1, 1}, {1, 0, 0, 1}, {0.5, 0, 0.5, 1}}) {
        double qx[4];
        mk::multiplySymmetricMatrixVector(4, q.matrix, 4, x.data(), 1, qx, 1);
        EXPECT_NEAR(mk::dotProduct(4, x.data(), 1, qx, 1), 0.0, 1e-12);
    }
    // An apex in the base plane: flat, Q the plane twice, identity factors.
    QuadricHandle flat = cone(1.0, 3.0, 0.0, 0.0, 1.0, false);
    EXPECT_TRUE(quadricOf(flat).flat);
    EXPECT_EQ(quadricOf(flat).factors[0], 1.0);
    EXPECT_EQ(quadricOf(flat).factors[1], 0.0);
    EXPECT_NEAR(std::fabs(quadricOf(flat).matrix[10]), 1.0, 1e-12);
}

TEST(PlaneSections, SpheresConesCylinders) {
    QuadricHandle s = sphere(1.0, 2.0, 3.0, 2.0);
    Conic3 section;
    ASSERT_TRUE(quadricOf(s).planeSection(plane(0, 0, 1, -3), section, kBits));
    EXPECT_EQ(section.affineKind(kBits), 7);
    double length = 0.0, centre[4];
    // The plane z = 3 goes through the centre, so the section is a great circle of radius 2 and
    // length 4 pi.
    ASSERT_EQ(section.perimeter(kBits, &length), 1);
    EXPECT_NEAR(length, 4.0 * M_PI, 1e-9);
    ASSERT_TRUE(section.centre(centre, kBits));
    EXPECT_TRUE(near(affinePoint(centre), {1, 2, 3}, 1e-12));
    // A plane beyond the sphere has no section.
    EXPECT_FALSE(quadricOf(s).planeSection(plane(0, 0, 1, -6), section, kBits));

    // A cone cut through its apex: two generators, one, or none.
    QuadricHandle c = cone(1.0, 0.0, 0.0, 1.0, 1.0);
    Conic3 pair, single;
    ASSERT_TRUE(quadricOf(c).planeSection(plane(0, 1, 0, 0), pair, kBits));
    EXPECT_EQ(pair.kind, 1);
    sMKPoint3* onGenerator = MKCreatePoint3();
    // The midpoint between the apex (0, 0, 1) and the base point (1, 0, 0), so it lies on a
    // generator that both the cut y = 0 and the tangent plane x + z = 1 contain.
    const double g[4] = {0.5, 0, 0.5, 1};
    MKSetPointDoubleCoordinates3(g, onGenerator);
    ConicHandle pairHandle(MKCreateConic3());
    // The point test is an export that takes a handle, so the section is copied into one first.
    conicOf(pairHandle) = pair;
    EXPECT_EQ(MKIsPointOnConic3(onGenerator, pairHandle.get()), 1);
    ASSERT_TRUE(quadricOf(c).planeSection(plane(1, 0, 1, -1), single, kBits));  // tangent along x = 1 - z
    EXPECT_EQ(single.kind, 2);
    ConicHandle singleHandle(MKCreateConic3());
    conicOf(singleHandle) = single;
    EXPECT_EQ(MKIsPointOnConic3(onGenerator, singleHandle.get()), 1);
    // This point also satisfies x + z = 1 but is off the generator, so the answer 0 shows that the
    // conic is the line and not its whole plane.
    const double off[4] = {0.5, 0.3, 0.5, 1};
    MKSetPointDoubleCoordinates3(off, onGenerator);
    EXPECT_EQ(MKIsPointOnConic3(onGenerator, singleHandle.get()), 0);
    MKDestroyPoint3(onGenerator);
    // The plane x + 2z = 2 holds the apex but reaches the base level at x = 2, outside the unit
    // circle, so it meets no generator. A lone point is not reported as a section.
    EXPECT_FALSE(quadricOf(c).planeSection(plane(1, 0, 2, -2), single, kBits));  // only the apex

    // A cylinder cut across its generators: the base circle moved along them.
    QuadricHandle cylinder = cone(1.0, 0.0, 0.0, 1.0, 0.0, false);
    Conic3 moved;
    ASSERT_TRUE(quadricOf(cylinder).planeSection(plane(0, 0, 1, -2), moved, kBits));
    EXPECT_EQ(moved.affineKind(kBits), 7);
    ASSERT_TRUE(moved.centre(centre, kBits));
    EXPECT_TRUE(near(affinePoint(centre), {0, 0, 2}, 1e-12));
}

TEST(LineIntersections, SecantAndTangent) {
    QuadricHandle s = sphere(0.0, 0.0, 0.0, 1.0);
    Line3 secant, tangent;
    const double a[4] = {-3, 0, 0, 1}, b[4] = {3, 0, 0, 1}, ta[4] = {-3, 1, 0, 1}, tb[4] = {3, 1, 0, 1};
    ASSERT_TRUE(secant.setByTwoPoints(a, b, kBits));
    ASSERT_TRUE(tangent.setByTwoPoints(ta, tb, kBits));
    double p1[4], p2[4];
    ASSERT_EQ(quadricOf(s).intersectLine(secant, p1, p2, kBits), 2);
    // The points are homogeneous and must be divided by their weight. The order is fixed here: the
    // line is given from x = -3 to x = 3 and the first hit is the one at -1.
    EXPECT_NEAR(p1[0] / p1[3], -1.0, 1e-12);
    EXPECT_NEAR(p2[0] / p2[3], 1.0, 1e-12);
    EXPECT_EQ(quadricOf(s).intersectLine(tangent, p1, p2, kBits), 1);
}

TEST(QuadricValues, NewQuadricAndCopies) {
    QuadricHandle fresh(MKCreateQuadric3());
    EXPECT_EQ(quadricOf(fresh).kind, 1);
    EXPECT_EQ(quadricOf(fresh).plane1[3], 1.0);
    EXPECT_EQ(quadricOf(fresh).plane2[3], 1.0);
    // A new quadric has nothing to derive its matrix from, so update reports false.
    EXPECT_FALSE(quadricOf(fresh).update(kBits));
    QuadricHandle s = sphere(1.0, 0.0, 0.0, 3.0);
    // The source comes first and the target second. The former content of the target, kind 1, is
    // replaced along with the matrix.
    ASSERT_EQ(MKCopyQuadric3(s.get(), fresh.get()), 0);
    EXPECT_EQ(quadricOf(fresh).kind, 0);
    EXPECT_EQ(quadricOf(fresh).matrix[15], quadricOf(s).matrix[15]);
    EXPECT_EQ(MKCopyQuadric3(s.get(), nullptr), -1);
    EXPECT_EQ(MKDestroyQuadric3(nullptr), -1);
}

}  // namespace

}  // namespace quadricvalues_test
