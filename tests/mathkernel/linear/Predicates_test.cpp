// Equality and incidence predicates under the kernel's tolerance.
#include <functional>
#include <string>

#include "LinearFixtures.h"

namespace predicates_test {

using namespace lineartest;

namespace {

::testing::Environment* const kAtlases = ::testing::AddGlobalTestEnvironment(new AtlasEnvironment);

// Runs the kernel's equality and incidence predicates over tables of named cases. A case holds a
// function that builds its operands, calls one predicate and returns the answer, which the loop
// compares with the expected 1 or 0, naming the case on failure. The operands are created when the
// case runs and freed when it returns. A last test passes handles of the wrong kind, or null, and
// expects -1 throughout. The environment registered above provides the topologies before any test
// starts.
struct Case {
    std::string name;
    std::function<int()> run;
    int expected;
};

// Builds a case for two space points, each given as four homogeneous values; shorter lists would
// be read past their end.
template <class F>
Case points3(std::string name, std::vector<double> p, std::vector<double> q, F f, int expected) {
    // Captures by value, because the function runs after this call has returned and its parameters
    // are gone.
    return {name,
            [=] {
                Point3 a = point3(p[0], p[1], p[2], p[3]);
                Point3 b = point3(q[0], q[1], q[2], q[3]);
                return f(a.get(), b.get());
            },
            expected};
}

// Two homogeneous values are equal when one is a multiple of the other, and a negative factor
// counts too. The pair 1e-13 apart must pass and the pair 1e-9 apart must fail, so the tolerance
// has to lie between them.
TEST(Predicates, EqualityIsProportionalityUnderTolerance) {
    const std::vector<Case> cases = {
        points3("scaled points", {1, 2, 3, 1}, {2, 4, 6, 2}, MKArePointsEqual3, 1),
        points3("opposite directions", {1, 0, 0, 0}, {-1, 0, 0, 0}, MKArePointsEqual3, 1),
        points3("off by 1e-13", {1, 0, 0, 1}, {1 + 1e-13, 0, 0, 1}, MKArePointsEqual3, 1),
        points3("off by 1e-9", {1, 0, 0, 1}, {1 + 1e-9, 0, 0, 1}, MKArePointsEqual3, 0),
        points3("different", {1, 2, 3, 1}, {1, 2, 3.001, 1}, MKArePointsEqual3, 0),
        {"Point1 scaled",
         [] {
             Point1 a(MKCreatePoint1()), b(MKCreatePoint1());
             // The second point is the first times -2, so both are the same point.
             const double p[2] = {1, 2}, q[2] = {-2, -4};
             MKSetPointDoubleCoordinates1(p, a.get());
             MKSetPointDoubleCoordinates1(q, b.get());
             return MKArePointsEqual1(a.get(), b.get());
         },
         1},
        {"Point1 different",
         [] {
             Point1 a(MKCreatePoint1()), b(MKCreatePoint1());
             // Swapped coordinates are not proportional: 1*1 - 2*2 = -3, not 0.
             const double p[2] = {1, 2}, q[2] = {2, 1};
             MKSetPointDoubleCoordinates1(p, a.get());
             MKSetPointDoubleCoordinates1(q, b.get());
             return MKArePointsEqual1(a.get(), b.get());
         },
         0},
        {"Point2 scaled", [] { return MKArePointsEqual2(point2(1, 1, 1).get(), point2(-3, -3, -3).get()); },
         1},
        {"Point2 different", [] { return MKArePointsEqual2(point2(1, 1, 1).get(), point2(1, 1, 0).get()); },
         0},
        {"Line2 scaled", [] { return MKAreLinesEqual2(line2(1, 2, 3).get(), line2(-2, -4, -6).get()); }, 1},
        {"Line2 different", [] { return MKAreLinesEqual2(line2(1, 2, 3).get(), line2(1, 2, 4).get()); }, 0},
        {"Line3 reversed",
         [] {
             // The second line runs from (2,4,6) to (-1,-2,-3), direction (-3,-6,-9). It is the
             // same line as the one along (1,2,3), traversed backwards. The temporary owners live
             // until the full expression ends, so the handles are valid during the call.
             return MKAreLinesEqual3(line3({0, 0, 0}, {1, 2, 3}).get(), line3({2, 4, 6}, {-1, -2, -3}).get());
         },
         1},
        {"Line3 parallel",
         [] {
             // Both lines have direction (1,0,0) but lie at y = 0 and y = 1, so an equal direction
             // alone must not count as equality.
             return MKAreLinesEqual3(line3({0, 0, 0}, {1, 0, 0}).get(), line3({0, 1, 0}, {1, 1, 0}).get());
         },
         0},
        {"Plane3 scaled",
         [] { return MKArePlanesEqual3(plane3(0, 0, 1, -1).get(), plane3(0, 0, -2, 2).get()); }, 1},
        {"Plane3 parallel",
         [] { return MKArePlanesEqual3(plane3(0, 0, 1, -1).get(), plane3(0, 0, 1, -2).get()); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

// Finite elements, points at infinity and near misses on both sides of the tolerance. A direction
// lies on a line or plane when the equation holds with weight 0: (1,0,0) on y = 3 gives 0*1 + 1*0
// - 3*0 = 0.
TEST(Predicates, IncidenceUnderTolerance) {
    const std::vector<Case> cases = {
        {"point on plane line", [] { return MKIsPointOnLine2(point2(5, 0).get(), line2(0, 1, 0).get()); }, 1},
        {"point 1e-13 off a plane line",
         [] { return MKIsPointOnLine2(point2(5, 1e-13).get(), line2(0, 1, 0).get()); }, 1},
        {"point 1e-6 off a plane line",
         [] { return MKIsPointOnLine2(point2(5, 1e-6).get(), line2(0, 1, 0).get()); }, 0},
        {"direction of a plane line",
         [] { return MKIsPointOnLine2(point2(1, 0, 0).get(), line2(0, 1, -3).get()); }, 1},
        {"point on space line",
         [] {
             return MKIsPointOnLine3(point3(3, 3, 3).get(), line3({0, 0, 0}, {1, 1, 1}).get());
         },
         1},
        {"point off space line",
         [] {
             return MKIsPointOnLine3(point3(3, 3, 3.001).get(), line3({0, 0, 0}, {1, 1, 1}).get());
         },
         0},
        {"the line's own point at infinity",
         [] {
             // The direction is (2,0,5) - (1,2,3) = (1,-2,2), taken from the kernel itself, so
             // this also checks that both functions agree.
             Line3 l = line3({1, 2, 3}, {2, 0, 5});
             Point3 p(MKCreatePoint3());
             MKGetPointAtInfinity3(l.get(), p.get());
             return MKIsPointOnLine3(p.get(), l.get());
         },
         1},
        {"the opposite direction of a space line",
         [] {
             // The line runs along (1,0,0). The negated direction is the same point at infinity
             // and must be found on it.
             return MKIsPointOnLine3(point3(-1, 0, 0, 0).get(), line3({0, 1, 0}, {1, 1, 0}).get());
         },
         1},
        {"point on plane", [] { return MKIsPointOnPlane3(point3(1, 1, 0).get(), plane3(0, 0, 1, 0).get()); },
         1},
        {"point 1e-13 off a plane",
         [] { return MKIsPointOnPlane3(point3(0, 0, 1e-13).get(), plane3(0, 0, 1, 0).get()); }, 1},
        {"point 1e-9 off a plane",
         [] { return MKIsPointOnPlane3(point3(0, 0, 1e-9).get(), plane3(0, 0, 1, 0).get()); }, 0},
        {"direction in a plane",
         [] { return MKIsPointOnPlane3(point3(1, 0, 0, 0).get(), plane3(0, 0, 1, -4).get()); }, 1},
        {"line in plane",
         [] {
             return MKIsLineOnPlane3(line3({0, 0, 0}, {1, 0, 0}).get(), plane3(0, 0, 1, 0).get());
         },
         1},
        {"line parallel to plane",
         [] {
             // At height z = 1 the line meets the plane z = 0 only at infinity. Sharing its
             // direction with the plane is not enough.
             return MKIsLineOnPlane3(line3({0, 0, 1}, {1, 0, 1}).get(), plane3(0, 0, 1, 0).get());
         },
         0},
        {"line crossing plane",
         [] {
             // Here one finite point, the origin, is shared, which is not enough either.
             return MKIsLineOnPlane3(line3({0, 0, 0}, {0, 0, 1}).get(), plane3(0, 0, 1, 0).get());
         },
         0},
        {"parallel lines are coplanar",
         [] {
             // The directions (1,0,0) and (2,0,0) are proportional, so the lines meet at infinity
             // and span a plane.
             return MKAreLinesCoplanar3(line3({0, 0, 0}, {1, 0, 0}).get(), line3({0, 5, 3}, {2, 5, 3}).get());
         },
         1},
        {"a line is coplanar with itself",
         [] {
             Line3 l = line3({1, 2, 3}, {4, 5, 6});
             // The same handle is passed for both operands, so the predicate must accept aliased
             // arguments.
             return MKAreLinesCoplanar3(l.get(), l.get());
         },
         1},
        {"crossing lines are coplanar",
         [] {
             // Both lines pass through (1,1,1), so they span a plane although their directions
             // differ.
             return MKAreLinesCoplanar3(line3({1, 1, 1}, {2, 3, 4}).get(), line3({1, 1, 1}, {0, 7, 1}).get());
         },
         1},
        {"skew lines",
         [] {
             // The directions (1,0,0) and (0,1,0) have the cross product (0,0,1). Its product with
             // the offset (0,0,1) between the lines is 1, not 0, so no plane holds both.
             return MKAreLinesCoplanar3(line3({0, 0, 0}, {1, 0, 0}).get(), line3({0, 0, 1}, {0, 1, 1}).get());
         },
         0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(Predicates, WrongHandlesAnswerMinusOne) {
    Point2 p2 = point2(1, 2);
    Point3 p3 = point3(1, 2, 3);
    Line2 l2 = line2(1, 2, 3);
    Line3 l3 = line3({0, 0, 0}, {1, 0, 0});
    Plane3 q3 = plane3(0, 0, 1, 0);
    // These are live objects of another class under a cast pointer type. The compiler accepts
    // them, so only a check at run time can tell them apart.
    auto* wrongPoint3 = reinterpret_cast<sMKPoint3*>(l3.get());
    auto* wrongLine3 = reinterpret_cast<sMKLine3*>(q3.get());
    auto* wrongPlane3 = reinterpret_cast<sMKPlane3*>(p3.get());
    // The foreign or null handle stands sometimes first and sometimes second, so checking one
    // argument alone would not pass. The answer -1 stays distinct from the 0 that means false.
    const int answers[] = {
        MKArePointsEqual2(p2.get(), reinterpret_cast<sMKPoint2*>(l2.get())),
        MKArePointsEqual3(p3.get(), wrongPoint3),
        MKArePointsEqual1(nullptr, nullptr),
        MKAreLinesEqual2(reinterpret_cast<sMKLine2*>(p2.get()), l2.get()),
        MKAreLinesEqual3(l3.get(), wrongLine3),
        MKArePlanesEqual3(wrongPlane3, q3.get()),
        MKAreLinesCoplanar3(l3.get(), nullptr),
        MKIsPointOnLine2(p2.get(), reinterpret_cast<sMKLine2*>(l3.get())),
        MKIsPointOnLine3(wrongPoint3, l3.get()),
        MKIsPointOnPlane3(p3.get(), wrongPlane3),
        MKIsLineOnPlane3(wrongLine3, q3.get()),
    };
    // The printed index gives the position in the list above of the call that failed.
    for (size_t i = 0; i < sizeof answers / sizeof answers[0]; ++i) EXPECT_EQ(answers[i], -1) << i;
}

}  // namespace

}  // namespace predicates_test
