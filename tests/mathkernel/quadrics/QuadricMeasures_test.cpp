// Areas and volumes of spheres, cones and cylinders.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "QuadricFixtures.h"

namespace quadricmeasures_test {

namespace {

using namespace quadrictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

// Checks areas and volumes against closed formulas, or against a numerical sum where the area has
// no simple one. The helpers area and volume wrap the two exports and return the answer code
// together with the number read back, so a test can check either from one call. The expected areas
// count the curved surface alone, without base discs or caps.
struct Measure {
    int answer;
    double value;
};

// A new Real is made for each call, so repeated measurements of one quadric cannot see an earlier
// result.
Measure area(sMKQuadric3* q) {
    Real r = real();
    const int answer = MKGetAreaOfQuadric3(q, r.get());
    return {answer, value(r)};
}

Measure volume(sMKQuadric3* q) {
    Real r = real();
    const int answer = MKGetVolumeOfQuadric3(q, r.get());
    return {answer, value(r)};
}

TEST(QuadricMeasures, SphereAndRightCone) {
    QuadricHandle s = sphere(1, 2, 3, 2);
    // With radius 2 the area is 4 * pi * 4 = 16 pi and the volume 4/3 * pi * 8 = 32 pi / 3; the
    // centre plays no part.
    EXPECT_EQ(area(s.get()).answer, 1);
    EXPECT_NEAR(area(s.get()).value, 16 * M_PI, 1e-12);
    EXPECT_NEAR(volume(s.get()).value, 32 * M_PI / 3, 1e-12);

    // Base radius 1 and apex at height 3 give a slant length of sqrt(1 + 9), so the lateral area
    // is pi * sqrt(10) and the volume pi * 3 / 3 = pi.
    QuadricHandle right = cone(1, 0, 0, 3, 1);
    EXPECT_EQ(area(right.get()).answer, 1);
    EXPECT_NEAR(area(right.get()).value, M_PI * std::sqrt(10.0), 1e-12);
    EXPECT_EQ(volume(right.get()).answer, 1);
    EXPECT_NEAR(volume(right.get()).value, M_PI, 1e-12);
}

TEST(QuadricMeasures, ObliqueConeBySubdivision) {
    QuadricHandle oblique = cone(1, 1, 0, 3, 1);
    const Measure a = area(oblique.get());
    ASSERT_EQ(a.answer, 1);
    // The lateral area of the oblique cone, by a fine numerical sum.
    double sum = 0.0;
    const int n = 200000;
    for (int k = 0; k < n; ++k) {
        const double s0 = 2 * M_PI * k / n, s1 = 2 * M_PI * (k + 1) / n;
        // p and q run from the apex (1, 0, 3) to two neighbouring points of the unit circle in z =
        // 0. Half the length of their cross product is the area of the thin triangle between them.
        const double p[3] = {std::cos(s0) - 1, std::sin(s0), -3}, q[3] = {std::cos(s1) - 1, std::sin(s1), -3};
        const double c[3] = {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
        sum += std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
    }
    EXPECT_NEAR(a.value, sum, sum * 1e-5);
    // Shifting the apex sideways keeps base area and height, so the volume is still pi although
    // the lateral area changes.
    EXPECT_NEAR(volume(oblique.get()).value, M_PI, 1e-12);
}

TEST(QuadricMeasures, CylinderAroundAnAxisAndUnboundedKinds) {
    lineartest::Line3 axis = lineartest::line3({0, 0, 1, 1}, {0, 0, 0, 1});
    lineartest::Point3 p = point3(1, 0, 0);
    QuadricHandle cylinder(MKCreateQuadric3());
    ASSERT_EQ(MKGetCylinderByAxisAndPoint3(axis.get(), p.get(), cylinder.get()), 1);
    // The axis and the point (1, 0, 0) fix radius 1 but no length. Both figures match a height of
    // 16: 2 * pi * 16 = 32 pi and pi * 16.
    EXPECT_NEAR(area(cylinder.get()).value, 32 * M_PI, 1e-9);
    EXPECT_NEAR(volume(cylinder.get()).value, 16 * M_PI, 1e-9);

    QuadricHandle fresh(MKCreateQuadric3());
    // A newly created quadric has no measure: the answer is 0 and the area reads DBL_MAX. A null
    // quadric is told apart by -1.
    EXPECT_EQ(area(fresh.get()).answer, 0);
    EXPECT_EQ(area(fresh.get()).value, DBL_MAX);
    EXPECT_EQ(volume(fresh.get()).answer, 0);
    Real r = real();
    EXPECT_EQ(MKGetAreaOfQuadric3(nullptr, r.get()), -1);
}

}  // namespace

}  // namespace quadricmeasures_test
