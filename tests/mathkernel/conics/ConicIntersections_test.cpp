// Intersections of space conics with lines and planes.
#include <gtest/gtest.h>
#include <ovxmk/MKConics.h>

#include <cmath>

#include "ConicFixtures.h"

namespace {

using namespace conictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

TEST(LineAndConic, SecantTangentAndMissingLines) {
    ConicHandle unit = circle(0, 0, 0, 1);
    lineartest::Point3 p = point3(7, 7, 7), q = point3(7, 7, 7);
    lineartest::Line3 secant = lineartest::line3({-3, 0, 0, 1}, {3, 0, 0, 1});
    ASSERT_EQ(MKGetPointsByLineAndConic3(secant.get(), unit.get(), p.get(), q.get()), 2);
    EXPECT_NEAR(std::fabs(affine(coords(p.get()))[0]), 1.0, 1e-12);
    EXPECT_NEAR(affine(coords(p.get()))[0] + affine(coords(q.get()))[0], 0.0, 1e-12);
    lineartest::Line3 tangent = lineartest::line3({0, 1, 0, 1}, {1, 1, 0, 1});
    // A tangency may come out as two points within rounding of each other.
    const int touching = MKGetPointsByLineAndConic3(tangent.get(), unit.get(), p.get(), q.get());
    EXPECT_GE(touching, 1);
    EXPECT_TRUE(near(affine(coords(p.get())), {0, 1, 0}, 1e-6));
    lineartest::Line3 away = lineartest::line3({0, 2, 0, 1}, {1, 2, 0, 1});
    const std::vector<double> before = coords(p.get());
    EXPECT_EQ(MKGetPointsByLineAndConic3(away.get(), unit.get(), p.get(), q.get()), 0);
    EXPECT_EQ(coords(p.get()), before);
    ConicHandle fresh(MKCreateConic3());
    EXPECT_EQ(MKGetPointsByLineAndConic3(secant.get(), fresh.get(), p.get(), q.get()), -1);
    EXPECT_EQ(MKGetPointsByLineAndConic3(secant.get(), unit.get(), nullptr, q.get()), -1);
}

TEST(PlaneAndConic, CrossingPlaneAndOwnPlane) {
    ConicHandle unit = circle(0, 0, 0, 1);
    lineartest::Point3 p = point3(0, 0, 0), q = point3(0, 0, 0);
    lineartest::Plane3 crossing = plane3(1, 0, 0, 0), own = plane3(0, 0, 1, 0);
    ASSERT_EQ(MKGetPointsByPlaneAndConic3(crossing.get(), unit.get(), p.get(), q.get()), 2);
    EXPECT_NEAR(std::fabs(affine(coords(p.get()))[1]), 1.0, 1e-12);
    EXPECT_EQ(MKGetPointsByPlaneAndConic3(own.get(), unit.get(), p.get(), q.get()), 0);
}

}  // namespace
