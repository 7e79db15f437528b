// The vector between two points, from their homogeneous coordinates.
#include <gtest/gtest.h>
#include <ovxmk/MKVectors.h>

#include "KernelValues.h"

namespace vectorsbypoints_test {

using namespace ovxtest;

namespace {

// Checks the vector between two points in space and in the plane by answer code and result: 1
// gives the difference after dividing by the weights, 0 refuses a zero or tiny weight, -1 an
// object of the wrong kind.
TEST(VectorByTwoPoints, SpaceTable) {
    struct Case {
        std::array<double, 4> from, to;
        int result;
        std::array<double, 3> vector;  // the result, which starts at (9, 9, 9)
    };
    // In the third row the weights divide out first: (1, 1, 1) to (-6, 0, 6) gives (-7, -1, 5).
    const Case cases[] = {
        {{1, 2, 3, 1}, {2, 4, 6, 2}, 1, {0, 0, 0}},  // the same affine point
        {{1, 2, 3, 1}, {4, 6, 8, 1}, 1, {3, 4, 5}},     {{2, 2, 2, 2}, {-3, 0, 3, 0.5}, 1, {-7, -1, 5}},
        {{1, 2, 3, 0}, {1, 2, 3, 1}, 0, {9, 9, 9}},  // at infinity: result untouched
        {{1, 2, 3, 1}, {1, 2, 3, 1e-13}, 0, {9, 9, 9}},
    };
    for (const Case& c : cases) {
        Point3 from(c.from[0], c.from[1], c.from[2], c.from[3]);
        Point3 to(c.to[0], c.to[1], c.to[2], c.to[3]);
        Vector3 result(9, 9, 9);
        EXPECT_EQ(MKGetVectorByTwoPoints3(from.get(), to.get(), result.get()), c.result);
        // Refused cases are compared too, so a partial write would replace a 9 and fail.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(result.value.coords[i], c.vector[i], 1e-12) << i;
    }
}

TEST(VectorByTwoPoints, PlaneAndWrongKinds) {
    Point2 from(1, 1), to(4, -1, 1), weightless(1, 1, 1e-13);
    Vector2 result(9, 9);
    EXPECT_EQ(MKGetVectorByTwoPoints2(from.get(), to.get(), result.get()), 1);
    EXPECT_NEAR(result.value.x(), 3, 1e-12);
    EXPECT_NEAR(result.value.y(), -2, 1e-12);
    Vector2 untouched(9, 9);
    EXPECT_EQ(MKGetVectorByTwoPoints2(weightless.get(), to.get(), untouched.get()), 0);
    EXPECT_EQ(untouched.value.x(), 9);
    // The cast only satisfies the compiler; the object is still a point, which the call must
    // detect at run time.
    EXPECT_EQ(MKGetVectorByTwoPoints2(from.get(), to.get(), reinterpret_cast<sMKVector2*>(to.get())), -1);
    Point3 p3(1, 2, 3);
    EXPECT_EQ(MKGetVectorByTwoPoints2(reinterpret_cast<sMKPoint2*>(p3.get()), to.get(), result.get()), -1);
}

}  // namespace

}  // namespace vectorsbypoints_test
