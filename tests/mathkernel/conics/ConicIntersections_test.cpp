// Intersections of space conics with lines and planes.
#include <gtest/gtest.h>
#include <ovxmk/MKConics.h>

#include <cmath>
#include <string>
#include <vector>

#include "ConicFixtures.h"

namespace conicintersections_test {

namespace {

using namespace conictest;

::testing::Environment* const atlases = ::testing::AddGlobalTestEnvironment(new lineartest::AtlasEnvironment);

TEST(LineAndConic, SecantTangentAndMissingLines) {
    ConicHandle unit = circle(0, 0, 0, 1);
    // The start value (7, 7, 7) lies on neither the circle nor the lines used here, so a result
    // that was never written cannot pass for a hit.
    lineartest::Point3 p = point3(7, 7, 7), q = point3(7, 7, 7);
    lineartest::Line3 secant = lineartest::line3({-3, 0, 0, 1}, {3, 0, 0, 1});
    ASSERT_EQ(MKGetPointsByLineAndConic3(secant.get(), unit.get(), p.get(), q.get()), 2);
    // The order of the two points is left open: the first must have |x| = 1 and the two x values
    // must cancel, which allows (1, -1) as well as (-1, 1).
    EXPECT_NEAR(std::fabs(affine(coords(p.get()))[0]), 1.0, 1e-12);
    EXPECT_NEAR(affine(coords(p.get()))[0] + affine(coords(q.get()))[0], 0.0, 1e-12);
    lineartest::Line3 tangent = lineartest::line3({0, 1, 0, 1}, {1, 1, 0, 1});
    EXPECT_EQ(MKGetPointsByLineAndConic3(tangent.get(), unit.get(), p.get(), q.get()), 1);
    // The tolerance is 1e-6 because a tangent is a double root, where an error of about 1e-12 in
    // the equation can move the root by its square root.
    EXPECT_TRUE(near(affine(coords(p.get())), {0, 1, 0}, 1e-6));
    lineartest::Line3 away = lineartest::line3({0, 2, 0, 1}, {1, 2, 0, 1});
    // p still holds the touching point of the tangent call. A line that misses answers 0 and must
    // leave it exactly as it was.
    const std::vector<double> before = coords(p.get());
    EXPECT_EQ(MKGetPointsByLineAndConic3(away.get(), unit.get(), p.get(), q.get()), 0);
    EXPECT_EQ(coords(p.get()), before);
    // A conic that was created but never set answers -1, like a null argument, and not 0 for no
    // intersection.
    ConicHandle fresh(MKCreateConic3());
    EXPECT_EQ(MKGetPointsByLineAndConic3(secant.get(), fresh.get(), p.get(), q.get()), -1);
    EXPECT_EQ(MKGetPointsByLineAndConic3(secant.get(), unit.get(), nullptr, q.get()), -1);
}

// A tangent meets a proper conic in one double point: one point, whatever
// the conic's kind and the tangent's slant.
TEST(LineAndConic, ATangentGivesOneDoublePoint) {
    struct Case {
        const char* name;
        std::vector<double> points;  // five points of the conic
        std::vector<double> a, b;    // two points of the tangent
        std::vector<double> touch;   // where it touches
    };
    // The slanted tangents touch at angle 0.7. Their two points are the touching point plus and
    // minus (s, -c), about (1.409, -0.121) and (0.121, 1.409) on the circle; the ellipse case
    // doubles x throughout.
    const double c = std::cos(0.7), s = std::sin(0.7);
    const Case cases[] = {
        {"circle, y = 1", fivePoints({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0.6, 0.8, 0}}),
         {0, 1, 0}, {1, 1, 0}, {0, 1, 0}},
        {"circle, slanted", fivePoints({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0.6, 0.8, 0}}),
         {c + s, s - c, 0}, {c - s, s + c, 0}, {c, s, 0}},
        {"ellipse, y = 1", ellipsePoints(2, 1), {-3, 1, 0}, {5, 1, 0}, {0, 1, 0}},
        {"ellipse, slanted", ellipsePoints(2, 1), {2 * c + 2 * s, s - c, 0}, {2 * c - 2 * s, s + c, 0},
         {2 * c, s, 0}},
        {"parabola y = x^2 at (1, 1)", fivePoints({{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {2, 4, 0}, {-2, 4, 0}}),
         {0, -1, 0}, {3, 5, 0}, {1, 1, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ConicHandle conic(MKCreateConic3());
        std::vector<lineartest::Point3> five;
        // The points are stored with four coordinates each, hence the step of 4. The weight is 1
        // in every case, so the first three can be used without dividing.
        for (int i = 0; i < 5; ++i)
            five.push_back(point3(k.points[4 * i], k.points[4 * i + 1], k.points[4 * i + 2]));
        ASSERT_GT(MKGetConicByFiveCoplanarPoints3(five[0].get(), five[1].get(), five[2].get(), five[3].get(),
                                                  five[4].get(), conic.get()),
                  0);
        lineartest::Line3 tangent = lineartest::line3({k.a[0], k.a[1], k.a[2], 1}, {k.b[0], k.b[1], k.b[2], 1});
        lineartest::Point3 p = point3(7, 7, 7), q = point3(7, 7, 7);
        EXPECT_EQ(MKGetPointsByLineAndConic3(tangent.get(), conic.get(), p.get(), q.get()), 1);
        EXPECT_TRUE(near(affine(coords(p.get())), k.touch, 1e-6));
        // Moved off by a little, the line is a secant again.
        lineartest::Line3 secant = lineartest::line3({k.a[0] * 0.99, k.a[1] * 0.99, k.a[2], 1},
                                                     {k.b[0] * 0.99, k.b[1] * 0.99, k.b[2], 1});
        // The circles and ellipses are centred at the origin, so scaling the tangent by 0.99 pulls
        // it inside: y = 1 becomes y = 0.99, which cuts the unit circle at x of about -0.141 and
        // 0.141.
        if (std::string(k.name).find("parabola") == std::string::npos) {
            EXPECT_EQ(MKGetPointsByLineAndConic3(secant.get(), conic.get(), p.get(), q.get()), 2);
        }
    }
}

TEST(PlaneAndConic, CrossingPlaneAndOwnPlane) {
    ConicHandle unit = circle(0, 0, 0, 1);
    lineartest::Point3 p = point3(0, 0, 0), q = point3(0, 0, 0);
    // The plane x = 0 meets the circle's plane in the y axis, giving (0, 1, 0) and (0, -1, 0). The
    // plane z = 0 contains the whole circle, so there is no finite set of points to return and the
    // answer is 0.
    lineartest::Plane3 crossing = plane3(1, 0, 0, 0), own = plane3(0, 0, 1, 0);
    ASSERT_EQ(MKGetPointsByPlaneAndConic3(crossing.get(), unit.get(), p.get(), q.get()), 2);
    EXPECT_NEAR(std::fabs(affine(coords(p.get()))[1]), 1.0, 1e-12);
    EXPECT_EQ(MKGetPointsByPlaneAndConic3(own.get(), unit.get(), p.get(), q.get()), 0);
}

}  // namespace

}  // namespace conicintersections_test
